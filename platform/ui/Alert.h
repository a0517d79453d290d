#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

class AlertLabel;
class Button;
class Window;

enum class AlertStyle { Warning = 0, Informational = 1, Critical = 2 };

inline constexpr int AlertFirstButtonReturn = 1000;
inline constexpr int AlertSecondButtonReturn = 1001;
inline constexpr int AlertThirdButtonReturn = 1002;

// A message with an informative text, one to three buttons (the first is
// the default, answered by Return; one titled "Cancel" answers Escape), an
// optional accessory view and an optional suppression check box. Shown
// application-modal (runModal) or for a window (beginSheetModalForWindow);
// either way it ends exactly once, with the code of the button pressed or
// the code given to endWithResponse.
class Alert {
 public:
  Alert();
  ~Alert();
  Alert(const Alert&) = delete;
  Alert& operator=(const Alert&) = delete;

  const QString& messageText() const { return message_; }
  void setMessageText(const QString& text);
  const QString& informativeText() const { return informative_; }
  void setInformativeText(const QString& text);
  AlertStyle alertStyle() const { return style_; }
  void setAlertStyle(AlertStyle s) { style_ = s; }

  // Buttons answer 1000, 1001, 1002 in the order added; more are refused.
  Button* addButtonWithTitle(const QString& title);
  const std::vector<Button*>& buttons() const { return buttons_; }

  View* accessoryView() const { return accessory_; }
  void setAccessoryView(std::unique_ptr<View> view);

  bool showsSuppressionButton() const { return showsSuppression_; }
  void setShowsSuppressionButton(bool v);
  // The check box (made on first use) with its title and state.
  Button* suppressionButton();

  // The alert's own view, laid out for its contents, and its window (a
  // sheet on the window given to beginSheetModalForWindow).
  View* contentView() const { return content_; }
  Window* window() const { return window_.get(); }
  void layout();

  int runModal();
  // With a window: a sheet on it (ended also when that window closes,
  // with ModalResponseAbort); without one, a panel of its own.
  void beginSheetModalForWindow(Window* window, std::function<void(int)> completion);
  bool isShown() const { return shown_; }
  // Ends a shown alert from outside, as if a button with this code were
  // pressed; nothing when it is not shown.
  void endWithResponse(int response);

  // Shows the view (tests replace it; the default puts it on screen).
  using Presenter = std::function<void(Alert&, bool show)>;
  static void setPresenter(Presenter presenter);

  static constexpr double kWidth = 420;

 private:
  void finish(int response);
  void show();
  void showAsPanel();

  std::unique_ptr<Window> window_;
  View* content_ = nullptr;
  AlertLabel* messageLabel_ = nullptr;
  AlertLabel* informativeLabel_ = nullptr;
  QString message_, informative_;
  AlertStyle style_ = AlertStyle::Warning;
  std::vector<Button*> buttons_;
  View* accessory_ = nullptr;
  Button* suppression_ = nullptr;
  bool showsSuppression_ = false;
  bool shown_ = false;
  bool modal_ = false;
  std::function<void(int)> completion_;
};

}  // namespace platform
