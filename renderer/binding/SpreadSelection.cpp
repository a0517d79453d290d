// Selections and links in view coordinates over the one or two pages shown:
// a drag may start on one page of a spread and end on the other, and a
// drag that only moves its end a little gives the last rectangles again.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <optional>

#include "engine/zkengine.h"
#include "renderer/binding/EntryPoint.h"
#include "renderer/binding/MarkerSelection.h"
#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/binding/XswLinks.h"
#include "renderer/binding/QuietDrawing.h"

namespace {

// Stands for a part's end that lies at a page corner, so that the remembered points of two calls
// can be compared like ordinary ones.
constexpr int64_t kNoPoint = -1;
// Multiplied by the magnification: at 2, an end that moved less than 16 gives the last rectangles
// again.
constexpr int64_t kShortDragSteps = 8;

// All bytes are zero, so the key and text fields read as empty. A record whose StartPos begins
// with 0 counts as no marker in hasPart and applyPart.
std::shared_ptr<_MarkerInfo> blankMarker() {
  auto r = std::make_shared<_MarkerInfo>();
  std::memset(static_cast<void*>(r.get()), 0, sizeof(_MarkerInfo));
  return r;
}

bool hasPart(const PageSlot& slot) {
  return slot.selectionItem && slot.selectionItem->StartPos[0] != 0;
}

// An empty list does not match, so a page that gave no rectangles is computed again.
bool sameRects(const PageSlot& slot, const int64_t points[4]) {
  return !slot.rectList.empty() && std::equal(points, points + 4, slot.rectPoints);
}

// The range a record's keys name; none when either key names no place or
// the keys are of two flows or reversed.
std::optional<TextRange> keyRange(const _MarkerInfo& record) {
  // Both keys are read within the field's size, so a field without a closing 0 is not overrun.
  // Equal offsets are allowed: both ends are inclusive, and such a range is one position long.
  const auto s = zkbinding::parsePositionKey(record.StartPos, zkbinding::boundedLength(record.StartPos, _MarkerInfo::kPosChars));
  const auto e = zkbinding::parsePositionKey(record.EndPos, zkbinding::boundedLength(record.EndPos, _MarkerInfo::kPosChars));
  if (!s || !e || s->flowIndex != e->flowIndex || s->offset > e->offset) return std::nullopt;
  return TextRange{s->flowIndex, s->offset, e->offset};
}

// Both ends are inclusive: the range 10 to 20 contains 10 to 20 and 12 to 15, but not 8 to 15.
bool inside(const MarkerItem& m, const TextRange& r) {
  return m.start.flowIndex == r.flowIndex && m.start.offset >= r.start && m.end.offset <= r.end;
}

// The store is given a blank record in which only the unique key is filled.
void dropMarker(MarkerStore& store, const MarkerItem& m) {
  auto key = blankMarker();
  zkbinding::copyTextField(key->UniqueKey, _MarkerInfo::kKeyChars, m.uniqueKey);
  store.remove(key.get());
}

// Keys and text of a selected range record; the range is released.
int32_t fillFromRange(XmdfBinding& b, ReqNoteEntry& range, _MarkerInfo& out) {
  // Checked before the casts to unsigned, which would turn an index of -1 into the key digits
  // FFFFFFFF.
  if (range.entry_index < 0 || range.start < 0 || range.end < range.start) {
    b.send(CMD_MARKER_REMOVE, &range, nullptr);
    return -1;
  }
  const auto flow = uint32_t(range.entry_index);
  zkbinding::copyTextField(out.StartPos, _MarkerInfo::kPosChars, zkbinding::formatMarkerKey({flow, uint32_t(range.start)}));
  zkbinding::copyTextField(out.EndPos, _MarkerInfo::kPosChars, zkbinding::formatMarkerKey({flow, uint32_t(range.end)}));
  // The text belongs to the range record, so it is copied before the range is removed. Running out
  // of memory also removes the range, and gives -3.
  try {
    const std::u32string text =
        range.text ? zkbinding::widenText(range.text, markerTextLength(range.text)) : std::u32string();
    zkbinding::copyTextField(out.Comment, _MarkerInfo::kCommentChars, text);
  } catch (const std::bad_alloc&) {
    b.send(CMD_MARKER_REMOVE, &range, nullptr);
    return -3;
  }
  // A failed removal makes the whole call fail, although out is filled by then.
  return b.send(CMD_MARKER_REMOVE, &range, nullptr) == 0 ? 0 : -1;
}

// Selects the range in the engine and fills out from what it selected.
int32_t selectRangeRecord(XmdfBinding& b, const TextRange& r, _MarkerInfo& out) {
  // The keys in out are read from the record after the engine has added it, not from r.
  // fillFromRange removes the range on each of its paths, so nothing is left to remove here.
  ParamRecord<ReqNoteEntry> range(b, REQ_NOTE_ENTRY);
  range->entry_index = int32_t(r.flowIndex);
  range->start = int32_t(r.start);
  range->end = int32_t(r.end);
  if (b.send(CMD_MARKER_ADD, range.get(), nullptr) != 0) return -1;
  return fillFromRange(b, *range.get(), out);
}

void* commandValue(int64_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }

// The middle of a character box in engine points.
void boxCentre(const ReqRect& r, int16_t& x, int16_t& y) {
  // Added in 32 bits and then clamped: x = 32700 with width 200 gives 32800, which is cut to 32767
  // instead of wrapping to a negative point.
  x = int16_t(std::clamp<int32_t>(int32_t(r.x) + r.width / 2, INT16_MIN, INT16_MAX));
  y = int16_t(std::clamp<int32_t>(int32_t(r.y) + r.height / 2, INT16_MIN, INT16_MAX));
}

}  // namespace

