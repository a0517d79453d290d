// The binding object's layout setters and page queries: argument checks,
// then the layout settings, the page-meta cache or the engine.
#include <algorithm>
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/EnginePosition.h"
#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/PackageInfo.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/binding/XswEntryPoints.h"
#include "renderer/host/RenderHost.h"

namespace {

constexpr int64_t kPageSideMax = 16384;
constexpr int64_t kMarginMax = 600;

void check(bool ok) {
  if (!ok) throwBindingFailure(XmdfException::kBadArgument);
}

// The position record a position string names (none: flow 0, offset 0).
zkbinding::PagePosition positionOf(std::u32string_view text) {
  return zkbinding::parsePositionString(text.data(), text.size()).value_or(zkbinding::PagePosition{});
}

}  // namespace

LayoutSettings& XmdfBinding::layout() {
  if (!settings) throwBindingFailure(XmdfException::kNoContent);
  return *settings;
}

PageMetaCache& XmdfBinding::cache() {
  if (!pageMetaCache) throwBindingFailure(XmdfException::kNoContent);
  return *pageMetaCache;
}

void XmdfBinding::setViewSize(int64_t mode, int64_t height, int64_t width) {
  LayoutSettings& l = layout();
  check(mode == 1 || mode == 2);
  check(height >= 1 && height <= kPageSideMax && width >= 1 && width <= kPageSideMax);
  if (!host) throwBindingFailure(XmdfException::kNoContent);
  l.setPageSize(uint16_t(mode), uint64_t(height), uint64_t(width));
  host->setPageSize(int32_t(width), int32_t(height));
  // The engine keeps the argument itself as the document's drawing handle
  // and hands every drawing call a record that begins with it.
  sendChecked(CMD_USER_VALUE_SET, host->target(), nullptr);
}

void XmdfBinding::setFontScale(float* scale) {
  LayoutSettings& l = layout();
  check(scale && *scale != 0.0f);
  l.setFontScaleBounded(*scale);
}

void XmdfBinding::setExpansion(float* value) {
  LayoutSettings& l = layout();
  check(value && *value != 0.0f);
  l.setExpansionBounded(*value);
}

void XmdfBinding::setBinding(int64_t value) {
  LayoutSettings& l = layout();
  check(value == 1 || value == 2);
  l.setBindPosition(uint16_t(value));
  // The reader's only choice of writing direction is the binding side: a
  // book bound on the right reads vertically, one bound on the left
  // horizontally. A book that fixes its direction keeps it.
  l.setDirection(uint16_t(value));
}

void XmdfBinding::setUserFont(const char32_t* name, int64_t length) {
  LayoutSettings& l = layout();
  check(name && length >= 1 && length <= int64_t(LayoutSettings::kFontNameChars));
  l.setFontName(std::u32string_view(name, size_t(length)));
}

void XmdfBinding::setShowRuby(int64_t value) {
  LayoutSettings& l = layout();
  check(value == 0 || value == 1);
  l.setRuby(uint16_t(value));
}

void XmdfBinding::setMargin(int64_t top, int64_t bottom, int64_t right, int64_t left) {
  LayoutSettings& l = layout();
  for (int64_t m : {top, bottom, right, left}) check(m >= 0 && m <= kMarginMax);
  l.setMargins(uint16_t(top), uint16_t(bottom), uint16_t(right), uint16_t(left));
}

void XmdfBinding::setTextColor(uint8_t r, uint8_t g, uint8_t b) {
  layout().setTextColour({r, g, b});
}

void XmdfBinding::setBackgroundColor(uint8_t r, uint8_t g, uint8_t b) {
  layout().setBackgroundColour({r, g, b});
}

void XmdfBinding::setMarkerColor(const uint8_t colour[4]) {
  LayoutSettings& l = layout();
  check(colour != nullptr);
  l.setNewMarkerColour(colour);
}

void XmdfBinding::setBackgroundImage(const char32_t* path, int64_t length) {
  LayoutSettings& l = layout();
  check(length >= 0);
  l.setBackgroundImage(path, uint64_t(length));
}

void XmdfBinding::setCharPitchRate(uint16_t rate) {
  layout().setCharPitch(rate);
}

void XmdfBinding::setLinePitchRate(uint16_t rate) {
  layout().setLinePitch(rate);
}

uint16_t XmdfBinding::getBindingValue() {
  return layout().bindPosition;
}

bool XmdfBinding::layoutChanged() {
  return layout().push();
}

void XmdfBinding::copyImage(const PageMeta& page, uint8_t* buffer, uint64_t* size) {
  check(size != nullptr);
  if (!buffer) {
    *size = page.imageSize();
    return;
  }
  check(*size == page.imageSize());
  if (page.image && !page.image->empty()) std::memcpy(buffer, page.image->data(), page.image->size());
}

void XmdfBinding::copyXml(const std::u32string& xml, char32_t* buffer, uint64_t* length) {
  check(length != nullptr);
  if (!buffer) {
    *length = xml.size();
    return;
  }
  check(*length >= xml.size());
  std::copy_n(xml.data(), xml.size(), buffer);
}

