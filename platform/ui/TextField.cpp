#include "platform/ui/TextField.h"

#include "platform/ui/Menu.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {
QString cssColor(const Color& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(int(c.red * 255 + 0.5))
      .arg(int(c.green * 255 + 0.5))
      .arg(int(c.blue * 255 + 0.5))
      .arg(c.alpha);
}
}  // namespace

TextField::TextField(const Rect& frame) : Control(frame) {
  edit_ = new QLineEdit(this);
  edit_->setGeometry(0, 0, int(frame.width()), int(frame.height()));
  edit_->installEventFilter(this);
  edit_->show();
  QObject::connect(edit_, &QLineEdit::textEdited, this, [this] {
    if (settingText_) return;
    userChanged();
  });
  QObject::connect(edit_, &QLineEdit::returnPressed, this, [this] { performCommand("insertNewline:"); });
  // The Edit menu's commands reach the field when it is the first responder.
  registerAction("cut:", [this](QObject*) { if (editable_) edit_->cut(); });
  registerAction("copy:", [this](QObject*) { edit_->copy(); });
  registerAction("paste:", [this](QObject*) {
    if (!editable_) return;
    beginEditingIfNeeded();
    edit_->paste();
  });
  registerAction("undo:", [this](QObject*) { if (editable_) edit_->undo(); });
  registerAction("redo:", [this](QObject*) { if (editable_) edit_->redo(); });
  registerAction("selectAll:", [this](QObject*) { edit_->selectAll(); });
  updateLook();
}

std::optional<bool> TextField::validateMenuItem(MenuItem* item) {
  const Selector action = item && item->action() ? *item->action() : Selector();
  if (action == "cut:") return editable_ && edit_->hasSelectedText();
  if (action == "copy:") return (editable_ || selectable_) && edit_->hasSelectedText();
  if (action == "paste:") return editable_;
  if (action == "undo:") return editable_ && edit_->isUndoAvailable();
  if (action == "redo:") return editable_ && edit_->isRedoAvailable();
  if (action == "selectAll:") return (editable_ || selectable_) && !edit_->text().isEmpty();
  return std::nullopt;
}

TextField::~TextField() = default;

std::unique_ptr<TextField> TextField::labelWithString(const QString& text) {
  auto label = std::make_unique<TextField>();
  label->setEditable(false);
  label->setSelectable(false);
  label->setBezeled(false);
  label->setBordered(false);
  label->setDrawsBackground(false);
  label->setStringValue(text);
  return label;
}

QString TextField::stringValue() const { return edit_->text(); }

void TextField::setStringValue(const QString& s) {
  settingText_ = true;
  edit_->setText(s);
  edit_->setCursorPosition(0);
  lastReported_ = s;
  settingText_ = false;
  invalidateIntrinsicContentSize();
}

void TextField::setPlaceholderString(const QString& s) {
  placeholder_ = s;
  edit_->setPlaceholderText(s);
}

void TextField::setEditable(bool v) {
  editable_ = v;
  invalidateIntrinsicContentSize();
  edit_->setReadOnly(!v);
  updateLook();
}

void TextField::setSelectable(bool v) {
  selectable_ = v;
  updateLook();
}

void TextField::setBordered(bool v) {
  bordered_ = v;
  updateLook();
}

void TextField::setBezeled(bool v) {
  bezeled_ = v;
  invalidateIntrinsicContentSize();
  updateLook();
}

void TextField::setDrawsBackground(bool v) {
  drawsBackground_ = v;
  updateLook();
}

void TextField::setTextColor(const Color& c) {
  textColor_ = c;
  updateLook();
}

void TextField::setBackgroundColor(const Color& c) {
  backgroundColor_ = c;
  updateLook();
}

void TextField::setFont(const Font& font) {
  Control::setFont(font);
  if (!font.isNull()) edit_->setFont(font.qfont(edit_));
  invalidateIntrinsicContentSize();
}

void TextField::setAlignment(TextAlignment a) {
  Control::setAlignment(a);
  Qt::Alignment q = Qt::AlignLeft;
  if (a == TextAlignment::Right) q = Qt::AlignRight;
  if (a == TextAlignment::Center) q = Qt::AlignHCenter;
  edit_->setAlignment(q | Qt::AlignVCenter);
}

void TextField::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  edit_->setEnabled(enabled);
}

void TextField::setMaximumLength(qint64 n) { edit_->setMaxLength(n > 0 ? int(std::min<qint64>(n, 32767)) : 32767); }

