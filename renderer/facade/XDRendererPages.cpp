// The facade's page-table queries, page meta, index list and page drawing,
// and the pass-through accessors of the displayed pages.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "renderer/binding/PackageInfo.h"
#include "renderer/facade/RendererText.h"
#include "renderer/facade/XDRenderer.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
// The pass-through accessors return this while handle_ is null; it is negative, so it cannot pass
// for a page index or a size.
constexpr int64_t kNotOpen = -9;
constexpr int64_t kNoPage = -2;
// Page images larger than this are not fetched.
constexpr uint64_t kFetchMost = uint64_t{1} << 30;

}  // namespace

// The shared pointer is copied under the table lock, so the record stays alive even if the table
// is replaced afterwards. The lock covers the lookup only: callers that write to the record take
// it again. No table or an index out of range gives null.
std::shared_ptr<XDPageMetaXMLParser> XDRenderer::pageAt(int32_t index) const {
  Guard table(pageArryForLock_);
  if (!pageArry_ || index < 0 || size_t(index) >= pageArry_->size()) return nullptr;
  return (*pageArry_)[size_t(index)];
}

// The page index is the engine's reading percentage for the position, not a lookup in the table.
// With no handle it is -9, so callers test for a negative index.
int32_t XDRenderer::pageIndexAtCharactorIndex(int64_t position) {
  return int32_t(zknwrap_getBookMarkPercent(uint64_t(position)));
}

int64_t XDRenderer::charactorIndexAtPageIndex(int32_t index) {
  if (!isContentOpen()) return kNoPage;
  auto page = pageAt(index);
  if (!page) return kNoPage;
  uint64_t s = page->curStartOffset, e = page->curEndOffset;
  // The middle of the page, rounded down: 100 to 109 gives 100 + 9 / 2 = 104. Adding half the
  // difference avoids a sum of both offsets that could pass 64 bits.
  return int64_t(s + (e - s) / 2);
}

int64_t XDRenderer::charactorIndexStartAtPageIndex(int32_t index) {
  if (!isContentOpen()) return kNoPage;
  auto page = pageAt(index);
  return page ? int64_t(page->curStartOffset) : kNoPage;
}

bool XDRenderer::isLoadedPage(int32_t index) { return isContentOpen() && charactorIndexAtPageIndex(index) != kNoPage; }

// Answers from the page record unless it holds -1, which means not read yet. Otherwise getPageMeta
// reads the page, the value is stored in the record and the engine is put back where it was. If
// the engine's position cannot be read, the result is -1 and nothing is stored.
int32_t XDRenderer::isNombreAtPageIndex(int32_t index) {
  if (!isContentOpen()) return 0;
  auto page = pageAt(index);
  if (!page) return 0;
  {
    Guard table(pageArryForLock_);
    if (page->isNombre != -1) return page->isNombre;
  }
  std::u32string start = xsw_position_to_wstr(uint64_t(charactorIndexStartAtPageIndex(index)));
  // getPageMeta moves the engine and does not move it back, so the position is saved first. The
  // engine lock is released before getPageMeta takes ownLock_, since the selection calls take
  // ownLock_ first and the engine lock inside it.
  PositionRecord saved{};
  {
    Guard engine(vpCapiHandleForLock_);
    if (xsw_get_position(handle_, &saved) != 0) return -1;
  }
  auto meta = getPageMeta(start.c_str());
  int32_t value = meta ? meta->isNombre : 0;
  {
    Guard table(pageArryForLock_);
    page->isNombre = value;
  }
  // The last argument is the key's length in characters, which getPageMeta counts for its own
  // move.
  Guard engine(vpCapiHandleForLock_);
  xsw_move_to_position(handle_, saved.positions[0], 32);
  return value;
}

