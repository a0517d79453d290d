// Links under a point and rectangles of ranges and selections: the binding
// object's scan around a tap, the three link reads and the forwarding of
// selection requests to the selection geometry.
#include <algorithm>
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "renderer/binding/EnginePosition.h"
#include "renderer/binding/EntryPoint.h"
#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/PackageInfo.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/TextSearch.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/binding/XswLinks.h"
#include "renderer/host/RenderHost.h"

namespace {

void check(bool ok) {
  if (!ok) throwBindingFailure(XmdfException::kBadArgument);
}

void* number(uintptr_t value) {
  return reinterpret_cast<void*>(value);
}

enum class LinkKind { none, jump, web, image };

LinkKind kindOf(const PointHitInfo& hit) {
  if (hit.detail & zkbinding::kJumpLinkDetail) return LinkKind::jump;
  if (hit.detail & zkbinding::kWebLinkDetail) return LinkKind::web;
  if (hit.classFlags & zkbinding::kImageClassFlags) return LinkKind::image;
  return LinkKind::none;
}

// Lets the engine act on the link at an engine point (it follows a jump).
void actOnLink(XmdfBinding& binding, int16_t x, int16_t y, ReqActionResult* result = nullptr) {
  binding.sendChecked(CMD_SET_SWITCH, number(1), nullptr);
  ParamRecord<ReqPoint> point(binding, REQ_POINT);
  point->x = x;
  point->y = y;
  ParamRecord<ReqActionResult> own(binding, result ? nullptr : binding.newParamOf<ReqActionResult>(REQ_ACTION_RESULT));
  binding.sendChecked(CMD_POINT_ACT, point.get(), result ? result : own.get());
}

SelectionGeometry& geometryOf(XmdfBinding& binding) {
  if (!binding.selectionGeometry) throwBindingFailure(XmdfException::kNoContent);
  return *binding.selectionGeometry;
}

}  // namespace

void XmdfBinding::getLinkInfo(uint16_t mode, SelectionPoint point, _LinkInfo* record, uint64_t* found,
                              uint64_t* imageSize) {
  check(found != nullptr);
  ParamRecord<ReqPoint> probe(*this, REQ_POINT);
  int16_t x0 = 0, y0 = 0;
  geometryOf(*this).toEngine(mode, point, x0, y0);
  const int64_t height = settings ? int64_t(settings->pageHeight) : 0;
  const int64_t width = settings ? int64_t(settings->pageWidth) : 0;
  const bool doubled = RenderHost::screenScale() == 2;
  const int64_t reach = doubled ? 30 : 15, step = doubled ? 4 : 2;
  bool filled = false;
  for (int64_t y = std::max<int64_t>(y0 - reach, 0); !filled && y <= std::min(height - 1, y0 + reach); y += step) {
    for (int64_t x = std::max<int64_t>(x0 - reach, 0); x <= std::min(width - 1, x0 + reach); x += step) {
      probe->x = int16_t(x);
      probe->y = int16_t(y);
      PointHitInfo hit;
      if (const int32_t r = send(CMD_POINT_INFO, probe.get(), &hit); r != ZK_OK) throwEngineFailure(r);
      const LinkKind kind = kindOf(hit);
      if (!record) {
        *found = kind == LinkKind::none ? 0 : 1;
        if (kind == LinkKind::image && imageSize) {
          uint32_t size = 0;
          getLinkData(int16_t(x), int16_t(y), nullptr, &size);
          *imageSize = size;
        }
        if (kind != LinkKind::none) return;
        continue;
      }
      if (kind == LinkKind::none) {
        record->type = 0;
        continue;
      }
      check(*found != 0);
      if (kind == LinkKind::jump) {
        record->type = 2;
        getLinkTarget(int16_t(x), int16_t(y), record, _LinkInfo::kTextChars);
      } else if (kind == LinkKind::web) {
        record->type = 1;
        getLinkText(int16_t(x), int16_t(y), record);
      } else {
        record->type = 3;
        getLinkData(int16_t(x), int16_t(y), record->image, &record->imageSize);
      }
      filled = true;
      break;
    }
  }
  if (record) {
    record->shortText[0] = 0;
    record->longText[0] = 0;
  }
}

void XmdfBinding::getLinkTarget(int16_t x, int16_t y, _LinkInfo* record, size_t capacity) {
  check(record && capacity > 0);
  // The read follows the link; the shown page must stay where it was.
  ParamRecord<ReqPositionEntry> before(*this, REQ_POSITION_ENTRY);
  sendChecked(CMD_KIND_ITEM_GET_161, before.get(), nullptr);
  actOnLink(*this, x, y);
  ParamRecord<ReqPositionEntry> target(*this, REQ_POSITION_ENTRY);
  sendChecked(CMD_KIND_ITEM_GET_161, target.get(), nullptr);
  const std::u32string text =
      zkbinding::formatMarkerKey({uint32_t(target->position), uint32_t(target->third_value)});
  const size_t n = std::min(text.size(), capacity - 1);
  std::copy_n(text.begin(), n, record->text);
  record->text[n] = 0;
  sendChecked(CMD_HISTORY_FORWARD, nullptr, nullptr);
  ParamRecord<ReqPositionEntry> after(*this, REQ_POSITION_ENTRY);
  sendChecked(CMD_KIND_ITEM_GET_161, after.get(), nullptr);
  if (zkbinding::pagePositionOf(*after.get()) == zkbinding::pagePositionOf(*before.get())) return;
  ParamRecord<ReqPair> jumpMode(*this, REQ_PAIR);
  jumpMode->first_value = 0;
  jumpMode->second_value = 0;
  sendChecked(CMD_KIND_ITEM_GET_160, before.get(), jumpMode.get());
}