void XmdfBinding::copyPage(const PageMeta& page, uint8_t* bitmap, uint64_t* bitmapSize, char32_t* xml,
                           uint64_t* xmlLength) {
  copyImage(page, bitmap, bitmapSize);
  copyXml(page.xml, xml, xmlLength);
}

void XmdfBinding::copyPosition(const PageMeta& page, PositionRecord* record) {
  if (!record) return;
  const std::u32string* texts[5] = {&page.offset, &page.prev, &page.next, &page.offset, &page.endOffset};
  for (size_t i = 0; i < 5; ++i) zkbinding::copyTextField(record->positions[i], 33, *texts[i]);
  record->percent = page.percent;
}

void XmdfBinding::getTopPageMeta(uint8_t* bitmap, uint64_t* bitmapSize, char32_t* xml, uint64_t* xmlLength) {
  check(bitmapSize && xmlLength);
  copyPage(*cache().top(), bitmap, bitmapSize, xml, xmlLength);
}

void XmdfBinding::getTopPosition(uint8_t* bitmap, uint64_t* bitmapSize, PositionRecord* record) {
  check(bitmapSize != nullptr);
  const PageMeta& page = *cache().top();
  copyImage(page, bitmap, bitmapSize);
  copyPosition(page, record);
}

void XmdfBinding::getLastPageMeta(uint8_t* bitmap, uint64_t* bitmapSize, char32_t* xml, uint64_t* xmlLength) {
  check(bitmapSize && xmlLength);
  copyPage(*cache().last(), bitmap, bitmapSize, xml, xmlLength);
}

void XmdfBinding::getLastPosition(uint8_t* bitmap, uint64_t* bitmapSize, PositionRecord* record) {
  check(bitmapSize != nullptr);
  const PageMeta& page = *cache().last();
  copyImage(page, bitmap, bitmapSize);
  copyPosition(page, record);
}

void XmdfBinding::getPageMetaAtPercent(uint8_t stay, int64_t percent, uint8_t* bitmap, uint64_t* bitmapSize,
                                       char32_t* xml, uint64_t* xmlLength) {
  check(percent >= 0 && percent <= 100);
  check(bitmapSize && xmlLength);
  copyPage(*cache().atPercent(int32_t(percent), stay != 0), bitmap, bitmapSize, xml, xmlLength);
}

void XmdfBinding::renderPage(uint8_t side, const char32_t* position, uint8_t* bitmap, uint64_t* bitmapSize,
                             char32_t* xml, uint64_t* xmlLength) {
  check(position && bitmapSize && xmlLength);
  PageMetaCache& c = cache();
  if (!host) throwBindingFailure(XmdfException::kNoContent);
  host->setTextHold(1);
  PageMeta* page = nullptr;
  try {
    if (pagingMode) {
      page = c.move(side == 1 ? 1 : 0, {}, 0);
      if (!page) throwEngineFailure(c.lastResult());
    } else {
      const std::u32string key(position, zkbinding::boundedLength(position, 32));
      page = c.atPosition(key, side != 0);
    }
  } catch (...) {
    host->setTextHold(0);
    throw;
  }
  host->setTextHold(0);
  copyPage(*page, bitmap, bitmapSize, xml, xmlLength);
}

void XmdfBinding::getPageMeta(char32_t* xml, uint64_t* xmlLength) {
  check(xmlLength != nullptr);
  copyXml(cache().current()->xml, xml, xmlLength);
}

void XmdfBinding::getPosition(PositionRecord* record) {
  check(record != nullptr);
  copyPosition(*cache().current(), record);
}

void XmdfBinding::getBookMeta(char32_t* xml, uint64_t* xmlLength) {
  check(xmlLength != nullptr);
  LayoutSettings& l = layout();
  l.writeBookMeta(package.get());
  copyXml(l.bookMeta(), xml, xmlLength);
}

void XmdfBinding::getPageCompulsion(uint8_t out[4]) {
  check(out != nullptr);
  cache().pageCompulsion(out);
}

int32_t XmdfBinding::totalPage(PageCountEntry* entries, const PageCountEntry* continuation, uint64_t* count) {
  return cache().countBatch(entries, continuation, count);
}

void XmdfBinding::getIndexList(IndexEntry* entries, uint64_t* count) {
  if (!package) throwBindingFailure(XmdfException::kNoContent);
  package->indexList(entries, count);
}

int64_t XmdfBinding::positionValueQuery(uint16_t command, std::u32string_view position, bool offsetNone) {
  ParamRecord<ReqPositionEntry> record(*this, REQ_POSITION_ENTRY);
  zkbinding::PagePosition p = positionOf(position);
  if (offsetNone && p.offset == 0xFFFFFFFF) p.offset = 0;
  zkbinding::setPagePosition(*record.get(), p);
  int32_t value = 0;
  int32_t result = send(command, record.get(), &value);
  return result != ZK_OK ? result : value;
}

