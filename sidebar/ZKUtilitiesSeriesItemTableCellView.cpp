/*
 * Shows one book of a series as a row with cover, title, status and up to two buttons chosen by
 * the type. setType() decides which buttons are visible and marks the layout stale, and
 * updatingConstraints() then places the buttons for that type. Clicks arrive at the cell's own
 * registered actions, which send() forwards to an outside target. setThumbnailImageURL() asks the
 * download manager for the cover, and a notification matched by book id delivers the file. Colours
 * depend on type and selection together, and TypeShown keeps its highlight when the row is
 * deselected.
 */
#include "sidebar/ZKUtilitiesSeriesItemTableCellView.h"

#include <QFile>
#include <QUrl>

#include "downloads/ZKNDownloadManager.h"
#include "foundation/Additional.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKTextLabel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Text.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "sidebar/ZKUtilitiesKeys.h"

using Additional::colorWithRGBA;
using platform::Color;
using platform::LayoutAttribute;
using platform::LayoutConstraintList;

namespace {

// The look and action of one button. title is a reference, which works because it is bound to the
// program-long constants in zkutilities; a temporary string would leave it dangling.
struct ButtonStyle {
  const QString& title;
  qint64 frameType;
  Color color;
  Color background;
  const char* action;
};

ButtonStyle downloadStyle() {
  return {zkutilities::kDownload, 2, colorWithRGBA(0x009900FF), colorWithRGBA(0x00990033), "downloadButtonSelected:"};
}
ButtonStyle openStyle() { return {zkutilities::kOpen, 2, Color::gray(), colorWithRGBA(0x00000033), "openButtonSelected:"}; }
ButtonStyle purchaseStyle() {
  return {zkutilities::kPurchase, 3, colorWithRGBA(0xFFFFFFFF), colorWithRGBA(0x00A2FFFF), "purchaseButtonSelected:"};
}
ButtonStyle tryStyle() { return {zkutilities::kTry, 2, Color::gray(), colorWithRGBA(0x00000033), "tryButtonSelected:"}; }

void restyle(ZKButton* button, const ButtonStyle& style) {
  button->setColor(style.color);
  button->setBackgroundColor(style.background);
}

}  // namespace

ZKUtilitiesSeriesItemTableCellView::ZKUtilitiesSeriesItemTableCellView(const platform::Rect& frame)
    : ZKUtilitiesItemTableCellView(frame) {
  auto icon = std::make_unique<platform::ImageView>();
  icon->setTranslatesAutoresizingMaskIntoConstraints(false);
  icon->setWantsLayer(true);
  iconView_ = addSubview(std::move(icon));
  restyleIcon();

  auto label = [this](const platform::Font& font, const Color& color, platform::LineBreakMode mode) {
    auto l = std::make_unique<ZKTextLabel>();
    l->setTranslatesAutoresizingMaskIntoConstraints(false);
    l->setFont(font);
    l->setTextColor(color);
    l->setAlignment(platform::TextAlignment::Left);
    l->setLineBreakMode(mode);
    l->setWraps(false);
    return addSubview(std::move(l));
  };
  titleLabel_ = label(platform::Font::boldSystemFont(11), Color::calibratedWhite(0.3),
                      platform::LineBreakMode::TruncatingMiddle);
  statusLabel_ = label(platform::Font::systemFont(11), Color::gray(), platform::LineBreakMode::TruncatingTail);

  // Each button starts hidden until setType() reveals it. The cell makes itself the target, so
  // clicks pass through send() first.
  auto button = [this](const ButtonStyle& style, platform::Size size) {
    auto b = std::make_unique<ZKButton>(platform::Rect{{0, 0}, size});
    b->setTranslatesAutoresizingMaskIntoConstraints(false);
    b->setFrameType(style.frameType);
    b->setTitle(zkutilities::localized(style.title));
    restyle(b.get(), style);
    b->setTarget(this);
    b->setAction(platform::Selector(style.action));
    b->setHidden(true);
    return addSubview(std::move(b));
  };
  downloadButton_ = button(downloadStyle(), fullButtonSize());
  openButton_ = button(openStyle(), fullButtonSize());
  purchaseButton_ = button(purchaseStyle(), halfButtonSize());
  tryButton_ = button(tryStyle(), halfButtonSize());
  // The lambdas read the selector members at click time, so these may be set or changed after
  // construction.
  registerAction("downloadButtonSelected:", [this](QObject*) { send(donwloadSelector); });
  registerAction("openButtonSelected:", [this](QObject*) { send(openSelector); });
  registerAction("purchaseButtonSelected:", [this](QObject*) { send(purchaseSelector); });
  registerAction("tryButtonSelected:", [this](QObject*) { send(trySelector); });

  platform::NotificationCenter::defaultCenter().addObserver(
      this, ZKNDownloadManagerThumbnailDidFinishNotification, nullptr,
      [this](const platform::Notification& n) { downloadManagerDidFinishDownloadThumbnail(n); });
}

