/*
 * Runs a sheet in which the user picks a destination folder from a table of icons and names.
 * setFolders stores the list and reloads the table, which then asks this controller for cells and
 * row views. The current folder is best set before the list, since it is read while cells are
 * built and setting it reloads nothing. Selecting a row enables OK, which stores the choice and
 * ends the sheet. Row views pass their selected state on to the cell, which picks its icon and
 * text colour from it.
 */
#include "sidebar/ZKFoldersWindowController.h"

#include <cmath>

#include "foundation/Additional.h"
#include "foundation/ZKPreferences.h"
#include "foundation/ZKWindow.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "shelf/ZKListCellLayout.h"
#include "shelf/ZKShelfText.h"
#include "sidebar/ZKFoldersViewControllerText.h"

using platform::Color;
using platform::Rect;
using Folder = std::shared_ptr<ZKNBookFolder>;

namespace {

// The column, the registered view factory and the request in viewForTableColumn share this
// identifier and must keep doing so.
const QString kItemIdentifier = QStringLiteral("Item");
// Used twice: as the window's minimum size and as the lower bound for a stored frame.
constexpr double kMinWidth = 500, kMinHeight = 300;

// Autoresizing bits.
constexpr uint64_t kMinXMargin = 1, kWidthSizable = 2, kMaxXMargin = 4, kMinYMargin = 8, kHeightSizable = 16,
                   kMaxYMargin = 32;

// Strips a text field down to a plain, fixed label without background, border or editing.
void makeLabel(platform::TextField& label, double fontSize) {
  label.setDrawsBackground(false);
  label.setBordered(false);
  label.setBezeled(false);
  label.setEditable(false);
  label.setSelectable(false);
  label.setFont(platform::Font::systemFont(fontSize));
  label.setTextColor(Color::black());
  label.setAlignment(platform::TextAlignment::Left);
}

// The chooser's icon pair of a folder; none where it has no picture.
std::pair<QString, QString> moveImageNames(const ZKNBookFolder& folder) {
  QString name;
  // A user folder is classified by its own type, every other folder by its filter type. A type
  // that matches nothing leaves the name empty, which means no picture.
  if (folder.userFolder()) {
    const qint64 type = folder.userFolder()->typeValue();
    if (type == ZKNUserFolderTypeLibrary) name = QStringLiteral("Library");
    else if (type == ZKNUserFolderTypeTrash) name = QStringLiteral("Trash");
    else if (type == ZKNUserFolderTypeUser || type == ZKNUserFolderTypePreinstall) name = QStringLiteral("Folder");
  } else {
    // Indexed by the filter type, so the order of the entries matters. Type 2 gives "Recent" and
    // "Recent_Selected"; type 0 meets the null entry, and -1 or 7 fails the range test.
    static const char* const filter[] = {nullptr, "NewDownload", "Recent", "Unread", "Read", "Samples", "Downloading"};
    const qint64 type = folder.filterFolderType();
    if (type >= 0 && type < qint64(std::size(filter)) && filter[type]) name = QString::fromLatin1(filter[type]);
  }
  if (name.isEmpty()) return {};
  return {name, name + QStringLiteral("_Selected")};
}

}  // namespace

// ---- cell -------------------------------------------------------------------------

ZKFolderMoveTableCellView::ZKFolderMoveTableCellView(const Rect& frame) : platform::View(frame) {
  const double h = frame.height();
  auto icon = std::make_unique<platform::ImageView>(Rect{3, 0, 17, h});
  icon->setAutoresizingMask(kHeightSizable | kMaxXMargin);
  icon->setImageAlignment(platform::ImageAlignment::Center);
  iconView_ = addSubview(std::move(icon));
  // Rounded down to a whole coordinate: a cell 32 high puts the label at 7, not 7.5.
  auto label = std::make_unique<platform::TextField>(Rect{25, double(std::floor(float((h - 17) / 2))), 430, h});
  label->setAutoresizingMask(kMinYMargin | kMaxYMargin);
  makeLabel(*label, 13);
  textLabel_ = addSubview(std::move(label));
}

// Folders are compared by pointer, so passing the same object again does no work. The image
// setters refresh the icon themselves.
void ZKFolderMoveTableCellView::setFolder(const Folder& folder) {
  if (folder == folder_) return;
  folder_ = folder;
  if (!folder) return;
  textLabel_->setStringValue(folder->name());
  const auto [image, selectedImage] = moveImageNames(*folder);
  if (image.isEmpty()) return;
  setImage(zkShelfImage(image));
  setSelectedImage(zkShelfImage(selectedImage));
}

// Every setter that changes one of the inputs calls this. The selected picture is used on a
// selected row or a background style other than 0, but only if there is one; otherwise the normal
// picture stays.
void ZKFolderMoveTableCellView::updateIcon() {
  const bool dark = backgroundStyle_ != 0 || selected_;
  iconView_->setImage(dark && !selectedImage_.isNull() ? selectedImage_ : image_);
}

void ZKFolderMoveTableCellView::setImage(const platform::Image& image) {
  if (ZKListCellLayout::sameImage(image, image_)) return;
  image_ = image;
  updateIcon();
}

