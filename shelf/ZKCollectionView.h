#pragma once

#include <QMap>
#include <QMimeData>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/ScrollView.h"
#include "shelf/ZKCollectionIndexPath.h"
#include "shelf/ZKCollectionItemView.h"
#include "shelf/ZKCollectionSectionHeaderView.h"

class ZKCollectionView;

inline const QString ZKCollectionViewWillBecomeFirstResponderNotification =
    QStringLiteral("ZKCollectionViewWillBecomeFirstResponderNotification");
inline const QString ZKCollectionViewWillResignFirstResponderNotification =
    QStringLiteral("ZKCollectionViewWillResignFirstResponderNotification");

// The pasteboard type of dragged tiles; the property list is {"items": [{
// "section", "index", "bookID"}, ...]}. The sidebar accepts it as a drop.
inline const QString ZKCollectionItemPasteboardType = QStringLiteral("zkreader.shelf.collection-item");

using ZKCollectionIndexPaths = std::vector<ZKCollectionIndexPath>;

// One dragged tile as a drop target reads it back.
struct ZKCollectionDraggedItem {
  ZKCollectionIndexPath indexPath;
  QString bookID;
  friend bool operator==(const ZKCollectionDraggedItem&, const ZKCollectionDraggedItem&) = default;
};

// The dragged tiles of a drop, read as outside input: none unless the data
// carries the collection-item type with an "items" list; an entry without a
// non-negative whole "section" and "index" and a non-empty text "bookID" is
// left out.
std::vector<ZKCollectionDraggedItem> ZKCollectionDraggedItemsFromPasteboard(const QMimeData* data);

// Answers what the grid shows. An unanswered question counts as 0 or none.
class ZKCollectionViewDataSource {
 public:
  virtual ~ZKCollectionViewDataSource() = default;
  virtual qint64 numberOfSectionsInCollectionView(ZKCollectionView*) { return 0; }
  virtual qint64 numberOfItemsInSection(ZKCollectionView*, qint64) { return 0; }
  virtual bool existObjectAtIndexPath(ZKCollectionView*, ZKCollectionIndexPath) { return false; }
  virtual QString bookIDAtIndexPath(ZKCollectionView*, ZKCollectionIndexPath) { return {}; }
  // A new configured tile; the grid owns it from then on.
  virtual std::unique_ptr<ZKCollectionItemView> itemViewAtIndexPath(ZKCollectionView*,
                                                                                ZKCollectionIndexPath) {
    return nullptr;
  }
  // A new header, or none for a section without one.
  virtual std::unique_ptr<ZKCollectionSectionHeaderView> sectionHeaderViewInSection(ZKCollectionView*,
                                                                                                  qint64) {
    return nullptr;
  }
};

// Owns the selection and receives the user's requests. Unanswered queries
// count as 0, NO or none; unanswered notices are dropped.
class ZKCollectionViewDelegate {
 public:
  virtual ~ZKCollectionViewDelegate() = default;
  virtual bool shouldSelectItemViewAtIndexPath(ZKCollectionView*, ZKCollectionIndexPath) { return false; }
  virtual qint64 numberOfSelectedBooksInCollectionView(ZKCollectionView*) { return 0; }
  // In position order.
  virtual ZKCollectionIndexPaths selectedIndexPathsInCollectionView(ZKCollectionView*) { return {}; }
  virtual void collectionViewDidDeselectAllItemViews(ZKCollectionView*) {}
  virtual void didSelectItemViewsAtIndexPaths(ZKCollectionView*, const ZKCollectionIndexPaths&) {}
  virtual void didDeselectItemViewsAtIndexPaths(ZKCollectionView*, const ZKCollectionIndexPaths&) {}
  virtual void willDisplaySectionHeaderView(ZKCollectionView*, ZKCollectionSectionHeaderView*, qint64) {}
  virtual void willDisplayItemView(ZKCollectionView*, ZKCollectionItemView*, ZKCollectionIndexPath) {}
  virtual void collectionViewDidChangeFrameOfContentView(ZKCollectionView*) {}
  virtual void didDoubleClickedItemViewAtIndexPath(ZKCollectionView*, ZKCollectionIndexPath) {}
  virtual void collectionViewDidRequestNextFirstResponder(ZKCollectionView*) {}
  virtual void collectionViewDidRequestBack(ZKCollectionView*) {}
  virtual void collectionViewDidRequestDelete(ZKCollectionView*) {}
};