// Computes one page's share of a drag. The slot is synced first, the rectangles are counted and
// then fetched, and the results are turned back into view coordinates. out is empty on failure, on
// a blank page and when nothing is selected; the return value tells failure from the other two.
int32_t XmdfBinding::slotRects(int slot, const int64_t start[2], const int64_t end[2], int64_t magnification,
                               bool startCorner, bool endCorner, std::vector<SelectionRect>& out,
                               bool withMarkers) {
  out.clear();
  if (syncSlot(slot) != 0) return -1;
  const PageSlot& s = slots[slot];
  if (s.blank) return 0;
  // The page's place in the view: left, top, width and height.
  const int64_t* r = s.displayRegion;
  // The page's text begins at the top corner on the binding side's far edge.
  const bool rightBound = getBindingValue() == 1;
  int64_t a[2] = {start[0], start[1]}, b[2] = {end[0], end[1]};
  // For a right-bound book the start corner is the top right and the end corner the bottom left;
  // otherwise they are the top left and the bottom right. A corner replaces the caller's point,
  // which may be kNoPoint.
  if (startCorner) a[0] = rightBound ? r[0] + r[2] : r[0], a[1] = r[1];
  if (endCorner) b[0] = rightBound ? r[0] : r[0] + r[2], b[1] = r[1] + r[3];
  const double m = double(magnification > 0 ? magnification : 1);
  // View coordinates become page pixels: with the region's left edge at 400 and magnification 2, a
  // point at 450 becomes 100. The loop at the end goes back, 400 + 100 / 2 = 450.
  const SelectionPoint from{double(a[0] - r[0]) * m, double(a[1] - r[1]) * m};
  const SelectionPoint to{double(b[0] - r[0]) * m, double(b[1] - r[1]) * m};
  // A corner lies in the page's margin, where no character is to press or
  // drag onto: a corner end is snapped to the page's first or last
  // character instead.
  const SelectionSnaps snaps{uint16_t(startCorner ? 1 : 0), uint16_t(endCorner ? 1 : 0)};
  uint64_t count = 0;
  // Without a list this call only counts; the second call gets the same points and snaps and a
  // list of that size.
  selectCharRects(1, &from, &to, nullptr, &count, snaps);
  // The part's record and its neighbours are made from the same points and snaps as the
  // rectangles. This comes before the return for a count of 0, so the records are made even when
  // there is nothing to draw.
  if (withMarkers && selection) {
    PageSlot& marked = slots[slot];
    marked.selectionItem = blankMarker();
    marked.markerBefore = blankMarker();
    marked.markerAfter = blankMarker();
    selection->checkAround(1, &from, &to, &marked.neighbourFlags, marked.markerBefore.get(),
                           marked.markerAfter.get(), snaps);
    selection->makeRecord(1, &from, &to, marked.selectionItem.get(), snaps);
  }
  if (count == 0) return 0;
  std::vector<SelectionRect> rects;
  try {
    rects.resize(count);
  } catch (const std::bad_alloc&) {
    return -3;
  }
  selectCharRects(1, &from, &to, rects.data(), &count, snaps);
  // On return count is the number written, which may be less than the room; the unused entries are
  // dropped.
  rects.resize(count);
  for (SelectionRect& x : rects) {
    x = {double(r[0]) + std::trunc(x.x / m), double(r[1]) + std::trunc(x.y / m), std::trunc(x.height / m),
         std::trunc(x.width / m)};
  }
  out = std::move(rects);
  return 0;
}

