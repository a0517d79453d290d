// The Cloud page: the store account's login and logout, the registered
// devices and the Sync button; and the Viewer page's condition-sync box.
#include <QLineEdit>
#include <QUrl>

#include "app/ZKDesktopIntegration.h"
#include "app/ZKDeviceNameWindowController.h"
#include "app/ZKPortalLoginWindowController.h"
#include "app/ZKSettingsControls.h"
#include "app/ZKSettingsWindowController.h"
#include "app/ZKShopsOrganizer.h"
#include "cloud/ZKNSyncManager.h"
#include "cloud/sync/ZKNSyncManagerImpl.h"
#include "cloud/ZKNTrunkErrors.h"
#include "downloads/ZKNDownloadManager.h"
#include "foundation/ZKAlert.h"
#include "platform/ui/TextView.h"
#include "foundation/ZKNTrunkErrorAlert.h"
#include "foundation/ZKProgressIndicatorWindowController.h"
#include "foundation/ZKTextButton.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Document.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Workspace.h"
#include "shelf/ZKImageButton.h"
#include "shelf/ZKShelfText.h"

using platform::Rect;
namespace C = ZKSettingsControls;

namespace {

// Settings that this page touches directly, without going through a manager, are read and written
// through this shortcut.
platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
// Removed by discardCloudData, so the chosen folder does not outlast the account data it belongs
// to.
const QString kSelectedFolderNameKey = QStringLiteral("selectedFolderName");

// One row of the devices list: the name, and at the right whether it is
// this computer.
class ZKSettingsDeviceTableCellView : public platform::View {
 public:
  // Both fields start as plain, uneditable text. viewForTableColumn later opens the name for
  // editing on the row of this computer. The right column is fixed at 100 points and the name
  // takes the rest, so a row 477 wide gives the name 377. The max keeps the name's width from
  // going negative in a row narrower than 100.
  explicit ZKSettingsDeviceTableCellView(const Rect& frame) : platform::View(frame) {
    const double w = frame.width(), h = frame.height();
    auto field = [](const Rect& r) {
      auto f = std::make_unique<platform::TextField>(r);
      f->setEditable(false);
      f->setBordered(false);
      f->setBezeled(false);
      f->setDrawsBackground(false);
      return f;
    };
    deviceNameField = addSubview(field(Rect{0, 0, std::max(0.0, w - 100), h}));
    machineField = addSubview(field(Rect{w - 100, 0, 100, h}));
  }
  platform::TextField* deviceNameField = nullptr;
  platform::TextField* machineField = nullptr;
};

}  // namespace

// The devices table's data source and delegate; the shops table keeps the
// window's own.
class ZKSettingsDevicesList : public platform::TableViewDataSource, public platform::TableViewDelegate {
 public:
  // Holds a bare pointer to the window controller and keeps no device data of its own. Row count
  // and row contents are read from owner_->devices() at each call, so the table has to be reloaded
  // whenever that vector is replaced, as setDevices does.
  explicit ZKSettingsDevicesList(ZKSettingsWindowController* owner) : owner_(owner) {}
  qint64 numberOfRows(platform::TableView*) override { return qint64(owner_->devices().size()); }
  platform::View* viewForTableColumn(platform::TableView* table, platform::TableColumn*, qint64 row) override;
  void selectionDidChange(platform::TableView*) override { owner_->updateDeviceButtons(); }
  // The name field of the row for this computer, or null while no such row has been built.
  // controlTextDidEndEditing compares against it to tell a device rename from typing in the
  // account fields.
  platform::TextField* selfField = nullptr;

 private:
  ZKSettingsWindowController* owner_;
};

// Fills a cell from the factory registered under "Item" in buildCloudPage. A row outside the
// current list, or a cell of another type, gives null instead of a view.
platform::View* ZKSettingsDevicesList::viewForTableColumn(platform::TableView* table, platform::TableColumn*,
                                                          qint64 row) {
  const auto& devices = owner_->devices();
  if (row < 0 || row >= qint64(devices.size())) return nullptr;
  auto* cell = dynamic_cast<ZKSettingsDeviceTableCellView*>(table->makeViewWithIdentifier(QStringLiteral("Item")));
  if (!cell) return nullptr;
  const auto& device = devices[size_t(row)];
  cell->deviceNameField->setStringValue(device->name());
  const bool self = device->isSelfDevice();
  cell->machineField->setStringValue(C::text(self ? "Device Self" : "Device Other"));
  // Only this computer's own name can be edited. The owner becomes the delegate for that row
  // alone, so the end of the edit reaches controlTextDidEndEditing. Both settings are written for
  // the other rows too, which matters when a cell that once showed this computer is filled with
  // another device.
  cell->deviceNameField->setEditable(self);
  cell->deviceNameField->setDelegate(self ? owner_ : nullptr);
  // Keeps selfField in step when cells are refilled. If the remembered field now shows another
  // device, the pointer is dropped; otherwise an edit could be taken for a rename of this
  // computer.
  if (self) selfField = cell->deviceNameField;
  else if (selfField == cell->deviceNameField) selfField = nullptr;
  return cell;
}

