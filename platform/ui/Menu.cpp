#include "platform/ui/Menu.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <algorithm>

#include "platform/ui/Event.h"
#include "platform/ui/View.h"

namespace platform {

namespace {
constexpr uint64_t kKeyMaskBits =
    ModifierFlag::Shift | ModifierFlag::Control | ModifierFlag::Option | ModifierFlag::Command;

bool isFunctionKey(QChar c) { return c.unicode() >= 0xF700 && c.unicode() <= 0xF8FF; }
}  // namespace

MenuItem::MenuItem(const QString& title, std::optional<Selector> action, const QString& keyEquivalent)
    : title_(title), action_(std::move(action)), keyEquivalent_(keyEquivalent), keyMask_(ModifierFlag::Command) {}

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
  auto item = std::make_shared<MenuItem>();
  item->separator_ = true;
  item->enabled_ = false;
  return item;
}

void MenuItem::setKeyEquivalentModifierMask(uint64_t mask) { keyMask_ = mask & kKeyMaskBits; }

bool MenuItem::matchesKeyEquivalent(const Event& e) const {
  if (e.type() != EventType::KeyDown || keyEquivalent_.isEmpty() || separator_) return false;
  const QString pressed = e.charactersIgnoringModifiers();
  if (pressed.isEmpty()) return false;
  uint64_t wanted = keyMask_;
  QString key = keyEquivalent_;
  // An upper-case letter stands for itself with Shift.
  if (key.size() == 1 && key[0].isLetter() && key[0].isUpper()) wanted |= ModifierFlag::Shift;
  const uint64_t held = e.modifierFlags() & kKeyMaskBits;
  if (held != wanted) {
    // Shift may be what made a symbol ("?" on Shift-/): allowed when the
    // item names that symbol.
    if ((held & ~ModifierFlag::Shift) != wanted || key.size() != 1 || key[0].isLetter() || isFunctionKey(key[0]))
      return false;
    return e.characters() == key || pressed == key;
  }
  return pressed.compare(key, Qt::CaseInsensitive) == 0 || e.characters() == key;
}

bool MenuItem::performAction() {
  if (!enabled_ || !action_) return false;
  return sendAction(action_, target_.get(), this);
}

bool MenuItem::validate() {
  if (separator_ || !action_ || action_->isEmpty()) return enabled_;
  Responder* target = target_.get();
  Responder* taker = nullptr;
  if (target) taker = target->respondsToSelector(*action_) ? target : nullptr;
  else taker = targetForNilTargetedAction(*action_);
  bool ok = taker != nullptr;
  if (taker)
    if (auto answer = taker->validateMenuItem(this)) ok = *answer;
  enabled_ = ok;
  return ok;
}

Menu::~Menu() {
  for (const auto& item : items_)
    if (item->menu_ == this) item->menu_ = nullptr;
}

void Menu::adopt(const std::shared_ptr<MenuItem>& item) { item->menu_ = this; }

std::shared_ptr<MenuItem> Menu::itemAtIndex(qint64 i) const {
  if (i < 0 || i >= qint64(items_.size())) return nullptr;
  return items_[size_t(i)];
}

std::shared_ptr<MenuItem> Menu::itemWithTag(qint64 tag) const {
  for (const auto& item : items_)
    if (item->tag() == tag) return item;
  return nullptr;
}

std::shared_ptr<MenuItem> Menu::itemWithTitle(const QString& title) const {
  for (const auto& item : items_)
    if (item->title() == title) return item;
  return nullptr;
}

std::shared_ptr<Menu> Menu::submenuWithTag(qint64 tag) const {
  auto item = itemWithTag(tag);
  return item ? item->submenu() : nullptr;
}

qint64 Menu::indexOfItem(const MenuItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return qint64(i);
  return -1;
}

qint64 Menu::indexOfItemWithTag(qint64 tag) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->tag() == tag) return qint64(i);
  return -1;
}

void Menu::addItem(std::shared_ptr<MenuItem> item) {
  if (!item) return;
  adopt(item);
  items_.push_back(std::move(item));
}

std::shared_ptr<MenuItem> Menu::addItem(const QString& title, std::optional<Selector> action) {
  auto item = std::make_shared<MenuItem>(title, std::move(action));
  addItem(item);
  return item;
}

void Menu::insertItem(std::shared_ptr<MenuItem> item, qint64 index) {
  if (!item) return;
  index = std::clamp<qint64>(index, 0, qint64(items_.size()));
  adopt(item);
  items_.insert(items_.begin() + index, std::move(item));
}

void Menu::removeItemAtIndex(qint64 index) {
  if (index < 0 || index >= qint64(items_.size())) return;
  if (items_[size_t(index)]->menu_ == this) items_[size_t(index)]->menu_ = nullptr;
  items_.erase(items_.begin() + index);
}

void Menu::removeItem(const std::shared_ptr<MenuItem>& item) { removeItemAtIndex(indexOfItem(item.get())); }

void Menu::removeAllItems() {
  for (const auto& item : items_)
    if (item->menu_ == this) item->menu_ = nullptr;
  items_.clear();
}

void Menu::update() {
  if (!autoenables_) return;
  // A copy: a validating responder may change the menu.
  const auto items = items_;
  for (const auto& item : items) item->validate();
}

void Menu::willOpen() {
  if (delegate_) delegate_->menuNeedsUpdate(this);
  update();
  if (delegate_) delegate_->menuWillOpen(this);
}

void Menu::didClose() {
  if (delegate_) delegate_->menuDidClose(this);
}

