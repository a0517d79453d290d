#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Responder.h"

class QKeySequence;
class QMenu;

namespace platform {

class Event;
class Menu;
class View;

// Told around a menu's display; every callback is optional.
class MenuDelegate {
public:
  virtual ~MenuDelegate() = default;
  // Before the menu shows or its key equivalents are searched: the place to
  // rebuild its items.
  virtual void menuNeedsUpdate(Menu* menu) { (void)menu; }
  virtual void menuWillOpen(Menu* menu) { (void)menu; }
  virtual void menuDidClose(Menu* menu) { (void)menu; }
};

// A menu entry: title, tag, target and action, represented object, state,
// and a key equivalent with its modifier mask (Command by default).
class MenuItem : public QObject {
  Q_OBJECT
public:
  enum State { Off = 0, On = 1, Mixed = -1 };

  MenuItem(const QString& title = {}, std::optional<Selector> action = std::nullopt, const QString& keyEquivalent = {});
  static std::shared_ptr<MenuItem> separatorItem();

  const QString& title() const { return title_; }
  void setTitle(const QString& t) { title_ = t; }
  qint64 tag() const { return tag_; }
  void setTag(qint64 t) { tag_ = t; }
  const std::optional<Selector>& action() const { return action_; }
  void setAction(std::optional<Selector> a) { action_ = std::move(a); }
  Responder* target() const { return target_.get(); }
  void setTarget(Responder* t) { target_ = t; }
  const QVariant& representedObject() const { return representedObject_; }
  void setRepresentedObject(const QVariant& v) { representedObject_ = v; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  int state() const { return state_; }
  void setState(int s) { state_ = s; }
  bool isSeparatorItem() const { return separator_; }
  const std::shared_ptr<Menu>& submenu() const { return submenu_; }
  void setSubmenu(std::shared_ptr<Menu> m) { submenu_ = std::move(m); }
  bool isHidden() const { return hidden_; }
  void setHidden(bool h) { hidden_ = h; }

  // A lower-case letter means the key without Shift; an upper-case letter
  // adds Shift. Function keys use the platform's function-key characters.
  const QString& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(const QString& key) { keyEquivalent_ = key; }
  uint64_t keyEquivalentModifierMask() const { return keyMask_; }
  void setKeyEquivalentModifierMask(uint64_t mask);
  // Whether a key-down event is this item's key equivalent.
  bool matchesKeyEquivalent(const Event& event) const;

  // The menu the item is in (not owning; null when in none).
  Menu* menu() const { return menu_; }

  // Sends the action to the target, or along the responder chain.
  bool performAction();
  // Enables the item as the platform does before showing it: an item with
  // an action is enabled when someone takes the action (its target, else
  // the first implementer along the responder chain, see
  // targetForNilTargetedAction) and that responder's validateMenuItem does
  // not refuse. An item without an action keeps its state. Works on items
  // that are in no menu and never shown. Answers the new state.
  bool validate();

private:
  QString title_;
  std::optional<Selector> action_;
  ResponderRef target_;
  qint64 tag_ = 0;
  QVariant representedObject_;
  bool enabled_ = true;
  int state_ = Off;
  bool separator_ = false;
  bool hidden_ = false;
  std::shared_ptr<Menu> submenu_;
  QString keyEquivalent_;
  uint64_t keyMask_;
  Menu* menu_ = nullptr;
  friend class Menu;
};

class Menu {
public:
  explicit Menu(const QString& title = {}) : title_(title) {}
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  const QString& title() const { return title_; }
  void setTitle(const QString& t) { title_ = t; }
  MenuDelegate* delegate() const { return delegate_; }
  void setDelegate(MenuDelegate* d) { delegate_ = d; }
  // With auto-enabling (the default) update() validates the items.
  bool autoenablesItems() const { return autoenables_; }
  void setAutoenablesItems(bool v) { autoenables_ = v; }
  const std::vector<std::shared_ptr<MenuItem>>& itemArray() const { return items_; }
  qint64 numberOfItems() const { return qint64(items_.size()); }
  std::shared_ptr<MenuItem> itemAtIndex(qint64 i) const;
  std::shared_ptr<MenuItem> itemWithTag(qint64 tag) const;
  void addItem(std::shared_ptr<MenuItem> item);
  std::shared_ptr<MenuItem> addItem(const QString& title, std::optional<Selector> action);
  void insertItem(std::shared_ptr<MenuItem> item, qint64 index);
  void removeItemAtIndex(qint64 index);
  void removeItem(const std::shared_ptr<MenuItem>& item);
  void removeAllItems();
  qint64 indexOfItem(const MenuItem* item) const;
  qint64 indexOfItemWithTag(qint64 tag) const;
  std::shared_ptr<MenuItem> itemWithTitle(const QString& title) const;
  // The submenu of the item with the tag (the main menu's "View" menu...).
  std::shared_ptr<Menu> submenuWithTag(qint64 tag) const;

  // Validates the items when auto-enabling (see MenuItem::validate).
  void update();
  // What happens before the menu shows: the delegate's menuNeedsUpdate,
  // update(), menuWillOpen. menuDidClose pairs with it.
  void willOpen();
  void didClose();
  // Finds an enabled item (here or in a submenu) whose key equivalent the
  // event is and performs its action. A match on a disabled item beeps and
  // still counts as handled, so that the key is not typed elsewhere.
  bool performKeyEquivalent(const Event& event);

  // Shows the menu as a context menu at the event's location in the view.
  // Tests (and hosts without a display) replace the presenter.
  static void popUpContextMenu(const std::shared_ptr<Menu>& menu, const Event& event, View* view);
  using Presenter = std::function<void(const std::shared_ptr<Menu>&, const Event&, View*)>;
  // The presenter stands for the whole display: willOpen runs before it is
  // called and didClose after it returns. Without a presenter the menu is a
  // QMenu at the pointer.
  static void setContextMenuPresenter(Presenter presenter);

private:
  void adopt(const std::shared_ptr<MenuItem>& item);
  QString title_;
  std::vector<std::shared_ptr<MenuItem>> items_;
  MenuDelegate* delegate_ = nullptr;
  bool autoenables_ = true;
};

// The Qt side of menus (context menus and the menu bars of windows): fills a
// QMenu from a menu, with submenus that update themselves when they open, and
// the shortcut text an item shows.
void fillQMenu(QMenu& qmenu, const std::shared_ptr<Menu>& menu);
QKeySequence qtShortcutForMenuItem(const MenuItem& item);

}  // namespace platform
