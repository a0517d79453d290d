// Selections and links in view coordinates over the one or two pages shown:
// a drag may start on one page of a spread and end on the other, and a
// drag that only moves its end a little gives the last rectangles again.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>

#include "engine/zkengine.h"
#include "renderer/binding/EntryPoint.h"
#include "renderer/binding/MarkerSelection.h"
#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/binding/XswLinks.h"

namespace {

constexpr int64_t kNoPoint = -1;
constexpr int64_t kShortDragSteps = 8;

std::shared_ptr<_MarkerInfo> blankMarker() {
  auto r = std::make_shared<_MarkerInfo>();
  std::memset(static_cast<void*>(r.get()), 0, sizeof(_MarkerInfo));
  return r;
}

bool hasPart(const PageSlot& slot) {
  return slot.selectionItem && slot.selectionItem->StartPos[0] != 0;
}

bool sameRects(const PageSlot& slot, const int64_t points[4]) {
  return !slot.rectList.empty() && std::equal(points, points + 4, slot.rectPoints);
}

}  // namespace

int32_t XmdfBinding::slotRects(int slot, const int64_t start[2], const int64_t end[2], int64_t magnification,
                               bool startCorner, bool endCorner, std::vector<SelectionRect>& out,
                               bool withMarkers) {
  out.clear();
  if (syncSlot(slot) != 0) return -1;
  const PageSlot& s = slots[slot];
  if (s.blank) return 0;
  const int64_t* r = s.displayRegion;
  // The page's text begins at the top corner on the binding side's far edge.
  const bool rightBound = getBindingValue() == 1;
  int64_t a[2] = {start[0], start[1]}, b[2] = {end[0], end[1]};
  if (startCorner) a[0] = rightBound ? r[0] + r[2] : r[0], a[1] = r[1];
  if (endCorner) b[0] = rightBound ? r[0] : r[0] + r[2], b[1] = r[1] + r[3];
  const double m = double(magnification > 0 ? magnification : 1);
  const SelectionPoint from{double(a[0] - r[0]) * m, double(a[1] - r[1]) * m};
  const SelectionPoint to{double(b[0] - r[0]) * m, double(b[1] - r[1]) * m};
  // A corner lies in the page's margin, where no character is to press or
  // drag onto: a corner end is snapped to the page's first or last
  // character instead.
  const SelectionSnaps snaps{uint16_t(startCorner ? 1 : 0), uint16_t(endCorner ? 1 : 0)};
  uint64_t count = 0;
  selectCharRects(1, &from, &to, nullptr, &count, snaps);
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
  rects.resize(count);
  for (SelectionRect& x : rects) {
    x = {double(r[0]) + std::trunc(x.x / m), double(r[1]) + std::trunc(x.y / m), std::trunc(x.height / m),
         std::trunc(x.width / m)};
  }
  out = std::move(rects);
  return 0;
}

int32_t XmdfBinding::spreadSelectRects(const int64_t start[2], const int64_t end[2], int64_t magnification,
                                       std::vector<SelectionRect>& out, bool withMarkers) {
  const int from = slotAtPoint(start[0], start[1]), to = slotAtPoint(end[0], end[1]);
  if (from < 0 || to < 0) return -4;
  if (withMarkers) {
    for (PageSlot& s : slots) {
      s.selectionItem = s.markerBefore = s.markerAfter = nullptr;
      s.neighbourFlags = 0;
    }
  }
  const bool sameStart = !withMarkers && latestSelection[0] == start[0] && latestSelection[1] == start[1];
  if (sameStart && !slots[to].rectList.empty()) {
    const double dx = double(end[0] - latestSelection[2]), dy = double(end[1] - latestSelection[3]);
    if (int64_t(std::sqrt(dx * dx + dy * dy)) < kShortDragSteps * magnification) {
      out = slots[from == to ? to : 0].rectList;
      if (from != to) out.insert(out.end(), slots[1].rectList.begin(), slots[1].rectList.end());
      return 0;
    }
  }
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
  if (from == to) {
    parts[0] = {from, start, end, false, false};
  } else if (from == 0) {
    parts[0] = {0, start, none, false, true};
    parts[1] = {1, none, end, true, false};
    partCount = 2;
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
    const int64_t points[4] = {p.fromCorner ? kNoPoint : p.from[0], p.fromCorner ? kNoPoint : p.from[1],
                               p.toCorner ? kNoPoint : p.to[0], p.toCorner ? kNoPoint : p.to[1]};
    if (i == cachedPart && sameStart && sameRects(slots[p.slot], points)) {
      computed[i] = slots[p.slot].rectList;
      continue;
    }
    if (const int32_t r =
            slotRects(p.slot, p.from, p.to, magnification, p.fromCorner, p.toCorner, computed[i], withMarkers);
        r != 0)
      return r;
  }
  out.clear();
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
  const int32_t r = spreadSelectRects(start, end, latestSelection[4] > 0 ? latestSelection[4] : 1, rects, true);
  for (PageSlot& s : slots) s.rectList.clear();
  if (flags) *flags = uint16_t(slots[0].neighbourFlags | slots[1].neighbourFlags);
  return r;
}