namespace {

// Both shared managers are treated as possibly absent, so callers test the result before using it.
// They are fetched again inside callbacks rather than kept from the time of the click.
std::shared_ptr<ZKNTrunkManager> trunk() { return ZKNTrunkManager::sharedManager(); }
std::shared_ptr<ZKNSyncManager> syncManagerOrNone() { return ZKNSyncManager::sharedManager(); }

std::unique_ptr<ZKTextButton> textButton(const Rect& frame, const QString& text, qint64 mode,
                                         platform::Responder* target, const char* action) {
  auto b = std::make_unique<ZKTextButton>(frame);
  b->setText(text);
  b->setMode(mode);
  b->setTarget(target);
  b->setAction(platform::Selector(action));
  return b;
}

// Books waiting to be downloaded count as well as books being downloaded. Without a book manager
// nothing is pending and the answer is false.
bool hasPendingDownloads() {
  auto books = ZKNBookManager::sharedManager();
  return books && (!books->downloadableBooks().empty() || !books->downloadingBooks().empty());
}

}  // namespace

// Expects conditionSyncCheckButton_ to exist already, because its action is set at the end without
// a null test. The members assigned here are plain pointers to views which the page then owns, and
// the update methods use them unchecked, so this has to run before any of those.
void ZKSettingsWindowController::buildCloudPage(platform::View* page) {
  // Sets the resizing mask, hands ownership to the page and returns the plain pointer. The result
  // has the base type, so the callers cast it back; each static_cast is sound only while it names
  // the type that was just created.
  auto add = [page](std::unique_ptr<platform::View> v, uint64_t mask = C::kTopLeft) {
    v->setAutoresizingMask(mask);
    return page->addSubview(std::move(v));
  };
  add(C::label(Rect{10, 468, 300, 17}, C::text("ebook Login Title"), 13, false, true));
  auto registration = std::make_unique<platform::View>(Rect{368, 470, 140, 20});
  registration->setAutoresizingMask(C::kMinX | C::kMinY);
  platform::View* registrationView = page->addSubview(std::move(registration));
  registrationTextButton_ = registrationView->addSubview(
      textButton(Rect{0, 0, 140, 20}, C::text("Not Registered"), 1, this, "registrationTextButtonSelected:"));
  add(C::wrappingLabel(Rect{18, 436, 481, 30}, C::text("Trunkroom Login Message"), 11), C::kWidth | C::kMinY);
  add(C::label(Rect{0, 414, 178, 17}, C::text("E-mail:"), 13, true));
  auto mail = std::make_unique<platform::TextField>(Rect{184, 411, 313, 22});
  mail->setDelegate(this);
  mailAddressField_ = static_cast<platform::TextField*>(add(std::move(mail)));
  add(C::label(Rect{18, 384, 160, 17}, C::text("Password:"), 13, true));
  auto secure = std::make_unique<platform::SecureTextField>(Rect{184, 381, 313, 22});
  secure->setDelegate(this);
  passwordSecureField_ = static_cast<platform::SecureTextField*>(add(std::move(secure)));
  // Lies on the same frame as the secure field and starts hidden. Only one of the two shows at a
  // time, and showPasswordButtonSelected swaps them.
  auto plain = std::make_unique<platform::TextField>(Rect{184, 381, 313, 22});
  plain->setDelegate(this);
  plain->setHidden(true);
  passwordField_ = static_cast<platform::TextField*>(add(std::move(plain)));
  showPasswordButton_ = static_cast<platform::Button*>(
      add(C::checkBox(Rect{184, 354, 313, 18}, C::text("Show Password"), this, "showPasswordButtonSelected:"),
          C::kWidth | C::kMinY));
  loginButton_ = static_cast<platform::Button*>(
      add(C::pushButton(Rect{184, 329, 113, 19}, C::text("Login"), this, "loginButtonSelected:")));
  auto progress = std::make_unique<platform::ProgressIndicator>(Rect{211, 351, 16, 16});
  progress->setHidden(true);
  progressIndicator_ = static_cast<platform::ProgressIndicator*>(add(std::move(progress)));
  add(C::label(Rect{10, 300, 300, 17}, C::text("Portal Login Title"), 13, false, true));
  auto portal = std::make_unique<ZKImageButton>(Rect{184, 260, 148, 29});
  portal->setImage(zkShelfImage(QStringLiteral("portalLoginBanner")));
  portal->setTarget(this);
  portal->setAction(platform::Selector("portalButtonSelected:"));
  portalButton_ = static_cast<ZKImageButton*>(add(std::move(portal), C::kMinX | C::kMinY));
  logoutButton_ = static_cast<platform::Button*>(
      add(C::pushButton(Rect{184, 221, 113, 19}, C::text("Logout"), this, "logoutButtonSelected:")));
  add(C::separator(212));
  add(C::label(Rect{18, 188, 481, 17}, C::text("Registered Devices:")));
  // Has to be created before the list, which receives it as a bare pointer for both data source
  // and delegate. The member keeps it alive while the table uses it.
  devicesList_ = std::make_shared<ZKSettingsDevicesList>(this);
  auto list = C::list(Rect{20, 64, 477, 117}, &devicesTableView_, devicesList_.get(), devicesList_.get(), 17);
  // The identifier has to match the one viewForTableColumn asks for; with another name no cell
  // would be found and the rows would stay empty.
  devicesTableView_->registerViewFactory(QStringLiteral("Item"), [this] {
    return std::make_unique<ZKSettingsDeviceTableCellView>(
        Rect{0, 0, devicesTableView_->frame().width(), devicesTableView_->rowHeight()});
  });
  add(std::move(list));
  auto bar = std::make_unique<platform::View>(Rect{20, 33, 477, 32});
  bar->setAutoresizingMask(C::kWidth | C::kMinY);
  bar->setWantsLayer(true);
  bar->layer()->setBackgroundColor(platform::Color::white());
  bar->layer()->setBorderColor(platform::Color::lightGray());
  bar->layer()->setBorderWidth(1);
  platform::View* buttonBar = page->addSubview(std::move(bar));
  addDeviceButton_ = buttonBar->addSubview(
      textButton(Rect{0, 0, 32, 32}, QStringLiteral("\uFF0B"), 2, this, "addDeviceButtonSelected:"));
  removeDeviceButton_ = buttonBar->addSubview(
      textButton(Rect{32, 0, 32, 32}, QStringLiteral("\u30FC"), 2, this, "removeDeviceButtonSelected:"));
  // Both start disabled because no device list has been loaded yet. updateDeviceButtons decides
  // from then on.
  addDeviceButton_->setEnabled(false);
  removeDeviceButton_->setEnabled(false);
  add(C::label(Rect{18, 2, 160, 17}, C::text("Sync with Trunkroom:"), 13, true));
  syncButton_ = static_cast<platform::Button*>(
      add(C::pushButton(Rect{184, 0, 113, 19}, C::text("Sync"), this, "syncButtonSelected:")));
  // Below the page's edge, as the sizing of the pages allows.
  add(C::label(Rect{18, -38, 160, 17}, C::text("Link Files:"), 13, true));
  linkFilesCheckButton_ = static_cast<platform::Button*>(
      add(C::checkBox(Rect{182, -40, 317, 18}, C::text("Open Downloaded Link Files with This Application"), this,
                      "linkFilesCheckButtonSelected:"),
          C::kWidth | C::kMinY));
  // The box starts from the desktop's present state and not from a stored preference.
  linkFilesCheckButton_->setState(ZKDesktopIntegration::isDefaultHandler() ? platform::ControlState::On
                                                                            : platform::ControlState::Off);

  // The selector string is the only link between a control and its handler, so each name here must
  // equal the one given to the control above, colon included.
  registerAction("showPasswordButtonSelected:", [this](QObject* s) { showPasswordButtonSelected(s); });
  registerAction("loginButtonSelected:", [this](QObject* s) { loginButtonSelected(s); });
  registerAction("logoutButtonSelected:", [this](QObject* s) { logoutButtonSelected(s); });
  registerAction("registrationTextButtonSelected:", [this](QObject* s) { registrationTextButtonSelected(s); });
  registerAction("portalButtonSelected:", [this](QObject* s) { portalButtonSelected(s); });
  registerAction("addDeviceButtonSelected:", [this](QObject* s) { addDeviceButtonSelected(s); });
  registerAction("removeDeviceButtonSelected:", [this](QObject* s) { removeDeviceButtonSelected(s); });
  registerAction("syncButtonSelected:", [this](QObject* s) { syncButtonSelected(s); });
  registerAction("linkFilesCheckButtonSelected:", [this](QObject* s) { linkFilesCheckButtonSelected(s); });
  registerAction("conditionSyncCheckButtonSelected:", [this](QObject* s) { conditionSyncCheckButtonSelected(s); });
  // This box belongs to the Viewer page, so only its action is attached here.
  conditionSyncCheckButton_->setAction(platform::Selector("conditionSyncCheckButtonSelected:"));
}

