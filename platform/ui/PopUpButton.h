#pragma once

#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/Menu.h"

class QComboBox;

namespace platform {

// A pop-up list of menu items on Qt's combo box; choosing an item sends the
// item's action and then the button's.
class PopUpButton : public Control {
  Q_OBJECT
 public:
  explicit PopUpButton(const Rect& frame = {});
  ~PopUpButton() override;

  const std::shared_ptr<Menu>& menu() const { return menu_; }
  void setMenu(std::shared_ptr<Menu> menu);
  void addItemWithTitle(const QString& title);
  void addItemsWithTitles(const QStringList& titles);
  void removeAllItems();
  qint64 numberOfItems() const { return menu_->numberOfItems(); }
  QStringList itemTitles() const;
  std::shared_ptr<MenuItem> itemAtIndex(qint64 index) const { return menu_->itemAtIndex(index); }
  qint64 indexOfItemWithTag(qint64 tag) const;
  qint64 indexOfItemWithTitle(const QString& title) const;

  // -1 when nothing is selected.
  qint64 indexOfSelectedItem() const { return selected_; }
  std::shared_ptr<MenuItem> selectedItem() const;
  QString titleOfSelectedItem() const;
  void selectItemAtIndex(qint64 index);
  bool selectItemWithTag(qint64 tag);
  void selectItemWithTitle(const QString& title);
  // The items changed in the menu itself: show them again.
  void synchronizeTitlesAndSelectedItem();

  QVariant objectValue() const override { return selected_; }
  void setObjectValue(const QVariant& v) override { selectItemAtIndex(v.toLongLong()); }
  void setEnabled(bool enabled) override;
  void setFrame(const Rect& frame) override;

  // As the user would: picks an item and sends the actions.
  void chooseItemAtIndex(qint64 index);
  QComboBox* comboBox() const { return combo_; }

 private:
  std::shared_ptr<Menu> menu_ = std::make_shared<Menu>();
  QComboBox* combo_ = nullptr;
  qint64 selected_ = -1;
  bool syncing_ = false;
};

}  // namespace platform