void ZKFolderMoveTableCellView::setSelectedImage(const platform::Image& image) {
  if (ZKListCellLayout::sameImage(image, selectedImage_)) return;
  selectedImage_ = image;
  updateIcon();
}

void ZKFolderMoveTableCellView::setBackgroundStyle(qint64 style) {
  backgroundStyle_ = style;
  updateIcon();
}

// Selection outranks the disabled state: a selected row is white even when disabled, and the grey
// returns when the selection leaves it.
void ZKFolderMoveTableCellView::updateTextColor() {
  if (selected_) textLabel_->setTextColor(Color::white());
  else textLabel_->setTextColor(disabled_ ? Color::disabledControlTextColor() : Color::black());
}

void ZKFolderMoveTableCellView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  updateIcon();
  updateTextColor();
}

// Only the text depends on this state, so the icon is not refreshed.
void ZKFolderMoveTableCellView::setDisabled(bool disabled) {
  if (disabled == disabled_) return;
  disabled_ = disabled;
  updateTextColor();
}

// ---- row view ---------------------------------------------------------------------

ZKFolderMoveTableRowView::ZKFolderMoveTableRowView(const Rect& frame) : platform::TableRowView(frame) {}

void ZKFolderMoveTableRowView::setSelected(bool selected) {
  // Compared before the base class is called, because afterwards isSelected() can no longer tell
  // whether anything changed.
  const bool changed = selected != isSelected();
  platform::TableRowView::setSelected(selected);
  if (!changed) return;
  // The cell is expected as the first subview. A row that has no subviews yet, or another kind of
  // view in front, is passed over.
  if (!subviews().empty())
    if (auto* cell = dynamic_cast<ZKFolderMoveTableCellView*>(subviews().front())) cell->setSelected(selected);
  setNeedsDisplay();
}

// Emphasis affects just the fill colour in drawRect, so a redraw is enough and the cell is not
// told.
void ZKFolderMoveTableRowView::setEmphasized(bool emphasized) {
  const bool changed = emphasized != isEmphasized();
  platform::TableRowView::setEmphasized(emphasized);
  if (changed) setNeedsDisplay();
}

// Fills the whole row, blue when emphasized and grey when not, in place of the base class's
// drawing. Rows that are not selected paint nothing, and the white behind the table shows.
void ZKFolderMoveTableRowView::drawRect(const Rect&, platform::GraphicsContext& context) {
  if (!isSelected()) return;
  context.setFillColor(Additional::colorWithRGBA(isEmphasized() ? 0x1975F5FF : 0xCCCCCCFF));
  context.fillRect(bounds());
}

// ---- window controller --------------------------------------------------------------

ZKFoldersWindowController::ZKFoldersWindowController() {
  using namespace platform::WindowStyleMask;
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, 500, 400}, Titled | Resizable);
  window->setMinSize({kMinWidth, kMinHeight});
  // Kept as a plain pointer because ownership passes to setWindow at the end; the views below are
  // handled the same way.
  window_ = window.get();
  platform::View* content = window->contentView();

  auto label = std::make_unique<platform::TextField>(Rect{18, 363, 466, 17});
  label->setAutoresizingMask(kWidthSizable | kMinYMargin);
  makeLabel(*label, 13);
  label->setStringValue(zkfolders::localized(zkfolders::kMovingFolder));
  label_ = content->addSubview(std::move(label));

  auto scroll = std::make_unique<platform::ScrollView>(Rect{20, 60, 460, 295});
  scroll->setAutoresizingMask(kWidthSizable | kHeightSizable);
  // The layer has to be requested before its background colour is set on the next line.
  scroll->setWantsLayer(true);
  scroll->layer()->setBackgroundColor(Color::white());
  scroll->setHasVerticalScroller(true);
  scroll->setHasHorizontalScroller(false);
  scroll->setAutohidesScrollers(true);
  auto table = std::make_unique<platform::TableView>(scroll->bounds());
  table->setAutoresizingMask(kWidthSizable);
  table->setDataSource(this);
  table->setDelegate(this);
  table->setColumnAutoresizingStyle(5);
  table->setRowHeight(32);
  auto column = std::make_shared<platform::TableColumn>(kItemIdentifier);
  column->setWidth(scroll->bounds().width());
  table->addTableColumn(std::move(column));
  // viewForTableColumn casts what the table returns to this type without a check, so the factory
  // must go on producing it.
  table->registerViewFactory(kItemIdentifier, [] { return std::make_unique<ZKFolderMoveTableCellView>(); });
  tableView_ = table.get();
  scroll->setDocumentView(std::move(table));
  scrollView_ = content->addSubview(std::move(scroll));

  auto makeButton = [&](const Rect& frame, const QString& title, const QString& key, const char* action) {
    auto button = std::make_unique<platform::Button>(frame);
    // The left and top margins may stretch, which holds the buttons at the lower right corner
    // while the window grows.
    button->setAutoresizingMask(kMinXMargin | kMaxYMargin);
    button->setTitle(title);
    button->setKeyEquivalent(key);
    // No modifier is needed, so Escape alone cancels and Return alone confirms.
    button->setKeyEquivalentModifierMask(0);
    button->setTarget(this);
    button->setAction(platform::Selector(action));
    return content->addSubview(std::move(button));
  };
  cancelButton_ = makeButton(Rect{286, 12, 105, 32}, zkfolders::localized(zkfolders::kCancel), QStringLiteral("\x1b"),
                             "cancelButtonSelected:");
  okButton_ = makeButton(Rect{391, 12, 96, 32}, zkfolders::localized(zkfolders::kOK), QStringLiteral("\r"),
                         "okButtonSelected:");
  // Stays off until selectionDidChange sees a valid row.
  okButton_->setEnabled(false);
  // These names must equal the selector strings given to the buttons above.
  registerAction("okButtonSelected:", &ZKFoldersWindowController::okButtonSelected);
  registerAction("cancelButtonSelected:", &ZKFoldersWindowController::cancelButtonSelected);

  // Empty until a frame has been saved by OK; the window then keeps its 500 by 400. A stored frame
  // of 420 by 350 is widened to 500 by 350. This must happen before the window is moved away
  // below.
  Rect stored = ZKPreferences::sharedPreferences().rectForKey(ZKMoveWindowFrameKey);
  if (!stored.isEmpty()) {
    stored.size.width = std::max(stored.size.width, kMinWidth);
    stored.size.height = std::max(stored.size.height, kMinHeight);
    window->setFrame(stored, true);
  }
  setWindow(std::move(window));
}

