#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/core/Error.h"
#include "platform/ui/Alert.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

// How the application's windows show their messages: a platform alert with
// up to three buttons, an optional accessory view and suppression check
// box, shown as a sheet on a visible window or else application-modal, its
// end handed to a completion with the return code and the check box state.
class ZKAlert : public platform::Alert {
 public:
  // The code of the pressed button (first, second and third button for the
  // default, alternate and other button) or of the modal end, and whether
  // the suppression check box is on.
  using Completion = std::function<void(qint64 returnCode, bool suppressed)>;

  ZKAlert() = default;

  const Completion& completion() const { return completion_; }
  void setCompletion(Completion completion) { completion_ = std::move(completion); }

  // A modal panel with the message and one "OK" button; returns after it is
  // dismissed.
  static void alertWithMessage(const QString& message);
  // With the default button "OK" only, no completion.
  static std::shared_ptr<ZKAlert> alertWithMessage(const QString& message, platform::Window* window);
  static std::shared_ptr<ZKAlert> alertWithMessage(const QString& message, platform::Window* window,
                                                   Completion completion);
  // The full form. Without a completion the alert has the default button
  // alone and the check box keeps its own title and starts off. A sheet
  // returns at once; a modal panel returns after it ends. The alert is kept
  // alive until its completion has run.
  static std::shared_ptr<ZKAlert> alertWithMessage(const QString& message, platform::Window* window,
                                                   const QString& informativeText, const QString& otherButtonTitle,
                                                   const QString& alternateButtonTitle,
                                                   const QString& defaultButtonTitle,
                                                   std::unique_ptr<platform::View> accessoryView,
                                                   bool showsSuppressionButton, const QString& suppressionButtonTitle,
                                                   bool suppressionButtonEnabled, Completion completion);

  // The text a window shows for an error of the trunk-room services or of
  // the network; null where nothing is to be shown.
  static QString localizedDescriptionForError(const platform::Error& error);

  // Whether an alert for the window becomes a sheet: a window ordered in
  // (platform::Window::isVisible). No window is not visible.
  static bool isWindowVisible(const platform::Window* window);

 private:
  bool suppressionState();

  Completion completion_;
};