int32_t XmdfBinding::applyPart(const _MarkerInfo& part, const _MarkerInfo* before, const _MarkerInfo* after,
                               uint16_t mode, bool change) {
  if (mode & 0xC) return -1;  // widening and overwriting are not offered
  auto present = [](const _MarkerInfo* m) { return m && m->StartPos[0] != 0; };
  auto made = blankMarker();
  std::u32string text;
  const _MarkerInfo* used[2] = {};
  if ((mode & 0xF) == 0) {
    *made = part;
    text = part.Comment;
  } else {
    const _MarkerInfo* from = &part;
    const _MarkerInfo* to = &part;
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
    if (!used[0] && !used[1]) {
      selectionText.clear();
      return 0;
    }
    zkbinding::copyTextField(made->StartPos, _MarkerInfo::kPosChars, from->StartPos);
    zkbinding::copyTextField(made->EndPos, _MarkerInfo::kPosChars, to->EndPos);
  }
  text.resize(std::min(text.size(), kSelectionTextMax));
  if (change && markerStore && selection) {
    for (const _MarkerInfo* m : used)
      if (m) markerStore->remove(m);
    zkbinding::copyTextField(made->Comment, _MarkerInfo::kCommentChars, text);
    markerStore->newUniqueKey(made.get());
    made->Color = selection->markerColourWord();
    zkbinding::copyTextField(made->InputDate, _MarkerInfo::kDateChars, markerDateNow());
    if (pageMetaCache) pageMetaCache->invalidateLists();
    markerStore->put(made.get());
  }
  selectionText = text;
  return 0;
}

int32_t XmdfBinding::applyLatestSelection(uint16_t mode, bool change) {
  if (!pagingMode) return kNotPaging;
  auto apply = [&](const PageSlot& s) {
    return applyPart(*s.selectionItem, s.markerBefore.get(), s.markerAfter.get(), mode, change);
  };
  if (spreadMode == 0) return hasPart(slots[0]) ? apply(slots[0]) : 0;
  if (spreadMode != 1) return -1;
  const bool first = hasPart(slots[0]), second = hasPart(slots[1]);
  if (!first && !second) return 0;
  if (first && second &&
      std::equal(slots[0].selectionItem->EndPos, slots[0].selectionItem->EndPos + 8,
                 slots[1].selectionItem->StartPos)) {
    auto joined = blankMarker();
    zkbinding::copyTextField(joined->StartPos, _MarkerInfo::kPosChars, slots[0].selectionItem->StartPos);
    zkbinding::copyTextField(joined->EndPos, _MarkerInfo::kPosChars, slots[1].selectionItem->EndPos);
    const std::u32string text = std::u32string(slots[0].selectionItem->Comment) + slots[1].selectionItem->Comment;
    zkbinding::copyTextField(joined->Comment, _MarkerInfo::kCommentChars, text);
    return applyPart(*joined, slots[0].markerBefore.get(), slots[1].markerAfter.get(), mode, change);
  }
  if (first) {
    if (syncSlot(0) != 0) return 0;
    if (const int32_t r = apply(slots[0]); r != 0 || !second) return r;
  }
  if (first && syncSlot(1) != 0) return 0;
  return apply(slots[1]);
}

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
  return runValueEntryPoint(handle, [&](XmdfBinding& b) -> int64_t { return b.applyLatestSelection(mode, true); });
}

int64_t xsw_zknwrap_get_string_use_latest_select_rectangle(XswHandle handle, const char32_t** text) {
  return runValueEntryPoint(handle, [&](XmdfBinding& b) -> int64_t {
    if (!text) return -2;
    b.selectionText.clear();
    if (const int32_t r = b.markLatestSelection(nullptr); r != 0) return r;
    const int32_t r = b.latestSelectionText();
    *text = b.selectionText.c_str();
    return r;
  });
}
