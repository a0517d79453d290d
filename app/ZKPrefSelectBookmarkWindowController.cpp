#include "app/ZKPrefSelectBookmarkWindowController.h"

#include <algorithm>
#include <cmath>

#include <tuple>

#include "app/ZKSettingsControls.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKPreferences.h"
#include "foundation/ZKWindow.h"
#include "platform/core/Strings.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

using platform::Rect;
namespace C = ZKSettingsControls;

// ---- item ---------------------------------------------------------------------------------

std::shared_ptr<ZKPrefBookmarkItem> ZKPrefBookmarkItem::itemWithPath(const QString& path) {
  if (path.isNull()) return nullptr;
  return std::make_shared<ZKPrefBookmarkItem>(path);
}

QString ZKPrefBookmarkItem::name() const {
  return platform::stringByDeletingPathExtension(platform::lastPathComponent(path_)).mid(9);
}

// ---- grid -----------------------------------------------------------------------------------

ZKPrefBookmarkGridView::ZKPrefBookmarkGridView(const Rect& frame) : platform::View(frame) {}

qint64 ZKPrefBookmarkGridView::columns() const {
  return std::max<qint64>(1, qint64(std::floor(frame().width() / kCellSize)));
}

Rect ZKPrefBookmarkGridView::frameOfItem(qint64 index) const {
  const qint64 c = columns();
  return Rect{double(index % c) * kCellSize, double(index / c) * kCellSize, kCellSize, kCellSize};
}

qint64 ZKPrefBookmarkGridView::indexAtPoint(platform::Point p) const {
  if (p.x < 0 || p.y < 0) return -1;
  const qint64 column = qint64(p.x / kCellSize);
  if (column >= columns()) return -1;
  const qint64 index = qint64(p.y / kCellSize) * columns() + column;
  return index < numberOfItems() ? index : -1;
}

void ZKPrefBookmarkGridView::fitHeight() {
  const qint64 rows = (numberOfItems() + columns() - 1) / columns();
  double height = double(rows) * kCellSize;
  if (superview()) height = std::max(height, superview()->bounds().height());
  if (height != frame().height()) platform::View::setFrame(Rect{frame().origin, {frame().width(), height}});
}

void ZKPrefBookmarkGridView::setFrame(const Rect& frame) {
  platform::View::setFrame(frame);
  fitHeight();
}

void ZKPrefBookmarkGridView::setImages(std::vector<platform::Image> images) {
  images_ = std::move(images);
  if (selected_ >= numberOfItems()) selected_ = -1;
  fitHeight();
  setNeedsDisplay();
}

void ZKPrefBookmarkGridView::setSelectedIndex(qint64 index) {
  if (index < 0 || index >= numberOfItems()) index = -1;
  if (index == selected_) return;
  selected_ = index;
  setNeedsDisplay();
  if (selectionChanged_) selectionChanged_();
}

void ZKPrefBookmarkGridView::scrollIndexToVisible(qint64 index) {
  if (index >= 0 && index < numberOfItems()) platform::scrollRectToVisible(*this, frameOfItem(index));
}

void ZKPrefBookmarkGridView::mouseDown(const platform::Event& e) {
  const qint64 index = indexAtPoint(convertPointFromView(e.locationInWindow(), nullptr));
  setSelectedIndex(index);
  if (e.clickCount() == 2 && index >= 0 && doubleClicked_) doubleClicked_(index);
}

void ZKPrefBookmarkGridView::drawRect(const Rect&, platform::GraphicsContext& context) {
  for (qint64 i = 0; i < numberOfItems(); ++i) {
    const Rect cell = frameOfItem(i);
    if (i == selected_) {
      context.setFillColor(platform::Color::rgb(0.10, 0.46, 0.96, 0.35));
      context.fillRect(cell);
    }
    const platform::Image& image = images_[size_t(i)];
    if (image.isNull() || image.size().width <= 0 || image.size().height <= 0) continue;
    // Fitted inside the cell's 8-point margin, proportions kept.
    const double room = kCellSize - 16;
    const double scale = std::min(room / image.size().width, room / image.size().height);
    const double w = image.size().width * scale, h = image.size().height * scale;
    context.drawImageUpright(Rect{cell.midX() - w / 2, cell.midY() - h / 2, w, h}, image);
  }
}

// ---- window controller ----------------------------------------------------------------------------

