// Page results and their owner. A PageMeta is what the binding knows of one
// page: its position keys, percent, size, the bookmarks and markers on it,
// a copy of its image and its page-meta document. The cache keeps the last
// two (a spread) within a bound on the image bytes, and holds the drivers
// that move the engine to a page and build that page's result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "renderer/binding/MarkerStore.h"

class XmdfBinding;
class RenderHost;

struct PageMeta {
  static constexpr uint64_t kNone = ~uint64_t{0};

  uint64_t nombre = 0, nombreMax = 0;
  // Shared with the page slots that show it; never changed once made.
  std::shared_ptr<const std::vector<uint8_t>> image;
  std::u32string xml;
  uint8_t listsStale = 1;
  std::u32string title;
  std::u32string offset;  // position key of the first character
  uint64_t flowIndex = 0;
  std::u32string prev, next;
  int32_t percent = 0;
  uint32_t landscape = 0;
  double baseHeight = 0, baseWidth = 0, height = 0, width = 0;
  std::u32string endOffset;
  uint64_t directionOverride = kNone;
  uint64_t rubyOverride = kNone;
  int64_t textColourOverride = 0, backgroundColourOverride = 0;
  uint8_t backgroundImageCompulsory = 0;
  uint32_t nombreDrawable = 1;
  std::optional<std::vector<BookmarkItem>> bookmarks;
  std::optional<std::vector<MarkerItem>> markers;

  uint64_t imageSize() const { return image ? image->size() : 0; }
  void clearLists() {
    bookmarks.reset();
    markers.reset();
    listsStale = 1;
  }
};

// One page of a counting batch: start, previous start, next start, start
// again, end (flow id and offset each), percent in the low 32 bits.
struct PageCountEntry {
  uint64_t words[11];
};

class PageMetaCache {
 public:
  static constexpr size_t kRecords = 2;
  static constexpr uint64_t kImageBound = 0xF00000;
  static constexpr uint64_t kCountCapacity = 100;
  static constexpr uint64_t kCountCapacityMost = uint64_t{1} << 20;

  PageMetaCache(XmdfBinding& binding, RenderHost* host) : binding_(binding), host_(host) {}

  PageMeta* top();
  PageMeta* last();
  PageMeta* current();
  PageMeta* atPosition(std::u32string_view key, bool stay);
  PageMeta* atPercent(int32_t value, bool stay);
  // Move types: 1 and 4 first page, 2 next, 3 previous, 5 last, 6 percent,
  // 7 position key, 9 view update; others stay. Null on an engine failure,
  // whose result is in lastResult.
  PageMeta* move(int type, std::u32string_view key, int32_t value);
  void pageCompulsion(uint8_t out[4]);
  void invalidateLists();
  void clear();
  // One batch of the page count; 1 more pages follow, 0 the end, -1 bad
  // arguments in paging mode.
  int32_t countBatch(PageCountEntry* entries, const PageCountEntry* continuation, uint64_t* count);

  // The engine's page step for a direction: the step code and how often.
  struct Step {
    uint32_t code;
    int count;
  };
  Step pageStep(bool forward);
  std::u32string currentKey();

  size_t size() const { return records_.size(); }
  uint64_t totalImageBytes() const { return totalImageBytes_; }
  int32_t lastResult() const { return lastResult_; }
  const std::list<std::unique_ptr<PageMeta>>& records() const { return records_; }

 private:
  void pushLayout();
  // Moves the engine (drawing on), builds that page, and unless stay
  // jumps back to where the engine stood.
  PageMeta* drive(const std::function<void()>& moveThere, bool withImage, bool stay);
  PageMeta* build(bool withImage);
  std::u32string neighbourKey(bool forward);
  bool rebuildLists(PageMeta& page);
  void readOverrides(PageMeta& page, bool& changed);
  void writeXml(PageMeta& page);
  PageMeta* put(std::unique_ptr<PageMeta> page);
  void recomputeTotal();
  void jump(std::u32string_view key);
  int32_t sendSwitch(uintptr_t value);

  XmdfBinding& binding_;
  RenderHost* host_;
  std::list<std::unique_ptr<PageMeta>> records_;
  uint64_t totalImageBytes_ = 0;
  int32_t lastResult_ = 0;
};
