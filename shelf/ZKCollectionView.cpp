/*
 * Lays out sections of tiles inside a scroll view, keeps tile views just for the positions near
 * the visible area, and turns mouse and key input into selection changes and drags. Requests to
 * reload, lay out or scroll set flags, and updateConstraints serves the heaviest one; these paths
 * end in updateContentViews, which hands tiles that left the visible area to positions that enter
 * it. Rectangles are computed from stored section heights and tops, so updateFrame must refresh
 * these before tiles are placed. The delegate is asked for the selection and told of changes by
 * index path, because a selected position may have no tile.
 */
#include "shelf/ZKCollectionView.h"

#include <QMimeData>
#include <algorithm>
#include <cmath>

#include "foundation/Additional.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "shelf/ZKCollectionItemView.h"
#include "shelf/ZKCollectionSectionHeaderView.h"

using platform::Event;
using platform::ModifierFlag::Command;
using platform::ModifierFlag::Control;
using platform::ModifierFlag::Shift;
using platform::Point;
using platform::Rect;
using platform::Size;
using IndexPath = ZKCollectionIndexPath;

namespace {

// Marks a coordinate as unset. The value is assigned and compared but never calculated with, so
// the exact comparison in hasNoPoint is reliable.
constexpr double kNoPoint = 9223372036854775808.0;
const QString kDelayedScrollKey = QStringLiteral("scrollRectToVisibleDelay");

// The text identifies a delayed scroll request. Scheduling and cancelling must both build it here
// from the same rectangle, or the cancel would not find its request.
QString rectText(const Rect& r) {
  return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.origin.x).arg(r.origin.y).arg(r.size.width).arg(r.size.height);
}

// A whole number >= 0 stored as an integer (a property list keeps the type).
std::optional<qint64> wholeNumber(const QVariant& v) {
  // The stored type is tested before converting, because QVariant would also turn strings,
  // booleans and fractions into a number.
  const int type = v.typeId();
  if (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::ULongLong &&
      type != QMetaType::UInt)
    return std::nullopt;
  bool ok = false;
  const qint64 n = v.toLongLong(&ok);
  // A 64-bit unsigned value above the signed range must not slip through as a wrapped number; the
  // sign test and the comparison with the unsigned original refuse it.
  if (!ok || n < 0 || (type == QMetaType::ULongLong && v.toULongLong() > quint64(n))) return std::nullopt;
  return n;
}

}  // namespace

// Checks the type at each level of the property list. A wrong outer type gives an empty result,
// while a bad entry is skipped and the others are kept in order. For example, of two entries with
// sections 0 and -1 the first alone is returned. The positions are not compared with the current
// sections, so the caller still has to do that.
std::vector<ZKCollectionDraggedItem> ZKCollectionDraggedItemsFromPasteboard(const QMimeData* data) {
  std::vector<ZKCollectionDraggedItem> out;
  if (!data || !platform::Pasteboard::hasType(data, ZKCollectionItemPasteboardType)) return out;
  const QVariant plist = platform::Pasteboard::propertyListForType(data, ZKCollectionItemPasteboardType);
  if (plist.typeId() != QMetaType::QVariantMap) return out;
  const QVariant items = plist.toMap().value(QStringLiteral("items"));
  if (items.typeId() != QMetaType::QVariantList) return out;
  for (const QVariant& entry : items.toList()) {
    if (entry.typeId() != QMetaType::QVariantMap) continue;
    const QVariantMap map = entry.toMap();
    const std::optional<qint64> section = wholeNumber(map.value(QStringLiteral("section")));
    const std::optional<qint64> index = wholeNumber(map.value(QStringLiteral("index")));
    const QVariant bookID = map.value(QStringLiteral("bookID"));
    if (!section || !index || bookID.typeId() != QMetaType::QString || bookID.toString().isEmpty()) continue;
    out.push_back({{*section, *index}, bookID.toString()});
  }
  return out;
}

// The owner is called after the base class has stored the frame, because it reads the new bounds.
// Setting an equal frame reports nothing, which stops a layout that sets the frame again from
// calling itself without end.
void ZKCollectionContentView::setFrame(const Rect& frame) {
  const bool changed = !(frame == this->frame());
  View::setFrame(frame);
  if (changed && owner_) owner_->contentViewFrameDidChange();
}

ZKCollectionView::ZKCollectionView(const Rect& frame) : ScrollView(frame) {
  // Assigned directly instead of through setType, whose layout works on contentView_, and that
  // view is created further down.
  type_ = platform::UserDefaults::standardUserDefaults().integerForKey(QStringLiteral("collectionType"));
  setHasVerticalScroller(true);
  setHasHorizontalScroller(true);
  setAutohidesScrollers(true);
  auto content = std::make_unique<ZKCollectionContentView>(this);
  // Two similar names, two views: contentView_ is the document view that holds tiles and headers,
  // while contentView() is the clip view whose bounds move when the user scrolls. The raw pointer
  // is taken before ownership passes to the scroll view.
  contentView_ = content.get();
  setDocumentView(std::move(content));
  // Without these notifications the observer below would not hear of scrolling, and no tiles would
  // be placed for newly visible rows.
  contentView()->setPostsBoundsChangedNotifications(true);
  // The holder owns the selection band while it is outside the view tree; once shown, the content
  // view owns it. The raw pointer stays usable in both states.
  selectionViewHolder_ = std::make_unique<View>();
  selectionView_ = selectionViewHolder_.get();
  selectionView_->setWantsLayer(true);
  selectionView_->layer()->setBackgroundColor(Additional::colorWithRGBA(0x1975F5FF).withAlpha(0.35));
  selectionView_->layer()->setBorderColor(Additional::colorWithRGBA(0x1975F5FF));
  selectionView_->layer()->setBorderWidth(1.0);
  // Each move of the clip view asks for a new tile pass. If a reload or layout is already waiting,
  // scrollContents returns early, as that work places the tiles too.
  clipObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
      platform::ViewBoundsDidChangeNotification, contentView(), [this](const platform::Notification&) {
        cancelScrollContents();
        scrollContents();
      });
  registerAction("selectAll:", [this](QObject*) { selectAll(); });
  setNeedsUpdateConstraints();
}

ZKCollectionView::~ZKCollectionView() {
  // The observer and the delayed scroll both captured this, so they have to be gone before the
  // members are destroyed.
  clipObserver_.remove();
  platform::RunLoop::cancelPreviousPerformRequests(this);
}

