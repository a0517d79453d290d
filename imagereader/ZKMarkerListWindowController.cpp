/*
 * Runs a window that lists text markers, each row with an icon, its text and its page. The rows
 * are a copy fetched from the delegate by reloadTextMarkerList, and the table reads only that
 * copy. Selecting a row asks the delegate to jump, and the Delete key or menu item asks it to
 * delete, after which the list is fetched again. OK and closing the window both finish in end().
 */
#include "imagereader/ZKMarkerListWindowController.h"

#include "foundation/ZKWindow.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "imagereader/ZKTextListTable.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

using platform::Rect;
using ZKTextListTable::inList;

namespace {
// The table, the menu item, the registration and the validation share this one selector, so key
// and menu lead to the same method.
const platform::Selector kDelete("removeMakerFromList:");
}

void ZKMarkerListTableView::keyDown(const platform::Event& e) {
  const QString chars = e.characters();
  const int c = chars.isEmpty() ? -1 : chars.at(0).unicode();
  // Backspace, Delete and forward delete count as deletion. Other keys, or these without a
  // responding target, go to the base class, so the usual table keys keep working.
  if ((c == 8 || c == 127 || c == 0xF728) && target_ && deleteSelector_ &&
      target_.get()->respondsToSelector(*deleteSelector_)) {
    platform::sendAction(deleteSelector_, target_.get(), this);
    return;
  }
  platform::TableView::keyDown(e);
}

ZKMarkerListWindowController::ZKMarkerListWindowController()
    : platform::WindowController(std::make_unique<ZKWindow>(
          Rect{0, 0, 640, 480}, platform::WindowStyleMask::Titled | platform::WindowStyleMask::Closable |
                                    platform::WindowStyleMask::Resizable)) {
  namespace Mask = platform::AutoresizingMask;
  platform::Window* w = window();
  w->setTitle(ZKImageReaderLocalizedString(QStringLiteral("Text Marker List")));
  platform::View* content = w->contentView();

  auto table = std::make_unique<ZKMarkerListTableView>(Rect{0, 0, 600, 416});
  // Taken before the table is moved into the scroll view, since the unique_ptr is empty
  // afterwards.
  tableView_ = table.get();
  tableView_->setRowHeight(22);
  // Deletion therefore has to handle a set of rows, not just one.
  tableView_->setAllowsMultipleSelection(true);
  tableView_->setDataSource(this);
  tableView_->setDelegate(this);
  tableView_->setTarget(this);
  tableView_->setDeleteSelector(kDelete);
  auto scroll = ZKTextListTable::makeScrollView(Rect{20, 44, 600, 416}, std::move(table), 434);
  deleteMenu_ = std::make_shared<platform::Menu>();
  deleteMenu_->addItem(ZKImageReaderLocalizedString(QStringLiteral("Delete")), kDelete)->setTarget(this);
  scroll->setMenu(deleteMenu_);
  // Releasing keeps the unique_ptr from deleting the view when the constructor ends.
  content->addSubview(scroll.release());

  okButton_ = new platform::Button(Rect{535, 9, 85, 32});
  okButton_->setTitle(ZKImageReaderLocalizedString(QStringLiteral("OK")));
  // Return presses this button.
  okButton_->setKeyEquivalent(QStringLiteral("\r"));
  okButton_->setTarget(this);
  okButton_->setAction(platform::Selector("okButtonSelected:"));
  // The left and top margins stretch, so the button stays in the bottom right corner.
  okButton_->setAutoresizingMask(Mask::MinXMargin | Mask::MaxYMargin);
  content->addSubview(okButton_);

  registerAction(kDelete, &ZKMarkerListWindowController::removeMakerFromList);
  registerAction("okButtonSelected:", &ZKMarkerListWindowController::okButtonSelected);
  // Only this window's closing ends it.
  closeObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
      platform::WindowWillCloseNotification, w, [this](const platform::Notification& n) { windowWillClose(n); });
}

ZKMarkerListWindowController::~ZKMarkerListWindowController() {
  // The observer's handler captures this controller, so it is dropped before anything else goes.
  closeObserver_ = {};
  // The base class outlives this destructor body, and the table could otherwise still call back
  // into a controller that is partly destroyed.
  tableView_->setDataSource(nullptr);
  tableView_->setDelegate(nullptr);
}