// ---- account ----------------------------------------------------------------------------

void ZKSettingsWindowController::updateAccountFields() {
  auto manager = trunk();
  const bool portal = manager && manager->hasPortalLoginParameters();
  QString mail, password;
  if (portal) {
    mail = manager->readPortalNickname();
  } else if (manager && manager->hasLoginParameters()) {
    mail = manager->account();
    password = manager->password();
  }
  mailAddressField_->setStringValue(mail);
  passwordSecureField_->setStringValue(password);
  passwordField_->setStringValue(password);
  // The cast gives the braced list a single element type; without it the list would mix two
  // pointer types and not compile.
  for (platform::TextField* f : {mailAddressField_, static_cast<platform::TextField*>(passwordSecureField_), passwordField_})
    f->setEnabled(!portal);
}

// Under a portal login only logout is possible and the portal button is hidden. Otherwise login
// needs text in both fields, while logout depends on the stored login and not on what has been
// typed.
void ZKSettingsWindowController::updateLoginButtons() {
  auto manager = trunk();
  if (manager && manager->hasPortalLoginParameters()) {
    loginButton_->setEnabled(false);
    logoutButton_->setEnabled(true);
    portalButton_->setHidden(true);
    return;
  }
  // The password is read from the plain field even while the secure one is showing, so both fields
  // have to carry the same text. loginButtonSelected and confirmAccount read the same field.
  loginButton_->setEnabled(!mailAddressField_->stringValue().isEmpty() && !passwordField_->stringValue().isEmpty());
  logoutButton_->setEnabled(manager && manager->hasLoginParameters());
  portalButton_->setHidden(false);
}

