#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "imagereader/ZKBookPageSlider.h"
#include "imagereader/ZKExposeBookWindowController.h"
#include "imagereader/ZKExposeViewController.h"
#include "imagereader/ZKFontSizeWindowController.h"
#include "imagereader/ZKMarkerWindowControllerDelegate.h"
#include "imagereader/neighbours/ZKBookInformationPane.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WindowController.h"

namespace platform {
class Menu;
class Popover;
class Sound;
class Timer;
}  // namespace platform

class ZKAlert;
class ZKButton;
class ZKBookMarker;
class ZKBookPageLayer;
class ZKBookPageThumbnailWindowController;
using ZKBookPageLayout = quint64;
class ZKBookPagePrefetcher;
class ZKBookView;
class ZKDocument;
class ZKLoupeWindowController;
class ZKScaleWindowController;
class ZKSelectScaleWindowController;
class ZKNBook;
class ZKNBookManager;
class ZKNDownloadManager;
class ZKNZknprePageBookmark;
class ZKNZknxFile;
class ZKNZknxFileDownloader;
class ZKPageWindowController;
class ZKSelectJumpWindowController;

inline const QString ZKBookWindowControllerDidChangeIndexNotification =
    QStringLiteral("ZKBookWindowControllerDidChangeIndexNotification");
inline const QString ZKBookWindowControllerDidChangeReadEndNotification =
    QStringLiteral("ZKBookWindowControllerDidChangeReadEndNotification");
inline const QString ZKBookWindowControllerDidChangeBookmarkNotification =
    QStringLiteral("ZKBookWindowControllerDidChangeBookmarkNotification");

