// The pane's answers to its outline view and its context menu.

#include <QPointer>

#include "sidebar/ZKUtilitiesDescriptionItemTableCellView.h"
#include "sidebar/ZKUtilitiesKeys.h"
#include "sidebar/ZKUtilitiesItemTableRowView.h"
#include "sidebar/ZKSpaceItemTableCellView.h"
#include "sidebar/ZKUtilitiesImageItemTableCellView.h"
#include "sidebar/ZKUtilitiesTextItemTableCellView.h"
#include "sidebar/ZKUtilitiesKeyValueItemTableCellView.h"
#include "sidebar/ZKUtilitiesButtonTableCellView.h"
#include "sidebar/ZKUtilitiesSectionTableCellView.h"
#include "sidebar/ZKUtilitiesSeriesItemTableCellView.h"
#include "sidebar/ZKUtilitiesViewController.h"
#include "foundation/ZKTextLabel.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Layer.h"

using namespace zkutilities;
using platform::Color;
using platform::OutlineItem;
using platform::OutlineView;

// Answers the outline view from contents_, turning each outline item back into its entry with
// itemOf. The outline asks for counts and children first, then for a view, a row view and a
// height. An entry's type picks both its cell and its height, so viewForTableColumn and
// heightOfRowByItem have to change together when a row type is added. Series rows are the
// selectable ones, and menuNeedsUpdate builds the context menu from that selection. The answers
// also depend on type_, on object_ and on the collapse state shared by the description cells.
qint64 ZKUtilitiesViewController::numberOfChildrenOfItem(OutlineView* outline, const OutlineItem& item) {
  if (outline != outlineView_) return 0;
  if (!item.isValid()) return qint64(contents_.size());
  auto entry = itemOf(item);
  return entry && entry->items ? qint64(entry->items->size()) : 0;
}

// An invalid item stands for the root, whose children are the sections. In a section of three
// rows, index 2 gives the last row and index 3 gives an invalid item instead of reading past the
// end.
OutlineItem ZKUtilitiesViewController::child(OutlineView* outline, qint64 index, const OutlineItem& item) {
  if (outline != outlineView_ || index < 0) return {};
  const std::vector<ZKUtilitiesItemPtr>* list = &contents_;
  if (item.isValid()) {
    auto entry = itemOf(item);
    if (!entry || !entry->items) return {};
    list = &*entry->items;
  }
  return index < qint64(list->size()) ? outlineItem((*list)[size_t(index)]) : OutlineItem();
}

// A section whose list exists but is empty cannot be expanded, and neither can a plain row, which
// has no list.
bool ZKUtilitiesViewController::isItemExpandable(OutlineView* outline, const OutlineItem& item) {
  if (outline != outlineView_) return false;
  if (!item.isValid()) return true;
  auto entry = itemOf(item);
  return entry && entry->items && !entry->items->empty();
}

