/*
 * Keeps the bookmarks and markers in memory and answers which of them lie on the current page or
 * in the current flow. Records become MarkerItems with parsed positions on the way in and are
 * written back from the kept strings on the way out. A marker is identified by the number parsed
 * from its UniqueKey. The marker list stays sorted by position, and the page and flow searches
 * depend on that order to stop early.
 */
#include "renderer/binding/MarkerStore.h"

#include <algorithm>
#include <tuple>

#include "engine/command/zkcommand.h"
#include "renderer/binding/EnginePosition.h"
#include "renderer/binding/XmdfBinding.h"

using zkbinding::boundedLength;

namespace {

// A field's text: at most capacity - 1 characters, whatever the record holds.
std::u32string fieldText(const char32_t* field, size_t capacity) {
  return std::u32string(field, boundedLength(field, capacity - 1));
}

// The text is cut to fit and the terminator is written in every case: capacity 5, most 7 and nine
// characters give four characters and a 0. Capacity must be at least 1, or capacity - 1 wraps
// round. What follows the terminator is left as it was.
void writeField(char32_t* field, size_t capacity, const std::u32string& text, size_t most) {
  size_t n = std::min({text.size(), most, capacity - 1});
  std::copy_n(text.data(), n, field);
  field[n] = 0;
}

}  // namespace

uint64_t markerNumber(const _MarkerInfo& record) {
  return zkbinding::parseUniqueKey(record.UniqueKey, boundedLength(record.UniqueKey, _MarkerInfo::kKeyChars));
}

uint64_t markerNumber(const MarkerItem& item) {
  return item.number;
}

std::u32string formatMarkerNumber(uint64_t number) {
  return zkbinding::formatUniqueKey(number);
}

// Gives nullopt when either position does not parse; other fields are taken as they are.
std::optional<MarkerItem> MarkerItem::fromRecord(const _MarkerInfo& record) {
  MarkerItem item;
  item.startPos = fieldText(record.StartPos, _MarkerInfo::kPosChars);
  item.endPos = fieldText(record.EndPos, _MarkerInfo::kPosChars);
  auto start = zkbinding::parsePositionKey(item.startPos.data(), item.startPos.size());
  auto end = zkbinding::parsePositionKey(item.endPos.data(), item.endPos.size());
  if (!start || !end) return std::nullopt;
  item.start = *start;
  item.end = *end;
  // Only the parsed offsets are put in order, the strings stay as given. A record from 30 to 12 is
  // searched as 12 to 30, but toRecord writes 30 and 12 again.
  if (item.start.flowIndex == item.end.flowIndex && item.end.offset < item.start.offset)
    std::swap(item.start.offset, item.end.offset);
  item.uniqueKey = fieldText(record.UniqueKey, _MarkerInfo::kKeyChars);
  item.comment = fieldText(record.Comment, _MarkerInfo::kCommentChars);
  item.inputDate = fieldText(record.InputDate, _MarkerInfo::kDateChars);
  item.color = record.Color;
  item.number = markerNumber(record);
  return item;
}

// commentMax shortens the comment alone and does not count the terminator; the other fields are
// limited by their capacity.
void MarkerItem::toRecord(_MarkerInfo& record, size_t commentMax) const {
  writeField(record.UniqueKey, _MarkerInfo::kKeyChars, uniqueKey, uniqueKey.size());
  writeField(record.StartPos, _MarkerInfo::kPosChars, startPos, startPos.size());
  writeField(record.EndPos, _MarkerInfo::kPosChars, endPos, endPos.size());
  record.Color = color;
  writeField(record.Comment, _MarkerInfo::kCommentChars, comment, commentMax);
  writeField(record.InputDate, _MarkerInfo::kDateChars, inputDate, inputDate.size());
}

// Needed after each insertion, since itemsOnPage and markersInFlow break off at the first marker
// past their place. The number decides between markers with the same range.
void MarkerStore::sortMarkers() {
  auto key = [](const MarkerItem& m) {
    return std::tuple(m.start.flowIndex, m.start.offset, m.end.flowIndex, m.end.offset, m.number);
  };
  std::stable_sort(markers_.begin(), markers_.end(),
                   [&](const MarkerItem& a, const MarkerItem& b) { return key(a) < key(b); });
}

// Erasing keeps the order, so no sort has to follow.
bool MarkerStore::removeNumber(uint64_t number) {
  auto it = std::find_if(markers_.begin(), markers_.end(), [&](const MarkerItem& m) { return m.number == number; });
  if (it == markers_.end()) return false;
  markers_.erase(it);
  return true;
}

// A null list is accepted with a count of 0. Both new lists are complete before either member
// changes, so a failure while building them leaves the old content in place.
void MarkerStore::setLists(const BookmarkRecord* bookmarks, size_t bookmarkCount, const _MarkerInfo* markers,
                           size_t markerCount) {
  if ((bookmarkCount && !bookmarks) || (markerCount && !markers))
    throwBindingFailure(XmdfException::kBadArgument);
  std::vector<BookmarkItem> newBookmarks;
  newBookmarks.reserve(bookmarkCount);
  for (size_t i = 0; i < bookmarkCount; ++i) {
    BookmarkItem item{std::make_shared<const BookmarkRecord>(bookmarks[i]), {}};
    const char32_t* key = item.record->StartPos;
    // A bookmark whose key does not parse is kept with its default key, unlike a marker, which is
    // dropped. The store may therefore hold fewer markers than markerCount.
    if (auto parsed = zkbinding::parseBookmarkKey(key, boundedLength(key, _MarkerInfo::kPosChars)))
      item.key = *parsed;
    newBookmarks.push_back(std::move(item));
  }
  std::vector<MarkerItem> newMarkers;
  newMarkers.reserve(markerCount);
  for (size_t i = 0; i < markerCount; ++i)
    if (auto item = MarkerItem::fromRecord(markers[i])) newMarkers.push_back(std::move(*item));
  bookmarks_ = std::move(newBookmarks);
  markers_ = std::move(newMarkers);
  sortMarkers();
}

