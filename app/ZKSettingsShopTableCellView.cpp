/*
 * Supplies the rows of a shops list and turns clicks in them into calls on the host. Row numbers
 * are mapped to shop indexes around the section row, and the shop data, the selection and the
 * expanded flag are read from the shared organizer on each request. A click on a radio button goes
 * through its cell to the host's responder, while a click elsewhere in a row arrives as a table
 * selection; both end in shopButtonInCellSelected. Names are shrunk to fit when a cell is laid
 * out.
 */
#include "app/ZKSettingsShopTableCellView.h"

#include <cmath>
#include <limits>

#include "app/ZKSettingsControls.h"
#include "app/ZKSettingsShopSectionTableCellView.h"
#include "app/ZKShopsOrganizer.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"
#include "shelf/ZKShelfText.h"

using platform::Color;
using platform::Rect;

namespace {

// Both cell kinds are looked up under this one identifier, so viewForTableColumn has to check the
// type of the view it gets back.
const QString kItem = QStringLiteral("Item");

}  // namespace

std::unique_ptr<platform::TextField> ZKShopsTableHost::cellText(const Rect& frame) {
  auto field = std::make_unique<platform::TextField>(frame);
  field->setEditable(false);
  field->setSelectable(false);
  field->setBordered(false);
  field->setBezeled(false);
  field->setDrawsBackground(false);
  field->setWantsLayer(true);
  field->setFont(platform::Font::systemFont(ZKShopsTableHost::kFontSize));
  return field;
}

// ---- shop cell --------------------------------------------------------------------------

ZKSettingsShopTableCellView::ZKSettingsShopTableCellView(const Rect& frame)
    : platform::View(frame), dealerID_(ZKNotSet) {
  setWantsLayer(true);
  auto button = std::make_unique<platform::Button>(Rect{5, 0, 22, frame.height()}, platform::ButtonType::Radio);
  button->setWantsLayer(true);
  // The button reports to its own cell, and selectButtonSelected passes the click on with the cell
  // as sender, so the receiver can read the dealer ID from it.
  button->setTarget(this);
  button->setAction(platform::Selector("selectButtonSelected:"));
  selectButton_ = addSubview(std::move(button));
  nameField_ = addSubview(ZKShopsTableHost::cellText(Rect{32, 0, std::max(0.0, frame.width() - 32), frame.height()}));
  registerAction("selectButtonSelected:", &ZKSettingsShopTableCellView::selectButtonSelected);
}

QString ZKSettingsShopTableCellView::name() const { return nameField_->stringValue(); }

void ZKSettingsShopTableCellView::setName(const QString& name) {
  nameField_->setStringValue(name);
  setNeedsLayout();
}

void ZKSettingsShopTableCellView::selectButtonSelected(QObject*) {
  platform::Responder* target = selectTarget_.get();
  // The click is dropped quietly when the target is gone, no action is set or the target does not
  // respond to it.
  if (target && selectAction_ && target->respondsToSelector(*selectAction_)) target->performAction(*selectAction_, this);
}

// The select target and action stay as they were; viewForTableColumn sets both again after this
// call.
void ZKSettingsShopTableCellView::prepareForReuse() {
  dealerID_ = ZKNotSet;
  nameField_->setStringValue(QString());
  nameField_->setFont(platform::Font::systemFont(ZKShopsTableHost::kFontSize));
  selectButton_->setState(platform::ControlState::Off);
}

void ZKSettingsShopTableCellView::layout() {
  platform::View::layout();
  const double w = frame().width(), h = frame().height();
  const auto [size, textHeight] = ZKShopsTableHost::fittedFont(name(), w - 32, h);
  nameField_->setFont(platform::Font::systemFont(size));
  selectButton_->setFrame(Rect{5, 0, 22, h});
  // A 15-point text in a 32-point row gets y 8. A text still too tall at the smallest font gets a
  // negative y and spills over both edges about equally.
  nameField_->setFrame(Rect{32, std::floor((h - textHeight) * 0.5), w - 32, textHeight});
}

// ---- rows -------------------------------------------------------------------------------------

ZKShopsOrganizer& ZKShopsTableHost::organizer() const { return ZKShopsOrganizer::sharedOrganizer(); }

// Up to two shops need no section row. With five shops there are six rows while expanded, and
// three while collapsed: two shops and the section row.
qint64 ZKShopsTableHost::rowCount(const ZKShopsOrganizer& organizer) {
  const qint64 n = organizer.numberOfShops();
  if (n <= 2) return n;
  return organizer.shouldExpandOtherShops() ? n + 1 : 3;
}

std::pair<double, double> ZKShopsTableHost::fittedFont(const QString& text, double width, double height) {
  platform::TextAttributes attributes;
  auto measure = [&](double size) {
    attributes.font = platform::Font::systemFont(size);
    return platform::boundingRect(text, {width, std::numeric_limits<double>::max()},
                                  platform::StringDrawingUsesLineFragmentOrigin, attributes)
        .height();
  };
  double size = kFontSize;
  double textHeight = measure(size);
  // Goes down from 12 in whole points and stops at 8 even if the text is still too tall, so the
  // returned height can exceed `height` and callers must allow for that.
  while (textHeight > height && size > kMinFontSize) {
    size -= 1;
    textHeight = measure(size);
  }
  return {size, textHeight};
}