// Unlike isNombreAtPageIndex this reads the page on each call and replaces the markers in the
// record. An empty list means no markers or no readable meta; nullopt means closed content or no
// such page.
std::optional<std::vector<XDMarkerInfo>> XDRenderer::getMarkerInfo(int32_t index) {
  if (!isContentOpen()) return std::nullopt;
  auto page = pageAt(index);
  if (!page) return std::nullopt;
  std::u32string start = xsw_position_to_wstr(uint64_t(charactorIndexStartAtPageIndex(index)));
  PositionRecord saved{};
  {
    Guard engine(vpCapiHandleForLock_);
    if (xsw_get_position(handle_, &saved) != 0) {
      // Without a saved position the engine could not be put back, so it is not moved and the
      // markers from the last read are returned. The table lock is taken inside the engine lock;
      // code needing both must keep that order.
      Guard table(pageArryForLock_);
      return page->markerInfoArray;
    }
  }
  auto meta = getPageMeta(start.c_str());
  std::vector<XDMarkerInfo> markers;
  {
    Guard table(pageArryForLock_);
    page->markerInfoArray = meta ? meta->markerInfoArray : std::vector<XDMarkerInfo>{};
    if (meta) page->rectCount = meta->rectCount;
    markers = page->markerInfoArray;
  }
  Guard engine(vpCapiHandleForLock_);
  xsw_move_to_position(handle_, saved.positions[0], 32);
  return markers;
}

// Moves the engine to the page's start, because the flags are asked for its current place, and
// leaves it there. ownLock_ spans both steps so that another call taking it cannot move the engine
// in between.
std::shared_ptr<XDPageCompulsionInfo> XDRenderer::getPageCompulsionInfo(int32_t index) {
  if (!isContentOpen()) return nullptr;
  Guard own(ownLock_);
  int64_t start = charactorIndexStartAtPageIndex(index);
  if (start == kNoPage) return nullptr;
  std::u32string key = xsw_position_to_wstr(uint64_t(start));
  if (!engineStep([&] { return xsw_move_to_position(handle_, key.c_str(), 32); })) return nullptr;
  uint8_t flags[4] = {};
  if (!engineStep([&] { return xsw_get_page_compulsion(handle_, flags); })) return nullptr;
  auto info = std::make_shared<XDPageCompulsionInfo>();
  info->baselineEnableChange = flags[0] != 0;
  info->bgColorEnableChange = flags[1] != 0;
  info->bgImageEnableChange = flags[2] != 0;
  info->textColorEnableChange = flags[3] != 0;
  return info;
}

// Leaves the engine at the given position, so callers that must keep the reader's place save and
// restore it themselves. The position must end in a zero character, because its length is counted
// here.
std::shared_ptr<XDPageMetaXMLParser> XDRenderer::getPageMeta(const char32_t* position) {
  if (!isContentOpen() || !position) return nullptr;
  Guard own(ownLock_);
  int64_t length = int64_t(std::char_traits<char32_t>::length(position));
  if (!engineStep([&] { return xsw_move_to_position(handle_, position, length); })) return nullptr;
  return fetchDocument<XDPageMetaXMLParser>(
      [&](char32_t* xml, uint64_t* n) { return xsw_get_page_meta(handle_, xml, n); });
}

// The image and the XML come from one engine call, so the image needs a buffer too, although only
// the XML is parsed and the image is dropped on return.
std::shared_ptr<XDPageMetaXMLParser> XDRenderer::getTopPageMeta() {
  if (!isContentOpen()) return nullptr;
  Guard own(ownLock_);
  uint64_t imageSize = 0, n = 0;
  if (!engineStep([&] { return xsw_get_top_page_meta(handle_, nullptr, &imageSize, nullptr, &n); }))
    return nullptr;
  std::u32string xml = wideDocumentBuffer(n);
  std::vector<uint8_t> image;
  try {
    // The extra byte keeps the vector non-empty for an image of 0 bytes, so an empty vector means
    // only a size of kFetchMost or more, or failed memory.
    if (imageSize < kFetchMost) image.resize(size_t(imageSize) + 1);
  } catch (const std::bad_alloc&) {
  }
  if (xml.empty() || image.empty()) {
    setErrorCode(XDRendererNoBuffer);
    return nullptr;
  }
  if (!engineStep([&] { return xsw_get_top_page_meta(handle_, image.data(), &imageSize, xml.data(), &n); }))
    return nullptr;
  auto meta = std::make_shared<XDPageMetaXMLParser>();
  return parseInto(*meta, xml) ? meta : nullptr;
}

