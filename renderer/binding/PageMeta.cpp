/*
 * Moves the engine to a page, collects what the page-meta document reports about it and keeps the
 * result in a bounded cache keyed by the page's start position. The ways to a page all end in one
 * build step, which takes up a cached record or makes a new one, fills its gaps, rewrites the XML
 * when needed and stores the record as the newest. The layout settings are pushed before a page is
 * built, since a change empties the cache. Returned page pointers belong to the cache and last
 * only until their record is evicted or the cache is cleared.
 */
#include "renderer/binding/PageMeta.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "renderer/binding/EnginePosition.h"
#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/MetaXml.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/QuietDrawing.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/host/RenderHost.h"

namespace {

// Command 4339: 255 lets the engine draw the pages it moves to, 1 moves
// without drawing (the neighbour probes and the count).
constexpr uintptr_t kSwitchDrawing = 255;
constexpr uintptr_t kSwitchQuiet = 1;
// Added to the step code for the way out, as kReturnStep is for the way back. In the one-page
// display a forward probe sends 0x10005 and then 0x20004.
constexpr uint32_t kProbeStep = 0x10000;
constexpr uint32_t kReturnStep = 0x20000;
constexpr uint32_t kTwoPageFlags = 0x58;

// Commands that take a number receive it in the pointer argument itself; the result must never be
// dereferenced.
void* number(uintptr_t value) {
  return reinterpret_cast<void*>(value);
}

// Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x336699 gives 51, 102, 153. Higher
// bits are ignored.
zkbinding::MetaRgb rgbOfWord(int64_t word) {
  auto w = uint32_t(word);
  return {int32_t(w >> 16 & 0xFF), int32_t(w >> 8 & 0xFF), int32_t(w & 0xFF)};
}

int64_t wordOf(const ReqColour& colour) {
  return LayoutSettings::colourWord({colour.red, colour.green, colour.blue});
}

std::u32string fieldText(const char32_t* field, size_t capacity) {
  return std::u32string(field, zkbinding::boundedLength(field, capacity));
}

std::u32string keyOf(const ReqPositionEntry& record) {
  return zkbinding::formatPosition(zkbinding::pagePositionOf(record));
}

}  // namespace

// Hands back the engine's result instead of throwing, because move() reports it as a code while
// the other callers throw.
int32_t PageMetaCache::sendSwitch(uintptr_t value) {
  return binding_.send(CMD_SET_SWITCH, number(value), nullptr);
}

// Cached pages are found by position alone, so pages of a former layout could be mistaken for
// current ones; they are dropped when push() returns true. Page pointers handed out before then
// are no longer valid.
void PageMetaCache::pushLayout() {
  if (!binding_.settings) throwBindingFailure(XmdfException::kNoContent);
  if (binding_.settings->push()) clear();
}

std::u32string PageMetaCache::currentKey() {
  ParamRecord<ReqPositionEntry> position(binding_, REQ_POSITION_ENTRY);
  binding_.sendChecked(CMD_KIND_ITEM_GET_161, position.get(), nullptr);
  return keyOf(*position.get());
}

PageMetaCache::Step PageMetaCache::pageStep(bool forward) {
  // The reader lays out one page at a time; only the layout's page mode 2
  // is a two-page display.
  if (!binding_.settings || binding_.settings->pageMode != 2) return {forward ? 5u : 4u, 1};
  uint32_t state[2] = {};
  binding_.sendChecked(CMD_QUERY_STATE, &state[0], &state[1]);
  // Two steps are needed only when one of the two-page flags is set and the move is forward or the
  // first state word is 1. Backward with a first word of 0 takes one step, whatever the flags.
  int count = (forward || state[0] == 1) && (state[1] & kTwoPageFlags) ? 2 : 1;
  return {forward ? 7u : 6u, count};
}

