// The renderer facade: the one object through which the text reader's side
// reads a reflowable book. It turns the application's values into calls of
// the binding's entry points, keeps the page table that counting builds and
// reports every failure to its delegate.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <memory>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Geometry.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/binding/TextSearch.h"
#include "renderer/binding/XswEntryPoints.h"
#include "renderer/binding/XswLinks.h"
#include "renderer/facade/MetaReaders.h"
#include "renderer/facade/RendererText.h"

namespace platform {
class GraphicsContext;
}

inline const QString XDRendererErrorDomain = QStringLiteral("XDRendererErrorDomain");

// The facade's own failure codes beside the binding's.
enum XDRendererErrorCode : qint64 {
  XDRendererOpenFailed = 12039999,
  XDRendererNoBuffer = 1,
  XDRendererNoContext = 3,
  XDRendererUnparsed = 12999999,
};

class XDDisplayBookInfo {
 public:
  QString title, author, publisher;
};

// The process-wide sub-font name the host's character drawing uses.
class XDDepend {
 public:
  static XDDepend& getInstance();
  QString SubFont() const;
  void setSubFont(const QString& name);

 private:
  XDDepend() = default;
};

class XDRendererDelegate {
 public:
  virtual ~XDRendererDelegate() = default;
  virtual void FinishPageCount(qint64 pages) = 0;
  virtual void setLoadingState(int32_t state) = 0;
  virtual void setPageSize(platform::Size size) = 0;
  virtual void setFontScale(double scale) = 0;
  virtual void errorOccor(const platform::Error& error) = 0;
  virtual void progressPageCount(qint64 percent) = 0;
};

using XDPageTable = std::vector<std::shared_ptr<XDPageMetaXMLParser>>;

// n + 1 zeroed characters for a document of n; empty when it cannot be had
// (documents past 2^30 characters are not fetched).
std::u32string wideDocumentBuffer(uint64_t n);

// A search hit's rectangles over the pages it covers, each with its page.
class XDXmdfSelectCharRect : public XDSelectCharResult {
 public:
  std::vector<int32_t> mPageIndexList;
};

// A link hit of the binding and the picture bytes its record points into.
struct XDLinkHit {
  std::unique_ptr<_LinkInfo> info;
  std::vector<uint8_t> image;
};

class XDRenderer : public std::enable_shared_from_this<XDRenderer> {
 public:
  // Engine start and shutdown.
  static void initialize();
  static void finalize();
  static QByteArray getXMDFLibVersion();
  // Also a facade when the open failed: `error` then holds the first error.
  static std::shared_ptr<XDRenderer> rendererWithPath(const QString& path, const QString& tempPath,
                                                      platform::Error* error);

  XDRenderer() = default;
  ~XDRenderer();
  XDRenderer(const XDRenderer&) = delete;
  XDRenderer& operator=(const XDRenderer&) = delete;

  void terminate();
  bool isContentOpen() const { return handle_ != nullptr; }
  int32_t bookFormat() const { return format_; }
  std::shared_ptr<XDBookInfo> bookInfo();
  std::shared_ptr<XDDisplayBookInfo> displayBookInfo();
  std::shared_ptr<XDBookMetaXMLParser> getBookMeta();

  // Runs every step; false when no book is open or a step failed (each
  // failure reported once).
  bool setLayoutInfo(platform::Size pageSize, double fontScale, int32_t binding, const XDCustomMargin* margin,
                     int32_t direction = 0);
  // Starts the page count and returns at once: the count runs in short
  // slices on the main loop (loading state 2 meanwhile), so pages can be
  // shown and turned while it goes on; progress and the end reach the
  // delegate from the slices. A new count, a new layout or terminate
  // cancels the one in progress.
  void countPage();
  bool isCounting() const { return count_ != nullptr; }
  void setErrorCode(int64_t code);

  void setUserFont(const QString& mainFont, const QString& subFont);
  void setTextColor_xdrender(const uint8_t* rgb);
  void setBackGroundColor_xdrender(const uint8_t* rgb);
  void setMarkerColor_xdrender(const uint8_t* rgba);
  void setCharPitchRate(uint16_t rate);
  void setLinePitchRate(uint16_t rate);
  void setBackGroundImage(const QString& path);

