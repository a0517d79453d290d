// The reader's toolbar: its items and buttons, the items that come and go
// with the book and the page, and the docked utilities pane.

#include <QFileInfo>
#include <limits>

#include "foundation/ZKButton.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKImageReaderDefaults.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "imagereader/ZKReaderToolbar.h"
#include "library/ZKNBook.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace {

// These identifiers are shared by the default list, the item builder and the later insertions and
// removals, so each must keep the same spelling as its row in the looks table.
const QString kFontSize = QStringLiteral("FontSize");
const QString kBookmark = QStringLiteral("Bookmark");
const QString kReadEnd = QStringLiteral("ReadEnd");

using ZKReaderToolbar::picture;

// Layout pictures by the view's layout; the tooltip names the layout the toggle goes to.
struct LayoutLook {
  const char* image;
  const char* tooltip;
};
// The layout value is used directly as the row number, so the rows must stay in the order of the
// layout values. Readers check the value against the table's size first.
constexpr LayoutLook kLayoutLooks[] = {{"Layout_Page_Portrait", "Tooltip Page Layout 2Step"},
                                       {"Layout_Page_Portrait_Large", "Tooltip Page Layout Single CW"},
                                       {"Layout_Page_Landscape_Right", "Tooltip Page Layout Single CCW"},
                                       {"Layout_Page_Landscape_Left", "Tooltip Page Layout Double"},
                                       {"Layout_Pages", "Tooltip Page Layout Single"}};

}  // namespace

// Goes by the file name's suffix in any letter case, so "a.ZKNPRE" counts. It does not need the
// file to be open, which lets the toolbar be laid out early. Without a book the answer is false.
bool ZKBookWindowController::isZknpreBook() const {
  return book_ && QFileInfo(book_->fileName()).suffix().compare(QStringLiteral("zknpre"), Qt::CaseInsensitive) == 0;
}

void ZKBookWindowController::prepareToolbarItems() { ZKReaderToolbar::prepare(window(), book_, this); }

// Answers for this window's own toolbar; any other gets an empty list.
QStringList ZKBookWindowController::toolbarDefaultItemIdentifiers(platform::Toolbar* toolbar) {
  if (!window() || toolbar != window()->toolbar().get()) return {};
  // "FontSize" stands before "Jump", where the later insertions put it too.
  QStringList ids = {"AutoPlay", "Return", "Layout", "Scale"};
  if (isZknpreBook()) ids << kFontSize;
  // The read-end and bookmark items share one place after "Tag", and the last page being visible
  // decides which of them is listed.
  ids << "Jump" << "Zoom" << "Tag" << (isOkuzukeVisible() ? kReadEnd : kBookmark) << "PageSlider" << "Expose" << "Utilities";
  return ids;
}

// Builds one item with its button and its starting state. Later changes are made in place by the
// update methods below, so a rule for a button's state has to agree in both places.
std::shared_ptr<platform::ToolbarItem> ZKBookWindowController::itemForItemIdentifier(platform::Toolbar* toolbar,
                                                                                    const QString& identifier,
                                                                                    bool) {
  if (!window() || toolbar != window()->toolbar().get()) return nullptr;
  // The slider item wraps the controller's existing slider, so it takes no part in the table of
  // buttons.
  if (identifier == QLatin1String("PageSlider")) return ZKReaderToolbar::sliderItem(identifier, pageSlider_.get());
  auto item = std::make_shared<platform::ToolbarItem>(identifier);
  struct Look {
    const char* id;
    QString image, selected, enabled;
    const char* action;
    QString tooltip;
  };
  const bool left = bookView_->leftStitch();
  const quint64 layout = bookView_->pageLayout();
  // A layout value beyond the table leaves look null, and the button then gets an empty picture
  // name and tooltip.
  const LayoutLook* look = layout < std::size(kLayoutLooks) ? &kLayoutLooks[layout] : nullptr;
  // Built afresh on each call, because the play pictures depend on the binding side and the layout
  // row on the current layout. Making it static would freeze the first book's looks.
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
  // An identifier that matches no row leaves the item without a button.
  for (const Look& l : looks) {
    if (identifier != QLatin1String(l.id)) continue;
    item->setView(ZKReaderToolbar::button(
        {l.image, l.selected, l.enabled, platform::Selector(l.action),
         platform::Bundle::mainBundle().localizedStringForKey(l.tooltip, QStringLiteral(""))},
        this));
    break;
  }
  // The cast gives null when no button was made, which skips the state setup.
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
  return ZKReaderToolbar::indexOf(window(), identifier);
}

