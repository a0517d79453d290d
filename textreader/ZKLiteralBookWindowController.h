/*
 * Declares the controller that ties one text book's window to its view, toolbar, menus, helper
 * windows and stored reading state. Input comes in as window, pointer and key overrides, as menu
 * and toolbar actions, and as notifications; several of these entry points are thin wrappers that
 * lead into one shared method. The helper windows are held as members and ask back through the
 * delegate interfaces the class implements, so the controller stays the one place that answers for
 * the book and its settings. The state shared between calls, such as timers, flags, the last
 * release time and the current press, lives in the private fields at the end.
 */
#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "imagereader/ZKBookSearchWindowController.h"
#include "imagereader/ZKExposeViewController.h"
#include "imagereader/ZKMarkerListWindowController.h"
#include "imagereader/ZKMarkerWindowControllerDelegate.h"
#include "imagereader/neighbours/ZKBookInformationPane.h"
#include "imagereader/neighbours/ZKTextBookWindowController.h"
#include "imagereader/ZKLinkJump.h"
#include "platform/core/Date.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "textreader/ZKLiteralMarkerResults.h"
#include "textreader/ZKLiteralReaderSettings.h"
#include "textreader/ZKPageSettingsWindowController.h"

namespace platform {
// Forward declarations are enough here because these types appear only behind pointers and smart
// pointers. Code that calls a method on what an accessor returns has to include that type's own
// header.
class Timer;
class View;
}  // namespace platform

class ZKButton;
class ZKDocument;
class ZKImagePreviewWindowController;
class ZKLiteralBookPageSlider;
class ZKLiteralBookView;
class ZKNBook;
class ZKNBookManager;
class ZKNLiteralPagePosition;
class ZKPageWindowController;
class ZKScaleWindowController;
class ZKSelectJumpWindowController;
class ZKSelectScaleWindowController;
class ZKMarkerWindowController;
namespace platform {
class Popover;
}

// Being inline, each name is one object for the whole program, however many sources include this
// header. QStringLiteral lays the text out at compile time, so making the string needs no
// allocation at run time.
inline const QString ZKLiteralBookWindowControllerDidOpenBookNotification =
    QStringLiteral("ZKLiteralBookWindowControllerDidOpenBookNotification");
inline const QString ZKLiteralBookWindowControllerDidChangeBookmarkNotification =
    QStringLiteral("ZKLiteralBookWindowControllerDidChangeBookmarkNotification");
inline const QString ZKLiteralBookWindowControllerDidChangeReadEndNotification =
    QStringLiteral("ZKLiteralBookWindowControllerDidChangeReadEndNotification");

