/*
 * Builds an alert window from labels, buttons and optional views, shows it, and reports one
 * response code. Button presses, Escape, the end of a sheet, endWithResponse and destruction while
 * shown all lead to finish, which acts only while `shown_` is set. From there the code goes either
 * to the modal run or to the completion handler, as `modal_` decides. A presenter, shared by all
 * alerts, replaces the panel shown on screen when one is set.
 */
#include "platform/ui/Alert.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {
// A function-local static is built on first use, so setPresenter works even during static
// initialization. An empty presenter means the alert appears on screen.
Alert::Presenter& presenter() {
  static Alert::Presenter p;
  return p;
}
constexpr double kMargin = 20;
constexpr double kButtonHeight = 28;
constexpr double kButtonMinWidth = 82;
constexpr double kTextWidth = Alert::kWidth - 2 * kMargin;
}  // namespace

// A text that wraps at the alert's width and grows downwards, so that a long
// message is shown whole instead of cut at the edge.
class AlertLabel : public View {
 public:
  explicit AlertLabel(const Font& font) {
    label_ = new QLabel(this);
    // Plain text keeps markup characters in a message visible as typed instead of letting Qt read
    // them as rich text.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setFont(font.qfont(label_));
    label_->show();
  }
  void setText(const QString& text) { label_->setText(text); }
  // At least one line high.
  double heightForWidth(double width, double lineHeight) const {
    return std::max(lineHeight, double(label_->heightForWidth(int(width))));
  }
  void setFrame(const Rect& frame) override {
    View::setFrame(frame);
    label_->setGeometry(0, 0, int(frame.width()), int(frame.height()));
  }

 private:
  QLabel* label_ = nullptr;
};

// The views belong to the window's view tree; the raw pointers kept here do not own them and are
// valid only while they stay in it.
Alert::Alert() : window_(std::make_unique<Window>(Rect{0, 0, kWidth, 120}, WindowStyleMask::Titled)) {
  content_ = window_->contentView();
  messageLabel_ = content_->addSubview(std::make_unique<AlertLabel>(Font::boldSystemFont(13)));
  informativeLabel_ = content_->addSubview(std::make_unique<AlertLabel>(Font::systemFont(11)));
  layout();
}

Alert::~Alert() {
  // An alert going away while shown still ends its run or sheet once.
  if (shown_) finish(AlertFirstButtonReturn);
}

void Alert::setMessageText(const QString& text) {
  message_ = text;
  messageLabel_->setText(text);
  layout();
}

void Alert::setInformativeText(const QString& text) {
  informative_ = text;
  informativeLabel_->setText(text);
  layout();
}

Button* Alert::addButtonWithTitle(const QString& title) {
  // The code follows from the count: the buttons get 1000, 1001 and 1002, and a fourth call
  // returns null.
  if (buttons_.size() >= 3) return nullptr;
  const int code = AlertFirstButtonReturn + int(buttons_.size());
  auto button = std::make_unique<Button>(Rect{0, 0, kButtonMinWidth, kButtonHeight});
  button->setTitle(title);
  button->setTag(code);
  // A first button titled "Cancel" takes Return and not Escape, because the title is looked at
  // only for later buttons.
  if (buttons_.empty()) {
    button->setKeyEquivalent(QStringLiteral("\r"));
    if (auto* push = qobject_cast<QPushButton*>(button->qtButton())) push->setDefault(true);
  } else if (title == QStringLiteral("Cancel")) {
    button->setKeyEquivalent(QStringLiteral("\x1b"));
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), content_);
    QObject::connect(escape, &QShortcut::activated, content_, [this, code] { finish(code); });
  }
  button->setActionHandler([this, code](Control*) { finish(code); });
  buttons_.push_back(content_->addSubview(std::move(button)));
  layout();
  return buttons_.back();
}

void Alert::setAccessoryView(std::unique_ptr<View> view) {
  // The removed view is owned by `old` and destroyed at once, so pointers to the former accessory
  // become invalid. Passing null just removes it.
  if (accessory_) std::unique_ptr<View> old = accessory_->removeFromSuperview();
  accessory_ = view ? content_->addSubview(std::move(view)) : nullptr;
  layout();
}

void Alert::setShowsSuppressionButton(bool v) {
  showsSuppression_ = v;
  suppressionButton()->setHidden(!v);
  layout();
}