ZKButton* ZKBookWindowController::toolbarButton(const QString& identifier) {
  return ZKReaderToolbar::buttonOf(window(), identifier);
}

// The offset counts from the anchor's place: 0 puts the item before the anchor, as "FontSize"
// before "Jump", and 1 puts it after, as the bookmark after "Tag".
void ZKBookWindowController::insertToolbarItem(const QString& identifier, const QString& anchor, qint64 offset) {
  ZKReaderToolbar::insert(window(), identifier, anchor, offset);
}

void ZKBookWindowController::removeToolbarItem(const QString& identifier) {
  ZKReaderToolbar::remove(window(), identifier);
}

// Brings the toolbar into line with the book's type and the visible page. It needs the toolbar to
// be attached to the window and otherwise does nothing.
void ZKBookWindowController::updateToolbarItems() {
  if (!window() || !window()->toolbar()) return;
  if (isZknpreBook()) insertToolbarItem(kFontSize, QStringLiteral("Jump"), 0);
  else removeToolbarItem(kFontSize);
  // The incoming item is inserted next to "Tag" before the outgoing one is removed, the same swap
  // in both directions.
  if (isOkuzukeVisible()) {
    insertToolbarItem(kReadEnd, QStringLiteral("Tag"), 1);
    removeToolbarItem(kBookmark);
    return;
  }
  insertToolbarItem(kBookmark, QStringLiteral("Tag"), 1);
  removeToolbarItem(kReadEnd);
  // The item may have been there since an earlier page, so its state is worked out again. The last
  // page needs no test here because that case has already returned.
  if (ZKButton* bookmark = bookmarkButton()) bookmark->setEnable(index_ != 0 && !bookView_->isNavigating());
}

void ZKBookWindowController::updateReturnButton() {
  const ZKDocument* document = bookDocument();
  if (ZKButton* button = returnButton()) button->setEnable(document && document->linkJumps());
}

// Changes the existing button to the same look a new item would get. A layout value beyond the
// table keeps the present picture and tooltip.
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
    // The button counts as pressed while an auto timer exists, the same test the menu's check mark
    // uses.
    button->setSelected(autoTimer_ != nullptr);
    button->setEnable(!bookView_->isNavigating());
  }
}

// The setting is written just when it changes, but the views are updated on each call, so calling
// with the present value still docks the pane again.
void ZKBookWindowController::setVisibleInspector(bool visible) {
  if (visible != visibleInspector_) {
    visibleInspector_ = visible;
    platform::UserDefaults::standardUserDefaults().setBool(visible, ZKViewerUtilitiesVisibleKey);
  }
  updateVisibleInspector();
}

void ZKBookWindowController::updateVisibleInspector() {
  // Done before the early return, so the button shows the right state even when the pane or the
  // content view does not exist yet.
  if (ZKButton* button = utilitiesButton()) button->setSelected(visibleInspector_);
  if (!utilitiesViewController_ || !utilitiesViewController_->view() || !contentView()) return;
  // The reader's own pane type lists only the series, empty for a single
  // book: the pane shows the book's information instead.
  if (visibleInspector_) utilitiesViewController_->setType(ZKBookInformationPane::TypeBookInformation);
  // Docking comes before the pane's width is read below, so the width is that of the docked pane.
  ZKReaderToolbar::dockPane(utilitiesViewController_.get(), contentView(), book_, visibleInspector_);
  // The page takes the width beside the pane, so it centres in what shows.
  const platform::Rect bounds = contentView()->bounds();
  const double paneWidth = visibleInspector_ ? utilitiesViewController_->view()->frame().width() : 0;
  const platform::Rect page = bookView_->frame();
  // With bounds 1000 wide, a pane of 250 and the page at x 0, the page gets 750. The clamp at 0
  // covers a window narrower than its pane: 200 - 250 would give a negative width. The origin and
  // the height stay as they are.
  bookView_->setFrame({page.origin.x, page.origin.y, std::max(0.0, bounds.size.width - paneWidth - page.origin.x),
                       page.size.height});
  utilitiesViewController_->reloadContents();
}

// Removing a view hands its ownership to the caller, and release() lets go of it without deleting.
// Dropping the result instead would destroy a view that its real owner destroys again. The
// superview tests make a second call harmless.
void ZKBookWindowController::detachBorrowedViews() {
  // The slider and the pane's view belong to this controller and the pane.
  if (pageSlider_ && pageSlider_->superview()) pageSlider_->removeFromSuperview().release();
  if (utilitiesViewController_)
    if (platform::View* pane = utilitiesViewController_->view(); pane && pane->superview())
      pane->removeFromSuperview().release();
}