// Walks to the neighbouring page, reads its key and walks back, so the engine should end where it
// began. build() calls it only after the binding has said that there is such a page.
std::u32string PageMetaCache::neighbourKey(bool forward) {
  binding_.recordPageState = 0;
  if (int32_t r = sendSwitch(kSwitchQuiet); r != ZK_OK) throwEngineFailure(r);
  // The page bitmap keeps this page: the probe's steps are not drawn.
  QuietDrawing quiet(host_);
  Step there = pageStep(forward);
  for (int i = 0; i < there.count; ++i)
    if (int32_t r = binding_.sendNoFlush(CMD_STEP_COMMAND, number(there.code | kProbeStep), nullptr); r != ZK_OK)
      throwEngineFailure(r);
  std::u32string key = currentKey();
  // Asked again after arriving, because the number of steps depends on the engine's state on the
  // page it now stands on.
  Step back = pageStep(!forward);
  for (int i = 0; i < back.count; ++i)
    if (int32_t r = binding_.sendNoFlush(CMD_STEP_COMMAND, number(back.code | kReturnStep), nullptr); r != ZK_OK)
      throwEngineFailure(r);
  if (int32_t r = sendSwitch(kSwitchDrawing); r != ZK_OK) throwEngineFailure(r);
  binding_.recordPageState = 1;
  return key;
}

// Refills the bookmark and marker lists of a page marked stale and returns true, which tells
// build() to rewrite the XML. The page is changed only after every query has succeeded, so after a
// failure it is still stale and the next build tries again.
bool PageMetaCache::rebuildLists(PageMeta& page) {
  if (!page.listsStale) return false;
  if (!binding_.markerStore) throwBindingFailure(XmdfException::kNoContent);
  // One pixel when the character pitch is 0, otherwise 0, which turns the adjustments below into
  // additions of nothing.
  const double trim = binding_.settings && binding_.settings->charPitch == 0 ? 1 : 0;
  int32_t direction = 0;
  {
    ParamRecord<ReqViewSettings> view(binding_, REQ_VIEW_SETTINGS);
    binding_.send(CMD_VIEW_PROPS_GET, view.get(), nullptr);
    direction = view->switch_2;
  }
  std::vector<BookmarkItem> bookmarks;
  std::vector<MarkerItem> markers;
  binding_.markerStore->itemsOnPage(bookmarks, markers);
  for (MarkerItem& marker : markers) {
    marker.rects.clear();
    ParamRecord<ReqRangeRects> rects(binding_, REQ_RANGE_RECTS);
    rects->entry_index = int32_t(marker.start.flowIndex);
    rects->start = int32_t(marker.start.offset);
    rects->end = int32_t(marker.end.offset);
    binding_.sendChecked(CMD_RANGE_RECTS, rects.get(), nullptr);
    // A null list yields no rectangles, and null entries within it are skipped.
    for (uint32_t i = 0; rects->rects && i < rects->count; ++i) {
      const ReqRect* r = rects->rects[i];
      if (!r) continue;
      marker.rects.push_back({double(r->x), double(r->y), double(r->height), double(r->width)});
    }
    if (marker.rects.empty()) continue;
    // The trim works along y when the direction is 1 and along x otherwise. The first rectangle is
    // moved and the last one shortened; a single rectangle is only moved. With direction 1 and a
    // trim of 1, a first y of 100 becomes 101 and a last height of 20 becomes 19.
    if (direction == 1)
      marker.rects.front().y += trim;
    else
      marker.rects.front().x += trim;
    if (marker.rects.size() > 1) {
      if (direction == 1)
        marker.rects.back().h -= trim;
      else
        marker.rects.back().w -= trim;
    }
  }
  page.bookmarks = std::move(bookmarks);
  page.markers = std::move(markers);
  page.listsStale = 0;
  return true;
}

