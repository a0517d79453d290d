// The facade's marker calls: each runs the binding's marker entry point on
// the page shown and reads the page's markers back into its record.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "renderer/binding/BindingText.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/XswMarkers.h"
#include "renderer/facade/RendererText.h"
#include "renderer/facade/XDRenderer.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
// The facade's points are page coordinates of the engine.
constexpr uint16_t kPageCoordinates = 1;

SelectionPoint pointOf(platform::Point p) { return {double(p.x), double(p.y)}; }

// Copies the markers and their rectangle count, and nothing else, so the rest of the page's record
// stays as it was. Callers hold pageArryForLock_, because the page is shared through the table.
void takeMarkers(XDPageMetaXMLParser& page, const XDPageMetaXMLParser& meta) {
  page.markerInfoArray = meta.markerInfoArray;
  page.rectCount = meta.rectCount;
}

constexpr int64_t kListedComment = 30;
// A 16-digit position and its NUL.
constexpr int64_t kPositionChars = 17;

// Zeroed records: each is large, so they live on the heap.
std::unique_ptr<_MarkerInfo[]> markerRecords(size_t n) {
  // The nothrow form turns a failed allocation into null, which callers test for, rather than an
  // exception.
  std::unique_ptr<_MarkerInfo[]> records(new (std::nothrow) _MarkerInfo[n]);
  if (records) std::memset(static_cast<void*>(records.get()), 0, n * sizeof(_MarkerInfo));
  return records;
}

// Writes the marker into the fixed-size text fields of the binding's record, each copy limited by
// that field's capacity. Positions and the key travel as text, the colour as a number. offsetVal
// has no field here and is not passed on.
void fillRecord(_MarkerInfo& record, const XDMarkerInfo& marker) {
  zkbinding::copyTextField(record.UniqueKey, _MarkerInfo::kKeyChars, zkbinding::formatUniqueKey(marker.UniqueKey));
  zkbinding::copyTextField(record.StartPos, _MarkerInfo::kPosChars, xsw_position_to_wstr(marker.StartPos));
  zkbinding::copyTextField(record.EndPos, _MarkerInfo::kPosChars, xsw_position_to_wstr(marker.EndPos));
  record.Color = marker.Color;
  zkbinding::copyTextField(record.Comment, _MarkerInfo::kCommentChars, xsw_string_to_wstr(marker.Comment));
  zkbinding::copyTextField(record.InputDate, _MarkerInfo::kDateChars, xsw_string_to_wstr(marker.InputDate));
}

// The reverse of fillRecord. Each field is measured within its capacity and copied to a string
// first, so the converters get NUL-terminated text even when a field is filled to its last
// character. offsetVal is left for getMarkerList to set.
XDMarkerInfo markerOf(const _MarkerInfo& record) {
  XDMarkerInfo m;
  const size_t keyLength = zkbinding::boundedLength(record.UniqueKey, _MarkerInfo::kKeyChars);
  m.UniqueKey = zkbinding::parseUniqueKey(record.UniqueKey, keyLength);
  auto text = [](const char32_t* field, size_t capacity) {
    return std::u32string(field, zkbinding::boundedLength(field, capacity));
  };
  m.StartPos = xsw_wstr_to_position(text(record.StartPos, _MarkerInfo::kPosChars).c_str());
  m.EndPos = xsw_wstr_to_position(text(record.EndPos, _MarkerInfo::kPosChars).c_str());
  m.Color = record.Color;
  m.Comment = xsw_wstr_to_string(text(record.Comment, _MarkerInfo::kCommentChars).c_str());
  m.InputDate = xsw_wstr_to_string(text(record.InputDate, _MarkerInfo::kDateChars).c_str());
  return m;
}

}  // namespace