// The window of one open text book. The book document makes it; the book
// itself is opened half a second after the window first becomes main, and
// its position, bookmark, read-end state and page markers come back from the
// reading state. Suspending and closing write the reading state back, save
// the library and hand the changed nodes to the sync.
class ZKLiteralBookWindowController : public ZKTextBookWindowController,
                                      public platform::WindowDelegate,
                                      public platform::ToolbarDelegate,
                                      public platform::MenuDelegate,
                                      public ZKExposeViewControllerDelegate,
                                      public ZKPageSettingsWindowControllerDelegate,
                                      public ZKMarkerWindowControllerDelegate,
                                      public ZKMarkerListWindowControllerDelegate,
                                      public ZKBookSearchWindowControllerDelegate {
 public:
  // initWithBook:
  explicit ZKLiteralBookWindowController(std::shared_ptr<ZKNBook> book);
  // Declared here and defined elsewhere because several unique_ptr members point to types that are
  // incomplete in this header, the nested Settings among them. Defaulting the destructor inline
  // would make every including source need those full types to delete them, and it would not
  // compile.
  ~ZKLiteralBookWindowController() override;

  // --- Life of the window ----------------------------------------------------
  void loadContents() override;
  // Gives the view under its general type for callers that know only the base class; bookView()
  // gives it under its concrete type.
  ZKTextBookView* textBookView() const override;
  // Opens the book in the view and restores its reading state; once.
  void openBookDelayed();
  // Opens the book file in the view only.
  void openBook();
  QString windowTitleForDocumentDisplayName(const QString& displayName) const override;
  void suspendBook();
  void syncBook();
  // Stores the reading state before the document closes; always true.
  bool shouldCloseDocument();
  void close() override;
  void windowDidClose() override;
  void setDocument(platform::Document* document) override;

  // Returns a new shared_ptr, so a caller that keeps it keeps the book alive even after this
  // window is gone.
  std::shared_ptr<ZKNBook> book() const override { return book_; }
  void setBook(std::shared_ptr<ZKNBook> book);
  // A plain pointer that starts out null, so code that can run early in the window's life has to
  // check it before use.
  ZKLiteralBookView* bookView() const { return bookView_; }
  // Lends the slider without giving it away: the controller's unique_ptr still owns it. Do not
  // delete the result or keep it beyond the controller's life; it is null while no slider exists.
  ZKLiteralBookPageSlider* pageSlider() const { return pageSlider_.get(); }
  // Returns a reference to the member itself, not a copy. If the member is replaced while the
  // reference is held, the reference shows the new menu; copy the shared_ptr to hold on to the old
  // one.
  const std::shared_ptr<platform::Menu>& markerMenu() const { return markerMenu_; }
  const std::shared_ptr<ZKBookInformationPane>& utilitiesViewController() const { return utilitiesViewController_; }
  ZKImagePreviewWindowController* imagePreviewWindowController() const { return imagePreviewWindowController_.get(); }
  platform::View* contentView();
  ZKDocument* bookDocument() const;
  // Static, so the manager can be reached without a window at hand, for instance before any book
  // is open.
  static std::shared_ptr<ZKNBookManager> bookManager();
  bool dontOpen() const { return dontOpen_; }
  void setDontOpen(bool v) { dontOpen_ = v; }
  bool isMenuInitialized() const { return menuInitialized_; }
  // An empty optional means that no time is held, which a plain number could not say, since 0 is
  // itself a possible time. Test it before taking a difference from it; passing an empty value to
  // the setter clears it.
  std::optional<platform::TimeInterval> lastMouseUp() const { return lastMouseUp_; }
  void setLastMouseUp(std::optional<platform::TimeInterval> date) { lastMouseUp_ = date; }
  // Readable from outside but without a public setter. It starts at 0 and is not optional, so a 0
  // read here does not tell an index 0 that was saved from one that was never saved.
  qint64 savedFontSizeIndex() const { return savedFontSizeIndex_; }
  std::optional<platform::TimeInterval> fontSizeDate() const { return fontSizeDate_; }
  void setFontSizeDate(std::optional<platform::TimeInterval> date) { fontSizeDate_ = date; }
  platform::Point mouseUpPoint() const { return mouseUpPoint_; }

  // --- Window delegate and closing -------------------------------------------
  void windowDidBecomeMain(const platform::Notification& n) override;
  void windowDidEndLiveResize(const platform::Notification& n) override;
  void windowDidEnterFullScreen(const platform::Notification& n) override;
  void windowDidExitFullScreen(const platform::Notification& n) override;
  // Told of every window's closing.
  void windowWillClose(const platform::Notification& n) override;
  // Stops what must not outlive the window.
  void prepareToClose();
  void didSelectWindowController(ZKExposeViewController* controller,
                                 platform::WindowController* windowController) override;

  // --- Toolbar, menus, controls ----------------------------------------------
  void prepareToolbarItems();
  void updateToolbarItems();
  void insertBookmarkToolbarItem();
  void removeBookmarkToolbarItem();
  void insertReadEndToolbarItem();
  void removeReadEndToolbarItem();
  QStringList toolbarDefaultItemIdentifiers(platform::Toolbar* toolbar) override;
  std::shared_ptr<platform::ToolbarItem> itemForItemIdentifier(platform::Toolbar* toolbar, const QString& identifier,
                                                               bool willBeInserted) override;
  // These accessors look the button up by its identifier at each call and hold no pointer of their
  // own. The string is the only link between accessor and toolbar item, and the compiler does not
  // check it, so a renamed identifier has to be changed on both sides.
  ZKButton* autoplayButton() { return toolbarButton(QStringLiteral("AutoPlay")); }
  ZKButton* returnButton() { return toolbarButton(QStringLiteral("Return")); }
  ZKButton* layoutButton() { return toolbarButton(QStringLiteral("Layout")); }
  ZKButton* scaleButton() { return toolbarButton(QStringLiteral("Scale")); }
  ZKButton* jumpButton() { return toolbarButton(QStringLiteral("Jump")); }
  ZKButton* fontSizeButton() { return toolbarButton(QStringLiteral("FontSize")); }
  ZKButton* searchButton() { return toolbarButton(QStringLiteral("Search")); }
  ZKButton* markerListButton() { return toolbarButton(QStringLiteral("MarkerList")); }
  // The identifier is Tag although the accessor speaks of a marker. Searching for the item under
  // Marker would miss it.
  ZKButton* markerButton() { return toolbarButton(QStringLiteral("Tag")); }
  ZKButton* bookmarkButton() { return toolbarButton(QStringLiteral("Bookmark")); }
  ZKButton* exposeButton() { return toolbarButton(QStringLiteral("Expose")); }
  ZKButton* utilitiesButton() { return toolbarButton(QStringLiteral("Utilities")); }

  bool visibleInspector() const { return visibleInspector_; }
  void setVisibleInspector(bool visible);
  void updateVisibleInspector();
  // Goes through the setter instead of flipping the field, so that whatever the setter does
  // besides storing the value happens here too. With the inspector hidden the call passes true,
  // and the next call passes false. The ignored argument lets the same method serve as an action
  // with a sender and as a direct call.
  void toggleInspector(QObject* = nullptr) { setVisibleInspector(!visibleInspector_); }

  // Three answers are possible: true, false and none. An empty optional is not the same as false,
  // so a caller must test for a value first and not treat the optional itself as the answer.
  std::optional<bool> validateMenuItem(platform::MenuItem* item) override;
  // The short form is exactly updateControls(true). A caller that must not post has to pass false
  // explicitly.
  void updateControls() { updateControls(true); }
  void updateControls(bool post);
  // At the end of a page count: the marker tabs' pages and the controls.
  void pagesCounted();
  void updateChapterMenu();
  bool shouldShowLastPageView() const;
  void menuDidClose(platform::Menu* menu) override;
  void startImagePreviewing();

  // Automatic page turning.
  const std::shared_ptr<platform::Timer>& autoTimer() const { return autoTimer_; }
  // Takes the pointer by value, so the caller may move its timer in, and a null pointer is a valid
  // argument to the signature.
  void setAutoTimer(std::shared_ptr<platform::Timer> timer);
  void toggleAuto(QObject* = nullptr);
  void pauseAutoTimer();
  void resumeAutoTimer();
  void stopAutoTimer();
  void autoTimerFired();
  // The result reports on the move, so callers that act on whether the page turned should use this
  // and moveNextAnimated() directly; goPreviousPage() and goNextPage() drop it.
  bool movePreviousAnimated(bool animated);
  bool moveNextAnimated(bool animated);

  // --- Pointer, keys and pinch -----------------------------------------------
  void mouseDown(const platform::Event& e) override;
  // The drag and release overrides only pass the event on, which keeps the whole handling in the
  // WithEvent methods, where it can also be called directly. Changes to the behaviour belong
  // there, not here.
  void mouseDragged(const platform::Event& e) override { mouseDraggedWithEvent(e); }
  void mouseUp(const platform::Event& e) override { mouseUpWithEvent(e); }
  void mouseDraggedWithEvent(const platform::Event& e);
  void mouseUpWithEvent(const platform::Event& e);
  void mouseMoved(const platform::Event& e) override;
  // The empty body ends a wheel event here: the base class's handling does not run, so turning the
  // wheel over the controller does nothing. Removing the override would bring the inherited
  // handling back.
  void scrollWheel(const platform::Event&) override {}
  void keyDown(const platform::Event& e) override;
  void keyUp(const platform::Event& e) override;
  // Answering true lets the controller take the keyboard focus, which key events need in order to
  // reach keyDown() and keyUp().
  bool acceptsFirstResponder() const override { return true; }
  void beginGestureWithEvent(const platform::Event& e);
  void magnifyWithEvent(const platform::Event& e) override;
  // The store link a click on a link of that number opens; none for a
  // number outside the store's ranges.
  std::optional<ZKLinkJump> storeLinkJump(quint64 number);

  // --- Reading actions ---------------------------------------------------------
  // Another window's change of a reader setting; the own ones are ignored.
  void readerSettingChanged(ZKLiteralIndexSetting setting, const platform::Notification& n);
  void readingDisplayChanged(const platform::Notification& n);
  void preferencesNotificationBookmarkNameChanged(const platform::Notification& n);
  void settingsWindowControllerDidChangeViewerBrightnessValue(const platform::Notification& n);
  void settingsWindowControllerDidChangeDisplayMarker(const platform::Notification& n);

  void moveLeft(QObject* = nullptr);
  void moveRight(QObject* = nullptr);
  // Turns without animation and discards the bool result, so a menu or button that uses this
  // action cannot tell whether there was a page to go to.
  void goNextPage(QObject* = nullptr) { moveNextAnimated(false); }
  void goPreviousPage(QObject* = nullptr) { movePreviousAnimated(false); }
  void typePage(QObject* = nullptr);
  void returnLinkJump(QObject* = nullptr);
  void showJump(QObject* = nullptr);
  void jumpChapter(QObject* sender);
  void goBookmarkPage(QObject* = nullptr);
  void togglePageLayout(QObject* = nullptr);
  void setPageLayoutSingle(QObject* = nullptr);
  void setPageLayoutDouble(QObject* = nullptr);
  void defaultFontSize(QObject* = nullptr);
  void upFontSize(QObject* = nullptr);
  void downFontSize(QObject* = nullptr);
  void selectDirectionVertical(QObject* = nullptr);
  void selectDirectionHorizontal(QObject* = nullptr);
  // The sender's tag is the index.
  void selectColorIndex(QObject* sender);
  void selectMarginIndex(QObject* sender);
  void selectLineSpace(QObject* sender);
  void selectCharacterSpace(QObject* sender);
  void toggleDisplayHashira(QObject* = nullptr);
  void toggleDisplayNumber(QObject* = nullptr);
  void showFontSize(QObject* = nullptr);
  void setLargerScale(QObject* = nullptr);
  void setSmallerScale(QObject* = nullptr);
  void setPageFitAll(QObject* = nullptr);
  void typeScale(QObject* = nullptr);
  void selectScale(QObject* sender);
  void showScale(QObject* = nullptr);
  void exposeButtonSelected(QObject* = nullptr);
  void showBookInformation(QObject* = nullptr);
  void toggleBookmark(QObject* = nullptr);
  void toggleReadEnd(QObject* = nullptr);
  void sliderIndexChanged(const platform::Notification& n);
  void sliderTimerFired();
  // A click on the slider's bookmark takes the same path as the bookmark action, and the
  // notification's contents are ignored. The label below works alike with typePage(), so a change
  // to either action also changes what the slider does.
  void sliderBookmarkSelected(const platform::Notification&) { goBookmarkPage(); }
  void sliderLabelSelected(const platform::Notification&) { typePage(); }
  void willBeginSheetPresentation() {}
  // Sets one of the scale steps with its fit, offset, layout and title.
  void setScaleStep(float scale);
  // Stores an index setting: to the view, then its clamped value to the
  // defaults, then announced.
  void storeIndexSetting(ZKLiteralIndexSetting setting, qint64 value);
  // Takes the wanted state itself, not a request to flip it, so storing the same value twice
  // leaves the same state. A bool has no range to clamp, unlike the value of an index setting.
  void storeDisplaySwitch(ZKLiteralDisplaySwitch which, bool display);

  // Refers to the member, so the pointer seen through it changes when the timer is replaced or
  // cleared. Copy it if the timer has to survive such a change.
  const std::shared_ptr<platform::Timer>& sliderTimer() const { return sliderTimer_; }
  // This and the accessors below lend windows that the controller owns through unique_ptr. Each is
  // null while no such window is held, and a pointer kept from earlier dangles once its member is
  // reset or replaced, so ask again instead of storing the result.
  ZKPageWindowController* pageWindowController() const { return pageWindowController_.get(); }
  ZKScaleWindowController* scaleWindowController() const { return scaleWindowController_.get(); }
  ZKSelectScaleWindowController* selectScaleWindowController() const { return selectScaleWindowController_.get(); }
  ZKSelectJumpWindowController* selectJumpWindowController() const { return selectJumpWindowController_.get(); }
  ZKPageSettingsWindowController* pageSettingsWindowController() const { return pageSettingsWindowController_.get(); }
  platform::Popover* exposePopover() const { return exposePopover_.get(); }

  // --- Page settings sheet ---------------------------------------------------
  qint64 fontSizeIndexForPageSettingsWindowController(ZKPageSettingsWindowController*) override;
  // The sheet keeps to a pair of calls for each setting: a question that returns the present value
  // and a void call that delivers the new one. Adding a setting means extending the delegate
  // interface and both halves here.
  void pageSettingsWindowControllerFontSizeIndex(ZKPageSettingsWindowController*, qint64 index) override;
  // Direction has a third call besides its question and its delivery, telling whether the choice
  // is offered at all. Text colour has one as well; the margin and spacing settings do not.
  bool isEnabledDirectionForPageSettingsWindowController(ZKPageSettingsWindowController*) override;
  bool isDirectionHorizontalForPageSettingsWindowController(ZKPageSettingsWindowController*) override;
  void pageSettingsWindowControllerDirectionHorizontal(ZKPageSettingsWindowController*, bool horizontal) override;
  bool isEnabledTextColorForPageSettingsWindowController(ZKPageSettingsWindowController*) override;
  qint64 textColorIndexForPageSettingsWindowController(ZKPageSettingsWindowController*) override;
  void pageSettingsWindowControllerTextColorIndex(ZKPageSettingsWindowController*, qint64 index) override;
  bool displayHashiraForPageSettingsWindowController(ZKPageSettingsWindowController*) override;
  // Brings the state chosen in the sheet, whereas toggleDisplayHashira() takes none and has to
  // work from the present one. Do not route one to the other without comparing the two states
  // first.
  void pageSettingsWindowControllerDisplayHashira(ZKPageSettingsWindowController*, bool display) override;
  bool displayNumberForPageSettingsWindowController(ZKPageSettingsWindowController*) override;
  void pageSettingsWindowControllerDisplayNumber(ZKPageSettingsWindowController*, bool display) override;
  qint64 marginIndexForPageSettingsWindowController(ZKPageSettingsWindowController*) override;
  void pageSettingsWindowControllerMarginIndex(ZKPageSettingsWindowController*, qint64 index) override;
  qint64 lineSpaceIndexForPageSettingsWindowController(ZKPageSettingsWindowController*) override;
  void pageSettingsWindowControllerLineSpaceIndex(ZKPageSettingsWindowController*, qint64 index) override;
  qint64 characterSpaceIndexForPageSettingsWindowController(ZKPageSettingsWindowController*) override;
  void pageSettingsWindowControllerCharacterSpaceIndex(ZKPageSettingsWindowController*, qint64 index) override;

  // --- Markers, marker list, search ------------------------------------------
  void toggleMarker(QObject* = nullptr);
  void showMarkerList(QObject* = nullptr);
  void setLiteralMarker(QObject* = nullptr);
  void removeLiteralMarker(QObject* sender);
  // Both ends of a marker are edited by one method, and the bool picks the end: true for the
  // beginning, false for the end. The sender is not passed on.
  void editLiteralMarkerBeginning(QObject* = nullptr) { editLiteralMarker(true); }
  void editLiteralMarkerEnd(QObject* = nullptr) { editLiteralMarker(false); }
  void bookSearch(QObject* sender = nullptr);
  // The three look-ups share lookUp() and differ only in the service value. The sender travels
  // along, because the selected text can come from the menu item that was chosen; dropping it
  // would lose that link.
  void googleSearch(QObject* sender = nullptr) { lookUp(ZKLiteralLookUp::Web, sender); }
  void gooSearch(QObject* sender = nullptr) { lookUp(ZKLiteralLookUp::Dictionary, sender); }
  void portalSearch(QObject* sender = nullptr) { lookUp(ZKLiteralLookUp::Encyclopedia, sender); }
  // No system dictionary handler on this platform.
  void dictionarySearch(QObject* = nullptr) {}
  // A borrowed pointer, though the member is a shared_ptr: holding it does not keep the editor
  // alive.
  ZKMarkerWindowController* markerWindowController() const { return markerWindowController_.get(); }
  // Locking the weak pointer yields null once the sheet has let go of the list, so check the
  // result. While a caller keeps the returned shared_ptr, the list stays alive even after its
  // sheet is gone.
  std::shared_ptr<ZKMarkerListWindowController> markerListWindowController() const {
    return markerListWindowController_.lock();
  }
  // Runs a window application-modal and answers its code; tests replace it.
  using ModalRunner = std::function<int(platform::WindowController*)>;
  // Returns a reference so that the runner can be replaced by assignment. It is static and
  // therefore shared by all windows of this class: a test that replaces it should put the former
  // one back. Calling an empty std::function throws std::bad_function_call, so never leave it
  // empty.
  static ModalRunner& modalRunner();

  std::optional<ZKBookMarkerList> markerListForMarkerWindowController(ZKMarkerWindowController*) override;
  qint64 markerWindowControllerDisplayPageOfMarker(ZKMarkerWindowController*, const ZKBookMarker& marker) override;
  // The marker comes as a shared pointer to a non-const object, so it can be changed in place,
  // while the page question above gets a const reference and can only read.
  void markerWindowControllerSetMarkerComment(ZKMarkerWindowController*, const std::shared_ptr<ZKBookMarker>& marker,
                                              const QString& comment) override;
  void markerWindowControllerJumpToMarker(ZKMarkerWindowController*,
                                          const std::shared_ptr<ZKBookMarker>& marker) override;
  void markerWindowControllerRemoveMarkers(ZKMarkerWindowController*, const ZKBookMarkerList& markers) override;
  // No list and an empty list are different answers here: the first is an empty optional, the
  // second an optional that holds a list without entries. The book search below makes the same
  // distinction.
  std::optional<QVariantList> textMarkerListForMarkerListWindowController(ZKMarkerListWindowController*) override;
  // The row is unsigned, so a caller that marks a missing selection with -1 must filter it out
  // first: converted to quint32 it would arrive as 4294967295, far past the end of a real list.
  void markerListWindowControllerJumpToIndex(ZKMarkerListWindowController*, quint32 row) override;
  void markerListWindowControllerDeleteMarkerAtIndex(ZKMarkerListWindowController*, quint32 row) override;
  std::optional<QVariantList> bookSearchWindowControllerSearchWithString(ZKBookSearchWindowController*,
                                                                         const QString& text) override;
  void bookSearchWindowControllerJumpToOffset(ZKBookSearchWindowController*, quint64 offset,
                                              const QVariant& result) override;

 private:
  // Only named here, so its contents can change without rebuilding the sources that include this
  // header. Its full definition must be visible wherever the controller is constructed or
  // destroyed.
  class Settings;
  void registerReadingActions();
  void observeReaderSettings();
  void observeSlider();
  void showPosition(const std::shared_ptr<ZKNLiteralPagePosition>& position);
  std::shared_ptr<ZKNLiteralPagePosition> chapterEntryPosition(const QVariantMap& entry) const;
  // The editor is handed in as a shared pointer of its own, so the end of the sheet can still work
  // with it when the member that also holds it is cleared during the call, provided the caller's
  // pointer is not that same member.
  void markerSheetDidEnd(qint64 code, const std::shared_ptr<ZKMarkerWindowController>& editor);
  void setTextMarker(const ZKLiteralConnectMarkerResult& r, int64_t kind, bool withOffsets);
  void markTextMarkersModified();
  // Serves both public editing actions; true stands for the beginning of the marker and false for
  // its end.
  void editLiteralMarker(bool beginning);
  void lookUp(ZKLiteralLookUp service, QObject* sender);
  // The selected text from a menu item's selection; none without one.
  std::optional<QString> selectedText();
  // Edit > Copy: the selected text onto the clipboard.
  void copySelection(QObject* = nullptr);
  void buildMarkerMenu();
  void restoreViewState(const QVariantMap& prefs);
  // A stored position that names a place of the open book; none otherwise.
  std::shared_ptr<ZKNLiteralPagePosition> storedPosition(const QString& text) const;
  void restoreMarkers();
  void storeCurrentPage();
  // The text form of the position that stands for the current page.
  QString currentPageText();
  // Common lookup behind the public button accessors; the identifier must match the one its
  // toolbar item was made with.
  ZKButton* toolbarButton(const QString& identifier);
  qint64 toolbarIndexOf(const QString& identifier);
  void insertToolbarItemAfterTag(const QString& identifier);
  void removeToolbarItem(const QString& identifier);
  bool canToggleBookmark();
  bool hasLinkJumps() const;
  void scheduleAutoTimer();
  // Points of an event in the view: bottom-up, and top-down for hit tests.
  platform::Point viewPoint(const platform::Event& e) const;
  platform::Point topDown(platform::Point p) const;
  void handleClick(const platform::Event& e, platform::Point p, platform::Point t);
  void endMarkerEditing(platform::Point t);
  void followLinkInBook(quint64 offset, quint64 tapPart);
  void jumpToBodyOffset(quint64 offset);
  // A turn by the tap part (1 back, 2 on), asking first about a picture.
  void turnByTapPart(quint64 tapPart, const platform::Event& e);
  void turn(quint64 tapPart, const platform::Event& e);
  void popUpMarkerMenu(const platform::Event& e);
  void detachBorrowedViews();

  // Shared with whoever took a copy through book(), so the book may outlive this controller.
  std::shared_ptr<ZKNBook> book_;
  // Not an owning pointer: destroying the controller does not delete the view through this member,
  // and the member does not become null by itself when the view goes away.
  ZKLiteralBookView* bookView_ = nullptr;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<ZKLiteralBookPageSlider> pageSlider_;
  std::shared_ptr<platform::Menu> markerMenu_;
  std::shared_ptr<ZKBookInformationPane> utilitiesViewController_;
  std::unique_ptr<ZKImagePreviewWindowController> imagePreviewWindowController_;
  std::shared_ptr<platform::Timer> autoTimer_;
  std::shared_ptr<platform::Timer> sliderTimer_;
  std::unique_ptr<ZKPageWindowController> pageWindowController_;
  std::unique_ptr<ZKScaleWindowController> scaleWindowController_;
  std::unique_ptr<ZKSelectScaleWindowController> selectScaleWindowController_;
  std::unique_ptr<ZKSelectJumpWindowController> selectJumpWindowController_;
  std::unique_ptr<ZKPageSettingsWindowController> pageSettingsWindowController_;
  // Shared where the other sheets' controllers are unique, which lets the editor be passed on to
  // markerSheetDidEnd() as a shared pointer.
  std::shared_ptr<ZKMarkerWindowController> markerWindowController_;
  // The text marker list while its sheet is shown (the sheet holds it).
  std::weak_ptr<ZKMarkerListWindowController> markerListWindowController_;
  std::unique_ptr<platform::Popover> exposePopover_;
  // Members are destroyed in reverse order of declaration, so the observers go before the timers,
  // the helper windows, the view settings and the book declared above. Keep new members that a
  // notification handler uses above this one to preserve that order.
  std::vector<platform::NotificationObserver> observers_;
  bool visibleInspector_ = false;
  bool dontOpen_ = false;
  // A window can become main many times, while the book is to be opened once, half a second after
  // the first time. The state between those two moments has to be remembered across events.
  bool openScheduled_ = false;
  bool menuInitialized_ = false;
  bool closed_ = false;
  std::optional<platform::TimeInterval> lastMouseUp_;
  qint64 savedFontSizeIndex_ = 0;
  std::optional<platform::TimeInterval> fontSizeDate_;

  // From a press to the end of its release.
  bool pressed_ = false;
  bool mouseDragged_ = false;
  bool selectDragged_ = false;
  bool selectionRemoved_ = false;
  platform::Point mouseDownPoint_;
  platform::Point mouseDownOffset_;
  // Signed because it starts at -1, a value outside any index counted from 0, so index 0 stays
  // usable. An unsigned type would turn the start value into 4294967295.
  qint32 mouseDownIndex_ = -1;
  // Can be read from outside through mouseUpPoint(). It is a plain point, so unlike the optional
  // release time it cannot say that no release has happened yet.
  platform::Point mouseUpPoint_;
};

// Installs the maker through which the book document makes text-book
// windows.
void ZKLiteralBookWindowControllerInstall();
// Registers the text reader's user defaults.
void ZKTextReaderRegisterDefaults();