// Compares the view properties the engine reports with the layout settings and records each one
// that differs as an override. The changed flag is only ever raised here, so what build() found
// earlier still counts.
void PageMetaCache::readOverrides(PageMeta& page, bool& changed) {
  const LayoutSettings& settings = *binding_.settings;
  ParamRecord<ReqViewSettings> view(binding_, REQ_VIEW_SETTINGS);
  binding_.send(CMD_VIEW_PROPS_GET, view.get(), nullptr);
  const int32_t d = view->switch_2;
  const int32_t r = view->switch_8;
  // The two sides number directions differently: 1 matches 1, but the settings' 2 matches the
  // engine's 0. Any other pair counts as an override.
  const bool directionAgrees = (settings.direction == 1 && d == 1) || (settings.direction == 2 && d == 0);
  if (!directionAgrees) {
    page.directionOverride = uint16_t(d);
    changed = true;
  }
  // The ruby values are inverted between the two sides: the settings' 0 agrees with the engine's
  // 1, and 1 with 0.
  const bool rubyAgrees = (settings.ruby == 0 && r == 1) || (settings.ruby == 1 && r == 0);
  if (!rubyAgrees) {
    page.rubyOverride = uint16_t(r);
    changed = true;
  }
  if (int64_t w = wordOf(view->first_colour); w != settings.textColourWord()) {
    page.textColourOverride = w;
    changed = true;
  }
  if (int64_t w = wordOf(view->second_colour); w != settings.backgroundColourWord()) {
    page.backgroundColourOverride = w;
    changed = true;
  }
}

// Turns the page record into plain values for the document builder and replaces the page's XML.
void PageMetaCache::writeXml(PageMeta& page) {
  zkbinding::PageMetaValues values;
  // Overrides are held in the engine's numbering and translated here: direction 1 stays 1 and 0
  // becomes 2, while ruby is inverted on the next line. A value above 1 leaves the element out.
  if (page.directionOverride <= 1) values.direction = page.directionOverride == 1 ? 1 : 2;
  if (page.rubyOverride <= 1) values.ruby = page.rubyOverride == 1 ? 0 : 1;
  // A colour word of 0 stands for no override, for the background and the text alike.
  if (page.backgroundColourOverride != 0) values.backgroundColor = rgbOfWord(page.backgroundColourOverride);
  if (page.textColourOverride != 0) values.textColor = rgbOfWord(page.textColourOverride);
  values.backgroundImageFixed = page.backgroundImageCompulsory != 0;
  values.offset = page.offset;
  values.prev = page.prev;
  values.next = page.next;
  values.endOffset = page.endOffset;
  values.percent = page.percent;
  values.isNombre = int32_t(page.nombreDrawable);
  values.height = page.height;
  values.width = page.width;
  if (page.bookmarks) {
    for (const BookmarkItem& b : *page.bookmarks) {
      const BookmarkRecord& r = *b.record;
      // A bookmark has a single position, taken from the StartPos field. Going through 32 bits
      // keeps a negative colour from being sign-extended.
      values.bookmarks.push_back({fieldText(r.UniqueKey, _MarkerInfo::kKeyChars),
                                  fieldText(r.StartPos, _MarkerInfo::kPosChars), int64_t(uint32_t(r.Color)),
                                  fieldText(r.InputDate, _MarkerInfo::kDateChars)});
    }
  }
  if (page.markers) {
    for (const MarkerItem& m : *page.markers)
      values.markers.push_back(
          {m.uniqueKey, m.startPos, m.endPos, int64_t(uint32_t(m.color)), m.comment, m.inputDate, m.rects});
  }
  page.xml = zkbinding::buildPageMeta(values);
}