// Swaps the two overlaid fields and moves the focus to the one now visible, so that typing does
// not go on in a hidden field.
void ZKSettingsWindowController::showPasswordButtonSelected(QObject*) {
  const bool show = showPasswordButton_->state() == platform::ControlState::On;
  passwordSecureField_->setHidden(show);
  passwordField_->setHidden(!show);
  window_->makeFirstResponder(show ? passwordField_ : static_cast<platform::TextField*>(passwordSecureField_));
}

// Returns true when the caller has to stop, having already told the user why. Login and logout
// both ask this before they change anything.
bool ZKSettingsWindowController::refuseWhileDownloading() {
  if (!hasPendingDownloads()) return false;
  ZKAlert::alertWithMessage(C::text("can not change before downloading"), nullptr);
  return true;
}

void ZKSettingsWindowController::loginButtonSelected(QObject*) {
  if (mailAddressField_->stringValue().isEmpty() || passwordField_->stringValue().isEmpty()) return;
  if (refuseWhileDownloading()) return;
  if (closeBooksForLogin()) {
    confirmAccount();
    return;
  }
  // The weak pointer to alive_ tells whether the controller still exists when the block runs. Each
  // deferred block and callback that uses it has to test it before touching a member, since the
  // window may be gone by then.
  platform::RunLoop::mainQueueAsync([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) confirmAccount();
  });
}

// Closes the open books and cancels what is still pending. True means the caller may go on at
// once. False means downloads were just cancelled, and the caller carries on in a later turn of
// the main queue.
bool ZKSettingsWindowController::closeBooksForLogin() {
  if (auto* documents = dynamic_cast<ZKDocumentController*>(&platform::DocumentController::sharedDocumentController()))
    documents->closeAllBookDocuments();
  if (!hasPendingDownloads()) return true;
  if (auto downloads = ZKNDownloadManager::sharedManager()) downloads->cancel();
  if (auto books = ZKNBookManager::sharedManager()) {
    // The waiting books are gathered first into a vector of the tile type that uploadBooks takes.
    std::vector<std::shared_ptr<ZKNShelfTile>> waiting;
    for (const auto& book : books->downloadableBooks()) waiting.push_back(book);
    books->uploadBooks(waiting);
  }
  return false;
}

// Unlike the mail login this does not refuse when downloads are pending: closeBooksForLogin
// cancels them and the sheet opens one turn later.
void ZKSettingsWindowController::portalButtonSelected(QObject* sender) {
  if (closeBooksForLogin()) {
    portalButtonSelectedDelayed(sender);
    return;
  }
  platform::RunLoop::mainQueueAsync([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) portalButtonSelectedDelayed(nullptr);
  });
}

void ZKSettingsWindowController::portalButtonSelectedDelayed(QObject*) {
  // A controller that is still set means the sheet is open or has not been dealt with yet, so a
  // second click opens nothing. portalLoginEnded empties the member and thereby allows the next
  // attempt.
  if (portalLoginWindowController_) return;
  portalLoginWindowController_ = std::make_shared<ZKPortalLoginWindowController>();
  window_->beginSheet(portalLoginWindowController_->window(), [this, alive = std::weak_ptr<bool>(alive_)](qint64 response) {
    if (!alive.expired()) portalLoginEnded(response);
  });
}