  double fontScale() const { return fontScale_; }
  platform::Size pageSize() const { return pageSize_; }
  XDRendererDelegate* delegate() const { return delegate_; }
  void setDelegate(XDRendererDelegate* d) { delegate_ = d; }
  QString mainFontName() const;
  QString subFontName() const;
  QString bgImagePath() const;
  uint16_t charPitchRate() const { return charPitchRate_; }
  uint16_t linePitchRate() const { return linePitchRate_; }
  int32_t bookBinding() const { return bookBinding_; }
  int32_t bookDirection() const { return bookDirection_; }
  const platform::Error& error() const { return error_; }
  uint64_t imageFileSize() const { return imageFileSize_; }
  std::shared_ptr<XDPageTable> pageArry() const;
  void setPageArry(std::shared_ptr<XDPageTable> table);
  size_t pageCount() const;

  // Page-table queries.
  int32_t pageIndexAtCharactorIndex(int64_t position);
  int64_t charactorIndexAtPageIndex(int32_t index);
  int64_t charactorIndexStartAtPageIndex(int32_t index);
  bool isLoadedPage(int32_t index);
  bool isNombreDrawable(int32_t) { return true; }
  int32_t isNombreAtPageIndex(int32_t index);
  std::optional<std::vector<XDMarkerInfo>> getMarkerInfo(int32_t index);
  std::optional<std::vector<XDMarkerInfo>> GetMarkerInfoAtPageIndex(int32_t index) { return getMarkerInfo(index); }
  std::shared_ptr<XDPageCompulsionInfo> getPageCompulsionInfo(int32_t index);

  // Markers. Each change refreshes the page record at the index; a delete
  // also the neighbouring pages that showed the removed marker.
  bool setMarker(int32_t index, platform::Point start, platform::Point now);
  uint16_t checkArroundMarker(int32_t index, platform::Point start, platform::Point now);
  // The forms with offset corrections (1 snaps the start or the end to the
  // page's first or last character); the plain forms pass 0 and 0.
  bool setMarker(int32_t index, platform::Point start, platform::Point now, uint16_t startCorrect,
                 uint16_t endCorrect);
  uint16_t checkArroundMarker(int32_t index, platform::Point start, platform::Point now, uint16_t startCorrect,
                              uint16_t endCorrect);
  // Also refreshes the neighbouring pages the join reached.
  bool connectMarker(int32_t index, platform::Point start, platform::Point now, uint16_t startCorrect,
                     uint16_t endCorrect, int32_t type);
  bool editMarker(int32_t index, platform::Point point, uint16_t startCorrect, uint16_t endCorrect,
                  uint16_t* connect);
  bool checkMarkerStartEdit(int32_t index, platform::Point point);
  bool checkMarkerEndEdit(int32_t index, platform::Point point);
  bool editMarker(int32_t index, platform::Point point, uint16_t* connect);
  bool connectEditMarker(int32_t index, platform::Point point, int32_t type);
  bool markerEditEnd();
  bool deleteMarker(int32_t index, platform::Point point);
  // The binding's markers become exactly these (no bookmarks).
  bool setMarkerList(const std::vector<XDMarkerInfo>& markers);
  // Every stored marker, comments cut at 30 characters, offsetVal the
  // position of its start; none when there are none.
  std::optional<std::vector<XDMarkerInfo>> getMarkerList();
  // Joins the drag's range with the markers the type names (1 before, 2
  // after, 3 both).
  bool connectMarker(int32_t index, platform::Point start, platform::Point now, int32_t type);
  // The hit test's count of markers under the point; 0 on failure.
  uint64_t tapToPageMarker(int32_t index, platform::Point point);
  // The page holding the marker's start; -1 when it cannot be placed.
  int32_t pageIndexAtMarker(const XDMarkerInfo& marker);
  // Fills the record from the marker (nothing without one); 0.
  static int64_t createMarkerInfoForMarkInfo(_MarkerInfo* record, const XDMarkerInfo* marker);
  // After a join: the pages the type may have reached (index -1, index + 1)
  // are compared with their records, and the changed markers' pages
  // refreshed outwards from index.
  void updateConnectResult(int32_t index, int32_t type);
  // The keys of the markers of before that after does not list unchanged.
  static std::vector<uint64_t> getUniqueKeyOfPageMetaDiff(const XDPageMetaXMLParser& before,
                                                          const XDPageMetaXMLParser& after);
  // Refreshes the pages next to index, in one direction, up to the first
  // that shows none of the keys.
  void updateMarkerInfoOfUniquKey(const std::vector<uint64_t>& keys, int32_t index, bool forward);
  std::shared_ptr<XDPageMetaXMLParser> getPageMeta(const char32_t* position);
  std::shared_ptr<XDPageMetaXMLParser> getTopPageMeta();
  std::optional<std::vector<XDBookIndex>> indexList();
  bool renderAtPageIndex(int64_t index, platform::GraphicsContext* context);