// The image-book reader window: opens the book's page file, shows pages by
// the view's layout, turns them, reads a book while it downloads, and hands
// a running download over when it closes.
class ZKBookWindowController : public platform::WindowController,
                               public ZKBookPageSliderDataSource,
                               public ZKExposeBookWindowController,
                               public ZKBookInformationPaneDelegate,
                               public ZKExposeViewControllerDelegate,
                               public platform::ToolbarDelegate,
                               public ZKMarkerWindowControllerDelegate,
                               public ZKFontSizeWindowControllerDelegate {
 public:
  static constexpr quint64 NotFound = quint64(INT64_MAX);
  using PageBookmarkList = std::vector<std::shared_ptr<ZKNZknprePageBookmark>>;

  // initWithBook:
  explicit ZKBookWindowController(std::shared_ptr<ZKNBook> book);
  ~ZKBookWindowController() override;

  void loadContents();
  quint64 index() const { return index_; }
  void setIndex(quint64 index);

  std::shared_ptr<ZKNBook> book() const override { return book_; }
  void setBook(std::shared_ptr<ZKNBook> book);
  ZKDocument* bookDocument() const;
  platform::View* contentView();
  ZKBookView* bookView() const { return bookView_; }
  ZKBookPageSlider* pageSlider() const { return pageSlider_.get(); }
  const std::shared_ptr<ZKBookInformationPane>& utilitiesViewController() const { return utilitiesViewController_; }
  static std::shared_ptr<ZKNBookManager> bookManager();
  static std::shared_ptr<ZKNDownloadManager> downloadManager();
  bool isFullscreen() const { return false; }
  bool visibleThumbnail() const;
  quint64 loupeSize() const { return loupeSize_; }
  float scaleAmount() const { return scaleAmount_; }
  bool isLoupe() const { return loupe_; }
  void setLoupe(bool loupe);

  // Title, closing, cancelling, suspending.
  QString windowTitleForDocumentDisplayName(const QString& displayName) const override;
  void close() override;
  void windowDidClose() override;
  void setDocument(platform::Document* document) override;
  // Runs once however the window goes; always answers true.
  bool shouldCloseDocument();
  void cancelDocument();
  void suspendBook() { syncBook(); }
  void syncBook();

  // Page turning.
  void goNextPage(QObject* sender = nullptr);
  void goPreviousPage(QObject* sender = nullptr);
  quint64 nextVisibleIndex(quint64 index) const;
  quint64 previousVisibleIndex(quint64 index) const;
  quint64 adjustedIndex(quint64 index, bool forward) const;
  bool canGoNextPage() const;
  bool canGoPreviousPage() const;
  quint64 readEndIndex() const;
  std::optional<qint64> displayPageNumberOfIndex(quint64 index, ZKBookPageSlider* slider) override;
  void bookViewLeftClicked(const platform::Notification&) { goNextPage(); }
  void bookViewRightClicked(const platform::Notification&) { goPreviousPage(); }

  // Keys.
  void keyDown(const platform::Event& e) override;
  void keyUp(const platform::Event& e) override;
  void moveLeft(QObject* sender);
  void moveRight(QObject* sender);

  // Reading while downloading.
  void downloaderHeaderValidated(const platform::Notification& n);
  std::shared_ptr<ZKBookPageLayer> createPageLayerAtIndex(quint64 index);
  void partialPageDownloaded(const platform::Notification& n);
  void partialPageFailed(const platform::Notification& n);
  void alertDidEnd(const ZKAlert* alert);
  void downloaderFileCombined(const platform::Notification& n);
  void partialDownloadHeaderFailed(const platform::Notification&) {}
  const std::shared_ptr<ZKAlert>& partialAlert() const { return partialAlert_; }
  ZKBookPagePrefetcher* prefetcher() const { return prefetcher_.get(); }

  // Carried across a font-size change.
  void setReflowIndex(std::shared_ptr<ZKNZknprePageBookmark> p) { reflowIndex_ = std::move(p); }
  const std::shared_ptr<ZKNZknprePageBookmark>& reflowIndex() const { return reflowIndex_; }
  void setReflowBookmark(std::shared_ptr<ZKNZknprePageBookmark> p) { reflowBookmark_ = std::move(p); }
  const std::shared_ptr<ZKNZknprePageBookmark>& reflowBookmark() const { return reflowBookmark_; }
  void setReflowMarkers(std::vector<std::shared_ptr<ZKNZknprePageBookmark>> m) { reflowMarkers_ = std::move(m); }
  const std::vector<std::shared_ptr<ZKNZknprePageBookmark>>& reflowMarkers() const { return reflowMarkers_; }
  void setReflowLinkJumps(std::optional<PageBookmarkList> l) { reflowLinkJumps_ = std::move(l); }
  const std::optional<PageBookmarkList>& reflowLinkJumps() const { return reflowLinkJumps_; }

  // Font sizes of zknpre books (ZKBookWindowControllerFontSize.cpp).
  ZKFontSizeList fontSizesForFontSizeWindowController(ZKFontSizeWindowController*) override;
  std::shared_ptr<ZKNZknpreFontSizeID> selectedFontSizeForFontSizeWindowController(ZKFontSizeWindowController*) override;
  // Shows the book in `size`: true when its page file is there, false while
  // it downloads (the carried places wait for its header).
  bool fontSizeWindowControllerDidSelectFontSize(ZKFontSizeWindowController* sheet,
                                                 const std::shared_ptr<ZKNZknpreFontSizeID>& size) override;
  // The book's link jumps as places in the text, by jump index; none without any.
  std::optional<PageBookmarkList> linkJumpArray() const;
  void setLinkJumpArray(const PageBookmarkList& list);
  void showFontSize(QObject* sender = nullptr);
  void showFontSizeWindowIndicator();
  void hideFontSizeWindowIndicator();
  ZKFontSizeWindowController* fontSizeSheet() const { return fontSizeSheet_.get(); }
  void defaultFontSize(QObject* sender = nullptr);
  void upFontSize(QObject* sender = nullptr);
  void downFontSize(QObject* sender = nullptr);

  // Layouts, fit and scale (ZKBookWindowControllerLayout.cpp).
  void setPageLayoutSingle(QObject* sender = nullptr);
  void setPageLayout2Step(QObject* sender = nullptr);
  void setPageLayoutSingleCW(QObject* sender = nullptr);
  void setPageLayoutSingleCCW(QObject* sender = nullptr);
  void setPageLayoutDouble(QObject* sender = nullptr);
  void togglePageLayout(QObject* sender = nullptr);
  // Re-uses the shown page layers for the new layout's slots.
  void updatePageLayersForLayout(ZKBookPageLayout layout);
  void setPageFitHorizontal(QObject* sender = nullptr);
  void setPageFitVertical(QObject* sender = nullptr);
  void setPageFitAll(QObject* sender = nullptr);
  void setLargerScale(QObject* sender = nullptr);
  void setSmallerScale(QObject* sender = nullptr);
  // The sender's tag in per cent; 0 does nothing.
  void selectScale(QObject* sender);
  void showScale(QObject* sender = nullptr);
  void typeScale(QObject* sender = nullptr);
  ZKSelectScaleWindowController* selectScaleSheet() const { return selectScaleSheet_.get(); }
  ZKScaleWindowController* scaleSheet() const { return scaleSheet_.get(); }
  void bookViewPageLayoutChanged(const platform::Notification&) { updateLayoutButton(); }
  void bookViewScaleChanged(const platform::Notification&);
  void scaleAmoutChanged(const platform::Notification&);
  void willBeginSheetPresentation() {}
  void updateLayoutButton();

  // The loupe (ZKBookWindowControllerLoupe.cpp).
  static quint64 loupeSizeFromPreferences();
  void toggleLoupe(QObject* sender = nullptr);
  void selectLoupeSize(QObject* sender);
  bool isLoupeWindowVisible() const;
  // Shown at the screen's origin, or released.
  void setLoupeWindowVisible(bool visible);
  void showLoupeWindowAtPoint(platform::Point screenPoint);
  void bookViewMouseMoved(const platform::Notification& n);
  void loupeScaleChanged(const platform::Notification&);
  void loupeSizeChanged(const platform::Notification&);
  void loupeCloseRequested(const platform::Notification&);
  ZKLoupeWindowController* loupeWindowController() const { return loupeWindowController_.get(); }

  // Menu validation (ZKBookWindowControllerMenus.cpp).
  std::optional<bool> validateMenuItem(platform::MenuItem* item) override;

  // Markers and the bookmark (ZKBookWindowControllerMarkers.cpp).
  // The bookmark of a position: the first slot of its spread in the double layout.
  quint64 bookmarkKey(quint64 index) const;
  void toggleBookmark(QObject* sender = nullptr);
  void updateBookmark();
  void bookViewBookmarkClicked(const platform::Notification&);
  void bookViewMarkerClicked(const platform::Notification& n);
  void sliderBookmarkSelected(const platform::Notification&);
  void preferencesNotificationBookmarkNameChanged(const platform::Notification&) { updateBookmark(); }
  // How the marker sheet opens on the shown page: editing its first marker,
  // else making one where that is allowed.
  struct MarkerSheetState {
    std::shared_ptr<ZKBookMarker> editingMarker;
    bool create = false;
  };
  MarkerSheetState markerSheetState() const;
  // Opens the marker sheet on the reader window for the shown page.
  void toggleMarker(QObject* sender = nullptr);
  ZKMarkerWindowController* markerSheet() const { return markerSheet_.get(); }
  // The sheet's end: code 0 changes nothing; else the memo is stored, or a
  // marker of the colour and memo is made on the current page.
  void markerSheetDidEnd(int code, const MarkerSheetState& state, quint64 colorIndex, const QString& text);
#ifndef NDEBUG
  void debugAddMarkers(QObject* sender = nullptr);
#endif
  // The marker windows' delegate.
  std::optional<ZKBookMarkerList> markerListForMarkerWindowController(ZKMarkerWindowController*) override;
  qint64 markerWindowControllerDisplayPageOfMarker(ZKMarkerWindowController*, const ZKBookMarker& marker) override;
  void markerWindowControllerSetMarkerComment(ZKMarkerWindowController*, const std::shared_ptr<ZKBookMarker>& marker,
                                              const QString& comment) override;
  void markerWindowControllerJumpToMarker(ZKMarkerWindowController*, const std::shared_ptr<ZKBookMarker>& marker) override;
  void markerWindowControllerRemoveMarkers(ZKMarkerWindowController*, const ZKBookMarkerList& markers) override;


  // Read-end stamp on the last visible page.
  void toggleReadEnd(QObject* sender = nullptr);
  void updateReadEnd();
  bool isOkuzukeVisible() const;
  static platform::Image newReadEndImageWithDate(const QString& date, quint64 index);
  quint64 readEndNumber() const { return 0; }

  // Navigation document mode.
  void startNavigations();
  void endNavigations(quint64 page);
  void endNavigation(QObject* sender = nullptr);
  void bookViewNavigationClicked(const platform::Notification&) { endNavigation(); }
  void updateNavigation();

  // Window events.
  // Stops the timer, ends the sheets with 0 and detaches the toolbar.
  void prepareToClose();
  void windowWillClose(const platform::Notification& n);
  void windowDidResize(const platform::Notification& n);
  void copyPropertiesWithWindowController(const ZKBookWindowController& other);
  void sliderWillStartPhaseKnob(const platform::Notification& n);
  void sliderIndexChanged(const platform::Notification& n);
  void sliderWillEndPhaseKnob(const platform::Notification& n);
  void sliderLabelSelected(const platform::Notification&) { typePage(); }
  ZKBookPageThumbnailWindowController* thumbnailWindowController() const { return thumbnailWindowController_.get(); }
  void exposeButtonSelected(QObject* sender = nullptr);
  platform::Popover* exposePopover() const { return exposePopover_.get(); }
  void utilitiesViewControllerDidSelectNextBook(ZKBookInformationPane* pane) override;
  void didSelectWindowController(ZKExposeViewController* controller,
                                 platform::WindowController* windowController) override;
  void settingsWindowControllerDidChangeViewerBrightnessValue(const platform::Notification& n);

  // Jumps: page-number sheet, chapters, bookmark page, links and the way back.
  void showJump(QObject* sender = nullptr);
  void showBookInformation(QObject* sender = nullptr);
  ZKSelectJumpWindowController* jumpSheet() const { return jumpSheet_.get(); }
  void typePage(QObject* sender = nullptr);
  void jumpChapter(QObject* sender);
  void goBookmarkPage(QObject* sender = nullptr);
  void fullIndex(QObject* sender = nullptr);
  void returnLinkJump(QObject* sender = nullptr);
  void bookViewJumpClicked(const platform::Notification& n);
  void windowDidBecomeMain(const platform::Notification& n);
  ZKPageWindowController* pageSheet() const { return pageSheet_.get(); }
  // The application's chapter menu, which the main reader window rebuilds.
  static void setChapterMenu(std::shared_ptr<platform::Menu> menu);
  static const std::shared_ptr<platform::Menu>& chapterMenu();

  // Timed page turning.
  void toggleAuto(QObject* sender = nullptr);
  void updateAutoTimer();
  void pauseAutoTimer();
  void resumeAutoTimer();
  void autoTimerFired();
  void autoSoundFinished();
  const std::shared_ptr<platform::Timer>& autoTimer() const { return autoTimer_; }
  platform::Sound* autoSound() const { return autoSound_.get(); }

  // Toolbar and utilities pane.
  void prepareToolbarItems();
  void updateToolbarItems();
  void updateReturnButton();
  QStringList toolbarDefaultItemIdentifiers(platform::Toolbar* toolbar) override;
  std::shared_ptr<platform::ToolbarItem> itemForItemIdentifier(platform::Toolbar* toolbar, const QString& identifier,
                                                               bool willBeInserted) override;
  ZKButton* autoplayButton() { return toolbarButton(QStringLiteral("AutoPlay")); }
  ZKButton* returnButton() { return toolbarButton(QStringLiteral("Return")); }
  ZKButton* layoutButton() { return toolbarButton(QStringLiteral("Layout")); }
  ZKButton* scaleButton() { return toolbarButton(QStringLiteral("Scale")); }
  ZKButton* jumpButton() { return toolbarButton(QStringLiteral("Jump")); }
  ZKButton* fontSizeButton() { return toolbarButton(QStringLiteral("FontSize")); }
  ZKButton* zoomButton() { return toolbarButton(QStringLiteral("Zoom")); }
  ZKButton* markerButton() { return toolbarButton(QStringLiteral("Tag")); }
  ZKButton* bookmarkButton() { return toolbarButton(QStringLiteral("Bookmark")); }
  ZKButton* exposeButton() { return toolbarButton(QStringLiteral("Expose")); }
  ZKButton* utilitiesButton() { return toolbarButton(QStringLiteral("Utilities")); }
  bool visibleInspector() const { return visibleInspector_; }
  void setVisibleInspector(bool visible);
  void updateVisibleInspector();
  void toggleInspector(QObject* = nullptr) { setVisibleInspector(!visibleInspector_); }

 private:
  void observe(const QString& name, const void* object, void (ZKBookWindowController::*handler)(const platform::Notification&));
  void observeTurn(const QString& name, void (ZKBookWindowController::*turn)(QObject*));
  void restoreView(const QVariantMap& prefs);
  void loadMarkers(bool waiting);
  void restoreBookmark();
  std::shared_ptr<ZKBookPageLayer> pageLayer(quint64 index);
  quint64 imageCount() const;
  quint64 modeCount() const;
  bool isHidden(quint64 index) const;
  void releaseDownloader(bool toWaiting);
  std::shared_ptr<ZKNZknxFileDownloader> knownDownloader(const void* object) const;
  void prefetchNeighbours();
  std::optional<qint64> displayPageNumber(quint64 index) const;
  // A chapter's "page" when it names a page of this book.
  std::optional<quint64> chapterPage(const QVariant& chapter) const;
  void goToBodyPage(quint64 page);
  void rebuildChapterMenu();
  // The thumbnail strip's item under the slider knob.
  void followKnob();
  platform::View* exposeAnchor();
  // A marker's tab; `numbered` when the page file can name its page.
  void addMarkerLayer(const std::shared_ptr<ZKBookMarker>& marker, bool numbered);
  void setAutoTimer(std::shared_ptr<platform::Timer> timer);
  void setAutoSound(std::unique_ptr<platform::Sound> sound);
  std::shared_ptr<platform::Timer> freshAutoTimer();
  void updateAutoplayButton();
  bool isZknpreBook() const;
  qint64 toolbarIndexOf(const QString& identifier);
  ZKButton* toolbarButton(const QString& identifier);
  // Puts the item at the anchor's index plus offset, unless it is there.
  void insertToolbarItem(const QString& identifier, const QString& anchor, qint64 offset);
  void removeToolbarItem(const QString& identifier);
  void detachBorrowedViews();
  void observeMarkersAndBookmark();
  void changePageLayout(ZKBookPageLayout layout);
  // Fit off, then the scale.
  void applyScale(float scale);
  void bringLoupeWindowToFront();
  // The page of a carried place at the selected size; -1 for none.
  qint32 reflowPageOf(const std::shared_ptr<ZKNZknprePageBookmark>& position) const;
  // The carried places land on the open page file of `count` pages.
  void applyReflowState(const std::shared_ptr<ZKNZknxFile>& file, quint64 count);
  void silenceViewDownloader();
  bool canChangeFontSize() const;
  void changeFontSize(const std::shared_ptr<ZKNZknpreFontSizeID>& size);
  void beginFontSizeSheet(bool waiting);
  // A sheet's controller goes only after the run that ended it returns.
  template <class T>
  static void dropAfterRun(std::unique_ptr<T>& owned) {
    std::shared_ptr<T> gone = std::move(owned);
    platform::RunLoop::mainQueueAsync([gone] {});
  }

  std::shared_ptr<ZKNBook> book_;
  ZKBookView* bookView_ = nullptr;
  std::unique_ptr<ZKBookPageSlider> pageSlider_;
  std::shared_ptr<ZKBookInformationPane> utilitiesViewController_;
  quint64 index_ = NotFound;
  quint64 loupeSize_ = 512;
  float scaleAmount_ = 0.01f;
  bool loupe_ = false;
  bool closed_ = false;
  bool visibleInspector_ = false;
  std::shared_ptr<ZKNZknprePageBookmark> reflowIndex_, reflowBookmark_;
  std::vector<std::shared_ptr<ZKNZknprePageBookmark>> reflowMarkers_;
  std::optional<PageBookmarkList> reflowLinkJumps_;
  std::shared_ptr<ZKAlert> partialAlert_;
  // Decodes the next and previous spread ahead; none while a download runs.
  std::shared_ptr<ZKBookPagePrefetcher> prefetcher_;
  std::vector<platform::NotificationObserver> observers_;
  std::unique_ptr<ZKPageWindowController> pageSheet_;
  std::unique_ptr<ZKSelectJumpWindowController> jumpSheet_;
  std::unique_ptr<ZKBookPageThumbnailWindowController> thumbnailWindowController_;
  std::unique_ptr<platform::Popover> exposePopover_;
  std::shared_ptr<platform::Timer> autoTimer_;
  std::unique_ptr<platform::Sound> autoSound_;
  std::shared_ptr<ZKMarkerWindowController> markerSheet_;
  std::unique_ptr<ZKSelectScaleWindowController> selectScaleSheet_;
  std::unique_ptr<ZKScaleWindowController> scaleSheet_;
  std::unique_ptr<ZKFontSizeWindowController> fontSizeSheet_;
  std::unique_ptr<ZKLoupeWindowController> loupeWindowController_;
  std::vector<platform::NotificationObserver> loupeObservers_;
};
