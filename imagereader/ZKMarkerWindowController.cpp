/*
 * Builds a sheet with a colour chooser, a memo field with a countdown and a table of markers, and
 * keeps them in step with two pieces of state, create_ and editingMarker_. updateControls derives
 * the look of the views from these two, so the methods that change them call it afterwards. A new
 * table selection first hands a changed memo to the delegate, then moves editingMarker_ to the
 * chosen row. The list comes from the delegate through reloadMarkerList, which has to run before
 * updateMarkerSelection can find the edited marker. The sheet ends through endWith, with 1 for the
 * main button and 0 for cancel.
 */
#include "imagereader/ZKMarkerWindowController.h"

#include <QTextBrowser>

#include "foundation/ZKPreferences.h"
#include "foundation/ZKWindow.h"
#include "library/ZKNCondition.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "imagereader/ZKMarkerColorView.h"
#include "imagereader/ZKTextListTable.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Box.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

using platform::Rect;
using ZKTextListTable::inList;

namespace {
QString text(const char* key) { return ZKImageReaderLocalizedString(QString::fromLatin1(key)); }
}  // namespace

// The view members are plain pointers that this class never deletes. The buttons are made before
// the colour observer, because its callback touches okButton_.
ZKMarkerWindowController::ZKMarkerWindowController()
    : platform::WindowController(std::make_unique<ZKWindow>(
          Rect{0, 0, 456, 644}, platform::WindowStyleMask::Titled | platform::WindowStyleMask::Closable)) {
  namespace Mask = platform::AutoresizingMask;
  platform::View* content = window()->contentView();

  // Frames count from the bottom left: the box ends at 536 + 88 = 624, 20 below the window's top,
  // and its flexible lower margin keeps it there when the window grows.
  colorBox_ = new platform::Box(Rect{17, 536, 422, 88});
  colorBox_->setTitle(text("Marker Color"));
  colorBox_->setAutoresizingMask(Mask::WidthSizable | Mask::MinYMargin);
  content->addSubview(colorBox_);
  colorView_ = new ZKMarkerColorView(Rect{18, 14, 384, 48});
  colorView_->setTarget(this);
  colorView_->setDoubleAction(platform::Selector("okButtonSelected:"));
  colorBox_->contentView()->addSubview(colorView_);

  memoLabel_ = platform::TextField::labelWithString(text("Marker Memo")).release();
  memoLabel_->setFrame(Rect{28, 504, 97, 17});
  memoLabel_->setAutoresizingMask(Mask::MaxXMargin | Mask::MinYMargin);
  content->addSubview(memoLabel_);
  remainingLabel_ = platform::TextField::labelWithString({}).release();
  remainingLabel_->setFrame(Rect{233, 510, 205, 17});
  remainingLabel_->setAlignment(platform::TextAlignment::Right);
  remainingLabel_->setTextColor(platform::Color::keyboardFocusIndicatorColor());
  remainingLabel_->setAutoresizingMask(Mask::MinXMargin | Mask::MinYMargin);
  content->addSubview(remainingLabel_);

  textView_ = new platform::TextView(Rect{20, 361, 416, 141});
  textView_->setEditable(true);
  textView_->setSelectable(true);
  textView_->setAutoresizingMask(Mask::WidthSizable | Mask::MinYMargin);
  content->addSubview(textView_);
  // The platform's text view has no change callback of its own.
  QObject::connect(textView_->textBrowser(), &QTextBrowser::textChanged, textView_, [this] { textDidChange(); });

  // The raw pointer is taken first, since the unique_ptr is empty once the table has moved into
  // its scroll view.
  auto table = std::make_unique<platform::TableView>(Rect{0, 0, 416, 265});
  tableView_ = table.get();
  tableView_->setRowHeight(22);
  tableView_->setDataSource(this);
  tableView_->setDelegate(this);
  content->addSubview(ZKTextListTable::makeScrollView(Rect{20, 61, 416, 265}, std::move(table), 268).release());

  auto button = [&](const Rect& frame, const char* title, const char* action, uint64_t mask) {
    auto* b = new platform::Button(frame);
    b->setTitle(text(title));
    b->setTarget(this);
    b->setAction(platform::Selector(action));
    b->setAutoresizingMask(mask);
    content->addSubview(b);
    return b;
  };
  deleteButton_ = button(Rect{14, 13, 86, 32}, "Delete", "deleteButtonSelected:", Mask::MaxXMargin | Mask::MaxYMargin);
  cancelButton_ = button(Rect{241, 13, 105, 32}, "Close", "cancelButtonSelected:", Mask::MinXMargin | Mask::MaxYMargin);
  cancelButton_->setKeyEquivalent(QStringLiteral("\x1b"));
  okButton_ = button(Rect{346, 13, 96, 32}, "Add", "okButtonSelected:", Mask::MinXMargin | Mask::MaxYMargin);
  okButton_->setKeyEquivalent(QStringLiteral("\r"));
  okButton_->setEnabled(false);
  // The buttons and the chooser's double action name their target method by string, so these names
  // must match the selectors above exactly.
  registerAction("okButtonSelected:", &ZKMarkerWindowController::okButtonSelected);
  registerAction("cancelButtonSelected:", &ZKMarkerWindowController::cancelButtonSelected);
  registerAction("deleteButtonSelected:", &ZKMarkerWindowController::deleteButtonSelected);

  // Only this sheet's chooser enables its main button.
  colorObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKMarkerViewSelectedColorChangedNotification, colorView_,
      [this](const platform::Notification& n) { selectedColorChanged(n); });
  // The stored number may be anything, so a value outside 0 to 7 falls back to the first colour: 5
  // is kept, 8 and -1 become 0.
  const qint64 stored = ZKPreferences::sharedPreferences().integerForKey(ZKMarkerSelectedIndexPreference);
  colorView_->setSelectedIndex(stored >= 0 && stored < 8 ? quint64(stored) : 0);
  // Choosing the cell already chosen posts nothing, so enable "Add" here.
  okButton_->setEnabled(colorView_->selectedIndex() != ZKMarkerColorView::NotFound);
  window()->makeFirstResponder(colorView_);
  updateRemainingLabel();
  writeCommentWithMarker(editingMarker_.get());
  updateControls();
}