void ZKSettingsWindowController::portalLoginEnded(qint64 response) {
  std::shared_ptr<ZKPortalLoginWindowController> sheet = std::move(portalLoginWindowController_);
  // The sheet's own button may still be sending: the controller goes next turn.
  platform::RunLoop::mainQueueAsync([sheet] {});
  auto manager = trunk();
  // Nothing is stored unless the sheet ended with 1 and supplied both a device ID and a callback
  // URL. The token has to be found in that URL as well; otherwise the earlier login stays as it
  // was.
  if (response != 1 || !sheet || !manager || sheet->deviceID().isEmpty() || sheet->nzkdlURL().isEmpty()) return;
  const QString token = ZKPortalLoginWindowController::tokenFromCallbackURL(sheet->nzkdlURL());
  if (token.isEmpty()) return;
  // Only another account's cloud data is discarded: a first login keeps the
  // library the user built without one.
  const bool hadLogin = manager->hasLoginParameters();
  manager->writePortalDeviceID(sheet->deviceID());
  manager->writePortalToken(token);
  // A stored outside-ID login serves without mail address and password.
  runConfirmation(QString(), QString(), [this, hadLogin](bool registered, const platform::Error& error) {
    endConfirmation(registered, error, false, hadLogin);
  });
}

// One connection status has its own message, shown on this window. All other errors go through the
// common error alert.
void ZKSettingsWindowController::showAccountError(const platform::Error& error) {
  if (ZKNTrunkErrorIsConnectStatus1003(error)) ZKAlert::alertWithMessage(C::text("connect_1003_withoutmessage"), window_);
  else ZKNTrunkErrorShowAlert(error);
}

// Drops what belongs to the previous account: the cached cloud books and the selected folder. It
// also sets the flag for syncing all books. Login calls this only when an earlier login is
// replaced, logout whenever it succeeds.
void ZKSettingsWindowController::discardCloudData() {
  if (auto books = ZKNBookManager::sharedManager()) books->cloudRemoveAllCache();
  ZKNBookManager::setCloundSyncAllBooks(true);
  defaults().removeObjectForKey(kSelectedFolderNameKey);
}

// The focus is taken away first, so no field is being edited when the stored values are written
// over the typed ones. The buttons come last because they depend on the field contents.
void ZKSettingsWindowController::endAccountEditing() {
  window_->makeFirstResponder(nullptr);
  updateAccountFields();
  updateLoginButtons();
}

// May run a turn after the click, so the fields are read and tested again here.
void ZKSettingsWindowController::confirmAccount() {
  auto manager = trunk();
  if (!manager) return;
  // Has to be read before setAccount overwrites it, since the comparison below needs the old
  // address.
  const QString previous = manager->account();
  const QString mail = mailAddressField_->stringValue();
  const QString password = passwordField_->stringValue();
  if (mail.isEmpty() || password.isEmpty()) return;
  manager->setAccount(mail);
  manager->setPassword(password);
  // Only one confirmation runs at a time. endConfirmation clears the flag, on success and on
  // failure.
  if (confirmingAccount_) return;
  confirmingAccount_ = true;
  loginButton_->setEnabled(false);
  // A first login (no address stored) has no other account's data to drop.
  const bool changed = !previous.isEmpty() && previous != mail;
  runConfirmation(mail, password, [this, changed](bool registered, const platform::Error& error) {
    endConfirmation(registered, error, true, changed);
  });
}

// Shared by both kinds of login; the portal passes empty strings for mail and password. It starts
// the spinner, and endConfirmation has to stop it, so the end callback given here must lead there.
void ZKSettingsWindowController::runConfirmation(const QString& mail, const QString& password,
                                                 std::function<void(bool, const platform::Error&)> end) {
  progressIndicator_->startAnimation();
  progressIndicator_->setHidden(false);
  auto completion = [end, alive = std::weak_ptr<bool>(alive_)](bool registered, bool, const QString&,
                                                                const platform::Error& error) {
    if (!alive.expired()) end(registered, error);
  };
  // Without a sync manager the completion still runs, with a parameter error and one turn later.
  // The caller therefore gets its answer after this method has returned, and the spinner does not
  // run on.
  if (auto syncManager = syncManagerOrNone()) syncManager->autoSyncAccount(mail, password, completion);
  else platform::RunLoop::mainQueueAsync([completion] {
    completion(false, false, QString(), platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorParameter, {}));
  });
}

// Both logins end here. clearOnError wipes the stored account after a failure; the mail login asks
// for it, the portal login does not. discard tells whether data of an earlier login is to be
// dropped.
void ZKSettingsWindowController::endConfirmation(bool registered, const platform::Error& error, bool clearOnError,
                                                 bool discard) {
  confirmingAccount_ = false;
  loginButton_->setEnabled(true);
  progressIndicator_->stopAnimation();
  progressIndicator_->setHidden(true);
  if (error) {
    showAccountError(error);
    auto m = trunk();
    // A failed login leaves no usable login behind.
    if (clearOnError && m) {
      m->setAccount(QString());
      m->setPassword(QString());
      m->writePortalToken(QString());
    }
  } else {
    // A login that succeeds may still leave this computer unregistered, and the second text tells
    // the user so.
    const char* key =
        registered ? "Login parameters are confirmed" : "Trunkroom login parameters completed and needs to register device";
    // Fields, buttons and device list are refreshed once the alert is answered.
    ZKAlert::alertWithMessage(C::text(key), window_, [this, alive = std::weak_ptr<bool>(alive_)](qint64, bool) {
      if (alive.expired()) return;
      endAccountEditing();
      updateDevices();
    });
  }
  if (discard) discardCloudData();
  // Posted after success and failure alike, so an observer cannot take it as proof of a login.
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKSettingsWindowControllerDidEndLoginParametersNotification, this);
}

