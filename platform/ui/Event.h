#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/core/Geometry.h"

class QKeyEvent;

namespace platform {

class TrackingArea;
class Window;

// Event kinds with the platform's numbering.
enum class EventType {
  LeftMouseDown = 1,
  LeftMouseUp = 2,
  RightMouseDown = 3,
  RightMouseUp = 4,
  MouseMoved = 5,
  LeftMouseDragged = 6,
  RightMouseDragged = 7,
  MouseEntered = 8,
  MouseExited = 9,
  KeyDown = 10,
  KeyUp = 11,
  FlagsChanged = 12,
  CursorUpdate = 17,
  ScrollWheel = 22,
  OtherMouseDown = 25,
  OtherMouseUp = 26,
  OtherMouseDragged = 27,
  Magnify = 30,
};

// Modifier bits as the platform numbers them. On Linux the Ctrl key is
// reported as Command (so shortcuts and Ctrl-click selection feel native) and
// the Super/Meta key as Control.
namespace ModifierFlag {
inline constexpr uint64_t CapsLock = 1u << 16;
inline constexpr uint64_t Shift = 1u << 17;
inline constexpr uint64_t Control = 1u << 18;
inline constexpr uint64_t Option = 1u << 19;
inline constexpr uint64_t Command = 1u << 20;
inline constexpr uint64_t NumericPad = 1u << 21;
inline constexpr uint64_t Function = 1u << 23;
inline constexpr uint64_t DeviceIndependentMask = 0xffff0000u;
}  // namespace ModifierFlag

// Scroll phases (bit values as on the platform).
enum class EventPhase { None = 0, Began = 1, Stationary = 2, Changed = 4, Ended = 8, Cancelled = 16, MayBegin = 32 };

// The platform's virtual key codes (hardware positions of a US keyboard).
namespace KeyCode {
inline constexpr uint16_t A = 0, S = 1, D = 2, F = 3, H = 4, G = 5, Z = 6, X = 7, C = 8, V = 9, B = 11, Q = 12,
                          W = 13, E = 14, R = 15, Y = 16, T = 17, O = 31, U = 32, I = 34, P = 35, L = 37, J = 38,
                          K = 40, N = 45, M = 46;
inline constexpr uint16_t Digit1 = 18, Digit2 = 19, Digit3 = 20, Digit4 = 21, Digit6 = 22, Digit5 = 23, Equal = 24,
                          Digit9 = 25, Digit7 = 26, Minus = 27, Digit8 = 28, Digit0 = 29, RightBracket = 30,
                          LeftBracket = 33, Quote = 39, Semicolon = 41, Backslash = 42, Comma = 43, Slash = 44,
                          Period = 47, Grave = 50;
inline constexpr uint16_t Return = 36, Tab = 48, Space = 49, Delete = 51, Escape = 53, KeypadEnter = 76,
                          Help = 114, Home = 115, PageUp = 116, ForwardDelete = 117, End = 119, PageDown = 121,
                          LeftArrow = 123, RightArrow = 124, DownArrow = 125, UpArrow = 126;
inline constexpr uint16_t F1 = 122, F2 = 120, F3 = 99, F4 = 118, F5 = 96, F6 = 97, F7 = 98, F8 = 100, F9 = 101,
                          F10 = 109, F11 = 103, F12 = 111;
inline constexpr uint16_t Command = 55, Shift = 56, CapsLock = 57, Option = 58, Control = 59;
inline constexpr uint16_t Unknown = 0xffff;
}  // namespace KeyCode

// Characters the platform reports for function keys.
namespace FunctionKey {
inline constexpr char16_t UpArrow = 0xF700, DownArrow = 0xF701, LeftArrow = 0xF702, RightArrow = 0xF703,
                          F1 = 0xF704, ForwardDelete = 0xF728, Home = 0xF729, End = 0xF72B, PageUp = 0xF72C,
                          PageDown = 0xF72D, Help = 0xF746;
}

// An input event. Locations are in window coordinates (bottom-left origin,
// y up); without a window, in the coordinates of the root view's frame.
class Event {
public:
  Event() = default;