// The window and its table were handed to the base class, which is destroyed after this part of
// the object. Clearing both pointers keeps the table from calling back into it.
ZKFoldersWindowController::~ZKFoldersWindowController() {
  tableView_->setDataSource(nullptr);
  tableView_->setDelegate(nullptr);
}

// Compares pointers in order, so a folder changed in place does not count as a new list.
void ZKFoldersWindowController::setFolders(const std::vector<Folder>& folders) {
  if (folders == folders_) return;
  folders_ = folders;
  ++reloadCount_;
  tableView_->reloadData();
}

// Tests the range only, which also rejects the -1 of an empty selection. Keeping the current
// folder out is the task of shouldSelectRow.
bool ZKFoldersWindowController::isSelectableRow(qint64 row) const {
  return row >= 0 && row < qint64(folders_.size());
}

qint64 ZKFoldersWindowController::numberOfRows(platform::TableView* table) {
  return table == tableView_ ? qint64(folders_.size()) : 0;
}

platform::View* ZKFoldersWindowController::viewForTableColumn(platform::TableView* table, platform::TableColumn*,
                                                              qint64 row) {
  if (!isSelectableRow(row)) return nullptr;
  auto* cell = static_cast<ZKFolderMoveTableCellView*>(table->makeViewWithIdentifier(kItemIdentifier, this));
  if (!cell) return nullptr;
  cell->setFrame(Rect{0, 0, table->frame().width(), table->rowHeight()});
  const Folder& folder = folders_[size_t(row)];
  cell->setFolder(folder);
  // Set on every request, in both directions, because the table may hand back a cell used for
  // another row. The null test keeps an empty entry from matching when there is no current folder.
  cell->setDisabled(folder && folder == currentFolder());
  return cell;
}

std::unique_ptr<platform::TableRowView> ZKFoldersWindowController::rowViewForRow(platform::TableView* table, qint64) {
  return std::make_unique<ZKFolderMoveTableRowView>(Rect{0, 0, table->bounds().width(), table->rowHeight()});
}

// Without a current folder, or once it has been destroyed, any row in range can be selected.
bool ZKFoldersWindowController::shouldSelectRow(platform::TableView*, qint64 row) {
  if (!isSelectableRow(row)) return false;
  const Folder current = currentFolder();
  return !current || folders_[size_t(row)] != current;
}

// Must agree with the row height set on the table in the constructor.
std::optional<double> ZKFoldersWindowController::heightOfRow(platform::TableView*, qint64) { return 32.0; }

void ZKFoldersWindowController::selectionDidChange(platform::TableView*) {
  okButton_->setEnabled(isSelectableRow(tableView_->selectedRow()));
}

// Tests the row again, since this method is public and can be reached without the button; a
// missing selection beeps and leaves the sheet open.
void ZKFoldersWindowController::okButtonSelected(QObject*) {
  const qint64 row = tableView_->selectedRow();
  if (!isSelectableRow(row)) {
    platform::Application::shared().beep();
    return;
  }
  // Stored before the sheet ends, so whoever receives the response can read it. It is a weak
  // reference: the folder lives on through the list or another owner.
  selectedFolder_ = folders_[size_t(row)];
  ZKPreferences::sharedPreferences().setRect(window_->frame(), ZKMoveWindowFrameKey);
  window_->endSheetWithResponse(1);
}

// Neither the frame nor the stored choice is touched, so a choice from an earlier OK remains;
// callers must go by the response.
void ZKFoldersWindowController::cancelButtonSelected(QObject*) { window_->endSheetWithResponse(0); }
