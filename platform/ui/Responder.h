#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Event.h"

namespace platform {

// An action message by its selector text, e.g. "moveLeft:".
using Selector = QByteArray;

class MenuItem;
class Responder;

// A non-owning reference to a responder that reads null once the responder
// is gone, whoever owned it (a Qt parent or a shared_ptr).
class ResponderRef {
public:
  ResponderRef() = default;
  ResponderRef(Responder* r);  // NOLINT: implicit, like a weak property assignment
  Responder* get() const { return token_ ? *token_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const ResponderRef& a, const ResponderRef& b) { return a.get() == b.get(); }

private:
  std::shared_ptr<Responder*> token_;
};

// The base of everything that takes events and action messages. Event
// methods pass the event on to the next responder unless overridden; action
// messages are registered per object so that "responds to" can be asked.
class Responder {
public:
  Responder();
  virtual ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  virtual Responder* nextResponder() const { return next_.get(); }
  void setNextResponder(Responder* r) { next_ = r; }

  virtual bool acceptsFirstResponder() const { return false; }
  virtual bool becomeFirstResponder() { return true; }
  virtual bool resignFirstResponder() { return true; }

  virtual void mouseDown(const Event& e);
  virtual void mouseDragged(const Event& e);
  virtual void mouseUp(const Event& e);
  virtual void rightMouseDown(const Event& e);
  virtual void rightMouseDragged(const Event& e);
  virtual void rightMouseUp(const Event& e);
  virtual void otherMouseDown(const Event& e);
  virtual void otherMouseUp(const Event& e);
  virtual void mouseMoved(const Event& e);
  virtual void mouseEntered(const Event& e);
  virtual void mouseExited(const Event& e);
  virtual void scrollWheel(const Event& e);
  virtual void keyDown(const Event& e);
  virtual void keyUp(const Event& e);
  virtual void flagsChanged(const Event& e);
  virtual void cursorUpdate(const Event& e);
  virtual void magnifyWithEvent(const Event& e);

  // Turns key-down events into insertText / doCommandBySelector calls with
  // the platform's standard key bindings.
  void interpretKeyEvents(const std::vector<Event>& events);
  // The command a key-down event stands for ("moveLeft:", "insertNewline:",
  // ...), or nothing for plain text input.
  static std::optional<Selector> commandForKeyEvent(const Event& e);
  virtual void insertText(const QString& text);
  // Performs the command here or further up the chain; unhandled commands
  // are dropped (the platform beeps).
  virtual void doCommandBySelector(const Selector& selector);

  // Whether this responder implements the action.
  virtual bool respondsToSelector(const Selector& selector) const;
  // Runs the action when implemented here; false otherwise.
  virtual bool performAction(const Selector& selector, QObject* sender);
  // This responder or the first one up the chain that implements it.
  bool tryToPerform(const Selector& selector, QObject* sender);
  // The first responder, from this one up the chain, that implements it.
  Responder* targetForAction(const Selector& selector);

  // Asked by menus about an item whose action this responder takes: the
  // item's enabled state (the responder may also set its state or title).
  // nullopt means "does not implement validateMenuItem": the item is enabled.
  virtual std::optional<bool> validateMenuItem(MenuItem* menuItem) {
    (void)menuItem;
    return std::nullopt;
  }

  ResponderRef weakRef() { return ResponderRef(this); }

  // Calls the event method that matches the event's type.
  void dispatchEvent(const Event& e);

protected:
  void registerAction(const Selector& selector, std::function<void(QObject* sender)> handler);
  template <class T>
  void registerAction(const Selector& selector, void (T::*method)(QObject*)) {
    T* self = static_cast<T*>(this);
    registerAction(selector, [self, method](QObject* sender) { (self->*method)(sender); });
  }
  // Derived destructors call this first so that weak references read null
  // while the object is being torn down.
  void clearWeakReferences();

private:
  friend class ResponderRef;
  std::shared_ptr<Responder*> token_;
  ResponderRef next_;
  std::map<Selector, std::function<void(QObject*)>> actions_;
};

// Sends an action: to the target when given (nothing happens when it does
// not respond), otherwise to targetForNilTargetedAction. True when some
// responder performed it.
bool sendAction(const std::optional<Selector>& action, Responder* target, QObject* sender);
// Who gets an action sent to no target: the first implementer along the key
// window's chain (first responder, views, window, what follows the window),
// then along the main window's, then the application responder's.
Responder* targetForNilTargetedAction(const Selector& action);
// The end of every chain for untargeted actions (the application object);
// weak, null when none.
void setApplicationResponder(Responder* responder);
Responder* applicationResponderForActions();

// Target and action of a control: a weak target and an action that may be
// absent. "Responds to" means the target implements the action.
struct TargetAction {
  ResponderRef target;
  std::optional<Selector> action;

  bool targetRespondsToAction() const {
    Responder* t = target.get();
    return t && action && t->respondsToSelector(*action);
  }
  // Sends to the target if it responds; with no target, along the chain.
  bool send(QObject* sender) const;
};

}  // namespace platform