// Splits the drag into at most one part per page, computes each with slotRects and joins the
// rectangles with page 0 first. A point outside both pages gives -4 before any state is changed.
int32_t XmdfBinding::spreadSelectRects(const int64_t start[2], const int64_t end[2], int64_t magnification,
                                       std::vector<SelectionRect>& out, bool withMarkers) {
  const int from = slotAtPoint(start[0], start[1]), to = slotAtPoint(end[0], end[1]);
  if (from < 0 || to < 0) return -4;
  if (withMarkers) {
    // Both pages are cleared, so that a drag within one page leaves no older record on the other
    // for applyLatestSelection to use.
    for (PageSlot& s : slots) {
      s.selectionItem = s.markerBefore = s.markerAfter = nullptr;
      s.neighbourFlags = 0;
    }
  }
  // With markers the remembered rectangles are not used, because the records can only be made by
  // selecting again.
  const bool sameStart = !withMarkers && latestSelection[0] == start[0] && latestSelection[1] == start[1];
  if (sameStart && !slots[to].rectList.empty()) {
    const double dx = double(end[0] - latestSelection[2]), dy = double(end[1] - latestSelection[3]);
    // The distance is measured from the last computed end, which is not updated here, so many
    // small steps add up. At magnification 2 the limit is 16: a move of (6, 8) has length 10 and
    // gives the old rectangles, a move of (12, 16) has length 20 and is computed.
    if (int64_t(std::sqrt(dx * dx + dy * dy)) < kShortDragSteps * magnification) {
      out = slots[from == to ? to : 0].rectList;
      if (from != to) out.insert(out.end(), slots[1].rectList.begin(), slots[1].rectList.end());
      return 0;
    }
  }
  // Remembered for the next short drag, and for markLatestSelection, which repeats this drag from
  // these five values.
  latestSelection[0] = start[0], latestSelection[1] = start[1];
  latestSelection[2] = end[0], latestSelection[3] = end[1];
  latestSelection[4] = magnification;

  struct Part {
    int slot;
    const int64_t* from;
    const int64_t* to;
    bool fromCorner, toCorner;
  };
  const int64_t none[2] = {kNoPoint, kNoPoint};
  Part parts[2];
  int partCount = 1;
  int cachedPart = -1;  // the part between the start point and a corner
  // Across two pages the parts follow the order of the pages, not of the drag: page 0 runs from
  // its point to its end corner, page 1 from its start corner to its point. When the drag begins
  // on page 1, the end point therefore opens the first part and the start point closes the second.
  if (from == to) {
    parts[0] = {from, start, end, false, false};
  } else if (from == 0) {
    parts[0] = {0, start, none, false, true};
    parts[1] = {1, none, end, true, false};
    partCount = 2;
    // While only the end moves, the part holding the start point keeps both of its ends, so its
    // rectangles can be used again.
    cachedPart = 0;
  } else {
    parts[0] = {0, end, none, false, true};
    parts[1] = {1, none, start, true, false};
    partCount = 2;
    cachedPart = 1;
  }
  std::vector<SelectionRect> computed[2];
  for (int i = 0; i < partCount; ++i) {
    const Part& p = parts[i];
    // Corner ends are written as kNoPoint, the form in which rectPoints stores them, so that
    // sameRects compares like with like.
    const int64_t points[4] = {p.fromCorner ? kNoPoint : p.from[0], p.fromCorner ? kNoPoint : p.from[1],
                               p.toCorner ? kNoPoint : p.to[0], p.toCorner ? kNoPoint : p.to[1]};
    if (i == cachedPart && sameStart && sameRects(slots[p.slot], points)) {
      computed[i] = slots[p.slot].rectList;
      continue;
    }
    // A failure returns before any slot's rectList or the caller's list is changed.
    if (const int32_t r =
            slotRects(p.slot, p.from, p.to, magnification, p.fromCorner, p.toCorner, computed[i], withMarkers);
        r != 0)
      return r;
  }
  out.clear();
  // The output is filled before the lists are moved into the slots, which leaves computed without
  // its contents.
  for (int i = 0; i < partCount; ++i) out.insert(out.end(), computed[i].begin(), computed[i].end());
  if (partCount == 1) {
    // A drag within one page leaves the other page without a selection.
    slots[1 - parts[0].slot].rectList.clear();
  }
  for (int i = 0; i < partCount; ++i) {
    const Part& p = parts[i];
    PageSlot& s = slots[p.slot];
    s.rectList = std::move(computed[i]);
    const int64_t points[4] = {p.fromCorner ? kNoPoint : p.from[0], p.fromCorner ? kNoPoint : p.from[1],
                               p.toCorner ? kNoPoint : p.to[0], p.toCorner ? kNoPoint : p.to[1]};
    std::copy(points, points + 4, s.rectPoints);
  }
  return 0;
}