// Builds the list once and then answers from savedIndexList_. The engine is asked for the count,
// then the entries, and each entry is given its page number. nullopt means closed content, no
// entries or a failed step.
std::optional<std::vector<XDBookIndex>> XDRenderer::indexList() {
  if (!isContentOpen()) return std::nullopt;
  if (savedIndexList_) return savedIndexList_;
  uint64_t n = 0;
  if (!engineStep([&] { return xsw_get_index_list(handle_, nullptr, &n); })) return std::nullopt;
  if (n == 0) return std::nullopt;
  std::vector<IndexEntry> entries;
  try {
    if (n < (uint64_t{1} << 20)) entries.resize(size_t(n));
  } catch (const std::bad_alloc&) {
  }
  if (entries.empty()) {
    setErrorCode(XDRendererNoBuffer);
    return std::nullopt;
  }
  uint64_t filled = n;
  if (!engineStep([&] { return xsw_get_index_list(handle_, entries.data(), &filled); })) return std::nullopt;
  // The second call may change the count, and the loop must stay within the n allocated entries.
  filled = std::min<uint64_t>(filled, n);
  PositionRecord saved{};
  if (!engineStep([&] { return xsw_get_position(handle_, &saved); })) return std::nullopt;

  std::vector<XDBookIndex> list;
  // Limits the rebuilding of the list when an entry has no page number. The first miss sees 3 and
  // the second sees 2, and both start over; the third sees 1, so that entry and later ones without
  // a number are left out. The loop thus makes at most three passes.
  int allowance = 3;
  for (size_t i = 0; i < filled; ++i) {
    const IndexEntry& entry = entries[i];
    // The key is read up to its first zero, or to kKeyChars - 1 characters if there is none, so an
    // unterminated field is not overrun.
    size_t keyLength = 0;
    while (keyLength < IndexEntry::kKeyChars - 1 && entry.positionKey[keyLength]) ++keyLength;
    std::u32string key(entry.positionKey, keyLength);
    // The shortest limit wins: a stated length of 10 with a zero at offset 6 gives a title of 6
    // characters.
    size_t titleLength = std::min<uint64_t>(entry.entryTitleLength, IndexEntry::kTitleChars - 1);
    size_t terminated = 0;
    while (terminated < titleLength && entry.entryTitle[terminated]) ++terminated;
    XDBookIndex item;
    item.title = QString::fromUcs4(entry.entryTitle, qsizetype(terminated));
    // The meta itself is not used: the call moves the engine to the entry and shows that its page
    // can be read. One failure gives up the whole list.
    if (!getPageMeta(key.c_str())) {
      savedIndexList_.reset();
      return std::nullopt;
    }
    item.offsetVal = xsw_hex_to_position(QString::fromUcs4(key.data(), qsizetype(key.size())));
    item.index = int32_t(zknwrap_getBookMarkNombre(item.offsetVal));
    if (item.index != -1) {
      list.push_back(std::move(item));
      continue;
    }
    if (allowance-- >= 2) {
      list.clear();
      // The loop's ++i wraps this round to 0.
      i = size_t(-1);  // again from the first entry
    }
  }
  {
    Guard engine(vpCapiHandleForLock_);
    xsw_move_to_position(handle_, saved.positions[0], 32);
  }
  savedIndexList_ = list;
  return list;
}

