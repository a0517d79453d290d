// The renderer the text reader drives: it owns one facade, is its delegate,
// adds the user's margins to every layout and counts the pages after it.
#pragma once

#include <memory>

#include "renderer/XmdfRenderer.h"
#include "renderer/facade/XDRenderer.h"

// Calls come down from the reader through XmdfRenderer, and reports come up from the facade
// through XDRendererDelegate. Values such as the page count, font scale and page size are
// therefore copies of what the facade last reported, not answers computed on request. Objects are
// made by rendererWithReader(), which fills in the facade that the forwarding methods dereference
// without a check.
class XmdfBookRenderer final : public XmdfRenderer, public XDRendererDelegate {
 public:
  // Starts the engine once, then installs the maker that makes these.
  static void installRendererMaker();
  // Also a renderer when the book did not open: `error` then says why.
  static std::shared_ptr<XmdfBookRenderer> rendererWithReader(const std::shared_ptr<Reader>& reader,
                                                              platform::Error* error);
  // Detaches this object from the facade, which holds only a raw pointer to it.
  ~XmdfBookRenderer() override;

  // The reference does not extend the facade's life. A caller must keep this renderer, or a shared
  // pointer to the facade, for as long as it uses the reference.
  XDRenderer& facade() { return *xdRenderer_; }
  // Stays 0 until a first count finishes. During a recount it still shows the previous total,
  // because only FinishPageCount() writes it.
  qint32 maxPage() const { return maxPage_; }
  // Holds the scale the facade reported through setFontScale(). The value passed to the
  // five-argument pageSize() is not stored here directly.
  double fontScale() const { return fontScale_; }
  // Reads the last reported size and lays nothing out; the overload with arguments is the one that
  // performs a layout.
  platform::Size pageSize() const { return pageSize_; }
  qint32 loadingState() const { return loadingState_; }
  RendererDelegate* delegate() const { return delegate_; }
  // An error remains here until another replaces it, as nothing in this class resets it. A
  // non-null value can therefore date from the opening or from an earlier call, and does not prove
  // that the latest call failed.
  platform::Error lastError() const override { return lastError_; }
  // Gives a default-constructed size whatever was passed to setViewSize(), which discards its
  // argument.
  platform::Size getViewSize() const { return {}; }
  platform::Size originalSizeAtPageIndex(qint64) const { return {}; }
  // Answers -1 without searching. Text search that reaches the facade goes through
  // getSearchResultStart() and the calls that follow it.
  qint32 searchText(const QString&, qint32) const { return -1; }
  std::shared_ptr<XDDisplayBookInfo> displayBookInfo() { return xdRenderer_->displayBookInfo(); }
  qint32 bookFormat() const { return xdRenderer_->bookFormat(); }
  // Returns true whatever the path, so the result cannot be used to learn whether an image was
  // loaded.
  bool setBackGroundImage(const QString& path);

  // The facade's page-index calls, forwarded unchanged.
  qint32 pageIndexAtCharactorIndex(qint64 position) { return xdRenderer_->pageIndexAtCharactorIndex(position); }
  qint64 charactorIndexAtPageIndex(qint32 index) { return xdRenderer_->charactorIndexAtPageIndex(index); }
  bool isLoadedPage(qint32 index) { return xdRenderer_->isLoadedPage(index); }
  bool isNombreDrawable(qint32 index) { return xdRenderer_->isNombreDrawable(index); }
  // The index keeps its 64 bits here, unlike in the marker calls below, which cut it to 32 bits
  // before forwarding.
  bool renderAtPageIndex(qint64 index, platform::GraphicsContext* context) {
    return xdRenderer_->renderAtPageIndex(index, context);
  }
  bool setMarker(qint64 index, platform::Point start, platform::Point now) {
    return xdRenderer_->setMarker(qint32(index), start, now);
  }
  // The two corrections are handed on untouched. The shorter overload calls a separate facade
  // overload and does not fill in zeros itself.
  bool setMarker(qint64 index, platform::Point start, platform::Point now, quint16 startCorrect, quint16 endCorrect) {
    return xdRenderer_->setMarker(qint32(index), start, now, startCorrect, endCorrect);
  }
  bool connectMarker(qint64 index, platform::Point start, platform::Point now, qint32 type) {
    return xdRenderer_->connectMarker(qint32(index), start, now, type);
  }
  bool connectMarker(qint64 index, platform::Point start, platform::Point now, quint16 startCorrect,
                     quint16 endCorrect, qint32 type) {
    return xdRenderer_->connectMarker(qint32(index), start, now, startCorrect, endCorrect, type);
  }
  std::shared_ptr<XDSelectCharResult> getSelectCharRectangle(qint64 index, const platform::Point& start,
                                                             const platform::Point& now) {
    return xdRenderer_->getSelectCharRectangle(index, start, now);
  }
  std::shared_ptr<XDSelectCharResult> getSelectCharRectangle(qint64 index, const platform::Point& start,
                                                             const platform::Point& now, quint16 startCorrect,
                                                             quint16 endCorrect) {
    return xdRenderer_->getSelectCharRectangle(index, start, now, startCorrect, endCorrect);
  }
  std::optional<QString> getSelectChar(qint64 index, const std::vector<platform::Rect>& rects) {
    return xdRenderer_->getSelectChar(index, rects);
  }
  // Returns the result with its image bytes still in place, in contrast to toucheToPage(). The
  // caller can release them early through showImageView().
  std::shared_ptr<XDTapResult> tapToPage(qint64 index, const platform::Point& point) {
    return xdRenderer_->tapToPage(index, point);
  }
  // A tap on a page: 0 without a result, 1 for one without image bytes,
  // 2 for one with them (freed here). The rectangle is never written.
  qint32 toucheToPage(qint64 index, const platform::Point& point, platform::Rect* hilite);
  // Frees the result's image bytes; shows nothing.
  static void showImageView(const std::shared_ptr<XDTapResult>& result) {
    // The bytes belong to the shared result, so other holders of the same pointer lose them as
    // well. A null result is ignored.
    if (result) result->imageData.clear();
  }
  // Calls that answer a fixed value and reach no facade.
  bool clipRenderAtPageIndex(qint64, const QVariant&, quint32, const platform::Rect&, platform::GraphicsContext*,
                             platform::Size) const {
    return false;
  }
  qint32 searchNext(const QString&, qint32) const { return -1; }
  qint32 searchPrev(const QString&, qint32) const { return -1; }
  void cancelSearch() const {}
  // Both origin calls return an invalid QVariant, so callers should test isValid() before
  // converting it.
  QVariant getOriginData(const QVariant&) const { return {}; }
  QVariant getOriginalThumbnail() const { return {}; }
  void setViewSize(platform::Size) const {}