// Properties ----------------------------------------------------------------

void ZKCollectionView::setType(qint64 type) {
  if (type == type_) return;
  type_ = type;
  updateType();
}

// Unlike setType, which lays out at once, a new scale just requests a layout, so several scale
// steps before the next constraint pass cost one layout.
void ZKCollectionView::setScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  layoutContents();
}

// Deferred work -------------------------------------------------------------

void ZKCollectionView::reloadContents() {
  // A reload does the work of a layout and a scroll as well, so waiting requests of those kinds
  // are dropped.
  cancelLayoutContents();
  cancelScrollContents();
  shouldReload_ = true;
  setNeedsUpdateConstraints();
}

void ZKCollectionView::reloadContents(bool now) {
  if (!now) return reloadContents();
  // Runs without waiting for the constraint pass. Clearing the flag afterwards also settles a
  // reload requested earlier, which would otherwise repeat the work.
  reloadContentViews();
  shouldReload_ = false;
}

void ZKCollectionView::layoutContents() {
  // A waiting reload computes the geometry anyway, so a layout request adds nothing to it.
  if (shouldReload_) return;
  cancelScrollContents();
  shouldLayout_ = true;
  setNeedsUpdateConstraints();
}

void ZKCollectionView::scrollContents() {
  if (shouldReload_ || shouldLayout_) return;
  shouldScroll_ = true;
  setNeedsUpdateConstraints();
}

void ZKCollectionView::updateConstraints() {
  ScrollView::updateConstraints();
  // One request is served per pass, because the heavier work includes the lighter. Each flag is
  // cleared after its work: while a reload runs, layoutContents and scrollContents see the flag
  // and return, so frame and scroll changes caused by the pass do not schedule another one.
  if (shouldReload_) {
    reloadContentViews();
    shouldReload_ = false;
  } else if (shouldLayout_) {
    layoutContentViews();
    shouldLayout_ = false;
  } else if (shouldScroll_) {
    scrollContentViews();
    shouldScroll_ = false;
  }
}

void ZKCollectionView::setFrame(const Rect& frame) {
  const bool changed = !(frame == this->frame());
  ScrollView::setFrame(frame);
  if (!changed) return;
  // The tiles are moved in the next constraint pass, but the content view gets its new size right
  // away through updateFrame, so its width and height already fit when that pass starts.
  layoutContents();
  updateFrame();
  scrollContents();
}

void ZKCollectionView::contentViewFrameDidChange() {
  const double width = contentView_->bounds().size.width;
  // Columns and section heights depend on the width alone, so a change of height ends here. It
  // also ends here when updateFrame sets the width, since that method stores the value first.
  if (width == collectionContentViewWidth_) return;
  // Stored first: the relayout sets the frame again.
  collectionContentViewWidth_ = width;
  layoutContentViews();
}

// Data source and delegate ----------------------------------------------------

qint64 ZKCollectionView::sectionCount() const {
  // The callbacks take a non-const view, hence the cast. Negative answers become 0, so loops and
  // the conversions to size_t can rely on a count of at least 0, also without a data source.
  return dataSource_ ? std::max<qint64>(0, dataSource_->numberOfSectionsInCollectionView(const_cast<ZKCollectionView*>(this))) : 0;
}

// The data source is asked on each call and nothing is cached, so loops store the result before
// they iterate.
qint64 ZKCollectionView::itemCount(qint64 section) const {
  return dataSource_ ? std::max<qint64>(0, dataSource_->numberOfItemsInSection(
                                                const_cast<ZKCollectionView*>(this), section))
                     : 0;
}

// Deselected positions are reported before selected ones, and an empty list is not sent, so
// callers can pass whatever they collected without checking it.
void ZKCollectionView::report(const ZKCollectionIndexPaths& unselected, const ZKCollectionIndexPaths& selected) {
  if (!delegate_) return;
  if (!unselected.empty()) delegate_->didDeselectItemViewsAtIndexPaths(this, unselected);
  if (!selected.empty()) delegate_->didSelectItemViewsAtIndexPaths(this, selected);
}

// Geometry ------------------------------------------------------------------

Size ZKCollectionView::itemSize() const {
  // In type 1 a tile spans the content width and the scale affects its height alone; in types 0
  // and 2 it scales both ways, so type 0 at scale 1.5 gives 150 by 258. An unknown type gives a
  // zero size, for which updateContentViews places no tiles.
  const double w = contentView_->bounds().size.width;
  switch (type_) {
    case 0: return {100 * scale_, 172 * scale_};
    case 1: return {w, 70 * scale_};
    case 2: return {40 * scale_, 465 * scale_};
    default: return {};
  }
}

platform::EdgeInsets ZKCollectionView::margins() const {
  return type_ == 0 ? platform::EdgeInsets{8, 8, 8, 8} : platform::EdgeInsets{};
}

double ZKCollectionView::contentWidth() const {
  const double w = contentView_->bounds().size.width;
  return type_ == 0 || type_ == 2 ? w - padding_.left - padding_.right : w;
}

Size ZKCollectionView::sectionHeaderSize() const {
  const double w = contentView_->bounds().size.width;
  return {type_ == 0 || type_ == 2 ? w - 48 : w, sectionHeaderHeight_};
}

// Counts how many cells, margins included, fit side by side. In type 0 at scale 1 with no padding,
// a width of 600 holds 600 / 116 = 5.17, so 5 columns. Zero widths make the quotient infinite or
// not a number, and the check turns these into 0. The result is at least 1, which lets callers
// divide by it.
qint64 ZKCollectionView::numberOfColumns() const {
  const platform::EdgeInsets m = margins();
  const double cellWidth = itemSize().width + m.left + m.right;
  // Narrowing to float rounds a quotient such as 4.9999999999 up to 5, so a tiny rounding error in
  // the division does not cost a column.
  const float ratio = float(contentWidth() / cellWidth);
  const qint64 columns = std::isfinite(ratio) && ratio > 0 ? qint64(std::floor(ratio)) : 0;
  return columns == 0 ? 1 : columns;
}

