// The reader's toolbar: its items and buttons, the items that come and go
// with the book and the page, and the docked utilities pane.

#include <QFileInfo>
#include <QPointer>
#include <limits>

#include "foundation/ZKButton.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKImageReaderDefaults.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "library/ZKNBook.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace {

const QString kFontSize = QStringLiteral("FontSize");
const QString kBookmark = QStringLiteral("Bookmark");
const QString kReadEnd = QStringLiteral("ReadEnd");
constexpr double kPaneWidth = 280;

platform::Image picture(const QString& name) {
  const QString path = name.isEmpty() ? QString() : platform::Bundle::mainBundle().pathForResource(name, QStringLiteral("png"));
  return path.isNull() ? platform::Image() : platform::Image::fromFile(path);
}

// Layout pictures by the view's layout; the tooltip names the layout the toggle goes to.
struct LayoutLook {
  const char* image;
  const char* tooltip;
};
constexpr LayoutLook kLayoutLooks[] = {{"Layout_Page_Portrait", "Tooltip Page Layout 2Step"},
                                       {"Layout_Page_Portrait_Large", "Tooltip Page Layout Single CW"},
                                       {"Layout_Page_Landscape_Right", "Tooltip Page Layout Single CCW"},
                                       {"Layout_Page_Landscape_Left", "Tooltip Page Layout Double"},
                                       {"Layout_Pages", "Tooltip Page Layout Single"}};

// Shows the controller's page slider in the toolbar without owning it: the
// slider leaves before the holder goes, whichever of the two goes first.
class SliderHolder : public platform::View {
 public:
  SliderHolder(const platform::Rect& frame, ZKBookPageSlider* slider) : View(frame), slider_(slider) {
    if (slider->superview()) slider->removeFromSuperview().release();
    slider->setFrame(bounds());
    slider->setAutoresizingMask(platform::AutoresizingMask::WidthSizable);
    addSubview(slider);
  }
  ~SliderHolder() override {
    if (slider_ && slider_->superview() == this) slider_->removeFromSuperview().release();
  }

 private:
  QPointer<ZKBookPageSlider> slider_;
};

}  // namespace

bool ZKBookWindowController::isZknpreBook() const {
  return book_ && QFileInfo(book_->fileName()).suffix().compare(QStringLiteral("zknpre"), Qt::CaseInsensitive) == 0;
}

void ZKBookWindowController::prepareToolbarItems() {
  const QString id = book_ && !book_->bookID().isEmpty() ? book_->bookID() : QStringLiteral("bookWindowToolbar");
  auto toolbar = std::make_shared<platform::Toolbar>(id);
  toolbar->setSizeMode(platform::ToolbarSizeMode::Small);
  toolbar->setDisplayMode(platform::ToolbarDisplayMode::IconOnly);
  window()->setToolbar(toolbar);
  // The items come with the delegate, which answers only its window's toolbar.
  toolbar->setDelegate(this);
}

QStringList ZKBookWindowController::toolbarDefaultItemIdentifiers(platform::Toolbar* toolbar) {
  if (!window() || toolbar != window()->toolbar().get()) return {};
  // "FontSize" stands before "Jump", where the later insertions put it too.
  QStringList ids = {"AutoPlay", "Return", "Layout", "Scale"};
  if (isZknpreBook()) ids << kFontSize;
  ids << "Jump" << "Zoom" << "Tag" << (isOkuzukeVisible() ? kReadEnd : kBookmark) << "PageSlider" << "Expose" << "Utilities";
  return ids;
}

