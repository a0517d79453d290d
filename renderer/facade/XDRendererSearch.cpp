// The facade's selection, search and tap calls: the page made current, the
// binding's entry point asked for the size of its answer and then for the
// answer, and the answer turned into the value objects.
#include <algorithm>
#include <cstring>
#include <memory>

#include "renderer/binding/BindingText.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/XmdfException.h"
#include "renderer/facade/RendererText.h"
#include "renderer/facade/XDRenderer.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
constexpr uint16_t kPageCoordinates = 1;
constexpr int32_t kSearchMode = 2;
constexpr int32_t kSearchSwitch = 15;

// A zero-filled record; the records are large, so they live on the heap.
template <class T>
std::unique_ptr<T> zeroed() {
  // The memset works on raw bytes, so it also clears padding and default member values; T must be
  // a plain record for this to be valid.
  auto r = std::make_unique<T>();
  std::memset(static_cast<void*>(r.get()), 0, sizeof(T));
  return r;
}

platform::Rect rectOf(const SelectionRect& r) {
  return platform::Rect(r.x, r.y, r.width, r.height);
}

// The braces fill SelectionRect by position, height before width, so they depend on the order of
// its declaration, while rectOf reads the fields by name.
SelectionRect rectangleInfoOf(const platform::Rect& r) {
  return {r.origin.x, r.origin.y, r.size.height, r.size.width};
}

std::shared_ptr<XDSelectCharResult> selectCharResultOf(const std::vector<SelectionRect>& rects) {
  auto result = std::make_shared<XDSelectCharResult>();
  for (const SelectionRect& r : rects) result->Frame.push_back(rectOf(r));
  result->RectCount = result->Frame.size();
  return result;
}

// The stated length is cut to capacity - 1: a length of 100 in a field of 64 gives 63 characters.
// No terminator is looked for, and capacity must be at least 1.
QString textOf(const char32_t* field, uint64_t length, size_t capacity) {
  const size_t n = size_t(std::min<uint64_t>(length, capacity - 1));
  return QString::fromUcs4(field, qsizetype(n));
}

}  // namespace

// The engine answers for its current page, so ownLock_ is held from moveToPage to the last call;
// otherwise another call taking it could turn the page between the count and the rectangles. The
// second call writes n again, and the vector follows it. No rectangles gives null, not an empty
// result.
std::shared_ptr<XDSelectCharResult> XDRenderer::getSelectCharRectangle(int64_t index, const platform::Point& start,
                                                                       const platform::Point& now) {
  Guard own(ownLock_);
  if (!isContentOpen() || !moveToPage(int32_t(index))) return nullptr;
  const SelectionPoint a{start.x, start.y}, b{now.x, now.y};
  uint64_t n = 0;
  auto call = [&](SelectionRect* rects) {
    Guard engine(vpCapiHandleForLock_);
    return xsw_get_select_char_rectangle(handle_, kPageCoordinates, &a, &b, rects, &n);
  };
  if (call(nullptr) != 0 || n == 0) return nullptr;
  std::vector<SelectionRect> rects(n);
  if (call(rects.data()) != 0) return nullptr;
  rects.resize(n);
  return selectCharResultOf(rects);
}

// Works as the overload above, but tells the engine how to correct each end. The corrections are
// passed on even when the point is blanked: startCorrect 2 sends (0, 0) together with the 2. They
// are unsigned, so -1 arrives as 65535 and blanks the point too.
std::shared_ptr<XDSelectCharResult> XDRenderer::getSelectCharRectangle(int64_t index, const platform::Point& start,
                                                                       const platform::Point& now,
                                                                       uint16_t startCorrect, uint16_t endCorrect) {
  Guard own(ownLock_);
  if (!isContentOpen() || !moveToPage(int32_t(index))) return nullptr;
  // A correction other than 0 or 1 stands for the page's end: the point is not used.
  const SelectionPoint a = startCorrect <= 1 ? SelectionPoint{start.x, start.y} : SelectionPoint{};
  const SelectionPoint b = endCorrect <= 1 ? SelectionPoint{now.x, now.y} : SelectionPoint{};
  uint64_t n = 0;
  auto call = [&](SelectionRect* rects) {
    Guard engine(vpCapiHandleForLock_);
    return xsw_get_select_char_rectangle_offset_correct(handle_, kPageCoordinates, &a, &b, rects, &n, startCorrect,
                                                        endCorrect);
  };
  if (call(nullptr) != 0 || n == 0) return nullptr;
  std::vector<SelectionRect> rects(n);
  if (call(rects.data()) != 0) return nullptr;
  rects.resize(n);
  return selectCharResultOf(rects);
}