void ZKMarkerListWindowController::reloadTextMarkerList() {
  textMarkerList_.clear();
  if (!delegate_) return;
  // A delegate that answers with no list leaves an empty table.
  textMarkerList_ = delegate_->textMarkerListForMarkerListWindowController(this).value_or(QVariantList());
  tableView_->reloadData();
}

// Only the two exact colour words have their own icon; any other, 0 included, gets textmarker_1.
QString ZKMarkerListWindowController::iconNameForColor(quint32 color) {
  if (color == 0x7F5AC3FFu) return QStringLiteral("textmarker_2");
  if (color == 0x7FDDFF00u) return QStringLiteral("textmarker_3");
  return QStringLiteral("textmarker_1");
}

platform::Image ZKMarkerListWindowController::iconForColor(quint32 color) {
  return platform::Image::fromFile(
      platform::Bundle::mainBundle().pathForResource(iconNameForColor(color), QStringLiteral("png")));
}

QString ZKMarkerListWindowController::textOfRow(qint64 row) const {
  // A row outside the list gives a null text instead of an invalid access.
  if (!inList(row, textMarkerList_.size())) return {};
  return textMarkerList_.at(row).toMap().value(QStringLiteral("string")).toString();
}

QString ZKMarkerListWindowController::pageOfRow(qint64 row) const {
  if (!inList(row, textMarkerList_.size())) return {};
  return ZKTextListTable::pageText(textMarkerList_.at(row).toMap().value(QStringLiteral("page")).toLongLong());
}

qint64 ZKMarkerListWindowController::numberOfRows(platform::TableView*) { return textMarkerList_.size(); }

platform::View* ZKMarkerListWindowController::viewForTableColumn(platform::TableView* table,
                                                                 platform::TableColumn* column, qint64 row) {
  if (!column || !inList(row, textMarkerList_.size())) return nullptr;
  // Any column other than the text column shows the page.
  if (column->identifier() != ZKTextListTable::kText) return ZKTextListTable::cell(table, column, pageOfRow(row));
  // A word that does not fit 32 bits is no known colour.
  const qint64 word = textMarkerList_.at(row).toMap().value(QStringLiteral("color")).toLongLong();
  // A plain cast would keep only the low 32 bits, so 0x17F5AC3FF would pass for 0x7F5AC3FF and get
  // its icon. Here it becomes 0 and takes the default one.
  const quint32 color = word >= 0 && word <= 0xFFFFFFFFll ? quint32(word) : 0u;
  return ZKTextListTable::cell(table, column, textOfRow(row), iconForColor(color));
}

void ZKMarkerListWindowController::selectionDidChange(platform::TableView* table) {
  const qint64 row = table->selectedRow();
  // The range check also covers an empty selection, which has no row to jump to.
  if (delegate_ && inList(row, textMarkerList_.size())) delegate_->markerListWindowControllerJumpToIndex(this, quint32(row));
}

void ZKMarkerListWindowController::removeMakerFromList(QObject*) {
  // Held in a local set, so the loop does not depend on the table's selection while the delegate
  // works. With rows 1 and 3, deleting 1 first would move the other marker to 2.
  const platform::IndexSet rows = tableView_->selectedRowIndexes();
  // Highest first, so the lower rows keep their positions.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (delegate_ && inList(*it, textMarkerList_.size()))
      delegate_->markerListWindowControllerDeleteMarkerAtIndex(this, quint32(*it));
  // Cleared before the reload, as the old row numbers would now point at other markers.
  tableView_->deselectAll();
  reloadTextMarkerList();
}

std::optional<bool> ZKMarkerListWindowController::validateMenuItem(platform::MenuItem* item) {
  // Delete is enabled only while a row is selected; other items stay enabled.
  if (item && item->action() == kDelete) return !tableView_->selectedRowIndexes().empty();
  return true;
}

// Ends a sheet, and a modal run as well, so the image reader's modal list
// cannot hang.
void ZKMarkerListWindowController::end() {
  // The cast relies on the constructor having made the window a ZKWindow.
  auto* w = static_cast<ZKWindow*>(window());
  if (w->isSheet()) w->endSheetWithResponse(1);
  platform::Application& app = platform::Application::shared();
  // Only a modal run of this very window is stopped, so one that belongs to another window goes
  // on.
  if (app.modalWindow() == w) app.stopModalWithCode(1);
}

void ZKMarkerListWindowController::okButtonSelected(QObject*) { end(); }

// Closing by the title bar takes the same way out as OK, so a sheet or modal run ends here too.
void ZKMarkerListWindowController::windowWillClose(const platform::Notification&) { end(); }
