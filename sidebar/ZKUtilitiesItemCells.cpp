/*
 * Implements the table's row view, the base class of its cells, and the image, text, key-value and
 * button cells. Setters store a value in a subview and then rebuild the constraints at once or
 * mark them as outdated. The base class routes updateConstraints() to updatingConstraints(), where
 * each cell drops its installed list, checks that it has a usable size and installs a new list.
 * Selection takes another path: the row view recolours itself and tells a series cell in its first
 * column.
 */
#include "sidebar/ZKUtilitiesItemCells.h"

#include <cmath>
#include <limits>

#include "foundation/Additional.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKTextLabel.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Layer.h"
#include "sidebar/ZKUtilitiesSeriesItemTableCellView.h"

using platform::Color;
using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutConstraintList;
using platform::Rect;

// --- row view

ZKUtilitiesItemTableRowView::ZKUtilitiesItemTableRowView(const Rect& frame) : platform::TableRowView(frame) {
  // Comes first because updateSelectedOfCellViews() colours the layer.
  setWantsLayer(true);
  updateSelectedOfCellViews();
}

Color ZKUtilitiesItemTableRowView::selectionBlue() { return Additional::colorWithRGBA(0x1975F5FF); }
Color ZKUtilitiesItemTableRowView::selectionGrey() { return Additional::colorWithRGBA(0xCCCCCCFF); }

void ZKUtilitiesItemTableRowView::setSelected(bool selected) {
  // The base class must store the new state first, since the update below reads it back through
  // isSelected().
  platform::TableRowView::setSelected(selected);
  updateSelectedOfCellViews();
  setNeedsDisplay();
}

void ZKUtilitiesItemTableRowView::setEmphasized(bool emphasized) {
  platform::TableRowView::setEmphasized(emphasized);
  updateSelectedOfCellViews();
  setNeedsDisplay();
}

// Called after each change of selection or emphasis and once on construction, when there are no
// cells yet and only the layer is coloured.
void ZKUtilitiesItemTableRowView::updateSelectedOfCellViews() {
  // The cells are the row's subviews; the first is column 0.
  if (!subviews().empty())
    if (auto* series = dynamic_cast<ZKUtilitiesSeriesItemTableCellView*>(subviews().front()))
      series->setSelected(isSelected() && isEmphasized());
  if (!layer()) return;
  if (isSelected())
    layer()->setBackgroundColor(isEmphasized() ? selectionBlue() : selectionGrey());
  else
    layer()->setBackgroundColor(Color::clear());
}

// Paints the row's own background and then the selection over it, in the same colours the layer
// gets, so the two have to stay in step.
void ZKUtilitiesItemTableRowView::drawRect(const Rect&, platform::GraphicsContext& context) {
  context.setFillColor(rowBackgroundColor_);
  context.fillRect(bounds());
  if (isSelected()) {
    context.setFillColor(isEmphasized() ? selectionBlue() : selectionGrey());
    context.fillRect(bounds());
  }
}

// --- base

ZKUtilitiesItemTableCellView::ZKUtilitiesItemTableCellView(const Rect& frame) : platform::View(frame) {
  setWantsLayer(true);
  // Cells are placed by constraints; constraints derived from the autoresizing mask could conflict
  // with them.
  setTranslatesAutoresizingMaskIntoConstraints(false);
}

// Subclasses override updatingConstraints() rather than this method, so the platform's own step
// always runs first.
void ZKUtilitiesItemTableCellView::updateConstraints() {
  platform::View::updateConstraints();
  updatingConstraints();
}

// The base cell has no layout of its own. Overrides start with the same removal, because install()
// does not do it for them.
void ZKUtilitiesItemTableCellView::updatingConstraints() { removeInstalled(); }

// Takes off exactly the constraints that install() added last and leaves others on the view alone.
// A second call in a row does nothing.
void ZKUtilitiesItemTableCellView::removeInstalled() {
  if (!constraints_.empty()) removeConstraints(constraints_);
  constraints_.clear();
}

// Call removeInstalled() first: the assignment overwrites the stored list, and constraints still
// on the view could then no longer be removed through it.
void ZKUtilitiesItemTableCellView::install(LayoutConstraintList list) {
  constraints_ = std::move(list);
  addConstraints(constraints_);
}