Button* Alert::suppressionButton() {
  if (!suppression_) {
    auto box = std::make_unique<Button>(Rect{0, 0, kWidth - 2 * kMargin, 18}, ButtonType::Switch);
    box->setTitle(QStringLiteral("Do not show this message again"));
    // The box can be made and given a title or state before it is meant to show, so it starts
    // hidden unless showing was already requested.
    box->setHidden(!showsSuppression_);
    suppression_ = content_->addSubview(std::move(box));
  }
  return suppression_;
}

void Alert::layout() {
  // Bottom up: buttons, suppression box, accessory, informative text, message.
  double y = kMargin;
  // Buttons run from the right edge leftwards in the order added. Width is estimated at 8 per
  // character plus 24: "Cancel" gives 72 and is raised to 82, so as first button it spans 318 to
  // 400, and the next one ends at 306.
  double x = kWidth - kMargin;
  for (Button* b : buttons_) {
    const double w = std::max(kButtonMinWidth, b->title().size() * 8.0 + 24);
    x -= w;
    b->setFrame({x, y, w, kButtonHeight});
    x -= 12;
  }
  if (!buttons_.empty()) y += kButtonHeight + 12;
  if (suppression_ && showsSuppression_) {
    suppression_->setFrame({kMargin, y, kWidth - 2 * kMargin, 18});
    y += 18 + 12;
  }
  if (accessory_) {
    const Rect f = accessory_->frame();
    accessory_->setFrameOrigin({kMargin, y});
    y += f.height() + 12;
  }
  if (!informative_.isEmpty()) {
    const double h = informativeLabel_->heightForWidth(kTextWidth, 17);
    informativeLabel_->setFrame({kMargin, y, kTextWidth, h});
    y += h + 8;
  }
  informativeLabel_->setHidden(informative_.isEmpty());
  const double h = messageLabel_->heightForWidth(kTextWidth, 20);
  messageLabel_->setFrame({kMargin, y, kTextWidth, h});
  // With one button and a message at its minimum height of 20, y goes from 20 to 60 to 100, and
  // 100 becomes the window's height.
  y += h + kMargin;
  content_->setFrameSize({kWidth, y});
  window_->setContentSize({kWidth, y});
}

void Alert::show() {
  if (buttons_.empty()) addButtonWithTitle(QStringLiteral("OK"));
  // Laid out again because callers hold pointers to the buttons and the accessory and may have
  // changed titles or sizes since.
  layout();
  shown_ = true;
  window_->setTitle(message_);
  if (presenter()) presenter()(*this, true);
}

void Alert::showAsPanel() {
  if (presenter()) return;
  window_->setLevel(WindowLevel::ModalPanel);
  window_->center();
  window_->makeKeyAndOrderFront();
}

void Alert::finish(int response) {
  if (!shown_) return;
  // Cleared before anything is called, so that a nested call, such as the handler given to
  // beginSheet, returns at once and the alert ends a single time.
  shown_ = false;
  if (presenter()) presenter()(*this, false);
  if (Window* parent = window_->sheetParent()) parent->endSheet(window_.get(), response);
  else window_->orderOut();
  if (modal_) {
    modal_ = false;
    Application::shared().stopModalWithCode(response);
    return;
  }
  // Moved to a local first, since the handler may start this alert again or destroy it; no member
  // is touched after the call.
  auto completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) completion(response);
}

int Alert::runModal() {
  if (shown_) return AlertFirstButtonReturn;
  if (presenter()) {
    return Application::shared().runModal([this] {
      modal_ = true;
      show();
    });
  }
  // On screen: a modal run for the alert's window, so that no other window
  // takes input meanwhile.
  modal_ = true;
  show();
  window_->setLevel(WindowLevel::ModalPanel);
  window_->center();
  return Application::shared().runModalForWindow(window_.get());
}

void Alert::beginSheetModalForWindow(Window* window, std::function<void(int)> completion) {
  if (shown_) return;
  // Stored before show, as a presenter may end the alert from inside that call. If the alert is
  // already shown, the new handler is dropped uncalled.
  completion_ = std::move(completion);
  show();
  if (!window) {
    showAsPanel();
    return;
  }
  // Ended by the parent (closing with the sheet up): the same single end.
  window->beginSheet(window_.get(), [this](qint64 code) { finish(int(code)); });
}

void Alert::endWithResponse(int response) { finish(response); }

void Alert::setPresenter(Presenter p) { presenter() = std::move(p); }

}  // namespace platform