void XmdfBinding::getLinkText(int16_t x, int16_t y, _LinkInfo* record) {
  check(record != nullptr);
  ParamRecord<ReqActionResult> result(*this, REQ_ACTION_RESULT);
  actOnLink(*this, x, y, result.get());
  record->text[0] = 0;
  if (result->code != 1024 || !result->text) return;
  size_t n = 0;
  while (n < _LinkInfo::kTextChars - 1 && result->text[n]) {
    record->text[n] = char32_t(result->text[n]);
    ++n;
  }
  record->text[n] = 0;
}

void XmdfBinding::getLinkData(int16_t x, int16_t y, uint8_t* buffer, uint32_t* size) {
  sendChecked(CMD_SET_SWITCH, number(0), nullptr);
  ParamRecord<ReqPoint> point(*this, REQ_POINT);
  point->x = x;
  point->y = y;
  sendChecked(CMD_FOLLOW_SWITCH_SET, number(0), nullptr);
  sendChecked(CMD_POINT_SET, point.get(), nullptr);
  ParamRecord<ReqLinkBlock> link(*this, REQ_LINK_BLOCK);
  sendChecked(CMD_MEDIA_FILE, link.get(), nullptr);
  sendChecked(CMD_FOLLOW_SWITCH_SET, number(1), nullptr);
  if (size) *size = link->size;
  if (!buffer) return;
  ParamRecord<ReqFileRead> transfer(*this, REQ_FILE_READ);
  transfer->name = link->name;
  transfer->size = link->size;
  transfer->buffer = buffer;
  sendChecked(CMD_DOC_FILE_READ, transfer.get(), nullptr);
  // The name is the link record's; the transfer must not give it back too.
  transfer->name = nullptr;
  transfer->buffer = nullptr;
}

void XmdfBinding::rangeRects(uint16_t mode, uint32_t flowIndex, uint32_t start, uint32_t end,
                             SelectionRect* rects, uint64_t* count) {
  rangeRectsOf(mode, 0, flowIndex, start, end, rects, count);
}

void XmdfBinding::rangeRectsOf(uint16_t mode, uint32_t flowId, uint32_t flowIndex, uint32_t start, uint32_t end,
                               SelectionRect* rects, uint64_t* count) {
  check(count != nullptr && (mode == 1 || mode == 2));
  ParamRecord<ReqRangeRects> range(*this, REQ_RANGE_RECTS);
  range->position = int32_t(flowId);
  range->entry_index = int32_t(flowIndex);
  range->start = int32_t(start);
  range->end = int32_t(end);
  sendChecked(CMD_RANGE_RECTS, range.get(), nullptr);
  const uint64_t available = range->rects ? range->count : 0;
  if (!rects) {
    *count = available;
    return;
  }
  const uint64_t n = std::min(*count, available);
  const SelectionGeometry& geometry = geometryOf(*this);
  for (uint64_t i = 0; i < n; ++i) rects[i] = range->rects[i] ? geometry.toCaller(mode, *range->rects[i]) : SelectionRect{};
  *count = n;
}

void XmdfBinding::selectCharRects(uint16_t mode, const SelectionPoint* start, const SelectionPoint* end,
                                  SelectionRect* rects, uint64_t* count, SelectionSnaps snaps) {
  geometryOf(*this).rectsFromPoints(mode, start, end, rects, count, 2, snaps);
}

void XmdfBinding::selectChar(uint16_t mode, SelectionSnaps snaps, const SelectionRect* rects, uint64_t count,
                             char32_t* text, uint64_t* length) {
  check(rects && length);
  geometryOf(*this).textFromRects(mode, snaps, rects, count, text, length);
}

static TextSearch& searchOf(XmdfBinding& binding) {
  if (!binding.search) throwBindingFailure(XmdfException::kNoContent);
  return *binding.search;
}

void XmdfBinding::startSearch(const char32_t* text, uint64_t length, int32_t switchValue, int32_t mode) {
  check(text != nullptr);
  search.reset();
  search = std::make_unique<TextSearch>(*this);
  search->start(text, length, switchValue, mode);
}

void XmdfBinding::endSearch() {
  searchOf(*this);
  search.reset();
}

void XmdfBinding::currentSearchResult(_SearchTextResultInfo* out) {
  check(out != nullptr);
  searchOf(*this).currentResult(out);
}

