/*
 * Lays out a preferences window whose controller is also the delegate of its window, toolbar and
 * text fields and the host of its shop table. User input arrives through action methods that take
 * the sender, or through delegate calls, and changes go out to the rest of the program as the
 * notifications named at the top. The controls are held as plain pointers that start null, so the
 * pages have to be built before an accessor gives anything usable. Secondary windows sit in shared
 * pointers, where an empty pointer means that no such sheet is up. The account and device methods
 * share devices_, confirmingAccount_ and alive_, because their work can finish after the call that
 * began it.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "app/ZKApplicationDefaults.h"
#include "app/ZKSettingsShopTableCellView.h"
#include "platform/core/Error.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

// Forward declarations are enough here because the class stores these types behind plain or shared
// pointers and hands them out without using their members. A source file that calls into one of
// them has to include that type's own header.
class ZKCopyrightsWindowController;
class ZKDeviceNameWindowController;
class ZKPortalLoginWindowController;
class ZKProgressIndicatorWindowController;
class ZKEULAWindowController;
class ZKIJGWindowController;
class ZKImageButton;
class ZKPrefAutoPlaySoundSelectWindowController;
class ZKPrefSelectBookmarkWindowController;
class ZKPreferences;
class ZKRadioMatrix;
class ZKSettingsShopSectionTableCellView;
class ZKSettingsShopTableCellView;
class ZKNTrunkDevice;
class ZKNTrunkManager;
class ZKNSyncManager;
class ZKTextButton;
class ZKShopsOrganizer;
class ZKShopsPasscodeWindowController;
class ZKWindow;
namespace platform {
// A name declared without its definition does not convert to its base class, so passing one of
// these controls as a platform::View or QObject needs the full header in the file that does it.
class Button;
class ImageView;
class ProgressIndicator;
class SecureTextField;
class ScrollView;
class Slider;
class Stepper;
}  // namespace platform

// Notifications of the preferences window.
inline const QString ZKSettingsWindowControllerDidChangeViewerBrightnessValueNotification =
    QStringLiteral("ZKSettingsWindowControllerDidChangeViewerBrightnessValueNotification");
// User information: "filterFolderType" (integer), "isPublish" and "visible" (booleans).
inline const QString ZKSettingsWindowControllerDidChangeFilterVisibilityNotification =
    QStringLiteral("ZKSettingsWindowControllerDidChangeFilterVisibilityNotification");
// The inline keyword gives the whole program one object for each name, so posters and observers in
// different source files use the same string. A plain copy of the text elsewhere would still
// compile but could drift away from it.
inline const QString ZKSettingsWindowControllerWillClearLoginParametersNotification =
    QStringLiteral("ZKSettingsWindowControllerWillClearLoginParametersNotification");
// Clearing has a "will" and a "did" name, so an observer can act while the old login parameters
// are expected to be still in place, or wait until they are gone. Posting both at the same point
// would take that choice away.
inline const QString ZKSettingsWindowControllerDidClearLoginParametersNotification =
    QStringLiteral("ZKSettingsWindowControllerDidClearLoginParametersNotification");
// Separate from the clearing pair: an observer that wants to know how a login attempt ended has to
// register for this name as well.
inline const QString ZKSettingsWindowControllerDidEndLoginParametersNotification =
    QStringLiteral("ZKSettingsWindowControllerDidEndLoginParametersNotification");
// Removal of a device is announced by two names, like clearing the login, so an observer that
// needs the device's data has a moment before it goes.
inline const QString ZKSettingsWindowControllerWillRemoveDeviceNotification =
    QStringLiteral("ZKSettingsWindowControllerWillRemoveDeviceNotification");
inline const QString ZKSettingsWindowControllerDidRemoveDeviceNotification =
    QStringLiteral("ZKSettingsWindowControllerDidRemoveDeviceNotification");
// Posted after the stacking check box wrote "browseStacking".
inline const QString ZKSettingsWindowControllerDidChangeStackBrowseNotification =
    QStringLiteral("ZKSettingsWindowControllerDidChangeStackBrowseNotification");
// Posted without a sender after "display marker" was written.
inline const QString ZKSettingsWindowControllerDidChangeDisplayMarkerNotification =
    QStringLiteral("ZKSettingsWindowControllerDidChangeDisplayMarkerNotification");

// User-defaults keys the window reads and writes itself.
inline const QString ZKSelectedTabItemIdentifierKey = QStringLiteral("selectedTabItemIdentifier");
// The text of these keys is what sits in the user's stored defaults. Renaming the constant is
// harmless, but changing the string makes settings saved earlier unreadable under the new key.
inline const QString ZKSettingsWindowRectKey = QStringLiteral("SettingsWindowRect");
inline const QString ZKBrowseStackingKey = QStringLiteral("browseStacking");
// The three keys that follow contain spaces and differ in style from the ones above. They are
// matched as exact strings, so "display marker" and "displayMarker" would be two unrelated
// settings.
inline const QString ZKDisplayMarkerKey = QStringLiteral("display marker");
inline const QString ZKMarkerColorKey = QStringLiteral("marker color");
inline const QString ZKBrightnessValueKey = QStringLiteral("brightness value");
// The code that unlocks the store's own shop in the shop lists, a key of the
// deployment's table; empty (the default) unlocks nothing.
inline const QString ZKShopSitesAccessCodeKey = QStringLiteral("shop sites access code");

// The page container: pages without tabs, one shown at a time.
class ZKSettingsTabView : public platform::View {
  Q_OBJECT
 public:
  // A new container has no pages and an empty selectedIdentifier(); pages come in through
  // addItem() afterwards.
  explicit ZKSettingsTabView(const platform::Rect& frame);
  // The page's view, sized like the container and sizing with it.
  platform::View* addItem(const QString& identifier);
  // An index found here is meant for viewOfItem(). It is a position in the order in which pages
  // were added, so it should not be stored in place of the identifier.
  qint64 indexOfItemWithIdentifier(const QString& identifier) const;
  platform::View* viewOfItem(qint64 index) const;
  // The size is cast to a signed type so that it compares with the signed indexes used by the
  // neighbouring methods without mixing signed and unsigned numbers.
  qint64 numberOfItems() const { return qint64(identifiers_.size()); }
  const QString& selectedIdentifier() const { return selected_; }
  // Nothing for an identifier that names no page.
  void selectItemWithIdentifier(const QString& identifier);

 private:
  // Position i here belongs with position i in pages_: the third identifier goes with the third
  // view. numberOfItems() counts this vector, so an entry added to one without the other would
  // make the count and the views disagree.
  std::vector<QString> identifiers_;
  // Plain pointers, so destroying or clearing this vector does not delete the views. Their
  // lifetime has to be managed elsewhere, and a deleted page must not stay listed here.
  std::vector<platform::View*> pages_;
  // Holds an identifier rather than an index. It is empty until a page is selected, so callers
  // must be ready for a value that names no page.
  QString selected_;
};

// The preferences window: a toolbar of four pages (General, Shelf, Viewer,
// Cloud) over a page container, built in code. The window's height follows
// the page shown, its frame is kept while it shows, and the pages' controls
// write their settings at once.
class ZKSettingsWindowController : public platform::WindowController,
                                   public platform::WindowDelegate,
                                   public platform::ToolbarDelegate,
                                   public ZKShopsTableHost,
                                   public platform::TextFieldDelegate {
 public:
  // Takes no arguments, so everything the window needs is reached from inside, for instance
  // through preferences() and shopsOrganizer().
  ZKSettingsWindowController();
  ~ZKSettingsWindowController() override;

  // One list serves the toolbar's default, allowed and selectable items, so a page added here
  // shows up in all three at once. It also needs a builder, a content height and an action of its
  // own to be usable.
  static const QStringList& pageIdentifiers();

  ZKWindow* settingsWindow() const { return window_; }
  const std::shared_ptr<platform::Toolbar>& toolbar() const { return toolbar_; }
  ZKSettingsTabView* tabView() const { return tabView_; }
  // The toolbar item shown as selected.
  const QString& selectedToolbarItemIdentifier() const { return selectedToolbarItem_; }

  // Returns a reference that can be changed even from a const method: the constness covers this
  // controller, not the settings it leads to. The same holds for shopsOrganizer().
  ZKPreferences& preferences() const;
  ZKShopsOrganizer& shopsOrganizer() const;

  // --- behaviour ------------------------------------------------------------------
  // Reorders the shops, then shows the window.
  void showWindow() override;
  // The four page actions have the same shape, with the sender as the single argument, so each can
  // be bound to its toolbar item. The private selectPage() takes the identifier instead and can
  // serve as their common step.
  void generalToolbarItemSelected(QObject* sender);
  void shelfToolbarItemSelected(QObject* sender);
  void viewerToolbarItemSelected(QObject* sender);
  void cloudToolbarItemSelected(QObject* sender);
  // 0 for an identifier that names no page or a page without controls.
  double contentHeightForTabItemIdentifier(const QString& identifier) const;
  // The height depends on the page being shown, so the new page has to be selected before this
  // runs. Called earlier, it would size the window for the page that is about to leave.
  void updateWindowRect(bool animate);
  // A frame is an origin and a size, so keeping it up to date takes both this and windowDidMove().
  // Handling one alone would leave the other half of the stored frame stale.
  void windowDidResize(const platform::Notification& n) override;
  void windowDidMove(const platform::Notification& n) override;
  void windowDidBecomeMain(const platform::Notification& n) override;
  void visibleUpdateAlertCheckButtonSelected(QObject* sender);
  void endUserLicenseButtonSelected(QObject* sender);
  void copyrightsButtonSelected(QObject* sender);
  void ijgButtonSelected(QObject* sender);

  // Toolbar delegate.
  std::shared_ptr<platform::ToolbarItem> itemForItemIdentifier(platform::Toolbar* toolbar,
                                                              const QString& identifier,
                                                              bool willBeInserted) override;
  // The toolbar argument is unnamed because the answer does not depend on it. Default and allowed
  // items are equal, so customizing the toolbar cannot bring in an item that is not a page.
  QStringList toolbarDefaultItemIdentifiers(platform::Toolbar*) override { return pageIdentifiers(); }
  QStringList toolbarAllowedItemIdentifiers(platform::Toolbar*) override { return pageIdentifiers(); }
  QStringList toolbarSelectableItemIdentifiers(platform::Toolbar*) { return pageIdentifiers(); }

  // --- Shelf page --------------------------------------------------------------------
  void recentDownloadCheckButtonSelected(QObject* sender);
  // Each of the eight filter boxes has its own action, while the private overload below takes the
  // numeric type from 1 to 8. An action added here needs a type that matches its box in
  // filterCheckButtons_.
  void recentCheckButtonSelected(QObject* sender);
  void unreadCheckButtonSelected(QObject* sender);
  void readEndCheckButtonSelected(QObject* sender);
  void trialCheckButtonSelected(QObject* sender);
  void downloadCheckButtonSelected(QObject* sender);
  void recentBuyCheckButtonSelected(QObject* sender);
  void localCheckButtonSelected(QObject* sender);
  // The three arguments correspond to the three user information entries of the filter visibility
  // notification: "filterFolderType" is an integer, the other two are booleans. Changing a type
  // here means changing what observers read there.
  void editFilterFolderType(qint64 type, bool isPublish, bool visible);
  void stackCheckButtonSelected(QObject* sender);

  // --- Viewer page ---------------------------------------------------------------------
  void loupeSizesMatrixSelected(QObject* sender);
  // A stepper and its text field show the same number, and so do the duration pair below. A change
  // from either side has to reach the other: this covers the stepper side, controlTextDidChange()
  // the typed side.
  void scaleStepped(QObject* sender);
  void autoDurationStepped(QObject* sender);
  void autoLoopCheckButtonSelected(QObject* sender);
  void autoPlaySoundCheckButtonSelected(QObject* sender);
  void autoPlaySoundButtonSelected(QObject* sender);
  void imagePreviewCheckButtonSelected(QObject* sender);
  void markerCheckButtonSelected(QObject* sender);
  // Takes no sender, so it can be called to bring the box in line with the current setting and not
  // just as the answer to a click.
  void updateMarkerCheckButtton();
  void markerColorsMatrixSelected(QObject* sender);
  void bookmarkImageButtonSelected(QObject* sender);
  void brightnessMinButtonSelected(QObject* sender);
  void brightnessMaxButtonSelected(QObject* sender);
  void brightnessSliderChanged(QObject* sender);
  void visibleThumbnailCheckButtonSelected(QObject* sender);
  // The typed numbers of the scale and duration fields.
  void controlTextDidChange(platform::TextField* field) override;

  // --- Cloud page ---------------------------------------------------------------------
  void updateAccountFields();
  // Kept apart from updateAccountFields(), so the buttons can be refreshed while the user is
  // typing without the fields being rewritten under the cursor.
  void updateLoginButtons();
  void showPasswordButtonSelected(QObject* sender);
  void loginButtonSelected(QObject* sender);
  // Has no sender and so can be started by more than one control. Its result arrives through a
  // callback, which means the account is not yet confirmed when this returns;
  // isConfirmingAccount() tells whether one is under way.
  void confirmAccount();
  void logoutButtonSelected(QObject* sender);
  void registrationTextButtonSelected(QObject* sender);
  // The outside-ID login: closes the books, then opens its sheet (one at a time).
  void portalButtonSelected(QObject* sender);
  // The second half of portalButtonSelected(), for the case where closeBooksForLogin() returned
  // false and the work has to go on in the next turn. It has the same parameter, so the sender can
  // be passed along unchanged.
  void portalButtonSelectedDelayed(QObject* sender);
  // Returns a reference to the holder itself, so it turns empty when the holder is reset. Copy the
  // shared pointer to keep using the controller after the sheet has ended.
  const std::shared_ptr<ZKPortalLoginWindowController>& portalLoginWindowController() const {
    return portalLoginWindowController_;
  }
  void showCloudSettings();
  // A plain query without side effects on this object, so it can be asked before
  // showCloudSettings() to avoid switching pages needlessly.
  bool shownCloudSettings() const;
  void updateDevices();
  // Which device buttons make sense depends on the list and its selection, so this belongs after
  // updateDevices() and after a change of the selected row.
  void updateDeviceButtons();
  void addDeviceButtonSelected(QObject* sender);
  void removeDeviceButtonSelected(QObject* sender);
  // Held while the name sheet, and the progress sheet of a registration, show.
  const std::shared_ptr<ZKDeviceNameWindowController>& deviceNameWindowController() const {
    return deviceNameWindowController_;
  }
  const std::shared_ptr<ZKProgressIndicatorWindowController>& progressIndicatorWindowController() const {
    return progressIndicatorWindowController_;
  }
  // Renames this computer from its row's name field.
  void controlTextDidEndEditing(platform::TextField* field) override;
  // This and the two text callbacks above serve every field whose delegate is this controller, so
  // the field argument has to be compared with the stored pointers before acting on it.
  bool doCommandBySelector(platform::TextField* field, const platform::Selector& selector) override;
  void syncButtonSelected(QObject* sender);
  void conditionSyncCheckButtonSelected(QObject* sender);
  // Makes this application the default handler of downloaded link files,
  // or gives the default back.
  void linkFilesCheckButtonSelected(QObject* sender);
  bool isConfirmingAccount() const { return confirmingAccount_; }
  // The account's devices; empty when not logged in or not loaded.
  const std::vector<std::shared_ptr<ZKNTrunkDevice>>& devices() const { return devices_; }

  // --- shops list (General page) ------------------------------------------------------------
  void shopsOrganizerDidUpdateShopInfos(const platform::Notification& n);
  // The list of shops and the selected shop are announced separately. A change of selection can
  // therefore be handled without reloading the rows, which would lose the table's scroll position
  // or focus.
  void shopsOrganizerDidUpdateSelectedShopIdentifier(const platform::Notification& n);
  void shopsWindowControllerDidSelectAlwaysUseShopButton(const platform::Notification& n);
  void alwaysUseSelectedShopButtonSelected(QObject* sender);
  void showShopSitesButtonSelected(QObject* sender);
  // The cell views reach the controller through the ZKShopsTableHost interface, so they need not
  // know this class. The cell passes itself, which lets the handler find the shop it stands for.
  void shopButtonInCellSelected(ZKSettingsShopTableCellView* cell) override;
  void showOtherShops(ZKSettingsShopSectionTableCellView* cell) override;
  void hideOtherShops(ZKSettingsShopSectionTableCellView* cell) override;
  void updateSubviewInGeneralTab();
  platform::TableView* hostShopsTableView() const override { return shopsTableView_; }
  // Returning this works because one of the base classes is a platform::Responder. Adding a second
  // base that is also one would make the conversion ambiguous.
  platform::Responder* hostResponder() override { return this; }

  // --- controls -----------------------------------------------------------------------------
  platform::ScrollView* shopsScrollView() const { return shopsScrollView_; }
  platform::TableView* shopsTableView() const { return shopsTableView_; }
  platform::Button* alwaysUseSelectedShopButton() const { return alwaysUseSelectedShopButton_; }
  platform::Button* showShopSitesButton() const { return showShopSitesButton_; }
  platform::TextField* appPathField() const { return appPathField_; }
  platform::TextField* folderPathField() const { return folderPathField_; }
  platform::Button* visibleUpdateAlertCheckButton() const { return visibleUpdateAlertCheckButton_; }
  platform::Button* endUserLicenseButton() const { return licenseButtons_[0]; }
  platform::Button* copyrightsButton() const { return licenseButtons_[1]; }
  platform::Button* ijgButton() const { return licenseButtons_[2]; }

  // The eight filter check boxes, types 1 to 8 at indexes 0 to 7.
  platform::Button* filterCheckButton(qint64 type) const;
  platform::Button* stackCheckButton() const { return stackCheckButton_; }

  ZKRadioMatrix* loupeSizesMatrix() const { return loupeSizesMatrix_; }
  ZKRadioMatrix* markerColorsMatrix() const { return markerColorsMatrix_; }
  platform::TextField* scaleField() const { return scaleField_; }
  platform::TextField* autoDurationField() const { return autoDurationField_; }
  platform::TextField* markerColorsField() const { return markerColorsField_; }
  platform::Stepper* scaleStepper() const { return scaleStepper_; }
  platform::Stepper* autoDurationStepper() const { return autoDurationStepper_; }
  platform::Button* autoLoopCheckButton() const { return autoLoopCheckButton_; }
  platform::Button* autoPlaySoundCheckButton() const { return autoPlaySoundCheckButton_; }
  platform::Button* autoPlaySoundButton() const { return autoPlaySoundButton_; }
  platform::Button* imagePreviewCheckButton() const { return imagePreviewCheckButton_; }
  platform::Button* markerCheckButton() const { return markerCheckButton_; }
  platform::Button* visibleThumbnailCheckButton() const { return visibleThumbnailCheckButton_; }
  platform::Button* conditionSyncCheckButton() const { return conditionSyncCheckButton_; }
  platform::TextField* mailAddressField() const { return mailAddressField_; }
  // The password has two fields, a readable one here and a secure one next. Code that reads or
  // clears the password has to take account of both, since the user can switch between them with
  // showPasswordButton().
  platform::TextField* passwordField() const { return passwordField_; }
  platform::SecureTextField* passwordSecureField() const { return passwordSecureField_; }
  platform::Button* showPasswordButton() const { return showPasswordButton_; }
  platform::Button* loginButton() const { return loginButton_; }
  platform::Button* logoutButton() const { return logoutButton_; }
  platform::Button* syncButton() const { return syncButton_; }
  platform::Button* linkFilesCheckButton() const { return linkFilesCheckButton_; }
  ZKImageButton* portalButton() const { return portalButton_; }
  platform::ProgressIndicator* progressIndicator() const { return progressIndicator_; }
  ZKTextButton* registrationTextButton() const { return registrationTextButton_; }
  ZKTextButton* addDeviceButton() const { return addDeviceButton_; }
  ZKTextButton* removeDeviceButton() const { return removeDeviceButton_; }
  platform::TableView* devicesTableView() const { return devicesTableView_; }
  // Red, blue, yellow.
  platform::ImageView* markerColorsImageView(qint64 column) const { return swatches_[size_t(column)]; }
  platform::View* bookmarkView() const { return bookmarkView_; }
  ZKImageButton* bookmarkImageButton() const { return bookmarkImageButton_; }
  platform::Slider* brightnessSlider() const { return brightnessSlider_; }

  // The secondary windows, each held only while its sheet shows.
  const std::shared_ptr<ZKEULAWindowController>& EULAWindowController() const { return EULAWindowController_; }
  const std::shared_ptr<ZKCopyrightsWindowController>& copyrightsWindowController() const {
    return copyrightsWindowController_;
  }
  const std::shared_ptr<ZKIJGWindowController>& ijgWindowController() const { return ijgWindowController_; }
  const std::shared_ptr<ZKPrefAutoPlaySoundSelectWindowController>& prefAutoPlaySoundSelectWindowController() const {
    return prefAutoPlaySoundSelectWindowController_;
  }
  const std::shared_ptr<ZKPrefSelectBookmarkWindowController>& prefSelectBookmarkWindowController() const {
    return prefSelectBookmarkWindowController_;
  }
  const std::shared_ptr<ZKShopsPasscodeWindowController>& shopsPasscodeWindowController() const {
    return shopsPasscodeWindowController_;
  }
  // The one secondary window that can be put in place from outside. The pointer is taken by value
  // and moved in, so the caller may keep a copy or give its own away; passing an empty pointer
  // releases this controller's hold.
  void setShopsPasscodeWindowController(std::shared_ptr<ZKShopsPasscodeWindowController> c) {
    shopsPasscodeWindowController_ = std::move(c);
  }

 private:
  void registerActions();
  // Each builder gets the page view to fill and stores its controls in the members below. Until it
  // has run, the matching accessors return null.
  void buildGeneralPage(platform::View* page);
  void buildShelfPage(platform::View* page);
  void buildViewerPage(platform::View* page);
  void buildCloudPage(platform::View* page);
  void showAccountError(const platform::Error& error);
  void discardCloudData();
  bool refuseWhileDownloading();
  // Closes the books; false when waiting books were returned and the caller goes on next turn.
  bool closeBooksForLogin();
  void portalLoginEnded(qint64 response);
  // The sync manager's account step with a spinner, then its alerts and notification.
  void runConfirmation(const QString& mail, const QString& password,
                       std::function<void(bool registered, const platform::Error& error)> end);
  // The first two arguments are what the callback of runConfirmation() delivers. The last two are
  // not part of that callback, so the caller has to capture its choice of clearOnError and discard
  // when it starts the confirmation.
  void endConfirmation(bool registered, const platform::Error& error, bool clearOnError, bool discard);
  void endAccountEditing();
  // Takes the vector by value, so a caller that is finished with its list can move it in.
  // Replacing devices_ invalidates iterators into the reference that devices() returned earlier.
  void setDevices(std::vector<std::shared_ptr<ZKNTrunkDevice>> devices);
  void selectPage(const QString& identifier);
  void rememberFrame(const platform::Notification& n);
  void updateShowShopSitesButton();
  void updateAlwaysUseSelectedShopEnabled();
  // The holder is passed by reference so that the member itself can be filled and later reset. C
  // is deduced from it, so one body can serve controllers of unrelated types. The body is not in
  // the header, so calls must come from the source file that defines it.
  template <class C>
  void beginLicenseSheet(std::shared_ptr<C>& holder, bool asSheetForm);
  // Overloads differ by argument, so a sender passed here by mistake does not compile: a pointer
  // does not convert to qint64.
  void filterCheckButtonSelected(qint64 type);
  // One routine for two fields: upper bounds the number for the field at hand, and scale says
  // which of the two settings it belongs to. Field and stepper must be passed as a matching pair.
  void typedNumber(platform::TextField* field, platform::Stepper* stepper, qint64 upper, bool scale);
  void showBookmarkImage();

  ZKWindow* window_ = nullptr;
  std::shared_ptr<platform::Toolbar> toolbar_;
  ZKSettingsTabView* tabView_ = nullptr;
  // Stored apart from the container's own selection, so the two must be changed together;
  // otherwise the toolbar would highlight one page while another is visible.
  QString selectedToolbarItem_;
  // Held by value, so the observers are destroyed along with the controller.
  std::vector<platform::NotificationObserver> observers_;
  // Guards work that spans several turns of the event loop. It has to be reset on success and on
  // failure alike, or the window would go on reporting a confirmation in progress.
  bool confirmingAccount_ = false;

  // Null until the page is built, like the other control pointers here. They do not own the
  // controls, so the destructor does not delete them through these members.
  platform::ScrollView* shopsScrollView_ = nullptr;
  platform::TableView* shopsTableView_ = nullptr;
  platform::Button* alwaysUseSelectedShopButton_ = nullptr;
  platform::Button* showShopSitesButton_ = nullptr;
  platform::TextField* appPathField_ = nullptr;
  platform::TextField* folderPathField_ = nullptr;
  platform::Button* visibleUpdateAlertCheckButton_ = nullptr;
  platform::Button* licenseButtons_[3] = {};

  // Types count from 1 and the array from 0, so type 3 is at index 2 and type 8 at index 7. Type 0
  // has no box.
  platform::Button* filterCheckButtons_[8] = {};
  platform::Button* stackCheckButton_ = nullptr;

  ZKRadioMatrix* loupeSizesMatrix_ = nullptr;
  ZKRadioMatrix* markerColorsMatrix_ = nullptr;
  platform::TextField* scaleField_ = nullptr;
  platform::TextField* autoDurationField_ = nullptr;
  platform::TextField* markerColorsField_ = nullptr;
  platform::Stepper* scaleStepper_ = nullptr;
  platform::Stepper* autoDurationStepper_ = nullptr;
  platform::Button* autoLoopCheckButton_ = nullptr;
  platform::Button* autoPlaySoundCheckButton_ = nullptr;
  platform::Button* autoPlaySoundButton_ = nullptr;
  platform::Button* imagePreviewCheckButton_ = nullptr;
  platform::Button* markerCheckButton_ = nullptr;
  platform::Button* visibleThumbnailCheckButton_ = nullptr;
  platform::Button* conditionSyncCheckButton_ = nullptr;
  // Indexed directly by the color column without a range check in the accessor, so callers must
  // pass 0, 1 or 2; column 2 is yellow.
  platform::ImageView* swatches_[3] = {};
  platform::View* bookmarkView_ = nullptr;
  ZKImageButton* bookmarkImageButton_ = nullptr;
  platform::Slider* brightnessSlider_ = nullptr;

  platform::TextField* mailAddressField_ = nullptr;
  platform::TextField* passwordField_ = nullptr;
  platform::SecureTextField* passwordSecureField_ = nullptr;
  platform::Button* showPasswordButton_ = nullptr;
  platform::Button* loginButton_ = nullptr;
  platform::Button* logoutButton_ = nullptr;
  platform::Button* syncButton_ = nullptr;
  platform::Button* linkFilesCheckButton_ = nullptr;
  ZKImageButton* portalButton_ = nullptr;
  platform::ProgressIndicator* progressIndicator_ = nullptr;
  ZKTextButton* registrationTextButton_ = nullptr;
  ZKTextButton* addDeviceButton_ = nullptr;
  ZKTextButton* removeDeviceButton_ = nullptr;
  platform::TableView* devicesTableView_ = nullptr;
  // Points at the name field in this computer's own row, so the end-of-editing callback can tell
  // it from other fields. It has to follow the table: once the rows are rebuilt, the old field may
  // no longer exist.
  platform::TextField* selfDeviceNameField_ = nullptr;
  std::vector<std::shared_ptr<ZKNTrunkDevice>> devices_;
  // Writing class inside the template argument also declares the type, in the global namespace and
  // not inside this class. A shared pointer can be declared with such an incomplete type; the full
  // definition is needed where the object is created.
  std::shared_ptr<class ZKSettingsDevicesList> devicesList_;
  // Completions that come after the window went check it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // These holders keep a sheet's controller alive while it is up. Resetting one from inside that
  // controller's own callback can destroy it while it is still running, so take a local copy
  // first.
  std::shared_ptr<ZKDeviceNameWindowController> deviceNameWindowController_;
  std::shared_ptr<ZKPortalLoginWindowController> portalLoginWindowController_;
  std::shared_ptr<ZKProgressIndicatorWindowController> progressIndicatorWindowController_;
  std::shared_ptr<ZKEULAWindowController> EULAWindowController_;
  std::shared_ptr<ZKCopyrightsWindowController> copyrightsWindowController_;
  std::shared_ptr<ZKIJGWindowController> ijgWindowController_;
  std::shared_ptr<ZKPrefAutoPlaySoundSelectWindowController> prefAutoPlaySoundSelectWindowController_;
  std::shared_ptr<ZKPrefSelectBookmarkWindowController> prefSelectBookmarkWindowController_;
  std::shared_ptr<ZKShopsPasscodeWindowController> shopsPasscodeWindowController_;
};
