// Download links and files handed to the application, and the
// notifications the delegate observes once the launch has finished.
#include "app/ZKApplicationDelegate.h"
#include "app/ZKPortalLoginWindowController.h"
#include "app/ZKZkdlFile.h"
#include "downloads/ZKNZkdl.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKNTrunkErrorAlert.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKDocumentController.h"
#include "imagereader/neighbours/ZKTextBookWindowController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/Bundle.h"

using namespace platform;

// Sends incoming links, files and notifications on to the download manager, the document
// controller, the login sheet or the settings window. Both link entry points meet in handleGetURL,
// which tells download links from the login callback by their scheme. Files of the zkdl kind
// either download at once or wait in openingFilePaths_, depending on the flags in statuses_ that
// the trunk check sets. The same statuses_ also holds the latch that keeps the account alert from
// repeating until the login parameters have been dealt with.
QString ZKApplicationDelegate::loginCallbackScheme() const {
  // The link settings' second scheme, also the outside-ID login's way back.
  const QString prefix = ZKNZkdlSettings::shared().secondSchemePrefix;
  const qsizetype separator = prefix.indexOf(QStringLiteral("://"));
  return separator > 0 ? prefix.left(separator) : QString();
}

void ZKApplicationDelegate::observeAppleEventHandler() {
  QStringList schemes{QStringLiteral("zkdl")};
  if (const QString callback = loginCallbackScheme(); !callback.isEmpty()) schemes.append(callback);
  Application::shared().setURLSchemes(schemes);
}

void ZKApplicationDelegate::openLink(const QString& link) { handleGetURL(link); }

// The fully encoded form keeps percent escapes as they are, so a link that arrives as a QUrl reads
// the same as one that arrives as text.
void ZKApplicationDelegate::openURL(const QUrl& url) { handleGetURL(url.toString(QUrl::FullyEncoded)); }

void ZKApplicationDelegate::handleGetURL(const QString& text) {
  // Schemes come in any case; the rest of the link stays as it came.
  const qsizetype separator = text.indexOf(QStringLiteral("://"));
  // Rejects text without "://" (-1) as well as text that begins with it (0), so the scheme below
  // is never empty.
  if (separator <= 0) return;
  const QString address = text.left(separator).toLower() + text.mid(separator);
  if (address.startsWith(QStringLiteral("zkdl://"))) {
    // Links are never queued, also during the launch.
    if (auto downloads = downloadManager()) downloads->downloadZkdlLink(address);
    return;
  }
  // The configured scheme keeps its own case, so it is lowered here to match the address. An empty
  // one has to be refused, or the test would compare against a bare "://".
  const QString callback = loginCallbackScheme().toLower();
  if (callback.isEmpty() || !address.startsWith(callback + QStringLiteral("://"))) return;
  // The callback is an encoded link like the downloads'; only what decodes
  // to an action reaches the login sheet.
  const ZKNZkdlSettings settings = ZKNZkdlSettings::shared();
  const QString link = settings.secondSchemePrefix + address.mid(separator + 3);
  const QString decoded = ZKNZkdl::decodedText(link, settings);
  if (!decoded.startsWith(QStringLiteral("action://"))) return;
  NotificationCenter::defaultCenter().postNotificationName(ZKPortalLoginWindowDidCallbackNotification, nullptr,
                                                           {{ZKPortalLoginCallbackURLKey, decoded}});
}

void ZKApplicationDelegate::downloadZkdlFile(const QString& path) {
  const QString link = ZKZkdlLinkFromFile(path);
  // A null link means that the file yielded nothing to download, and it is dropped without an
  // alert.
  if (link.isNull()) return;
  if (auto downloads = downloadManager()) downloads->downloadZkdlLink(link);
}

void ZKApplicationDelegate::openFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    if (!ZKIsZkdlPath(path)) continue;
    // Files wait both before the first check and while one runs; finishTrunkStatusCheck then
    // downloads them. Once a check has been made and none is running, they go straight through.
    if (statuses_.checkingTrunkStatus || !statuses_.checkedTrunkStatus)
      openingFilePaths_.append(path);
    else
      downloadZkdlFile(path);
  }
}

void ZKApplicationDelegate::downloadManagerOpenBook(ZKNDownloadManager&, const std::shared_ptr<ZKNBook>& book) {
  if (!book) return;
  if (auto* documents = documentController()) documents->openBooks({book});
}

void ZKApplicationDelegate::downloadManagerShowError(ZKNDownloadManager&, const Error& error) {
  ZKNTrunkErrorShowAlert(error);
}

void ZKApplicationDelegate::bookManagerWillRemoveBook(const Notification& notification) {
  const QVariant value = notification.userInfo.value(ZKNBookWillRemoveBookKey);
  // A notification without the key yields an invalid variant, which stops here instead of turning
  // into an empty book further on.
  if (!value.canConvert<std::shared_ptr<ZKNBook>>()) return;
  const auto book = value.value<std::shared_ptr<ZKNBook>>();
  auto* documents = documentController();
  if (!book || !documents) return;
  const auto document = documents->documentForBook(book.get());
  // The first controller is taken with front(), which needs a list that isn't empty.
  if (!document || document->windowControllers().empty()) return;
  WindowController* first = document->windowControllers().front().get();
  std::shared_ptr<ZKNBook> shown;
  if (auto* image = dynamic_cast<ZKBookWindowController*>(first))
    shown = image->book();
  else if (auto* text = dynamic_cast<ZKTextBookWindowController*>(first))
    shown = text->book();
  // The window closes only if it shows this very object, compared by address, so a reader that has
  // moved on to another book stays open.
  if (shown && shown.get() == book.get()) first->close();
}

void ZKApplicationDelegate::showCloudSettingsWindow() {
  // An existing settings window is reused here, unlike in preferencesMenuSelected, which replaces
  // it.
  if (!settingsWindowController_) settingsWindowController_ = std::make_shared<ZKSettingsWindowController>();
  settingsWindowController_->showCloudSettings();
  settingsWindowController_->showWindow();
}

void ZKApplicationDelegate::unregisterAccountConnection(const Notification&) {
  // The user is looking at the account already.
  if (settingsWindowController_ && settingsWindowController_->isWindowLoaded() &&
      settingsWindowController_->window()->isVisible() && settingsWindowController_->shownCloudSettings())
    return;
  if (statuses_.shouldIgnoreConnect1003Alert) return;
  // Set before the alert goes up, so further notifications add no second one.
  // settingsWindowControllerDidEndLoginParameters clears it again.
  statuses_.shouldIgnoreConnect1003Alert = true;
  std::weak_ptr<bool> alive = alive_;
  ZKAlert::alertWithMessage(ZKLocalizedString(QStringLiteral("Connect 1003 Error Message")), nullptr, QString(),
                            QString(), ZKLocalizedString(QStringLiteral("Later")),
                            ZKLocalizedString(QStringLiteral("Settings")), nullptr, false, QString(), false,
                            [this, alive](qint64 code, bool) {
                              // The token is tested before this is touched, since the answer can
                              // come after the delegate is gone. The first button is Settings;
                              // Later leaves the latch set.
                              if (alive.lock() && code == AlertFirstButtonReturn) showCloudSettingsWindow();
                            });
}

void ZKApplicationDelegate::settingsWindowControllerDidEndLoginParameters(const Notification&) {
  statuses_.shouldIgnoreConnect1003Alert = false;
}
