// The hit test of stored markers and the drag of a marker's end.
#include <cstring>

#include "engine/zkengine.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/EnginePosition.h"
#include "renderer/binding/MarkerSelection.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/binding/XmdfBinding.h"

namespace {

void check(bool ok) {
  if (!ok) throwBindingFailure(XmdfException::kBadArgument);
}

// Markers whose comment holds this many characters may reach past the
// page; their ends are grabbed only where text is left to drag over.
constexpr size_t kLongMarker = 20000;
constexpr int kMaxSelectionEnds = 1000;

}  // namespace

bool MarkerSelection::hits(const MarkerItem& marker, uint16_t mode, SelectionPoint point) {
  ParamRecord<ReqNoteEntry> range(binding_, REQ_NOTE_ENTRY);
  ParamRecord<ReqNoteEntry> found(binding_, REQ_NOTE_ENTRY);
  int16_t x = 0, y = 0;
  geometry_.toEngine(mode, point, x, y);
  // The engine takes the point as one place: x in the low half, y in the high.
  void* place = reinterpret_cast<void*>(uintptr_t(uint16_t(x)) | uintptr_t(uint16_t(y)) << 16);
  range->entry_index = int32_t(marker.start.flowIndex);
  range->start = int32_t(marker.start.offset);
  range->end = int32_t(marker.end.offset);
  binding_.sendChecked(CMD_MARKER_ADD, range.get(), nullptr);
  // A range may start at offset 0: the flow member tells a hit (the engine
  // writes 0 there when the point is in no range, else the flow's number).
  found->entry_index = 0;
  const int32_t r = binding_.send(CMD_MARKER_QUERY, place, found.get());
  const int32_t removed = binding_.send(CMD_MARKER_REMOVE, range.get(), nullptr);
  if (r != ZK_OK) throwEngineFailure(r);
  if (removed != ZK_OK) throwEngineFailure(removed);
  return found->entry_index > 0;
}

void MarkerSelection::markersAtPoint(uint16_t mode, const SelectionPoint* point, _MarkerInfo* out,
                                     uint64_t* count) {
  check(point && count);
  std::vector<BookmarkItem> bookmarks;
  std::vector<MarkerItem> markers;
  binding_.markerStore->itemsOnPage(bookmarks, markers);
  const MarkerItem* last = nullptr;
  uint64_t n = 0;
  for (const MarkerItem& m : markers) {
    if (!hits(m, mode, *point)) continue;
    ++n;
    last = &m;
  }
  *count = n;
  if (out && last) {
    *count = 1;
    last->toRecord(*out, MarkerStore::kMaxCommentLimit);
  }
}

bool MarkerSelection::deleteMarker(uint16_t mode, SelectionPoint point) {
  auto hit = std::make_unique<_MarkerInfo>();
  std::memset(static_cast<void*>(hit.get()), 0, sizeof *hit);
  uint64_t count = 0;
  markersAtPoint(mode, &point, hit.get(), &count);
  if (count == 0) return false;
  if (binding_.pageMetaCache) binding_.pageMetaCache->invalidateLists();
  binding_.markerStore->remove(hit.get());
  return true;
}

void MarkerSelection::grabEnd(uint16_t mode, const SelectionPoint* point, uint16_t end, uint16_t* result) {
  check(point && result && (end == 1 || end == 2));
  *result = 2;
  std::vector<BookmarkItem> bookmarks;
  std::vector<MarkerItem> markers;
  binding_.markerStore->itemsOnPage(bookmarks, markers);
  if (markers.empty()) return;
  ParamRecord<ReqPositionEntry> pageStart(binding_, REQ_POSITION_ENTRY), pageEnd(binding_, REQ_POSITION_ENTRY);
  binding_.sendChecked(CMD_PAGE_RANGE, pageStart.get(), pageEnd.get());
  const auto startOffset = uint32_t(pageStart->third_value), endOffset = uint32_t(pageEnd->third_value);
  for (const MarkerItem& m : markers) {
    if (!hits(m, mode, *point)) continue;
    bool grab = m.comment.size() < kLongMarker;
    if (!grab) {
      const TextRange rest = end == 1 ? TextRange{m.start.flowIndex, m.start.offset, endOffset}
                                      : TextRange{m.start.flowIndex, startOffset, m.start.offset};
      const auto text = rangeText(rest);
      grab = text && text->size() >= 2;
    }
    if (grab) {
      binding_.setCurrentMarker(std::make_unique<MarkerItem>(m));
      binding_.selectionState = end;
      *result = 1;
      return;
    }
  }
}

