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
// sound file of the user's own (row 1), stored on OK.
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
  // A sound file the player opens, with a sound track and under 2 whole
  // seconds; otherwise the reason is shown and the answer is false.
  bool isAcceptableSoundFile(const QString& path);
  // What the player makes of a file: WAV files are read from their header,
  // any other file is opened by the media player and its answer awaited.
  struct SoundFileInfo {
    bool opens = false;
    bool hasSoundTrack = false;
    qint64 wholeSeconds = 0;  // the duration, rounded toward zero
  };
  static SoundFileInfo soundFileInfo(const QString& path);
  // The file name extensions of the sound containers the player decodes.
  static QStringList soundFileTypes();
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