// The index is checked against the 32-bit range before it is narrowed, where 4294967296 would turn
// into page 0. The context is checked before the engine is asked for anything.
bool XDRenderer::renderAtPageIndex(int64_t index, platform::GraphicsContext* context) {
  if (!isContentOpen() || index < 0 || index > INT32_MAX) return false;
  auto page = pageAt(int32_t(index));
  if (!page) return false;
  std::u32string key = xsw_position_to_wstr(page->offset);
  if (!context) {
    setErrorCode(XDRendererNoContext);
    return false;
  }
  uint64_t imageSize = 0, n = 0;
  if (!engineStep([&] { return xsw_render_page(handle_, 1, key.c_str(), 32, nullptr, &imageSize, nullptr, &n); }))
    return false;
  // The drawing size comes from pageSize_, not from the engine, and fractions are cut off: 600.7
  // becomes 600.
  int64_t w = int64_t(float(pageSize_.width)), h = int64_t(float(pageSize_.height));
  std::u32string xml = wideDocumentBuffer(n);
  std::vector<uint8_t> image;
  try {
    if (imageSize < kFetchMost) image.resize(size_t(imageSize));
  } catch (const std::bad_alloc&) {
  }
  // The sizes are compared, so an image of 0 bytes passes here and ends at the area test further
  // down.
  if (xml.empty() || image.size() != imageSize) {
    setErrorCode(XDRendererNoBuffer);
    return false;
  }
  if (!engineStep([&] {
        return xsw_render_page(handle_, 1, key.c_str(), 32, image.data(), &imageSize, xml.data(), &n);
      }))
    return false;
  {
    Guard table(pageArryForLock_);
    // A -1 marks a field not read yet. The XML that came with the picture fills it, which saves
    // isNombreAtPageIndex a separate read.
    if (page->isNombre == -1 || page->rectCount == -1) parseInto(*page, xml);
  }
  // The engine's pixels are red, green, blue and an unused byte, top row
  // first; the page is opaque.
  if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) * 4 > image.size()) return true;
  // The area test above has passed: 600 by 800 needs 1920000 bytes. With fewer bytes the call
  // returns true and draws nothing. The fourth byte would be read as opacity, so it is set to
  // full.
  for (size_t i = 3; i < image.size(); i += 4) image[i] = 0xFF;
  platform::Image picture = platform::Image::fromRGBA(image.data(), int64_t(image.size()), int(w), int(h), w * 4);
  context->drawImage(platform::Rect(0, 0, double(w), double(h)), picture);
  return true;
}

// --- Pass-through accessors ---------------------------------------------------------

#define ZK_PASS(call, fallback) (handle_ ? (call) : (fallback))