// Changes the binding's list only: no page is made current and no record of the page table is read
// back here.
bool XDRenderer::setMarkerList(const std::vector<XDMarkerInfo>& markers) {
  Guard own(ownLock_);
  if (!isContentOpen()) return false;
  // At least one record is allocated, so an empty list still passes a real pointer, together with
  // a count of 0.
  auto records = markerRecords(std::max<size_t>(markers.size(), 1));
  if (!records) {
    setErrorCode(XDRendererNoBuffer);
    return false;
  }
  for (size_t i = 0; i < markers.size(); ++i) fillRecord(records[i], markers[i]);
  return engineStep(
      [&] { return xsw_set_marker_list(handle_, nullptr, 0, records.get(), int64_t(markers.size())); });
}

// Fetches in two calls, first the count and then the records. n starts at 0, so a first call that
// writes no count ends like an empty list, with nullopt.
std::optional<std::vector<XDMarkerInfo>> XDRenderer::getMarkerList() {
  if (!isContentOpen()) return std::nullopt;
  uint64_t n = 0;
  {
    Guard engine(vpCapiHandleForLock_);
    xsw_get_marker_list(handle_, nullptr, 0, &n, kListedComment);
  }
  if (n == 0) return std::nullopt;
  auto records = markerRecords(size_t(n));
  if (!records) {
    setErrorCode(XDRendererNoBuffer);
    return std::nullopt;
  }
  {
    Guard engine(vpCapiHandleForLock_);
    xsw_get_marker_list(handle_, records.get(), n, nullptr, kListedComment);
  }
  // One scratch record serves the whole loop, since markerPosition clears it before each use.
  auto lookup = markerRecords(1);
  if (!lookup) {
    setErrorCode(XDRendererNoBuffer);
    return std::nullopt;
  }
  std::vector<XDMarkerInfo> markers;
  for (size_t i = 0; i < size_t(n); ++i) {
    XDMarkerInfo m = markerOf(records[i]);
    // While the engine cannot convert the start (a selection still open
    // right after the marker was made) the start itself says where it is.
    m.offsetVal = markerPosition(m, lookup[0]).value_or(m.StartPos);
    markers.push_back(std::move(m));
  }
  return markers;
}

// Asks the engine where the marker starts. The entry point is called directly and not through
// engineStep, so a failure is not reported to the delegate; the caller picks the fallback, which
// is StartPos in getMarkerList and -1 in pageIndexAtMarker.
std::optional<uint64_t> XDRenderer::markerPosition(const XDMarkerInfo& marker, _MarkerInfo& record) {
  // Clears what the previous marker left, such as the tail of a longer comment, before the record
  // is filled again.
  std::memset(static_cast<void*>(&record), 0, sizeof record);
  fillRecord(record, marker);
  char32_t position[kPositionChars] = {};
  int64_t r;
  {
    Guard engine(vpCapiHandleForLock_);
    r = xsw_get_marker_page_position(handle_, &record, position, kPositionChars);
  }
  if (r != 0) return std::nullopt;
  return xsw_wstr_to_position(position);
}

// Converts the marker's start to a position, then looks that up in the page table. A closed book,
// a failed allocation and a failed conversion all give -1 without a report from here.
int32_t XDRenderer::pageIndexAtMarker(const XDMarkerInfo& marker) {
  if (!isContentOpen()) return -1;
  auto record = markerRecords(1);
  if (!record) return -1;
  const std::optional<uint64_t> at = markerPosition(marker, record[0]);
  return at ? pageIndexAtCharactorIndex(int64_t(*at)) : -1;
}

// The result is 0 even when either pointer is null, so it does not tell whether the record was
// filled.
int64_t XDRenderer::createMarkerInfoForMarkInfo(_MarkerInfo* record, const XDMarkerInfo* marker) {
  if (record && marker) fillRecord(*record, *marker);
  return 0;
}

// Makes the page current by moving the engine to the start position the page table holds for it.
// Marker calls and the meta fetch carry no page index, so this has to come before them.
bool XDRenderer::moveToPage(int32_t index) {
  const std::u32string start = xsw_position_to_wstr(uint64_t(charactorIndexStartAtPageIndex(index)));
  return engineStep([&] { return xsw_move_to_position(handle_, start.c_str(), 32); });
}

