#include "platform/ui/Event.h"

#include <QKeyEvent>

namespace platform {

Event Event::mouseEvent(EventType type, Point location, uint64_t flags, int clickCount, Window* window,
                        double timestamp) {
  Event e;
  e.type_ = type;
  e.location_ = location;
  e.modifierFlags_ = flags;
  e.clickCount_ = clickCount;
  e.window_ = window;
  e.timestamp_ = timestamp;
  return e;
}

Event Event::keyEvent(EventType type, uint16_t keyCode, const QString& characters,
                      const QString& charactersIgnoringModifiers, uint64_t flags, bool isARepeat, Window* window,
                      double timestamp) {
  Event e;
  e.type_ = type;
  e.keyCode_ = keyCode;
  e.characters_ = characters;
  e.charactersIgnoringModifiers_ = charactersIgnoringModifiers;
  e.modifierFlags_ = flags;
  e.isARepeat_ = isARepeat;
  e.window_ = window;
  e.timestamp_ = timestamp;
  return e;
}

Event Event::keyEvent(EventType type, uint16_t keyCode, uint64_t flags) {
  QString c = charactersForKeyCode(keyCode);
  return keyEvent(type, keyCode, c, c, flags);
}

Event Event::scrollEvent(Point location, double dx, double dy, bool precise, EventPhase phase, uint64_t flags,
                         Window* window) {
  Event e;
  e.type_ = EventType::ScrollWheel;
  e.location_ = location;
  e.scrollingDeltaX_ = dx;
  e.scrollingDeltaY_ = dy;
  e.precise_ = precise;
  e.phase_ = phase;
  e.modifierFlags_ = flags;
  e.window_ = window;
  return e;
}

Event Event::enterExitEvent(EventType type, Point location, std::shared_ptr<TrackingArea> area, Window* window) {
  Event e;
  e.type_ = type;
  e.location_ = location;
  e.trackingArea_ = std::move(area);
  e.window_ = window;
  return e;
}

QString Event::charactersForKeyCode(uint16_t keyCode) {
  auto one = [](char16_t c) { return QString(QChar(c)); };
  switch (keyCode) {
    case KeyCode::Return: return one(u'\r');
    case KeyCode::KeypadEnter: return one(3);
    case KeyCode::Tab: return one(u'\t');
    case KeyCode::Space: return one(u' ');
    case KeyCode::Delete: return one(127);
    case KeyCode::Escape: return one(27);
    case KeyCode::ForwardDelete: return one(FunctionKey::ForwardDelete);
    case KeyCode::Home: return one(FunctionKey::Home);
    case KeyCode::End: return one(FunctionKey::End);
    case KeyCode::PageUp: return one(FunctionKey::PageUp);
    case KeyCode::PageDown: return one(FunctionKey::PageDown);
    case KeyCode::LeftArrow: return one(FunctionKey::LeftArrow);
    case KeyCode::RightArrow: return one(FunctionKey::RightArrow);
    case KeyCode::DownArrow: return one(FunctionKey::DownArrow);
    case KeyCode::UpArrow: return one(FunctionKey::UpArrow);
    default: break;
  }
  static const char* letters = "asdfhgzxcv?bqweryt";
  if (keyCode <= 17 && keyCode != 10) return QString(QChar(letters[keyCode]));
  return {};
}

uint16_t Event::keyCodeForQtKey(int key) {
  switch (key) {
    case Qt::Key_Return: return KeyCode::Return;
    case Qt::Key_Enter: return KeyCode::KeypadEnter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return KeyCode::Tab;
    case Qt::Key_Space: return KeyCode::Space;
    case Qt::Key_Backspace: return KeyCode::Delete;
    case Qt::Key_Escape: return KeyCode::Escape;
    case Qt::Key_Delete: return KeyCode::ForwardDelete;
    case Qt::Key_Home: return KeyCode::Home;
    case Qt::Key_End: return KeyCode::End;
    case Qt::Key_PageUp: return KeyCode::PageUp;
    case Qt::Key_PageDown: return KeyCode::PageDown;
    case Qt::Key_Left: return KeyCode::LeftArrow;
    case Qt::Key_Right: return KeyCode::RightArrow;
    case Qt::Key_Down: return KeyCode::DownArrow;
    case Qt::Key_Up: return KeyCode::UpArrow;
    default: break;
  }
  static const uint16_t letterCodes[26] = {KeyCode::A, KeyCode::B, KeyCode::C, KeyCode::D, KeyCode::E, KeyCode::F,
                                           KeyCode::G, KeyCode::H, KeyCode::I, KeyCode::J, KeyCode::K, KeyCode::L,
                                           KeyCode::M, KeyCode::N, KeyCode::O, KeyCode::P, KeyCode::Q, KeyCode::R,
                                           KeyCode::S, KeyCode::T, KeyCode::U, KeyCode::V, KeyCode::W, KeyCode::X,
                                           KeyCode::Y, KeyCode::Z};
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return letterCodes[key - Qt::Key_A];
  return KeyCode::Unknown;
}

uint64_t Event::modifierFlagsFromQt(int m) {
  uint64_t f = 0;
  if (m & Qt::ShiftModifier) f |= ModifierFlag::Shift;
  if (m & Qt::ControlModifier) f |= ModifierFlag::Command;
  if (m & Qt::MetaModifier) f |= ModifierFlag::Control;
  if (m & Qt::AltModifier) f |= ModifierFlag::Option;
  if (m & Qt::KeypadModifier) f |= ModifierFlag::NumericPad;
  return f;
}

Event Event::fromQKeyEvent(const QKeyEvent& q) {
  EventType type = q.type() == QEvent::KeyRelease ? EventType::KeyUp : EventType::KeyDown;
  uint16_t code = keyCodeForQtKey(q.key());
  uint64_t flags = modifierFlagsFromQt(int(q.modifiers()));
  if (q.key() == Qt::Key_Backtab) flags |= ModifierFlag::Shift;
  bool special = code == KeyCode::Return || code == KeyCode::KeypadEnter || code == KeyCode::Tab ||
                 code == KeyCode::Delete || code == KeyCode::Escape || (code >= KeyCode::Home && code != KeyCode::Unknown);
  QString chars = special ? charactersForKeyCode(code) : q.text();
  if (q.key() == Qt::Key_Backtab) chars = QString(QChar(25));
  return keyEvent(type, code, chars, chars.toLower(), flags, q.isAutoRepeat());
}

}  // namespace platform