int32_t XmdfBinding::markLatestSelection(uint16_t* flags) {
  if (!pagingMode) return kNotPaging;
  const int64_t start[2] = {latestSelection[0], latestSelection[1]};
  const int64_t end[2] = {latestSelection[2], latestSelection[3]};
  std::vector<SelectionRect> rects;
  // Selecting again with markers fills selectionItem, both neighbour records and the flags of the
  // slots the drag touches. A remembered magnification of 0 or less is replaced by 1.
  const int32_t r = spreadSelectRects(start, end, latestSelection[4] > 0 ? latestSelection[4] : 1, rects, true);
  // With the lists empty, the next drag from the same start is computed afresh instead of being
  // answered from this one.
  for (PageSlot& s : slots) s.rectList.clear();
  // The flags of both pages are combined, and are written even when the selection failed.
  if (flags) *flags = uint16_t(slots[0].neighbourFlags | slots[1].neighbourFlags);
  return r;
}

// Low bits of mode choose what is made of the part: 8 widens it over the markers it overlaps, 4
// takes it as it is and cuts overlapped markers back, 1 and 2 join the marker before and after,
// and none of them takes the part alone. 8 goes before 4, and 4 before 1 and 2. Without change
// only selectionText is set; with it the store is updated as well.
int32_t XmdfBinding::applyPart(const _MarkerInfo& part, const _MarkerInfo* before, const _MarkerInfo* after,
                               uint16_t mode, bool change, uint16_t flags) {
  auto present = [](const _MarkerInfo* m) { return m && m->StartPos[0] != 0; };
  auto made = blankMarker();
  std::u32string text;
  const _MarkerInfo* used[2] = {};
  std::optional<TextRange> range;  // the part's range, for widening and overwriting
  if (mode & 0xC) {
    range = keyRange(part);
    // Widening needs the part's range even to read the text; overwriting needs it only when
    // markers are really changed.
    if (!range && ((mode & 8) || change)) return -1;
  }
  if (mode & 8) {
    // Every stored marker of the flow that shares a character with the part
    // is taken into the widened range.
    TextRange wide = *range;
    if (markerStore)
      for (const MarkerItem& m : markerStore->markers()) {
        // Compared with the part itself, not with the range widened so far, so the widening does
        // not spread from marker to marker. For a part 10 to 20, a marker 5 to 12 widens the range
        // to 5 to 20, while a marker 2 to 6 is skipped because it ends before 10.
        if (m.start.flowIndex != wide.flowIndex || m.start.offset > range->end || m.end.offset < range->start)
          continue;
        wide.start = std::min(wide.start, m.start.offset);
        wide.end = std::max(wide.end, m.end.offset);
      }
    // The widened range is selected anew, because its text may reach beyond the part's own
    // Comment.
    if (const int32_t r = selectRangeRecord(*this, wide, *made); r != 0) return r;
    text = made->Comment;
  } else if ((mode & 4) || (mode & 0xF) == 0) {
    *made = part;
    text = part.Comment;
  } else {
    const _MarkerInfo* from = &part;
    const _MarkerInfo* to = &part;
    // Joining both sides needs both neighbours. If only one is there, mode 3 falls through to the
    // branch for that side.
    if ((mode & 3) == 3 && present(before) && present(after)) {
      from = before, to = after, used[0] = before, used[1] = after;
      text = std::u32string(before->Comment) + part.Comment + after->Comment;
    } else if ((mode & 1) && present(before)) {
      from = before, used[0] = before;
      text = std::u32string(before->Comment) + part.Comment;
    } else if ((mode & 2) && present(after)) {
      to = after, used[1] = after;
      text = std::u32string(part.Comment) + after->Comment;
    }
    // Without a neighbour to join there is nothing to do: the text is cleared and 0 returned, and
    // no marker is stored even with change.
    if (!used[0] && !used[1]) {
      selectionText.clear();
      return 0;
    }
    zkbinding::copyTextField(made->StartPos, _MarkerInfo::kPosChars, from->StartPos);
    zkbinding::copyTextField(made->EndPos, _MarkerInfo::kPosChars, to->EndPos);
  }
  text.resize(std::min(text.size(), kSelectionTextMax));
  if (change && markerStore && selection) {
    // Joined neighbours are removed before the joined marker is stored, or their characters would
    // be marked twice.
    for (const _MarkerInfo* m : used)
      if (m) markerStore->remove(m);
    if (mode & 8) {
      if (const std::optional<TextRange> wide = keyRange(*made)) {
        // The neighbour records hold the last marker the check looked at:
        // with an overlap on one side they may name a marker that only
        // touches, which lies outside the widened range and stays.
        auto within = [&](const _MarkerInfo* m) {
          const std::optional<TextRange> r = keyRange(*m);
          return r && r->flowIndex == wide->flowIndex && r->start >= wide->start && r->end <= wide->end;
        };
        // A neighbour is removed only if its flag reports an overlap, its record is filled and it
        // lies wholly in the widened range.
        if ((flags & MarkerSelection::kStartOverlaps) && present(before) && within(before))
          markerStore->remove(before);
        if ((flags & MarkerSelection::kEndOverlaps) && present(after) && within(after)) markerStore->remove(after);
        // A copy of the list, because dropMarker changes the store during the loop.
        const std::vector<MarkerItem> items = markerStore->markers();
        for (const MarkerItem& m : items)
          if (inside(m, *wide)) dropMarker(*markerStore, m);
      }
    } else if (mode & 4) {
      const std::vector<MarkerItem> items = markerStore->markers();
      for (const MarkerItem& m : items) {
        // Markers of other flows and those without a shared position are left alone. For a range
        // 10 to 20, a marker 5 to 25 leaves 5 to 9 and 21 to 25; start - 1 cannot fall below 0, as
        // it is used only when a marker starts before the range.
        if (m.start.flowIndex != range->flowIndex || m.start.offset > range->end || m.end.offset < range->start)
          continue;
        if (!inside(m, *range)) {
          // What lies outside the overwritten range stays marked, cut to
          // the characters shown.
          if (m.start.offset < range->start)
            if (const int32_t r = makeSpanMarker(range->flowIndex, m.start.offset, range->start - 1, m.color, 1);
                r != 0)
              return r;
          if (m.end.offset > range->end)
            if (const int32_t r = makeSpanMarker(range->flowIndex, range->end + 1, m.end.offset, m.color, 2); r != 0)
              return r;
        }
        // The old marker goes only after its remaining pieces are made, so a failure above returns
        // with it still stored.
        dropMarker(*markerStore, m);
      }
    }
    zkbinding::copyTextField(made->Comment, _MarkerInfo::kCommentChars, text);
    // The stored marker gets a key of its own, also where made began as a copy of the part.
    markerStore->newUniqueKey(made.get());
    made->Color = selection->markerColourWord();
    zkbinding::copyTextField(made->InputDate, _MarkerInfo::kDateChars, markerDateNow());
    // The cached page lists are dropped whenever a marker is stored, so that they are built again
    // with it.
    if (pageMetaCache) pageMetaCache->invalidateLists();
    markerStore->put(made.get());
  }
  selectionText = text;
  return 0;
}