// The engine's result codes are not looked at; the length decides. It starts at 0, so a first call
// that leaves it alone counts as no text and gives nullopt.
std::optional<QString> XDRenderer::getSelectChar(int64_t index, const std::vector<platform::Rect>& rects) {
  Guard own(ownLock_);
  if (!isContentOpen() || !moveToPage(int32_t(index))) return std::nullopt;
  std::vector<SelectionRect> infos;
  for (const platform::Rect& r : rects) infos.push_back(rectangleInfoOf(r));
  uint64_t n = 0;
  {
    Guard engine(vpCapiHandleForLock_);
    xsw_get_select_char_rect(handle_, kPageCoordinates, infos.data(), infos.size(), nullptr, &n);
  }
  if (n == 0) return std::nullopt;
  // One character more than the reported length keeps a terminator in place, since the text is
  // read back up to its first zero.
  std::u32string text(n + 1, U'\0');
  uint64_t room = n + 1;
  {
    Guard engine(vpCapiHandleForLock_);
    xsw_get_select_char_rect(handle_, kPageCoordinates, infos.data(), infos.size(), text.data(), &room);
  }
  return xsw_wstr_to_string_or_empty(text.c_str());
}

// The engine's code is only returned, not recorded; getSearchResultStart passes it to
// setErrorCode. The length given to the engine leaves out the terminator.
int64_t XDRenderer::startSearchText(const QString& text) {
  if (!isContentOpen()) return kXswNoContent;
  const std::u32string wide = xsw_string_to_wstr(text);
  Guard engine(vpCapiHandleForLock_);
  return xsw_start_search_text(handle_, wide.c_str(), wide.size(), kSearchMode, kSearchSwitch);
}

int64_t XDRenderer::endSearchText() {
  if (!isContentOpen()) return 0;
  Guard engine(vpCapiHandleForLock_);
  xsw_end_search_text(handle_);
  return 0;
}

int64_t XDRenderer::getSearchTextCurrentResult(_SearchTextResultInfo* hit) {
  if (!isContentOpen()) return kXswNoContent;
  Guard engine(vpCapiHandleForLock_);
  return xsw_get_search_text_current_result(handle_, hit);
}

// Records an engine failure itself, which is why getSearchResultNext does not do so for this step.
// The error is set after the engine lock has been released.
int64_t XDRenderer::moveSearchTextCurrentAfter(uint8_t* found) {
  if (!isContentOpen()) return kXswNoContent;
  int64_t result;
  {
    Guard engine(vpCapiHandleForLock_);
    result = xsw_move_search_text_current_after(handle_, found);
  }
  if (result != 0) setErrorCode(result);
  return result;
}

// The order matters: the engine is brought to the requested page before the search starts, and the
// current result exists only after that. The search stays open on return, also when there is no
// hit, until getSearchResultEnd is called. Null with no new error code from the search steps means
// no hit.
std::shared_ptr<XDSearchResult> XDRenderer::getSearchResultStart(int64_t index, const QString& text) {
  Guard own(ownLock_);
  if (!isContentOpen()) return nullptr;
  if (xsw_move_to_first_page(handle_, 0) != 0) return nullptr;
  if (!moveToPage(int32_t(index))) return nullptr;
  if (const int64_t r = startSearchText(text); r != 0) {
    setErrorCode(r);
    return nullptr;
  }
  auto hit = zeroed<_SearchTextResultInfo>();
  if (const int64_t r = getSearchTextCurrentResult(hit.get()); r != 0) {
    setErrorCode(r);
    return nullptr;
  }
  // Without a hit the current result is empty: nil, not a hit at position 0.
  if (hit->start[0] == 0) return nullptr;
  return convertToSearchResult(*hit);
}

// Continues the search opened by getSearchResultStart. The engine must first step on, and only
// then does the current result describe the next hit. A found flag of 0 is the normal end of the
// hits and records no error.
std::shared_ptr<XDSearchResult> XDRenderer::getSearchResultNext() {
  Guard own(ownLock_);
  if (!isContentOpen()) return nullptr;
  uint8_t found = 0;
  if (moveSearchTextCurrentAfter(&found) != 0 || found == 0) return nullptr;
  auto hit = zeroed<_SearchTextResultInfo>();
  if (const int64_t r = getSearchTextCurrentResult(hit.get()); r != 0) {
    setErrorCode(r);
    return nullptr;
  }
  return convertToSearchResult(*hit);
}