  // XDRendererDelegate
  void FinishPageCount(qint64 pages) override;
  // These three setters only record what the facade reports. The outer delegate is not notified,
  // so a caller learns of a change by reading the matching getter.
  void setLoadingState(int32_t state) override { loadingState_ = state; }
  void setPageSize(platform::Size size) override { pageSize_ = size; }
  void setFontScale(double scale) override { fontScale_ = scale; }
  // Keeps the error for lastError() without forwarding it.
  void errorOccor(const platform::Error& error) override;
  void progressPageCount(qint64 percent) override;

  // XmdfRenderer
  void setDelegate(RendererDelegate* delegate) override { delegate_ = delegate; }
  void setUserFont(const QString& mainFont, const QString& subPath) override;
  void setTextColor(const uint8_t* rgb) override;
  void setBackGroundColor(const uint8_t* rgb) override;
  void setMarkerColor(const uint8_t* rgba) override;
  bool setLinePitchRate(qint64 code) override;
  bool setCharPitchRate(qint64 code) override;
  // The `blank` argument is accepted to satisfy the interface and has no effect on the layout.
  bool pageSize(platform::Size pixels, double fontScale, qint32 binding, qint32 direction, qint32 blank) override;
  std::shared_ptr<XDBookInfo> bookInfo() override;
  std::shared_ptr<XDPageCompulsionInfo> getPageCompulsionInfo(qint64 pageIndex) override;
  std::optional<std::vector<XDBookIndex>> indexList() override;
  // Ends the facade's work but does not release it or detach the delegate; both are left to the
  // destructor.
  void terminate() override;

  // `offset` is signed here and unsigned in the facade, whereas the bookmark calls below already
  // use unsigned offsets. The conversion keeps the bits.
  qint64 zknwrap_movePage(qint64 viewMode, qint64 moveFlag, qint64 percent, qint64 offset) override;
  qint64 zknwrap_getCurrentPagePercent() override;
  quint64 zknwrap_getBookMark(qint64 slot) override;
  qint64 zknwrap_getBookMarkPercent(quint64 offset) override;
  qint64 zknwrap_getBookMarkNombre(quint64 offset) override;
  qint64 zknwrap_confirmBookMark(quint64 offset) override;
  qint64 zknwrap_getSingleNombre() override;
  qint64 zknwrap_getLeftNombre() override;
  qint64 zknwrap_getRightNombre() override;
  qint64 zknwrap_getSingleNombreMax() override;
  qint64 zknwrap_getLeftNombreMax() override;
  qint64 zknwrap_getRightNombreMax() override;
  qint64 zknwrap_getSinglePageImageSize() override;
  qint64 zknwrap_getLeftPageImageSize() override;
  qint64 zknwrap_getRightPageImageSize() override;
  // The caller provides the memory and `size` describes it; neither is examined here before the
  // facade receives them.
  qint64 zknwrap_getSinglePageImage(void* buffer, qint64 size) override;
  qint64 zknwrap_getLeftPageImage(void* buffer, qint64 size) override;
  qint64 zknwrap_getRightPageImage(void* buffer, qint64 size) override;
  // `code` is an output pointer for the facade; this class neither reads nor writes through it.
  QString zknwrap_getSinglePageHashira_Mac(qint64* code) override;
  QString zknwrap_getLeftPageHashira_Mac(qint64* code) override;
  QString zknwrap_getRightPageHashira_Mac(qint64* code) override;
  qint64 zknwrap_setSinglePageDisplayRegion(const platform::Rect& region) override;
  qint64 zknwrap_setLeftPageDisplayRegion(const platform::Rect& region) override;
  qint64 zknwrap_setRightPageDisplayRegion(const platform::Rect& region) override;
  qint64 zknwrap_switchCoreEngineToLeftPage() override;
  qint64 zknwrap_switchCoreEngineToRightPage() override;
  qint64 zknwrap_switchCoreEngineUseAppCoordinates(platform::Point point) override;