// Works on the records markLatestSelection left in the slots, so that call has to come first.
// Without a recorded part it returns 0 and changes nothing.
int32_t XmdfBinding::applyLatestSelection(uint16_t mode, bool change) {
  if (!pagingMode) return kNotPaging;
  auto apply = [&](const PageSlot& s) {
    return applyPart(*s.selectionItem, s.markerBefore.get(), s.markerAfter.get(), mode, change, s.neighbourFlags);
  };
  if (spreadMode == 0) return hasPart(slots[0]) ? apply(slots[0]) : 0;
  if (spreadMode != 1) return -1;
  const bool first = hasPart(slots[0]), second = hasPart(slots[1]);
  if (!first && !second) return 0;
  // The first eight digits of a marker key are the flow index. Equal digits mean both parts lie in
  // one flow and can become a single record.
  if (first && second &&
      std::equal(slots[0].selectionItem->EndPos, slots[0].selectionItem->EndPos + 8,
                 slots[1].selectionItem->StartPos)) {
    auto joined = blankMarker();
    zkbinding::copyTextField(joined->StartPos, _MarkerInfo::kPosChars, slots[0].selectionItem->StartPos);
    zkbinding::copyTextField(joined->EndPos, _MarkerInfo::kPosChars, slots[1].selectionItem->EndPos);
    const std::u32string text = std::u32string(slots[0].selectionItem->Comment) + slots[1].selectionItem->Comment;
    zkbinding::copyTextField(joined->Comment, _MarkerInfo::kCommentChars, text);
    // Only the outer neighbours are passed, the one before page 0's part and the one after page
    // 1's; the page break lies inside the joined range.
    return applyPart(*joined, slots[0].markerBefore.get(), slots[1].markerAfter.get(), mode, change,
                     uint16_t(slots[0].neighbourFlags | slots[1].neighbourFlags));
  }
  if (first) {
    // spreadSelectRects works on page 1 after page 0, so page 0 has to be synced again before its
    // part is applied.
    if (syncSlot(0) != 0) return 0;
    if (const int32_t r = apply(slots[0]); r != 0 || !second) return r;
  }
  if (first && syncSlot(1) != 0) return 0;
  return apply(slots[1]);
}

