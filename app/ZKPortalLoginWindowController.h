#pragma once

#include <QString>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/WindowController.h"

class ZKWindow;
namespace platform {
class Button;
}

// Posted by the shell when the outside-ID provider leads back to the
// application; user information "URL": the callback address as text.
inline const QString ZKPortalLoginWindowDidCallbackNotification =
    QStringLiteral("portal login window did callback notification");
inline const QString ZKPortalLoginCallbackURLKey = QStringLiteral("URL");

// The outside-ID login sheet. The provider's page opens in the default
// browser; the sheet waits with Cancel for the callback address, and ends
// with 1 when it came, 0 on Cancel.
class ZKPortalLoginWindowController : public platform::WindowController {
 public:
  ZKPortalLoginWindowController();
  ~ZKPortalLoginWindowController() override;

  ZKWindow* sheetWindow() const { return window_; }
  platform::Button* cancelButton() const { return cancelButton_; }
  // The stored outside-ID device ID, else a new one (stored only with a token).
  const QString& deviceID() const { return deviceID_; }
  const QString& nzkdlURL() const { return nzkdlURL_; }
  // False when the login page could not be opened ("portal login web error" shown).
  bool openedLoginPage() const { return opened_; }

  void cancelButtonSelected(QObject* sender);
  void nzkdlDidCallback(const platform::Notification& n);

  // The last "zkntoken" value of an "action://external_Ya?..." address;
  // empty for any other address.
  static QString tokenFromCallbackURL(const QString& url);

 private:
  ZKWindow* window_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
  QString deviceID_, nzkdlURL_;
  bool opened_ = false;
};