void XDRenderer::getSearchResultEnd() {
  endSearchText();
}

// The keys are cut to their field and copied into strings, because xsw_wstr_to_position gets a
// bare pointer and needs a terminator that a full field may lack.
std::shared_ptr<XDSearchResult> XDRenderer::convertToSearchResult(const _SearchTextResultInfo& hit) {
  auto result = std::make_shared<XDSearchResult>();
  result->hitCharIndex = xsw_wstr_to_position(std::u32string(hit.start, zkbinding::boundedLength(
                                                                              hit.start, _SearchTextResultInfo::kKeyChars))
                                                  .c_str());
  result->hitEndCharIndex = xsw_wstr_to_position(
      std::u32string(hit.end, zkbinding::boundedLength(hit.end, _SearchTextResultInfo::kKeyChars)).c_str());
  result->hitString = textOf(hit.hitText, hit.hitLength, _SearchTextResultInfo::kHitChars);
  result->hitBeforeString = textOf(hit.beforeText, hit.beforeLength, _SearchTextResultInfo::kAroundChars);
  result->hitAfterString = textOf(hit.afterText, hit.afterLength, _SearchTextResultInfo::kAroundChars);
  return result;
}

// Turns a result back into an engine record so that getSearchTextRectangle can use it. Each
// position is split into two 32-bit halves for its key: 0x0000000500000010 becomes 5 and 16. The
// text fields stay zero.
std::shared_ptr<XDXmdfSelectCharRect> XDRenderer::getSearchCharRectangle(const XDSearchResult& result) {
  auto hit = zeroed<_SearchTextResultInfo>();
  auto key = [](uint64_t position) {
    return zkbinding::formatMarkerKey({uint32_t(position >> 32), uint32_t(position)});
  };
  zkbinding::copyTextField(hit->start, _SearchTextResultInfo::kKeyChars, key(result.hitCharIndex));
  zkbinding::copyTextField(hit->end, _SearchTextResultInfo::kKeyChars, key(result.hitEndCharIndex));
  return getSearchTextRectangle(*hit);
}

// Collects the hit's rectangles over the pages it touches, each paired with its page index. Null
// means closed content or a failed step; an empty result means that the pages could not be placed
// in order or that the shown page has none of the hit.
std::shared_ptr<XDXmdfSelectCharRect> XDRenderer::getSearchTextRectangle(const _SearchTextResultInfo& hit) {
  auto result = std::make_shared<XDXmdfSelectCharRect>();
  if (!isContentOpen()) return nullptr;
  const std::u32string start(hit.start, zkbinding::boundedLength(hit.start, _SearchTextResultInfo::kKeyChars));
  const std::u32string end(hit.end, zkbinding::boundedLength(hit.end, _SearchTextResultInfo::kKeyChars));
  const uint64_t startPosition = xsw_wstr_to_position(start.c_str());
  const int32_t first = pageIndexAtCharactorIndex(int64_t(startPosition));
  const int32_t last = pageIndexAtCharactorIndex(int64_t(xsw_wstr_to_position(end.c_str())));
  if (first < 0 || last < 0 || last < first) return result;
  // In paging mode the page records hold no positions and the engine stays
  // on the page the reader shows (the reader jumps to a hit first): that
  // page is read, numbered by its reading percentage as every page index in
  // that mode is. A hit it does not show has no rectangles.
  bool known = true;
  // A record whose range does not contain the start sends the call to the shown page. With no
  // record at all, known stays true and the pages are visited one by one.
  if (auto page = pageAt(first)) {
    Guard table(pageArryForLock_);
    known = startPosition >= page->curStartOffset && startPosition <= page->curEndOffset;
  }
  if (!known) {
    uint64_t n = 0;
    if (!engineStep([&] { return xsw_get_search_text_rectangle(handle_, &hit, kPageCoordinates, nullptr, &n); }))
      return nullptr;
    if (n == 0) return result;
    std::vector<SelectionRect> rects(n);
    if (!engineStep([&] { return xsw_get_search_text_rectangle(handle_, &hit, kPageCoordinates, rects.data(), &n); }))
      return nullptr;
    rects.resize(n);
    const int64_t percent = zknwrap_getCurrentPagePercent();
    // Percentages are held to 0 to 99, so a finished book at 100 is filed under 99 and a negative
    // answer under 0.
    AppendingSelectCharRect(*result, *selectCharResultOf(rects), int32_t(std::clamp<int64_t>(percent, 0, 99)));
    return result;
  }
  // Each page must be made current before it is asked. A page in the range that yields no
  // rectangles fails the whole call, even if earlier pages had some.
  for (int32_t p = first; p <= last; ++p) {
    if (!moveToPage(p)) return nullptr;
    uint64_t n = 0;
    if (!engineStep([&] { return xsw_get_search_text_rectangle(handle_, &hit, kPageCoordinates, nullptr, &n); }))
      return nullptr;
    if (n == 0) return nullptr;
    std::vector<SelectionRect> rects(n);
    if (!engineStep([&] { return xsw_get_search_text_rectangle(handle_, &hit, kPageCoordinates, rects.data(), &n); }))
      return nullptr;
    rects.resize(n);
    AppendingSelectCharRect(*result, *selectCharResultOf(rects), p);
  }
  return result;
}

