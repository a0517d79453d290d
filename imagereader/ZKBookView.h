/*
 * Holds the state from which a book spread is placed: layout, scale, offset, step and the layers
 * in two page slots. Setters change that state, the rectangle methods turn it into frames without
 * changing anything, and layoutSublayersAnimated applies those frames to the layers in one pass.
 * Page layers are shared with whoever hands them in, attached when set and detached when replaced
 * or when the view ends. Plain inline setters such as setOffset only store their value, so the
 * caller has to lay out afterwards. Sizes come in two units: unscaled page units, and view points,
 * which are those times the scale.
 */
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "imagereader/ZKBookBookmarkLayer.h"
#include "imagereader/ZKBookBookmarkMarkerLayer.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "imagereader/ZKBookNavigationLayer.h"
#include "imagereader/ZKBookPageLayer.h"
#include "imagereader/ZKBookReadEndLayer.h"
#include "platform/core/IndexPath.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/View.h"

class ZKNZknxFile;
class ZKNZknpreFile;
class ZKNZknpreFontID;
class ZKNZknpreFontSizeID;
class ZKNZknxFileDownloader;
class ZKNPageThumbnailGenerator;

// Page layouts. Any other value is invalid: every rectangle is zero.
using ZKBookPageLayout = quint64;
// The numbers are also what ZKBookStoredValues::pageLayout accepts as 0 to 4, and numberOfPages
// relies on the one-page layouts being the lowest. A new layout therefore cannot be slotted in
// between.
inline constexpr ZKBookPageLayout ZKBookPageLayoutSingle = 0;
inline constexpr ZKBookPageLayout ZKBookPageLayoutTwoStep = 1;  // one page in two halves
inline constexpr ZKBookPageLayout ZKBookPageLayoutClockwise = 2;
inline constexpr ZKBookPageLayout ZKBookPageLayoutCounterClockwise = 3;
inline constexpr ZKBookPageLayout ZKBookPageLayoutDouble = 4;  // a spread of two pages

using ZKBookPageFit = quint64;
// None leaves the scale as it is. Like the layouts, the values are accepted from stored data, as 0
// to 3, so they must keep their numbers.
inline constexpr ZKBookPageFit ZKBookPageFitNone = 0;
inline constexpr ZKBookPageFit ZKBookPageFitHorizontal = 1;
inline constexpr ZKBookPageFit ZKBookPageFitVertical = 2;
// Takes the smaller of the two scales, so the whole spread is visible within the scale limits.
inline constexpr ZKBookPageFit ZKBookPageFitAll = 3;

// What lies under the mouse.
using ZKBookMousePart = quint64;
inline constexpr ZKBookMousePart ZKBookMousePartNone = 0;
inline constexpr ZKBookMousePart ZKBookMousePartJump = 1;
inline constexpr ZKBookMousePart ZKBookMousePartRight = 2;  // right-hand quarter, in page orientation
inline constexpr ZKBookMousePart ZKBookMousePartLeft = 3;
inline constexpr ZKBookMousePart ZKBookMousePartResize = 4;
inline constexpr ZKBookMousePart ZKBookMousePartNavigation = 5;

// Sent after the new frames are in place, so an observer can read the final rectangles. The view
// is the sender of each notification that goes through post.
inline const QString ZKBookViewPageLayoutChangedNotification =
    QStringLiteral("book view page layout changed notification");
// Comes from the animated overload of setScale, which the fits also use. The scale the two-step
// layout sets on entry does not send it.
inline const QString ZKBookViewScaleChangedNotification =
    QStringLiteral("book view scale changed notification");
inline const QString ZKBookViewMouseMovedNotification = QStringLiteral("book view mouse moved");
inline const QString ZKBookViewLeftClickedNotification =
    QStringLiteral("book view left clicked notification");
inline const QString ZKBookViewRightClickedNotification =
    QStringLiteral("book view right clicked notification");
inline const QString ZKBookViewJumpClickedNotification =
    QStringLiteral("book view jump clicked notification");
inline const QString ZKBookViewBookmarkClickedNotification =
    QStringLiteral("book view bookmark clicked notification");
inline const QString ZKBookViewMarkerClickedNotification =
    QStringLiteral("book view marker clicked notification");
inline const QString ZKBookViewNavigationClickedNotification =
    QStringLiteral("navigation clicked notification");
