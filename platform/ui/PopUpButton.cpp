#include "platform/ui/PopUpButton.h"

#include <QComboBox>
#include <QStandardItemModel>

namespace platform {

PopUpButton::PopUpButton(const Rect& frame) : Control(frame) {
  combo_ = new QComboBox(this);
  combo_->setGeometry(0, 0, int(frame.width()), int(frame.height()));
  combo_->show();
  QObject::connect(combo_, &QComboBox::activated, this, [this](int index) {
    if (!syncing_) chooseItemAtIndex(index);
  });
}

PopUpButton::~PopUpButton() = default;

void PopUpButton::setMenu(std::shared_ptr<Menu> menu) {
  menu_ = menu ? std::move(menu) : std::make_shared<Menu>();
  selected_ = menu_->numberOfItems() ? 0 : -1;
  synchronizeTitlesAndSelectedItem();
}

void PopUpButton::addItemWithTitle(const QString& title) {
  // A title that is there already moves to the end, as the platform does.
  if (qint64 i = indexOfItemWithTitle(title); i >= 0) menu_->removeItemAtIndex(i);
  menu_->addItem(std::make_shared<MenuItem>(title));
  if (selected_ < 0) selected_ = 0;
  synchronizeTitlesAndSelectedItem();
}

void PopUpButton::addItemsWithTitles(const QStringList& titles) {
  for (const QString& t : titles) addItemWithTitle(t);
}

void PopUpButton::removeAllItems() {
  menu_->removeAllItems();
  selected_ = -1;
  synchronizeTitlesAndSelectedItem();
}

QStringList PopUpButton::itemTitles() const {
  QStringList titles;
  for (const auto& item : menu_->itemArray()) titles << item->title();
  return titles;
}

qint64 PopUpButton::indexOfItemWithTag(qint64 tag) const {
  for (qint64 i = 0; i < menu_->numberOfItems(); ++i)
    if (menu_->itemAtIndex(i)->tag() == tag) return i;
  return -1;
}

qint64 PopUpButton::indexOfItemWithTitle(const QString& title) const {
  for (qint64 i = 0; i < menu_->numberOfItems(); ++i)
    if (menu_->itemAtIndex(i)->title() == title) return i;
  return -1;
}

std::shared_ptr<MenuItem> PopUpButton::selectedItem() const { return selected_ < 0 ? nullptr : itemAtIndex(selected_); }

QString PopUpButton::titleOfSelectedItem() const {
  auto item = selectedItem();
  return item ? item->title() : QString();
}

void PopUpButton::selectItemAtIndex(qint64 index) {
  selected_ = index >= 0 && index < numberOfItems() ? index : -1;
  synchronizeTitlesAndSelectedItem();
}

bool PopUpButton::selectItemWithTag(qint64 tag) {
  const qint64 i = indexOfItemWithTag(tag);
  if (i < 0) return false;
  selectItemAtIndex(i);
  return true;
}

void PopUpButton::selectItemWithTitle(const QString& title) { selectItemAtIndex(indexOfItemWithTitle(title)); }

void PopUpButton::synchronizeTitlesAndSelectedItem() {
  syncing_ = true;
  combo_->clear();
  for (qint64 i = 0; i < menu_->numberOfItems(); ++i) {
    const auto& item = menu_->itemAtIndex(i);
    if (item->isSeparatorItem()) {
      combo_->insertSeparator(int(i));
      continue;
    }
    combo_->addItem(item->title());
    if (!item->isEnabled())
      if (auto* model = qobject_cast<QStandardItemModel*>(combo_->model()))
        if (QStandardItem* row = model->item(int(i))) row->setEnabled(false);
  }
  if (selected_ >= numberOfItems()) selected_ = numberOfItems() ? numberOfItems() - 1 : -1;
  combo_->setCurrentIndex(int(selected_));
  syncing_ = false;
}

void PopUpButton::chooseItemAtIndex(qint64 index) {
  if (!isEnabled()) return;
  auto item = itemAtIndex(index);
  if (!item || item->isSeparatorItem() || !item->isEnabled()) return;
  selectItemAtIndex(index);
  if (item->action()) item->performAction();
  sendAction();
}

void PopUpButton::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  combo_->setEnabled(enabled);
}

void PopUpButton::setFrame(const Rect& frame) {
  Control::setFrame(frame);
  if (combo_) combo_->setGeometry(0, 0, int(frame.width()), int(frame.height()));
}

}  // namespace platform
