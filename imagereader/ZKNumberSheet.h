#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace platform {
class Button;
class TextField;
class Window;
}  // namespace platform

// The 360 x 97 sheet in which a reader types one number: a label, the
// field, the range text beside it, Cancel (Escape) and OK (Return). The page
// number and the typed scale use it.
struct ZKNumberSheet {
  platform::TextField* label = nullptr;
  platform::TextField* field = nullptr;
  platform::TextField* rangeLabel = nullptr;
  platform::Button* cancelButton = nullptr;
  platform::Button* okButton = nullptr;

  // The window, with the label reading the localized `labelKey`.
  std::unique_ptr<platform::Window> make(const QString& labelKey, std::function<void()> cancel,
                                         std::function<void()> ok);
};