inline const QString ZKBookViewPageUpNotification = QStringLiteral("book view page up notification");
inline const QString ZKBookViewPageDownNotification = QStringLiteral("book view page down notification");

// Lets a page layer pointer travel in a QVariant, the value type of the user info that post sends.
Q_DECLARE_METATYPE(std::shared_ptr<ZKBookPageLayer>)

// The page surface of the image-book reader: one or two page layers for the
// five layouts, fitted and scaled, with the ribbon, the bookmark-marker tab,
// the marker tabs, the read-end mark, the navigation strip and a brightness
// veil around and over them. It loads nothing (the window controller hands
// it layers) and reports clicks, drags and mouse moves by notifications.
//
// Coordinates are the view's own, unflipped (y up). Every rectangle below is
// computed from the view's state alone, so it can be asked without drawing.
// Animated flags are accepted; layers take their values at once.
class ZKBookView : public platform::View, public platform::LayoutManager, public platform::ToolTipOwner {
 public:
  using LayerList = std::vector<std::shared_ptr<platform::Layer>>;
  using MarkerLayerList = std::vector<std::shared_ptr<ZKBookMarkerLayer>>;

  // Starts with the two-page layout, a fit to the whole view and no pages, so the first pages
  // given to setPageLayers also determine the scale.
  explicit ZKBookView(const platform::Rect& frame = {});
  ~ZKBookView() override;

  // --- state ------------------------------------------------------------------
  const std::shared_ptr<ZKNZknxFile>& bookFile() const { return bookFile_; }
  // Also sets hasNavigations and numberOfNavigations.
  void setBookFile(std::shared_ptr<ZKNZknxFile> file);
  const std::shared_ptr<ZKNZknpreFile>& bookPreFile() const { return bookPreFile_; }
  void setBookPreFile(std::shared_ptr<ZKNZknpreFile> file) { bookPreFile_ = std::move(file); }
  const std::shared_ptr<ZKNZknpreFontID>& selectedFontID() const { return selectedFontID_; }
  void setSelectedFontID(std::shared_ptr<ZKNZknpreFontID> id) { selectedFontID_ = std::move(id); }
  const std::shared_ptr<ZKNZknpreFontSizeID>& selectedFontSize() const { return selectedFontSize_; }
  void setSelectedFontSize(std::shared_ptr<ZKNZknpreFontSizeID> size) { selectedFontSize_ = std::move(size); }
  const std::vector<std::shared_ptr<ZKNZknpreFontSizeID>>& fontSizes() const { return fontSizes_; }
  // The order defines the number indexOfSelectedFontSize answers. It compares with isEqual and not
  // by pointer, so a separately created equal size matches; null entries are skipped but keep
  // their position.
  void setFontSizes(std::vector<std::shared_ptr<ZKNZknpreFontSizeID>> sizes) {
    fontSizes_ = std::move(sizes);
  }
  // NotFound without a selected size or a match.
  qint64 indexOfSelectedFontSize() const;
  platform::Point offset() const { return offset_; }
  // Stored as given, with no limit and no layout. bounceAnimated pulls it back into range, but
  // lays out only when that changes the offset, so a caller that stays in range has to call
  // layoutSublayersAnimated.
  void setOffset(platform::Point offset) { offset_ = offset; }
  bool leftStitch() const { return leftStitch_; }
  // True puts slot 0 on the left of a two-page spread, false on the right. Shows at the next
  // layout.
  void setLeftStitch(bool v) { leftStitch_ = v; }
  bool resizable() const { return resizable_; }
  void setResizable(bool v) { resizable_ = v; }
  bool ignoreMouseDown() const { return ignoreMouseDown_; }
  void setIgnoreMouseDown(bool v) { ignoreMouseDown_ = v; }
  const QVariantList& chapters() const { return chapters_; }
  void setChapters(const QVariantList& chapters) { chapters_ = chapters; }
  const std::shared_ptr<ZKNZknxFileDownloader>& bookDownloader() const { return bookDownloader_; }
  void setBookDownloader(std::shared_ptr<ZKNZknxFileDownloader> d) { bookDownloader_ = std::move(d); }
  const std::shared_ptr<ZKNPageThumbnailGenerator>& thumbnailGenerator() const { return thumbnailGenerator_; }
  void setThumbnailGenerator(std::shared_ptr<ZKNPageThumbnailGenerator> g) {
    thumbnailGenerator_ = std::move(g);
  }
  bool isNavigating() const { return navigating_; }
  void setNavigating(bool v) { navigating_ = v; }
  bool hasNavigations() const { return hasNavigations_; }
  quint64 numberOfNavigations() const { return numberOfNavigations_; }
  const std::shared_ptr<platform::Layer>& brightnessLayer() const { return brightnessLayer_; }
  // Null is accepted: setBrightness, the layout and the destructor's detaching all test for it.
  void setBrightnessLayer(std::shared_ptr<platform::Layer> layer) { brightnessLayer_ = std::move(layer); }
  platform::Layer* mouseObject() const { return mouseObject_.get(); }
  void setMouseObject(std::shared_ptr<platform::Layer> layer) { mouseObject_ = std::move(layer); }
  const std::map<QString, platform::Cursor>& cursors() const { return cursors_; }

