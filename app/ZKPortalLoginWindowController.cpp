#include "app/ZKPortalLoginWindowController.h"

#include <QStringView>
#include <QUrl>

#include "app/ZKSettingsControls.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKWindow.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Workspace.h"

using platform::Rect;
namespace C = ZKSettingsControls;

ZKPortalLoginWindowController::ZKPortalLoginWindowController() {
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, 451, 90}, platform::WindowStyleMask::Titled);
  window_ = window.get();
  platform::View* content = window->contentView();
  auto title = C::label(Rect{20, 52, 411, 20}, C::text("Portal Login Title"));
  title->setAutoresizingMask(C::kWidth | C::kMinY);
  content->addSubview(std::move(title));
  auto cancel = C::pushButton(Rect{345, 10, 96, 32}, C::text("Cancel"), this, "cancelButtonSelected:");
  cancel->setAutoresizingMask(C::kMinX | C::kMaxY);
  cancel->setKeyEquivalent(QStringLiteral("\x1b"));
  cancelButton_ = content->addSubview(std::move(cancel));
  setWindow(std::move(window));
  registerAction("cancelButtonSelected:", &ZKPortalLoginWindowController::cancelButtonSelected);
  platform::NotificationCenter::defaultCenter().addObserver(
      this, ZKPortalLoginWindowDidCallbackNotification, nullptr,
      [this](const platform::Notification& n) { nzkdlDidCallback(n); });

  auto trunk = ZKNTrunkManager::sharedManager();
  if (trunk) {
    deviceID_ = trunk->readPortalDeviceID();
    if (deviceID_.isEmpty()) deviceID_ = trunk->portalLoginDeviceID();
  }
  const QString address = trunk ? trunk->portalLoginURLWithDeviceID(deviceID_) : QString();
  opened_ = !address.isEmpty() && platform::Workspace::openURL(QUrl(address));
  if (!opened_) ZKAlert::alertWithMessage(C::text("portal login web error"), nullptr);
}

ZKPortalLoginWindowController::~ZKPortalLoginWindowController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ZKPortalLoginWindowController::cancelButtonSelected(QObject*) { window_->endSheetWithResponse(0); }

void ZKPortalLoginWindowController::nzkdlDidCallback(const platform::Notification& n) {
  const QVariant url = n.userInfo.value(ZKPortalLoginCallbackURLKey);
  if (url.typeId() != QMetaType::QString) return;
  nzkdlURL_ = url.toString();
  window_->endSheetWithResponse(1);
}

QString ZKPortalLoginWindowController::tokenFromCallbackURL(const QString& text) {
  // Read by hand: a URL parser would fold the host's case.
  const QString prefix = QStringLiteral("action://");
  if (!text.startsWith(prefix)) return QString();
  const QStringView rest = QStringView(text).mid(prefix.size());
  qsizetype end = 0;
  while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#') ++end;
  if (rest.left(end) != QLatin1String("external_Ya")) return QString();
  const qsizetype question = rest.indexOf(u'?');
  if (question < 0) return QString();
  QStringView query = rest.mid(question + 1);
  if (const qsizetype hash = query.indexOf(u'#'); hash >= 0) query = query.left(hash);
  QString token;
  for (QStringView part : query.split(u'&')) {
    const auto pieces = part.split(u'=');
    if (pieces.size() >= 2 && pieces[0] == QLatin1String("zkntoken")) token = pieces[1].toString();
  }
  return token;
}