// Leaves the engine on this page; the page that was current before is not restored.
std::shared_ptr<XDPageMetaXMLParser> XDRenderer::freshPageMeta(int32_t index) {
  if (!moveToPage(index)) return nullptr;
  return fetchDocument<XDPageMetaXMLParser>(
      [&](char32_t* xml, uint64_t* n) { return xsw_get_page_meta(handle_, xml, n); });
}

// The order is fixed: move to the page, run the call, then fetch the meta that shows its effect.
// Without out the markers go straight into the page's record. With out the record keeps its old
// markers, so the caller can compare the two and must store the new ones itself. False can also
// mean that only the fetch failed, after the marker call had already taken effect.
template <class F>
bool XDRenderer::changeOnPage(int32_t index, F&& call, std::shared_ptr<XDPageMetaXMLParser>* out) {
  if (!isContentOpen()) return false;
  if (!moveToPage(index)) return false;
  if (!engineStep(call)) return false;
  auto meta = fetchDocument<XDPageMetaXMLParser>(
      [&](char32_t* xml, uint64_t* n) { return xsw_get_page_meta(handle_, xml, n); });
  if (!meta) return false;
  if (out) *out = meta;
  // A page without a record in the table is no failure: the engine has made the change and there
  // is just nothing to refresh.
  if (auto page = pageAt(index); page && !out) {
    Guard table(pageArryForLock_);
    takeMarkers(*page, *meta);
  }
  return true;
}

bool XDRenderer::setMarker(int32_t index, platform::Point start, platform::Point now) {
  return setMarker(index, start, now, 0, 0);
}

bool XDRenderer::setMarker(int32_t index, platform::Point start, platform::Point now, uint16_t startCorrect,
                           uint16_t endCorrect) {
  // Held over the move, the call and the fetch, so that another operation under this lock cannot
  // make a different page current in between.
  Guard own(ownLock_);
  const SelectionPoint a = pointOf(start), b = pointOf(now);
  return changeOnPage(index, [&] {
    return xsw_set_marker_offset_correct(handle_, kPageCoordinates, &a, &b, startCorrect, endCorrect);
  });
}

// Passes no out, so changeOnPage refreshes the record at index and the neighbouring pages keep
// theirs.
bool XDRenderer::connectMarker(int32_t index, platform::Point start, platform::Point now, int32_t type) {
  Guard own(ownLock_);
  const SelectionPoint a = pointOf(start), b = pointOf(now);
  uint16_t result = 0;
  return changeOnPage(
      index, [&] { return xsw_connect_marker(handle_, kPageCoordinates, &a, &b, uint16_t(type), &result); });
}

bool XDRenderer::connectMarker(int32_t index, platform::Point start, platform::Point now, uint16_t startCorrect,
                               uint16_t endCorrect, int32_t type) {
  Guard own(ownLock_);
  const SelectionPoint a = pointOf(start), b = pointOf(now);
  uint16_t result = 0;
  std::shared_ptr<XDPageMetaXMLParser> meta;
  if (!changeOnPage(
          index,
          [&] {
            return xsw_connect_marker_offset_correct(handle_, kPageCoordinates, &a, &b, startCorrect, endCorrect,
                                                     uint16_t(type), &result);
          },
          &meta))
    return false;
  // Compared while the page's own record still holds the markers before the join.
  updateConnectResult(index, type);
  // The meta was fetched right after the join, so it is still the right one for this page although
  // updateConnectResult has moved the engine since.
  if (auto page = pageAt(index)) {
    Guard table(pageArryForLock_);
    takeMarkers(*page, *meta);
  }
  return true;
}