// Keeps Frame and mPageIndexList in step, one page index per rectangle: two rectangles on page 4
// followed by one on page 5 give the list 4, 4, 5. Both counts are held to the real vector sizes,
// and the source is emptied.
void XDRenderer::AppendingSelectCharRect(XDXmdfSelectCharRect& target, XDSelectCharResult& source, int32_t page) {
  if (target.RectCount == 0) target.mPageIndexList.clear();
  const size_t n = size_t(std::min<uint64_t>(source.RectCount, source.Frame.size()));
  target.Frame.resize(size_t(std::min<uint64_t>(target.RectCount, target.Frame.size())));
  target.Frame.insert(target.Frame.end(), source.Frame.begin(), source.Frame.begin() + qsizetype(n));
  target.mPageIndexList.insert(target.mPageIndexList.end(), n, page);
  target.RectCount = target.Frame.size();
  source.Frame.clear();
  source.RectCount = 0;
}

std::optional<XDLinkHit> XDRenderer::getLinkInfo(int64_t index, const platform::Point& point) {
  Guard own(ownLock_);
  if (!isContentOpen() || !moveToPage(int32_t(index))) return std::nullopt;
  const SelectionPoint at{point.x, point.y};
  uint64_t count = 0, size = 0;
  {
    std::lock_guard fields(fieldLock_);
    // Cleared before the engine is asked, so a failed query does not leave the size of an earlier
    // image.
    imageFileSize_ = 0;
  }
  if (!engineStep([&] { return xsw_get_link_info_point(handle_, kPageCoordinates, &at, nullptr, &count, &size); }))
    return std::nullopt;
  {
    std::lock_guard fields(fieldLock_);
    imageFileSize_ = size;
  }
  if (count == 0) return std::nullopt;
  XDLinkHit hit;
  hit.info = zeroed<_LinkInfo>();
  hit.image.assign(size_t(size), 0);
  // The record points into hit.image, which must not be resized from here on. Moving the hit out
  // keeps the pointer good, because a moved vector hands over its buffer.
  hit.info->image = hit.image.empty() ? nullptr : hit.image.data();
  if (!engineStep([&] { return xsw_get_link_info_point(handle_, kPageCoordinates, &at, hit.info.get(), &count, nullptr); }))
    return std::nullopt;
  return hit;
}

// The link's type decides which fields are filled: 3 gives image bytes, 2 a position with its page
// index, 1 an address with index -1. Another type returns with the type alone.
std::shared_ptr<XDTapResult> XDRenderer::tapToPage(int64_t index, const platform::Point& point) {
  if (!isContentOpen()) return nullptr;
  std::optional<XDLinkHit> hit = getLinkInfo(index, point);
  if (!hit) return nullptr;
  auto result = std::make_shared<XDTapResult>();
  const _LinkInfo& info = *hit->info;
  result->type = info.type;
  if (info.type == 3) {
    // The smaller size wins: a stated 6000 bytes with a buffer of 5000 copies 5000.
    const size_t n = std::min(hit->image.size(), size_t(info.imageSize));
    result->imageData = QByteArray(reinterpret_cast<const char*>(hit->image.data()), qsizetype(n));
    result->imageSize = uint32_t(n);
  } else if (info.type == 2) {
    result->offsetVal = xsw_wstr_to_position(info.text);
    result->index = pageIndexAtCharactorIndex(int64_t(result->offsetVal));
  } else if (info.type == 1) {
    result->index = -1;
    result->url = xsw_wstr_to_string_or_empty(info.text);
  }
  return result;
}

