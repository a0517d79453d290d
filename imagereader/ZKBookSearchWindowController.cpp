/*
 * Runs a text search window: a field, a button and a table of hits. The button leads to search(),
 * which asks the delegate and keeps its answer in results_; the table then reads its rows and
 * cells from there. Selecting a row sends the offset and result of that hit back to the delegate.
 * Rows are checked against results_ before each access, since the list can be absent or shorter
 * than the row asked for.
 */
#include "imagereader/ZKBookSearchWindowController.h"

#include "imagereader/ZKImageReaderStrings.h"
#include "imagereader/ZKTextListTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using platform::Rect;

namespace {
namespace Mask = platform::AutoresizingMask;
using ZKTextListTable::inList;
}  // namespace

ZKBookSearchWindowController::ZKBookSearchWindowController()
    : platform::WindowController(std::make_unique<platform::Window>(
          Rect{0, 0, 640, 480}, platform::WindowStyleMask::Titled | platform::WindowStyleMask::Closable |
                                    platform::WindowStyleMask::Resizable)) {
  platform::Window* w = window();
  w->setTitle(ZKImageReaderLocalizedString(QStringLiteral("Text Search")));
  platform::View* content = w->contentView();

  field_ = new platform::TextField(Rect{20, 438, 522, 22});
  field_->setEditable(true);
  field_->setSelectable(true);
  // The width and the margin below stretch, so the field keeps its distance from the top and both
  // sides.
  field_->setAutoresizingMask(Mask::WidthSizable | Mask::MinYMargin);
  content->addSubview(field_);

  button_ = new platform::Button(Rect{544, 432, 82, 32});
  button_->setTitle(ZKImageReaderLocalizedString(QStringLiteral("Search")));
  // The Return key presses the button.
  button_->setKeyEquivalent(QStringLiteral("\r"));
  button_->setTarget(this);
  button_->setAction(platform::Selector("searchButtonSelected:"));
  // The left margin stretches here and not the width, so the button keeps its size and stays at
  // the right edge.
  button_->setAutoresizingMask(Mask::MinXMargin | Mask::MinYMargin);
  content->addSubview(button_);

  auto table = std::make_unique<platform::TableView>(Rect{0, 0, 600, 395});
  tableView_ = table.get();
  tableView_->setDataSource(this);
  tableView_->setDelegate(this);
  auto scroll = ZKTextListTable::makeScrollView(Rect{20, 24, 600, 395}, std::move(table), 434);
  // release() gives up ownership to the content view. The table lives inside the scroll view, and
  // tableView_ only points to it.
  content->addSubview(scroll.release());

  // The name has to match the selector given to the button above, as it ties that selector to the
  // method.
  registerAction("searchButtonSelected:", &ZKBookSearchWindowController::searchButtonSelected);
  // Only this window's closing ends the modal run.
  closeObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
      platform::WindowWillCloseNotification, w, [this](const platform::Notification& n) { windowWillClose(n); });
}

ZKBookSearchWindowController::~ZKBookSearchWindowController() {
  // The callback holds `this`, so it is dropped before the rest is torn down.
  closeObserver_ = {};
  // The window belongs to the first base class, which is destroyed last, after the data source and
  // delegate bases. Without this the table would still point to those destroyed parts.
  if (tableView_) {
    tableView_->setDataSource(nullptr);
    tableView_->setDelegate(nullptr);
  }
}

void ZKBookSearchWindowController::search(QObject*) {
  // Cleared before the early return, so an empty word or an absent delegate leaves an empty table
  // and not the hits of the last search.
  results_.reset();
  tableView_->reloadData();
  const QString text = field_->stringValue();
  if (text.isEmpty() || !delegate_) return;
  results_ = delegate_->bookSearchWindowControllerSearchWithString(this, text);
  // With no answer the table is already empty from the reload above.
  if (results_) tableView_->reloadData();
}

void ZKBookSearchWindowController::windowWillClose(const platform::Notification&) {
  platform::Application::shared().stopModalWithCode(1);
}

QString ZKBookSearchWindowController::textOfRow(qint64 row) const {
  if (!results_ || !inList(row, results_->size())) return {};
  const QVariantMap hit = results_->at(row).toMap();
  // A key that is absent adds an empty string; "sea" with " wind" after it reads "sea wind".
  return hit.value(QStringLiteral("string")).toString() + hit.value(QStringLiteral("after")).toString();
}

QString ZKBookSearchWindowController::pageOfRow(qint64 row) const {
  if (!results_ || !inList(row, results_->size())) return {};
  return ZKTextListTable::pageText(results_->at(row).toMap().value(QStringLiteral("page")).toLongLong());
}

qint64 ZKBookSearchWindowController::numberOfRows(platform::TableView*) { return results_ ? results_->size() : 0; }

platform::View* ZKBookSearchWindowController::viewForTableColumn(platform::TableView* table,
                                                                 platform::TableColumn* column, qint64 row) {
  if (!column || !results_ || !inList(row, results_->size())) return nullptr;
  // Any column other than the text column gets the page.
  return ZKTextListTable::cell(table, column,
                               column->identifier() == ZKTextListTable::kText ? textOfRow(row) : pageOfRow(row));
}

void ZKBookSearchWindowController::selectionDidChange(platform::TableView* table) {
  const qint64 row = table->selectedRow();
  if (!results_ || !inList(row, results_->size()) || !delegate_) return;
  const QVariantMap hit = results_->at(row).toMap();
  bool ok = false;
  // An absent or non-numeric "hitChar" also converts to 0, a possible offset, so `ok` is what
  // tells the two apart and prevents a jump to the start.
  const quint64 offset = hit.value(QStringLiteral("hitChar")).toULongLong(&ok);
  if (!ok) return;
  delegate_->bookSearchWindowControllerJumpToOffset(this, offset, hit.value(QStringLiteral("result")));
}