void MarkerSelection::nearestEnd(SelectionPoint point) {
  const MarkerItem* c = binding_.currentMarker.get();
  if (!c) return;
  ParamRecord<ReqPoint> at(binding_, REQ_POINT);
  ParamRecord<ReqActionResult> result(binding_, REQ_ACTION_RESULT);
  geometry_.toEngine(1, point, at->x, at->y);
  auto leave = [&] {
    binding_.send(CMD_LEAVE_MODE, nullptr, nullptr);
    for (int i = 0; i < kMaxSelectionEnds; ++i) {
      uint16_t state = 0;
      uint32_t status = 0;
      binding_.send(CMD_GET_KIND_STATUS, &state, &status);
      if (state == 1) break;
      binding_.send(CMD_LEAVE_MODE, nullptr, nullptr);
    }
  };
  try {
    binding_.sendChecked(CMD_VIEWER_MODE_SET, reinterpret_cast<void*>(uintptr_t(SelectionGeometry::kViewerMode)),
                         reinterpret_cast<void*>(uintptr_t(SelectionGeometry::kCharacterLimit)));
    binding_.sendChecked(CMD_POINT_SET, at.get(), nullptr);
    binding_.sendChecked(CMD_POINT_MOVE, at.get(), nullptr);
    binding_.sendChecked(CMD_POINT_ACT, at.get(), result.get());
  } catch (...) {
    leave();
    throw;
  }
  leave();
  if (!at->geometry || c->start.flowIndex != c->end.flowIndex) return;
  const auto s = uint32_t(at->geometry->start), f = uint32_t(at->geometry->end);
  if (c->start.offset > s) {
    binding_.selectionState = 1;
  } else if (c->end.offset < f) {
    binding_.selectionState = 2;
  } else {
    binding_.selectionState = int64_t{s} - c->start.offset > int64_t{c->end.offset} - f ? 2 : 1;
  }
}

std::optional<SelectionPoint> MarkerSelection::characterCorner(uint32_t flowIndex, uint32_t offset) {
  ParamRecord<ReqRangeRects> rects(binding_, REQ_RANGE_RECTS);
  rects->entry_index = int32_t(flowIndex);
  rects->start = rects->end = int32_t(offset);
  binding_.sendChecked(CMD_RANGE_RECTS, rects.get(), nullptr);
  if (rects->count == 0 || !rects->rects || !rects->rects[0]) return std::nullopt;
  return SelectionPoint{double(rects->rects[0]->x), double(rects->rects[0]->y)};
}

void MarkerSelection::editToPoint(uint16_t mode, SelectionPoint point, uint16_t* flags, _MarkerInfo& record,
                                  SelectionSnaps snaps) {
  check(flags);
  if (!binding_.currentMarker) throwBindingFailure(XmdfException::kNoContent);
  nearestEnd(point);
  const MarkerItem c = *binding_.currentMarker;
  const bool movingEnd = binding_.selectionState == 2;
  zkbinding::MarkerKey anchor = movingEnd ? c.start : c.end;
  std::optional<SelectionPoint> corner = characterCorner(anchor.flowIndex, anchor.offset);
  bool swapped = false;
  std::u32string k1, k2;
  if (!corner) {
    // The end that stays is off the page: drag from the moving end.
    anchor = movingEnd ? c.end : c.start;
    k1 = movingEnd ? c.endPos : c.startPos;
    k2 = movingEnd ? c.startPos : c.endPos;
    corner = characterCorner(anchor.flowIndex, anchor.offset);
    swapped = true;
  }
  const SelectionPoint from = corner.value_or(point);
  checkAround(mode, &from, &point, flags);
  if (*flags & (kStartOverlaps | kEndOverlaps | kNoRange)) return;
  if (!(*flags & (kNothingAround | kTouchesBefore | kTouchesAfter))) return;
  ParamRecord<ReqPositionEntry> position(binding_, REQ_POSITION_ENTRY);
  binding_.sendChecked(CMD_KIND_ITEM_GET_161, position.get(), nullptr);
  if (zkbinding::flowIndexOf(*position.get()) != c.start.flowIndex) {
    *flags = kOtherFlow;
    return;
  }
  // The check runs uncorrected; only the record takes the corrections.
  makeRecord(mode, &from, &point, &record, snaps);
  if (!swapped) return;
  char32_t* x = movingEnd ? record.StartPos : record.EndPos;
  char32_t* y = movingEnd ? record.EndPos : record.StartPos;
  if (std::u32string_view(y, zkbinding::boundedLength(y, _MarkerInfo::kPosChars)) == k1)
    std::copy_n(x, _MarkerInfo::kPosChars, y);
  zkbinding::copyTextField(x, _MarkerInfo::kPosChars, k2);
  const auto s = zkbinding::parsePositionKey(record.StartPos, zkbinding::boundedLength(record.StartPos, 33));
  const auto e = zkbinding::parsePositionKey(record.EndPos, zkbinding::boundedLength(record.EndPos, 33));
  zkbinding::copyTextField(record.Comment, _MarkerInfo::kCommentChars,
                           s && e ? rangeText({e->flowIndex, s->offset, e->offset}).value_or(U"") : U"");
}