// The accessors below call the engine only when handle_ is set and return the fallback otherwise;
// isContentOpen is not consulted.
int64_t XDRenderer::zknwrap_setPagingMode(int64_t mode) { return ZK_PASS(xsw_zknwrap_set_paging_mode(handle_, mode), kNotOpen); }
int64_t XDRenderer::zknwrap_getPagingMode(int64_t) { return ZK_PASS(xsw_zknwrap_get_paging_mode(handle_), kNotOpen); }
int64_t XDRenderer::zknwrap_switchCoreEngineToLeftPage() {
  return ZK_PASS(xsw_zknwrap_switch_core_engine_to_left_page(handle_), kNotOpen);
}
int64_t XDRenderer::zknwrap_switchCoreEngineToRightPage() {
  return ZK_PASS(xsw_zknwrap_switch_core_engine_to_right_page(handle_), kNotOpen);
}
int64_t XDRenderer::zknwrap_switchCoreEngineFirstPage() {
  return ZK_PASS(xsw_zknwrap_switch_core_engine_first_page(handle_), kNotOpen);
}
int64_t XDRenderer::zknwrap_switchCoreEngineSecondPage() {
  return ZK_PASS(xsw_zknwrap_switch_core_engine_second_page(handle_), kNotOpen);
}
// Fractions are cut towards zero: (10.9, -3.9) reaches the engine as (10, -3).
int64_t XDRenderer::zknwrap_switchCoreEngineUseAppCoordinates(platform::Point p) {
  return ZK_PASS(xsw_zknwrap_switch_core_engine_use_app_coordinates(handle_, int64_t(p.x), int64_t(p.y)), kNotOpen);
}
int64_t XDRenderer::zknwrap_getCurrentPagePercent() {
  return ZK_PASS(xsw_zknwrap_get_current_page_percent(handle_), kNotOpen);
}
int64_t XDRenderer::zknwrap_getBookMarkPercent(uint64_t position) {
  return ZK_PASS(xsw_zknwrap_get_book_mark_percent(handle_, position), kNotOpen);
}
int64_t XDRenderer::zknwrap_getBookMarkNombre(uint64_t position) {
  return ZK_PASS(xsw_zknwrap_get_book_mark_nombre(handle_, position), kNotOpen);
}
int64_t XDRenderer::zknwrap_movePage(int64_t mode, int64_t moveFlag, int64_t percent, uint64_t position) {
  return ZK_PASS(xsw_zknwrap_move_page(handle_, mode, moveFlag, percent, position), kNotOpen);
}
// The fallback is 0 because the result is unsigned: -9 would come out as a huge position.
uint64_t XDRenderer::zknwrap_getBookMark(int64_t side) { return ZK_PASS(xsw_zknwrap_get_book_mark(handle_, side), 0); }
int64_t XDRenderer::zknwrap_confirmBookMark(int64_t position) {
  return ZK_PASS(xsw_zknwrap_confirm_book_mark(handle_, uint64_t(position)), kNotOpen);
}
const uint8_t* XDRenderer::zknwrap_getSinglePageImagePtr() {
  return ZK_PASS(xsw_zknwrap_get_single_page_image_ptr(handle_), nullptr);
}
const uint8_t* XDRenderer::zknwrap_getRightPageImagePtr() {
  return ZK_PASS(xsw_zknwrap_get_right_page_image_ptr(handle_), nullptr);
}
const uint8_t* XDRenderer::zknwrap_getLeftPageImagePtr() {
  return ZK_PASS(xsw_zknwrap_get_left_page_image_ptr(handle_), nullptr);
}
// The sizes travel as 32-bit values.
int64_t XDRenderer::zknwrap_getSinglePageImageSize() {
  // A size of 2147483648 turns negative here, and privateFunc_copyImageBuffer then refuses it.
  return ZK_PASS(int32_t(xsw_zknwrap_get_single_page_image_size(handle_)), kNotOpen);
}
int64_t XDRenderer::zknwrap_getRightPageImageSize() {
  return ZK_PASS(int32_t(xsw_zknwrap_get_right_page_image_size(handle_)), kNotOpen);
}
int64_t XDRenderer::zknwrap_getLeftPageImageSize() {
  return ZK_PASS(int32_t(xsw_zknwrap_get_left_page_image_size(handle_)), kNotOpen);
}
int64_t XDRenderer::zknwrap_getSinglePageImageWidth() {
  return ZK_PASS(xsw_zknwrap_get_single_page_image_width(handle_), kNotOpen);
}
int64_t XDRenderer::zknwrap_getSinglePageImageHeight() {
  return ZK_PASS(xsw_zknwrap_get_single_page_image_height(handle_), kNotOpen);
}
int64_t XDRenderer::zknwrap_getRightPageImageWidth() {
  return ZK_PASS(xsw_zknwrap_get_right_page_image_width(handle_), kNotOpen);
}
int64_t XDRenderer::zknwrap_getRightPageImageHeight() {
  return ZK_PASS(xsw_zknwrap_get_right_page_image_height(handle_), kNotOpen);
}
int64_t XDRenderer::zknwrap_getLeftPageImageWidth() {
  return ZK_PASS(xsw_zknwrap_get_left_page_image_width(handle_), kNotOpen);
}
int64_t XDRenderer::zknwrap_getLeftPageImageHeight() {
  return ZK_PASS(xsw_zknwrap_get_left_page_image_height(handle_), kNotOpen);
}
// Each value is cut by itself: x 10.6 with width 20.6 is sent as 10 and 20, so the right edge is
// 30 and not 31.
int64_t XDRenderer::zknwrap_setSinglePageDisplayRegion(const platform::Rect& r) {
  return ZK_PASS(int32_t(xsw_zknwrap_set_single_page_display_region(handle_, int64_t(r.origin.x), int64_t(r.origin.y),
                                                                    int64_t(r.size.width), int64_t(r.size.height))),
                 kNotOpen);
}
int64_t XDRenderer::zknwrap_setRightPageDisplayRegion(const platform::Rect& r) {
  return ZK_PASS(int32_t(xsw_zknwrap_set_right_page_display_region(handle_, int64_t(r.origin.x), int64_t(r.origin.y),
                                                                   int64_t(r.size.width), int64_t(r.size.height))),
                 kNotOpen);
}
int64_t XDRenderer::zknwrap_setLeftPageDisplayRegion(const platform::Rect& r) {
  return ZK_PASS(int32_t(xsw_zknwrap_set_left_page_display_region(handle_, int64_t(r.origin.x), int64_t(r.origin.y),
                                                                  int64_t(r.size.width), int64_t(r.size.height))),
                 kNotOpen);
}