// Meant for two calls: a null out returns the count, then a buffer of at least that size is filled
// in sorted order. The second call does not write count, and a buffer that is too small throws
// before any record is written.
void MarkerStore::getMarkers(_MarkerInfo* out, size_t capacity, uint64_t* count, int64_t commentMax) const {
  if (commentMax < 0 || commentMax > kMaxCommentLimit) throwBindingFailure(XmdfException::kBadArgument);
  if (!out) {
    if (!count) throwBindingFailure(XmdfException::kBadArgument);
    *count = markers_.size();
    return;
  }
  if (capacity < markers_.size()) throwBindingFailure(XmdfException::kBadArgument);
  for (size_t i = 0; i < markers_.size(); ++i) markers_[i].toRecord(out[i], size_t(commentMax));
}

void MarkerStore::put(const _MarkerInfo* record) {
  if (!record) throwBindingFailure(XmdfException::kNoContent);
  auto item = MarkerItem::fromRecord(*record);
  if (!item) throwBindingFailure(XmdfException::kBadArgument);
  // Parsing and reserving come before the removal, so neither a bad record nor a failed allocation
  // here costs the old marker with this number.
  markers_.reserve(markers_.size() + 1);
  removeNumber(item->number);
  markers_.push_back(std::move(*item));
  sortMarkers();
}

// Reads just the UniqueKey of the record; a number that is not stored is ignored.
void MarkerStore::remove(const _MarkerInfo* record) {
  if (!record) throwBindingFailure(XmdfException::kNoContent);
  removeNumber(markerNumber(*record));
}

// Finds the lowest free number from 1 up, but does not reserve it: until put stores the record, a
// second call gives the same number.
void MarkerStore::newUniqueKey(_MarkerInfo* record) const {
  if (!record) throwBindingFailure(XmdfException::kNoContent);
  std::vector<uint64_t> numbers;
  numbers.reserve(markers_.size());
  for (const MarkerItem& m : markers_) numbers.push_back(m.number);
  std::sort(numbers.begin(), numbers.end());
  uint64_t fresh = numbers.size() + 1;
  for (uint64_t i = 1; i <= numbers.size(); ++i) {
    // In the sorted list the first entry above its 1-based place marks a gap: 1, 2, 4 gives 3 at
    // the third place. Without a gap, as in 1, 2, 3, the count plus one is free, and an empty
    // store gives 1.
    if (i < numbers[i - 1]) {
      fresh = i;
      break;
    }
  }
  std::u32string key = formatMarkerNumber(fresh);
  writeField(record->UniqueKey, _MarkerInfo::kKeyChars, key, key.size());
}

// Appends to the caller's lists, and only after the engine call and both searches are done.
// Bookmarks are matched by flowId and markers by flowIndex, so both are taken from the page start.
void MarkerStore::itemsOnPage(std::vector<BookmarkItem>& bookmarks, std::vector<MarkerItem>& markers) {
  ParamRecord<ReqPositionEntry> start(binding_, REQ_POSITION_ENTRY);
  ParamRecord<ReqPositionEntry> end(binding_, REQ_POSITION_ENTRY);
  binding_.sendChecked(CMD_PAGE_RANGE, start.get(), end.get());
  const zkbinding::PagePosition first = zkbinding::pagePositionOf(*start.get());
  const uint32_t flowIndex = zkbinding::flowIndexOf(*start.get());
  const uint32_t s = first.offset;
  const uint32_t e = zkbinding::pagePositionOf(*end.get()).offset;

  std::vector<BookmarkItem> foundBookmarks;
  for (const BookmarkItem& b : bookmarks_)
    if (b.key.flowId == first.flowId && s <= b.key.offset && b.key.offset <= e) foundBookmarks.push_back(b);
  std::vector<MarkerItem> foundMarkers;
  for (const MarkerItem& m : markers_) {
    if (m.start.flowIndex < flowIndex) continue;
    if (m.start.flowIndex > flowIndex) break;
    // On a page 100 to 199, a marker 50 to 120 ends on it and one 50 to 300 is found only by
    // covers. One 50 to 80 is passed over, and one starting at 200 ends the search.
    bool startsOn = s <= m.start.offset && m.start.offset <= e;
    bool endsOn = s <= m.end.offset && m.end.offset <= e;
    bool covers = m.start.offset <= s && m.end.offset >= e;
    if (startsOn || endsOn || covers)
      foundMarkers.push_back(m);
    else if (m.start.offset > e)
      break;
  }
  bookmarks.insert(bookmarks.end(), foundBookmarks.begin(), foundBookmarks.end());
  markers.insert(markers.end(), std::make_move_iterator(foundMarkers.begin()),
                 std::make_move_iterator(foundMarkers.end()));
}

// The flow is that of the engine's current position, so the result changes with a jump. Copies are
// appended in sorted order, and later changes to the store do not reach them.
void MarkerStore::markersInFlow(std::vector<MarkerItem>& markers) {
  ParamRecord<ReqPositionEntry> position(binding_, REQ_POSITION_ENTRY);
  binding_.sendChecked(CMD_KIND_ITEM_GET_161, position.get(), nullptr);
  const uint32_t flowIndex = zkbinding::flowIndexOf(*position.get());
  std::vector<MarkerItem> found;
  for (const MarkerItem& m : markers_) {
    if (m.start.flowIndex == flowIndex)
      found.push_back(m);
    else if (m.start.flowIndex > flowIndex)
      break;
  }
  markers.insert(markers.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}
