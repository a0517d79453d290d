#include "platform/ui/Toolbar.h"

#include <algorithm>
#include <numeric>

#include "platform/ui/Menu.h"
#include "platform/ui/View.h"

namespace platform {

ToolbarItem::~ToolbarItem() = default;

void ToolbarItem::setView(std::unique_ptr<View> view) { view_ = std::move(view); }

double ToolbarItem::preferredWidth() const {
  if (isFlexibleSpace()) return 0;
  if (identifier_ == ToolbarSpaceItemIdentifier) return 32;
  if (maxSize_.width > 0) return maxSize_.width;
  if (view_) return view_->frame().width();
  return 32;
}

double ToolbarItem::minimumWidth() const {
  if (isFlexibleSpace()) return 0;
  if (minSize_.width > 0) return std::min(minSize_.width, preferredWidth());
  return preferredWidth();
}

void Toolbar::setDelegate(ToolbarDelegate* delegate) {
  delegate_ = delegate;
  items_.clear();
  if (!delegate_) return layout();
  for (const QString& identifier : delegate_->toolbarDefaultItemIdentifiers(this))
    insertItemWithItemIdentifier(identifier, qint64(items_.size()));
}

void Toolbar::insertItemWithItemIdentifier(const QString& identifier, qint64 index) {
  std::shared_ptr<ToolbarItem> item;
  if (identifier == ToolbarFlexibleSpaceItemIdentifier || identifier == ToolbarSpaceItemIdentifier)
    item = std::make_shared<ToolbarItem>(identifier);
  else if (delegate_)
    item = delegate_->itemForItemIdentifier(this, identifier, true);
  // An identifier the delegate does not know still takes a place, empty.
  if (!item) item = std::make_shared<ToolbarItem>(identifier);
  index = std::clamp<qint64>(index, 0, qint64(items_.size()));
  if (delegate_) delegate_->toolbarWillAddItem(this, item.get());
  items_.insert(items_.begin() + index, item);
  layout();
}

void Toolbar::removeItemAtIndex(qint64 index) {
  if (index < 0 || index >= qint64(items_.size())) return;
  std::shared_ptr<ToolbarItem> item = items_[size_t(index)];
  items_.erase(items_.begin() + index);
  layout();
  if (delegate_) delegate_->toolbarDidRemoveItem(this, item.get());
}

void Toolbar::setWidth(double width) {
  width_ = width;
  layout();
}

void Toolbar::layout() {
  layoutItems();
  if (changed_) {
    auto handler = changed_;  // the handler may replace itself
    handler();
  }
}

void Toolbar::layoutItems() {
  const size_t n = items_.size();
  overflow_.assign(n, false);
  frames_.assign(n, Rect{});
  if (n == 0) return;
  auto needed = [&](bool withChevron) {
    double total = 2 * kMargin + (withChevron ? kOverflowWidth + kSpacing : 0);
    size_t shown = 0;
    for (size_t i = 0; i < n; ++i)
      if (!overflow_[i]) {
        total += items_[i]->minimumWidth();
        ++shown;
      }
    if (shown > 1) total += kSpacing * double(shown - 1);
    return total;
  };
  // Overflow order: lowest priority first, the later item among equals.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (items_[a]->visibilityPriority() != items_[b]->visibilityPriority())
      return items_[a]->visibilityPriority() < items_[b]->visibilityPriority();
    return a > b;
  });
  bool anyOverflow = false;
  for (size_t k = 0; k < n && needed(anyOverflow) > width_; ++k) {
    if (items_[order[k]]->isFlexibleSpace()) continue;
    overflow_[order[k]] = true;
    anyOverflow = true;
  }
  // Share what is left: items grow to their preferred width, then the
  // flexible spaces take the rest.
  double spare = std::max(0.0, width_ - needed(anyOverflow));
  std::vector<double> widths(n, 0);
  size_t flexible = 0;
  for (size_t i = 0; i < n; ++i) {
    if (overflow_[i]) continue;
    widths[i] = items_[i]->minimumWidth();
    const double grow = std::min(spare, items_[i]->preferredWidth() - widths[i]);
    widths[i] += grow;
    spare -= grow;
    if (items_[i]->isFlexibleSpace()) ++flexible;
  }
  double x = kMargin;
  const double h = height();
  for (size_t i = 0; i < n; ++i) {
    if (overflow_[i]) continue;
    if (items_[i]->isFlexibleSpace() && flexible) widths[i] += spare / double(flexible);
    const double itemHeight = items_[i]->view() ? items_[i]->view()->frame().height() : 24;
    frames_[i] = {x, (h - itemHeight) / 2, widths[i], itemHeight};
    x += widths[i] + kSpacing;
  }
}

std::vector<std::shared_ptr<ToolbarItem>> Toolbar::visibleItems() const {
  std::vector<std::shared_ptr<ToolbarItem>> shown;
  for (size_t i = 0; i < items_.size(); ++i)
    if (!overflow_[i]) shown.push_back(items_[i]);
  return shown;
}

bool Toolbar::isVisibleItemForIdentifier(const QString& identifier) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (!overflow_[i] && items_[i]->itemIdentifier() == identifier) return true;
  return false;
}

std::vector<std::shared_ptr<MenuItem>> Toolbar::overflowMenuItems() const {
  std::vector<std::shared_ptr<MenuItem>> entries;
  for (size_t i = 0; i < items_.size(); ++i)
    if (overflow_[i] && items_[i]->menuFormRepresentation()) entries.push_back(items_[i]->menuFormRepresentation());
  return entries;
}

Rect Toolbar::frameOfItem(const ToolbarItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return frames_[i];
  return {};
}

}  // namespace platform
