// The markers and bookmarks of one open book, in the engine's coordinates:
// which lie on the current page, which in the current flow, and the
// numbers that identify them. The store never touches a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "renderer/binding/MetaXml.h"
#include "renderer/binding/PositionKey.h"

class XmdfBinding;
class RenderHost;

// One marker as the facade and the binding exchange it. Every text is
// zero-terminated within its field.
struct _MarkerInfo {
  static constexpr size_t kKeyChars = 21;
  static constexpr size_t kPosChars = 33;
  static constexpr size_t kCommentChars = 20001;
  static constexpr size_t kDateChars = 24;
  char32_t UniqueKey[kKeyChars];
  char32_t StartPos[kPosChars];
  char32_t EndPos[kPosChars];
  int64_t Color;
  char32_t Comment[kCommentChars];
  char32_t InputDate[kDateChars];
};

// A bookmark the caller hands over: opaque but for its position key, which
// stands where a marker's StartPos does.
using BookmarkRecord = _MarkerInfo;

// A stored marker: the record's texts and its parsed keys.
struct MarkerItem {
  std::u32string uniqueKey, startPos, endPos, comment, inputDate;
  int64_t color = 0;
  uint64_t number = 0;
  zkbinding::MarkerKey start, end;
  std::vector<zkbinding::MetaRect> rects;  // filled only in page-meta copies

  // None when a key has fewer than 16 characters: such a marker names no
  // place and is never stored. Offsets of one flow come out ordered.
  static std::optional<MarkerItem> fromRecord(const _MarkerInfo& record);
  // Writes the record part, the comment cut at commentMax characters.
  void toRecord(_MarkerInfo& record, size_t commentMax) const;
};

struct BookmarkItem {
  std::shared_ptr<const BookmarkRecord> record;  // copied whole, never changed
  zkbinding::BookmarkKey key;                    // flow 0, offset 0 for a key of another length
};

class MarkerStore {
 public:
  static constexpr int64_t kMaxCommentLimit = 20000;

  MarkerStore(XmdfBinding& binding, RenderHost* host) : binding_(binding), host_(host) {}

  // Replaces both lists (markers whose keys name no place are left out);
  // a failure changes nothing.
  void setLists(const BookmarkRecord* bookmarks, size_t bookmarkCount, const _MarkerInfo* markers,
                size_t markerCount);
  // Without an array: the number of stored markers into count. With one
  // (room for capacity records): every marker in list order, comments cut
  // at commentMax (0..20000); count is not written.
  void getMarkers(_MarkerInfo* out, size_t capacity, uint64_t* count, int64_t commentMax) const;
  // Stores the marker in place of the first one with its number.
  void put(const _MarkerInfo* record);
  // Drops the first marker with the record's number.
  void remove(const _MarkerInfo* record);
  // The smallest number no stored marker has, into the record's key.
  void newUniqueKey(_MarkerInfo* record) const;
  // Copies of what lies on the engine's current page.
  void itemsOnPage(std::vector<BookmarkItem>& bookmarks, std::vector<MarkerItem>& markers);
  // Copies of the markers that start in the flow of the current position.
  void markersInFlow(std::vector<MarkerItem>& markers);

  const std::vector<MarkerItem>& markers() const { return markers_; }
  const std::vector<BookmarkItem>& bookmarks() const { return bookmarks_; }
  RenderHost* host() const { return host_; }

 private:
  void sortMarkers();
  // Removes the first marker of that number; true when there was one.
  bool removeNumber(uint64_t number);

  XmdfBinding& binding_;
  RenderHost* host_;
  std::vector<BookmarkItem> bookmarks_;
  std::vector<MarkerItem> markers_;
};

// The number a marker's key names.
uint64_t markerNumber(const _MarkerInfo& record);
uint64_t markerNumber(const MarkerItem& item);
std::u32string formatMarkerNumber(uint64_t number);
