#include "platform/ui/Menu.h"

#include <QMenu>

#include "platform/ui/View.h"

namespace platform {

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
  auto item = std::make_shared<MenuItem>();
  item->separator_ = true;
  item->enabled_ = false;
  return item;
}

bool MenuItem::performAction() {
  if (!enabled_ || !action_) return false;
  return sendAction(action_, target_.get(), this);
}

std::shared_ptr<MenuItem> Menu::itemAtIndex(qint64 i) const {
  if (i < 0 || i >= qint64(items_.size())) return nullptr;
  return items_[size_t(i)];
}

std::shared_ptr<MenuItem> Menu::itemWithTag(qint64 tag) const {
  for (const auto& item : items_)
    if (item->tag() == tag) return item;
  return nullptr;
}

void Menu::addItem(std::shared_ptr<MenuItem> item) {
  if (item) items_.push_back(std::move(item));
}

std::shared_ptr<MenuItem> Menu::addItem(const QString& title, std::optional<Selector> action) {
  auto item = std::make_shared<MenuItem>(title, std::move(action));
  items_.push_back(item);
  return item;
}

void Menu::insertItem(std::shared_ptr<MenuItem> item, qint64 index) {
  if (!item) return;
  index = std::clamp<qint64>(index, 0, qint64(items_.size()));
  items_.insert(items_.begin() + index, std::move(item));
}

void Menu::removeItemAtIndex(qint64 index) {
  if (index >= 0 && index < qint64(items_.size())) items_.erase(items_.begin() + index);
}

namespace {
Menu::Presenter& presenter() {
  static Menu::Presenter p;
  return p;
}

void fill(QMenu& qmenu, const std::shared_ptr<Menu>& menu) {
  for (const auto& item : menu->itemArray()) {
    if (item->isSeparatorItem()) {
      qmenu.addSeparator();
      continue;
    }
    if (item->submenu()) {
      fill(*qmenu.addMenu(item->title()), item->submenu());
      continue;
    }
    QAction* a = qmenu.addAction(item->title());
    a->setEnabled(item->isEnabled());
    a->setCheckable(item->state() != MenuItem::Off);
    a->setChecked(item->state() == MenuItem::On);
    std::weak_ptr<MenuItem> weak = item;
    QObject::connect(a, &QAction::triggered, [weak] {
      if (auto i = weak.lock()) i->performAction();
    });
  }
}
}  // namespace

void Menu::setContextMenuPresenter(Presenter p) { presenter() = std::move(p); }

void Menu::popUpContextMenu(const std::shared_ptr<Menu>& menu, const Event& event, View* view) {
  if (!menu) return;
  if (presenter()) {
    presenter()(menu, event, view);
    return;
  }
  if (!view) return;
  auto* qmenu = new QMenu(view);
  qmenu->setAttribute(Qt::WA_DeleteOnClose);
  fill(*qmenu, menu);
  Point p = view->convertPointFromView(event.locationInWindow(), nullptr);
  qmenu->popup(view->mapToGlobal(view->qtPointFromViewPoint(p).toPoint()));
}

}  // namespace platform