// Besides returning the total, this refills the section heights and tops that the rectangle
// methods read. It has to run again whenever item counts, type, scale or width change, or
// rectangles would describe the old layout.
double ZKCollectionView::contentHeight() {
  const qint64 n = sectionCount();
  const platform::EdgeInsets m = margins();
  const double cellHeight = itemSize().height + m.top + m.bottom;
  const qint64 columns = numberOfColumns();
  // Grows the list but does not shrink it; entries of removed sections disappear in
  // resetSectionHeights, which sets the exact length.
  if (qint64(sectionHeights_.size()) < n) sectionHeights_.resize(size_t(n), 0);
  double total = 0;
  for (qint64 k = 0; k < n; ++k) {
    const qint64 items = itemCount(k);
    // Rounds up to whole rows: 12 items in 5 columns give 11 / 5 + 1 = 3 rows. An empty section
    // has 0 rows and keeps the height of its header.
    const qint64 rows = items > 0 ? (items - 1) / columns + 1 : 0;
    const double height = sectionHeaderHeight_ + double(rows) * cellHeight;
    sectionHeights_[size_t(k)] = height;
    total += height;
  }
  storeSectionTops();
  return total;
}

void ZKCollectionView::storeSectionTops() {
  // Summed once per layout, so that a rectangle costs no walk over the
  // sections before it.
  sectionTops_.resize(sectionHeights_.size() + 1);
  float top = 0;
  for (size_t k = 0; k < sectionHeights_.size(); ++k) {
    sectionTops_[k] = top;
    top += float(sectionHeights_[k]);
  }
  // The additional last entry is the bottom of the last section. Heights of 30 and 200 give the
  // tops 0, 30 and 230.
  sectionTops_.back() = top;
}

// Accepts every section number: negative ones and an empty table give 0, and numbers past the end
// give the bottom of the last section.
float ZKCollectionView::sectionTop(qint64 section) const {
  if (sectionTops_.empty() || section <= 0) return 0;
  return sectionTops_[size_t(std::min<qint64>(section, qint64(sectionTops_.size()) - 1))];
}

Rect ZKCollectionView::sectionRectInSection(qint64 section) const {
  const double w = contentView_->bounds().size.width;
  // An unknown section gets a rectangle of no height at the top, so scrolling to such a section
  // goes to the start of the content.
  if (section < 0 || section >= qint64(sectionHeights_.size())) return Rect(0, 0, w, 0);
  return Rect(0, sectionTop(section), w, sectionHeights_[size_t(section)]);
}

Rect ZKCollectionView::sectionHeaderRectInSection(qint64 section) const {
  const Rect s = sectionRectInSection(section);
  return Rect(Point{0, s.origin.y}, sectionHeaderSize()).integral();
}

// Spreads the width left over by the cells into equal gaps, one before each column and one after
// the last. With a width of 600 and 5 cells of 116, 20 remains for 6 gaps of 3.33, so column 1
// starts at 8 + 3.33 + 119.33 = 130.67 before rounding. Rows follow each other without such a gap.
// The index is not checked against the item count; callers do that where it matters.
Rect ZKCollectionView::itemRectAtIndexPath(IndexPath indexPath) const {
  const platform::EdgeInsets m = margins();
  const Size item = itemSize();
  const double cellWidth = item.width + m.left + m.right, cellHeight = item.height + m.top + m.bottom;
  const qint64 columns = numberOfColumns();
  const double gap = (contentWidth() - double(columns) * cellWidth) / double(columns + 1);
  const qint64 column = indexPath.index % columns, row = indexPath.index / columns;
  const double x = m.left + gap + double(column) * (cellWidth + gap);
  const double y = sectionTop(indexPath.section) + sectionHeaderHeight_ + m.top + double(row) * cellHeight;
  return Rect(x, y, item.width, item.height).integral();
}

// Fits the tables to the current number of sections and sets all tops to 0. Until contentHeight
// has run through updateFrame, the rectangles are therefore meaningless, and callers must not
// place tiles in between.
void ZKCollectionView::resetSectionHeights() {
  sectionHeights_.assign(size_t(sectionCount()), 0);
  storeSectionTops();
}

// Tiles and headers ---------------------------------------------------------

std::vector<ZKCollectionItemView*> ZKCollectionView::visibleAllItemViews() const {
  // Tiles share the content view with headers and the selection band, so they are picked out by
  // type. The result is a separate list in subview order, which lets callers remove tiles from the
  // view while they walk it.
  std::vector<ZKCollectionItemView*> out;
  for (View* v : contentView_->subviews())
    if (auto* tile = dynamic_cast<ZKCollectionItemView*>(v)) out.push_back(tile);
  return out;
}

void ZKCollectionView::clearContentViews() {
  for (ZKCollectionItemView* tile : visibleAllItemViews()) tile->removeFromSuperview();
}

std::vector<ZKCollectionItemView*> ZKCollectionView::visibleItemViewInSection(qint64 section) const {
  std::vector<ZKCollectionItemView*> out;
  for (ZKCollectionItemView* tile : visibleAllItemViews())
    if (tile->indexPath().section == section) out.push_back(tile);
  return out;
}

// Takes the found tile out of the list, so the same tile cannot be handed out twice from it.
ZKCollectionItemView* ZKCollectionView::visibleItemViewAtIndex(qint64 index, std::vector<ZKCollectionItemView*>& views) {
  auto it = std::find_if(views.begin(), views.end(), [index](auto* t) { return t->indexPath().index == index; });
  if (it == views.end()) return nullptr;
  ZKCollectionItemView* tile = *it;
  views.erase(it);
  return tile;
}

// Returns null for a position that has no tile at the moment, which is normal for anything
// scrolled out. Callers must not read that as a missing item.
ZKCollectionItemView* ZKCollectionView::visibleItemViewWithIndexPath(IndexPath indexPath) const {
  for (ZKCollectionItemView* tile : visibleAllItemViews())
    if (tile->indexPath() == indexPath) return tile;
  return nullptr;
}

ZKCollectionItemView* ZKCollectionView::dequeueItemViewAtIndexPath(IndexPath indexPath) const {
  return visibleItemViewWithIndexPath(indexPath);
}

// Finds the header also while it is hidden, since the map keeps its entry until the next full
// reload.
ZKCollectionSectionHeaderView* ZKCollectionView::dequeueSectionHeaderViewInSection(qint64 section) const {
  auto it = sectionHeaderViews_.find(section);
  return it == sectionHeaderViews_.end() ? nullptr : it->second;
}