// Parses each format string on its own and joins the results in order. Every name in a format must
// be in metrics or views.
LayoutConstraintList ZKUtilitiesItemTableCellView::formats(const QStringList& formats, const QVariantMap& metrics,
                                                           const platform::ViewsDictionary& views) {
  LayoutConstraintList out;
  for (const QString& f : formats) {
    LayoutConstraintList part = LayoutConstraint::constraintsWithVisualFormat(f, 0, metrics, views);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// Ties the view's centre to the cell's with multiplier 1 and offset 0. It refers to the cell, so
// it belongs in the list given to install().
LayoutConstraintList ZKUtilitiesItemTableCellView::centre(platform::View* view, LayoutAttribute attribute) {
  return {LayoutConstraint::constraintWithItem(view, attribute, platform::LayoutRelation::Equal, this, attribute, 1,
                                               0)};
}

double ZKUtilitiesItemTableCellView::measuredHeight(const QString& text, const platform::Font& font,
                                                   platform::Size size, unsigned options) {
  // Only a null text skips measuring; an empty one that is not null is still passed to the
  // platform.
  if (text.isNull()) return 0;
  platform::TextAttributes attributes;
  attributes.font = font;
  return platform::boundingRect(text, size, options, attributes).height();
}

double ZKUtilitiesItemTableCellView::lineHeight(const ZKTextLabel& label, unsigned options) {
  const QString text = label.stringValue();
  // An empty label is measured as "x", so it still reserves the height of a line in its font.
  return measuredHeight(text.isEmpty() ? QStringLiteral("x") : text, label.font(), {0, 0}, options);
}

// --- image view

void ZKUtilitiesImageView::setImage(const platform::Image& image) {
  // Null is compared besides the cache key, so going from no image to an image or back is noticed
  // in any case.
  if (image.qimage().cacheKey() == image_.qimage().cacheKey() && image.isNull() == image_.isNull()) return;
  image_ = image;
  setNeedsDisplay();
}

Rect ZKUtilitiesImageView::drawnRect() const {
  if (image_.isNull()) return {};
  const double vw = bounds().width(), vh = bounds().height();
  const double iw = image_.size().width, ih = image_.size().height;
  // Guards the divisions below: a view or image without area yields an empty rectangle, and
  // drawRect() then paints nothing.
  if (vw <= 0 || vh <= 0 || iw <= 0 || ih <= 0) return {};
  double w, h;
  // For an image of 300 by 200 in a view of 102 by 136 the ratios are 1.47 for height and 2.94 for
  // width, so the width decides: 102 by 68, placed at y = 34.
  if (ih / vh > iw / vw) {
    h = vh;
    w = iw * vh / ih;
  } else {
    w = vw;
    h = ih * vw / iw;
  }
  // Rounds down to whole points, so with an odd remainder the image sits half a point off centre:
  // 5 points to spare give an offset of 2.
  const double x = std::floor(float((vw - w) * 0.5f)), y = std::floor(float((vh - h) * 0.5f));
  return {x, y, w, h};
}

void ZKUtilitiesImageView::drawRect(const Rect&, platform::GraphicsContext& context) {
  const Rect r = drawnRect();
  if (r.isEmpty()) return;
  context.drawImage(r, image_);
}

// --- image cell

ZKUtilitiesImageItemTableCellView::ZKUtilitiesImageItemTableCellView(const Rect& frame)
    : ZKUtilitiesItemTableCellView(frame) {
  auto thumbnail = std::make_unique<ZKUtilitiesImageView>();
  thumbnail->setTranslatesAutoresizingMaskIntoConstraints(false);
  // Needed before the three layer settings that follow.
  thumbnail->setWantsLayer(true);
  thumbnail->layer()->setBackgroundColor(Color::white(1));
  thumbnail->layer()->setBorderColor(Color::lightGray());
  thumbnail->layer()->setBorderWidth(1);
  thumbnailView_ = addSubview(std::move(thumbnail));

  auto button = std::make_unique<ZKButton>();
  button->setTranslatesAutoresizingMaskIntoConstraints(false);
  button->setFrameType(0);
  // Matches the initial allowsButtonAction_ of false. setAllowsButtonAction() returns early on an
  // equal value, so a visible button here would stay visible after a call with false.
  button->setHidden(true);
  button->setTarget(this);
  button->setAction(platform::Selector("buttonSelected:"));
  button_ = addSubview(std::move(button));
  // Registered under the name used in setAction() above; the two strings must stay equal.
  registerAction("buttonSelected:", &ZKUtilitiesImageItemTableCellView::buttonSelected);
}

const platform::Image& ZKUtilitiesImageItemTableCellView::thumbnail() const { return thumbnailView_->image(); }

void ZKUtilitiesImageItemTableCellView::setThumbnail(const platform::Image& image) {
  const platform::Image& shown = thumbnailView_->image();
  // The reference points at the view's current image, so the comparison has to come before
  // setImage().
  if (image.isNull() == shown.isNull() && image.qimage().cacheKey() == shown.qimage().cacheKey()) return;
  thumbnailView_->setImage(image);
  // White box and border serve as a placeholder and disappear as soon as there is an image.
  thumbnailView_->layer()->setBackgroundColor(image.isNull() ? Color::white(1) : Color::clear());
  thumbnailView_->layer()->setBorderWidth(image.isNull() ? 1 : 0);
}

void ZKUtilitiesImageItemTableCellView::setAllowsButtonAction(bool allows) {
  if (allows == allowsButtonAction_) return;
  allowsButtonAction_ = allows;
  button_->setHidden(!allows);
  // Only marks the constraints as outdated; the button's visibility has changed at once, its size
  // follows in the next pass.
  setNeedsUpdateConstraints(true);
}

void ZKUtilitiesImageItemTableCellView::buttonSelected(QObject*) {
  platform::Responder* t = target_.get();
  // The receiver gets this cell as sender, which lets it tell which row was pressed.
  if (t && action_ && t->respondsToSelector(*action_)) t->performAction(*action_, this);
}

void ZKUtilitiesImageItemTableCellView::updatingConstraints() {
  removeInstalled();
  // Before the first layout the height is 0 and the image height would be negative, so the cell
  // waits for a later pass.
  if (bounds().height() == 0) return;
  const ZKEdgeInsets insets = padding();
  const double imageHeight = bounds().height() - insets.left - insets.right;
  const QVariantMap metrics{{"imageWidth", imageHeight * 0.75},
                            {"imageHeight", imageHeight},
                            {"top", insets.top},
                            {"bottom", insets.bottom}};
  const platform::ViewsDictionary views{{"thumbnailView", thumbnailView_}, {"button", button_}};
  QStringList list{"H:[thumbnailView(==imageWidth)]", "V:[thumbnailView(==imageHeight)]"};
  if (allowsButtonAction_) list << "H:[button(==imageWidth)]" << "V:[button(==imageHeight)]";
  LayoutConstraintList all = formats(list, metrics, views);
  append(all, centre(thumbnailView_, LayoutAttribute::CenterX));
  append(all, centre(button_, LayoutAttribute::CenterX));
  append(all, centre(thumbnailView_, LayoutAttribute::CenterY));
  append(all, centre(button_, LayoutAttribute::CenterY));
  install(std::move(all));
}

// --- text cell

static ZKTextLabel* addLabel(platform::View* into, const platform::Font& font, const Color& color,
                             platform::TextAlignment alignment, platform::LineBreakMode mode, bool wraps) {
  auto label = std::make_unique<ZKTextLabel>();
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  label->setFont(font);
  label->setTextColor(color);
  label->setAlignment(alignment);
  label->setLineBreakMode(mode);
  label->setWraps(wraps);
  // The parent view takes ownership; the returned pointer is only for access and is valid as long
  // as the label stays in the parent.
  return into->addSubview(std::move(label));
}

ZKUtilitiesTextItemTableCellView::ZKUtilitiesTextItemTableCellView(const Rect& frame)
    : ZKUtilitiesItemTableCellView(frame) {
  // A single centred line that is cut with an ellipsis at the end when it is too long.
  textLabel_ = addLabel(this, platform::Font::systemFont(11), Color::black(), platform::TextAlignment::Center,
                        platform::LineBreakMode::TruncatingTail, false);
}

QString ZKUtilitiesTextItemTableCellView::text() const { return textLabel_->stringValue(); }

void ZKUtilitiesTextItemTableCellView::setText(const QString& text) {
  if (text == textLabel_->stringValue()) return;
  textLabel_->setStringValue(text);
  // Rebuilds the constraints right away instead of marking them as outdated, as the key-value cell
  // does.
  updateConstraints();
}

void ZKUtilitiesTextItemTableCellView::updatingConstraints() {
  removeInstalled();
  if (bounds().width() == 0) return;
  LayoutConstraintList all = formats({"H:|[textLabel]|"}, {}, {{"textLabel", textLabel_}});
  append(all, centre(textLabel_, LayoutAttribute::CenterY));
  install(std::move(all));
}

// --- key-value cell

ZKUtilitiesKeyValueItemTableCellView::ZKUtilitiesKeyValueItemTableCellView(const Rect& frame)
    : ZKUtilitiesItemTableCellView(frame) {
  // The title wraps and can make the row taller, whereas the value beside it stays on one line and
  // is truncated. Only the title therefore enters heightWithTitle().
  titleLabel_ = addLabel(this, titleFont(), Color::darkGray(), platform::TextAlignment::Right,
                         platform::LineBreakMode::WordWrapping, true);
  textLabel_ = addLabel(this, platform::Font::systemFont(11), Color::black(), platform::TextAlignment::Left,
                        platform::LineBreakMode::TruncatingTail, false);
}

QString ZKUtilitiesKeyValueItemTableCellView::title() const { return titleLabel_->stringValue(); }
QString ZKUtilitiesKeyValueItemTableCellView::text() const { return textLabel_->stringValue(); }

void ZKUtilitiesKeyValueItemTableCellView::setTitle(const QString& title) {
  if (title == titleLabel_->stringValue()) return;
  titleLabel_->setStringValue(title);
  setNeedsUpdateConstraints(true);
}

void ZKUtilitiesKeyValueItemTableCellView::setText(const QString& text) {
  if (text == textLabel_->stringValue()) return;
  textLabel_->setStringValue(text);
  setNeedsUpdateConstraints(true);
}

void ZKUtilitiesKeyValueItemTableCellView::setCenterX(double centerX) {
  if (centerX == centerX_) return;
  centerX_ = centerX;
  setNeedsUpdateConstraints(true);
}

// Clears both texts and the column position. With centerX_ at 0 the next pass installs no
// constraints, so a reused cell needs setCenterX() again before its labels are laid out.
void ZKUtilitiesKeyValueItemTableCellView::prepareForReuse() {
  setTitle(QString());
  setText(QString());
  setCenterX(0);
}

// Gives the height for a title wrapped at leftWidth plus the vertical insets, but never less than
// the standard row height. To match the layout, leftWidth should be the title's width there,
// centerX - 8.
double ZKUtilitiesKeyValueItemTableCellView::heightWithTitle(const QString& title, double leftWidth) {
  const ZKEdgeInsets insets = padding();
  // Unbounded height: the platform's truncation counts the lines that fit
  // into a finite height, which the largest double overflows.
  const double measured = measuredHeight(
      title, titleFont(), {leftWidth, std::numeric_limits<double>::infinity()},
      platform::StringDrawingUsesLineFragmentOrigin | platform::StringDrawingTruncatesLastVisibleLine);
  return std::max(height(), insets.top + insets.bottom + measured);
}

void ZKUtilitiesKeyValueItemTableCellView::updatingConstraints() {
  removeInstalled();
  // A centerX_ below 8 would make the title's width negative. At exactly 8 the title gets no width
  // and the value starts at 8.
  if (bounds().width() == 0 || centerX_ < 8) return;
  LayoutConstraintList all =
      formats({"H:|[titleLabel(==leftWidth)]-(margin)-[textLabel]|"}, {{"margin", 8}, {"leftWidth", centerX_ - 8}},
              {{"titleLabel", titleLabel_}, {"textLabel", textLabel_}});
  append(all, centre(titleLabel_, LayoutAttribute::CenterY));
  append(all, centre(textLabel_, LayoutAttribute::CenterY));
  install(std::move(all));
}

// --- button cell

ZKUtilitiesButtonTableCellView::ZKUtilitiesButtonTableCellView(const Rect& frame)
    : ZKUtilitiesItemTableCellView(frame) {
  // The same 85 by 24 is repeated in the constraints below, which set the size once they are
  // installed; change both places together.
  auto button = std::make_unique<ZKButton>(Rect{0, 0, 85, 24});
  button->setTranslatesAutoresizingMaskIntoConstraints(false);
  button->setFrameType(2);
  button->setBackgroundColor(Additional::colorWithRGBA(0x00000033));
  button_ = addSubview(std::move(button));
}

QString ZKUtilitiesButtonTableCellView::title() const { return button_->title(); }
void ZKUtilitiesButtonTableCellView::setTitle(const QString& title) {
  // The button is the only store for title, target and selector, so the setters compare with its
  // current value and skip the call when nothing changes.
  if (title != button_->title()) button_->setTitle(title);
}
platform::Responder* ZKUtilitiesButtonTableCellView::target() const { return button_->target(); }
void ZKUtilitiesButtonTableCellView::setTarget(platform::Responder* target) {
  if (target != button_->target()) button_->setTarget(target);
}
std::optional<platform::Selector> ZKUtilitiesButtonTableCellView::selector() const { return button_->action(); }
// An empty optional is a valid value and clears the button's action.
void ZKUtilitiesButtonTableCellView::setSelector(std::optional<platform::Selector> selector) {
  if (selector != button_->action()) button_->setAction(std::move(selector));
}

void ZKUtilitiesButtonTableCellView::updatingConstraints() {
  removeInstalled();
  // With no width yet the cell stays without constraints; the old ones were removed above.
  if (bounds().width() == 0) return;
  // The size is fixed whatever the title, so a long title does not widen the button.
  LayoutConstraintList all = formats({"H:[button(==85)]", "V:[button(==24)]"}, {}, {{"button", button_}});
  append(all, centre(button_, LayoutAttribute::CenterX));
  append(all, centre(button_, LayoutAttribute::CenterY));
  install(std::move(all));
}