void TextField::updateLook() {
  // Neither editable nor selectable: a label that takes no clicks or focus.
  const bool label = !editable_ && !selectable_;
  edit_->setFocusPolicy(label ? Qt::NoFocus : Qt::StrongFocus);
  edit_->setAttribute(Qt::WA_TransparentForMouseEvents, label);
  edit_->setFrame(bezeled_ || bordered_);
  QString style = QStringLiteral("QLineEdit{color:%1;").arg(cssColor(textColor_));
  style += drawsBackground_ ? QStringLiteral("background:%1;").arg(cssColor(backgroundColor_))
                            : QStringLiteral("background:transparent;");
  if (!bezeled_ && !bordered_) style += QStringLiteral("border:none;padding:0px;");
  style += u'}';
  edit_->setStyleSheet(style);
}

void TextField::beginEditingIfNeeded() {
  if (editing_) return;
  editing_ = true;
  if (delegate_) delegate_->controlTextDidBeginEditing(this);
  NotificationCenter::defaultCenter().postNotificationName(ControlTextDidBeginEditingNotification, this);
}

void TextField::textChangedByUser() {
  if (delegate_) delegate_->controlTextDidChange(this);
  NotificationCenter::defaultCenter().postNotificationName(ControlTextDidChangeNotification, this);
  if (isContinuous()) sendAction();
}

void TextField::typeText(const QString& text) {
  if (!editable_ || !isEnabled()) return;
  settingText_ = true;
  edit_->setText(text);
  settingText_ = false;
  userChanged();
}

void TextField::userChanged() {
  // One report per change, whichever signal saw it first.
  if (editing_ && edit_->text() == lastReported_) return;
  beginEditingIfNeeded();
  lastReported_ = edit_->text();
  textChangedByUser();
}

void TextField::performCommand(const Selector& selector) {
  if (delegate_ && delegate_->doCommandBySelector(this, selector)) return;
  commandNotHandled(selector);
}

void TextField::commandNotHandled(const Selector& selector) {
  if (selector == "insertNewline:") {
    // Return ends the edit and sends the action, as a field does.
    endEditing();
    sendAction();
  } else if (selector == "cancelOperation:") {
    endEditing();
  }
}

void TextField::endEditing() {
  if (!editing_) return;
  editing_ = false;
  if (delegate_) delegate_->controlTextDidEndEditing(this);
  NotificationCenter::defaultCenter().postNotificationName(ControlTextDidEndEditingNotification, this);
}

bool TextField::becomeFirstResponder() {
  edit_->setFocus(Qt::OtherFocusReason);
  return true;
}

bool TextField::resignFirstResponder() {
  endEditing();
  edit_->clearFocus();
  return true;
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const char* command = nullptr;
    switch (key->key()) {
      case Qt::Key_Escape: command = "cancelOperation:"; break;
      case Qt::Key_Tab: command = "insertTab:"; break;
      case Qt::Key_Backtab: command = "insertBacktab:"; break;
      case Qt::Key_Up: command = "moveUp:"; break;
      case Qt::Key_Down: command = "moveDown:"; break;
      default: break;
    }
    if (command) {
      performCommand(command);
      return true;
    }
  }
  if (watched == edit_ && event->type() == QEvent::FocusOut) endEditing();
  return Control::eventFilter(watched, event);
}

Size TextField::intrinsicContentSize() const {
  const TextMeasurer& m = TextMeasurer::current();
  const Font& f = font();
  const double line = std::ceil(m.lineHeight(f));
  if (editable_ || bezeled_) return {ViewNoIntrinsicMetric, line + 6};
  return {std::ceil(m.width(stringValue(), f)) + 4, line};
}

void TextField::setFrame(const Rect& frame) {
  Control::setFrame(frame);
  if (edit_) edit_->setGeometry(0, 0, int(frame.width()), int(frame.height()));
}

SecureTextField::SecureTextField(const Rect& frame) : TextField(frame) {
  lineEdit()->setEchoMode(QLineEdit::Password);
  // Secrets are not copied out of the field.
  lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
}

SearchField::SearchField(const Rect& frame) : TextField(frame) {
  lineEdit()->setClearButtonEnabled(true);
  // The clear button empties the field like typing does, and ends the
  // editing as Escape does, so the delegate leaves its search.
  QObject::connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!text.isEmpty() || settingText()) return;
    userChanged();
    endEditing();
  });
}

void SearchField::textChangedByUser() {
  TextField::textChangedByUser();
  if (immediately_ && !isContinuous()) sendAction();
}

void SearchField::commandNotHandled(const Selector& selector) {
  if (selector == "insertNewline:") {
    sendAction();
    return;
  }
  if (selector == "cancelOperation:") {
    // Escape clears the search.
    if (!stringValue().isEmpty()) typeText(QString());
    endEditing();
    return;
  }
  TextField::commandNotHandled(selector);
}

}  // namespace platform
