#include "platform/ui/Event.h"

#include <QKeyEvent>
#include <cmath>
#include <utility>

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

Event Event::magnifyEvent(Point location, double magnification, uint64_t flags, Window* window) {
  Event e;
  e.type_ = EventType::Magnify;
  e.location_ = location;
  e.magnification_ = std::isfinite(magnification) ? magnification : 0;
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

namespace {
// Key code -> the unshifted character of a US keyboard.
struct KeyChar {
  uint16_t code;
  char ch;
  int qtKey;
};
constexpr KeyChar kKeyChars[] = {
    {KeyCode::A, 'a', Qt::Key_A},       {KeyCode::B, 'b', Qt::Key_B},
    {KeyCode::C, 'c', Qt::Key_C},       {KeyCode::D, 'd', Qt::Key_D},
    {KeyCode::E, 'e', Qt::Key_E},       {KeyCode::F, 'f', Qt::Key_F},
    {KeyCode::G, 'g', Qt::Key_G},       {KeyCode::H, 'h', Qt::Key_H},
    {KeyCode::I, 'i', Qt::Key_I},       {KeyCode::J, 'j', Qt::Key_J},
    {KeyCode::K, 'k', Qt::Key_K},       {KeyCode::L, 'l', Qt::Key_L},
    {KeyCode::M, 'm', Qt::Key_M},       {KeyCode::N, 'n', Qt::Key_N},
    {KeyCode::O, 'o', Qt::Key_O},       {KeyCode::P, 'p', Qt::Key_P},
    {KeyCode::Q, 'q', Qt::Key_Q},       {KeyCode::R, 'r', Qt::Key_R},
    {KeyCode::S, 's', Qt::Key_S},       {KeyCode::T, 't', Qt::Key_T},
    {KeyCode::U, 'u', Qt::Key_U},       {KeyCode::V, 'v', Qt::Key_V},
    {KeyCode::W, 'w', Qt::Key_W},       {KeyCode::X, 'x', Qt::Key_X},
    {KeyCode::Y, 'y', Qt::Key_Y},       {KeyCode::Z, 'z', Qt::Key_Z},
    {KeyCode::Digit0, '0', Qt::Key_0},  {KeyCode::Digit1, '1', Qt::Key_1},
    {KeyCode::Digit2, '2', Qt::Key_2},  {KeyCode::Digit3, '3', Qt::Key_3},
    {KeyCode::Digit4, '4', Qt::Key_4},  {KeyCode::Digit5, '5', Qt::Key_5},
    {KeyCode::Digit6, '6', Qt::Key_6},  {KeyCode::Digit7, '7', Qt::Key_7},
    {KeyCode::Digit8, '8', Qt::Key_8},  {KeyCode::Digit9, '9', Qt::Key_9},
    {KeyCode::Minus, '-', Qt::Key_Minus}, {KeyCode::Equal, '=', Qt::Key_Equal},
    {KeyCode::LeftBracket, '[', Qt::Key_BracketLeft}, {KeyCode::RightBracket, ']', Qt::Key_BracketRight},
    {KeyCode::Semicolon, ';', Qt::Key_Semicolon}, {KeyCode::Quote, '\'', Qt::Key_Apostrophe},
    {KeyCode::Backslash, '\\', Qt::Key_Backslash}, {KeyCode::Comma, ',', Qt::Key_Comma},
    {KeyCode::Period, '.', Qt::Key_Period}, {KeyCode::Slash, '/', Qt::Key_Slash},
    {KeyCode::Grave, '`', Qt::Key_QuoteLeft},
};

struct SpecialKey {
  uint16_t code;
  char16_t ch;
  int qtKey;
};
constexpr SpecialKey kSpecialKeys[] = {
    {KeyCode::Return, u'\r', Qt::Key_Return},
    {KeyCode::KeypadEnter, 3, Qt::Key_Enter},
    {KeyCode::Tab, u'\t', Qt::Key_Tab},
    {KeyCode::Space, u' ', Qt::Key_Space},
    {KeyCode::Delete, 127, Qt::Key_Backspace},
    {KeyCode::Escape, 27, Qt::Key_Escape},
    {KeyCode::ForwardDelete, FunctionKey::ForwardDelete, Qt::Key_Delete},
    {KeyCode::Help, FunctionKey::Help, Qt::Key_Help},
    {KeyCode::Home, FunctionKey::Home, Qt::Key_Home},
    {KeyCode::End, FunctionKey::End, Qt::Key_End},
    {KeyCode::PageUp, FunctionKey::PageUp, Qt::Key_PageUp},
    {KeyCode::PageDown, FunctionKey::PageDown, Qt::Key_PageDown},
    {KeyCode::LeftArrow, FunctionKey::LeftArrow, Qt::Key_Left},
    {KeyCode::RightArrow, FunctionKey::RightArrow, Qt::Key_Right},
    {KeyCode::DownArrow, FunctionKey::DownArrow, Qt::Key_Down},
    {KeyCode::UpArrow, FunctionKey::UpArrow, Qt::Key_Up},
    {KeyCode::F1, FunctionKey::F1 + 0, Qt::Key_F1},
    {KeyCode::F2, FunctionKey::F1 + 1, Qt::Key_F2},
    {KeyCode::F3, FunctionKey::F1 + 2, Qt::Key_F3},
    {KeyCode::F4, FunctionKey::F1 + 3, Qt::Key_F4},
    {KeyCode::F5, FunctionKey::F1 + 4, Qt::Key_F5},
    {KeyCode::F6, FunctionKey::F1 + 5, Qt::Key_F6},
    {KeyCode::F7, FunctionKey::F1 + 6, Qt::Key_F7},
    {KeyCode::F8, FunctionKey::F1 + 7, Qt::Key_F8},
    {KeyCode::F9, FunctionKey::F1 + 8, Qt::Key_F9},
    {KeyCode::F10, FunctionKey::F1 + 9, Qt::Key_F10},
    {KeyCode::F11, FunctionKey::F1 + 10, Qt::Key_F11},
    {KeyCode::F12, FunctionKey::F1 + 11, Qt::Key_F12},
};

bool isFunctionKey(uint16_t code) {
  for (const auto& k : kSpecialKeys)
    if (k.code == code) return k.ch >= 0xF700;
  return false;
}
bool isArrow(uint16_t code) { return code >= KeyCode::LeftArrow && code <= KeyCode::UpArrow; }
}  // namespace

QString Event::charactersForKeyCode(uint16_t keyCode) {
  for (const auto& k : kSpecialKeys)
    if (k.code == keyCode) return QString(QChar(k.ch));
  for (const auto& k : kKeyChars)
    if (k.code == keyCode) return QString(QChar(k.ch));
  return {};
}

uint16_t Event::keyCodeForQtKey(int key) {
  if (key == Qt::Key_Backtab) return KeyCode::Tab;
  for (const auto& k : kSpecialKeys)
    if (k.qtKey == key) return k.code;
  for (const auto& k : kKeyChars)
    if (k.qtKey == key) return k.code;
  // Shifted punctuation arrives as its own Qt key; the key code is the one of
  // the unshifted key.
  static const std::pair<int, uint16_t> shifted[] = {
      {Qt::Key_Exclam, KeyCode::Digit1}, {Qt::Key_At, KeyCode::Digit2}, {Qt::Key_NumberSign, KeyCode::Digit3},
      {Qt::Key_Dollar, KeyCode::Digit4}, {Qt::Key_Percent, KeyCode::Digit5}, {Qt::Key_AsciiCircum, KeyCode::Digit6},
      {Qt::Key_Ampersand, KeyCode::Digit7}, {Qt::Key_Asterisk, KeyCode::Digit8},
      {Qt::Key_ParenLeft, KeyCode::Digit9}, {Qt::Key_ParenRight, KeyCode::Digit0},
      {Qt::Key_Underscore, KeyCode::Minus}, {Qt::Key_Plus, KeyCode::Equal}, {Qt::Key_BraceLeft, KeyCode::LeftBracket},
      {Qt::Key_BraceRight, KeyCode::RightBracket}, {Qt::Key_Colon, KeyCode::Semicolon},
      {Qt::Key_QuoteDbl, KeyCode::Quote}, {Qt::Key_Bar, KeyCode::Backslash}, {Qt::Key_Less, KeyCode::Comma},
      {Qt::Key_Greater, KeyCode::Period}, {Qt::Key_Question, KeyCode::Slash}, {Qt::Key_AsciiTilde, KeyCode::Grave},
  };
  for (const auto& [q, code] : shifted)
    if (q == key) return code;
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

Event Event::keyEvent(EventType type, uint16_t keyCode, uint64_t flags) {
  QString c = charactersForKeyCode(keyCode);
  if (isFunctionKey(keyCode)) flags |= ModifierFlag::Function;
  if (isArrow(keyCode)) flags |= ModifierFlag::NumericPad;
  QString shown = c;
  if ((flags & ModifierFlag::Shift) && c.size() == 1 && c[0].isLetter()) shown = c.toUpper();
  return keyEvent(type, keyCode, shown, shown, flags);
}

Event Event::fromQKeyEvent(const QKeyEvent& q) {
  // Modifier keys alone change the flags; they are no key presses.
  static const std::pair<int, uint16_t> modifierKeys[] = {
      {Qt::Key_Shift, KeyCode::Shift},     {Qt::Key_Control, KeyCode::Command}, {Qt::Key_Meta, KeyCode::Control},
      {Qt::Key_Alt, KeyCode::Option},      {Qt::Key_CapsLock, KeyCode::CapsLock},
  };
  for (const auto& [qtKey, code] : modifierKeys)
    if (q.key() == qtKey)
      return keyEvent(EventType::FlagsChanged, code, QString(), QString(), modifierFlagsFromQt(int(q.modifiers())));
  EventType type = q.type() == QEvent::KeyRelease ? EventType::KeyUp : EventType::KeyDown;
  uint16_t code = keyCodeForQtKey(q.key());
  uint64_t flags = modifierFlagsFromQt(int(q.modifiers()));
  if (q.key() == Qt::Key_Backtab) flags |= ModifierFlag::Shift;
  if (isFunctionKey(code)) flags |= ModifierFlag::Function;
  if (isArrow(code)) flags |= ModifierFlag::NumericPad;
  QString chars;
  QString ignoring;
  bool special = false;
  for (const auto& k : kSpecialKeys)
    if (k.code == code) special = true;
  if (q.key() == Qt::Key_Backtab) {
    chars = ignoring = QString(QChar(25));
  } else if (special) {
    chars = ignoring = charactersForKeyCode(code);
  } else {
    chars = q.text();
    // Ignoring modifiers keeps Shift, as the platform does.
    QString base = charactersForKeyCode(code);
    const bool shift = flags & ModifierFlag::Shift;
    if (base.size() == 1 && base[0].isLetter()) ignoring = shift ? base.toUpper() : base;
    else if (!chars.isEmpty() && chars[0].unicode() >= 0x20) ignoring = chars;
    else ignoring = base;
    // A held Command or Control makes Qt report a control code; the platform
    // reports the key's character.
    if (chars.isEmpty() || chars[0].unicode() < 0x20) chars = ignoring;
  }
  return keyEvent(type, code, chars, ignoring, flags, q.isAutoRepeat());
}

}  // namespace platform