// The observer, the text connection and the table all hold a plain pointer to this object, so they
// are cut while the views still exist.
ZKMarkerWindowController::~ZKMarkerWindowController() {
  colorObserver_ = {};
  QObject::disconnect(textView_->textBrowser(), nullptr, textView_, nullptr);
  tableView_->setDataSource(nullptr);
  tableView_->setDelegate(nullptr);
}

// A real change runs updateControls, which also resets the memo to the edited marker's comment, or
// to nothing without one. Set the mode before text is typed.
void ZKMarkerWindowController::setCreate(bool create) {
  if (create == create_) return;
  create_ = create;
  updateControls();
}

// Compares pointers, not contents: another marker object with the same memo and colour still
// counts as a change.
void ZKMarkerWindowController::setEditingMarker(std::shared_ptr<ZKBookMarker> marker) {
  if (marker == editingMarker_) return;
  editingMarker_ = std::move(marker);
  updateControls();
}

quint64 ZKMarkerWindowController::selectedColorIndex() const { return colorView_->selectedIndex(); }

// The old rows are dropped before the deselection, so a selection callback in between finds no
// marker to jump to. A delegate that returns no list gives an empty table.
void ZKMarkerWindowController::reloadMarkerList() {
  markerList_.clear();
  tableView_->deselectAll();
  if (!delegate_) return;
  markerList_ = delegate_->markerListForMarkerWindowController(this).value_or(ZKBookMarkerList());
  tableView_->reloadData();
}

