#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Text.h"
#include "platform/ui/View.h"
#include "renderer/XmdfRenderer.h"
#include "textreader/ZKLiteralBookPageLayer.h"
#include "textreader/ZKLiteralBookPageLayerDelegate.h"
#include "textreader/ZKLiteralMarkerResults.h"
#include "textreader/ZKNLiteralPagePosition.h"

class FileReader;
class ZKBookMarker;
class ZKBookMarkerLayer;
class ZKLiteralBookmarkLayer;
class ZKNBook;
class ZKNZknxFile;

namespace platform {
class Menu;
}

inline const QString ZKLiteralMarkerDisplayChangedNotification =
    QStringLiteral("marker display changed notification");
inline const QString ZKLiteralMarkerColorChangedNotification =
    QStringLiteral("marker color changed notification");
// Posted by the view (the object) when the pages are counted and the
// numbers it shows are the real ones.
inline const QString ZKLiteralBookViewDidFinishPageCountNotification =
    QStringLiteral("literal book view did finish page count notification");

// Where a tap on the view falls.
enum ZKLiteralTapPart : uint64_t {
  ZKLiteralTapPartNone = 0,
  ZKLiteralTapPartPrevious = 1,
  ZKLiteralTapPartNext = 2,
  ZKLiteralTapPartBookmark = 3,
  ZKLiteralTapPartMarker = 4,
};

// A running head or page number as it is drawn on a page image: its text
// and the rectangle it takes in the image's pixels (y up).
struct ZKLiteralMarginText {
  QString text;
  platform::Rect rect;
  platform::TextAlignment alignment = platform::TextAlignment::Left;
};