// Asks about the page the engine shows, so no page index is taken and no move is made. Null with
// error 0 means that the call worked but no link lies at the point.
std::shared_ptr<XDTapResult> XDRenderer::zknwrap_getLinkInfo_Mac(platform::Point point, qint64 magnification,
                                                                 qint64* error) {
  if (!isContentOpen()) {
    if (error) *error = -9;
    return nullptr;
  }
  _LinkInfo* hit = nullptr;
  int64_t result;
  {
    Guard engine(vpCapiHandleForLock_);
    result = xsw_zknwrap_get_link_info(handle_, int64_t(point.x), int64_t(point.y), magnification, &hit);
  }
  if (error) *error = int64_t(int32_t(result));
  if (result != 0 || !hit) return nullptr;
  auto tap = std::make_shared<XDTapResult>();
  tap->type = hit->type;
  if (hit->type == 3) {
    {
      std::lock_guard fields(fieldLock_);
      imageFileSize_ = hit->imageSize;
    }
    // QByteArray copies the bytes, so the result does not depend on the engine's record. A null
    // image is given length 0.
    tap->imageData = QByteArray(reinterpret_cast<const char*>(hit->image), hit->image ? qsizetype(hit->imageSize) : 0);
    tap->imageSize = uint32_t(tap->imageData.size());
  } else if (hit->type == 2) {
    // Exactly 16 characters are taken, so no terminator is needed.
    tap->offsetVal = xsw_hex_to_position(QString::fromUcs4(hit->text, 16));
    tap->index = pageIndexAtCharactorIndex(int64_t(tap->offsetVal));
  } else if (hit->type == 1) {
    tap->url = xsw_wstr_to_string_or_empty(hit->text);
  }
  return tap;
}

std::optional<std::vector<platform::Rect>> XDRenderer::zknwrap_getSelectRectangleInfo_Mac(platform::Point start,
                                                                                         platform::Point end,
                                                                                         qint64 magnification,
                                                                                         qint64* error) {
  if (!isContentOpen()) {
    if (error) *error = -9;
    return std::nullopt;
  }
  SelectionRect* list = nullptr;
  uint64_t count = 0;
  int64_t result;
  {
    Guard engine(vpCapiHandleForLock_);
    result = xsw_zknwrap_get_select_rectangle_info(handle_, int64_t(start.x), int64_t(start.y), int64_t(end.x),
                                                   int64_t(end.y), magnification, &list, &count);
  }
  if (error) *error = int64_t(int32_t(result));
  std::optional<std::vector<platform::Rect>> rects;
  // A drag over no text selects nothing: no answer, not an empty one.
  if (result == 0 && list && count > 0) {
    rects.emplace();
    for (uint64_t i = 0; list && i < count; ++i) rects->push_back(rectOf(list[i]));
  }
  // The engine allocated the list, so it is released here whether the call succeeded or not. The
  // rectangles must be copied out before this.
  xsw_zknwrap_delete_rectangle_info(&list);
  return rects;
}

qint64 XDRenderer::zknwrap_makeMarkerUseLatestSelectRectangle(quint16* flags) {
  // Cleared before the open test, so the caller finds 0 even when the content is closed.
  if (flags) *flags = 0;
  if (!isContentOpen()) return -9;
  Guard engine(vpCapiHandleForLock_);
  return xsw_zknwrap_make_marker_use_latest_select_rectangle(handle_, flags);
}

QString XDRenderer::zknwrap_getStringUseLatestSelectRectangle() {
  if (!isContentOpen()) return QString(QLatin1String(""));
  const char32_t* text = nullptr;
  // The text pointer comes from the engine, so the lock is held until it has been converted; the
  // returned string is built before the guard is destroyed.
  Guard engine(vpCapiHandleForLock_);
  if (xsw_zknwrap_get_string_use_latest_select_rectangle(handle_, &text) != 0 || !text)
    return QString(QLatin1String(""));
  return xsw_wstr_to_string_or_empty(text);
}

// No rectangle is passed: the engine uses the selection it holds, so one must have been made
// before.
qint64 XDRenderer::zknwrap_powerOnMarkerUseLatestSelectRectangle(quint16 mode) {
  if (!isContentOpen()) return -9;
  Guard engine(vpCapiHandleForLock_);
  return xsw_zknwrap_power_on_marker_use_latest_select_rectangle(handle_, mode);
}