void XmdfBinding::previousSearchResult(uint8_t* found) {
  check(found != nullptr);
  searchOf(*this).previous(found);
}

void XmdfBinding::moveSearchResult(uint8_t* found) {
  check(found != nullptr);
  searchOf(*this).next(found);
}

void XmdfBinding::searchResultRects(const _SearchTextResultInfo* hit, uint16_t mode, SelectionRect* rects,
                                    uint64_t* count) {
  check(hit != nullptr);
  const auto start = zkbinding::parsePositionKey(
      hit->start, zkbinding::boundedLength(hit->start, _SearchTextResultInfo::kKeyChars));
  const auto end =
      zkbinding::parsePositionKey(hit->end, zkbinding::boundedLength(hit->end, _SearchTextResultInfo::kKeyChars));
  check(start && end);
  // The keys carry the flow id; the range wants the flow's index too. Flow
  // id 0 is a plain book's one flow, index 0 (the engine converts no id 0).
  uint32_t index = 0;
  if (start->flowIndex != 0) {
    ParamRecord<ReqPositionEntry> flow(*this, REQ_POSITION_ENTRY);
    flow->position = int32_t(start->flowIndex);
    flow->third_value = int32_t(start->offset);
    sendChecked(CMD_POSITION_CONVERT, flow.get(), nullptr);
    index = uint32_t(flow->entry_index);
  }
  rangeRectsOf(mode, start->flowIndex, index, start->offset, end->offset, rects, count);
}

int32_t XmdfBinding::flowCount() const {
  return package ? int32_t(package->flowCount) : 0;
}

using zkbinding::runEntryPoint;

int64_t xsw_start_search_text(XswHandle handle, const char32_t* text, uint64_t length, int32_t mode,
                              int32_t switchValue) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.startSearch(text, length, switchValue, mode); });
}

int64_t xsw_end_search_text(XswHandle handle) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.endSearch(); });
}

int64_t xsw_get_search_text_current_result(XswHandle handle, _SearchTextResultInfo* out) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.currentSearchResult(out); });
}

int64_t xsw_get_search_text_previous_result(XswHandle handle, uint8_t* found) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.previousSearchResult(found); });
}

int64_t xsw_move_search_text_current_after(XswHandle handle, uint8_t* found) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.moveSearchResult(found); });
}

int64_t xsw_get_search_text_rectangle(XswHandle handle, const _SearchTextResultInfo* hit, uint16_t mode,
                                      SelectionRect* rects, uint64_t* count) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.searchResultRects(hit, mode, rects, count); });
}

int64_t xsw_get_link_info_point(XswHandle handle, uint16_t mode, const SelectionPoint* point, _LinkInfo* record,
                                uint64_t* found, uint64_t* imageSize) {
  return runEntryPoint(handle, [&](XmdfBinding& b) {
    check(point != nullptr);
    b.getLinkInfo(mode, *point, record, found, imageSize);
  });
}

int64_t xsw_get_range_rectangle(XswHandle handle, uint16_t mode, uint32_t flowIndex, uint32_t start, uint32_t end,
                                SelectionRect* rects, uint64_t* count) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.rangeRects(mode, flowIndex, start, end, rects, count); });
}

int64_t xsw_get_select_char_rectangle(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                      const SelectionPoint* end, SelectionRect* rects, uint64_t* count) {
  return xsw_get_select_char_rectangle_offset_correct(handle, mode, start, end, rects, count, 0, 0);
}

int64_t xsw_get_select_char_rectangle_offset_correct(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                                     const SelectionPoint* end, SelectionRect* rects,
                                                     uint64_t* count, uint16_t startCorrect, uint16_t endCorrect) {
  return runEntryPoint(handle, [&](XmdfBinding& b) {
    b.selectCharRects(mode, start, end, rects, count, {startCorrect, endCorrect});
  });
}

int64_t xsw_get_select_char_rectangle_count(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                            const SelectionPoint* end, uint64_t* count) {
  return xsw_get_select_char_rectangle_offset_correct(handle, mode, start, end, nullptr, count, 0, 0);
}

int64_t xsw_get_select_char_rectangle_count_offset_correct(XswHandle handle, uint16_t mode,
                                                           const SelectionPoint* start, const SelectionPoint* end,
                                                           uint64_t* count, uint16_t startCorrect,
                                                           uint16_t endCorrect) {
  return xsw_get_select_char_rectangle_offset_correct(handle, mode, start, end, nullptr, count, startCorrect,
                                                      endCorrect);
}

int64_t xsw_get_select_char_rect(XswHandle handle, uint16_t mode, const SelectionRect* rects, uint64_t count,
                                 char32_t* text, uint64_t* length) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.selectChar(mode, {}, rects, count, text, length); });
}

int64_t xsw_get_select_char_rect_without_text(XswHandle handle, uint16_t mode, const SelectionRect* rects,
                                              uint64_t count, uint64_t* length) {
  return xsw_get_select_char_rect(handle, mode, rects, count, nullptr, length);
}