namespace {

// Headers stay cached while they are out of the content view; the cache
// holds the removed ones.
void hideHeader(ZKCollectionSectionHeaderView* header,
                std::vector<std::unique_ptr<ZKCollectionSectionHeaderView>>& hidden) {
  // A header without a superview is already owned by the hidden list. Adding it a second time
  // would give it two owners and delete it twice.
  if (!header || !header->superview()) return;
  std::unique_ptr<platform::View> removed = header->removeFromSuperview();
  // removeFromSuperview returns the header as a plain view pointer. Ownership is released from
  // that type and taken up again by the hidden list under the header's own type.
  removed.release();
  hidden.emplace_back(header);
}

void showHeader(ZKCollectionSectionHeaderView* header, platform::View* content,
                std::vector<std::unique_ptr<ZKCollectionSectionHeaderView>>& hidden) {
  if (header->superview() == content) return;
  auto it = std::find_if(hidden.begin(), hidden.end(), [header](auto& h) { return h.get() == header; });
  if (it != hidden.end()) {
    // The entry must let go of the header before it is erased, because erasing an entry that still
    // owns it would delete the view about to be shown.
    it->release();
    hidden.erase(it);
  }
  content->addSubview(header);
}

}  // namespace

// Works in two steps. First, headers are shown or hidden and the present tiles are sorted into
// those that may stay and spares. Then each visible position gets its kept tile, a spare, or a new
// one from the data source, in that order of preference. With recycleAll no tile may stay, so each
// goes through prepareForReuse before it shows anything again. The section tables must be current
// when this is called.
void ZKCollectionView::updateContentViews(bool recycleAll) {
  const Rect visible = documentVisibleRect();
  if (visible.isEmpty()) return;
  std::map<qint64, std::vector<ZKCollectionItemView*>> bySection;
  std::vector<ZKCollectionItemView*> spare;
  for (ZKCollectionItemView* tile : visibleAllItemViews()) {
    if (recycleAll) spare.push_back(tile);
    else bySection[tile->indexPath().section].push_back(tile);
  }
  std::map<IndexPath, ZKCollectionItemView*> kept;
  const qint64 sections = sectionCount();
  std::vector<qint64> shownSections;

  for (qint64 k = 0; k < sections; ++k) {
    ZKCollectionSectionHeaderView* header = dequeueSectionHeaderViewInSection(k);
    auto tiles = bySection.find(k);
    if (!sectionRectInSection(k).intersects(visible)) {
      hideHeader(header, hiddenHeaders_);
      if (tiles != bySection.end()) spare.insert(spare.end(), tiles->second.begin(), tiles->second.end());
      continue;
    }
    shownSections.push_back(k);
    const qint64 items = itemCount(k);
    const Rect headerRect = sectionHeaderRectInSection(k);
    if (headerRect.intersects(visible)) {
      if (header) {
        // A cached header is reset and offered to the delegate on each pass that shows it, whereas
        // a header fresh from the data source is used as it was delivered.
        header->prepareForReuse();
        if (delegate_) delegate_->willDisplaySectionHeaderView(this, header, k);
      } else if (dataSource_) {
        if (auto made = dataSource_->sectionHeaderViewInSection(this, k)) {
          header = made.release();
          // A new header starts in the hidden list, so it has an owner until showHeader moves it
          // to the content view like any cached one.
          hiddenHeaders_.emplace_back(header);
          sectionHeaderViews_[k] = header;
        }
      }
      if (header) {
        header->setFrame(headerRect);
        header->setSection(k);
        showHeader(header, contentView_, hiddenHeaders_);
      }
    } else {
      hideHeader(header, hiddenHeaders_);
    }
    // Only the section's own tiles are looked at, not every index.
    if (tiles == bySection.end()) continue;
    for (ZKCollectionItemView* tile : tiles->second) {
      // The type is set on staying tiles and future spares alike, since both may carry the layout
      // of the previous type.
      tile->setType(type_);
      const qint64 i = tile->indexPath().index;
      if (i < 0 || i >= items || !itemRectAtIndexPath({k, i}).intersects(visible)) spare.push_back(tile);
      else kept[tile->indexPath()] = tile;
    }
  }
  // The loop above visits just the sections that exist now, so tiles of removed sections have to
  // be collected here or they would remain on screen.
  for (auto& [section, tiles] : bySection)
    if (section < 0 || section >= sections) spare.insert(spare.end(), tiles.begin(), tiles.end());

  const platform::EdgeInsets m = margins();
  const Size item = itemSize();
  const double cellHeight = item.height + m.top + m.bottom;
  const qint64 columns = numberOfColumns();
  for (qint64 k : shownSections) {
    const qint64 items = itemCount(k);
    // A cell without height would cause a division by zero in the row calculation below.
    if (items == 0 || !(cellHeight > 0) || !(item.width > 0)) continue;
    // The rows that can meet the visible area, from the geometry.
    const double top = sectionTop(k) + sectionHeaderHeight_ + m.top;
    const qint64 rows = (items - 1) / columns + 1;
    // The estimate is slightly generous, and the intersection test further down settles each tile.
    // With rows from y = 38, items 172 high, cells 188 high and a visible range of 600 to 1000,
    // the first row is floor(390 / 188) = 2 and the last is ceil(962 / 188) = 6. Row 2 ends at 586
    // and row 6 starts at 1166, so both are then skipped. Clamping keeps the rows within the
    // section.
    const qint64 firstRow = std::clamp<qint64>(qint64(std::floor((visible.minY() - top - item.height) / cellHeight)), 0, rows - 1);
    const qint64 lastRow = std::clamp<qint64>(qint64(std::ceil((visible.maxY() - top) / cellHeight)), 0, rows - 1);
    for (qint64 row = firstRow; row <= lastRow; ++row) {
      for (qint64 column = 0; column < columns; ++column) {
        const IndexPath path{k, row * columns + column};
        // The last row may be shorter than the others, so the columns stop at the last item.
        if (path.index >= items) break;
        const Rect rect = itemRectAtIndexPath(path);
        if (!rect.intersects(visible)) continue;
        // Read from the delegate for each placed tile, so a reused tile shows the state of its new
        // position and not that of the one it left.
        const bool selected = delegate_ && delegate_->shouldSelectItemViewAtIndexPath(this, path);
        auto keptTile = kept.find(path);
        ZKCollectionItemView* tile = keptTile == kept.end() ? nullptr : keptTile->second;
        // A kept tile is moved but not refilled: neither prepareForReuse nor willDisplayItemView
        // is called. New data at an unchanged index path therefore needs a reload to appear.
        if (tile) {
          tile->setFrame(rect);
          tile->setType(type_);
          tile->setIndexPath(path);
          tile->setSelected(selected);
        } else {
          if (!spare.empty()) {
            tile = spare.back();
            spare.pop_back();
            // The reset comes before the delegate fills the tile, or it could wipe the new
            // content. A spare is still a subview of the content view, so it is not added again.
            tile->prepareForReuse();
            if (delegate_) delegate_->willDisplayItemView(this, tile, path);
          } else {
            std::unique_ptr<ZKCollectionItemView> made =
                dataSource_ ? dataSource_->itemViewAtIndexPath(this, path) : nullptr;
            if (!made) continue;  // a data source that counts an item must hand out its tile
            ++createdItemViews_;
            tile = made.get();
            if (delegate_) delegate_->willDisplayItemView(this, tile, path);
            // The raw pointer in tile was taken before this move and stays valid, as the content
            // view now owns the same object.
            contentView_->addSubview(std::move(made));
          }
          tile->setFrame(rect);
          tile->setIndexPath(path);
          tile->setSelected(selected);
        }
        tile->setScale(scale_);
      }
    }
  }
  // Spares that no position needed are destroyed, because removeFromSuperview gives back ownership
  // and the result is dropped.
  for (ZKCollectionItemView* tile : spare) tile->removeFromSuperview();
}

