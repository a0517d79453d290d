/*
 * Declares the controller of the shop sheet, which is also the host that the table's cells report
 * to through ZKShopsTableHost. It keeps plain pointers to the window and its controls, all filled
 * by the constructor, and a snapshot of the two settings that Cancel restores. The current choices
 * are not stored here but in the organizer and the user defaults.
 */
#pragma once

#include <QString>

#include "app/ZKSettingsShopTableCellView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/WindowController.h"

class ZKWindow;
namespace platform {
class Button;
class ScrollView;
class TextField;
}  // namespace platform

// Posted by setAlwaysUseSelected() with the controller as sender, and only when the stored flag
// really changes.
inline const QString ZKShopsWindowControllerDidSelectAlwaysUseShopButtonNotification =
    QStringLiteral("ZKShopsWindowControllerDidSelectAlwaysUseShopButtonNotification");

// The sheet in which the user picks the shop whose site opens. Choices take
// effect at once; OK ends it with 1, Cancel puts back the shop and the
// "always use" flag it found and ends it with 0.
class ZKShopsWindowController : public platform::WindowController, public ZKShopsTableHost {
 public:
  ZKShopsWindowController();
  ~ZKShopsWindowController() override;

  ZKWindow* sheetWindow() const { return window_; }
  platform::TextField* shopTextLabel() const { return shopTextLabel_; }
  platform::ScrollView* shopsScrollView() const { return shopsScrollView_; }
  platform::TableView* shopsTableView() const { return shopsTableView_; }
  platform::Button* alwaysUseSelectedShopButton() const { return alwaysUseSelectedShopButton_; }
  platform::Button* cancelButton() const { return cancelButton_; }
  platform::Button* okButton() const { return okButton_; }
  qint64 initialSelectedShopIdentifier() const { return initialSelectedShopIdentifier_; }
  bool initialAlwaysUseSelected() const { return initialAlwaysUseSelected_; }
  ZKShopsOrganizer& shopsOrganizer() const { return organizer(); }

  // Asks the user defaults on each call, so a change made elsewhere is seen at once.
  bool alwaysUseSelected() const;
  void setAlwaysUseSelected(bool use);

  void alwaysUseSelectedShopButtonSelected(QObject* sender);
  void okButtonSelected(QObject* sender);
  void cancelButtonSelected(QObject* sender);
  // Takes no argument because the height follows the organizer's expanded flag; set that flag
  // first.
  void updateWindowRect();
  void shopsOrganizerDidUpdateShopInfos(const platform::Notification& n);

  platform::TableView* hostShopsTableView() const override { return shopsTableView_; }
  platform::Responder* hostResponder() override { return this; }
  void shopButtonInCellSelected(ZKSettingsShopTableCellView* cell) override;
  void showOtherShops(ZKSettingsShopSectionTableCellView* cell) override;
  void hideOtherShops(ZKSettingsShopSectionTableCellView* cell) override;

 private:
  // Not owned through this pointer: the window itself is handed over with setWindow().
  ZKWindow* window_ = nullptr;
  platform::TextField* shopTextLabel_ = nullptr;
  platform::ScrollView* shopsScrollView_ = nullptr;
  // Must still be valid when the destructor runs, which clears its data source and delegate.
  platform::TableView* shopsTableView_ = nullptr;
  platform::Button* alwaysUseSelectedShopButton_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
  platform::Button* okButton_ = nullptr;
  // Fixed at construction and not updated by later choices: if the sheet opens with shop 3 and the
  // user picks 5 and then 7, Cancel selects 3 again.
  qint64 initialSelectedShopIdentifier_ = 0;
  bool initialAlwaysUseSelected_ = false;
};
