#include "platform/ui/Responder.h"

#include "platform/ui/Window.h"

namespace platform {

ResponderRef::ResponderRef(Responder* r) {
  if (r) token_ = r->token_;
}

Responder::Responder() : token_(std::make_shared<Responder*>(this)) {}
Responder::~Responder() { clearWeakReferences(); }
void Responder::clearWeakReferences() { *token_ = nullptr; }

#define ZK_FORWARD(name)                              \
  void Responder::name(const Event& e) {              \
    if (Responder* n = nextResponder()) n->name(e);   \
  }
ZK_FORWARD(mouseDown)
ZK_FORWARD(mouseDragged)
ZK_FORWARD(mouseUp)
ZK_FORWARD(rightMouseDown)
ZK_FORWARD(rightMouseDragged)
ZK_FORWARD(rightMouseUp)
ZK_FORWARD(otherMouseDown)
ZK_FORWARD(otherMouseUp)
ZK_FORWARD(mouseMoved)
ZK_FORWARD(mouseEntered)
ZK_FORWARD(mouseExited)
ZK_FORWARD(scrollWheel)
ZK_FORWARD(keyDown)
ZK_FORWARD(keyUp)
ZK_FORWARD(flagsChanged)
ZK_FORWARD(cursorUpdate)
ZK_FORWARD(magnifyWithEvent)
#undef ZK_FORWARD

void Responder::dispatchEvent(const Event& e) {
  switch (e.type()) {
    case EventType::LeftMouseDown: mouseDown(e); break;
    case EventType::LeftMouseUp: mouseUp(e); break;
    case EventType::LeftMouseDragged: mouseDragged(e); break;
    case EventType::RightMouseDown: rightMouseDown(e); break;
    case EventType::RightMouseUp: rightMouseUp(e); break;
    case EventType::RightMouseDragged: rightMouseDragged(e); break;
    case EventType::OtherMouseDown: otherMouseDown(e); break;
    case EventType::OtherMouseUp: otherMouseUp(e); break;
    case EventType::OtherMouseDragged: break;
    case EventType::MouseMoved: mouseMoved(e); break;
    case EventType::MouseEntered: mouseEntered(e); break;
    case EventType::MouseExited: mouseExited(e); break;
    case EventType::ScrollWheel: scrollWheel(e); break;
    case EventType::KeyDown: keyDown(e); break;
    case EventType::KeyUp: keyUp(e); break;
    case EventType::FlagsChanged: flagsChanged(e); break;
    case EventType::CursorUpdate: cursorUpdate(e); break;
    case EventType::Magnify: magnifyWithEvent(e); break;
  }
}

std::optional<Selector> Responder::commandForKeyEvent(const Event& e) {
  const uint64_t f = e.modifierFlags();
  const bool shift = f & ModifierFlag::Shift;
  const bool option = f & ModifierFlag::Option;
  const bool command = f & ModifierFlag::Command;
  auto pick = [shift](const char* plain, const char* extending) -> Selector { return shift ? extending : plain; };
  switch (e.keyCode()) {
    case KeyCode::LeftArrow:
      if (command) return pick("moveToLeftEndOfLine:", "moveToLeftEndOfLineAndModifySelection:");
      if (option) return pick("moveWordLeft:", "moveWordLeftAndModifySelection:");
      return pick("moveLeft:", "moveLeftAndModifySelection:");
    case KeyCode::RightArrow:
      if (command) return pick("moveToRightEndOfLine:", "moveToRightEndOfLineAndModifySelection:");
      if (option) return pick("moveWordRight:", "moveWordRightAndModifySelection:");
      return pick("moveRight:", "moveRightAndModifySelection:");
    case KeyCode::UpArrow:
      if (command) return pick("moveToBeginningOfDocument:", "moveToBeginningOfDocumentAndModifySelection:");
      if (option) return pick("moveToBeginningOfParagraph:", "moveParagraphBackwardAndModifySelection:");
      return pick("moveUp:", "moveUpAndModifySelection:");
    case KeyCode::DownArrow:
      if (command) return pick("moveToEndOfDocument:", "moveToEndOfDocumentAndModifySelection:");
      if (option) return pick("moveToEndOfParagraph:", "moveParagraphForwardAndModifySelection:");
      return pick("moveDown:", "moveDownAndModifySelection:");
    // As on the platform: the page keys scroll, with Option they move.
    case KeyCode::PageUp: return option ? "pageUp:" : "scrollPageUp:";
    case KeyCode::PageDown: return option ? "pageDown:" : "scrollPageDown:";
    case KeyCode::Home: return "scrollToBeginningOfDocument:";
    case KeyCode::End: return "scrollToEndOfDocument:";
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
      if (option) return "insertNewlineIgnoringFieldEditor:";
      return "insertNewline:";
    case KeyCode::Tab:
      if (option) return "insertTabIgnoringFieldEditor:";
      return shift ? "insertBacktab:" : "insertTab:";
    case KeyCode::Escape: return "cancelOperation:";
    case KeyCode::Delete:
      if (option) return "deleteWordBackward:";
      if (command) return "deleteToBeginningOfLine:";
      return "deleteBackward:";
    case KeyCode::ForwardDelete: return option ? "deleteWordForward:" : "deleteForward:";
    default: break;
  }
  if (command && e.charactersIgnoringModifiers() == QLatin1String(".")) return "cancelOperation:";
  return std::nullopt;
}

void Responder::interpretKeyEvents(const std::vector<Event>& events) {
  for (const Event& e : events) {
    if (e.type() != EventType::KeyDown) continue;
    if (auto cmd = commandForKeyEvent(e)) {
      doCommandBySelector(*cmd);
      continue;
    }
    if (e.characters().isEmpty() || (e.modifierFlags() & (ModifierFlag::Command | ModifierFlag::Control))) continue;
    // Function keys without a binding and control characters are no text.
    const char16_t c = e.characters()[0].unicode();
    if (c < 0x20 || c == 0x7F || (c >= 0xF700 && c <= 0xF8FF)) continue;
    insertText(e.characters());
  }
}

void Responder::insertText(const QString& text) {
  if (Responder* n = nextResponder()) n->insertText(text);
}

void Responder::doCommandBySelector(const Selector& selector) { tryToPerform(selector, nullptr); }

bool Responder::respondsToSelector(const Selector& selector) const { return actions_.count(selector) != 0; }

bool Responder::performAction(const Selector& selector, QObject* sender) {
  auto it = actions_.find(selector);
  if (it == actions_.end()) return false;
  auto handler = it->second;  // the handler may replace the table
  handler(sender);
  return true;
}

Responder* Responder::targetForAction(const Selector& selector) {
  // A bounded walk: a chain that loops back on itself must not hang.
  Responder* r = this;
  for (int i = 0; r && i < 10000; ++i, r = r->nextResponder())
    if (r->respondsToSelector(selector)) return r;
  return nullptr;
}

bool Responder::tryToPerform(const Selector& selector, QObject* sender) {
  Responder* r = targetForAction(selector);
  return r && r->performAction(selector, sender);
}

void Responder::registerAction(const Selector& selector, std::function<void(QObject*)> handler) {
  if (handler) actions_[selector] = std::move(handler);
  else actions_.erase(selector);
}

namespace {
ResponderRef& applicationResponder() {
  static ResponderRef r;
  return r;
}
}  // namespace

void setApplicationResponder(Responder* responder) { applicationResponder() = responder; }
Responder* applicationResponderForActions() { return applicationResponder().get(); }

Responder* targetForNilTargetedAction(const Selector& action) {
  if (action.isEmpty()) return nullptr;
  auto chainFrom = [&](Window* w) -> Responder* {
    if (!w) return nullptr;
    return w->firstResponder()->targetForAction(action);
  };
  if (Responder* r = chainFrom(Window::keyWindow())) return r;
  if (Window::mainWindow() != Window::keyWindow())
    if (Responder* r = chainFrom(Window::mainWindow())) return r;
  if (Responder* app = applicationResponder().get()) return app->targetForAction(action);
  return nullptr;
}

bool sendAction(const std::optional<Selector>& action, Responder* target, QObject* sender) {
  if (!action || action->isEmpty()) return false;
  if (target) return target->respondsToSelector(*action) && target->performAction(*action, sender);
  Responder* r = targetForNilTargetedAction(*action);
  return r && r->performAction(*action, sender);
}

bool TargetAction::send(QObject* sender) const {
  if (!action) return false;
  Responder* t = target.get();
  if (t) return t->respondsToSelector(*action) && t->performAction(*action, sender);
  return sendAction(action, nullptr, sender);
}

}  // namespace platform