// Looks first for the page whose text contains the offset, then for one of the same flow that
// starts at or before it, and syncs that slot. Outside spread mode 1 there is no choice to make,
// and it returns 0 without syncing.
int32_t XmdfBinding::syncSlotForPosition(uint32_t offset, uint32_t flowIndex) {
  if (spreadMode != 1) return 0;
  // Digits 9 to 16 of a position string are the offset. Both callers check for at least 16
  // characters before they call this.
  auto startOf = [](const PageSlot& s) { return zkbinding::hexDigits8(s.position.data() + 8, 8); };
  auto holds = [&](const PageSlot& s) {
    if (s.blank || s.position.size() < 16 || uint64_t(s.flowIndex) != flowIndex || offset < startOf(s)) return false;
    // A next page in another flow leaves this one the rest of the flow.
    if (s.nextPosition.size() < 16 || !std::equal(s.position.begin(), s.position.begin() + 8, s.nextPosition.begin()))
      return true;
    // The next page's start is exclusive: with starts at 100 and 250 this page holds 100 to 249.
    return offset < zkbinding::hexDigits8(s.nextPosition.data() + 8, 8);
  };
  auto sameFlowAfterStart = [&](const PageSlot& s) {
    return !s.blank && s.position.size() >= 16 && uint64_t(s.flowIndex) == flowIndex && offset >= startOf(s);
  };
  int slot = -1;
  // With page 0 blank, page 1 is taken without looking at the offset; with both blank there is no
  // page to sync.
  if (slots[0].blank) {
    if (slots[1].blank) return -1;
    slot = 1;
  } else if (holds(slots[0])) {
    slot = 0;
  } else if (holds(slots[1])) {
    slot = 1;
  } else if (sameFlowAfterStart(slots[0])) {
    slot = 0;
  } else if (sameFlowAfterStart(slots[1])) {
    slot = 1;
  } else {
    return -1;
  }
  return syncSlot(slot) == 0 ? 0 : -1;
}

// flow is read and written: on entry it helps slotOffset choose the page, on return it is the flow
// that was hit. The three outputs are written only on success.
int32_t XmdfBinding::hitTestPosition(int16_t x, int16_t y, uint32_t* flow, uint32_t* offset, uint32_t* third,
                                     uint32_t slotOffset) {
  if (!flow || !offset || !third) return -1;
  if (syncSlotForPosition(slotOffset, *flow) != 0) return -1;
  // The press and release paint the page with a selection; nothing of it
  // is to be drawn.
  QuietDrawing quiet(host.get());
  ParamRecord<ReqPoint> point(*this, REQ_POINT);
  ParamRecord<ReqActionResult> hit(*this, REQ_ACTION_RESULT);
  point->x = x;
  point->y = y;
  // The engine's 208 takes the viewer mode first, as the drag's selection sends it.
  if (send(CMD_VIEWER_MODE_SET, commandValue(SelectionGeometry::kViewerMode),
           commandValue(SelectionGeometry::kCharacterLimit)) != 0)
    return -1;
  // Pressing, moving and releasing at one point makes the engine attach the range found there to
  // the point record. If a step fails, the mode is left before returning.
  if (send(CMD_POINT_SET, point.get(), nullptr) != 0 || send(CMD_POINT_MOVE, point.get(), nullptr) != 0 ||
      send(CMD_POINT_ACT, point.get(), hit.get()) != 0) {
    send(CMD_LEAVE_MODE, nullptr, nullptr);
    return -1;
  }
  constexpr uint16_t kStillSelecting = 6;
  // Leaving is repeated while the engine still reports selecting; the limit of 100 rounds turns an
  // endless wait into -1.
  for (int round = 0; round < 100; ++round) {
    if (send(CMD_LEAVE_MODE, nullptr, nullptr) != 0) return -1;
    uint16_t kind = 0;
    uint32_t status = 0;
    if (const int32_t r = send(CMD_GET_KIND_STATUS, &kind, &status); r != 0) return r;
    if (kind == kStillSelecting) continue;
    const ReqObjectGeometry* g = point->geometry;
    // Negative values are refused before the casts, where -1 would become 4294967295.
    if (!g || g->entry_index < 0 || g->start < 0 || g->end < 0) return -1;
    *flow = uint32_t(g->entry_index);
    *offset = uint32_t(g->start);
    *third = uint32_t(g->end);
    return 0;
  }
  return -1;
}