  // Pass-through accessors; on a facade that is not open they answer -9,
  // null or an empty string.
  int64_t zknwrap_setPagingMode(int64_t mode);
  int64_t zknwrap_getPagingMode(int64_t unused);
  int64_t zknwrap_switchCoreEngineToLeftPage();
  int64_t zknwrap_switchCoreEngineToRightPage();
  int64_t zknwrap_switchCoreEngineFirstPage();
  int64_t zknwrap_switchCoreEngineSecondPage();
  int64_t zknwrap_switchCoreEngineUseAppCoordinates(platform::Point point);
  int64_t zknwrap_getCurrentPagePercent();
  int64_t zknwrap_getBookMarkPercent(uint64_t position);
  int64_t zknwrap_getBookMarkNombre(uint64_t position);
  int64_t zknwrap_movePage(int64_t mode, int64_t moveFlag, int64_t percent, uint64_t position);
  uint64_t zknwrap_getBookMark(int64_t side);
  int64_t zknwrap_confirmBookMark(int64_t position);
  const uint8_t* zknwrap_getSinglePageImagePtr();
  const uint8_t* zknwrap_getRightPageImagePtr();
  const uint8_t* zknwrap_getLeftPageImagePtr();
  int64_t zknwrap_getSinglePageImageSize();
  int64_t zknwrap_getRightPageImageSize();
  int64_t zknwrap_getLeftPageImageSize();
  int64_t zknwrap_getSinglePageImageWidth();
  int64_t zknwrap_getSinglePageImageHeight();
  int64_t zknwrap_getRightPageImageWidth();
  int64_t zknwrap_getRightPageImageHeight();
  int64_t zknwrap_getLeftPageImageWidth();
  int64_t zknwrap_getLeftPageImageHeight();
  int64_t zknwrap_setSinglePageDisplayRegion(const platform::Rect& region);
  int64_t zknwrap_setRightPageDisplayRegion(const platform::Rect& region);
  int64_t zknwrap_setLeftPageDisplayRegion(const platform::Rect& region);
  int64_t zknwrap_getSinglePageImage(void* buffer, int64_t size);
  int64_t zknwrap_getRightPageImage(void* buffer, int64_t size);
  int64_t zknwrap_getLeftPageImage(void* buffer, int64_t size);
  int64_t zknwrap_getSingleNombre();
  int64_t zknwrap_getRightNombre();
  int64_t zknwrap_getLeftNombre();
  int64_t zknwrap_getSingleNombreMax();
  int64_t zknwrap_getRightNombreMax();
  int64_t zknwrap_getLeftNombreMax();
  const char32_t* zknwrap_getSinglePageHashira();
  const char32_t* zknwrap_getRightPageHashira();
  const char32_t* zknwrap_getLeftPageHashira();
  QString zknwrap_getSinglePageHashira_Mac(qint64* error);
  QString zknwrap_getRightPageHashira_Mac(qint64* error);
  QString zknwrap_getLeftPageHashira_Mac(qint64* error);

  // Selection, search, taps and links. Points and rectangles are pixels of
  // the page bitmap; a page index makes that page current first. On a
  // facade without a book each answers nil and calls nothing.
  std::shared_ptr<XDSelectCharResult> getSelectCharRectangle(int64_t index, const platform::Point& start,
                                                             const platform::Point& now);
  std::shared_ptr<XDSelectCharResult> getSelectCharRectangle(int64_t index, const platform::Point& start,
                                                             const platform::Point& now, uint16_t startCorrect,
                                                             uint16_t endCorrect);
  std::optional<QString> getSelectChar(int64_t index, const std::vector<platform::Rect>& rects);
  int64_t startSearchText(const QString& text);
  int64_t endSearchText();
  int64_t getSearchTextCurrentResult(_SearchTextResultInfo* hit);
  int64_t moveSearchTextCurrentAfter(uint8_t* found);
  std::shared_ptr<XDSearchResult> getSearchResultStart(int64_t index, const QString& text);
  std::shared_ptr<XDSearchResult> getSearchResultNext();
  void getSearchResultEnd();
  static std::shared_ptr<XDSearchResult> convertToSearchResult(const _SearchTextResultInfo& hit);
  std::shared_ptr<XDXmdfSelectCharRect> getSearchCharRectangle(const XDSearchResult& result);
  std::shared_ptr<XDXmdfSelectCharRect> getSearchTextRectangle(const _SearchTextResultInfo& hit);
  static void AppendingSelectCharRect(XDXmdfSelectCharRect& target, XDSelectCharResult& source, int32_t page);
  std::optional<XDLinkHit> getLinkInfo(int64_t index, const platform::Point& point);
  std::shared_ptr<XDTapResult> tapToPage(int64_t index, const platform::Point& point);
  // The same in view coordinates over the shown pages (paging mode); error
  // receives the entry point's result (-9 without a book).
  std::shared_ptr<XDTapResult> zknwrap_getLinkInfo_Mac(platform::Point point, qint64 magnification, qint64* error);
  std::optional<std::vector<platform::Rect>> zknwrap_getSelectRectangleInfo_Mac(platform::Point start,
                                                                               platform::Point end,
                                                                               qint64 magnification,
                                                                               qint64* error);
  // The latest drag again with marker data: its neighbourhood flags, and
  // its text (empty when there is none).
  qint64 zknwrap_makeMarkerUseLatestSelectRectangle(quint16* flags);
  QString zknwrap_getStringUseLatestSelectRectangle();
  qint64 zknwrap_powerOnMarkerUseLatestSelectRectangle(quint16 mode);