  ZKBookPageLayout pageLayout() const { return pageLayout_; }
  void setPageLayout(ZKBookPageLayout layout) { setPageLayout(layout, false); }
  void setPageLayout(ZKBookPageLayout layout, bool animated);
  ZKBookPageFit pageFit() const { return pageFit_; }
  void setPageFit(ZKBookPageFit fit) { setPageFit(fit, false); }
  void setPageFit(ZKBookPageFit fit, bool animated);
  float scale() const { return scale_; }
  // Stores the clamped scale (0.1 to 2.0) as the scale and the user's scale;
  // marks the layer for layout, no notification.
  void setScale(float scale);
  // Keeps the visible centre and posts the scale notification.
  void setScale(float scale, bool animated);
  // Differs from scale() only in the two-step layout: at 0.8, entering it may show 1.6, and
  // leaving it returns to 0.8.
  double actualScale() const { return actualScale_; }
  // 0 is the upper half of the page, 1 the lower. The step survives a change to another layout and
  // is taken up again on return.
  quint64 step() const { return step_; }
  void setStep(quint64 step) { setStep(step, false); }
  void setStep(quint64 step, bool animated);

  quint64 numberOfPages() const;
  quint64 numberOfSteps() const { return pageLayout_ == ZKBookPageLayoutTwoStep ? 2 : 1; }
  bool isFit() const { return pageFit_ != ZKBookPageFitNone; }
  bool isEnabledFit() const { return pageLayout_ != ZKBookPageLayoutTwoStep; }
  // Clockwise, so 270 is the same turn as the negative quarter in pageLayerTransform.
  quint64 pageLayerDegrees() const;
  platform::AffineTransform pageLayerTransform() const;
  platform::Size pageLayerSizeAtIndex(quint64 slot) const;
  // Unscaled, with the sides already swapped for a turned page; pageLayerSizeAtIndex does not swap
  // them.
  platform::Size allPagesLayerSize() const;
  platform::Size allPagesSize() const;

  // --- page layers --------------------------------------------------------------
  // Element i goes to slot i when it is a page layer (only the first two).
  void setPageLayers(const LayerList& layers, bool animated);
  // Unlike setPageLayers, neither refits the scale nor lays out, and the layer does not get this
  // view as layout manager. A slot above 1 is ignored; null empties the slot.
  void setPageLayer(std::shared_ptr<ZKBookPageLayer> layer, quint64 slot);
  // The view keeps its share of ownership, so rely on the pointer only until the slot is refilled
  // or emptied. Null for an empty slot as well as for a slot above 1.
  ZKBookPageLayer* pageLayerAtIndex(quint64 slot) const {
    return slot < 2 ? pageLayers_[slot].get() : nullptr;
  }
  ZKBookPageLayer* pageLayerWithIndex(quint64 pageIndex) const;
  // Exchanges the slots only. The layers stay attached and trade places at the next layout.
  void swapLayers() { std::swap(pageLayers_[0], pageLayers_[1]); }
  // Tests only the slots the layout shows; where two pages share the point, slot 1 wins.
  ZKBookPageLayer* pageLayerWithPoint(platform::Point point) const;
  // Empties the slots, overlays and tabs but keeps the brightness veil.
  void removeAllLayers();