// The caller's size must equal the engine's exactly; a larger buffer is refused with -1, as a null
// pointer is.
int64_t XDRenderer::privateFunc_copyImageBuffer(void* destination, int64_t size, const void* source,
                                                int64_t sourceSize) {
  // Without the sign test two equal negative sizes would pass and become a huge count for memcpy.
  if (sourceSize < 0 || size != sourceSize || !destination || !source) return -1;
  std::memcpy(destination, source, size_t(sourceSize));
  return 0;
}

// The handle is tested here so that closed content gives -9; the copy alone would answer -1 for
// the null pointer.
int64_t XDRenderer::zknwrap_getSinglePageImage(void* buffer, int64_t size) {
  if (!handle_) return kNotOpen;
  return privateFunc_copyImageBuffer(buffer, size, zknwrap_getSinglePageImagePtr(), zknwrap_getSinglePageImageSize());
}
int64_t XDRenderer::zknwrap_getRightPageImage(void* buffer, int64_t size) {
  if (!handle_) return kNotOpen;
  return privateFunc_copyImageBuffer(buffer, size, zknwrap_getRightPageImagePtr(), zknwrap_getRightPageImageSize());
}
int64_t XDRenderer::zknwrap_getLeftPageImage(void* buffer, int64_t size) {
  if (!handle_) return kNotOpen;
  return privateFunc_copyImageBuffer(buffer, size, zknwrap_getLeftPageImagePtr(), zknwrap_getLeftPageImageSize());
}

int64_t XDRenderer::zknwrap_getSingleNombre() { return ZK_PASS(xsw_zknwrap_get_single_nombre(handle_), kNotOpen); }
int64_t XDRenderer::zknwrap_getRightNombre() { return ZK_PASS(xsw_zknwrap_get_right_nombre(handle_), kNotOpen); }
int64_t XDRenderer::zknwrap_getLeftNombre() { return ZK_PASS(xsw_zknwrap_get_left_nombre(handle_), kNotOpen); }
int64_t XDRenderer::zknwrap_getSingleNombreMax() { return ZK_PASS(xsw_zknwrap_get_single_nombre_max(handle_), kNotOpen); }
int64_t XDRenderer::zknwrap_getRightNombreMax() { return ZK_PASS(xsw_zknwrap_get_right_nombre_max(handle_), kNotOpen); }
int64_t XDRenderer::zknwrap_getLeftNombreMax() { return ZK_PASS(xsw_zknwrap_get_left_nombre_max(handle_), kNotOpen); }
const char32_t* XDRenderer::zknwrap_getSinglePageHashira() {
  return ZK_PASS(xsw_zknwrap_get_single_page_hashira(handle_), nullptr);
}
const char32_t* XDRenderer::zknwrap_getRightPageHashira() {
  return ZK_PASS(xsw_zknwrap_get_right_page_hashira(handle_), nullptr);
}
const char32_t* XDRenderer::zknwrap_getLeftPageHashira() {
  return ZK_PASS(xsw_zknwrap_get_left_page_hashira(handle_), nullptr);
}

#undef ZK_PASS

// The error is written only on failure: -1 for no string, -5 for an empty one. On success it keeps
// the value the caller put there.
QString XDRenderer::hashiraText(const char32_t* head, qint64* error) {
  if (head && head[0]) return xsw_wstr_to_string(head);
  *error = head ? -5 : -1;
  return QString(QLatin1String(""));
}

QString XDRenderer::zknwrap_getSinglePageHashira_Mac(qint64* error) {
  if (!error || !handle_) return QString(QLatin1String(""));
  return hashiraText(zknwrap_getSinglePageHashira(), error);
}
QString XDRenderer::zknwrap_getRightPageHashira_Mac(qint64* error) {
  if (!error || !handle_) return QString(QLatin1String(""));
  return hashiraText(zknwrap_getRightPageHashira(), error);
}
QString XDRenderer::zknwrap_getLeftPageHashira_Mac(qint64* error) {
  if (!error || !handle_) return QString(QLatin1String(""));
  return hashiraText(zknwrap_getLeftPageHashira(), error);
}