// Works in a fixed order: announce, stop downloads, leave cloud browsing, sync with the account,
// and only then forget the login. If the sync reports an error, the stored login and the cloud
// data are kept and the user can try again.
void ZKSettingsWindowController::logoutButtonSelected(QObject*) {
  if (refuseWhileDownloading()) return;
  auto manager = trunk();
  if (!manager || !manager->hasLoginParameters()) return;
  auto& center = platform::NotificationCenter::defaultCenter();
  // Goes out while the login is still stored, so observers can still use it.
  center.postNotificationName(ZKSettingsWindowControllerWillClearLoginParametersNotification, this);
  if (auto downloads = ZKNDownloadManager::sharedManager()) {
    downloads->cancel();
    downloads->cleanThumbnailDirectory();
    downloads->cleanSpineDirectory();
  }
  if (auto books = ZKNBookManager::sharedManager()) {
    books->browseStack(nullptr, 0);
    books->endSearching();
    books->cloudEndBrowsingFolder(false);
  }
  auto syncManager = syncManagerOrNone();
  // Runs when the sync has answered. The stored values are cleared first, because the field and
  // button updates that follow read them back.
  auto end = [this, alive = std::weak_ptr<bool>(alive_)](bool, bool, const QString&, const platform::Error& error) {
    if (alive.expired()) return;
    if (bool(error)) {
      showAccountError(error);
      return;
    }
    if (auto m = trunk()) {
      m->setAccount(QString());
      m->setPassword(QString());
      m->writePortalToken(QString());
      m->writePortalNickname(QString());
    }
    updateAccountFields();
    discardCloudData();
    endAccountEditing();
    setDevices({});
    shopsOrganizer().setOriginalShopInfos(QVariant());
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKSettingsWindowControllerDidClearLoginParametersNotification, this);
    ZKAlert::alertWithMessage(C::text("Trunkroom login parameters deleted"), window_);
  };
  // Account and password are still needed for this call, which is why they are cleared in the
  // callback. Without a sync manager the same callback gets an empty error, so the logout goes
  // through locally.
  if (syncManager) syncManager->autoSyncAccountSync(manager->account(), manager->password(), end);
  else platform::RunLoop::mainQueueAsync([end] { end(false, false, QString(), platform::Error()); });
}

void ZKSettingsWindowController::registrationTextButtonSelected(QObject*) {
  auto manager = trunk();
  const QString table = manager && manager->useDevelopmentURL() ? QStringLiteral("TrunkroomDevelopment")
                                                                 : QStringLiteral("Trunkroom");
  const QString base = C::text(QStringLiteral("shop URL"), table);
  // An empty text, or the bare key coming back, means the table holds no shop address, and then
  // nothing is opened.
  if (base.isEmpty() || base == QLatin1String("shop URL")) return;
  platform::Workspace::openURL(QUrl(base + QStringLiteral("?jump=6000")));
}

void ZKSettingsWindowController::showCloudSettings() {
  // The Cloud page is the fourth entry of pageIdentifiers(). shownCloudSettings relies on the same
  // index, so a change in the page order has to be made in both.
  selectedToolbarItem_ = pageIdentifiers()[3];
  cloudToolbarItemSelected(nullptr);
}

bool ZKSettingsWindowController::shownCloudSettings() const {
  return tabView_->selectedIdentifier() == pageIdentifiers()[3];
}

// Handles Return and Tab alike in the account fields. In the mail field they move to whichever
// password field is visible and select its text; in a password field they start the login. True
// means the key was used here; other keys and other fields give false.
bool ZKSettingsWindowController::doCommandBySelector(platform::TextField* field, const platform::Selector& selector) {
  const QString name = QString::fromLatin1(selector);
  if (name != QLatin1String("insertNewline:") && name != QLatin1String("insertTab:")) return false;
  if (field == mailAddressField_) {
    platform::TextField* visible = !passwordSecureField_->isHidden() ? static_cast<platform::TextField*>(passwordSecureField_)
                                   : !passwordField_->isHidden()     ? passwordField_
                                                                     : nullptr;
    if (visible) {
      window_->makeFirstResponder(visible);
      if (visible->lineEdit()) visible->lineEdit()->selectAll();
    }
    return true;
  }
  if (field == passwordField_ || field == passwordSecureField_) {
    // Does nothing while either field is empty, since loginButtonSelected checks that itself.
    loginButtonSelected(loginButton_);
    return true;
  }
  return false;
}

// ---- devices ------------------------------------------------------------------------------