void MarkerSelection::editMarker(uint16_t mode, SelectionPoint point, uint16_t* flags, SelectionSnaps snaps) {
  check(flags);
  if (!binding_.currentMarker) throwBindingFailure(XmdfException::kNoContent);
  auto record = std::make_unique<_MarkerInfo>();
  std::memset(static_cast<void*>(record.get()), 0, sizeof *record);
  binding_.currentMarker->toRecord(*record, MarkerStore::kMaxCommentLimit);
  binding_.markerStore->remove(record.get());
  try {
    editToPoint(mode, point, flags, *record, snaps);
    if (!(*flags & (kStartOverlaps | kEndOverlaps)) && (*flags & (kNothingAround | kTouchesBefore | kTouchesAfter))) {
      if (auto item = MarkerItem::fromRecord(*record)) {
        if (binding_.pageMetaCache) binding_.pageMetaCache->invalidateLists();
        binding_.setCurrentMarker(std::make_unique<MarkerItem>(std::move(*item)));
      }
    }
  } catch (...) {
    binding_.currentMarker->toRecord(*record, MarkerStore::kMaxCommentLimit);
    binding_.markerStore->put(record.get());
    throw;
  }
  binding_.currentMarker->toRecord(*record, MarkerStore::kMaxCommentLimit);
  binding_.markerStore->put(record.get());
}

void MarkerSelection::endEdit() {
  if (binding_.currentMarker) binding_.setCurrentMarker(nullptr);
}

uint16_t MarkerSelection::connectEditMarker(uint16_t type) {
  if (!(type & (kJoinBefore | kJoinAfter))) return 0;
  if (!binding_.currentMarker) throwBindingFailure(XmdfException::kNoContent);
  const MarkerItem& c = *binding_.currentMarker;
  auto current = std::make_unique<_MarkerInfo>();
  auto before = std::make_unique<_MarkerInfo>();
  auto after = std::make_unique<_MarkerInfo>();
  for (_MarkerInfo* r : {current.get(), before.get(), after.get()}) std::memset(static_cast<void*>(r), 0, sizeof *r);
  c.toRecord(*current, MarkerStore::kMaxCommentLimit);
  binding_.markerStore->remove(current.get());
  uint16_t flags = 0;
  try {
    checkRange({c.start.flowIndex, c.start.offset, c.end.offset}, &flags, before.get(), after.get());
  } catch (...) {
    binding_.markerStore->put(current.get());
    throw;
  }
  const bool takeBefore = (type & kJoinBefore) && (flags & kTouchesBefore);
  const bool takeAfter = (type & kJoinAfter) && (flags & kTouchesAfter);
  if (takeBefore) binding_.markerStore->remove(before.get());
  if (takeAfter) binding_.markerStore->remove(after.get());
  if (binding_.pageMetaCache) binding_.pageMetaCache->invalidateLists();
  if (!takeBefore && !takeAfter) {
    binding_.markerStore->put(current.get());
    return 1;
  }
  auto joined = std::make_unique<_MarkerInfo>();
  std::memset(static_cast<void*>(joined.get()), 0, sizeof *joined);
  join(takeBefore ? before.get() : current.get(), takeAfter ? after.get() : current.get(), joined.get());
  binding_.markerStore->put(joined.get());
  return 1;
}