// Only gathers keys from the compared pages; the records are rewritten by the two walks at the
// end. The record at index itself is left to the caller.
void XDRenderer::updateConnectResult(int32_t index, int32_t type) {
  int64_t n = 0;
  {
    Guard table(pageArryForLock_);
    if (pageArry_) n = int64_t(pageArry_->size());
  }
  if (n == 0) return;
  const bool before = type == 1 || type == 3, after = type == 2 || type == 3;
  // With 10 pages and index 5, type 1 compares pages 4 to 5, type 2 pages 5 to 6 and type 3 pages
  // 4 to 6. The clamps keep the range inside the table: index 0 with type 1 gives page 0 alone,
  // index 9 with type 3 pages 8 to 9.
  const int64_t first = std::max<int64_t>(before ? int64_t(index) - 1 : index, 0);
  const int64_t last = std::min<int64_t>(after ? int64_t(index) + 1 : index, n - 1);
  std::vector<uint64_t> keys;
  for (int64_t p = first; p <= last; ++p) {
    auto page = pageAt(int32_t(p));
    if (!page) continue;
    // A failure is reported and skips the page.
    auto meta = freshPageMeta(int32_t(p));
    if (!meta) continue;
    Guard table(pageArryForLock_);
    const std::vector<uint64_t> changed = getUniqueKeyOfPageMetaDiff(*page, *meta);
    // A marker that changed on two pages puts its key in twice, which does no harm as the list is
    // only searched.
    keys.insert(keys.end(), changed.begin(), changed.end());
  }
  if (keys.empty()) return;
  updateMarkerInfoOfUniquKey(keys, index, false);
  updateMarkerInfoOfUniquKey(keys, index, true);
}

// Passes null where records could be returned and takes just the count. Nothing is changed, so no
// record is refreshed.
uint64_t XDRenderer::tapToPageMarker(int32_t index, platform::Point point) {
  Guard own(ownLock_);
  if (!isContentOpen() || !moveToPage(index)) return 0;
  const SelectionPoint p = pointOf(point);
  uint64_t count = 0;
  if (!engineStep([&] { return xsw_tap_to_page_marker(handle_, kPageCoordinates, &p, nullptr, &count); })) return 0;
  return count;
}

bool XDRenderer::editMarker(int32_t index, platform::Point point, uint16_t* connect) {
  return editMarker(index, point, 0, 0, connect);
}

bool XDRenderer::editMarker(int32_t index, platform::Point point, uint16_t startCorrect, uint16_t endCorrect,
                            uint16_t* connect) {
  Guard own(ownLock_);
  const SelectionPoint p = pointOf(point);
  uint16_t flags = 0;
  const bool ok = changeOnPage(index, [&] {
    return xsw_edit_marker_offset_correct(handle_, kPageCoordinates, &p, startCorrect, endCorrect, &flags);
  });
  // Written on failure too: 0 if the edit call was not reached, otherwise whatever flags it left,
  // even when the fetch after it failed.
  if (connect) *connect = flags;
  return ok;
}

bool XDRenderer::connectEditMarker(int32_t index, platform::Point, int32_t type) {
  Guard own(ownLock_);
  uint16_t result = 0;
  return changeOnPage(index, [&] { return xsw_connect_edit_marker(handle_, uint16_t(type), &result); });
}

// For questions that change no marker, so no meta is fetched. Every failure answers 0; preset is
// what comes back when the call succeeds without writing an answer.
uint16_t XDRenderer::answerOnPage(int32_t index, const std::function<int64_t(uint16_t*)>& call, uint16_t preset) {
  if (!isContentOpen()) return 0;
  Guard own(ownLock_);
  if (!moveToPage(index)) return 0;
  uint16_t answer = preset;
  if (!engineStep([&] { return call(&answer); })) return 0;
  return answer;
}

uint16_t XDRenderer::checkArroundMarker(int32_t index, platform::Point start, platform::Point now) {
  return checkArroundMarker(index, start, now, 0, 0);
}

uint16_t XDRenderer::checkArroundMarker(int32_t index, platform::Point start, platform::Point now,
                                        uint16_t startCorrect, uint16_t endCorrect) {
  const SelectionPoint a = pointOf(start), b = pointOf(now);
  return answerOnPage(
      index,
      [&](uint16_t* flags) {
        return xsw_check_arround_marker_offset_correct(handle_, kPageCoordinates, &a, &b, startCorrect,
                                                       endCorrect, flags);
      },
      0);
}

bool XDRenderer::checkMarkerStartEdit(int32_t index, platform::Point point) {
  const SelectionPoint p = pointOf(point);
  // Only a written 1 counts as yes. A failure gives 0 and a call that leaves the answer untouched
  // gives the preset 2, and both compare as false.
  return answerOnPage(
             index, [&](uint16_t* r) { return xsw_check_marker_edit(handle_, kPageCoordinates, &p, 1, r); }, 2) == 1;
}

