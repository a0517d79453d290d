#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {

// Posted by a clip view (object: the clip view) whose bounds origin moved,
// when it posts bounds changes.
inline const QString ViewBoundsDidChangeNotification = QStringLiteral("NSViewBoundsDidChangeNotification");
inline const QString ViewFrameDidChangeNotification = QStringLiteral("NSViewFrameDidChangeNotification");

// The view through which a scroll view shows part of its document view. The
// document view sits in it at its own frame; scrolling moves the bounds.
class ClipView : public View {
  Q_OBJECT
 public:
  explicit ClipView(const Rect& frame = {});
  ~ClipView() override;

  View* documentView() const { return documentView_; }
  void setDocumentView(std::unique_ptr<View> view);
  // Flipped exactly when the document view is.
  bool isFlipped() const override;

  // The document's visible part, in the document view's coordinates.
  Rect documentVisibleRect() const;
  // Moves the bounds origin, kept inside the document.
  void scrollToPoint(Point point);
  Point constrainBoundsOrigin(Point proposed) const;

  bool postsBoundsChangedNotifications() const { return postsBounds_; }
  void setPostsBoundsChangedNotifications(bool v) { postsBounds_ = v; }

  void setFrame(const Rect& frame) override;
  void willRemoveSubview(View* subview) override;

 private:
  View* documentView_ = nullptr;
  bool postsBounds_ = true;
};

// A clip view with optional scrollers around a document view.
class ScrollView : public View {
  Q_OBJECT
 public:
  explicit ScrollView(const Rect& frame = {});
  ~ScrollView() override;

  ClipView* contentView() const { return clip_; }
  View* documentView() const { return clip_->documentView(); }
  void setDocumentView(std::unique_ptr<View> view) { clip_->setDocumentView(std::move(view)); }
  Rect documentVisibleRect() const { return clip_->documentVisibleRect(); }
  Size contentSize() const { return clip_->frame().size; }

  bool hasVerticalScroller() const { return hasVertical_; }
  void setHasVerticalScroller(bool v) { hasVertical_ = v; }
  bool hasHorizontalScroller() const { return hasHorizontal_; }
  void setHasHorizontalScroller(bool v) { hasHorizontal_ = v; }
  bool autohidesScrollers() const { return autohides_; }
  void setAutohidesScrollers(bool v) { autohides_ = v; }
  // Whether a scroller shows: wanted, and with autohiding only while the
  // document is larger than the visible part. Overlay scrollers take no room.
  bool isVerticalScrollerVisible() const;
  bool isHorizontalScrollerVisible() const;

  // Lines scrolled per wheel step.
  double lineScroll() const { return lineScroll_; }
  void setLineScroll(double v) { lineScroll_ = v; }

  void setFrame(const Rect& frame) override;
  void scrollWheel(const Event& e) override;
  void tile();

 private:
  ClipView* clip_ = nullptr;
  bool hasVertical_ = false;
  bool hasHorizontal_ = false;
  bool autohides_ = false;
  double lineScroll_ = 10;
};

// Scrolls the clip views around `view` so that `rect` (in the view's
// coordinates) comes into sight; answers whether anything moved.
bool scrollRectToVisible(View& view, const Rect& rect);
// The nearest clip view around the view, or null.
ClipView* enclosingClipView(const View& view);

}  // namespace platform