// Marks what is left of a marker beside an overwritten range: side 1 is the piece before it, side
// 2 the piece after it.
int32_t XmdfBinding::makeSpanMarker(uint32_t flowIndex, uint32_t start, uint32_t end, int64_t colour, int side) {
  if (!markerStore || start > end) return -1;
  // The end that borders the overwritten range decides which page is synced: the last position for
  // side 1, the first for side 2.
  const uint32_t held = side == 1 ? end : start;
  if (syncSlotForPosition(held, flowIndex) != 0) return -1;
  ParamRecord<ReqNoteEntry> range(*this, REQ_NOTE_ENTRY);
  range->entry_index = int32_t(flowIndex);
  range->start = int32_t(start);
  range->end = int32_t(end);
  if (send(CMD_MARKER_ADD, range.get(), nullptr) != 0) return -1;
  ParamRecord<ReqRangeEndPoints> boxes(*this, REQ_RANGE_END_POINTS);
  if (send(CMD_RANGE_END_POINTS, range.get(), boxes.get()) != 0) {
    send(CMD_MARKER_REMOVE, range.get(), nullptr);
    return -1;
  }
  // Only when both end boxes are present and flagged are the ends hit-tested; otherwise the range
  // is stored as the engine took it.
  if (boxes->first && boxes->second && (boxes->first_flags & 1) && (boxes->second_flags & 1)) {
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    boxCentre(*boxes->first, x0, y0);
    boxCentre(*boxes->second, x1, y1);
    uint32_t firstFlow = flowIndex, firstOffset = 0, firstThird = 0;
    uint32_t lastFlow = flowIndex, lastOffset = 0, lastThird = 0;
    // Both boxes are of the page chosen for the kept end.
    if (hitTestPosition(x0, y0, &firstFlow, &firstOffset, &firstThird, held) != 0 ||
        hitTestPosition(x1, y1, &lastFlow, &lastOffset, &lastThird, held) != 0) {
      send(CMD_MARKER_REMOVE, range.get(), nullptr);
      return -1;
    }
    // The outer end stays as given and the inner one comes from the hit. For side 1, a piece 5 to
    // 9 whose last box is hit with an end of 8 becomes 5 to 8.
    const uint32_t from = side == 1 ? start : firstOffset, to = side == 2 ? end : lastThird;
    // A hit in another flow or past the kept end leaves the range as given.
    if (firstFlow == flowIndex && lastFlow == flowIndex && from <= to && (from != start || to != end)) {
      // The range is removed and added again, so that the record's text belongs to the new
      // offsets.
      if (send(CMD_MARKER_REMOVE, range.get(), nullptr) != 0) return -1;
      range->entry_index = int32_t(flowIndex);
      range->start = int32_t(from);
      range->end = int32_t(to);
      if (send(CMD_MARKER_ADD, range.get(), nullptr) != 0) return -1;
    }
  }
  auto made = blankMarker();
  // fillFromRange also removes the range from the engine, so no removal follows on either outcome.
  if (const int32_t r = fillFromRange(*this, *range.get(), *made); r != 0) return r;
  markerStore->newUniqueKey(made.get());
  zkbinding::copyTextField(made->InputDate, _MarkerInfo::kDateChars, markerDateNow());
  made->Color = colour;
  if (pageMetaCache) pageMetaCache->invalidateLists();
  markerStore->put(made.get());
  return 0;
}

