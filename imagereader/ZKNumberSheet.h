#pragma once

#include <QString>

#include "platform/ui/WindowController.h"

namespace platform {
class Button;
class TextField;
}  // namespace platform

// The 360 x 97 sheet in which a reader types one number: a label, the
// field, the range text beside it, Cancel (Escape) and OK (Return). The page
// number and the typed scale are made on it; each ends the sheet itself.
class ZKNumberSheet : public platform::WindowController {
 public:
  ~ZKNumberSheet() override;

  virtual void okButtonSelected(QObject* sender = nullptr) = 0;
  void cancelButtonSelected(QObject* = nullptr) { end(0); }

  platform::TextField* field() const { return field_; }
  platform::TextField* label() const { return label_; }
  platform::TextField* numberOfPagesLabel() const { return rangeLabel_; }
  platform::Button* okButton() const { return okButton_; }
  platform::Button* cancelButton() const { return cancelButton_; }

 protected:
  // The label reads the localized `labelKey`.
  explicit ZKNumberSheet(const QString& labelKey);
  void end(qint64 code);

 private:
  platform::TextField* label_ = nullptr;
  platform::TextField* field_ = nullptr;
  platform::TextField* rangeLabel_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
  platform::Button* okButton_ = nullptr;
};
