/*
 * Turns drags and rectangles in the caller's coordinates into selections made by the engine, and
 * reads the selected text, range and boxes back from its records. Both public readers go through
 * rangeFromPoints, which checks the engine's state, snaps ends when asked, plays the drag through
 * selectBetween and hands out one pair of point records. rectsFromPoints and textFromRects put
 * that pair into ParamRecords at once, so each exit gives it back, and read the range or text from
 * the end record. markerEnds plays no drag: it makes a temporary engine marker from stored keys
 * and asks for its end boxes.
 */
#include "renderer/binding/SelectionGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/zkengine.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/QuietDrawing.h"
#include "renderer/binding/XmdfBinding.h"

namespace {

// The kind CMD_GET_KIND_STATUS reports when one CMD_LEAVE_MODE did not end the selection;
// selectBetween then sends a second.
constexpr uint16_t kStillSelecting = 6;
// The engine sizes a selection's text buffer at twice its repeat value
// plus two units; nothing attached can be longer.
constexpr size_t kMaxPointText = 2 * size_t(SelectionGeometry::kCharacterLimit) + 2;

// Engine commands take pointer arguments; a plain number travels in the pointer itself and is not
// an address.
void* value(int64_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }

// A drag length as an integer; far beyond any page it is cut, NaN is 0.
int64_t dragUnits(double v) {
  // An infinite length gives 0 too. Finite ones are cut to 1e9, so the sum of two squares in
  // rangeFromPoints is at most 2e18 and fits int64_t.
  if (!std::isfinite(v)) return 0;
  return int64_t(std::clamp(std::trunc(v), -1e9, 1e9));
}

// The end boxes of a range the engine made; the range is released also
// when the query fails.
void endPointsThenRelease(XmdfBinding& binding, ReqNoteEntry* range, ReqRangeEndPoints* boxes) {
  try {
    binding.sendChecked(CMD_RANGE_END_POINTS, range, boxes);
  } catch (...) {
    // The result of this removal is ignored, so that the caller gets the query's own error.
    binding.send(CMD_MARKER_REMOVE, range, nullptr);
    throw;
  }
  binding.sendChecked(CMD_MARKER_REMOVE, range, nullptr);
}

}  // namespace

size_t pointTextLength(const ReqPoint& record) {
  // The count is in 16-bit units and stops at kMaxPointText, 2 * 20000 + 2 = 40002, even when no 0
  // unit was found.
  const auto* text = static_cast<const uint16_t*>(record.member);
  size_t n = 0;
  while (text && n < kMaxPointText && text[n]) ++n;
  return n;
}

// A font size of 24 gives 12.0. Without settings the threshold is 0, and a drag of one whole unit
// already has a direction.
double SelectionGeometry::dragThreshold() const {
  return binding_.settings ? binding_.settings->fontSize / 2.0 : 0.0;
}

void SelectionGeometry::toEngine(uint16_t mode, SelectionPoint point, int16_t& x, int16_t& y) const {
  double ex = point.x, ey = point.y;
  if (mode == 2) {
    const LayoutSettings* s = binding_.settings.get();
    // A fraction of 0.5 on a page 600 wide becomes 300. Without settings the page size counts as 0
    // and finite points land on (0, 0).
    ex = double(s ? s->pageWidth : 0) * point.x;
    ey = double(s ? s->pageHeight : 0) * point.y;
  } else if (mode != 1) {
    throwBindingFailure(XmdfException::kBadArgument);
  }
  // Out-of-range points wrap like the engine's 16-bit fields; NaN is 0.
  auto cut = [](double v) { return std::isfinite(v) ? int16_t(int64_t(std::fmod(std::trunc(v), 65536.0))) : int16_t(0); };
  // For example 40000.7 is truncated to 40000 and wraps to -25536, and 70000 becomes 4464. fmod
  // comes first so that the conversion to int64_t stays in range for huge values.
  x = cut(ex);
  y = cut(ey);
}