// Builds the record of the page on which the engine stands. The steps depend on each other: the
// lists, neighbours and overrides each report whether something changed, and the XML is written
// last from all of them.
PageMeta* PageMetaCache::build(bool withImage) {
  const std::u32string key = currentKey();
  std::unique_ptr<PageMeta> page;
  bool changed = false;
  for (auto it = records_.begin(); it != records_.end(); ++it) {
    if ((*it)->offset == key) {
      // The record leaves the cache while it is worked on and comes back as the newest one. If the
      // engine fails midway, it is dropped instead of staying half updated.
      page = std::move(*it);
      records_.erase(it);
      recomputeTotal();
      break;
    }
  }
  if (!page) {
    page = std::make_unique<PageMeta>();
    const LayoutSettings& settings = *binding_.settings;
    page->baseHeight = page->height = double(settings.pageHeight);
    page->baseWidth = page->width = double(settings.pageWidth);
    changed = true;
  }
  Step step = pageStep(true);
  if (step.count == 2)
    if (int32_t r = binding_.send(CMD_STEP_COMMAND, number(step.code), nullptr); r != ZK_OK) throwEngineFailure(r);
  // A failed or empty copy leaves the page without an image, so a later build that wants one tries
  // again.
  if (withImage && !page->image && host_) {
    auto image = std::make_shared<std::vector<uint8_t>>();
    if (host_->copyPage(*image, false, 0, 0, 0) == 0 && !image->empty()) page->image = std::move(image);
  }
  if (page->offset.empty() || page->endOffset.empty()) {
    ParamRecord<ReqPositionEntry> start(binding_, REQ_POSITION_ENTRY);
    ParamRecord<ReqPositionEntry> end(binding_, REQ_POSITION_ENTRY);
    binding_.sendChecked(CMD_PAGE_RANGE, start.get(), end.get());
    if (page->offset.empty()) page->offset = keyOf(*start.get());
    if (page->endOffset.empty()) page->endOffset = keyOf(*end.get());
    changed = true;
  }
  page->percent = binding_.pagePercent;
  if (rebuildLists(*page)) changed = true;
  // A neighbour is probed only while its key is empty, which spares a reused record the extra
  // engine moves. At the end of the book the key stays empty.
  if (page->next.empty() && binding_.hasNextPage()) {
    page->next = neighbourKey(true);
    changed = true;
  }
  if (page->prev.empty() && binding_.hasPreviousPage()) {
    page->prev = neighbourKey(false);
    changed = true;
  }
  readOverrides(*page, changed);
  uint32_t flags = 0;
  binding_.send(CMD_VIEW_FLAGS_GET, &flags, nullptr);
  // The flag is 1 when the top bit of the engine's word is clear.
  page->backgroundImageCompulsory = (flags & 0x80000000u) == 0 ? 1 : 0;
  page->nombreDrawable = host_ ? host_->textMark() : 1;
  // A reused record in which nothing changed keeps its XML, unless the background flag is set;
  // then it is written anew on each build.
  if (page->backgroundImageCompulsory || changed || page->xml.empty()) writeXml(*page);
  return put(std::move(page));
}

// Sums from scratch, so it has to run after each insertion or removal for the size check in put()
// to hold.
void PageMetaCache::recomputeTotal() {
  totalImageBytes_ = 0;
  for (const auto& record : records_) totalImageBytes_ += record->imageSize();
}

// Evicts from the front, oldest first, until both the number of records and the image bytes fit.
// The loop also stops when the cache is empty, so a page that exceeds the bound by itself is still
// stored. The new page is added after the evictions and cannot fall to them.
PageMeta* PageMetaCache::put(std::unique_ptr<PageMeta> page) {
  if (records_.size() >= kRecords) records_.pop_front();
  recomputeTotal();
  while (!records_.empty() && totalImageBytes_ + page->imageSize() >= kImageBound) {
    records_.pop_front();
    recomputeTotal();
  }
  records_.push_back(std::move(page));
  recomputeTotal();
  return records_.back().get();
}

// Common frame for a visit: push the layout, remember the place if the engine must return, draw,
// move, build. The remembered key is read after the push, so that it belongs to the layout in
// force.
PageMeta* PageMetaCache::drive(const std::function<void()>& moveThere, bool withImage, bool stay) {
  pushLayout();
  std::u32string back;
  if (!stay) back = currentKey();
  if (int32_t r = sendSwitch(kSwitchDrawing); r != ZK_OK) throwEngineFailure(r);
  moveThere();
  PageMeta* page = build(withImage);
  // Drawing goes off before the jump back, so the return does not paint over the page just built.
  if (int32_t r = sendSwitch(kSwitchQuiet); r != ZK_OK) throwEngineFailure(r);
  if (!stay) jump(back);
  return page;
}