  static int64_t privateFunc_copyImageBuffer(void* destination, int64_t size, const void* source,
                                             int64_t sourceSize);

 private:
  struct CountRun;
  void initWithPath(const QString& path, platform::Error* error);
  void scheduleCountSlice();
  void countSlice(uint64_t generation);
  void cancelCount();
  void forward(void (XDRendererDelegate::*call)(qint64), qint64 value);
  // Calls the entry point under the engine lock; a failure is reported.
  template <class F>
  bool engineStep(F&& call) {
    int64_t result;
    {
      std::lock_guard engine(vpCapiHandleForLock_);
      result = call();
    }
    if (result != 0) setErrorCode(result);
    return result == 0;
  }
  // Parses a fetched document into `into`; a document that does not parse
  // is reported.
  template <class P>
  bool parseInto(P& into, const std::u32string& xml) {
    if (into.parseWithXMLString(xsw_wstr_to_string(xml.c_str()))) return true;
    setErrorCode(XDRendererUnparsed);
    return false;
  }
  // The two-call fetch of a wide document (its length first), parsed into a
  // new P; null, and reported, on any failure.
  template <class P, class F>
  std::shared_ptr<P> fetchDocument(F&& fetch) {
    uint64_t n = 0;
    if (!engineStep([&] { return fetch(nullptr, &n); })) return nullptr;
    std::u32string xml = wideDocumentBuffer(n);
    if (xml.empty()) {
      setErrorCode(XDRendererNoBuffer);
      return nullptr;
    }
    if (!engineStep([&] { return fetch(xml.data(), &n); })) return nullptr;
    auto parsed = std::make_shared<P>();
    return parseInto(*parsed, xml) ? parsed : nullptr;
  }
  std::shared_ptr<XDPageMetaXMLParser> pageAt(int32_t index) const;
  // The page's meta after it was made current; null (reported) on failure.
  std::shared_ptr<XDPageMetaXMLParser> freshPageMeta(int32_t index);
  // Makes the page current, runs the marker call and refreshes the page's
  // record; false (reported) when a step fails.
  template <class F>
  bool changeOnPage(int32_t index, F&& call, std::shared_ptr<XDPageMetaXMLParser>* meta = nullptr);
  bool moveToPage(int32_t index);
  // The position the binding gives the marker's start, through record.
  std::optional<uint64_t> markerPosition(const XDMarkerInfo& marker, _MarkerInfo& record);
  uint16_t answerOnPage(int32_t index, const std::function<int64_t(uint16_t*)>& call, uint16_t preset);
  QString hashiraText(const char32_t* head, qint64* error);

  double fontScale_ = 0;
  platform::Size pageSize_;
  XDRendererDelegate* delegate_ = nullptr;
  std::shared_ptr<XDPageTable> pageArry_;
  platform::Error error_;
  int32_t format_ = 6;
  uint64_t imageFileSize_ = 0;
  XswHandle handle_ = nullptr;
  QString mainFontName_, subFontName_;
  uint8_t fontColor_[3] = {}, bgColor_[3] = {}, markerColor_[4] = {};
  uint16_t charPitchRate_ = 0, linePitchRate_ = 0;
  QString bgImagePath_;
  int32_t bookBinding_ = 0, bookDirection_ = 0;
  std::optional<std::vector<XDBookIndex>> savedIndexList_;
  // The count in progress, if any; a slice of an older generation is stale.
  std::unique_ptr<CountRun> count_;
  uint64_t countGeneration_ = 0;
  // Outermost first: whole multi-step operations, the page table, single
  // entry-point calls.
  mutable std::recursive_mutex ownLock_, pageArryForLock_, vpCapiHandleForLock_;
  mutable std::mutex fieldLock_;
};