void ZKSettingsWindowController::setDevices(std::vector<std::shared_ptr<ZKNTrunkDevice>> devices) {
  devices_ = std::move(devices);
  // Has to come before the reload: the old pointer belongs to rows about to be replaced, and
  // viewForTableColumn sets it again if the new list contains this computer.
  devicesList_->selfField = nullptr;
  devicesTableView_->reloadData();
  updateDeviceButtons();
}

// This computer can be added only while no listed device is itself, so an empty list allows it.
// Removal needs a selected row. With this computer and one other listed and the second row
// selected, adding is off and removing is on.
void ZKSettingsWindowController::updateDeviceButtons() {
  bool self = false;
  for (const auto& d : devices_) self = self || d->isSelfDevice();
  addDeviceButton_->setEnabled(!self);
  removeDeviceButton_->setEnabled(devicesTableView_->selectedRow() >= 0);
}

// Without a login the shops and devices are emptied at once. With one, the list is loaded directly
// if a trunkroom is connected, and otherwise after connecting. An error leaves the list already
// shown in place.
void ZKSettingsWindowController::updateDevices() {
  auto manager = trunk();
  if (!manager || !manager->hasLoginParameters()) {
    // The account's shops go with the logout.
    shopsOrganizer().setOriginalShopInfos(QVariant());
    setDevices({});
    return;
  }
  // Used by both paths below. It may run long after the click, from the connect callback, so it
  // checks the controller and the manager again.
  auto load = [this, alive = std::weak_ptr<bool>(alive_)] {
    auto m = trunk();
    if (alive.expired() || !m) return;
    m->updateRegisteredDevices(true, [this, alive](const ZKNTrunkDeviceList& devices, const ZKNTrunkDealerList& dealers,
                                                   const QString&, const platform::Error& error) {
      if (alive.expired()) return;
      if (bool(error)) {
        ZKNTrunkErrorShowAlert(error);
        updateDeviceButtons();
        return;
      }
      auto m = trunk();
      auto room = m ? m->connectedTrunkroom() : nullptr;
      shopsOrganizer().setOriginalShopInfos(dealers);
      // The connected room's own list is preferred; the list handed to the callback serves only
      // when no room is connected any more.
      setDevices(room ? room->registeredDevices() : devices);
    });
  };
  if (manager->connectedTrunkroom()) {
    load();
    return;
  }
  manager->connect(false, 1, true, [this, alive = std::weak_ptr<bool>(alive_), load](const QString&,
                                                                                  const platform::Error& error) {
    if (alive.expired()) return;
    if (bool(error)) {
      ZKNTrunkErrorShowAlert(error);
      return;
    }
    if (auto m = trunk())
      if (auto room = m->connectedTrunkroom()) room->addTrunkroomObserver(this);
    load();
  });
}

// Runs through two sheets: one asks for the name, the other shows progress until the registration
// answers.
void ZKSettingsWindowController::addDeviceButtonSelected(QObject*) {
  if (!deviceNameWindowController_) deviceNameWindowController_ = std::make_shared<ZKDeviceNameWindowController>();
  window_->beginSheet(deviceNameWindowController_->window(), [this, alive = std::weak_ptr<bool>(alive_)](qint64 response) {
    if (alive.expired()) return;
    // The name is copied out before the controller is released, as the field goes with it.
    const QString name = deviceNameWindowController_ ? deviceNameWindowController_->nameField()->stringValue() : QString();
    // Let go at once; the registration does not need the sheet.
    platform::RunLoop::mainQueueAsync([this, alive] {
      if (!alive.expired()) deviceNameWindowController_.reset();
    });
    auto manager = trunk();
    // Any other response, or an empty name, ends here before the progress sheet is opened.
    if (response != 1 || name.isEmpty() || !manager) return;
    progressIndicatorWindowController_ =
        std::make_shared<ZKProgressIndicatorWindowController>(C::text("One second please"));
    window_->beginSheet(progressIndicatorWindowController_->window(), [](qint64) {});
    manager->registerDevice(name, [this, alive](const ZKNTrunkDeviceList& devices,
                                                                              const QString&, const platform::Error& error) {
      if (alive.expired()) return;
      if (error) ZKNTrunkErrorShowAlert(error);
      else setDevices(devices);
      // Closes the progress sheet after an error as well; otherwise it would go on blocking the
      // window.
      if (progressIndicatorWindowController_) {
        window_->endSheet(progressIndicatorWindowController_->window());
        progressIndicatorWindowController_.reset();
      }
      updateDeviceButtons();
    });
  });
}

