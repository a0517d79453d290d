#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Responder.h"

namespace platform {

class Menu;
class View;

// A menu entry: title, tag, target and action, represented object, state.
// Kept small here; windows and the main menu extend it.
class MenuItem : public QObject {
  Q_OBJECT
public:
  enum State { Off = 0, On = 1, Mixed = -1 };

  MenuItem(const QString& title = {}, std::optional<Selector> action = std::nullopt) : title_(title), action_(std::move(action)) {}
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

  // Sends the action to the target, or along the responder chain.
  bool performAction();

private:
  QString title_;
  std::optional<Selector> action_;
  ResponderRef target_;
  qint64 tag_ = 0;
  QVariant representedObject_;
  bool enabled_ = true;
  int state_ = Off;
  bool separator_ = false;
  std::shared_ptr<Menu> submenu_;
};

class Menu {
public:
  explicit Menu(const QString& title = {}) : title_(title) {}

  const QString& title() const { return title_; }
  const std::vector<std::shared_ptr<MenuItem>>& itemArray() const { return items_; }
  qint64 numberOfItems() const { return qint64(items_.size()); }
  std::shared_ptr<MenuItem> itemAtIndex(qint64 i) const;
  std::shared_ptr<MenuItem> itemWithTag(qint64 tag) const;
  void addItem(std::shared_ptr<MenuItem> item);
  std::shared_ptr<MenuItem> addItem(const QString& title, std::optional<Selector> action);
  void insertItem(std::shared_ptr<MenuItem> item, qint64 index);
  void removeItemAtIndex(qint64 index);
  void removeAllItems() { items_.clear(); }

  // Shows the menu as a context menu at the event's location in the view.
  // Tests (and hosts without a display) replace the presenter.
  static void popUpContextMenu(const std::shared_ptr<Menu>& menu, const Event& event, View* view);
  using Presenter = std::function<void(const std::shared_ptr<Menu>&, const Event&, View*)>;
  static void setContextMenuPresenter(Presenter presenter);

private:
  QString title_;
  std::vector<std::shared_ptr<MenuItem>> items_;
};

}  // namespace platform
