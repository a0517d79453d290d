#pragma once

#include <QStringList>

#include "platform/ui/WindowController.h"

class ZKRadioMatrix;
class ZKWindow;
namespace platform {
class Button;
class PopUpButton;
class TextField;
}  // namespace platform

// The sheet that chooses the page-turn sound: a built-in sound (row 0) or a
// WAV file of the user's own (row 1), stored on OK.
class ZKPrefAutoPlaySoundSelectWindowController : public platform::WindowController {
 public:
  ZKPrefAutoPlaySoundSelectWindowController();
  ~ZKPrefAutoPlaySoundSelectWindowController() override;

  ZKWindow* sheetWindow() const { return window_; }
  const QStringList& builtinFiles() const { return builtinFiles_; }
  ZKRadioMatrix* matrix() const { return matrix_; }
  platform::PopUpButton* builtinPopup() const { return builtinPopup_; }
  platform::TextField* pathField() const { return pathField_; }
  platform::Button* pathButton() const { return pathButton_; }
  platform::Button* cancelButton() const { return cancelButton_; }
  platform::Button* okButton() const { return okButton_; }

  void matrixSelected(QObject* sender);
  void pathButtonSelected(QObject* sender);
  // A WAV file with a byte rate, at least one frame of data and under 2
  // whole seconds; otherwise the reason is shown and the answer is false.
  bool isAcceptableSoundFile(const QString& path);
  void okButtonSelected(QObject* sender);
  void cancelButtonSelected(QObject* sender);

 private:
  ZKWindow* window_ = nullptr;
  QStringList builtinFiles_;
  ZKRadioMatrix* matrix_ = nullptr;
  platform::PopUpButton* builtinPopup_ = nullptr;
  platform::TextField* pathField_ = nullptr;
  platform::Button* pathButton_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
  platform::Button* okButton_ = nullptr;
};