bool Menu::performKeyEquivalent(const Event& event) {
  if (event.type() != EventType::KeyDown) return false;
  if (delegate_) delegate_->menuNeedsUpdate(this);
  update();
  const auto items = items_;
  for (const auto& item : items) {
    if (item->isHidden()) continue;
    if (item->submenu()) {
      if (item->submenu()->performKeyEquivalent(event)) return true;
      continue;
    }
    if (!item->matchesKeyEquivalent(event)) continue;
    if (!item->isEnabled() || !item->performAction()) QApplication::beep();
    return true;
  }
  return false;
}

namespace {
Menu::Presenter& presenter() {
  static Menu::Presenter p;
  return p;
}

int qtKeyForCharacter(QChar c) {
  switch (c.unicode()) {
    case FunctionKey::UpArrow: return Qt::Key_Up;
    case FunctionKey::DownArrow: return Qt::Key_Down;
    case FunctionKey::LeftArrow: return Qt::Key_Left;
    case FunctionKey::RightArrow: return Qt::Key_Right;
    case FunctionKey::ForwardDelete: return Qt::Key_Delete;
    case FunctionKey::Home: return Qt::Key_Home;
    case FunctionKey::End: return Qt::Key_End;
    case FunctionKey::PageUp: return Qt::Key_PageUp;
    case FunctionKey::PageDown: return Qt::Key_PageDown;
    case 0x7F:
    case 0x08: return Qt::Key_Backspace;
    case 0x0D: return Qt::Key_Return;
    case 0x1B: return Qt::Key_Escape;
    case 0x09: return Qt::Key_Tab;
    case 0x20: return Qt::Key_Space;
    default: break;
  }
  if (c.unicode() >= FunctionKey::F1 && c.unicode() < FunctionKey::F1 + 35) return Qt::Key_F1 + (c.unicode() - FunctionKey::F1);
  return c.toUpper().unicode();
}
}  // namespace

QKeySequence qtShortcutForMenuItem(const MenuItem& item) {
  const QString key = item.keyEquivalent();
  if (key.size() != 1) return {};
  uint64_t mask = item.keyEquivalentModifierMask();
  if (key[0].isLetter() && key[0].isUpper()) mask |= ModifierFlag::Shift;
  int mods = 0;
  // Command is Ctrl on Linux, Control the Meta key, Option Alt.
  if (mask & ModifierFlag::Command) mods |= Qt::CTRL;
  if (mask & ModifierFlag::Control) mods |= Qt::META;
  if (mask & ModifierFlag::Option) mods |= Qt::ALT;
  if (mask & ModifierFlag::Shift) mods |= Qt::SHIFT;
  return QKeySequence(mods | qtKeyForCharacter(key[0]));
}

void fillQMenu(QMenu& qmenu, const std::shared_ptr<Menu>& menu) {
  // Submenus of an earlier fill belong to this menu, not to its actions.
  for (QMenu* old : qmenu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
  qmenu.clear();
  std::weak_ptr<Menu> weakMenu = menu;
  for (const auto& item : menu->itemArray()) {
    if (item->isHidden()) continue;
    if (item->isSeparatorItem()) {
      qmenu.addSeparator();
      continue;
    }
    if (const auto& sub = item->submenu()) {
      QMenu* child = qmenu.addMenu(item->title());
      child->setEnabled(item->isEnabled() || !item->action());
      std::weak_ptr<Menu> weakSub = sub;
      QObject::connect(child, &QMenu::aboutToShow, child, [child, weakSub] {
        if (auto m = weakSub.lock()) {
          m->willOpen();
          fillQMenu(*child, m);
        }
      });
      QObject::connect(child, &QMenu::aboutToHide, child, [weakSub] {
        if (auto m = weakSub.lock()) m->didClose();
      });
      continue;
    }
    QAction* a = qmenu.addAction(item->title());
    a->setEnabled(item->isEnabled());
    a->setCheckable(item->state() != MenuItem::Off);
    a->setChecked(item->state() == MenuItem::On);
    if (item->state() == MenuItem::Mixed) a->setText(QStringLiteral("\u2012 ") + item->title());
    // Shown only: the window dispatches key equivalents itself, so the
    // shortcut must not be live outside the open menu.
    a->setShortcut(qtShortcutForMenuItem(*item));
    a->setShortcutContext(Qt::WidgetShortcut);
    std::weak_ptr<MenuItem> weak = item;
    // Queued: the menu closes before the action runs, which may open a
    // sheet or a modal run.
    QObject::connect(
        a, &QAction::triggered, qApp,
        [weak] {
          if (auto i = weak.lock()) i->performAction();
        },
        Qt::QueuedConnection);
  }
}
}  // namespace platform

namespace platform {

void Menu::setContextMenuPresenter(Presenter p) { presenter() = std::move(p); }

void Menu::popUpContextMenu(const std::shared_ptr<Menu>& menu, const Event& event, View* view) {
  if (!menu) return;
  if (presenter()) {
    menu->willOpen();
    presenter()(menu, event, view);
    menu->didClose();
    return;
  }
  if (!view) return;
  menu->willOpen();
  auto* qmenu = new QMenu(view);
  qmenu->setAttribute(Qt::WA_DeleteOnClose);
  fillQMenu(*qmenu, menu);
  std::weak_ptr<Menu> weak = menu;
  QObject::connect(qmenu, &QMenu::aboutToHide, qmenu, [weak] {
    if (auto m = weak.lock()) m->didClose();
  });
  Point p = view->convertPointFromView(event.locationInWindow(), nullptr);
  qmenu->popup(view->mapToGlobal(view->qtPointFromViewPoint(p).toPoint()));
}

}  // namespace platform