void ZKCollectionView::updateFrame() {
  const Rect current = contentView_->frame();
  const double clipWidth = contentView()->bounds().size.width;
  double width = current.size.width;
  // Types 0 and 2 follow the clip view, so their width never needs horizontal scrolling. Type 1 is
  // at least 300 wide: in a clip view of 240 the content stays at 300 and can be scrolled
  // sideways.
  if (type_ == 0 || type_ == 2) width = clipWidth;
  else if (type_ == 1) width = std::max(clipWidth, 300.0);
  // The width first: the heights depend on the columns it gives.
  if (width != current.size.width) {
    // Stored before the frame is set, so contentViewFrameDidChange finds an equal width and does
    // not start a second layout inside this one.
    collectionContentViewWidth_ = width;
    contentView_->setFrame(Rect(current.origin, Size{width, current.size.height}));
  }
  // Content shorter than the view is stretched to the view's height: 200 in a view of 600 becomes
  // 600, so the area below the last row still belongs to the content view.
  const double height = std::max(contentHeight(), bounds().size.height);
  const Rect target(current.origin, Size{width, height});
  // Compared with the frame from before the width step, so the delegate hears of a change in width
  // as well as in height, once for both.
  if (target == current) return;
  contentView_->setFrame(target);
  if (delegate_) delegate_->collectionViewDidChangeFrameOfContentView(this);
}

void ZKCollectionView::reloadContentViews() {
  resetSectionHeights();
  // Hiding moves the shown headers into the hidden list, which then owns them all. The map of raw
  // pointers is emptied first and the list after it, which destroys the headers; the data source
  // supplies new ones for the visible sections.
  for (auto& [section, header] : sectionHeaderViews_) hideHeader(header, hiddenHeaders_);
  sectionHeaderViews_.clear();
  hiddenHeaders_.clear();
  updateFrame();
  // Every tile may show other data now: all are handed out again through
  // prepareForReuse and the delegate, which is far cheaper than new tiles.
  updateContentViews(true);
}

void ZKCollectionView::layoutContentViews() {
  resetSectionHeights();
  // The tiles stay: the pass moves those still visible and hands the others
  // to entering positions, so a resize step does not rebuild every tile.
  updateFrame();
  updateContentViews();
}

void ZKCollectionView::scrollContentViews() { updateContentViews(); }

void ZKCollectionView::updateType() {
  resetSectionHeights();
  updateFrame();
  // Keeps the first shown tile in view.
  for (View* v : contentView_->subviews())
    if (auto* tile = dynamic_cast<ZKCollectionItemView*>(v)) {
      // The index path survives the change of type while the tile's frame does not, so the target
      // is taken from the new geometry. Scrolling comes before the tile pass, which then already
      // works with the new visible area.
      scrollContentViewToIndexPath(tile->indexPath());
      break;
    }
  updateContentViews();
}

// Refills a single tile in place and does nothing when the position has none, since a tile that
// enters later is filled then. Frame and index path are left as they are.
void ZKCollectionView::reloadContentAtIndexPath(IndexPath indexPath) {
  ZKCollectionItemView* tile = visibleItemViewWithIndexPath(indexPath);
  if (!tile) return;
  tile->prepareForReuse();
  if (delegate_) delegate_->willDisplayItemView(this, tile, indexPath);
  tile->layoutSubviews();
}

// Scrolling -----------------------------------------------------------------

void ZKCollectionView::scrollContentViewToSection(qint64 section) {
  // Keeps the size and horizontal position of the visible area and replaces the vertical one. As
  // the target is as tall as the visible area, the section's top ends up at the upper edge
  // wherever enough content follows.
  Rect target = contentView()->documentVisibleRect();
  target.origin.y = sectionRectInSection(section).origin.y;
  platform::scrollRectToVisible(*contentView_, target);
}

void ZKCollectionView::scrollContentViewToIndexPath(IndexPath indexPath) {
  Rect target = contentView()->documentVisibleRect();
  target.origin.y = itemRectAtIndexPath(indexPath).origin.y;
  platform::scrollRectToVisible(*contentView_, target);
}

void ZKCollectionView::scrollRectToVisibleAfterDelay(const Rect& rect, double seconds) {
  // At most one delayed scroll is pending, so a newer request replaces the older. Its rectangle is
  // remembered because cancelling needs the same text again.
  cancelScrollRectToVisible();
  pendingScroll_ = rect;
  platform::RunLoop::performAfterDelay(this, kDelayedScrollKey, rectText(rect), seconds, [this, rect] {
    // The layout is brought up to date first, so that the content has its full height when the
    // rectangle is scrolled to.
    layoutContentViews();
    platform::scrollRectToVisible(*contentView_, rect);
    pendingScroll_.reset();
  });
}

void ZKCollectionView::cancelScrollRectToVisible() {
  if (!pendingScroll_) return;
  platform::RunLoop::cancelPreviousPerformRequests(this, kDelayedScrollKey, rectText(*pendingScroll_));
  pendingScroll_.reset();
}

// Hit testing ---------------------------------------------------------------

bool ZKCollectionView::hasNoPoint(Point p) { return p.x == kNoPoint && p.y == kNoPoint; }

// Event positions count upwards from the bottom, while downPoint_ and the hit tests count from the
// top. In a view 500 high, a press at y = 120 becomes 380.
Point ZKCollectionView::pointFromTop(const Event& e) const {
  const Point p = convertPointFromView(e.locationInWindow(), nullptr);
  return {p.x, frame().size.height - p.y};
}

