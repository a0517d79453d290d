/*
 * Declares a view whose texts and picture live in its subviews, so title, location and image are
 * read back from them and not from copies. The owner sets a target and an action, and the action
 * gets the tile itself as sender. Frame changes lead to updateConstraints, and changes of the
 * highlight to updateHighlighted.
 */
#pragma once

#include <QString>
#include <optional>

#include "platform/graphics/Image.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

class ZKScrollLabel;
class ZKTextLabel;
namespace platform {
class ImageView;
}

// The "Recent Book" tile at the foot of the folders sidebar: heading, cover,
// title and reading location. A click that stays inside asks the target to
// open the book.
class ZKRecentBookView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKRecentBookView(const platform::Rect& frame = {});

  const QString& bookID() const { return bookID_; }
  // Only stored; it changes nothing that the tile displays.
  void setBookID(const QString& bookID) { bookID_ = bookID; }
  platform::Responder* target() const { return target_.get(); }
  void setTarget(platform::Responder* target) { target_ = target; }
  const std::optional<platform::Selector>& action() const { return action_; }
  void setAction(std::optional<platform::Selector> action) { action_ = std::move(action); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);

  platform::Image image() const;
  void setImage(const platform::Image& image);
  QString title() const;
  void setTitle(const QString& title);
  QString location() const;
  void setLocation(const QString& location);

  ZKTextLabel* sectionTitleLabel() const { return sectionTitleLabel_; }
  platform::ImageView* imageView() const { return imageView_; }
  ZKScrollLabel* titleLabel() const { return titleLabel_; }
  ZKTextLabel* locationLabel() const { return locationLabel_; }
  platform::View* highlightedView() const { return highlightedView_; }
  const platform::LayoutConstraintList& constraints() const { return constraints_; }

  void setFrame(const platform::Rect& frame) override;
  void updateConstraints() override;
  // Measures the image view's current frame, so it relies on the layout having been done.
  void updateHighlighted();
  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;

 private:
  bool isInside(const platform::Event& e) const;

  QString bookID_;
  platform::ResponderRef target_;
  // When empty, a completed click only clears the highlight.
  std::optional<platform::Selector> action_;
  bool highlighted_ = false;
  // The subview pointers do not own: the view tree does. The constructor sets them once and they
  // are not replaced.
  ZKTextLabel* sectionTitleLabel_ = nullptr;
  platform::ImageView* imageView_ = nullptr;
  ZKScrollLabel* titleLabel_ = nullptr;
  ZKTextLabel* locationLabel_ = nullptr;
  platform::View* highlightedView_ = nullptr;
  // The set installed by the last updateConstraints, kept so that the next pass can remove exactly
  // those.
  platform::LayoutConstraintList constraints_;
};
