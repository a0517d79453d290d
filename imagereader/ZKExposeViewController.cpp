/*
 * Offers the application's own windows as cells of a grid and hands the chosen window's controller
 * to the delegate. loadView builds the views and fills windowInfos_, the one list that answers the
 * grid's questions for count and cells and turns a selected index back into a window. Cell index
 * and list position are therefore the same number, and the list has to stay unchanged while cells
 * built from it are shown. viewWillAppear sizes the grid and has its cells built again from that
 * list without taking new pictures.
 */
#include "imagereader/ZKExposeViewController.h"

#include <algorithm>

#include "imagereader/ZKExposeBookWindowController.h"
#include "imagereader/ZKExposeItemView.h"
#include "library/ZKNBook.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

using platform::Rect;

ZKExposeViewController::ZKExposeViewController() = default;
ZKExposeViewController::~ZKExposeViewController() = default;

void ZKExposeViewController::loadView() {
  auto root = std::make_unique<platform::View>();
  root->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->setWantsLayer(true);
  root->layer()->setBackgroundColor(platform::Color::clear());
  // The dark translucent ground the popover's content stands on.
  auto ground = std::make_unique<platform::View>(root->bounds());
  // The ground follows the root's size through this mask; the grid below gives the mask up and is
  // sized by the constraints from updateViewConstraints.
  ground->setAutoresizingMask(platform::AutoresizingMask::WidthSizable |
                              platform::AutoresizingMask::HeightSizable);
  ground->setWantsLayer(true);
  ground->layer()->setBackgroundColor(platform::Color::white(0.16, 0.94));
  root->addSubview(std::move(ground));
  auto grid = std::make_unique<ZKExposeView>(root->bounds());
  grid->setTranslatesAutoresizingMaskIntoConstraints(false);
  grid->setDataSource(this);
  grid->setDelegate(this);
  // The root takes the grid over, so exposeView_ is a borrowed pointer that depends on the view
  // tree.
  exposeView_ = root->addSubview(std::move(grid));
  setView(std::move(root));
  updateWindowInfos();
}

void ZKExposeViewController::updateViewConstraints() {
  platform::View* v = view();
  // The former set goes first, so repeated calls do not pile up constraints.
  v->removeConstraints(constraints_);
  constraints_.clear();
  // A view without height gets no constraints; the list is already empty, so a later call starts
  // afresh.
  if (v->frame().height() == 0) return;
  const platform::ViewsDictionary views{{QStringLiteral("exposeView"), exposeView_}};
  for (const char* format : {"H:|[exposeView]|", "V:|[exposeView]|"}) {
    const auto list =
        platform::LayoutConstraint::constraintsWithVisualFormat(QString::fromLatin1(format), 0, {}, views);
    constraints_.insert(constraints_.end(), list.begin(), list.end());
  }
  v->addConstraints(constraints_);
}

void ZKExposeViewController::viewWillAppear() {
  updateViewConstraints();
  exposeView_->reloadItems();
}

std::vector<platform::Window*> ZKExposeViewController::getWindows() {
  std::vector<platform::Window*> out;
  for (platform::Window* w : platform::Window::windows())
    if (w->isVisible() && w->windowController() && !w->isSheet() && !w->parentWindow()) out.push_back(w);
  return out;
}

platform::Image ZKExposeViewController::imageWithWindow(platform::Window* window) {
  platform::View* content = window ? window->contentView() : nullptr;
  if (!content) return {};
  return platform::Image(content->imageForBounds(window->backingScaleFactor()));
}

platform::Image ZKExposeViewController::thumbnailImageWithWindow(platform::Window* window) {
  // Any other kind of controller casts to null and ends in a null picture.
  auto* reader = window ? dynamic_cast<ZKExposeBookWindowController*>(window->windowController()) : nullptr;
  const std::shared_ptr<ZKNBook> book = reader ? reader->book() : nullptr;
  return book ? book->thumbnailImageFromFile() : platform::Image();
}

void ZKExposeViewController::updateWindowInfos() {
  windowInfos_.clear();
  for (platform::Window* w : getWindows()) {
    ZKExposeWindowInfo info{w, imageWithWindow(w), thumbnailImageWithWindow(w)};
    // Skipped windows take no index: if the second of three has neither picture, the third becomes
    // entry 1.
    if (info.image.isNull() && info.thumbnailImage.isNull()) continue;
    windowInfos_.push_back(std::move(info));
  }
}

std::optional<qint64> ZKExposeViewController::numberOfItemsInExposeView(ZKExposeView*) {
  return qint64(windowInfos_.size());
}

std::unique_ptr<ZKExposeItemView> ZKExposeViewController::itemViewAtIndex(ZKExposeView*, qint64 index) {
  // An index out of range still yields a cell, one without pictures, rather than null.
  auto cell = std::make_unique<ZKExposeItemView>();
  if (index >= 0 && quint64(index) < windowInfos_.size()) {
    cell->setImage(windowInfos_[size_t(index)].image);
    cell->setThumbnailImage(windowInfos_[size_t(index)].thumbnailImage);
  }
  return cell;
}

void ZKExposeViewController::didSelectItemAtIndex(ZKExposeView*, qint64 index) {
  if (index < 0 || quint64(index) >= windowInfos_.size()) return;
  platform::Window* window = windowInfos_[size_t(index)].window;
  // The list was made when the overview opened; the window may be gone since.
  const auto live = platform::Window::windows();
  // Until it is found among the live windows the stored pointer is only compared, since calling
  // through it could reach a destroyed window.
  if (std::find(live.begin(), live.end(), window) == live.end()) return;
  if (platform::WindowController* controller = window->windowController())
    didSelectWindowController(controller);
}

void ZKExposeViewController::didSelectWindowController(platform::WindowController* windowController) {
  if (delegate_) delegate_->didSelectWindowController(this, windowController);
}