// The flipped document view of the grid: tiles, headers and the rubber band.
class ZKCollectionContentView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKCollectionContentView(ZKCollectionView* owner) : owner_(owner) {}
  bool isFlipped() const override { return true; }
  void setFrame(const platform::Rect& frame) override;

 private:
  ZKCollectionView* owner_;
};

// What a drag of the selection carries and shows.
struct ZKCollectionDraggingItem {
  QVariantMap propertyList;  // {"items": [...]}
  platform::Image image;
  platform::Rect draggingFrame;  // in the collection view's coordinates, y from the top
};

// The grid: tiles in sections as covers (type 0), list rows (1) or spines
// (2), sized by one scale factor. Only the tiles whose rectangles meet the
// visible area exist; tiles scrolled out are handed to entering positions.
// Reload, relayout and scroll refreshes are deferred to the constraint pass,
// at most one per pass.
class ZKCollectionView : public platform::ScrollView {
  Q_OBJECT
 public:
  enum class DraggingContext { WithinApplication, OutsideApplication };

  explicit ZKCollectionView(const platform::Rect& frame = {});
  ~ZKCollectionView() override;

  // Not owned.
  ZKCollectionViewDataSource* dataSource() const { return dataSource_; }
  void setDataSource(ZKCollectionViewDataSource* dataSource) { dataSource_ = dataSource; }
  ZKCollectionViewDelegate* delegate() const { return delegate_; }
  void setDelegate(ZKCollectionViewDelegate* delegate) { delegate_ = delegate; }

