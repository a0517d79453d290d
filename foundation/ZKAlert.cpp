#include "foundation/ZKAlert.h"

#include "cloud/ZKNTrunkErrors.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"

using namespace platform;

void ZKAlert::alertWithMessage(const QString& message) {
  ZKAlert alert;
  alert.setMessageText(message);
  alert.setInformativeText(QStringLiteral(""));
  alert.addButtonWithTitle(ZKLocalizedString(QStringLiteral("OK")));
  alert.runModal();
}

std::shared_ptr<ZKAlert> ZKAlert::alertWithMessage(const QString& message, Window* window) {
  return alertWithMessage(message, window, Completion{});
}

std::shared_ptr<ZKAlert> ZKAlert::alertWithMessage(const QString& message, Window* window, Completion completion) {
  return alertWithMessage(message, window, QString(), QString(), QString(), ZKLocalizedString(QStringLiteral("OK")),
                          nullptr, false, QString(), false, std::move(completion));
}

std::shared_ptr<ZKAlert> ZKAlert::alertWithMessage(const QString& message, Window* window,
                                                   const QString& informativeText, const QString& otherButtonTitle,
                                                   const QString& alternateButtonTitle,
                                                   const QString& defaultButtonTitle,
                                                   std::unique_ptr<View> accessoryView, bool showsSuppressionButton,
                                                   const QString& suppressionButtonTitle,
                                                   bool suppressionButtonEnabled, Completion completion) {
  auto alert = std::make_shared<ZKAlert>();
  alert->setMessageText(message.isNull() ? QStringLiteral("") : message);
  alert->setInformativeText(informativeText.isNull() ? QStringLiteral("") : informativeText);
  if (accessoryView) alert->setAccessoryView(std::move(accessoryView));
  if (showsSuppressionButton) alert->setShowsSuppressionButton(true);
  alert->addButtonWithTitle(defaultButtonTitle);
  if (completion) {
    if (!alternateButtonTitle.isEmpty()) alert->addButtonWithTitle(alternateButtonTitle);
    if (!otherButtonTitle.isEmpty()) alert->addButtonWithTitle(otherButtonTitle);
    if (!suppressionButtonTitle.isEmpty()) alert->suppressionButton()->setTitle(suppressionButtonTitle);
    if (suppressionButtonEnabled) alert->suppressionButton()->setState(ControlState::On);
    alert->setCompletion(std::move(completion));
  }

  if (isWindowVisible(window)) {
    // The handler holds the alert until the completion has run; the last
    // reference goes on the next turn of the loop, outside the button's
    // own click handling.
    alert->beginSheetModalForWindow(window, [alert](int code) mutable {
      if (alert->completion_) alert->completion_(code, alert->suppressionState());
      RunLoop::mainQueueAsync([keep = std::move(alert)] {});
    });
  } else {
    const int code = alert->runModal();
    if (alert->completion_) alert->completion_(code, alert->suppressionState());
  }
  return alert;
}

bool ZKAlert::suppressionState() {
  return showsSuppressionButton() && suppressionButton()->state() == ControlState::On;
}

bool ZKAlert::isWindowVisible(const Window* window) {
  return window && window->isVisible();
}

QString ZKAlert::localizedDescriptionForError(const Error& error) {
  if (error.isNull()) return QString();
  const QString networkError = ZKLocalizedString(QStringLiteral("Network Error"));
  if (error.domain() != ZKNTrunkErrorDomain) return networkError;
  const QVariantMap& info = error.userInfo();
  switch (error.code()) {
    case ZKNTrunkErrorNotReachable: return ZKLocalizedString(QStringLiteral("Not reachable"));
    case ZKNTrunkErrorNetwork: return networkError;
    case ZKNTrunkErrorHTTPStatus: {
      const qint64 status = info.value(ZKNTrunkHTTPStatusCodeKey).toLongLong();
      if (status == 403 || status == 503) return ZKLocalizedString(QStringLiteral("Trunk server forbidden"));
      return QStringLiteral("%1:%2").arg(networkError).arg(status);
    }
    case ZKNTrunkErrorServerStatus: {
      const QVariant interface = info.value(ZKNTrunkInterfaceKey);
      const qint64 status = info.value(ZKNTrunkStatusKey).toLongLong();
      if (!interface.isValid() || interface.isNull())
        return QStringLiteral("%1:%2").arg(ZKLocalizedString(QStringLiteral("HTTP Status Code Error"))).arg(status);
      const QString page = interface.toString();
      if (status == 9999) return QString();
      if (status == 1003 && page == QStringLiteral("trunk_connect.asp")) return QString();
      const QString key = page + u'_' + QString::asprintf("%04lld", static_cast<long long>(status));
      return Bundle::mainBundle().localizedStringForKey(key, QStringLiteral(""), QStringLiteral("Trunkroom"));
    }
    case ZKNTrunkErrorParameter: return ZKLocalizedString(QStringLiteral("Parameter Error"));
    default: return QString();
  }
}