Point ZKCollectionView::contentPoint(const Event& e) const {
  return contentView_->convertPointFromView(e.locationInWindow(), nullptr);
}

ZKCollectionItemView* ZKCollectionView::itemViewAtPoint(Point point) const {
  if (hasNoPoint(point)) return nullptr;
  // Undoes the flip of pointFromTop before converting: 500 - 380 gives 120 again.
  const Point inContent = contentView_->convertPointFromView({point.x, frame().size.height - point.y}, this);
  const std::vector<ZKCollectionItemView*> tiles = visibleAllItemViews();
  // Walks backwards, so where two tiles overlap the one added later is found.
  for (auto it = tiles.rbegin(); it != tiles.rend(); ++it)
    if (!(*it)->isHidden() && (*it)->frame().containsPoint(inContent)) return *it;
  return nullptr;
}

IndexPath ZKCollectionView::indexPathAtPoint(Point point) const {
  ZKCollectionItemView* tile = itemViewAtPoint(point);
  return tile ? tile->indexPath() : IndexPath::none();
}

// Selection -------------------------------------------------------------------

void ZKCollectionView::selectItemAtIndexPath(IndexPath indexPath) {
  // Other tiles keep their selection, and the position is reported even when it has no tile. A
  // tile that appears there later asks the delegate for its state.
  if (ZKCollectionItemView* tile = visibleItemViewWithIndexPath(indexPath)) tile->setSelected(true);
  scrollContentViewToIndexPath(indexPath);
  report({}, {indexPath});
}

void ZKCollectionView::deselectAll() {
  for (ZKCollectionItemView* tile : visibleAllItemViews()) tile->setSelected(false);
  // Without a remembered position, the next Shift press selects a single tile instead of a range.
  lastSelectedIndexPath_ = IndexPath::none();
  if (delegate_) delegate_->collectionViewDidDeselectAllItemViews(this);
}

void ZKCollectionView::selectAll() {
  lastSelectedIndexPath_ = IndexPath::none();
  for (ZKCollectionItemView* tile : visibleAllItemViews()) tile->setSelected(true);
  // Collects positions from the data source and not from the tiles, so items scrolled out are
  // included: sections of 3 and 2 items report 5 index paths.
  ZKCollectionIndexPaths all;
  const qint64 sections = sectionCount();
  for (qint64 k = 0; k < sections; ++k) {
    const qint64 items = itemCount(k);
    for (qint64 i = 0; i < items; ++i) all.push_back({k, i});
  }
  report({}, all);
}

bool ZKCollectionView::isFirstResponder() const {
  platform::Window* w = window();
  return w && w->firstResponder() == this;
}

bool ZKCollectionView::becomeFirstResponder() {
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKCollectionViewWillBecomeFirstResponderNotification,
                                                                     this);
  return true;
}

bool ZKCollectionView::resignFirstResponder() {
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKCollectionViewWillResignFirstResponderNotification,
                                                                     this);
  return true;
}

void ZKCollectionView::mouseDown(const Event& e) {
  if (!isFirstResponder())
    if (platform::Window* w = window()) w->makeFirstResponder(this);
  dragStarted_ = false;
  downPoint_ = pointFromTop(e);
  // The press is stored twice. The view position serves hit tests and the drag distance, while the
  // content position keeps the corner of the selection band fixed to the content when dragging
  // scrolls it.
  downPointInContentView_ = contentPoint(e);
  ZKCollectionItemView* hit = itemViewAtPoint(downPoint_);
  ZKCollectionIndexPaths selected, unselected;
  bool cleared = false;
  const uint64_t flags = e.modifierFlags();
  // Tested before Shift, so holding both keys acts like Command alone and toggles the pressed
  // tile.
  if (flags & Command) {
    if (hit) {
      hit->setSelected(!hit->isSelected());
      (hit->isSelected() ? selected : unselected).push_back(hit->indexPath());
    }
  } else if (flags & Shift) {
    // With no earlier position to start from, a Shift press selects the hit tile by itself.
    if (hit && lastSelectedIndexPath_.isNone()) {
      hit->setSelected(true);
      selected.push_back(hit->indexPath());
    } else if (hit && hit->indexPath() != lastSelectedIndexPath_) {
      // The whole range in position order, also the part scrolled out.
      const IndexPath from = std::min(lastSelectedIndexPath_, hit->indexPath());
      const IndexPath to = std::max(lastSelectedIndexPath_, hit->indexPath());
      // With sections of 5, 4 and 6 items, the range from {0, 3} to {2, 1} gives 2 + 4 + 2 = 8
      // index paths. The limits also hold for a remembered position that no longer exists after
      // the data changed. Tiles outside the range keep their selection.
      const qint64 sections = sectionCount();
      for (qint64 k = std::max<qint64>(from.section, 0); k <= to.section && k < sections; ++k) {
        const qint64 items = itemCount(k);
        const qint64 first = k == from.section ? std::max<qint64>(from.index, 0) : 0;
        const qint64 last = k == to.section ? std::min(to.index, items - 1) : items - 1;
        for (qint64 i = first; i <= last; ++i) selected.push_back({k, i});
      }
      for (ZKCollectionItemView* tile : visibleAllItemViews())
        if (tile->indexPath() >= from && tile->indexPath() <= to) tile->setSelected(true);
    }
  } else {
    // A press on a tile that is already selected changes nothing, so a drag started there can
    // carry the whole selection.
    if (!hit || !hit->isSelected()) {
      for (ZKCollectionItemView* tile : visibleAllItemViews())
        if (tile != hit) tile->setSelected(false);
      if (hit) {
        hit->setSelected(true);
        selected.push_back(hit->indexPath());
      }
      cleared = true;
    }
    if (flags & Control) popUpContextMenu(e);
  }
  // Each press moves the start of the next Shift range, including a press made with Shift itself;
  // a press on empty space clears it.
  lastSelectedIndexPath_ = hit ? hit->indexPath() : IndexPath::none();
  if (cleared) {
    // The general deselection must be reported first, since in the reverse order it would also
    // cancel the newly pressed tile.
    if (delegate_) delegate_->collectionViewDidDeselectAllItemViews(this);
    report({}, selected);
  } else {
    report(unselected, selected);
  }
}

