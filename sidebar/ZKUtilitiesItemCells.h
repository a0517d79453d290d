#pragma once

#include <QString>
#include <optional>

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

class ZKButton;
class ZKTextLabel;

// The rows of the book-information pane. Each cell lays out its subviews
// with constraints it rebuilds itself (`updatingConstraints`), replacing the
// set it installed last.

struct ZKEdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
};

// Paints a row's background and its selection.
class ZKUtilitiesItemTableRowView : public platform::TableRowView {
  Q_OBJECT
 public:
  explicit ZKUtilitiesItemTableRowView(const platform::Rect& frame = {});

  const platform::Color& rowBackgroundColor() const { return rowBackgroundColor_; }
  void setRowBackgroundColor(const platform::Color& color) { rowBackgroundColor_ = color; setNeedsDisplay(); }

  void setSelected(bool selected) override;
  void setEmphasized(bool emphasized) override;
  void updateSelectedOfCellViews();
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

  static platform::Color selectionBlue();
  static platform::Color selectionGrey();

 private:
  platform::Color rowBackgroundColor_ = platform::Color::clear();
};

// An empty gap closing a section.
class ZKSpaceItemTableCellView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKSpaceItemTableCellView(const platform::Rect& frame = {}) : platform::View(frame) {}
  static double height() { return 12; }
};

// The base of the item cells: layer-backed, constraints rebuilt on update.
class ZKUtilitiesItemTableCellView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKUtilitiesItemTableCellView(const platform::Rect& frame = {});

  static double height() { return 24; }
  const platform::LayoutConstraintList& installedConstraints() const { return constraints_; }

  void updateConstraints() override;
  // Removes the last set and builds a fresh one.
  virtual void updatingConstraints();

 protected:
  // Replaces the installed set by `list`.
  void install(platform::LayoutConstraintList list);
  void removeInstalled();
  // Visual formats over `views` with `metrics`.
  static platform::LayoutConstraintList formats(const QStringList& formats, const QVariantMap& metrics,
                                                const platform::ViewsDictionary& views);
  platform::LayoutConstraintList centre(platform::View* view, platform::LayoutAttribute attribute);
  static void append(platform::LayoutConstraintList& to, const platform::LayoutConstraintList& more) {
    to.insert(to.end(), more.begin(), more.end());
  }
  // The measured height of `text` in `font` (0 for a null text).
  static double measuredHeight(const QString& text, const platform::Font& font, platform::Size size,
                               unsigned options);
  // One line of the label's text; an empty one is measured as "x".
  static double lineHeight(const ZKTextLabel& label, unsigned options);

  platform::LayoutConstraintList constraints_;
};

// Draws an image scaled to fit, centred on whole points.
class ZKUtilitiesImageView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKUtilitiesImageView(const platform::Rect& frame = {}) : platform::View(frame) {}

  const platform::Image& image() const { return image_; }
  void setImage(const platform::Image& image);
  // Where the image is drawn; empty without an image.
  platform::Rect drawnRect() const;
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

 private:
  platform::Image image_;
};

// The cover, optionally a button.
class ZKUtilitiesImageItemTableCellView : public ZKUtilitiesItemTableCellView {
  Q_OBJECT
 public:
  explicit ZKUtilitiesImageItemTableCellView(const platform::Rect& frame = {});

  ZKUtilitiesImageView* thumbnailView() const { return thumbnailView_; }
  ZKButton* button() const { return button_; }

  const platform::Image& thumbnail() const;
  void setThumbnail(const platform::Image& image);
  bool allowsButtonAction() const { return allowsButtonAction_; }
  void setAllowsButtonAction(bool allows);
  platform::Responder* target() const { return target_.get(); }
  void setTarget(platform::Responder* target) { target_ = target; }
  const std::optional<platform::Selector>& action() const { return action_; }
  void setAction(std::optional<platform::Selector> action) { action_ = std::move(action); }

  static ZKEdgeInsets padding() { return {12, 12, 12, 12}; }
  static double height() { return 160; }
  static double imageWidth() { return (160 - padding().left - padding().right) * 0.25 * 3; }

  void updatingConstraints() override;
  void buttonSelected(QObject* sender);

 private:
  ZKUtilitiesImageView* thumbnailView_ = nullptr;
  ZKButton* button_ = nullptr;
  bool allowsButtonAction_ = false;
  platform::ResponderRef target_;
  std::optional<platform::Selector> action_;
};

// One centred line.
class ZKUtilitiesTextItemTableCellView : public ZKUtilitiesItemTableCellView {
  Q_OBJECT
 public:
  explicit ZKUtilitiesTextItemTableCellView(const platform::Rect& frame = {});

  ZKTextLabel* textLabel() const { return textLabel_; }
  QString text() const;
  void setText(const QString& text);
  void prepareForReuse() { setText(QString()); }

  void updatingConstraints() override;

 private:
  ZKTextLabel* textLabel_ = nullptr;
};

// A title column and a value column that begins at `centerX`.
class ZKUtilitiesKeyValueItemTableCellView : public ZKUtilitiesItemTableCellView {
  Q_OBJECT
 public:
  explicit ZKUtilitiesKeyValueItemTableCellView(const platform::Rect& frame = {});

  ZKTextLabel* titleLabel() const { return titleLabel_; }
  ZKTextLabel* textLabel() const { return textLabel_; }
  QString title() const;
  void setTitle(const QString& title);
  QString text() const;
  void setText(const QString& text);
  double centerX() const { return centerX_; }
  void setCenterX(double centerX);
  void prepareForReuse();

  static platform::Font titleFont() { return platform::Font::systemFont(11); }
  static ZKEdgeInsets padding() { return {2, 8, 2, 8}; }
  // The height a row needs for `title` in a title column `leftWidth` wide.
  static double heightWithTitle(const QString& title, double leftWidth);

  void updatingConstraints() override;

 private:
  ZKTextLabel* titleLabel_ = nullptr;
  ZKTextLabel* textLabel_ = nullptr;
  double centerX_ = 0;
};

// A centred push button.
class ZKUtilitiesButtonTableCellView : public ZKUtilitiesItemTableCellView {
  Q_OBJECT
 public:
  explicit ZKUtilitiesButtonTableCellView(const platform::Rect& frame = {});

  ZKButton* button() const { return button_; }
  QString title() const;
  void setTitle(const QString& title);
  platform::Responder* target() const;
  void setTarget(platform::Responder* target);
  std::optional<platform::Selector> selector() const;
  void setSelector(std::optional<platform::Selector> selector);

  void updatingConstraints() override;

 private:
  ZKButton* button_ = nullptr;
};