// Headers are created anew, while row cells come from makeViewWithIdentifier with the row type as
// identifier. The static casts below rely on each identifier yielding the matching cell class. A
// cell may have served another row before, so each branch sets its contents afresh.
platform::View* ZKUtilitiesViewController::viewForTableColumn(OutlineView* outline, platform::TableColumn*,
                                                              const OutlineItem& item) {
  auto entry = itemOf(item);
  if (outline != outlineView_ || !entry) return nullptr;
  const platform::Rect frame{0, 0, outline->bounds().width(), outline->rowHeight()};
  if (entry->isSection()) {
    auto* header = new ZKUtilitiesSectionTableCellView(frame);
    header->textLabel()->setStringValue(entry->title());
    // The line above a header separates it from the section before, so the first section goes
    // without. Entries are compared by pointer, not by title.
    header->setUpperlineVisible(contents_.empty() || contents_.front() != entry);
    header->setExpanded(outline->isItemExpanded(item));
    header->expandCompletion = [outline, item](bool expanded) {
      if (expanded)
        outline->expandItem(item);
      else
        outline->collapseItem(item);
    };
    // The series header is white like the series rows in rowViewForItem; the other headers share
    // the 0.95 grey of the other rows.
    header->layer()->setBackgroundColor(Color::calibratedWhite(entry->title() == localized(kSeries) ? 1.0 : 0.95));
    return header;
  }
  const QString type = entry->type();
  if (type.isEmpty()) return nullptr;
  platform::View* view = outline->makeViewWithIdentifier(type, this);
  if (!view) return nullptr;
  view->setFrame(frame);
  if (type == kTypeThumbnail) {
    auto* cell = static_cast<ZKUtilitiesImageItemTableCellView*>(view);
    cell->setNeedsUpdateConstraints(true);
    cell->setThumbnail(entry->image);
    // The cover acts as a button for the next book in the two reader kinds, the same ones for
    // which seriesBooksArrived builds a next-book section.
    cell->setAllowsButtonAction(type_ == 1 || type_ == 2);
    cell->setTarget(this);
    cell->setAction(platform::Selector("nextBookSelected:"));
  } else if (type == kTypeBookName) {
    auto* cell = static_cast<ZKUtilitiesTextItemTableCellView*>(view);
    cell->prepareForReuse();
    cell->setText(entry->text());
  } else if (type == kTypeKeyValue || type == kTypeBookID) {
    auto* cell = static_cast<ZKUtilitiesKeyValueItemTableCellView*>(view);
    cell->prepareForReuse();
    cell->setCenterX(72);
    cell->setTitle(entry->title());
    // The stored text is the fallback: it stays when the object is not a library book or when the
    // page text comes back null.
    QString text = entry->text();
    // The reading position follows the reader at every reload.
    if (entry->title() == localized(kLastPage))
      if (auto book = std::dynamic_pointer_cast<ZKNBook>(object_)) {
        const QString now = lastPageStringForLocalBook(*book);
        if (!now.isNull()) text = now;
      }
    cell->setText(text);
  } else if (type == kTypeComment) {
    auto* cell = static_cast<ZKUtilitiesDescriptionItemTableCellView*>(view);
    cell->setNeedsUpdateConstraints(true);
    cell->setText(entry->text());
    // The collapse flag is static, so one click opens the descriptions of all such cells. The
    // reload makes the outline ask heightOfRowByItem again, which reads the same flag.
    cell->expandCompletion = [outline] {
      ZKUtilitiesDescriptionItemTableCellView::setCollapse(false);
      outline->reloadData();
    };
    // The cell asks while the outline places it: the height is noted once
    // the outline has finished that pass.
    QPointer<OutlineView> guarded(outline);
    cell->shouldReloadCompletion = [guarded, item] {
      platform::RunLoop::mainQueueAsync([guarded, item] {
        OutlineView* outline = guarded.data();
        if (!outline) return;
        // The row is looked up when the block runs, because rows may have moved since the cell
        // asked. A negative answer means the item is no longer displayed.
        const qint64 row = outline->rowForItem(item);
        if (row >= 0) outline->noteHeightOfRowsWithIndexesChanged({row});
      });
    };
  } else if (type == kTypeSeriesBook) {
    setUpSeriesCell(view, *entry);
  } else if (type == kTypeButton) {
    auto* cell = static_cast<ZKUtilitiesButtonTableCellView*>(view);
    // The list holds title, target and selector in that order. The target itself is taken from the
    // entry, and a list of one entry gives a titled button with neither target nor selector.
    const QVariantList content = entry->values.value(kContent).toList();
    cell->setTitle(content.size() > 0 ? content[0].toString() : QString());
    cell->setTarget(content.size() > 1 ? entry->target.get() : nullptr);
    cell->setSelector(content.size() > 2 ? std::optional<platform::Selector>(content[2].toByteArray())
                                         : std::nullopt);
  }
  // Types without a branch above, such as the space item, go back with just their frame set.
  return view;
}

std::unique_ptr<platform::TableRowView> ZKUtilitiesViewController::rowViewForItem(OutlineView* outline,
                                                                                  const OutlineItem& item) {
  if (outline != outlineView_) return nullptr;
  const platform::Rect frame{0, 0, outline->bounds().width(), outline->rowHeight()};
  auto entry = itemOf(item);
  if (!entry || entry->isSection()) return std::make_unique<platform::TableRowView>(frame);
  auto row = std::make_unique<ZKUtilitiesItemTableRowView>(frame);
  row->setRowBackgroundColor(Color::calibratedWhite(entry->type() == kTypeSeriesBook ? 1.0 : 0.95));
  return row;
}