void ZKCollectionView::popUpContextMenu(const Event& e) {
  if (!menu()) return;
  Event right = Event::mouseEvent(platform::EventType::RightMouseDown, e.locationInWindow(), e.modifierFlags(), 0,
                                  e.window(), e.timestamp());
  platform::Menu::popUpContextMenu(menu(), right, this);
}

void ZKCollectionView::removeSelectionView() {
  // Ownership returns to the holder for the next drag. The check makes repeated calls harmless:
  // without it, a call while the band is hidden would overwrite the holder that owns it.
  if (selectionView_->superview()) selectionViewHolder_ = selectionView_->removeFromSuperview();
}

void ZKCollectionView::mouseDragged(const Event& e) {
  if (dragStarted_ || hasNoPoint(downPoint_)) return;
  const Point p = pointFromTop(e);
  const float dx = float(p.x - downPoint_.x), dy = float(p.y - downPoint_.y);
  // Movement of less than 8 from the press is ignored: 5 across and 6 down is 7.8, while 6 and 6
  // is 8.5 and counts. Moving back inside this distance removes the band but keeps the selection
  // made so far.
  if (std::sqrt(dx * dx + dy * dy) < 8.0f) return removeSelectionView();
  // Whether this is a tile drag or a band is decided before the band appears. Later the press
  // point, fixed in the view, may lie over a tile because the content scrolled, and that must not
  // start a drag.
  if (!selectionView_->superview() && itemViewAtPoint(downPoint_)) return startDrag(e);

  const Point q = contentPoint(e);
  // Works for every drag direction: a press at (200, 300) and a pointer at (150, 340) give the
  // origin (150, 300) and the size 50 by 40.
  const Rect band(std::min(q.x, downPointInContentView_.x), std::min(q.y, downPointInContentView_.y),
                  std::fabs(q.x - downPointInContentView_.x), std::fabs(q.y - downPointInContentView_.y));
  selectionView_->setFrame(band);
  if (!selectionView_->superview()) contentView_->addSubview(std::move(selectionViewHolder_));
  // The small rectangle at the pointer makes the content follow when the pointer leaves the
  // visible area.
  platform::scrollRectToVisible(*contentView_, Rect(q.x, q.y, 1, 1));
  const bool extend = e.modifierFlags() & (Command | Shift);
  ZKCollectionIndexPaths selected, unselected;
  for (ZKCollectionItemView* tile : visibleAllItemViews()) {
    // Just the tiles that change state are collected, so moving within the same tiles reports
    // nothing. With Command or Shift held, tiles outside the band stay selected.
    const bool inside = tile->frame().intersects(band);
    if (inside && !tile->isSelected()) {
      tile->setSelected(true);
      selected.push_back(tile->indexPath());
    } else if (!extend && !inside && tile->isSelected()) {
      tile->setSelected(false);
      unselected.push_back(tile->indexPath());
    }
  }
  report(unselected, selected);
}

void ZKCollectionView::mouseUp(const Event& e) {
  if (e.clickCount() >= 2)
    if (ZKCollectionItemView* tile = itemViewAtPoint(pointFromTop(e)))
      if (delegate_) delegate_->didDoubleClickedItemViewAtIndexPath(this, tile->indexPath());
  removeSelectionView();
  // Marks that no press is active, so mouseDragged ignores events until the next mouseDown.
  downPoint_ = downPointInContentView_ = {kNoPoint, kNoPoint};
  dragStarted_ = false;
}

void ZKCollectionView::rightMouseDown(const Event& e) {
  ZKCollectionItemView* hit = itemViewAtPoint(pointFromTop(e));
  // A right press inside the selection leaves it alone, so a menu can apply to all selected items;
  // elsewhere the selection is replaced by the hit tile. The base class gets the event last, when
  // the selection is already up to date.
  if (!hit || !hit->isSelected()) {
    ZKCollectionIndexPaths selected, unselected;
    for (ZKCollectionItemView* tile : visibleAllItemViews()) {
      if (tile == hit) {
        tile->setSelected(true);
        selected.push_back(tile->indexPath());
      } else if (tile->isSelected()) {
        tile->setSelected(false);
        unselected.push_back(tile->indexPath());
      }
    }
    report(unselected, selected);
  }
  ScrollView::rightMouseDown(e);
}

void ZKCollectionView::rightMouseUp(const Event& e) { ScrollView::rightMouseUp(e); }

// Dragging --------------------------------------------------------------------

std::optional<ZKCollectionDraggingItem> ZKCollectionView::draggingItem() {
  // The tile under the original press is dragged, not the one the pointer has reached by now.
  ZKCollectionItemView* tile = itemViewAtPoint(downPoint_);
  if (!tile) return std::nullopt;
  tile->setSelected(true);
  const qint64 count = delegate_ ? delegate_->numberOfSelectedBooksInCollectionView(this) : 0;
  const ZKCollectionIndexPaths paths = delegate_ ? delegate_->selectedIndexPathsInCollectionView(this)
                                                 : ZKCollectionIndexPaths{};
  QVariantList items;
  for (const IndexPath& path : paths) {
    // The book ID lets a drop after a reload check what it moves.
    const QString bookID = dataSource_ ? dataSource_->bookIDAtIndexPath(this, path) : QString();
    items.push_back(QVariantMap{{QStringLiteral("section"), path.section},
                                {QStringLiteral("index"), path.index},
                                {QStringLiteral("bookID"), bookID}});
  }
  ZKCollectionDraggingItem item;
  item.propertyList = QVariantMap{{QStringLiteral("items"), items}};
  // From two selected books on, the drag image also carries the count.
  item.image = count < 2 ? tile->imageRepresentation() : tile->imageRepresentationWithCount(count);
  Rect frame = tile->frame();
  // Converts from content to view coordinates, matching downPoint_: a tile at y = 1200 with the
  // content scrolled by 1000 lies at 200.
  frame.origin.y -= documentVisibleRect().origin.y;
  item.draggingFrame = tile->draggingRectForRect(frame, downPoint_);
  return item;
}

void ZKCollectionView::startDrag(const Event& e) {
  std::optional<ZKCollectionDraggingItem> item = draggingItem();
  if (!item) return;
  // Set before the session begins, so drag events that arrive during it are ignored; mouseUp and
  // the next mouseDown clear it.
  dragStarted_ = true;
  beginDraggingSession(*item, e);
}

quint64 ZKCollectionView::sourceOperationMaskForDraggingContext(DraggingContext context) const {
  return context == DraggingContext::WithinApplication ? platform::DragOperation::Copy : platform::DragOperation::None;
}