PageMeta* PageMetaCache::top() {
  return drive([&] { binding_.sendChecked(CMD_GOTO_ITEM_START, nullptr, nullptr); }, true, true);
}

PageMeta* PageMetaCache::last() {
  return drive([&] { binding_.sendChecked(CMD_GOTO_ITEM_END, nullptr, nullptr); }, true, true);
}

// Builds where the engine already stands, with no move and no new image; an image the cached
// record already has stays with it.
PageMeta* PageMetaCache::current() {
  pushLayout();
  return build(false);
}

void PageMetaCache::jump(std::u32string_view key) {
  ParamRecord<ReqPositionEntry> position(binding_, REQ_POSITION_ENTRY);
  ParamRecord<ReqPair> mode(binding_, REQ_PAIR);
  zkbinding::setPagePosition(*position.get(),
                             zkbinding::parseBookmarkKey(key.data(), key.size()).value_or(zkbinding::PagePosition{}));
  // The view form: page builds add nothing to the engine's history.
  mode->first_value = 0;
  mode->second_value = 0;
  binding_.sendChecked(CMD_KIND_ITEM_GET_160, position.get(), mode.get());
}

PageMeta* PageMetaCache::atPosition(std::u32string_view key, bool stay) {
  // Copied because the view may point into a cached record, such as its next key, and drive() can
  // clear the cache before the jump runs.
  const std::u32string target(key);
  return drive([&] { jump(target); }, true, stay);
}

PageMeta* PageMetaCache::atPercent(int32_t value, bool stay) {
  return drive(
      [&] { binding_.sendChecked(CMD_KIND_VALUE_SET, number(uintptr_t(uint32_t(value))), nullptr); }, true, stay);
}