void ZKSettingsWindowController::removeDeviceButtonSelected(QObject*) {
  const qint64 row = devicesTableView_->selectedRow();
  // The selection is checked against the list itself, so a stale row cannot index past its end.
  if (row < 0 || row >= qint64(devices_.size())) return;
  // Copied, because setDevices may replace the list before the request is answered.
  const QString pcid = devices_[size_t(row)]->pcid();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.postNotificationName(ZKSettingsWindowControllerWillRemoveDeviceNotification, this);
  auto end = [this, alive = std::weak_ptr<bool>(alive_)](const ZKNTrunkDeviceList& devices, bool, const QString&,
                                                          const platform::Error& error) {
    if (alive.expired()) return;
    if (bool(error)) ZKNTrunkErrorShowAlert(error);
    else setDevices(devices);
    updateDeviceButtons();
    // Sent after a failed removal too, so observers should look at the device list and not assume
    // that the device is gone.
    platform::NotificationCenter::defaultCenter().postNotificationName(ZKSettingsWindowControllerDidRemoveDeviceNotification,
                                                                   this);
  };
  if (auto s = syncManagerOrNone()) s->autoSyncDevice(pcid, end);
  else platform::RunLoop::mainQueueAsync([end] {
    end({}, false, QString(), platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorParameter, {}));
  });
}

// The mail and password fields share this delegate, so everything but the name field of this
// computer is turned away first. An empty or unchanged name sends no request. After a successful
// rename the returned list replaces the shown one.
void ZKSettingsWindowController::controlTextDidEndEditing(platform::TextField* field) {
  if (!field || field != devicesList_->selfField) return;
  const QString name = field->stringValue();
  if (name.isEmpty()) return;
  std::shared_ptr<ZKNTrunkDevice> self;
  for (const auto& d : devices_)
    if (d->isSelfDevice()) {
      self = d;
      break;
    }
  auto manager = trunk();
  if (!self || !manager || self->name() == name) return;
  manager->renameDevice(self->pcid(), name, [this, alive = std::weak_ptr<bool>(alive_)](
                                               const ZKNTrunkDeviceList& devices, const QString&,
                                               const platform::Error& error) {
    if (alive.expired()) return;
    if (bool(error)) ZKNTrunkErrorShowAlert(error);
    else setDevices(devices);
  });
}

// ---- sync ------------------------------------------------------------------------------------

void ZKSettingsWindowController::syncButtonSelected(QObject*) {
  // Sync is refused while any document is open or a book download is running. Each case has its
  // own message, and only after both checks is the user asked to confirm.
  if (!platform::DocumentController::sharedDocumentController().documents().empty()) {
    ZKAlert::alertWithMessage(C::text("sysMes-169"), window_);
    return;
  }
  auto downloads = ZKNDownloadManager::sharedManager();
  if (downloads && downloads->bookDownloader()) {
    ZKAlert::alertWithMessage(C::text("sysMes-170"), window_);
    return;
  }
  ZKAlert::alertWithMessage(
      C::text("sysMes-168"), window_, QString(), QString(), C::text("Cancel"), C::text("OK"), nullptr, false, QString(),
      false, [this](qint64 response, bool) {
        if (response != 1000) return;
        auto s = syncManagerOrNone();
        if (!s) return;
        // The window may close meanwhile; the final alert then has no window.
        std::weak_ptr<bool> alive = alive_;
        ZKSettingsWindowController* self = this;
        // Two steps run one after the other: the local sync, then the update of the stored book
        // conditions. The second starts even if the first failed, and the closing message reports
        // the result of the first.
        s->syncLocal(1, [alive, self](const QString&, const platform::Error& error) {
          const bool failed = bool(error);
          auto again = syncManagerOrNone();
          if (!again) return;
          again->updateStoredBookConditions(true, [alive, self, failed](const QString&, const platform::Error&) {
            // The controller pointer is used only while alive_ still exists, so a window closed
            // during the sync is not touched.
            platform::Window* window = alive.expired() ? nullptr : self->settingsWindow();
            ZKAlert::alertWithMessage(C::text(failed ? "sysMes-158" : "sysMes-159"), window);
          });
        });
      });
}

// If the user ticks the box but the desktop does not accept this application as the handler,
// isDefaultHandler() is still false and the box goes back to off.
void ZKSettingsWindowController::linkFilesCheckButtonSelected(QObject*) {
  const bool on = linkFilesCheckButton_->state() == platform::ControlState::On;
  if (on) ZKDesktopIntegration::makeDefaultHandler();
  else ZKDesktopIntegration::restoreDefaultHandler();
  // The box shows what the desktop says now, whatever the tools did.
  linkFilesCheckButton_->setState(ZKDesktopIntegration::isDefaultHandler() ? platform::ControlState::On
                                                                            : platform::ControlState::Off);
}

void ZKSettingsWindowController::conditionSyncCheckButtonSelected(QObject*) {
  const bool on = conditionSyncCheckButton_->state() == platform::ControlState::On;
  // The manager applies the choice when there is one. Without it the value is written directly to
  // the defaults under the manager's own key, so the choice is still stored.
  if (auto s = syncManagerOrNone()) s->setConditionSync(on);
  else defaults().setBool(on, ZKNSyncManagerImpl::ConditionSyncKey);
}