bool XDRenderer::checkMarkerEndEdit(int32_t index, platform::Point point) {
  const SelectionPoint p = pointOf(point);
  return answerOnPage(
             index, [&](uint16_t* r) { return xsw_check_marker_edit(handle_, kPageCoordinates, &p, 2, r); }, 2) == 1;
}

// Needs no current page and refreshes no record.
bool XDRenderer::markerEditEnd() {
  Guard own(ownLock_);
  return isContentOpen() && engineStep([&] { return xsw_marker_edit_end(handle_); });
}

bool XDRenderer::deleteMarker(int32_t index, platform::Point point) {
  Guard own(ownLock_);
  const SelectionPoint p = pointOf(point);
  std::shared_ptr<XDPageMetaXMLParser> meta;
  if (!changeOnPage(index, [&] { return xsw_delete_marker(handle_, kPageCoordinates, &p); }, &meta)) return false;
  auto page = pageAt(index);
  // Without a record there are no old markers to compare, so neighbouring pages cannot be worked
  // out and the answer is false.
  if (!page) return false;
  std::vector<uint64_t> keys;
  {
    Guard table(pageArryForLock_);
    // The comparison must come before takeMarkers; afterwards both sides would be equal and no key
    // would be found.
    keys = getUniqueKeyOfPageMetaDiff(*page, *meta);
    takeMarkers(*page, *meta);
  }
  updateMarkerInfoOfUniquKey(keys, index, false);
  updateMarkerInfoOfUniquKey(keys, index, true);
  return true;
}

// A marker counts as unchanged when key, start and end all match; a new colour or comment alone is
// ignored. If before holds key 7 at 100 to 200 and key 9 at 300 to 400, and after holds 7 at 100
// to 250 and the same 9, the result is 7. Markers found only in after add nothing.
std::vector<uint64_t> XDRenderer::getUniqueKeyOfPageMetaDiff(const XDPageMetaXMLParser& before,
                                                            const XDPageMetaXMLParser& after) {
  std::vector<uint64_t> keys;
  for (const XDMarkerInfo& m : before.markerInfoArray) {
    const bool kept = std::any_of(after.markerInfoArray.begin(), after.markerInfoArray.end(), [&](const XDMarkerInfo& a) {
      return a.UniqueKey == m.UniqueKey && a.StartPos == m.StartPos && a.EndPos == m.EndPos;
    });
    if (!kept) keys.push_back(m.UniqueKey);
  }
  return keys;
}

// Relies on a marker covering adjacent pages, so the first page not showing any of the keys ends
// the walk. From index 4 forward, if the records of pages 5 and 6 show a key and page 7 does not,
// 5 and 6 are refreshed. The test uses the old record, which still lists a removed marker.
void XDRenderer::updateMarkerInfoOfUniquKey(const std::vector<uint64_t>& keys, int32_t index, bool forward) {
  // Held during the fetches as well; the engine lock is then taken inside it, in the order the
  // class prescribes.
  Guard table(pageArryForLock_);
  if (!pageArry_) return;
  const int64_t step = forward ? 1 : -1;
  // Signed arithmetic lets the backward walk end: from index 0 it starts at -1 and does nothing.
  for (int64_t p = int64_t(index) + step; p >= 0 && p < int64_t(pageArry_->size()); p += step) {
    const std::shared_ptr<XDPageMetaXMLParser> page = (*pageArry_)[size_t(p)];
    if (!page) break;
    const bool shows = std::any_of(page->markerInfoArray.begin(), page->markerInfoArray.end(), [&](const XDMarkerInfo& m) {
      return std::find(keys.begin(), keys.end(), m.UniqueKey) != keys.end();
    });
    if (!shows) break;
    // A failure is reported and leaves the record as it was.
    if (auto meta = freshPageMeta(int32_t(p))) takeMarkers(*page, *meta);
  }
}
