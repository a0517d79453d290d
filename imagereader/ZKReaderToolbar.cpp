/*
 * Builds and edits the toolbars of book windows, and shows the overview and information pane that
 * go with them. Item edits work by identifier: indexOf finds the position, and buttonOf, insert
 * and remove build on its answer of -1 for a missing window, toolbar or item. Views lent to a
 * holder or content view are taken out with release(), so that leaving the view tree does not
 * delete them. The functions keep no state of their own; the popover lives with the caller.
 */
#include "imagereader/ZKReaderToolbar.h"

#include <QPointer>
#include <limits>

#include "foundation/ZKButton.h"
#include "imagereader/ZKExposeBookWindowController.h"
#include "imagereader/ZKExposeViewController.h"
#include "imagereader/neighbours/ZKBookInformationPane.h"
#include "library/ZKNBook.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

namespace {

// Shows a slider in the toolbar without owning it: the slider leaves before
// the holder goes, whichever of the two goes first.
class SliderHolder : public platform::View {
 public:
  // A view sits in one parent at a time, so the slider first leaves its old one. release() drops
  // the returned ownership without deleting the slider, which still belongs to its owner.
  SliderHolder(const platform::Rect& frame, platform::View* slider) : View(frame), slider_(slider) {
    if (slider->superview()) slider->removeFromSuperview().release();
    slider->setFrame(bounds());
    slider->setAutoresizingMask(platform::AutoresizingMask::WidthSizable);
    addSubview(slider);
  }
  ~SliderHolder() override {
    // The QPointer is null if the slider was destroyed first. The parent check matters when a
    // newer holder has already taken the slider: this one must not pull it out again.
    if (slider_ && slider_->superview() == this) slider_->removeFromSuperview().release();
  }

 private:
  QPointer<platform::View> slider_;
};

const platform::Toolbar* toolbarOf(platform::Window* window) {
  return window ? window->toolbar().get() : nullptr;
}

}  // namespace

namespace ZKReaderToolbar {

void prepare(platform::Window* window, const std::shared_ptr<ZKNBook>& book,
             platform::ToolbarDelegate* delegate) {
  const QString id = book && !book->bookID().isEmpty() ? book->bookID() : QStringLiteral("bookWindowToolbar");
  auto toolbar = std::make_shared<platform::Toolbar>(id);
  toolbar->setSizeMode(platform::ToolbarSizeMode::Small);
  toolbar->setDisplayMode(platform::ToolbarDisplayMode::IconOnly);
  window->setToolbar(toolbar);
  // The items come with the delegate, which answers only its window's toolbar.
  toolbar->setDelegate(delegate);
}

void cascade(platform::Window* window) {
  if (!window) return;
  std::vector<const platform::Window*> books;
  for (platform::Window* w : platform::Window::windows())
    if (w != window && w->isVisible() && dynamic_cast<ZKExposeBookWindowController*>(w->windowController()))
      books.push_back(w);
  window->cascadeAmong(books);
}

platform::Image picture(const QString& name) {
  const QString path = name.isEmpty()
                           ? QString()
                           : platform::Bundle::mainBundle().pathForResource(name, QStringLiteral("png"));
  return path.isNull() ? platform::Image() : platform::Image::fromFile(path);
}

std::unique_ptr<ZKButton> button(const ButtonLook& look, platform::Responder* target) {
  auto b = std::make_unique<ZKButton>(platform::Rect{0, 0, 37, 24});
  b->setFrameType(1);
  b->setImage(picture(look.image));
  if (!look.selected.isEmpty()) b->setSelectedImage(picture(look.selected));
  if (!look.enabled.isEmpty()) b->setEnabledImage(picture(look.enabled));
  b->setTarget(target);
  b->setAction(look.action);
  b->setToolTip(look.toolTip);
  return b;
}

std::shared_ptr<platform::ToolbarItem> sliderItem(const QString& identifier, platform::View* slider) {
  auto item = std::make_shared<platform::ToolbarItem>(identifier);
  // The holder takes the slider's present width, read before the constructor resizes the slider to
  // fit: a slider 160 wide gets a 160 x 20 holder.
  item->setView(std::make_unique<SliderHolder>(platform::Rect{0, 0, slider->frame().size.width, 20}, slider));
  item->setMinSize({100, 20});
  item->setMaxSize({std::numeric_limits<double>::max(), 20});
  return item;
}

qint64 indexOf(platform::Window* window, const QString& identifier) {
  const platform::Toolbar* toolbar = toolbarOf(window);
  if (!toolbar) return -1;
  const auto& items = toolbar->items();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->itemIdentifier() == identifier) return qint64(i);
  return -1;
}

ZKButton* buttonOf(platform::Window* window, const QString& identifier) {
  const qint64 i = indexOf(window, identifier);
  // An index of 0 or more proves that window and toolbar exist, so both are used here without a
  // test. The cast gives null for an item whose view is no button.
  return i < 0 ? nullptr : dynamic_cast<ZKButton*>(window->toolbar()->items()[size_t(i)]->view());
}

void insert(platform::Window* window, const QString& identifier, const QString& anchor, qint64 offset) {
  // An identifier already present is not added twice. With the anchor at index 3, offset 0 inserts
  // at 3, before it, and offset 1 at 4, after it.
  if (indexOf(window, identifier) >= 0) return;
  const qint64 at = indexOf(window, anchor);
  if (at >= 0) window->toolbar()->insertItemWithItemIdentifier(identifier, at + offset);
}

void remove(platform::Window* window, const QString& identifier) {
  if (const qint64 i = indexOf(window, identifier); i >= 0) window->toolbar()->removeItemAtIndex(i);
}

void dockPane(ZKBookInformationPane* pane, platform::View* content, const std::shared_ptr<ZKNBook>& book,
              bool visible) {
  constexpr double kPaneWidth = 280;
  platform::View* view = pane ? pane->view() : nullptr;
  if (!view || !content) return;
  if (!visible) {
    if (view->superview() == content) view->removeFromSuperview().release();
  } else if (view->superview() != content) {
    // In content 1000 wide the pane starts at x = 720; the flexible left margin then keeps it at
    // the right edge as the window is resized.
    const platform::Rect bounds = content->bounds();
    view->setFrame({bounds.size.width - kPaneWidth, 0, kPaneWidth, bounds.size.height});
    view->setAutoresizingMask(platform::AutoresizingMask::MinXMargin |
                              platform::AutoresizingMask::HeightSizable);
    content->addSubview(view);
    // Runs only when the pane is newly docked; a pane already in this content keeps the book it
    // shows.
    pane->setObject(book);
  }
}

void showOverview(std::unique_ptr<platform::Popover>& popover, ZKExposeViewControllerDelegate* delegate,
                  platform::View* anchor) {
  if (!popover) {
    popover = std::make_unique<platform::Popover>();
    popover->setBehavior(platform::PopoverBehavior::Transient);
  }
  auto overview = std::make_shared<ZKExposeViewController>();
  overview->setDelegate(delegate);
  popover->setContentViewController(overview);
  popover->setContentSize({800, 600});
  popover->showRelativeToRect(anchor ? anchor->bounds() : platform::Rect{}, anchor, platform::RectEdge::MinY);
}

}  // namespace ZKReaderToolbar
