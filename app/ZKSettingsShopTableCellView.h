#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

class ZKSettingsShopSectionTableCellView;
class ZKShopsOrganizer;
namespace platform {
class Button;
class ImageView;
class TextField;
}  // namespace platform

// One shop of a shops list: a radio button and the shop's name, fitted in
// size to the row.
class ZKSettingsShopTableCellView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKSettingsShopTableCellView(const platform::Rect& frame = {});

  qint64 dealerID() const { return dealerID_; }
  void setDealerID(qint64 dealerID) { dealerID_ = dealerID; }
  platform::Button* selectButton() const { return selectButton_; }
  platform::TextField* nameField() const { return nameField_; }
  QString name() const;
  void setName(const QString& name);
  // Where a click on the radio button goes, with the cell as sender.
  platform::Responder* selectTarget() const { return selectTarget_.get(); }
  void setSelectTarget(platform::Responder* target) { selectTarget_ = target; }
  const std::optional<platform::Selector>& selectAction() const { return selectAction_; }
  void setSelectAction(std::optional<platform::Selector> action) { selectAction_ = std::move(action); }

  void selectButtonSelected(QObject* sender);
  void prepareForReuse();
  void layout() override;

 private:
  qint64 dealerID_;
  platform::Button* selectButton_ = nullptr;
  platform::TextField* nameField_ = nullptr;
  platform::ResponderRef selectTarget_;
  std::optional<platform::Selector> selectAction_;
};

// The shops lists' rows, shared by the shops sheet and the preferences
// window: shops 0 and 1, then (with three shops or more) the section row
// "Other shop sites" that shows the remaining shops while expanded.
class ZKShopsTableHost : public platform::TableViewDataSource, public platform::TableViewDelegate {
 public:
  static constexpr qint64 kSectionRow = 2;
  // The largest font size and the smallest a fitted name goes down to.
  static constexpr double kFontSize = 12, kMinFontSize = 8;

  virtual ~ZKShopsTableHost() = default;
  virtual platform::TableView* hostShopsTableView() const = 0;
  virtual platform::Responder* hostResponder() = 0;
  virtual void shopButtonInCellSelected(ZKSettingsShopTableCellView* cell) = 0;
  virtual void showOtherShops(ZKSettingsShopSectionTableCellView* cell) = 0;
  virtual void hideOtherShops(ZKSettingsShopSectionTableCellView* cell) = 0;

  static qint64 rowCount(const ZKShopsOrganizer& organizer);
  // A cell's text: not editable, no border, clear, 12 points.
  static std::unique_ptr<platform::TextField> cellText(const platform::Rect& frame);
  // The font size at which `text` fits `height` when wrapped at `width`,
  // and the height it then takes.
  static std::pair<double, double> fittedFont(const QString& text, double width, double height);

  // Sets the shown rows' radio buttons from the selected shop. A click
  // comes from a cell's own button, so the cells are kept, not rebuilt.
  void updateShopRadioButtons();

  qint64 numberOfRows(platform::TableView* table) override;
  std::optional<double> heightOfRow(platform::TableView* table, qint64 row) override;
  platform::View* viewForTableColumn(platform::TableView* table, platform::TableColumn* column, qint64 row) override;
  std::unique_ptr<platform::TableRowView> rowViewForRow(platform::TableView* table, qint64 row) override;
  void selectionDidChange(platform::TableView* table) override;

 protected:
  ZKShopsOrganizer& organizer() const;
};