// Another outline or an unknown entry yields no height of its own. Types without a branch, the
// button among them, get 32.
std::optional<double> ZKUtilitiesViewController::heightOfRowByItem(OutlineView* outline, const OutlineItem& item) {
  auto entry = itemOf(item);
  if (outline != outlineView_ || !entry) return std::nullopt;
  if (entry->isSection()) return 18;
  const QString type = entry->type();
  const double width = outline->bounds().width();
  if (type.isEmpty()) return 32;
  if (type == kTypeThumbnail) return ZKUtilitiesImageItemTableCellView::height();
  if (type == kTypeBookName || type == kTypeKeyValue || type == kTypeBookID) {
    const QString title = type == kTypeBookName ? QString() : entry->title();
    // The text column is half of what the image leaves: with a width of 300 and an image 100 wide
    // it is 0.5 * 200 = 100. Book names are measured with an empty title.
    return ZKUtilitiesKeyValueItemTableCellView::heightWithTitle(
        title, 0.5 * (width - ZKUtilitiesImageItemTableCellView::imageWidth()));
  }
  if (type == kTypeComment) {
    // While collapsed, the height is capped but never padded: with a cap of 60, a text needing 200
    // gets 60 and one needing 40 keeps 40.
    const double full = ZKUtilitiesDescriptionItemTableCellView::heightWithText(entry->text(), width);
    return ZKUtilitiesDescriptionItemTableCellView::isCollapse()
               ? std::min(full, ZKUtilitiesDescriptionItemTableCellView::height())
               : full;
  }
  if (type == kTypeSeriesBook) return ZKUtilitiesSeriesItemTableCellView::height();
  if (type == kTypeSpaceItem) return ZKSpaceItemTableCellView::height();
  return 32;
}

bool ZKUtilitiesViewController::shouldSelectItem(OutlineView* outline, const OutlineItem& item) {
  auto entry = itemOf(item);
  return outline == outlineView_ && entry && !entry->isSection() && entry->type() == kTypeSeriesBook;
}

void ZKUtilitiesViewController::menuNeedsUpdate(platform::Menu* menu) {
  if (menu != seriesMenu_.get() || !outlineView_) return;
  const qint64 clicked = outlineView_->clickedRow();
  const auto clickedEntry = clicked >= 0 ? itemOf(outlineView_->itemAtRow(clicked)) : nullptr;
  // Clearing comes before the early return below, so a click elsewhere leaves an empty menu.
  seriesMenu_->removeAllItems();
  // Elsewhere than on a series row the menu offers nothing rather than
  // the items of an earlier click.
  if (!clickedEntry || clickedEntry->isSection() || clickedEntry->type() != kTypeSeriesBook) return;
  // The lists only decide which items appear; the actions gather again.
  bool download = false, open = false, purchase = false;
  auto manager = ZKNBookManager::sharedManager();
  for (const qint64 row : outlineView_->selectedRowIndexes()) {
    const auto entry = itemOf(outlineView_->itemAtRow(row));
    if (!entry || entry->isSection() || !entry->seriesBook) continue;
    const auto& book = *entry->seriesBook;
    if (auto held = manager ? manager->bookWithBookID(book.bookID()) : nullptr) {
      // In a reader's pane of kind 1 the book already on display does not count as one to open; a
      // selection of that book alone adds no Open item.
      if (!(type_ == 1 && held == object_)) open = true;
    } else if (book.isDownloadable()) {
      download = true;
    } else {
      purchase = true;
    }
  }
  auto add = [this, clicked](const QString& title, const char* action) {
    auto item = seriesMenu_->addItem(localized(title), platform::Selector(action));
    item->setTarget(this);
    // The clicked row travels with the item, and menuSelection adds it to the selected rows when
    // the action runs.
    item->setRepresentedObject(clicked);
  };
  if (download) add(kDownload, "downloadSeriesMenuItemSelected:");
  if (open) add(kOpen, "openSeriesMenuItemSelected:");
  if (purchase) add(kPurchase, "purchaseSeriesMenuItemSelected:");
}