  void updateScaleAnimated(bool animated);
  // For use without a fit: centres the spread, and does nothing while a fit is set. A view of 801
  // against a spread of 1000 gives -99.5, floored to -100.
  void updateOffsetAnimated(bool animated);
  // On an axis where the spread is larger, closes a gap between its edge and the view's; sets 0 on
  // an axis that fits.
  void bounceAnimated(bool animated);
  void layoutSublayersAnimated(bool animated);
  platform::Rect pageLayerRectAtIndex(quint64 slot) const;
  platform::Point visibleLayerCenterPoint() const;
  // Page-image pixels with the origin at the image's bottom-left corner.
  platform::Point imagePointFromViewPoint(platform::Point point, const ZKBookPageLayer* layer) const;
  // Inverse of imagePointFromViewPoint as long as layout, scale and frame stay the same. Both
  // answer a zero point for a null layer, which cannot be told from a real corner.
  platform::Point viewPointFromImagePoint(platform::Point point, const ZKBookPageLayer* layer) const;
  void copyPropertiesWithView(const ZKBookView& other);
  // The veil is black with alpha 1 - brightness.
  void setBrightness(float brightness);

  void resizeWithOldSuperviewSize(platform::Size oldSize) override;
  void layoutSublayersOfLayer(platform::Layer* layer) override;

  // --- overlays and marker tabs ------------------------------------------------
  ZKBookBookmarkLayer* bookmarkLayer() const { return bookmarkLayer_.get(); }
  void setBookmarkLayer(std::shared_ptr<ZKBookBookmarkLayer> layer);
  ZKBookBookmarkMarkerLayer* bookmarkMarkerLayer() const { return bookmarkMarkerLayer_.get(); }
  void setBookmarkMarkerLayer(std::shared_ptr<ZKBookBookmarkMarkerLayer> layer);
  ZKBookReadEndLayer* readEndLayer() const { return readEndLayer_.get(); }
  void setReadEndLayer(std::shared_ptr<ZKBookReadEndLayer> layer);
  ZKBookNavigationLayer* navigationLayer() const { return navigationLayer_.get(); }
  void setNavigationLayer(std::shared_ptr<ZKBookNavigationLayer> layer);

  platform::Rect bookmarkLayerRect() const;
  platform::Rect bookmarkMarkerLayerRect() const;
  platform::Rect readEndLayerRect() const;
  platform::Rect navigationLayerRect() const;
  platform::Size bookmarkLayerSize() const;
  platform::Size readEndLayerSize() const;

  // Replaces the tab of the same index; the array stays sorted by index.
  void addMarker(std::shared_ptr<ZKBookMarkerLayer> marker);
  void removeMarker(const ZKBookMarkerLayer* marker);
  quint64 numberOfMarkers() const { return markers_.size(); }
  ZKBookMarkerLayer* markerAtIndex(quint64 position) const;
  ZKBookMarkerLayer* markerWithIndex(quint64 pageIndex) const;
  // Empty where the design answers nil.
  MarkerLayerList markersLessThanIndex(quint64 pageIndex) const;
  MarkerLayerList markersGreaterThanIndex(quint64 pageIndex) const;
  MarkerLayerList visibleMarkers() const;
  MarkerLayerList zSortedMarkers() const;
  void setNeedsDisplayMarkerLayers();
  platform::Rect lessMarkerLayerRectAtIndex(quint64 position, quint64 count, bool selected) const;
  platform::Rect greaterMarkerLayerRectAtIndex(quint64 position, quint64 count, bool selected) const;
  platform::Rect lessMarkerLayerTooltipRectWithRect(const platform::Rect& frame) const;
  platform::Rect greaterMarkerLayerTooltipRectWithRect(const platform::Rect& frame) const;
  bool isMarkerRectLeft(const platform::Rect& frame) const;

  // --- input --------------------------------------------------------------------
  bool acceptsFirstResponder() const override { return true; }
  ZKBookMousePart mousePartWithPoint(platform::Point point) const;
  // The jump's number, or NotFound.
  qint64 jumpIndexWithPoint(platform::Point point) const;
  void mouseMoved(const platform::Event& e) override;
  void mouseExited(const platform::Event& e) override;
  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;
  void mouseMovedWithLocation(platform::Point point);
  void postMouseMoved() { mouseMovedWithLocation(mouseLocation_); }
  void keyDown(const platform::Event& e) override;
  void scrollWheel(const platform::Event& e) override;
  bool wantsScrollEventsForSwipeTrackingOnAxis(qint64 axis) const override { return axis == 1; }
  bool wantsForwardedScrollEventsForAxis(qint64 axis) const override { return axis == 1; }
  // The context menu; its items go to the first responder.
  std::shared_ptr<platform::Menu> menu() const;
  std::shared_ptr<platform::Menu> menuForEvent(const platform::Event& e) override;
  QString stringForToolTip(platform::View* view, qint64 tag, platform::Point point, void* userData) override;

