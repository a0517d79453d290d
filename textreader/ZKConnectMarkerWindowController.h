#pragma once

#include <QObject>

#include "platform/ui/WindowController.h"

namespace platform {
class Button;
class TextField;
}  // namespace platform

// The question whether a new text marker joins a marker next to it. The
// caller runs the window modally and reads the code that ends the run.
// Each dialog ends only when its own window closes.
class ZKConnectMarkerWindowController : public platform::WindowController {
 public:
  ~ZKConnectMarkerWindowController() override;
  platform::TextField* label() const { return label_; }
  void windowWillClose(QObject* sender);

 protected:
  // The close code ends the run when the window closes.
  explicit ZKConnectMarkerWindowController(int closeCode);
  platform::Button* addButton(const char* titleKey, const platform::Rect& frame, const char* action,
                              int code);

 private:
  platform::TextField* label_ = nullptr;
  int closeCode_;
};

// Connect (0), Not Connect (1), closed (2).
class ZKConnectMarkerOneWindowController : public ZKConnectMarkerWindowController {
 public:
  ZKConnectMarkerOneWindowController();
  platform::Button* connectButton() const { return connectButton_; }
  platform::Button* notConnectButton() const { return notConnectButton_; }

 private:
  platform::Button* connectButton_ = nullptr;
  platform::Button* notConnectButton_ = nullptr;
};

// After (0), Before (1), Both (2), closed (3); on screen: before, both, after.
class ZKConnectMarkerTwoWindowController : public ZKConnectMarkerWindowController {
 public:
  ZKConnectMarkerTwoWindowController();
  platform::Button* connectBeforeButton() const { return connectBeforeButton_; }
  platform::Button* connectBothButton() const { return connectBothButton_; }
  platform::Button* connectAfterButton() const { return connectAfterButton_; }

 private:
  platform::Button* connectBeforeButton_ = nullptr;
  platform::Button* connectBothButton_ = nullptr;
  platform::Button* connectAfterButton_ = nullptr;
};