// The observer's lambda holds this, so a notification posted after the cell is gone would
// otherwise call into a destroyed object.
ZKUtilitiesSeriesItemTableCellView::~ZKUtilitiesSeriesItemTableCellView() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Drops the click when there is no target, the selector is unset or the target does not respond to
// it. The cell passes itself as sender, so the target can tell the rows apart.
void ZKUtilitiesSeriesItemTableCellView::send(const std::optional<platform::Selector>& selector) {
  platform::Responder* t = target_.get();
  if (t && selector && t->respondsToSelector(*selector)) t->performAction(*selector, this);
}

// Deselecting a cell of TypeShown leaves its highlight, and the change to TypeNone then clears it.
// For a cell already at TypeNone setType() returns at once, and setSelected() has done the work.
void ZKUtilitiesSeriesItemTableCellView::prepareToReuse() {
  setSelected(false);
  setType(TypeNone);
}

void ZKUtilitiesSeriesItemTableCellView::setType(qint64 type) {
  if (type == type_) return;
  // Stored before the colours change, because unhighlightContents() reads type_ and would return
  // early while it still held TypeShown.
  type_ = type;
  if (type == TypeShown) {
    highlightContents();
    highlightBackground();
  } else if (type == TypeNone || (type >= TypePurchase && type <= TypeOpen)) {
    unhighlightContents();
    unhighlightBackground();
  }
  // The range tests rely on the numeric order of the type constants, so a new type has to be
  // placed with them in mind. The purchase button serves two types: alone for TypePurchase, beside
  // the try button for TypeTryAndPurchase.
  if (type >= TypeNone && type <= TypeOpen) {
    downloadButton_->setHidden(type != TypeDownload);
    openButton_->setHidden(type != TypeOpen);
    purchaseButton_->setHidden(type != TypePurchase && type != TypeTryAndPurchase);
    tryButton_->setHidden(type != TypeTryAndPurchase);
  }
  setNeedsUpdateConstraints(true);
}

void ZKUtilitiesSeriesItemTableCellView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  if (selected)
    highlightContents();
  else
    unhighlightContents();
}

void ZKUtilitiesSeriesItemTableCellView::highlightContents() {
  titleLabel_->setTextColor(Color::white(1));
  statusLabel_->setTextColor(Color::white(1));
  for (ZKButton* b : {downloadButton_, openButton_, tryButton_}) {
    b->setColor(Color::white(1));
    b->setBackgroundColor(colorWithRGBA(0xFFFFFF33));
  }
  purchaseButton_->setColor(Color::gray());
  purchaseButton_->setBackgroundColor(colorWithRGBA(0xFFFFFFFF));
}

void ZKUtilitiesSeriesItemTableCellView::unhighlightContents() {
  // The shown book stays highlighted when its row is deselected.
  if (type_ == TypeShown) return;
  titleLabel_->setTextColor(Color::calibratedWhite(0.3));
  statusLabel_->setTextColor(Color::gray());
  restyle(downloadButton_, downloadStyle());
  restyle(openButton_, openStyle());
  restyle(purchaseButton_, purchaseStyle());
  restyle(tryButton_, tryStyle());
}

// The same blue as the row's emphasized selection, but on the cell's own layer, so it does not
// depend on the row being selected.
void ZKUtilitiesSeriesItemTableCellView::highlightBackground() {
  layer()->setBackgroundColor(colorWithRGBA(0x1975F5FF));
}

void ZKUtilitiesSeriesItemTableCellView::unhighlightBackground() { layer()->setBackgroundColor(Color::clear()); }

const platform::Image& ZKUtilitiesSeriesItemTableCellView::thumbnailImage() const { return iconView_->image(); }

void ZKUtilitiesSeriesItemTableCellView::setThumbnailImage(const platform::Image& image) {
  const platform::Image& shown = iconView_->image();
  // Images with the same cache key share their contents, so setting the image already shown does
  // nothing. The same picture decoded twice has two keys and counts as new.
  if (image.isNull() == shown.isNull() && image.qimage().cacheKey() == shown.qimage().cacheKey()) return;
  iconView_->setImage(image);
  restyleIcon();
}

void ZKUtilitiesSeriesItemTableCellView::restyleIcon() {
  // Without an image the icon is a white box with a grey outline; with one, both vanish. The
  // current image decides, so this has to run after setImage().
  const bool empty = iconView_->image().isNull();
  iconView_->layer()->setBackgroundColor(empty ? Color::white(1) : Color::clear());
  iconView_->layer()->setBorderColor(Color::lightGray());
  iconView_->layer()->setBorderWidth(empty ? 1 : 0);
}

void ZKUtilitiesSeriesItemTableCellView::setThumbnailImageURL(const QString& url) {
  // QString treats null and empty as equal, so nullness is compared as well.
  if (url == thumbnailImageURL_ && url.isNull() == thumbnailImageURL_.isNull()) return;
  thumbnailImageURL_ = url;
  if (url.isNull()) return;
  // Cleared first, so the old cover is not shown for the new url. The request carries bookID_,
  // which has to be set before the url because the finished notification is matched by it.
  setThumbnailImage(platform::Image());
  if (auto manager = ZKNDownloadManager::sharedManager()) manager->addThumbnailDownload(bookID_, QUrl(url));
}