  // Links, selections, search and markers of the latest drag go to the facade.
  std::shared_ptr<XDTapResult> zknwrap_getLinkInfo_Mac(platform::Point point, qint64 magnification,
                                                       qint64* error) override;
  std::optional<std::vector<platform::Rect>> zknwrap_getSelectRectangleInfo_Mac(platform::Point start,
                                                                                platform::Point end,
                                                                                qint64 magnification,
                                                                                qint64* error) override;
  // Takes no coordinates because the selection it refers to is kept by the facade, not in this
  // class. A selection has to have been made there first.
  QString zknwrap_getStringUseLatestSelectRectangle() override {
    return xdRenderer_->zknwrap_getStringUseLatestSelectRectangle();
  }
  qint64 zknwrap_makeMarkerUseLatestSelectRectangle(quint16* flags) override;
  qint64 zknwrap_powerOnMarkerUseLatestSelectRectangle(quint16 mode) override {
    return xdRenderer_->zknwrap_powerOnMarkerUseLatestSelectRectangle(mode);
  }
  std::optional<std::vector<XDMarkerInfo>> GetMarkerInfoAtPageIndex(qint64 pageIndex) override;
  std::optional<std::vector<XDMarkerInfo>> getMarkerList() override { return xdRenderer_->getMarkerList(); }
  // Takes the whole list by const reference and reports the facade's own result, unlike the
  // setters here that return a fixed true.
  bool setMarkerList(const std::vector<XDMarkerInfo>& markers) override { return xdRenderer_->setMarkerList(markers); }
  qint32 pageIndexAtMarker(const XDMarkerInfo& marker) override { return xdRenderer_->pageIndexAtMarker(marker); }
  quint64 checkArroundMarker(qint64 pageIndex, platform::Point start, platform::Point now, quint16 startOffsetCorrect,
                             quint16 endOffsetCorrect) override;
  bool checkMarkerStartEdit(qint64 pageIndex, platform::Point point) override;
  bool checkMarkerEndEdit(qint64 pageIndex, platform::Point point) override;
  void markerEditEnd() override;
  bool editMarker(qint64 pageIndex, platform::Point point, quint16 startOffsetCorrect, quint16 endOffsetCorrect,
                  quint16* connect) override;
  // Leaves out the offset corrections and uses the facade's matching overload. `connect` is passed
  // through in both forms.
  bool editMarker(qint64 pageIndex, platform::Point point, quint16* connect) override;
  bool connectEditMarker(qint64 pageIndex, platform::Point point, qint64 type) override;
  bool deleteMarker(qint64 pageIndex, platform::Point point) override;
  std::shared_ptr<XDSearchResult> getSearchResultStart(qint64 pageIndex, const QString& text) override {
    return xdRenderer_->getSearchResultStart(pageIndex, text);
  }
  // Has no text or page argument: the search begun by getSearchResultStart() is remembered in the
  // facade. The order is therefore start, next as often as needed, then end.
  std::shared_ptr<XDSearchResult> getSearchResultNext() override { return xdRenderer_->getSearchResultNext(); }
  void getSearchResultEnd() override { xdRenderer_->getSearchResultEnd(); }
  std::shared_ptr<XDSelectCharResult> getSearchCharRectangle(const XDSearchResult& result) override {
    return xdRenderer_->getSearchCharRectangle(result);
  }

 private:
  // Leaves the facade pointer null, so an object is not usable until rendererWithReader() has
  // assigned it. Keeping this private prevents others from making such a half-built renderer.
  XmdfBookRenderer() = default;

  // Written by FinishPageCount() only; 0 means that no count has finished or that it found no
  // pages.
  qint32 maxPage_ = 0;
  double fontScale_ = 0;
  platform::Size pageSize_;
  // Assigned once during opening and kept until destruction, even after terminate(), so forwarding
  // methods still have an object to call.
  std::shared_ptr<XDRenderer> xdRenderer_;
  qint32 loadingState_ = 0;
  // Not owned. Whoever sets it must set it back to null before the delegate dies; the page-count
  // callbacks skip a null value.
  RendererDelegate* delegate_ = nullptr;
  // Filled from the facade after opening and by errorOccor() later on.
  platform::Error lastError_;
};