void SelectionGeometry::selectBetween(ReqPoint* start, ReqPoint* end) {
  // The engine paints the page with the selection on the release and again
  // without it when the mode is left: the page bitmap would end as it
  // began. Only the records are wanted, so the host draws nothing.
  QuietDrawing quiet(binding_.host.get());
  ParamRecord<ReqActionResult> result(binding_, REQ_ACTION_RESULT);
  // Runs after success and after failure, so the engine is not left in the selecting mode. The
  // sends are unchecked because an exception may already be on its way to the caller.
  auto finish = [&] {
    binding_.send(CMD_LEAVE_MODE, nullptr, nullptr);
    uint16_t kind = 0;
    uint32_t status = 0;
    binding_.send(CMD_GET_KIND_STATUS, &kind, &status);
    if (kind == kStillSelecting) binding_.send(CMD_LEAVE_MODE, nullptr, nullptr);
  };
  try {
    binding_.sendChecked(CMD_VIEWER_MODE_SET, value(kViewerMode), value(kCharacterLimit));
    binding_.sendChecked(CMD_POINT_SET, start, nullptr);
    // Press at the start, move to the end and release there; only the release takes the result
    // record, and the steps need this order.
    binding_.sendChecked(CMD_POINT_MOVE, end, nullptr);
    binding_.sendChecked(CMD_POINT_ACT, end, result.get());
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

SelectionPoint SelectionGeometry::fromEngine(uint16_t mode, int16_t x, int16_t y) const {
  if (mode == 1) return {double(x), double(y)};
  if (mode != 2) throwBindingFailure(XmdfException::kBadArgument);
  const LayoutSettings* s = binding_.settings.get();
  // With a width of 600, x = 299 gives 299.5 / 600, and toEngine makes 299 of it again; a bare 299
  // / 600 could round to just under 299 and truncate to 298. A page size of 0 gives 0.0 instead of
  // a division by zero.
  const double w = s ? double(s->pageWidth) : 0, h = s ? double(s->pageHeight) : 0;
  // The middle of the pixel, so that converting back truncates to it again.
  return {w > 0 ? (x + 0.5) / w : 0.0, h > 0 ? (y + 0.5) / h : 0.0};
}

void SelectionGeometry::snapToPage(uint16_t mode, SelectionSnaps snaps, SelectionPoint& a, SelectionPoint& b) {
  // The page's range is made a marker only to read its end boxes, and is
  // removed again: its paint and unpaint are not drawn.
  QuietDrawing quiet(binding_.host.get());
  ParamRecord<ReqPositionEntry> pageStart(binding_, REQ_POSITION_ENTRY), pageEnd(binding_, REQ_POSITION_ENTRY);
  binding_.sendChecked(CMD_PAGE_RANGE, pageStart.get(), pageEnd.get());
  ParamRecord<ReqNoteEntry> range(binding_, REQ_NOTE_ENTRY);
  // A range has one flow index for both offsets: the page end's when the end is snapped, otherwise
  // the page start's.
  range->entry_index = snaps.end == 1 ? pageEnd->entry_index : pageStart->entry_index;
  range->start = pageStart->third_value;
  range->end = pageEnd->third_value;
  binding_.sendChecked(CMD_MARKER_ADD, range.get(), nullptr);
  ParamRecord<ReqRangeEndPoints> boxes(binding_, REQ_RANGE_END_POINTS);
  // A range without text has no character to snap to. The marker is still removed, and both points
  // stay as the caller gave them.
  if (!range->text || !range->text[0]) {
    binding_.sendChecked(CMD_MARKER_REMOVE, range.get(), nullptr);
    return;
  }
  endPointsThenRelease(binding_, range.get(), boxes.get());
  // In vertical text the point further right comes first. With a.x = 100 and b.x = 400 the drag
  // runs backwards, so the page's first character replaces b, not a.
  const bool vertical = binding_.settings && binding_.settings->direction == 1;
  bool startSnapped = false;
  if (snaps.start && boxes->first && (boxes->first_flags & 1)) {
    const SelectionPoint p = fromEngine(mode, boxes->first->x, boxes->first->y);
    if ((vertical && a.x <= b.x) || (!vertical && b.x <= a.x)) {
      b = p;
    } else {
      a = p;
      startSnapped = true;
    }
  }
  if (snaps.end && boxes->second && (boxes->second_flags & 1)) {
    const SelectionPoint p = fromEngine(mode, boxes->second->x, boxes->second->y);
    if (startSnapped || (vertical && b.x > a.x) || (!vertical && a.y > b.y)) {
      a = p;
    } else {
      b = p;
    }
  }
}

void SelectionGeometry::rangeFromPoints(uint16_t mode, SelectionPoint a, SelectionPoint b, ReqPoint** outStart,
                                        ReqPoint** outEnd, double threshold, SelectionSnaps snaps) {
  // After this check both outputs are null until the very end, so an early return or an exception
  // hands out no record.
  if (!outStart || !outEnd) throwBindingFailure(XmdfException::kBadArgument);
  *outStart = *outEnd = nullptr;
  uint16_t kind = 0;
  uint32_t status = 0;
  binding_.sendChecked(CMD_GET_KIND_STATUS, &kind, &status);
  // The engine must report kind 1 with bit 0 of the status set; in any other state the result is
  // two nulls and no error.
  if (kind != 1 || !(status & 1)) return;
  uint32_t follow = 0;
  binding_.sendChecked(CMD_FOLLOW_SWITCH_GET, &follow, nullptr);
  if (follow == 1) binding_.sendChecked(CMD_FOLLOW_SWITCH_SET, nullptr, nullptr);
  // Must come before the drag is measured, because it moves a or b.
  if (snaps.start == 1 || snaps.end == 1) snapToPage(mode, snaps, a, b);

  const int64_t dx = dragUnits(a.x - b.x), dy = dragUnits(a.y - b.y);
  const int64_t r = std::llabs(dx), s = std::llabs(dy);
  // The shorter side over the longer, between 0 and 1: 30 across and 10 down give 1/3, equal sides
  // give 1, no movement gives 0.
  const double ratio = r > s ? (dx == 0 ? 0.0 : double(s) / double(r)) : (dy == 0 ? 0.0 : double(r) / double(s));
  const double u = threshold;
  double ox = 0, oy = 0;
  int direction = 0;
  // With a threshold of 12, a drag 30 to the left and 10 up passes it only across: ox is 12, oy
  // stays 0 and direction is 1. Later code only asks whether direction is 0.
  if (double(r) > u) {
    ox = r > s ? u : u * ratio;
    if (!(a.x > b.x)) ox = -ox;
    direction += a.x > b.x ? 1 : 2;
  }
  if (double(s) > u) {
    oy = s > r ? u : u * ratio;
    if (!(a.y > b.y)) oy = -oy;
    direction += a.y > b.y ? 10 : 20;
  }

  ParamRecord<ReqPoint> f1(binding_, REQ_POINT), f2(binding_, REQ_POINT);
  ParamRecord<ReqPoint> r1(binding_, REQ_POINT), r2(binding_, REQ_POINT);
  toEngine(mode, a, f1->x, f1->y);
  toEngine(mode, b, f2->x, f2->y);
  // The second pair is the first one with its ends swapped, copied after the conversion so that
  // both selections use the same engine pixels.
  r1->x = f2->x, r1->y = f2->y;
  r2->x = f1->x, r2->y = f1->y;
  selectBetween(f1.get(), f2.get());
  bool forward = true;
  // A drag within the threshold on both axes is selected once, and the forward pair is handed out
  // whatever text it holds.
  if (direction != 0) {
    selectBetween(r1.get(), r2.get());
    // The text hangs on the end record of each selection. Forward wins with two or more units, or
    // with one unit in both directions; backward wins with two or more when forward has fewer.
    // Lengths 0 and 5 choose backward.
    const size_t j = pointTextLength(*f2.get()), i = pointTextLength(*r2.get());
    if (j > 1 || (j == 1 && i == 1)) {
      forward = true;
    } else if (i >= 2) {
      forward = false;
    } else {
      // Left are cases such as no text in either direction. With all four points on the page the
      // answer is two nulls; with a point outside it the forward pair is still handed out.
      const LayoutSettings* st = binding_.settings.get();
      const int64_t w = st ? int64_t(st->pageWidth) : 0, h = st ? int64_t(st->pageHeight) : 0;
      bool inside = true;
      for (const ReqPoint* p : {f1.get(), f2.get(), r1.get(), r2.get()})
        inside = inside && p->x >= 0 && p->y >= 0 && p->x <= w && p->y <= h;
      if (inside && ox * ox + oy * oy <= double(r * r + s * s)) return;
    }
  }
  // Only the chosen pair is forgotten; the other two records stay with their ParamRecords.
  ParamRecord<ReqPoint>& start = forward ? f1 : r1;
  ParamRecord<ReqPoint>& end = forward ? f2 : r2;
  *outStart = start.get();
  *outEnd = end.get();
  // The pair handed out is the caller's now.
  start.forget();
  end.forget();
}

SelectionRect SelectionGeometry::toCaller(uint16_t mode, const ReqRect& box) const {
  // SelectionRect holds height before width, so the order of these values matters.
  if (mode == 1) return {double(box.x), double(box.y), double(box.height), double(box.width)};
  if (mode != 2) throwBindingFailure(XmdfException::kBadArgument);
  const LayoutSettings* s = binding_.settings.get();
  const double w = s ? double(s->pageWidth) : 0, h = s ? double(s->pageHeight) : 0;
  auto part = [](double v, double of) { return of > 0 ? v / of : 0.0; };
  return {part(box.x, w), part(box.y, h), part(box.height, h), part(box.width, w)};
}

void SelectionGeometry::rectsFromPoints(uint16_t mode, const SelectionPoint* start, const SelectionPoint* end,
                                        SelectionRect* rects, uint64_t* count, int kind, SelectionSnaps snaps) {
  if (!start || !end || !count || (mode != 1 && mode != 2)) throwBindingFailure(XmdfException::kBadArgument);
  // The room is read before count is cleared; from there on an early return reports 0 rectangles.
  const uint64_t room = *count;
  *count = 0;
  ReqPoint* first = nullptr;
  ReqPoint* last = nullptr;
  rangeFromPoints(mode, *start, *end, &first, &last, dragThreshold(), snaps);
  ParamRecord<ReqPoint> startRecord(binding_, first), endRecord(binding_, last);
  // The end record's geometry names the selected range; without it there is nothing to ask
  // rectangles for.
  if (!first || !last || !last->geometry) return;
  if (kind == 1) {
    // Selected again from the records themselves; the range comes back on the end record.
    selectBetween(first, last);
    if (!last->geometry) return;
  }
  ParamRecord<ReqRangeRects> boxes(binding_, REQ_RANGE_RECTS);
  boxes->entry_index = last->geometry->entry_index;
  boxes->start = last->geometry->start;
  boxes->end = last->geometry->end;
  ParamRecord<ReqPositionEntry> pageStart(binding_, REQ_POSITION_ENTRY), pageEnd(binding_, REQ_POSITION_ENTRY);
  binding_.sendChecked(CMD_PAGE_RANGE, pageStart.get(), pageEnd.get());
  // A plain book's only flow has id 0, so "no page" is a page start
  // without a text position, not flow 0.
  if (pageStart->third_value < 0) return;
  binding_.sendChecked(CMD_RANGE_RECTS, boxes.get(), nullptr);
  const uint64_t n = boxes->rects ? boxes->count : 0;
  if (!rects) {
    *count = n;
    return;
  }
  uint64_t written = 0;
  // Stops at the caller's room or at the first null entry: 5 boxes and room for 3 write 3, and
  // count returns 3.
  for (; written < n && written < room && boxes->rects[written]; ++written)
    rects[written] = toCaller(mode, *boxes->rects[written]);
  *count = written;
}

void SelectionGeometry::textFromRects(uint16_t mode, SelectionSnaps snaps, const SelectionRect* rects,
                                      uint64_t count, char32_t* text, uint64_t* length) {
  if (!rects || !length || count == 0) throwBindingFailure(XmdfException::kBadArgument);
  // One engine pixel inside the first and the last rectangle.
  const SelectionPoint unit = fromEngine(mode, 1, 1), origin = fromEngine(mode, 0, 0);
  // The difference is 1 in mode 1 and one pixel's fraction in mode 2, 1.5 / 600 - 0.5 / 600 = 1 /
  // 600. In pixels, a last rectangle at x = 10 with width 100 ends the drag at 109.
  const double ux = unit.x - origin.x, uy = unit.y - origin.y;
  const SelectionRect& a = rects[0];
  const SelectionRect& z = rects[count - 1];
  ReqPoint* first = nullptr;
  ReqPoint* last = nullptr;
  rangeFromPoints(mode, {a.x + ux, a.y + uy}, {z.x + z.width - ux, z.y + z.height - uy}, &first, &last, 1, snaps);
  ParamRecord<ReqPoint> startRecord(binding_, first), endRecord(binding_, last);
  const size_t n = last ? pointTextLength(*last) : 0;
  if (!text) {
    *length = n;
    return;
  }
  // The room must include the closing 0: a text of 5 units needs 6. A smaller buffer is refused
  // before anything is written to it.
  if (*length < n + 1) throwBindingFailure(XmdfException::kBadArgument);
  const auto* units = n ? static_cast<const uint16_t*>(last->member) : nullptr;
  const std::u32string wide = zkbinding::widenText(units, n);
  std::copy(wide.begin(), wide.end(), text);
  text[wide.size()] = 0;
  *length = wide.size();
}

void SelectionGeometry::markerEnds(const _MarkerInfo* marker, uint16_t mode, SelectionRect* start,
                                   SelectionRect* end) {
  if (!marker || !start || !end) throwBindingFailure(XmdfException::kBadArgument);
  const auto s = zkbinding::parsePositionKey(marker->StartPos,
                                             zkbinding::boundedLength(marker->StartPos, _MarkerInfo::kPosChars));
  const auto e = zkbinding::parsePositionKey(marker->EndPos,
                                             zkbinding::boundedLength(marker->EndPos, _MarkerInfo::kPosChars));
  if (!s || !e) throwBindingFailure(XmdfException::kBadArgument);
  ParamRecord<ReqNoteEntry> range(binding_, REQ_NOTE_ENTRY);
  // The range takes its flow from the end key; the start key gives only its offset.
  range->entry_index = int32_t(e->flowIndex);
  range->start = int32_t(s->offset);
  range->end = int32_t(e->offset);
  binding_.sendChecked(CMD_MARKER_ADD, range.get(), nullptr);
  ParamRecord<ReqRangeEndPoints> boxes(binding_, REQ_RANGE_END_POINTS);
  // The boxes are a record of their own and are read after the range has been removed.
  endPointsThenRelease(binding_, range.get(), boxes.get());
  if (boxes->first && (boxes->first_flags & 1)) *start = toCaller(mode, *boxes->first);
  if (boxes->second && (boxes->second_flags & 1)) *end = toCaller(mode, *boxes->second);
}