ZKPrefSelectBookmarkWindowController::ZKPrefSelectBookmarkWindowController() {
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, 496, 340}, platform::WindowStyleMask::Titled);
  window_ = window.get();
  platform::View* content = window->contentView();
  label_ = content->addSubview(C::label(Rect{17, 303, 328, 17}, C::text("Select Bookmark")));
  auto scroll = std::make_unique<platform::ScrollView>(Rect{20, 60, 455, 236});
  scroll->setWantsLayer(true);
  scroll->layer()->setBackgroundColor(platform::Color::white());
  scroll->setHasVerticalScroller(true);
  scroll->setHasHorizontalScroller(false);
  scroll->setAutohidesScrollers(true);
  auto grid = std::make_unique<ZKPrefBookmarkGridView>(scroll->bounds());
  grid->setSelectionHandler([this] { imageBrowserSelectionDidChange(); });
  grid->setDoubleClickHandler([this](qint64 index) { cellWasDoubleClickedAtIndex(index); });
  imageBrowser_ = grid.get();
  scroll->setDocumentView(std::move(grid));
  scrollView_ = content->addSubview(std::move(scroll));
  addButton_ = content->addSubview(C::pushButton(Rect{14, 12, 131, 32}, C::text("Add Bookmark..."), this,
                                                 "addButtonSelected:"));
  deleteButton_ = content->addSubview(C::pushButton(Rect{144, 12, 66, 32}, C::text("Delete"), this,
                                                    "deleteButtonSelected:"));
  std::tie(cancelButton_, okButton_) = C::addCancelAndOK(content, this, Rect{281, 12, 105, 32}, Rect{386, 12, 96, 32}, C::kMinX | C::kMinY);
  setWindow(std::move(window));
  registerAction("addButtonSelected:", &ZKPrefSelectBookmarkWindowController::addButtonSelected);
  registerAction("deleteButtonSelected:", &ZKPrefSelectBookmarkWindowController::deleteButtonSelected);
  registerAction("okButtonSelected:", &ZKPrefSelectBookmarkWindowController::okButtonSelected);
  registerAction("cancelButtonSelected:", &ZKPrefSelectBookmarkWindowController::cancelButtonSelected);

  updateItems();
  reloadGrid();
  const QString name = ZKPreferences::sharedPreferences().bookmarkName();
  if (!name.isEmpty()) {
    for (size_t i = 0; i < bookmarkItems_.size(); ++i) {
      if (bookmarkItems_[i]->name() != name) continue;
      imageBrowser_->setSelectedIndex(qint64(i));
      imageBrowser_->scrollIndexToVisible(qint64(i));
      break;
    }
  }
  deleteButton_->setEnabled(isSelectedItemDeletable());
  imageBrowserSelectionDidChange();
}

ZKPrefSelectBookmarkWindowController::~ZKPrefSelectBookmarkWindowController() {
  imageBrowser_->setSelectionHandler({});
  imageBrowser_->setDoubleClickHandler({});
}

void ZKPrefSelectBookmarkWindowController::updateItems() {
  std::vector<std::shared_ptr<ZKPrefBookmarkItem>> items;
  for (const QString& path : ZKPreferences::sharedPreferences().bookmarkPaths())
    if (auto item = ZKPrefBookmarkItem::itemWithPath(path)) items.push_back(std::move(item));
  if (!items.empty()) bookmarkItems_ = std::move(items);
}

void ZKPrefSelectBookmarkWindowController::reloadGrid() {
  std::vector<platform::Image> images;
  images.reserve(bookmarkItems_.size());
  for (const auto& item : bookmarkItems_) images.push_back(platform::Image::fromFile(item->path()));
  imageBrowser_->setImages(std::move(images));
}

bool ZKPrefSelectBookmarkWindowController::isSelectedItemDeletable() const {
  const qint64 index = imageBrowser_->selectedIndex();
  if (index < 0 || index >= qint64(bookmarkItems_.size())) return false;
  return ZKPreferences::isBookmarkNameCustom(bookmarkItems_[size_t(index)]->name());
}

void ZKPrefSelectBookmarkWindowController::imageBrowserSelectionDidChange() {
  okButton_->setEnabled(imageBrowser_->selectedIndex() >= 0);
  deleteButton_->setEnabled(isSelectedItemDeletable());
}

void ZKPrefSelectBookmarkWindowController::cellWasDoubleClickedAtIndex(qint64) { okButtonSelected(nullptr); }

void ZKPrefSelectBookmarkWindowController::addButtonSelected(QObject*) {
  const QString chosen = C::chooseFile({QStringLiteral("png")});
  if (chosen.isNull()) return;
  const platform::Image image = platform::Image::fromFile(chosen);
  if (image.isNull()) {
    ZKAlert::alertWithMessage(C::text("Failed to read image file"), window_);
    return;
  }
  const int w = image.pixelsWide(), h = image.pixelsHigh();
  if (w < 260 || w > 560 || h < 400 || h > 800) {
    ZKAlert::alertWithMessage(C::text("Invalid bookmark image file"), window_);
    return;
  }
  if (!ZKPreferences::sharedPreferences().addCustomBookmarkWithImage(image)) return;
  ZKAlert::alertWithMessage(C::text("Succeeded to import bookmark file"), window_);
  updateItems();
  reloadGrid();
  imageBrowser_->scrollIndexToVisible(imageBrowser_->numberOfItems() - 1);
}

void ZKPrefSelectBookmarkWindowController::deleteButtonSelected(QObject*) {
  if (!isSelectedItemDeletable()) return;
  ZKPreferences::sharedPreferences().deleteCustomBookmark(bookmarkItems_[size_t(imageBrowser_->selectedIndex())]->name());
  updateItems();
  reloadGrid();
  imageBrowserSelectionDidChange();
}

void ZKPrefSelectBookmarkWindowController::okButtonSelected(QObject*) {
  const qint64 index = imageBrowser_->selectedIndex();
  if (index >= 0 && index < qint64(bookmarkItems_.size()))
    ZKPreferences::sharedPreferences().setBookmarkName(bookmarkItems_[size_t(index)]->name());
  window_->endSheetWithResponse(1);
}

void ZKPrefSelectBookmarkWindowController::cancelButtonSelected(QObject*) { window_->endSheetWithResponse(0); }