int64_t XmdfBinding::getPositionPercent(std::u32string_view position) {
  const int64_t page =
      countedPageOf(zkbinding::hexDigits16(position.data(), std::min<size_t>(position.size(), 16)));
  if (page > 0) return countedPercent(page);
  return positionValueQuery(CMD_POSITION_VALUE_4371, position, false);
}

int64_t XmdfBinding::getPositionNombre(std::u32string_view position) {
  return countedPageOf(zkbinding::hexDigits16(position.data(), std::min<size_t>(position.size(), 16)));
}

int64_t XmdfBinding::countedPageOf(uint64_t position) const {
  if (!countComplete || countedStarts.empty()) return 0;
  const uint64_t flow = position >> 32;
  // A page runs from its start to the next page's start in the same flow,
  // or to its flow's end.
  int64_t found = 0;
  for (size_t i = 0; i < countedStarts.size(); ++i) {
    const uint64_t start = countedStarts[i];
    if (start >> 32 != flow) {
      if (found) break;
      continue;
    }
    if (start > position) break;
    found = int64_t(i) + 1;
  }
  return found;
}

uint64_t XmdfBinding::getCurrentPosition() {
  ParamRecord<ReqPositionEntry> record(*this, REQ_POSITION_ENTRY);
  if (send(CMD_KIND_ITEM_GET_161, record.get(), nullptr) != ZK_OK) return 0;
  const zkbinding::PagePosition p = zkbinding::pagePositionOf(*record.get());
  return uint64_t(p.flowId) << 32 | p.offset;
}

void XmdfBinding::moveToPosition(const char32_t* position, int64_t length) {
  if (pagingMode) return;
  check(position && length > 0);
  ParamRecord<ReqPositionEntry> record(*this, REQ_POSITION_ENTRY);
  ParamRecord<ReqPair> mode(*this, REQ_PAIR);
  zkbinding::setPagePosition(*record.get(), positionOf({position, size_t(length)}));
  mode->first_value = 0;
  mode->second_value = 0;
  sendChecked(CMD_SET_SWITCH, nullptr, nullptr);
  sendChecked(CMD_KIND_ITEM_GET_160, record.get(), mode.get());
}

int32_t XmdfBinding::comparePositions(const char32_t* a, int64_t aLength, const char32_t* b, int64_t bLength) {
  check(a && b && aLength >= 0 && bLength >= 0);
  auto key = [&](const char32_t* text, int64_t length) {
    struct Key {
      int64_t flow, offset, first, second;
    };
    if (length == 16) {
      return Key{zkbinding::hexDigits8(text, 8), zkbinding::hexDigits8(text + 8, 8), 0, -1};
    }
    const zkbinding::PagePosition p = positionOf({text, size_t(length)});
    ParamRecord<ReqPositionEntry> record(*this, REQ_POSITION_ENTRY);
    zkbinding::setPagePosition(*record.get(), p);
    sendChecked(CMD_POSITION_CONVERT, record.get(), nullptr);
    return Key{int64_t(zkbinding::flowIndexOf(*record.get())), p.offset, p.first, p.second};
  };
  const auto ka = key(a, aLength), kb = key(b, bLength);
  const int64_t va[4] = {ka.flow, ka.offset, ka.first, ka.second};
  const int64_t vb[4] = {kb.flow, kb.offset, kb.first, kb.second};
  for (int i = 0; i < 4; ++i) {
    if (va[i] > vb[i]) return 1;
    if (va[i] < vb[i]) return -1;
  }
  return 0;
}

void XmdfBinding::getMarkerPagePosition(const _MarkerInfo* marker, char32_t* out, int64_t capacity) {
  check(marker && out);
  const auto key = zkbinding::parsePositionKey(
      marker->StartPos, zkbinding::boundedLength(marker->StartPos, _MarkerInfo::kPosChars));
  check(key.has_value());
  ParamRecord<ReqPositionEntry> record(*this, REQ_POSITION_ENTRY);
  record->position = 0;
  record->entry_index = int32_t(key->flowIndex);
  record->third_value = int32_t(key->offset);
  sendChecked(CMD_POSITION_CONVERT, record.get(), nullptr);
  const std::u32string text = zkbinding::formatMarkerKey({uint32_t(record->position), uint32_t(record->third_value)});
  check(capacity > int64_t(text.size()));
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
}

bool XmdfBinding::hasNextPage() {
  // Only the layout's page mode 2 is a two-page display.
  const bool twoPage = settings && settings->pageMode == 2;
  return (pageFlags >> (twoPage ? 1 : 3)) & 1;
}

bool XmdfBinding::hasPreviousPage() {
  const bool twoPage = settings && settings->pageMode == 2;
  return (pageFlags >> (twoPage ? 0 : 2)) & 1;
}

int32_t XmdfBinding::getViewDirection() {
  ParamRecord<ReqViewSettings> view(*this, REQ_VIEW_SETTINGS);
  if (send(CMD_VIEW_PROPS_GET, view.get(), nullptr) != ZK_OK) return -1;
  return view->switch_2;
}