// The page view of the text-book window: lays the book out through its
// renderer for the page size and the reader's settings, and shows the
// current position as one page or a spread of page layers. Positions run
// cover, body (paged by the renderer), addenda, link-jump page, copyright
// page; only the body is the renderer's.
class ZKLiteralBookView : public platform::View,
                          public RendererDelegate,
                          public ZKLiteralBookPageLayerDelegate {
  Q_OBJECT
 public:
  explicit ZKLiteralBookView(const platform::Rect& frame = {});
  ~ZKLiteralBookView() override;

  // --- Opening and settings ------------------------------------------------
  void openBook(std::shared_ptr<ZKNBook> book, std::shared_ptr<ZKNZknxFile> bookFile, const QString& path);
  // Lays the whole book out again for the page size and settings and keeps
  // the renderer on its page.
  void resumeRenderer();

  const std::shared_ptr<ZKNBook>& book() const { return book_; }
  const std::shared_ptr<ZKNZknxFile>& bookFile() const { return bookFile_; }
  const std::shared_ptr<FileReader>& xmdfReader() const { return xmdfReader_; }
  const std::shared_ptr<XmdfRenderer>& xmdfRenderer() const { return xmdfRenderer_; }
  int64_t rendererMoveResult() const { return rendererMoveResult_; }
  uint64_t positionChapter() const { return positionChapter_; }
  int32_t positionChapterIndex() const { return positionChapterIndex_; }
  int32_t positionPercent() const { return positionPercent_; }
  int32_t pageBinding() const { return pageBinding_; }
  bool isLeftStitch() const { return pageBinding_ == 1; }
  bool isDirectionHorizontal() const { return pageBinding_ == 1; }
  void setDirectionHorizontal(bool horizontal);
  bool canSetDirection();
  uint64_t layout() const { return layout_; }
  void setLayout(uint64_t layout);
  int32_t index() const { return index_; }
  int32_t count() const { return coverCount_ + bodyCount() + addendumCount_ + linkJumpCount_ + copyrightCount_; }
  int32_t coverCount() const { return coverCount_; }
  int32_t bodyCount() const { return 0; }
  int32_t addendumCount() const { return addendumCount_; }
  int32_t linkJumpCount() const { return linkJumpCount_; }
  int32_t copyrightCount() const { return copyrightCount_; }
  int32_t totalSteps() const { return totalSteps_; }
  platform::Point offset() const { return offset_; }
  float scale() const { return scale_; }
  // The stored scale, before the book is laid out.
  void setScale(float scale) { scale_ = scale; }
  bool isFit() const { return fit_; }
  void setFit(bool v) { fit_ = v; }
  bool isFullscreen() const { return fullscreen_; }
  void setFullscreen(bool v) { fullscreen_ = v; }
  bool ignoreMouseDown() const { return ignoreMouseDown_; }
  void setIgnoreMouseDown(bool v) { ignoreMouseDown_ = v; }
  bool editingMarkerMode() const { return editingMarkerMode_; }

  // The setters clamp: font size 0..6; margin, spacing and colour 0..2.
  uint64_t fontSizeIndex() const { return fontSizeIndex_; }
  void setFontSizeIndex(uint64_t v);
  int64_t marginIndex() const { return marginIndex_; }
  void setMarginIndex(int64_t v);
  int64_t lineSpaceIndex() const { return lineSpaceIndex_; }
  void setLineSpaceIndex(int64_t v);
  int64_t characterSpaceIndex() const { return characterSpaceIndex_; }
  void setCharacterSpaceIndex(int64_t v);
  int64_t colorIndex() const { return colorIndex_; }
  void setColorIndex(int64_t v);

  const std::shared_ptr<ZKNLiteralPagePosition>& bookmarkPosition() const { return bookmarkPosition_; }
  void setBookmarkPosition(std::shared_ptr<ZKNLiteralPagePosition> position);
  bool readEnd() const { return readEnd_; }
  void setReadEnd(bool v);
  const std::shared_ptr<platform::Layer>& brightnessLayer() const { return brightnessLayer_; }

  // Running heads and page numbers; made for the current screen on first use.
  const platform::Font& marginFont();
  void setMarginFont(std::nullopt_t) { marginFont_.reset(); }

  void updateRenderePageSizeWithLayout(uint64_t layout);
  void didEndLiveResize();

  int64_t rendererViewMode() const { return layout_ == 1 ? 1 : 0; }
  int64_t rendererMagnification() const;
  float fontSize() const;
  float screenScale() const;
  platform::Size pageSize() const;
  platform::Size scaledPageSize() const;
  platform::Size rendererPageSize() const { return scaledPageSize(); }
  platform::Rect rendererPageRect() const;
  platform::Rect rendererPageRectAtIndex(int32_t) const { return rendererPageRect(); }
  platform::Rect scaledRendererPageRect() const;
  platform::Rect scaledRendererPageRectAtIndex(int32_t) const { return scaledRendererPageRect(); }

  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

  // --- Positions and stepping ----------------------------------------------
  std::shared_ptr<ZKNLiteralPagePosition> position();
  std::shared_ptr<ZKNLiteralPagePosition> positionForBookmark();
  bool isPositionVisible(const ZKNLiteralPagePosition* position);
  std::shared_ptr<ZKNLiteralPagePosition> minPosition() const;
  void setPosition(const std::shared_ptr<ZKNLiteralPagePosition>& position);
  bool isCurrentPositionCopyright() const;
  // YES when the view moved.
  bool moveNextPosition();
  bool movePreviousPosition();
  bool shouldMoveNext() const { return false; }
  bool shouldMovePrevious() const { return false; }
  bool canMoveLeft() const { return true; }
  bool canMoveRight() const { return true; }

  int32_t stepWithPagePosition(const ZKNLiteralPagePosition* position);
  std::shared_ptr<ZKNLiteralPagePosition> pagePositionWithStep(int32_t step) const;

  // One numbering: cover 0, body pages the renderer's numbers 1..N, then
  // addenda, the link-jump page and the copyright page.
  int32_t currentDisplayPage();
  int32_t minDisplayPage();
  int32_t maxDisplayPage();
  int32_t displayPageWithPosition(const ZKNLiteralPagePosition* position);
  int32_t displayPageWithOffset(uint64_t offset);
  int32_t displayPageWithChapter(uint64_t chapter, int32_t chapterIndex);
  std::shared_ptr<ZKNLiteralPagePosition> pagePositionWithDisplayPage(int32_t page);

  // The first flat page index of a kind (cover, body, addenda, link jump,
  // copyright), -1 when the book has none.
  int32_t indexWithPageIndexChapter(uint64_t chapter) const;

  void setIndex(int32_t index) { setIndex(index, false); }
  void setIndex(int32_t index, bool animated);
  void setOffset(platform::Point offset) { offset_ = offset; }
  void setOffset(platform::Point offset, bool animated);
  void setIndex(int32_t index, platform::Point offset, bool animated);
  void setIndex(int32_t index, platform::Point offset, float scale, bool animated);

  bool acceptsFirstResponder() const override { return true; }
  void keyDown(const platform::Event& e) override;
  void mouseDown(const platform::Event& e) override;
  void rightMouseDown(const platform::Event& e) override;
  void mouseExited(const platform::Event& e) override;
  std::shared_ptr<platform::Menu> jumpMenu();

  // --- Page layout ---------------------------------------------------------
  void layoutPagesAnimated(bool animated);
  void updateAllPageLayers();
  void bouncePageLayersAnimated(bool animated);
  platform::Rect singlePageRect() const;
  platform::Rect leftPageRect() const;
  platform::Rect rightPageRect() const;
  platform::Rect pageRectAtIndex(int32_t) const { return {}; }

  // Null when there is none.
  std::optional<std::vector<std::shared_ptr<ZKLiteralBookPageLayer>>> visiblePageLayers() const;
  ZKLiteralBookPageLayer* visibleSinglePageLayer() const;
  ZKLiteralBookPageLayer* visibleSpreadLeftPageLayer() const;
  ZKLiteralBookPageLayer* visibleSpreadRightPageLayer() const;
  ZKLiteralBookPageLayer* visibleBodyPageLayerWithPercent(int32_t percent, bool spreadLeft) const;
  ZKLiteralBookPageLayer* visibleZknPageLayerWithChpater(uint64_t chapter, int32_t chapterIndex) const;
  ZKLiteralBookPageLayer* pageLayerWithIndex(int32_t index) const;
  ZKLiteralBookPageLayer* visiblePageLayerForBookmarkWithPosition(const ZKNLiteralPagePosition* position);

  ZKLiteralBookPageLayer* addPageLayerWithFrame(const platform::Rect& frame, uint64_t chapter, int32_t percent,
                                                int32_t chapterIndex, bool spreadLeft);
  void removePageLayer(ZKLiteralBookPageLayer* layer, bool animated);
  void removePageLayersFrom(int32_t from, int32_t to, bool animated);
  void removeAllPageLayers();

  platform::Point convertLayerPointFromRendererPoint(ZKLiteralBookPageLayer* pageLayer,
                                                     platform::Point rendererPoint) override;

  // --- Page images ---------------------------------------------------------
  platform::Image newBodySingeImage();
  platform::Image newBodySpreadLeftImage();
  platform::Image newBodySpreadRightImage();
  QByteArray readBodySingleImage();
  QByteArray readBodySpreadLeftImage();
  QByteArray readBodySpreadRightImage();
  void drawHashira(platform::GraphicsContext& context, platform::Size size, const platform::Rect& rect,
                   bool spreadLeft);
  void drawNombre(platform::GraphicsContext& context, platform::Size size, const platform::Rect& rect,
                  bool spreadLeft);
  QString hashiraString(bool spreadLeft);
  QString nombreString(bool spreadLeft);
  // Where the running head and the page number of a page go; none when the
  // page gets none (switched off, or the other page of the spread).
  std::optional<ZKLiteralMarginText> hashiraText(platform::Size size, const platform::Rect& rect, bool spreadLeft);
  std::optional<ZKLiteralMarginText> nombreText(platform::Size size, const platform::Rect& rect, bool spreadLeft);

  // --- Bookmark, read-end mark, preview, brightness -------------------------
  bool canSetBookmark() const;
  bool isBookmarkVisible();
  ZKLiteralBookmarkLayer* bookmarkLayer() const;
  bool isBookmarkTransparent() const;
  void setBookmarkTransparent(bool transparent, bool animated);
  void removeBookmarkInAllPageLayersAnimated(bool animated);
  void updateBookmarkImage();
  platform::Image newBookmarkImage() const;
  platform::Image newReadEndImageWithDate(const QString& date, int64_t index) const;
  // The read-end picture with the date written on it; none without a picture.
  static platform::Image readEndImageWithDate(const platform::Image& picture, const QString& date);
  // Where a date of that width starts: centred in a 100-point band 24 from
  // the left edge.
  static double readEndDateX(double dateWidth);
  int64_t readEndNumber() const { return 0; }
  bool isImagePreviewing() const;
  void startImagePreviewWithImageData(const QByteArray& data, bool animated);
  void endImagePreviewAnimated(bool animated);
  void setBrightness(float brightness);

  // --- Page markers (tabs at the book's edge) --------------------------------
  bool canSetMarker() const;
  uint64_t numberOfMarkers() const { return markerLayers_.size(); }
  ZKBookMarkerLayer* markerAtIndex(uint64_t place) const;
  ZKBookMarkerLayer* markerWithIndex(uint64_t index) const;
  // A point of the root layer, the space of the tabs' frames.
  ZKBookMarkerLayer* markerWithPoint(platform::Point point) const;
  void addMarker(std::shared_ptr<ZKBookMarkerLayer> marker);
  void removeMarker(ZKBookMarkerLayer* marker);
  using MarkerLayers = std::vector<std::shared_ptr<ZKBookMarkerLayer>>;
  // Null rather than empty.
  std::optional<MarkerLayers> markersLessEqualIndex(uint64_t index) const;
  std::optional<MarkerLayers> markersGreaterEqualIndex(uint64_t index) const;
  std::optional<MarkerLayers> markersLessEqualPage(int32_t page);
  std::optional<MarkerLayers> markersExcluding(const MarkerLayers& excluded) const;
  std::optional<MarkerLayers> visibleMarkers() const;
  platform::Rect lessMarkerLayerRectAtIndex(uint64_t i, uint64_t n, bool background) const;
  platform::Rect greaterMarkerLayerRectAtIndex(uint64_t i, uint64_t n, bool background) const;
  void setNeedsDisplayMarkerLayers();
  bool isMarkerVisible(const ZKBookMarker* marker, int32_t index);
  const MarkerLayers& markerLayers() const { return markerLayers_; }

  // --- Chapters, taps, hot spots -------------------------------------------
  // Entries {"title", "page", "chapter", "chapterIndex" | "offset"}; null
  // when there is none.
  std::optional<QVariantList> chapters();
  bool isIndexVisible(int32_t index) const;
  bool isTextColorChangable();
  bool isChapterVisible(uint64_t chapter) const;
  int32_t indexWithBodyIndex(int32_t n) const {
    return indexWithPageIndexChapter(ZKLiteralPageChapterBody) + n;
  }
  uint64_t tapPartWithPoint(platform::Point point);
  platform::Rect previousPagePartRect() const;
  platform::Rect nextPagePartRect() const;
  ZKLiteralBookPageLayer* pageLayerWithPoint(platform::Point point) const;
  int32_t indexWithPoint(platform::Point point) const;
  platform::Point convertPoint(platform::Point point, int32_t atPageLayerIndex) const;
  bool isPageLayerIndexRight(int32_t index) const { return layout_ == 1 && index % 2 == 0; }
  void prepareHotSpotWithPoint(platform::Point point);
  void cancelHotSpot();
  uint64_t hotSpotOffset() const { return hotSpotOffset_; }
  const QString& hotSpotURL() const { return hotSpotURL_; }
  const QByteArray& hotSpotImage() const { return hotSpotImage_; }
  uint64_t hotSpotNumber() const { return hotSpotNumber_; }
  // A point of the root layer measured from the top, to the renderer's page
  // pixels of that layer.
  platform::Point convertRendererPoint(platform::Point point, ZKLiteralBookPageLayer* pageLayer) const;

  // --- Selection and search -------------------------------------------------
  bool updateSelectionWithStartPoint(platform::Point start, platform::Point drag, QString* string = nullptr);
  void removeSelection();
  void setSelection(int32_t pageIndex, const std::vector<platform::Rect>& rects);
  void removeSelectionWithout(ZKLiteralBookPageLayer* keep);
  bool hasSelection() const;
  bool hitTestSelectWithPoint(platform::Point point) const;
  // Hits {"string", "before", "after", "hitChar", "hitEndChar", "page",
  // "result"}; null when there is none.
  std::optional<QVariantList> searchWithString(const QString& text);
  QVariantMap dictionaryFromSearchResult(const std::shared_ptr<XDSearchResult>& result);
  void addSearchResultSelection(const XDSearchResult& result);

  // --- Text markers ---------------------------------------------------------
  bool shouldDisplayMarker() const;
  bool canSetTextMarker();
  bool canConnectMarker(platform::Point start, platform::Point end, uint16_t startOffset, uint16_t endOffset);
  std::shared_ptr<ZKLiteralConnectMarkerResult> endSelectionWithStartPoint(platform::Point start,
                                                                           platform::Point end);
  bool setMarker(int32_t index, platform::Point start, platform::Point end, uint16_t startOffset,
                 uint16_t endOffset, int64_t type);
  bool connectMarker(int64_t pageIndex, platform::Point start, platform::Point end, uint16_t startOffset,
                     uint16_t endOffset, int64_t type);
  bool removeMarker(int64_t pageIndex, platform::Point point);
  bool removeMarkerAtIndex(uint64_t place);
  std::optional<XDMarkerInfo> markerInfoAtIndex(uint64_t place);
  void updateMarkers() { updateAllPageLayers(); }
  std::shared_ptr<ZKLiteralHitTestMarkerResult> hitTestMarkerWithPoint(platform::Point point);
  std::optional<QVariantList> markerList();
  void readTextMarkers();
  void saveTextMarkers();
  void startEditMarkerBeginning(int64_t pageIndex, platform::Point point);
  void startEditMarkerEnd(int64_t pageIndex, platform::Point point);
  int64_t checkEditMarker(platform::Point point);
  uint16_t doEditMarker(int64_t pageIndex, platform::Point point);
  void endEditMarker();
  void setEditingMarkerMode(bool v) { editingMarkerMode_ = v; }
  bool canEditMarkerBeginning() const { return canEditMarkerBeginning_; }
  bool canEditMarkerEnd() const { return canEditMarkerEnd_; }
  platform::Point editMarkerStartPoint() const { return editMarkerStartPoint_; }
  platform::Point editMarkerEndPoint() const { return editMarkerEndPoint_; }
  void markerDisplayChanged();
  void markerColorChanged();

  // The count runs after the layout; while it runs the pages carry no
  // numbers, and at its end the pages and the slider show the counted ones.
  void progressPageCount(qint64) override {}
  void FinishPageCount(qint64 pages) override;
  // False from a layout until its page count has ended.
  bool arePagesCounted() const { return pagesCounted_; }

 private:
  enum class Slot { Single, Left, Right };
  bool pagesCounted_ = false;
  void closeRenderer();
  bool relayoutIfRendered();
  // Stores a clamped margin or spacing index; on a change hands it to the
  // renderer (when `hand` is given) and lays out again.
  void setTextAreaIndex(int64_t& field, int64_t v, bool (XmdfRenderer::*hand)(qint64));
  void relayout();
  void writeMarginFile(const XDCustomMargin& margin) const;
  bool storeMoveResult(int64_t result);
  bool moveRenderer(int64_t flag, int64_t percent = 0, int64_t offset = 0);
  bool goToPosition(uint64_t chapter, int32_t chapterIndex);
  bool goToTrailingPages();
  bool goToLastBodyPage();
  void becomeBody(int32_t percent);
  // The flat page index of a page; -1 for a blank page or a kind the book
  // does not have.
  int32_t pageIndexOf(uint64_t chapter, int32_t chapterIndex) const;
  platform::Rect unzoomedPageRect(bool spread, bool spreadLeft) const;
  int32_t largestBodyPage();
  platform::Rect scaledRect(const platform::Rect& r) const;
  void placePage(const platform::Rect& frame, uint64_t chapter, int32_t percent, int32_t chapterIndex,
                 bool spreadLeft);
  platform::Image newBodyImage(Slot slot);
  QByteArray readBodyImage(Slot slot);
  int64_t bodyImageSize(Slot slot);
  bool copyBodyImage(Slot slot, void* buffer, int64_t size);
  platform::Image fixedPageImage(uint64_t chapter, int32_t chapterIndex) const;
  platform::TextAttributes marginAttributes();
  std::vector<std::shared_ptr<ZKLiteralBookPageLayer>> pageLayers() const;
  // The dressing of a new page layer: ribbon, read-end mark, text markers.
  void placePages();
  void dressPageLayer(ZKLiteralBookPageLayer* page);
  std::shared_ptr<ZKLiteralBookmarkLayer> newBookmarkLayer() const;
  void layoutMarkerLayers();
  void placeMarkerTabs(const std::optional<MarkerLayers>& tabs, bool less, int32_t against);
  void switchRendererToPage(const ZKLiteralBookPageLayer* page);

  std::shared_ptr<ZKNBook> book_;
  std::shared_ptr<ZKNZknxFile> bookFile_;
  std::shared_ptr<FileReader> xmdfReader_;
  std::shared_ptr<XmdfRenderer> xmdfRenderer_;
  int64_t rendererMoveResult_ = 0;
  uint64_t positionChapter_ = 0;
  int32_t positionChapterIndex_ = 0;
  int32_t positionPercent_ = -1;
  int32_t pageBinding_ = 0;
  uint64_t layout_ = 1;
  int32_t index_ = -1;
  int32_t coverCount_ = 0, addendumCount_ = 0, linkJumpCount_ = 0, copyrightCount_ = 0;
  int32_t totalSteps_ = 0;
  platform::Point offset_;
  float scale_ = 1.0f;
  bool fit_ = true;
  bool fullscreen_ = false;
  uint64_t fontSizeIndex_ = 3;
  int64_t marginIndex_ = 1;
  int64_t lineSpaceIndex_ = 1;
  int64_t characterSpaceIndex_ = 1;
  int64_t colorIndex_ = 0;
  std::optional<platform::Font> marginFont_;
  std::shared_ptr<platform::Layer> brightnessLayer_;
  std::shared_ptr<ZKNLiteralPagePosition> bookmarkPosition_;
  bool readEnd_ = false;
  bool ignoreMouseDown_ = false;
  bool editingMarkerMode_ = false;
  bool canEditMarkerBeginning_ = false;
  bool canEditMarkerEnd_ = false;
  platform::Point editMarkerStartPoint_, editMarkerEndPoint_;
  MarkerLayers markerLayers_;
  uint64_t hotSpotOffset_ = 0;
  QString hotSpotURL_;
  QByteArray hotSpotImage_;
  uint64_t hotSpotNumber_ = 0;
};

Q_DECLARE_METATYPE(std::shared_ptr<XDSearchResult>)