std::shared_ptr<platform::ToolbarItem> ZKBookWindowController::itemForItemIdentifier(platform::Toolbar* toolbar,
                                                                                    const QString& identifier,
                                                                                    bool) {
  if (!window() || toolbar != window()->toolbar().get()) return nullptr;
  auto item = std::make_shared<platform::ToolbarItem>(identifier);
  if (identifier == QLatin1String("PageSlider")) {
    item->setView(std::make_unique<SliderHolder>(platform::Rect{0, 0, pageSlider_->frame().size.width, 20},
                                                 pageSlider_.get()));
    item->setMinSize({100, 20});
    item->setMaxSize({std::numeric_limits<double>::max(), 20});
    return item;
  }
  struct Look {
    const char* id;
    QString image, selected, enabled;
    const char* action;
    QString tooltip;
  };
  const bool left = bookView_->leftStitch();
  const quint64 layout = bookView_->pageLayout();
  const LayoutLook* look = layout < std::size(kLayoutLooks) ? &kLayoutLooks[layout] : nullptr;
  const Look looks[] = {
      {"AutoPlay", left ? "Play" : "Play_Reverse", left ? "Play_Selected" : "Play_Reverse_Selected", {}, "toggleAuto:", "Tooltip Auto"},
      {"Return", "Return", {}, "Return_Selected", "returnLinkJump:", "Tooltip Return Link Page"},
      {"Layout", look ? look->image : "", {}, {}, "togglePageLayout:", look ? look->tooltip : ""},
      {"Scale", "Scale", {}, {}, "showScale:", "Tooltip Scale"},
      {"Jump", "Jump", {}, {}, "showJump:", "Tooltip Jump"},
      {"FontSize", "FontSize", {}, {}, "showFontSize:", "Tooltip Font Size"},
      {"Zoom", "Zoom", "Zoom_Selected", {}, "toggleLoupe:", "Tooltip Scale"},
      {"Tag", "Tag", {}, {}, "toggleMarker:", "Tooltip Tag"},
      {"Bookmark", "Bookmark", {}, {}, "toggleBookmark:", "Tooltip Bookmark"},
      {"ReadEnd", "ReadEnd", {}, {}, "toggleReadEnd:", "Tooltip ReadEnd"},
      {"Expose", "Expose", {}, {}, "exposeButtonSelected:", "Tooltip Expose"},
      {"Utilities", "Inspector", "Inspector_Selected", {}, "toggleInspector:", "Toolbar Sidebar"},
  };
  for (const Look& l : looks) {
    if (identifier != QLatin1String(l.id)) continue;
    auto button = std::make_unique<ZKButton>(platform::Rect{0, 0, 37, 24});
    button->setFrameType(1);
    button->setImage(picture(l.image));
    if (!l.selected.isEmpty()) button->setSelectedImage(picture(l.selected));
    if (!l.enabled.isEmpty()) button->setEnabledImage(picture(l.enabled));
    button->setTarget(this);
    button->setAction(platform::Selector(l.action));
    button->setToolTip(platform::Bundle::mainBundle().localizedStringForKey(l.tooltip, QStringLiteral("")));
    item->setView(std::move(button));
    break;
  }
  if (auto* button = dynamic_cast<ZKButton*>(item->view())) {
    const ZKDocument* document = bookDocument();
    if (identifier == QLatin1String("Return")) button->setEnable(document && document->linkJumps());
    else if (identifier == QLatin1String("Zoom")) button->setSelected(loupe_);
    else if (identifier == QLatin1String("Tag")) button->setEnable(!bookView_->isNavigating());
    else if (identifier == kBookmark)
      button->setEnable(index_ != 0 && !bookView_->isNavigating() && !isOkuzukeVisible());
    else if (identifier == kReadEnd) button->setEnable(isOkuzukeVisible());
    else if (identifier == QLatin1String("Expose")) button->setSelected(false);
    else if (identifier == QLatin1String("Utilities")) button->setSelected(visibleInspector_);
  }
  return item;
}

qint64 ZKBookWindowController::toolbarIndexOf(const QString& identifier) {
  const platform::Toolbar* toolbar = window() ? window()->toolbar().get() : nullptr;
  if (!toolbar) return -1;
  const auto& items = toolbar->items();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->itemIdentifier() == identifier) return qint64(i);
  return -1;
}

ZKButton* ZKBookWindowController::toolbarButton(const QString& identifier) {
  const qint64 i = toolbarIndexOf(identifier);
  return i < 0 ? nullptr : dynamic_cast<ZKButton*>(window()->toolbar()->items()[size_t(i)]->view());
}