void ZKUtilitiesSeriesItemTableCellView::downloadManagerDidFinishDownloadThumbnail(const platform::Notification& n) {
  const QString bookID = n.userInfo.value(QStringLiteral("bookID")).toString();
  const QVariant path = n.userInfo.value(QStringLiteral("path"));
  // Notifications for other books arrive here too, so the id decides. One without a path is
  // ignored and the current image stays.
  if (!path.isValid() || path.isNull() || bookID != bookID_) return;
  QFile file(path.toString());
  QByteArray data;
  if (file.open(QIODevice::ReadOnly)) data = file.readAll();
  setThumbnailImage(platform::Image::fromData(data));
}

void ZKUtilitiesSeriesItemTableCellView::updatingConstraints() {
  removeInstalled();
  // With a height of 0 the image height below would come out negative as soon as there is padding.
  if (bounds().width() == 0 || bounds().height() == 0) return;
  const ZKEdgeInsets insets = padding();
  const double imageHeight = bounds().height() - insets.top - insets.bottom;
  // Every type but TypeShown keeps the button column free, TypeNone included, so title and status
  // end before it.
  const double right = insets.right + (type_ != TypeShown ? fullButtonSize().width : 0);
  // The cover is 3:4, so an image height of 48 gives a width of 36. An empty title or status still
  // gets a line's height, which keeps the layout steady when the text arrives.
  QVariantMap metrics{{"marginWidth", 8},
                      {"marginHeight", 2},
                      {"top", insets.top},
                      {"bottom", insets.bottom},
                      {"left", insets.left},
                      {"right", right},
                      {"imageWidth", imageHeight * 0.25 * 3},
                      {"imageHeight", imageHeight},
                      {"titleHeight", lineHeight(*titleLabel_, 0)},
                      {"statusHeight", lineHeight(*statusLabel_, 0)}};
  const platform::ViewsDictionary views{{"iconView", iconView_},
                                        {"titleLabel", titleLabel_},
                                        {"statusLabel", statusLabel_},
                                        {"downloadButton", downloadButton_},
                                        {"openButton", openButton_},
                                        {"purchaseButton", purchaseButton_},
                                        {"tryButton", tryButton_}};
  LayoutConstraintList all = formats({"H:|-(left)-[iconView(==imageWidth)]-(marginWidth)-[titleLabel]-(right)-|",
                                      "H:|-(left)-[iconView(==imageWidth)]-(marginWidth)-[statusLabel]-(right)-|",
                                      "V:|-(top)-[titleLabel(==titleHeight)]-(marginHeight)-[statusLabel(=="
                                      "statusHeight)]",
                                      "V:|-(top)-[iconView(==imageHeight)]"},
                                     metrics, views);
  auto add = [&all](const LayoutConstraintList& more) { append(all, more); };
  if (type_ != TypeShown) {
    // margin is what the full width leaves between two half buttons, so a pair fills the same
    // column as a single one: widths of 80 and 38 would give 80 - 76 = 4.
    const QVariantMap buttons{{"right", insets.right},
                              {"fullButtonWidth", fullButtonSize().width},
                              {"fullButtonHeight", fullButtonSize().height},
                              {"halfButtonWidth", halfButtonSize().width},
                              {"halfButtonHeight", halfButtonSize().height},
                              {"margin", fullButtonSize().width - 2 * halfButtonSize().width}};
    // Places one full-size button at the right edge. The name has to be a key of views, because it
    // is written into the format string.
    auto single = [&](ZKButton* button, const QString& name) {
      add(centre(button, LayoutAttribute::CenterY));
      add(formats({QStringLiteral("H:[%1(==fullButtonWidth)]-(right)-|").arg(name),
                   QStringLiteral("V:[%1(==fullButtonHeight)]").arg(name)},
                  buttons, views));
    };
    switch (type_) {
      case TypePurchase: single(purchaseButton_, QStringLiteral("purchaseButton")); break;
      case TypeDownload: single(downloadButton_, QStringLiteral("downloadButton")); break;
      case TypeOpen: single(openButton_, QStringLiteral("openButton")); break;
      case TypeTryAndPurchase:
        add(centre(tryButton_, LayoutAttribute::CenterY));
        add(centre(purchaseButton_, LayoutAttribute::CenterY));
        add(formats({"H:[tryButton(==halfButtonWidth)]-(margin)-[purchaseButton(==halfButtonWidth)]-(right)-|",
                     "V:[tryButton(==halfButtonHeight)]", "V:[purchaseButton(==halfButtonHeight)]"},
                    buttons, views));
        break;
      // TypeNone ends up here: no button gets constraints, in line with setType(), which hides all
      // four.
      default: break;
    }
  }
  install(std::move(all));
}