  qint64 type() const { return type_; }
  void setType(qint64 type);
  double scale() const { return scale_; }
  void setScale(double scale);
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; }
  platform::EdgeInsets padding() const { return padding_; }
  void setPadding(platform::EdgeInsets padding) { padding_ = padding; }
  ZKCollectionContentView* collectionContentView() const { return contentView_; }
  platform::View* selectionView() const { return selectionView_; }
  const std::vector<double>& sectionHeights() const { return sectionHeights_; }
  ZKCollectionIndexPath lastSelectedIndexPath() const { return lastSelectedIndexPath_; }
  bool shouldReload() const { return shouldReload_; }
  bool shouldLayout() const { return shouldLayout_; }
  bool shouldScroll() const { return shouldScroll_; }

  // Deferred work.
  void reloadContents();
  void reloadContents(bool now);
  void cancelReloadContents() { shouldReload_ = false; }
  void layoutContents();
  void cancelLayoutContents() { shouldLayout_ = false; }
  void scrollContents();
  void cancelScrollContents() { shouldScroll_ = false; }
  void reloadContentAtIndexPath(ZKCollectionIndexPath indexPath);

  void selectItemAtIndexPath(ZKCollectionIndexPath indexPath);
  void deselectAll();
  void selectAll();
  void scrollContentViewToSection(qint64 section);
  void scrollContentViewToIndexPath(ZKCollectionIndexPath indexPath);
  void scrollRectToVisibleAfterDelay(const platform::Rect& rect, double seconds);
  void cancelScrollRectToVisible();
  bool hasPendingScrollRectToVisible() const { return pendingScroll_.has_value(); }

  // Points in the collection view's coordinates with y from the top.
  ZKCollectionIndexPath indexPathAtPoint(platform::Point point) const;
  ZKCollectionItemView* itemViewAtPoint(platform::Point point) const;

  // Geometry, in content-view coordinates (y down).
  platform::Size itemSize() const;
  platform::EdgeInsets margins() const;
  double contentWidth() const;
  platform::Size sectionHeaderSize() const;
  qint64 numberOfColumns() const;
  double contentHeight();
  platform::Rect itemRectAtIndexPath(ZKCollectionIndexPath indexPath) const;
  platform::Rect sectionRectInSection(qint64 section) const;
  platform::Rect sectionHeaderRectInSection(qint64 section) const;

  ZKCollectionItemView* dequeueItemViewAtIndexPath(ZKCollectionIndexPath indexPath) const;
  ZKCollectionSectionHeaderView* dequeueSectionHeaderViewInSection(qint64 section) const;
  std::vector<ZKCollectionItemView*> visibleAllItemViews() const;
  // Drops every tile view (a grid that is put away).
  void clearContentViews();
  std::vector<ZKCollectionItemView*> visibleItemViewInSection(qint64 section) const;
  static ZKCollectionItemView* visibleItemViewAtIndex(qint64 index, std::vector<ZKCollectionItemView*>& views);
  ZKCollectionItemView* visibleItemViewWithIndexPath(ZKCollectionIndexPath indexPath) const;

  // The passes themselves (run at once).
  void reloadContentViews();
  void layoutContentViews();
  void scrollContentViews();
  void updateType();
  void updateFrame();
  // The tile pass; `recycleAll` hands every existing tile out again.
  void updateContentViews(bool recycleAll = false);

  // The drag of the selection from the tile under the press.
  std::optional<ZKCollectionDraggingItem> draggingItem();
  quint64 sourceOperationMaskForDraggingContext(DraggingContext context) const;

  bool acceptsFirstResponder() const override { return true; }
  bool acceptsFirstMouse(const platform::Event*) const override { return true; }
  bool isFirstResponder() const;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  void setFrame(const platform::Rect& frame) override;
  void updateConstraints() override;
  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;
  void rightMouseDown(const platform::Event& e) override;
  void rightMouseUp(const platform::Event& e) override;
  void keyDown(const platform::Event& e) override;

  // Tiles made by the data source, for measuring recycling.
  qint64 createdItemViewCount() const { return createdItemViews_; }

 protected:
  // Starts the platform's drag session; a test replaces it.
  virtual void beginDraggingSession(const ZKCollectionDraggingItem& item, const platform::Event& e);
  // Shows the context menu for a Control-click.
  virtual void popUpContextMenu(const platform::Event& e);

 private:
  friend class ZKCollectionContentView;
  void contentViewFrameDidChange();
  platform::Point pointFromTop(const platform::Event& e) const;
  platform::Point contentPoint(const platform::Event& e) const;
  qint64 itemCount(qint64 section) const;
  qint64 sectionCount() const;
  void resetSectionHeights();
  void storeSectionTops();
  float sectionTop(qint64 section) const;
  void removeSelectionView();
  void moveSelection(char16_t key);
  void report(const ZKCollectionIndexPaths& unselected, const ZKCollectionIndexPaths& selected);
  void startDrag(const platform::Event& e);
  static bool hasNoPoint(platform::Point p);

  ZKCollectionViewDataSource* dataSource_ = nullptr;
  ZKCollectionViewDelegate* delegate_ = nullptr;
  qint64 type_ = 0;
  double scale_ = 1.0;
  double sectionHeaderHeight_ = 24.0;
  platform::EdgeInsets padding_{0, 0, 0, 48};
  ZKCollectionContentView* contentView_ = nullptr;
  platform::View* selectionView_ = nullptr;  // owned by the content view while shown
  std::unique_ptr<platform::View> selectionViewHolder_;
  std::map<qint64, ZKCollectionSectionHeaderView*> sectionHeaderViews_;
  std::vector<std::unique_ptr<ZKCollectionSectionHeaderView>> hiddenHeaders_;
  std::vector<double> sectionHeights_;
  std::vector<float> sectionTops_;  // running sums of the heights; one more entry than sections
  std::optional<platform::Rect> pendingScroll_;
  qint64 pendingScrollTicket_ = 0;
  bool shouldReload_ = true, shouldLayout_ = false, shouldScroll_ = false;
  platform::Point downPoint_{9223372036854775808.0, 9223372036854775808.0};
  platform::Point downPointInContentView_{9223372036854775808.0, 9223372036854775808.0};
  ZKCollectionIndexPath lastSelectedIndexPath_;
  double collectionContentViewWidth_ = 0;
  qint64 createdItemViews_ = 0;
  bool dragStarted_ = false;
  platform::NotificationObserver clipObserver_;
};