void ZKBookWindowController::insertToolbarItem(const QString& identifier, const QString& anchor, qint64 offset) {
  if (toolbarIndexOf(identifier) >= 0) return;
  const qint64 at = toolbarIndexOf(anchor);
  if (at < 0) return;
  window()->toolbar()->insertItemWithItemIdentifier(identifier, at + offset);
}

void ZKBookWindowController::removeToolbarItem(const QString& identifier) {
  if (const qint64 i = toolbarIndexOf(identifier); i >= 0) window()->toolbar()->removeItemAtIndex(i);
}

void ZKBookWindowController::updateToolbarItems() {
  if (!window() || !window()->toolbar()) return;
  if (isZknpreBook()) insertToolbarItem(kFontSize, QStringLiteral("Jump"), 0);
  else removeToolbarItem(kFontSize);
  if (isOkuzukeVisible()) {
    insertToolbarItem(kReadEnd, QStringLiteral("Tag"), 1);
    removeToolbarItem(kBookmark);
    return;
  }
  insertToolbarItem(kBookmark, QStringLiteral("Tag"), 1);
  removeToolbarItem(kReadEnd);
  if (ZKButton* bookmark = bookmarkButton()) bookmark->setEnable(index_ != 0 && !bookView_->isNavigating());
}

void ZKBookWindowController::updateLayoutButton() {
  ZKButton* button = layoutButton();
  const quint64 layout = bookView_->pageLayout();
  if (!button || layout >= std::size(kLayoutLooks)) return;
  button->setImage(picture(QString::fromLatin1(kLayoutLooks[layout].image)));
  button->setToolTip(
      platform::Bundle::mainBundle().localizedStringForKey(QString::fromLatin1(kLayoutLooks[layout].tooltip), QStringLiteral("")));
}

void ZKBookWindowController::updateAutoplayButton() {
  if (ZKButton* button = autoplayButton()) {
    // The pictures follow the binding side, known once the book is read.
    const bool left = bookView_->leftStitch();
    button->setImage(picture(left ? QStringLiteral("Play") : QStringLiteral("Play_Reverse")));
    button->setSelectedImage(picture(left ? QStringLiteral("Play_Selected") : QStringLiteral("Play_Reverse_Selected")));
    button->setSelected(autoTimer_ != nullptr);
    button->setEnable(!bookView_->isNavigating());
  }
}

void ZKBookWindowController::setVisibleInspector(bool visible) {
  if (visible != visibleInspector_) {
    visibleInspector_ = visible;
    platform::UserDefaults::standardUserDefaults().setBool(visible, ZKViewerUtilitiesVisibleKey);
  }
  updateVisibleInspector();
}

void ZKBookWindowController::updateVisibleInspector() {
  if (ZKButton* button = utilitiesButton()) button->setSelected(visibleInspector_);
  if (!utilitiesViewController_) return;
  platform::View* pane = utilitiesViewController_->view();
  platform::View* content = contentView();
  if (!pane || !content) return;
  if (!visibleInspector_) {
    // The pane keeps its view.
    if (pane->superview() == content) pane->removeFromSuperview().release();
  } else if (pane->superview() != content) {
    const platform::Rect bounds = content->bounds();
    pane->setFrame({bounds.size.width - kPaneWidth, 0, kPaneWidth, bounds.size.height});
    pane->setAutoresizingMask(platform::AutoresizingMask::MinXMargin | platform::AutoresizingMask::HeightSizable);
    content->addSubview(pane);
    utilitiesViewController_->setObject(book_);
  }
  utilitiesViewController_->reloadContents();
}

void ZKBookWindowController::detachBorrowedViews() {
  // The slider and the pane's view belong to this controller and the pane.
  if (pageSlider_ && pageSlider_->superview()) pageSlider_->removeFromSuperview().release();
  if (utilitiesViewController_)
    if (platform::View* pane = utilitiesViewController_->view(); pane && pane->superview())
      pane->removeFromSuperview().release();
}