// The record handed out belongs to the slot: the caller must not free it, and the next link found
// on that page replaces it. No link and a blank page both give 0 with a null output.
int32_t XmdfBinding::slotLinkInfo(int64_t x, int64_t y, int64_t magnification, _LinkInfo** out) {
  *out = nullptr;
  const int slot = slotAtPoint(x, y);
  if (slot < 0) return -4;
  if (slots[slot].blank) return 0;
  if (syncSlot(slot) != 0) return -1;
  PageSlot& s = slots[slot];
  const double m = double(magnification);
  const SelectionPoint at{double(x - s.displayRegion[0]) * m, double(y - s.displayRegion[1]) * m};
  uint64_t found = 0, size = 0;
  // The first call only asks whether there is a link and how large its image is; the second fills
  // the record and the image buffer.
  getLinkInfo(1, at, nullptr, &found, &size);
  if (!found) return 0;
  auto info = std::make_shared<_LinkInfo>();
  std::memset(static_cast<void*>(info.get()), 0, sizeof(_LinkInfo));
  std::vector<uint8_t> image;
  try {
    image.assign(size_t(size), 0);
  } catch (const std::bad_alloc&) {
    return -3;
  }
  // The record points into the vector's buffer. Moving the vector into the slot below keeps that
  // buffer, so the pointer stays valid as long as linkImage is unchanged.
  info->image = image.empty() ? nullptr : image.data();
  getLinkInfo(1, at, info.get(), &found, nullptr);
  s.linkInfo = std::move(info);
  s.linkImage = std::move(image);
  *out = s.linkInfo.get();
  return 0;
}

using zkbinding::runValueEntryPoint;

int64_t xsw_zknwrap_get_select_rectangle_info(XswHandle handle, int64_t startX, int64_t startY, int64_t endX,
                                              int64_t endY, int64_t magnification, SelectionRect** out,
                                              uint64_t* count) {
  return runValueEntryPoint(handle, [&](XmdfBinding& b) -> int64_t {
    if (magnification <= 0 || !out || !count) return -2;
    if (!b.pagingMode) return XmdfBinding::kNotPaging;
    const int64_t start[2] = {startX, startY}, end[2] = {endX, endY};
    std::vector<SelectionRect> rects;
    if (const int32_t r = b.spreadSelectRects(start, end, magnification, rects); r != 0) return r;
    // Room for at least one rectangle is requested, because malloc may return null for size 0 and
    // an empty selection would then look like lack of memory. The list is released with
    // xsw_zknwrap_delete_rectangle_info.
    auto* list = static_cast<SelectionRect*>(std::malloc(std::max<size_t>(rects.size(), 1) * sizeof(SelectionRect)));
    if (!list) return -3;
    std::copy(rects.begin(), rects.end(), list);
    *out = list;
    *count = rects.size();
    return 0;
  });
}

void xsw_zknwrap_delete_rectangle_info(SelectionRect** list) {
  BindingLockGuard guard(bindingLock());
  if (!list) return;
  // free accepts null, and the caller's pointer is cleared afterwards, so a second call with the
  // same variable does nothing.
  std::free(*list);
  *list = nullptr;
}

int64_t xsw_zknwrap_get_link_info(XswHandle handle, int64_t x, int64_t y, int64_t magnification, _LinkInfo** out) {
  return runValueEntryPoint(handle, [&](XmdfBinding& b) -> int64_t {
    if (!out) return -2;
    if (!b.pagingMode) return XmdfBinding::kNotPaging;
    return b.slotLinkInfo(x, y, magnification, out);
  });
}

int64_t xsw_zknwrap_make_marker_use_latest_select_rectangle(XswHandle handle, uint16_t* flags) {
  return runValueEntryPoint(handle, [&](XmdfBinding& b) -> int64_t { return b.markLatestSelection(flags); });
}

int64_t xsw_zknwrap_power_on_marker_use_latest_select_rectangle(XswHandle handle, uint16_t mode) {
  // Uses the records of an earlier xsw_zknwrap_make_marker_use_latest_select_rectangle and does
  // not select again itself.
  return runValueEntryPoint(handle, [&](XmdfBinding& b) -> int64_t { return b.applyLatestSelection(mode, true); });
}

int64_t xsw_zknwrap_get_string_use_latest_select_rectangle(XswHandle handle, const char32_t** text) {
  return runValueEntryPoint(handle, [&](XmdfBinding& b) -> int64_t {
    if (!text) return -2;
    b.selectionText.clear();
    // The selection is repeated first, because the text is taken from the records it makes. On
    // failure text is not written; on success it points into the binding's own string, valid until
    // that string next changes.
    if (const int32_t r = b.markLatestSelection(nullptr); r != 0) return r;
    const int32_t r = b.latestSelectionText();
    *text = b.selectionText.c_str();
    return r;
  });
}
