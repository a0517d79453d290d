#pragma once

#include <QString>

#include "platform/ui/WindowController.h"

namespace platform {
class Event;
class ImageView;
class TextField;
}  // namespace platform

// The About window: icon, name, version and the maker's line. Typing the
// hidden word shows the versions of the container libraries and the text
// engine instead of the version.
class ZKAboutWindowController : public platform::WindowController {
 public:
  ZKAboutWindowController();
  ~ZKAboutWindowController() override;

  platform::ImageView* imageView() const { return imageView_; }
  platform::TextField* nameField() const { return nameField_; }
  platform::TextField* versionField() const { return versionField_; }
  platform::TextField* copyrightsField() const { return copyrightsField_; }
  const QString& inputString() const { return inputString_; }

  void clearInputString();
  void keyDown(const platform::Event& event) override;

  // The version line the hidden word shows.
  static QString libraryVersionsLine();

 private:
  platform::ImageView* imageView_ = nullptr;
  platform::TextField* nameField_ = nullptr;
  platform::TextField* versionField_ = nullptr;
  platform::TextField* copyrightsField_ = nullptr;
  QString inputString_;
  // The versions show until clearInputString.
  bool revealed_ = false;
};