void ZKCollectionView::beginDraggingSession(const ZKCollectionDraggingItem& item, const Event&) {
  // The press position inside the drag image keeps the image from jumping under the pointer: a
  // press at (250, 220) on a frame at (210, 200) gives (40, 20).
  const Point hotSpot{downPoint_.x - item.draggingFrame.origin.x, downPoint_.y - item.draggingFrame.origin.y};
  platform::beginDraggingSession(
      this, platform::Pasteboard::mimeDataWithPropertyList(ZKCollectionItemPasteboardType, item.propertyList),
      item.image, hotSpot, sourceOperationMaskForDraggingContext(DraggingContext::WithinApplication));
}

// Keys ------------------------------------------------------------------------

void ZKCollectionView::keyDown(const Event& e) {
  const char16_t c = e.characters().isEmpty() ? 0 : e.characters().at(0).unicode();
  // Without a delegate no key has an effect. moveSelection depends on this check, as it uses the
  // delegate without testing it again.
  if (!delegate_) return;
  switch (c) {
    case 127:
    case 8:
    case platform::FunctionKey::ForwardDelete: return delegate_->collectionViewDidRequestDelete(this);
    case 9: return delegate_->collectionViewDidRequestNextFirstResponder(this);
    case 27: return delegate_->collectionViewDidRequestBack(this);
    case 13:
    case 3: {
      const ZKCollectionIndexPaths selected = delegate_->selectedIndexPathsInCollectionView(this);
      if (!selected.empty()) delegate_->didDoubleClickedItemViewAtIndexPath(this, selected.front());
      return;
    }
    case platform::FunctionKey::UpArrow:
    case platform::FunctionKey::DownArrow:
    case platform::FunctionKey::LeftArrow:
    case platform::FunctionKey::RightArrow: return moveSelection(c);
    default: return;
  }
}

void ZKCollectionView::moveSelection(char16_t key) {
  const qint64 n = sectionCount();
  // The position {0, 0} is the fallback target below, so the first section must hold an item
  // before any key can move the selection.
  if (n == 0 || itemCount(0) == 0) return;
  const qint64 columns = numberOfColumns();
  auto count = [this](qint64 s) { return itemCount(s); };
  // Gives the number of items in the last row: 12 items in 5 columns leave 2, and 10 leave a
  // remainder of 0, which means a full row of 5. It is meant for sections that are not empty.
  auto lastRow = [&](qint64 s) {
    const qint64 r = count(s) % columns;
    return r == 0 ? columns : r;
  };
  // Empty sections are stepped over; none is ever the target.
  auto previous = [&](qint64 s) {
    for (qint64 t = s - 1; t >= 0; --t)
      if (count(t) > 0) return t;
    return qint64(-1);
  };
  auto next = [&](qint64 s) {
    for (qint64 t = s + 1; t < n; ++t)
      if (count(t) > 0) return t;
    return qint64(-1);
  };
  // A stale selected position (after a change of the sections) is held to
  // the nearest real one.
  auto valid = [&](IndexPath p) {
    if (p.section < 0 || p.section >= n || count(p.section) == 0) return IndexPath{0, 0};
    return IndexPath{p.section, std::clamp<qint64>(p.index, 0, count(p.section) - 1)};
  };
  const ZKCollectionIndexPaths current = delegate_->selectedIndexPathsInCollectionView(this);
  IndexPath target{0, 0};
  // With nothing selected, any arrow key selects the first item. Otherwise up and left start from
  // the front of the delegate's list, down and right from its back.
  if (!current.empty()) {
    const IndexPath first = valid(current.front()), last = valid(current.back());
    switch (key) {
      case platform::FunctionKey::UpArrow: {
        const qint64 s = first.section, i = first.index, t = previous(s);
        // Moves one row up, or into the same column of the previous section's last row. If that
        // section has 12 items in 5 columns, its last row holds items 10 and 11: column 1 leads to
        // 11, and column 3, which has no item there, also ends at 11.
        if (i >= columns) target = {s, i - columns};
        else if (t < 0) target = {0, 0};
        else if (i < lastRow(t)) target = {t, count(t) - lastRow(t) + i};
        else target = {t, count(t) - 1};
        break;
      }
      case platform::FunctionKey::DownArrow: {
        const qint64 s = last.section, i = last.index, c = count(s), t = next(s);
        // With 12 items in 5 columns, item 3 moves to 8. Item 8 has nothing below it but is not in
        // the last row, so it goes to item 11. Item 11, in column 1 of the last row, moves to item
        // 1 of the next section, or to that section's last item if it is shorter.
        if (i + columns < c) target = {s, i + columns};
        else if (t < 0) target = {s, c - 1};
        else if (i >= c - lastRow(s)) target = {t, std::min(i - (c - lastRow(s)), count(t) - 1)};
        else target = {s, c - 1};
        break;
      }
      case platform::FunctionKey::LeftArrow: {
        const qint64 s = first.section, i = first.index, t = previous(s);
        if (i > 0) target = {s, i - 1};
        else if (t >= 0) target = {t, count(t) - 1};
        else target = {0, 0};
        break;
      }
      // Handles the right arrow, the one key left of the four that keyDown passes on. It steps
      // through the items in order, continues in the next section that has items, and stays on the
      // last one at the end.
      default: {
        const qint64 s = last.section, i = last.index, t = next(s);
        if (i + 1 < count(s)) target = {s, i + 1};
        else if (t >= 0) target = {t, 0};
        else target = {s, count(s) - 1};
        break;
      }
    }
  }
  // Exactly the target stays selected: every other selected position is
  // reported, also those scrolled out, so that a later delete removes only
  // what the user sees selected.
  ZKCollectionIndexPaths selected, unselected;
  // At either end the target can be the item already selected; it is then not reported as newly
  // selected.
  bool targetWasSelected = false;
  for (const IndexPath& p : current) {
    if (p == target) targetWasSelected = true;
    else unselected.push_back(p);
  }
  for (ZKCollectionItemView* tile : visibleAllItemViews())
    if (tile->indexPath() != target) tile->setSelected(false);
  ZKCollectionItemView* tile = visibleItemViewWithIndexPath(target);
  if (!targetWasSelected) {
    selected.push_back(target);
    if (tile) tile->setSelected(true);
  }
  // A target that is partly visible does not cause scrolling.
  if (!itemRectAtIndexPath(target).intersects(documentVisibleRect())) scrollContentViewToIndexPath(target);
  report(unselected, selected);
}