void ZKShopsTableHost::updateShopRadioButtons() {
  platform::TableView* table = hostShopsTableView();
  const qint64 selected = organizer().selectedShopIdentifier();
  // Passing false asks only for views that exist already. Rows without one and the section row
  // fail the cast and are skipped.
  for (qint64 row = 0; row < table->numberOfRows(); ++row)
    if (auto* cell = dynamic_cast<ZKSettingsShopTableCellView*>(table->viewAtColumn(0, row, false)))
      cell->selectButton()->setState(cell->dealerID() == selected ? platform::ControlState::On
                                                                  : platform::ControlState::Off);
}

qint64 ZKShopsTableHost::numberOfRows(platform::TableView* table) {
  return table == hostShopsTableView() ? rowCount(organizer()) : 0;
}

std::optional<double> ZKShopsTableHost::heightOfRow(platform::TableView* table, qint64 row) {
  if (table != hostShopsTableView()) return 0.0;
  // The same test as in viewForTableColumn and rowViewForRow; the three must agree, or the section
  // row gets the wrong height, cell or background.
  const bool section = row == kSectionRow && organizer().numberOfShops() > 2;
  return section ? 20.0 : table->rowHeight();
}

platform::View* ZKShopsTableHost::viewForTableColumn(platform::TableView* table, platform::TableColumn*, qint64 row) {
  if (table != hostShopsTableView()) return nullptr;
  ZKShopsOrganizer& shops = organizer();
  const Rect frame{0, 0, table->frame().width(), table->rowHeight()};
  if (row == kSectionRow && shops.numberOfShops() > 2) {
    // A reused view of the other cell kind makes the cast null, and a new cell is built. A reused
    // section cell needs no reset, as its title and state are both set below.
    auto* cell = dynamic_cast<ZKSettingsShopSectionTableCellView*>(table->makeViewWithIdentifier(kItem, this));
    if (!cell) {
      cell = new ZKSettingsShopSectionTableCellView(Rect{0, 0, table->frame().width(), 20});
      cell->prepareForReuse();
    }
    cell->setTitle(ZKSettingsControls::text("Other shop sites"));
    cell->setExpanded(shops.shouldExpandOtherShops());
    return cell;
  }
  // Rows below the section row are one ahead of their shop: row 3 shows shop 2, while rows 0 and 1
  // map directly.
  const qint64 index = row > kSectionRow ? row - 1 : row;
  if (index < 0) return nullptr;
  const QVariantMap info = shops.shopInfoAtIndex(quint64(index));
  if (info.isEmpty()) return nullptr;
  auto* cell = dynamic_cast<ZKSettingsShopTableCellView*>(table->makeViewWithIdentifier(kItem, this));
  if (cell) cell->prepareForReuse();
  else cell = new ZKSettingsShopTableCellView(frame);
  const qint64 dealerID = info.value(QStringLiteral("dealerID")).toLongLong();
  cell->setDealerID(dealerID);
  cell->setName(info.value(QStringLiteral("name")).toString());
  cell->selectButton()->setState(dealerID == shops.selectedShopIdentifier() ? platform::ControlState::On
                                                                            : platform::ControlState::Off);
  cell->setSelectTarget(hostResponder());
  cell->setSelectAction(platform::Selector("shopButtonInCellSelected:"));
  cell->setNeedsLayout();
  return cell;
}

std::unique_ptr<platform::TableRowView> ZKShopsTableHost::rowViewForRow(platform::TableView* table, qint64 row) {
  auto rowView = std::make_unique<platform::TableRowView>(Rect{0, 0, table->bounds().width(), table->rowHeight()});
  rowView->setWantsLayer(true);
  const bool section = row == kSectionRow && organizer().numberOfShops() > 2;
  // The white section title needs this dark background; the other rows let the table show through.
  rowView->layer()->setBackgroundColor(section ? Color::darkGray() : Color::clear());
  return rowView;
}

void ZKShopsTableHost::selectionDidChange(platform::TableView* table) {
  if (table != hostShopsTableView()) return;
  const qint64 row = table->selectedRow();
  // A call without a selected row, as after the deselection below, has nothing to do.
  if (row < 0) return;
  platform::View* view = table->viewAtColumn(0, row, false);
  if (auto* shop = dynamic_cast<ZKSettingsShopTableCellView*>(view)) {
    shopButtonInCellSelected(shop);
  } else if (auto* section = dynamic_cast<ZKSettingsShopSectionTableCellView*>(view)) {
    if (organizer().shouldExpandOtherShops()) hideOtherShops(section);
    else showOtherShops(section);
  }
  // The selection only stands for a click. Clearing it lets the next click on the same row count
  // as a change again, so the section can be toggled repeatedly.
  table->deselectRow(row);
}
