#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Geometry.h"

namespace platform {

class MenuItem;
class Toolbar;
class View;

inline const QString ToolbarFlexibleSpaceItemIdentifier = QStringLiteral("NSToolbarFlexibleSpaceItem");
inline const QString ToolbarSpaceItemIdentifier = QStringLiteral("NSToolbarSpaceItem");

namespace ToolbarItemVisibilityPriority {
inline constexpr qint64 Low = -1000;
inline constexpr qint64 Standard = 0;
inline constexpr qint64 High = 1000;
inline constexpr qint64 User = 2000;
}  // namespace ToolbarItemVisibilityPriority

enum class ToolbarDisplayMode { Default = 0, IconAndLabel = 1, IconOnly = 2, LabelOnly = 3 };
enum class ToolbarSizeMode { Default = 0, Regular = 1, Small = 2 };

// One entry of a toolbar: a custom view (kept by the item until the toolbar
// shows it) or an image button, with the menu entry it becomes when it
// overflows.
class ToolbarItem {
 public:
  explicit ToolbarItem(QString identifier) : identifier_(std::move(identifier)) {}
  ~ToolbarItem();
  const QString& itemIdentifier() const { return identifier_; }
  const QString& label() const { return label_; }
  void setLabel(const QString& l) { label_ = l; }
  const QString& toolTip() const { return toolTip_; }
  void setToolTip(const QString& t) { toolTip_ = t; }
  View* view() const { return view_.get(); }
  void setView(std::unique_ptr<View> view);
  // Width limits; without them the view's frame width is used.
  Size minSize() const { return minSize_; }
  void setMinSize(Size s) { minSize_ = s; }
  Size maxSize() const { return maxSize_; }
  void setMaxSize(Size s) { maxSize_ = s; }
  qint64 visibilityPriority() const { return priority_; }
  void setVisibilityPriority(qint64 p) { priority_ = p; }
  const std::shared_ptr<MenuItem>& menuFormRepresentation() const { return menuForm_; }
  void setMenuFormRepresentation(std::shared_ptr<MenuItem> item) { menuForm_ = std::move(item); }
  qint64 tag() const { return tag_; }
  void setTag(qint64 t) { tag_ = t; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool isFlexibleSpace() const { return identifier_ == ToolbarFlexibleSpaceItemIdentifier; }

  // The width the item wants and the least it takes.
  double preferredWidth() const;
  double minimumWidth() const;

 private:
  QString identifier_, label_, toolTip_;
  std::unique_ptr<View> view_;
  Size minSize_{}, maxSize_{};
  qint64 priority_ = ToolbarItemVisibilityPriority::Standard;
  std::shared_ptr<MenuItem> menuForm_;
  qint64 tag_ = 0;
  bool enabled_ = true;
};

class ToolbarDelegate {
 public:
  virtual ~ToolbarDelegate() = default;
  // A new item for the identifier; null for an identifier it does not know.
  virtual std::shared_ptr<ToolbarItem> itemForItemIdentifier(Toolbar* toolbar, const QString& identifier,
                                                             bool willBeInserted) = 0;
  virtual QStringList toolbarDefaultItemIdentifiers(Toolbar* toolbar) = 0;
  virtual QStringList toolbarAllowedItemIdentifiers(Toolbar* toolbar) { return toolbarDefaultItemIdentifiers(toolbar); }
  virtual void toolbarWillAddItem(Toolbar*, ToolbarItem*) {}
  virtual void toolbarDidRemoveItem(Toolbar*, ToolbarItem*) {}
};

// The items of a window's toolbar, in order, and which of them fit: items
// are laid out left to right; when the width is too small, those of the
// lowest visibility priority (the later one among equals) move to the
// overflow menu first.
class Toolbar {
 public:
  explicit Toolbar(QString identifier) : identifier_(std::move(identifier)) {}
  const QString& identifier() const { return identifier_; }

  // Setting the delegate fills the toolbar with its default items.
  void setDelegate(ToolbarDelegate* delegate);
  ToolbarDelegate* delegate() const { return delegate_; }

  const std::vector<std::shared_ptr<ToolbarItem>>& items() const { return items_; }
  // Items that are not in the overflow menu, in order.
  std::vector<std::shared_ptr<ToolbarItem>> visibleItems() const;
  bool isVisibleItemForIdentifier(const QString& identifier) const;
  // The overflowing items' menu entries, in order.
  std::vector<std::shared_ptr<MenuItem>> overflowMenuItems() const;

  // Asks the delegate for an item; an index outside 0...count is clamped.
  void insertItemWithItemIdentifier(const QString& identifier, qint64 index);
  void removeItemAtIndex(qint64 index);

  ToolbarDisplayMode displayMode() const { return displayMode_; }
  void setDisplayMode(ToolbarDisplayMode m) { displayMode_ = m; }
  ToolbarSizeMode sizeMode() const { return sizeMode_; }
  void setSizeMode(ToolbarSizeMode m) { sizeMode_ = m; layout(); }
  bool allowsUserCustomization() const { return false; }
  bool isVisible() const { return visible_; }
  void setVisible(bool v) {
    visible_ = v;
    layout();
  }
  // Told after every change of items, sizes or visibility (the window that
  // shows the bar); one handler at a time.
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

  // The width the items share (the window's); lays them out again.
  void setWidth(double width);
  double width() const { return width_; }
  // Height of the bar: 32 points small, 38 regular, icons only.
  double height() const { return sizeMode_ == ToolbarSizeMode::Small ? 32 : 38; }
  // Where a visible item sits, in the bar's coordinates (y up); zero rect
  // for an item that overflowed.
  Rect frameOfItem(const ToolbarItem* item) const;

  // Gap between items and the bar's side margins.
  static constexpr double kSpacing = 8;
  static constexpr double kMargin = 8;
  // Width of the overflow chevron, taken only when something overflows.
  static constexpr double kOverflowWidth = 20;

 private:
  void layout();
  void layoutItems();

  QString identifier_;
  ToolbarDelegate* delegate_ = nullptr;
  std::vector<std::shared_ptr<ToolbarItem>> items_;
  std::vector<bool> overflow_;
  std::vector<Rect> frames_;
  ToolbarDisplayMode displayMode_ = ToolbarDisplayMode::Default;
  ToolbarSizeMode sizeMode_ = ToolbarSizeMode::Default;
  bool visible_ = true;
  double width_ = 0;
  std::function<void()> changed_;
};

}  // namespace platform