// Unlike drive(), reports an engine failure of the move as a null page with the code in
// lastResult_. Failures while the page is being built still throw. A type without a case moves
// nowhere and builds the current page.
PageMeta* PageMetaCache::move(int type, std::u32string_view key, int32_t value) {
  pushLayout();
  lastResult_ = 0;
  int32_t result = sendSwitch(kSwitchDrawing);
  PageMeta* page = nullptr;
  if (result == ZK_OK) {
    switch (type) {
      case 1:
      case 4: result = binding_.send(CMD_GOTO_ITEM_START, nullptr, nullptr); break;
      case 2: result = binding_.send(CMD_STEP_COMMAND, number(5), nullptr); break;
      case 3: result = binding_.send(CMD_STEP_COMMAND, number(4), nullptr); break;
      case 5:
        // The last page the count walked to, not a page laid out back
        // from the end: that one would begin inside the page before.
        if (binding_.countedPages() > 0) {
          try {
            jump(XmdfBinding::positionString(binding_.countedStarts.back()));
          } catch (const XmdfException& failure) {
            // An engine failure thrown by the jump becomes a result code again, so that it is
            // handled like a failed send; other failures pass on to the caller. The cases below do
            // the same.
            if (failure.code != XmdfException::kEngine) throw;
            result = int32_t(-failure.subCode);
          }
        } else {
          result = binding_.send(CMD_GOTO_ITEM_END, nullptr, nullptr);
        }
        break;
      case 6:
        // A percent of the counted pages, as the slot reports it.
        if (const int64_t page = binding_.countedPageAtPercent(value); page > 0) {
          try {
            // Pages count from 1 and the list from 0: page 3 is element 2.
            jump(XmdfBinding::positionString(binding_.countedStarts[size_t(page - 1)]));
          } catch (const XmdfException& failure) {
            if (failure.code != XmdfException::kEngine) throw;
            result = int32_t(-failure.subCode);
          }
        } else {
          result = binding_.send(CMD_KIND_VALUE_SET, number(uintptr_t(uint32_t(value))), nullptr);
        }
        break;
      case 7:
        try {
          jump(key);
        } catch (const XmdfException& failure) {
          if (failure.code != XmdfException::kEngine) throw;
          result = int32_t(-failure.subCode);
        }
        break;
      case 9:
        result = binding_.send(CMD_UPDATE_VIEW, nullptr, nullptr);
        // The update lays the page out without painting it: the page is
        // shown again from its start, which paints it.
        if (result == ZK_OK) {
          ParamRecord<ReqPositionEntry> start(binding_, REQ_POSITION_ENTRY);
          ParamRecord<ReqPositionEntry> end(binding_, REQ_POSITION_ENTRY);
          ParamRecord<ReqPair> mode(binding_, REQ_PAIR);
          mode->first_value = 0;
          mode->second_value = 0;
          result = binding_.send(CMD_PAGE_RANGE, start.get(), end.get());
          if (result == ZK_OK) result = binding_.send(CMD_KIND_ITEM_GET_160, start.get(), mode.get());
        }
        break;
      default: break;
    }
    // A page found by a percent or a position begins at the line that holds
    // it; once the pages are counted it is the counted page that holds it,
    // so that the pages before and after it are the ones counted.
    if (result == ZK_OK && (type == 6 || type == 7) && binding_.countedPages() > 0) {
      try {
        const std::u32string key = currentKey();
        // Only the first 16 characters of a key take part in the lookup and in the comparison
        // below.
        const int64_t page = binding_.countedPageOf(zkbinding::hexDigits16(key.data(), std::min<size_t>(key.size(), 16)));
        const std::u32string start =
            page > 0 ? XmdfBinding::positionString(binding_.countedStarts[size_t(page - 1)]) : key;
        // Jumps only when the page found does not already begin at a counted start; a page of 0
        // keeps the present key and so does not move.
        if (start.substr(0, 16) != key.substr(0, 16)) jump(start);
      } catch (const XmdfException& failure) {
        if (failure.code != XmdfException::kEngine) throw;
        result = int32_t(-failure.subCode);
      }
    }
    if (result == ZK_OK) {
      // Read before the build, whose neighbour probes move the engine.
      const uint32_t nombre = binding_.pageNumberPair[0];
      const uint32_t nombreMax = binding_.pageNumberPair[1];
      page = build(true);
      page->nombre = nombre;
      page->nombreMax = nombreMax;
      // The probes have returned by now, so this asks about the page that was built.
      ParamRecord<ReqPositionEntry> position(binding_, REQ_POSITION_ENTRY);
      binding_.sendChecked(CMD_KIND_ITEM_GET_161, position.get(), nullptr);
      page->flowIndex = zkbinding::flowIndexOf(*position.get());
    }
    // Sent even after a failed move, so that drawing does not stay on. The first failure is the
    // one reported; if only this call fails, the page stays cached but null is returned.
    int32_t drawResult = sendSwitch(kSwitchQuiet);
    if (result == ZK_OK) result = drawResult;
  }
  if (result != ZK_OK) {
    lastResult_ = result;
    return nullptr;
  }
  return page;
}

// Picks bits 6, 15 and 14 into bytes 0, 1 and 3; byte 2 needs bits 15 and 31 together. A word of
// 0x80008000 gives 0, 1, 1, 0, and 0x8000 gives 0, 1, 0, 0.
void PageMetaCache::pageCompulsion(uint8_t out[4]) {
  uint32_t w = 0;
  binding_.sendChecked(CMD_VIEW_FLAGS_GET, &w, nullptr);
  out[0] = (w >> 6) & 1;
  out[1] = (w >> 15) & 1;
  out[2] = (w & 0x80008000u) == 0x80008000u ? 1 : 0;
  out[3] = (w >> 14) & 1;
}

// Clears only the lists; the records stay, so images and neighbour keys need not be fetched again.
void PageMetaCache::invalidateLists() {
  for (auto& record : records_) record->clearLists();
}

// Destroys the records, so each page pointer handed out earlier becomes invalid.
void PageMetaCache::clear() {
  records_.clear();
  totalImageBytes_ = 0;
}