// Finds the edited marker by pointer, so markerList_ must hold the very same object; otherwise the
// table's selection is left as it was.
void ZKMarkerWindowController::updateMarkerSelection() {
  if (editingMarker_) {
    for (size_t i = 0; i < markerList_.size(); ++i)
      if (markerList_[i] == editingMarker_) tableView_->selectRowIndexes({qint64(i)}, false);
  }
  tableView_->setDelegate(this);
  updateControls();
}

// Overwrites the memo field from editingMarker_, so text not yet handed on is lost here. That is
// why selectionDidChange saves the memo before it gets this far.
void ZKMarkerWindowController::updateControls() {
  colorView_->setDisabled(!create_);
  if (editingMarker_) colorView_->setSelectedIndex(editingMarker_->colorIndex());
  // With neither a marker nor create mode there is nothing the text could belong to, so the field
  // is locked and the countdown hidden.
  const bool editable = editingMarker_ || create_;
  textView_->setEditable(editable);
  textView_->setSelectable(editable);
  writeCommentWithMarker(editingMarker_.get());
  remainingLabel_->setHidden(!textView_->isEditable());
  cancelButton_->setHidden(!create_);
  okButton_->setTitle(text(create_ ? "Add" : "Close"));
  deleteButton_->setEnabled(!tableView_->selectedRowIndexes().empty());
}

// Counts UTF-16 units, as cutMemo does: the memo "abc" leaves 144 - 3 = 141. The number replaces
// the %d inside the localized text.
void ZKMarkerWindowController::updateRemainingLabel() {
  const qint64 left = kMemoLength - qint64(textView_->string().size());
  remainingLabel_->setStringValue(text("Remaining %d Marker Comment").replace(QStringLiteral("%d"), QString::number(left)));
}

// A null marker empties the field. Equal text is not set again, which spares the field a needless
// change.
void ZKMarkerWindowController::writeCommentWithMarker(const ZKBookMarker* marker) {
  const QString comment = marker ? marker->comment() : QString();
  if (textView_->string() != comment) textView_->setString(comment);
  updateRemainingLabel();
}

void ZKMarkerWindowController::readCommentWithMarker(ZKBookMarker* marker) const {
  if (marker) marker->setComment(textView_->string());
}

// If a surrogate pair sits at units 143 and 144, a cut at 144 would keep just its first half, so
// the result is 143 units long.
QString ZKMarkerWindowController::cutMemo(const QString& memo) {
  if (memo.size() <= kMemoLength) return memo;
  qint64 n = kMemoLength;
  if (memo.at(n - 1).isHighSurrogate()) --n;
  return memo.left(n);
}

// Putting the cut text back can raise the change signal again; cutting_ makes that inner call
// return at once, and the outer one updates the countdown.
void ZKMarkerWindowController::textDidChange() {
  if (cutting_) return;
  const QString now = textView_->string();
  const QString cut = cutMemo(now);
  if (cut != now) {
    cutting_ = true;
    textView_->setString(cut);
    cutting_ = false;
  }
  updateRemainingLabel();
}

void ZKMarkerWindowController::selectedColorChanged(const platform::Notification&) {
  okButton_->setEnabled(colorView_->selectedIndex() != ZKMarkerColorView::NotFound);
}

// Shows the first line of the comment. Without a line break indexOf gives -1, and left(-1) returns
// the whole string.
QString ZKMarkerWindowController::textOfRow(qint64 row) const {
  if (!inList(row, qint64(markerList_.size()))) return {};
  const QString& comment = markerList_[row]->comment();
  return comment.left(comment.indexOf(QLatin1Char('\n')));
}

// The delegate works out the page to display, and 0 stands in without one. The const_cast is there
// because the delegate's interface takes a non-const controller.
QString ZKMarkerWindowController::pageOfRow(qint64 row) const {
  if (!inList(row, qint64(markerList_.size()))) return {};
  const qint64 page = delegate_ ? delegate_->markerWindowControllerDisplayPageOfMarker(
                                      const_cast<ZKMarkerWindowController*>(this), *markerList_[row])
                                : 0;
  return ZKTextListTable::pageText(page);
}