  static Event mouseEvent(EventType type, Point locationInWindow, uint64_t modifierFlags = 0, int clickCount = 1,
                          Window* window = nullptr, double timestamp = 0);
  static Event keyEvent(EventType type, uint16_t keyCode, const QString& characters,
                        const QString& charactersIgnoringModifiers, uint64_t modifierFlags = 0, bool isARepeat = false,
                        Window* window = nullptr, double timestamp = 0);
  // A key event for a virtual key code, with the characters the platform
  // reports for it (function-key characters for arrows and the like, with
  // the Function and, for arrows, NumericPad flags added).
  static Event keyEvent(EventType type, uint16_t keyCode, uint64_t modifierFlags = 0);
  static Event scrollEvent(Point locationInWindow, double scrollingDeltaX, double scrollingDeltaY, bool precise = false,
                           EventPhase phase = EventPhase::None, uint64_t modifierFlags = 0, Window* window = nullptr);
  // A pinch: `magnification` is the change of scale since the last event
  // (0.1 for ten per cent larger).
  static Event magnifyEvent(Point locationInWindow, double magnification, uint64_t modifierFlags = 0,
                            Window* window = nullptr);
  static Event enterExitEvent(EventType type, Point locationInWindow, std::shared_ptr<TrackingArea> area,
                              Window* window = nullptr);

  // Qt key event -> platform event (key code, characters, modifiers). Keys
  // with no platform code get KeyCode::Unknown and their text; a modifier
  // key alone gives a FlagsChanged event. With Command
  // or Control held, `characters` is the key's own character (as the
  // platform reports it), not a control code.
  static Event fromQKeyEvent(const QKeyEvent& e);
  static uint16_t keyCodeForQtKey(int qtKey);
  static uint64_t modifierFlagsFromQt(int qtModifiers);
  static QString charactersForKeyCode(uint16_t keyCode);

  EventType type() const { return type_; }
  Point locationInWindow() const { return location_; }
  uint64_t modifierFlags() const { return modifierFlags_; }
  int clickCount() const { return clickCount_; }
  Window* window() const { return window_; }
  double timestamp() const { return timestamp_; }
  uint16_t keyCode() const { return keyCode_; }
  const QString& characters() const { return characters_; }
  const QString& charactersIgnoringModifiers() const { return charactersIgnoringModifiers_; }
  bool isARepeat() const { return isARepeat_; }
  double deltaX() const { return scrollingDeltaX_; }
  double deltaY() const { return scrollingDeltaY_; }
  double scrollingDeltaX() const { return scrollingDeltaX_; }
  double scrollingDeltaY() const { return scrollingDeltaY_; }
  bool hasPreciseScrollingDeltas() const { return precise_; }
  double magnification() const { return magnification_; }
  EventPhase phase() const { return phase_; }
  EventPhase momentumPhase() const { return momentumPhase_; }
  const std::shared_ptr<TrackingArea>& trackingArea() const { return trackingArea_; }

  void setLocationInWindow(Point p) { location_ = p; }
  void setWindow(Window* w) { window_ = w; }
  void setType(EventType t) { type_ = t; }
  void setMomentumPhase(EventPhase p) { momentumPhase_ = p; }

private:
  EventType type_ = EventType::MouseMoved;
  Point location_;
  uint64_t modifierFlags_ = 0;
  int clickCount_ = 0;
  Window* window_ = nullptr;
  double timestamp_ = 0;
  uint16_t keyCode_ = KeyCode::Unknown;
  QString characters_, charactersIgnoringModifiers_;
  bool isARepeat_ = false;
  double scrollingDeltaX_ = 0, scrollingDeltaY_ = 0;
  bool precise_ = false;
  double magnification_ = 0;
  EventPhase phase_ = EventPhase::None, momentumPhase_ = EventPhase::None;
  std::shared_ptr<TrackingArea> trackingArea_;
};

}  // namespace platform