 protected:
  // The jumps a part-wise download has of a page: the downloader's, none
  // for an index no page of the download can have.
  virtual std::optional<QVariantList> downloaderJumpsAtIndex(quint64 pageIndex) const;

 private:
  void postPageUp(QObject*);
  void postPageDown(QObject*);
  std::optional<QVariantList> jumpsAtPageIndex(quint64 pageIndex) const;
  // With managed set, this view becomes the layer's layout manager and receives its layout
  // requests; otherwise the layer is only added.
  void adoptLayer(const std::shared_ptr<platform::Layer>& layer, bool managed);
  void dropLayer(const std::shared_ptr<platform::Layer>& layer);
  void layoutMarkerLayers();
  void placeMarker(ZKBookMarkerLayer* tab, const platform::Rect& frame, double z, bool selected,
                   bool lessSide);
  // The reference page of the tab stacks and its rectangle.
  quint64 lessReferenceSlot() const;
  quint64 greaterReferenceSlot() const;
  platform::Rect markerRect(quint64 slot, quint64 position, quint64 count, bool selected,
                            bool lessSide) const;
  platform::Rect markerTooltipRect(const platform::Rect& frame, bool lessSide) const;
  bool containsViewPoint(const platform::Layer* layer, platform::Point point) const;
  void zoneClick(platform::Point point, const platform::Event& e);
  void setCursorForPoint(platform::Point point);
  void post(const QString& name, const QVariantMap& userInfo = {});

  std::shared_ptr<ZKNZknxFile> bookFile_;
  std::shared_ptr<ZKNZknpreFile> bookPreFile_;
  std::shared_ptr<ZKNZknpreFontID> selectedFontID_;
  std::shared_ptr<ZKNZknpreFontSizeID> selectedFontSize_;
  std::vector<std::shared_ptr<ZKNZknpreFontSizeID>> fontSizes_;
  // Lower-left corner of the spread in view points. Counts only on an axis where the spread is
  // larger than the view, where it belongs between view minus spread and 0.
  platform::Point offset_;
  std::shared_ptr<ZKBookPageLayer> pageLayers_[2];
  std::shared_ptr<ZKBookBookmarkLayer> bookmarkLayer_;
  std::shared_ptr<ZKBookBookmarkMarkerLayer> bookmarkMarkerLayer_;
  MarkerLayerList markers_;
  std::shared_ptr<ZKBookReadEndLayer> readEndLayer_;
  std::shared_ptr<ZKBookNavigationLayer> navigationLayer_;
  ZKBookPageLayout pageLayout_ = ZKBookPageLayoutDouble;
  quint64 step_ = 0;
  // View points per page unit. setScale keeps it within 0.1 and 2.0; the two-step layout sets it
  // from the view's height.
  float scale_ = 1.0f;
  ZKBookPageFit pageFit_ = ZKBookPageFitAll;
  bool leftStitch_ = false;
  std::map<QString, platform::Cursor> cursors_;
  bool resizable_ = false;
  // An owning pointer, so the layer stays valid after it has been removed from the view.
  std::shared_ptr<platform::Layer> mouseObject_;
  platform::Point mouseDownPoint_;
  platform::Point mouseDownOffset_;
  bool mouseDragged_ = false;
  platform::Point mouseLocation_;
  bool ignoreMouseDown_ = false;
  QVariantList chapters_;
  // The user's scale, written along with scale_ except on entry to the two-step layout.
  double actualScale_ = 1.0;
  bool hasNavigations_ = false;
  bool navigating_ = false;
  std::shared_ptr<ZKNZknxFileDownloader> bookDownloader_;
  std::shared_ptr<ZKNPageThumbnailGenerator> thumbnailGenerator_;
  std::shared_ptr<platform::Layer> brightnessLayer_;
  quint64 numberOfNavigations_ = 0;
  // True during a layout pass, and for good once the destructor starts. It stops layout requests
  // from managed layers, not direct calls of layoutSublayersAnimated.
  bool layingOut_ = false;
};