platform::Image ZKMarkerWindowController::markerIconImageFromColor(quint32 color) {
  platform::BitmapContext context(20, 20);
  context.setFillColor(platform::Color::fromARGB32(color));
  context.fillRect({0, 0, 20, 20});
  context.setStrokeColor(platform::Color::fromARGB32(0xFF000000u));
  context.setLineWidth(1);
  context.strokeRect({0.5, 0.5, 19, 19});
  return context.makeImage();
}

qint64 ZKMarkerWindowController::numberOfRows(platform::TableView*) { return qint64(markerList_.size()); }

platform::View* ZKMarkerWindowController::viewForTableColumn(platform::TableView* table, platform::TableColumn* column,
                                                             qint64 row) {
  if (!column || !inList(row, qint64(markerList_.size()))) return nullptr;
  if (column->identifier() != ZKTextListTable::kText) return ZKTextListTable::cell(table, column, pageOfRow(row));
  const quint32 fill = ZKNMarkerFillColorValue(qint64(markerList_[row]->colorIndex()));
  return ZKTextListTable::cell(table, column, textOfRow(row), markerIconImageFromColor(fill));
}

// The memo must be saved while editingMarker_ still names the previous marker; after the switch
// the text would go to the wrong one.
void ZKMarkerWindowController::selectionDidChange(platform::TableView* table) {
  const QString memo = textView_->string();
  if (editingMarker_ && editingMarker_->comment().localeAwareCompare(memo) != 0 && delegate_) {
    delegate_->markerWindowControllerSetMarkerComment(this, editingMarker_, memo);
    table->reloadData();
  }
  const platform::IndexSet& rows = table->selectedRowIndexes();
  if (rows.size() == 1 && inList(*rows.begin(), qint64(markerList_.size()))) {
    // A copy of the shared pointer keeps the marker alive even if the delegate's jump leads to a
    // reload of markerList_.
    const auto marker = markerList_[*rows.begin()];
    if (delegate_) delegate_->markerWindowControllerJumpToMarker(this, marker);
    editingMarker_ = marker;
    create_ = false;
  } else {
    // An empty selection leaves create_ alone, so deleteButtonSelected can switch to create mode
    // and then deselect; several selected rows leave it.
    editingMarker_ = nullptr;
    if (!rows.empty()) create_ = false;
  }
  updateControls();
}

void ZKMarkerWindowController::deleteButtonSelected(QObject*) {
  // The index set is copied, so a selection change during the delegate call cannot disturb the
  // loop's result.
  const platform::IndexSet rows = tableView_->selectedRowIndexes();
  if (rows.empty()) return;
  ZKBookMarkerList chosen;
  for (qint64 row : rows) {
    if (!inList(row, qint64(markerList_.size()))) break;
    chosen.push_back(markerList_[row]);
  }
  if (delegate_) delegate_->markerWindowControllerRemoveMarkers(this, chosen);
  if (chosen.size() == 1 && chosen.front() == editingMarker_) create_ = true;
  // Cleared before the deselection, so that a selection callback does not send the memo to a
  // marker just removed.
  editingMarker_ = nullptr;
  tableView_->deselectAll();
  reloadMarkerList();
  updateControls();
}

// The table loses its data source before the sheet closes, and the constructor is the one method
// here that sets it. The cast holds because the constructor made the window a ZKWindow.
void ZKMarkerWindowController::endWith(qint64 response) {
  tableView_->setDataSource(nullptr);
  static_cast<ZKWindow*>(window())->endSheetWithResponse(response);
}

// Serves the main button under both its titles, "Add" and "Close". The chosen colour is remembered
// as the next sheet's starting colour; cancelling leaves the preference untouched.
void ZKMarkerWindowController::okButtonSelected(QObject*) {
  ZKPreferences::sharedPreferences().setInteger(qint64(colorView_->selectedIndex()), ZKMarkerSelectedIndexPreference);
  endWith(1);
}

void ZKMarkerWindowController::cancelButtonSelected(QObject*) { endWith(0); }
