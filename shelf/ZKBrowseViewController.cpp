/*
 * Drives a bookshelf screen with two grids, one for the sections of the current folder and one for
 * the books of an opened stack. The grids and the section index ask this controller for their
 * contents, and it answers from the shared book manager; selections travel the other way, into the
 * folder or stack first and then to the delegate. Views that are off screen wait in detached_,
 * which owns them, while the raw member pointers to them stay valid. Showing or hiding a stack
 * attaches the arriving views first and detaches the leaving ones in a finishing step, at once or
 * after 0.25 seconds. Methods that use the grids without a null check call view() first, so that
 * loadView has run.
 */
#include "shelf/ZKBrowseViewController.h"

#include <QFileInfo>

#include "cloud/ZKNUploadManager.h"
#include "downloads/ZKNDownloadManager.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKTextLabel.h"
#include "shelf/ZKShelfContentView.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNBookUserFolder.h"
#include "library/neighbours/ZKNTrunkBook.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"
#include "shelf/ZKShelfText.h"
#include "shelf/ZKTopbar.h"

using platform::LayoutConstraint;
using platform::View;

namespace {

QString text(const char* key) { return platform::Bundle::mainBundle().localizedStringForKey(QString::fromUtf8(key), QStringLiteral("")); }

// Turns a grid's section and index into the two-part path the folder takes. Negative values pass
// through unchanged, so callers rule them out beforehand.
platform::IndexPath folderPath(ZKCollectionIndexPath p) { return platform::IndexPath{p.section, p.index}; }

// Names the delayed end of a stack switch, so that a newer switch can cancel that one request and
// leave this object's other requests alone.
const QString kStackSwitchKey = QStringLiteral("stackSwitch");

}  // namespace

ZKBrowseViewController::ZKBrowseViewController() = default;

// The views outlive this body, because members and base classes are destroyed after it. The back
// pointers to this controller are therefore cleared here, and delayed requests, whose closures
// capture this, are cancelled.
ZKBrowseViewController::~ZKBrowseViewController() {
  clearWeakReferences();
  observers_.clear();
  platform::RunLoop::cancelPreviousPerformRequests(this);
  for (ZKCollectionView* grid : {collectionView_, stackCollectionView_}) {
    // The pointers are null when the controller goes away without its view having been loaded.
    if (!grid) continue;
    grid->setDataSource(nullptr);
    grid->setDelegate(nullptr);
  }
  if (collectionSectionIndexView_) {
    collectionSectionIndexView_->setDataSource(nullptr);
    collectionSectionIndexView_->setDelegate(nullptr);
  }
  // The menu is shared with both grids, so it can live longer than the controller it reports to.
  if (contextualMenu_) contextualMenu_->setDelegate(nullptr);
}

std::shared_ptr<ZKNBookManager> ZKBrowseViewController::bookManager() { return ZKNBookManager::sharedManager(); }
std::shared_ptr<ZKNDownloadManager> ZKBrowseViewController::downloadManager() {
  return ZKNDownloadManager::sharedManager();
}
std::shared_ptr<ZKNUploadManager> ZKBrowseViewController::uploadManager() { return ZKNUploadManager::sharedManager(); }
ZKDocumentController* ZKBrowseViewController::documentController() {
  // Gives null when the application's shared controller is of another type, so the result has to
  // be tested before use.
  return dynamic_cast<ZKDocumentController*>(&platform::DocumentController::sharedDocumentController());
}

// A running search takes precedence over the browsed folder, so the main grid, its headers and the
// section index show the search results as long as there are any to show from. Null without a
// manager.
std::shared_ptr<ZKNBookFolder> ZKBrowseViewController::currentFolder() const {
  auto manager = bookManager();
  if (!manager) return nullptr;
  return manager->searchingFolder() ? manager->searchingFolder() : manager->browsingFolder();
}

std::shared_ptr<ZKNBookStack> ZKBrowseViewController::currentStack() const {
  auto manager = bookManager();
  return manager ? manager->browsingStack() : nullptr;
}

// Finds the button by its action name, which must stay the same string that loadView sets on it.
// Null before the bar exists.
ZKButton* ZKBrowseViewController::backButton() const {
  return backbar_ ? dynamic_cast<ZKButton*>(backbar_->buttonWithAction("backButtonSelected:")) : nullptr;
}

// Puts a view under the root and takes it off the detached_ list. Does nothing before the view is
// loaded or when the view is already there, so repeated calls are harmless.
void ZKBrowseViewController::attach(View* view) {
  if (!view || !isViewLoaded() || view->superview() == this->view()) return;
  for (auto it = detached_.begin(); it != detached_.end(); ++it) {
    if (it->get() != view) continue;
    // Gives up ownership before the erase; otherwise erasing the entry would delete the view that
    // is about to be added.
    it->release();
    detached_.erase(it);
    break;
  }
  this->view()->addSubview(view);
}

// Takes a view out of the tree but keeps it alive in detached_, so that the member pointer to it
// remains usable and attach can bring it back. A view without a superview is left alone, which
// prevents a second entry for it.
void ZKBrowseViewController::detach(View* view) {
  if (!view || !view->superview()) return;
  detached_.push_back(view->removeFromSuperview());
}

// Builds both modes of the screen up front. The main grid, the section index and the message label
// start under the root; the two bars and the stack grid start in detached_ until their mode is
// shown.
void ZKBrowseViewController::loadView() {
  auto root = std::make_unique<ZKShelfContentView>(this);
  root->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->setWantsLayer(true);
  root->layer()->setBackgroundColor(platform::Color::fromRGBA32(0xF9F9F9FF));
  root->layer()->setMasksToBounds(false);
  root->setViewController(this);
  // Taken before the move, since the unique pointer is null after it.
  View* rootView = root.get();
  setView(std::move(root));
  const double browseScale = platform::UserDefaults::standardUserDefaults().doubleForKey(QStringLiteral("browseScale"));

  auto backbar = std::make_unique<ZKTopbar>();
  backbar->setTranslatesAutoresizingMaskIntoConstraints(false);
  auto back = std::make_unique<ZKButton>(platform::Rect{0, 0, 590, 30});
  back->setImage(zkShelfImage(QStringLiteral("Back")));
  back->setFont(platform::Font::systemFont(14));
  back->setColor(platform::Color::darkGray());
  back->setTextAlignment(platform::TextAlignment::Left);
  back->titleLabel()->setTextColor(platform::Color::fromRGBA32(0x1975F5FF));
  back->titleLabel()->setLineBreakMode(platform::LineBreakMode::TruncatingTail);
  back->setTarget(this);
  back->setAction(platform::Selector("backButtonSelected:"));
  backbar->addButton(std::move(back));
  // The member keeps a plain pointer while ownership moves to detached_; it has to be read before
  // the move empties the local.
  backbar_ = backbar.get();
  detached_.push_back(std::move(backbar));

  auto trashbar = std::make_unique<ZKTopbar>();
  trashbar->setTranslatesAutoresizingMaskIntoConstraints(false);
  trashbar->setAlignment(1);
  auto remove = std::make_unique<ZKButton>(platform::Rect{0, 0, 85, 30});
  remove->setAdjustFrameForTitle(true);
  remove->setFont(platform::Font::systemFont(14));
  remove->setColor(platform::Color::darkGray());
  remove->setTitle(text("Remove"));
  remove->setTextAlignment(platform::TextAlignment::Center);
  remove->setTarget(this);
  remove->setAction(platform::Selector("removeButtonInTrashFolderSelected:"));
  trashbar->addButton(std::move(remove));
  trashbar_ = trashbar.get();
  detached_.push_back(std::move(trashbar));

  auto grid = std::make_unique<ZKCollectionView>(rootView->bounds());
  grid->setTranslatesAutoresizingMaskIntoConstraints(false);
  grid->setDataSource(this);
  grid->setDelegate(this);
  grid->setScale(browseScale);
  collectionView_ = rootView->addSubview(std::move(grid));

  auto index = std::make_unique<ZKCollectionSectionIndexView>();
  index->setTranslatesAutoresizingMaskIntoConstraints(false);
  index->setDataSource(this);
  index->setDelegate(this);
  collectionSectionIndexView_ = rootView->addSubview(std::move(index));

  auto stackGrid = std::make_unique<ZKCollectionView>();
  stackGrid->setTranslatesAutoresizingMaskIntoConstraints(false);
  stackGrid->setDataSource(this);
  stackGrid->setDelegate(this);
  // A stack has a single section, for which sectionHeaderViewInSection returns no header, so no
  // height is set aside for one.
  stackGrid->setSectionHeaderHeight(0);
  stackGrid->setScale(browseScale);
  stackCollectionView_ = stackGrid.get();
  detached_.push_back(std::move(stackGrid));

  auto label = std::make_unique<ZKTextLabel>();
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  label->setFont(platform::Font::systemFont(13));
  label->setTextColor(platform::Color::calibratedWhite(0.4, 1.0));
  label->setAlignment(platform::TextAlignment::Center);
  // Hidden until setMessage receives a text that is not empty.
  label->setHidden(true);
  messageLabel_ = rootView->addSubview(std::move(label));

  // One menu serves both grids, with this controller as its delegate.
  contextualMenu_ = std::make_shared<platform::Menu>();
  contextualMenu_->setDelegate(this);
  collectionView_->setMenu(contextualMenu_);
  stackCollectionView_->setMenu(contextualMenu_);

  registerActions();
  observeNotifications();
}

// Ties action names to member functions. The strings, colon included, must match those given to
// setAction, as for the back and remove buttons in loadView.
void ZKBrowseViewController::registerActions() {
  registerAction("backButtonSelected:", &ZKBrowseViewController::backButtonSelected);
  registerAction("removeButtonInTrashFolderSelected:", &ZKBrowseViewController::removeButtonInTrashFolderSelected);
  registerAction("uploadMenuItemSelected:", &ZKBrowseViewController::uploadMenuItemSelected);
  registerAction("uploadAllMenuItemSelected:", &ZKBrowseViewController::uploadAllMenuItemSelected);
  registerAction("downloadMenuItemSelected:", &ZKBrowseViewController::downloadMenuItemSelected);
  registerAction("readContinuousMenuItemSelected:", &ZKBrowseViewController::readContinuousMenuItemSelected);
  registerAction("readFromBeginingMenuItemSelected:", &ZKBrowseViewController::readFromBeginingMenuItemSelected);
  registerAction("bookInformationContextualMenuItemSelected:",
                 &ZKBrowseViewController::bookInformationContextualMenuItemSelected);
  registerAction("uploadContextualMenuItemSelected:", &ZKBrowseViewController::uploadContextualMenuItemSelected);
  registerAction("downloadContextualMenuItemSelected:", &ZKBrowseViewController::downloadContextualMenuItemSelected);
  registerAction("moveContextualMenuItemSelected:", &ZKBrowseViewController::moveContextualMenuItemSelected);
  registerAction("removeContextualMenuItemSelected:", &ZKBrowseViewController::removeContextualMenuItemSelected);
  registerAction("removeFromLocalContextualMenuItemSelected:",
                 &ZKBrowseViewController::removeFromLocalContextualMenuItemSelected);
  registerAction("selectFirstZknpreBook:", &ZKBrowseViewController::selectFirstZknpreBook);
  registerAction("selectLastZknpreBook:", &ZKBrowseViewController::selectLastZknpreBook);
  registerAction("selectFirstZknxBook:", &ZKBrowseViewController::selectFirstZknxBook);
  registerAction("selectLastZknxBook:", &ZKBrowseViewController::selectLastZknxBook);
}

// Rebuilds the layout from nothing on each pass: the constraints of the last pass are removed,
// then one of three sets is chosen by the visibility flags. Code that changes a flag marks the
// constraints as needing an update to get here.
void ZKBrowseViewController::updateViewConstraints() {
  ViewController::updateViewConstraints();
  View* root = view();
  root->removeConstraints(constraints_);
  constraints_.clear();
  // The bars have a fixed height of 30, which a root of height zero cannot hold, so the view stays
  // without these constraints until a later pass.
  if (root->bounds().height() == 0) return;
  // Detached views are listed too, but a format may name only views that are under the root in its
  // mode, because a constraint needs a common ancestor.
  const platform::ViewsDictionary views{{QStringLiteral("view"), root},
                                        {QStringLiteral("collectionView"), collectionView_},
                                        {QStringLiteral("collectionSectionIndexView"), collectionSectionIndexView_},
                                        {QStringLiteral("backbar"), backbar_},
                                        {QStringLiteral("trashbar"), trashbar_},
                                        {QStringLiteral("stackCollectionView"), stackCollectionView_},
                                        {QStringLiteral("messageLabel"), messageLabel_}};
  const QVariantMap metrics{{QStringLiteral("backbarHeight"), 30}, {QStringLiteral("trashbarHeight"), 30}};
  QStringList formats;
  // The stack layout wins over the trash layout when both flags are set. The bar sits above the
  // grid: in a root 600 high the bar takes 30 and the grid 570.
  if (stackVisibility_) {
    formats = {"H:|[stackCollectionView]|", "H:|[messageLabel(==view)]|", "H:|[backbar]|",
               "V:|[backbar(==backbarHeight)][stackCollectionView]|"};
  } else if (trashVisibility_) {
    // The grid keeps the full height and the bar lies over its top 30, while the index starts
    // below the bar. In a root of 800 by 600 the index spans x 760 to 784 and is 570 high.
    formats = {"H:|[collectionView]|", "H:|[messageLabel(==view)]|", "H:[collectionSectionIndexView(==24)]-(16)-|",
               "H:|[trashbar]|", "V:|[collectionView]|", "V:|[trashbar(==trashbarHeight)][collectionSectionIndexView]|"};
  } else {
    formats = {"H:|[collectionView]|", "H:|[messageLabel(==view)]|", "H:[collectionSectionIndexView(==24)]-(16)-|",
               "V:|[collectionView]|", "V:|[collectionSectionIndexView(==collectionView)]|"};
  }
  for (const QString& format : formats) {
    auto list = LayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views);
    constraints_.insert(constraints_.end(), list.begin(), list.end());
  }
  // The formats give the label a width but no vertical place; this centres it in the root in all
  // three layouts.
  constraints_.push_back(LayoutConstraint::constraintWithItem(messageLabel_, platform::LayoutAttribute::CenterY,
                                                              platform::LayoutRelation::Equal, root,
                                                              platform::LayoutAttribute::CenterY, 1, 0));
  root->addConstraints(constraints_);
}

// Reading does not load the view; before loading, the answer is 0.
qint64 ZKBrowseViewController::type() const { return collectionView_ ? collectionView_->type() : 0; }
void ZKBrowseViewController::setType(qint64 type) {
  // Loads the view if needed, since the grid pointers below are set in loadView.
  view();
  collectionView_->setType(type);
  stackCollectionView_->setType(type);
}
// Answers 1 before the view is loaded, without loading it.
double ZKBrowseViewController::scale() const { return collectionView_ ? collectionView_->scale() : 1; }
void ZKBrowseViewController::setScale(double scale) {
  view();
  collectionView_->setScale(scale);
  stackCollectionView_->setScale(scale);
}

QString ZKBrowseViewController::message() const { return messageLabel_ ? messageLabel_->stringValue() : QString(); }

// Switches between text and contents: a text that is not empty hides both grids and the index and
// shows the label, an empty one does the reverse.
void ZKBrowseViewController::setMessage(const QString& message) {
  view();
  // The grids' section queries arrive here again and again, so an unchanged text must not cause
  // another layout pass.
  if (message == messageLabel_->stringValue()) return;
  messageLabel_->setStringValue(message);
  const bool shown = !message.isEmpty();
  collectionView_->setHidden(shown);
  collectionSectionIndexView_->setHidden(shown);
  stackCollectionView_->setHidden(shown);
  messageLabel_->setHidden(!shown);
  view()->setNeedsUpdateConstraints();
}

// Chooses the main grid's message and, as a second effect, shows the trash bar exactly when the
// current folder belongs to the trash user folder.
void ZKBrowseViewController::updateMainMessage() {
  auto folder = currentFolder();
  if (folder && folder->numberOfSections() > 0) setMessage(QStringLiteral(""));
  else setMessage(loadingVisibility_ ? text("Loading...") : text("No Books"));
  const auto userFolder = folder ? folder->userFolder() : nullptr;
  setTrashVisibility(userFolder && userFolder->typeValue() == ZKNUserFolderTypeTrash);
}

// Unlike the main grid, a stack that is empty and not loading shows no text.
void ZKBrowseViewController::updateStackMessage() {
  auto stack = currentStack();
  if ((stack && stack->numberOfBooks() > 0) || !loadingStackVisibility_) setMessage(QStringLiteral(""));
  else setMessage(text("Loading..."));
}

void ZKBrowseViewController::setLoadingVisibility(bool visible) {
  if (visible == loadingVisibility_) return;
  loadingVisibility_ = visible;
  updateMainMessage();
}

void ZKBrowseViewController::setLoadingStackVisibility(bool visible) {
  if (visible == loadingStackVisibility_) return;
  loadingStackVisibility_ = visible;
  updateStackMessage();
}

void ZKBrowseViewController::setTrashVisibility(bool visible) {
  if (visible == trashVisibility_) return;
  trashVisibility_ = visible;
  // The bar has to be under the root before the next constraint pass, because the trash layout
  // names it.
  if (visible) attach(trashbar_);
  else detach(trashbar_);
  view()->setNeedsUpdateConstraints();
}

// Reloads both grids whichever is showing, and the index as well, since its entries are the
// folder's sections.
void ZKBrowseViewController::reloadContents() {
  view();
  collectionView_->reloadContents();
  stackCollectionView_->reloadContents();
  collectionSectionIndexView_->reloadItems();
}

void ZKBrowseViewController::reloadContents(bool now) {
  view();
  collectionView_->reloadContents(now);
  stackCollectionView_->reloadContents(now);
  collectionSectionIndexView_->reloadItems(now);
}

void ZKBrowseViewController::reloadStackContents() {
  view();
  stackCollectionView_->reloadContents();
}

void ZKBrowseViewController::cancelReloadContents() {
  view();
  for (ZKCollectionView* grid : {collectionView_, stackCollectionView_}) {
    grid->cancelReloadContents();
    grid->cancelLayoutContents();
    grid->cancelScrollContents();
  }
  collectionSectionIndexView_->cancelReloadItems();
}

void ZKBrowseViewController::layoutContents() {
  view();
  collectionView_->layoutContents();
  collectionSectionIndexView_->reloadItems();
}

// Clears the selection in the model even when the view is not loaded, then in both grids. It does
// not tell the delegate itself; the double-click handler calls didChangeSelection right after it.
void ZKBrowseViewController::deselectAllContents() {
  if (auto manager = bookManager()) {
    if (auto search = manager->searchingFolder()) search->deselectAll();
    else if (auto folder = manager->browsingFolder()) folder->deselectAll();
    else if (auto stack = manager->browsingStack()) stack->deselectAll();
  }
  if (!isViewLoaded()) return;
  collectionView_->deselectAll();
  stackCollectionView_->deselectAll();
}

// Goes by the mode on screen, whereas objectAt goes by the grid that asks. In a stack the section
// is ignored, as there is just one.
ZKNShelfTilePtr ZKBrowseViewController::browsingObjectAtIndexPath(ZKCollectionIndexPath indexPath) const {
  if (stackVisibility_) {
    auto stack = currentStack();
    // The sign is tested before the conversion to unsigned, where -1 would become
    // 18446744073709551615.
    return stack && indexPath.index >= 0 ? stack->bookAtIndex(quint64(indexPath.index)) : nullptr;
  }
  auto folder = currentFolder();
  if (!folder || indexPath.section < 0 || indexPath.index < 0) return nullptr;
  return folder->objectAtIndexPath(folderPath(indexPath));
}

void ZKBrowseViewController::makeFirstResponderToCollectionView() {
  if (!isViewLoaded() || !view()->window()) return;
  view()->window()->makeFirstResponder(stackVisibility_ ? stackCollectionView_ : collectionView_);
}

void ZKBrowseViewController::cancelScrollRectToVisible() {
  if (collectionView_) collectionView_->cancelScrollRectToVisible();
}

// Selects the first or last book whose file name has the given extension, walking the sections and
// their objects forwards or backwards. Nothing changes for a null extension, an empty folder or no
// match.
void ZKBrowseViewController::selectBook(bool first, const QString& pathExtension) {
  auto manager = bookManager();
  auto folder = manager ? manager->browsingFolder() : nullptr;
  if (pathExtension.isNull() || !folder || folder->numberOfSections() == 0) return;
  const qint64 sections = qint64(folder->numberOfSections());
  // The counters are signed because the backward walk ends at -1. With three sections it visits 2,
  // 1, 0; an empty section gives a start of -1 and is passed over.
  for (qint64 s = first ? 0 : sections - 1; first ? s < sections : s >= 0; s += first ? 1 : -1) {
    const qint64 count = qint64(folder->numberOfObjectsAtSection(quint64(s)));
    for (qint64 i = first ? 0 : count - 1; first ? i < count : i >= 0; i += first ? 1 : -1) {
      auto object = folder->objectAtIndexPath(platform::IndexPath{s, i});
      if (!object || !object->isBookItem()) continue;
      // The casts are unchecked: a book item that is not of kind Book is taken to be a
      // ZKNTrunkBook, so a new kind of book item needs its own case here.
      const QString name = object->tileKind() == ZKNShelfTileKind::Book
                               ? static_cast<const ZKNBook*>(object.get())->fileName()
                               : static_cast<const ZKNTrunkBook*>(object.get())->fileName();
      // The suffix is the part after the last dot, and the comparison is case-sensitive:
      // "a.b.zknx" matches "zknx" but not "ZKNX".
      if (QFileInfo(name).suffix() != pathExtension) continue;
      view();
      collectionView_->selectItemAtIndexPath({s, i});
      return;
    }
  }
}

// Resolves a position for the grid that asks, even if the other one is showing. An unknown grid, a
// negative position or a missing folder or stack gives null.
ZKNShelfTilePtr ZKBrowseViewController::objectAt(ZKCollectionView* grid, ZKCollectionIndexPath indexPath) const {
  if (isStackGrid(grid)) {
    auto stack = currentStack();
    return stack && indexPath.index >= 0 ? stack->bookAtIndex(quint64(indexPath.index)) : nullptr;
  }
  if (grid != collectionView_) return nullptr;
  auto folder = currentFolder();
  if (!folder || indexPath.section < 0 || indexPath.index < 0) return nullptr;
  return folder->objectAtIndexPath(folderPath(indexPath));
}

void ZKBrowseViewController::didChangeSelection() {
  if (delegate_) delegate_->browseViewControllerDidChangeSelectedBooks(this);
}

// ---- grids ----

qint64 ZKBrowseViewController::numberOfSectionsInCollectionView(ZKCollectionView* grid) {
  // The section query also refreshes the message, so the label follows the model when a grid reads
  // its contents. The stack grid has one section even when the stack is empty or gone.
  if (isStackGrid(grid)) {
    updateStackMessage();
    return 1;
  }
  if (grid != collectionView_) return 0;
  updateMainMessage();
  auto folder = currentFolder();
  return folder ? qint64(folder->numberOfSections()) : 0;
}

qint64 ZKBrowseViewController::numberOfItemsInSection(ZKCollectionView* grid, qint64 section) {
  if (isStackGrid(grid)) {
    auto stack = currentStack();
    return stack ? qint64(stack->numberOfBooks()) : 0;
  }
  auto folder = grid == collectionView_ ? currentFolder() : nullptr;
  return folder && section >= 0 ? qint64(folder->numberOfObjectsAtSection(quint64(section))) : 0;
}

bool ZKBrowseViewController::existObjectAtIndexPath(ZKCollectionView* grid, ZKCollectionIndexPath indexPath) {
  return objectAt(grid, indexPath) != nullptr;
}

QString ZKBrowseViewController::bookIDAtIndexPath(ZKCollectionView* grid, ZKCollectionIndexPath indexPath) {
  auto object = objectAt(grid, indexPath);
  // Tiles that are not comparable have no ID to offer and give a null string, like an empty
  // position.
  return object && object->isComparableTile() ? object->bookID() : QString();
}

std::unique_ptr<ZKCollectionSectionHeaderView> ZKBrowseViewController::sectionHeaderViewInSection(ZKCollectionView* grid,
                                                                                                  qint64 section) {
  auto folder = grid == collectionView_ ? currentFolder() : nullptr;
  if (!folder || section < 0) return nullptr;
  auto header = std::make_unique<ZKCollectionSectionHeaderView>();
  header->setText(folder->sectionTitleAtSection(quint64(section)));
  return header;
}

// Sets the title anew, so that a header made earlier shows the section's present title.
void ZKBrowseViewController::willDisplaySectionHeaderView(ZKCollectionView* grid, ZKCollectionSectionHeaderView* header,
                                                          qint64 section) {
  auto folder = grid == collectionView_ ? currentFolder() : nullptr;
  if (folder && header && section >= 0) header->setText(folder->sectionTitleAtSection(quint64(section)));
}

// The selection is kept in the folder or stack; the grid learns here whether an item view it shows
// is selected.
bool ZKBrowseViewController::shouldSelectItemViewAtIndexPath(ZKCollectionView* grid, ZKCollectionIndexPath indexPath) {
  if (isStackGrid(grid)) {
    auto stack = currentStack();
    return stack && indexPath.index >= 0 && stack->isSelectedAtIndex(quint64(indexPath.index));
  }
  auto folder = grid == collectionView_ ? currentFolder() : nullptr;
  return folder && indexPath.section >= 0 && indexPath.index >= 0 && folder->isSelectedAtIndexPath(folderPath(indexPath));
}

qint64 ZKBrowseViewController::numberOfSelectedBooksInCollectionView(ZKCollectionView* grid) {
  if (isStackGrid(grid)) {
    auto stack = currentStack();
    return stack ? qint64(stack->selectedBooks().size()) : 0;
  }
  auto folder = grid == collectionView_ ? currentFolder() : nullptr;
  return folder ? qint64(folder->selectedBooks().size()) : 0;
}

ZKCollectionIndexPaths ZKBrowseViewController::selectedIndexPathsInCollectionView(ZKCollectionView* grid) {
  ZKCollectionIndexPaths paths;
  if (isStackGrid(grid)) {
    auto stack = currentStack();
    if (!stack) return paths;
    for (const auto& book : stack->selectedBooks()) {
      // A stack lists its selected books without positions, so each is looked up, and one no
      // longer found in the stack is dropped.
      const qint64 index = stack->indexOfBook(book.get());
      if (index != platform::NotFound) paths.push_back({0, index});
    }
    return paths;
  }
  auto folder = grid == collectionView_ ? currentFolder() : nullptr;
  if (!folder) return paths;
  for (const platform::IndexPath& p : folder->selectedIndexPaths()) {
    // The path (2, 5) becomes section 2, index 5; a path with fewer than two parts names no item
    // and is skipped.
    if (p.length() >= 2) paths.push_back({qint64(p.indexAtPosition(0)), qint64(p.indexAtPosition(1))});
  }
  return paths;
}

// Carries the grid's cleared selection into the model, then reports it. Without a folder or stack
// nothing has changed and the delegate is not told.
void ZKBrowseViewController::collectionViewDidDeselectAllItemViews(ZKCollectionView* grid) {
  if (isStackGrid(grid)) {
    auto stack = currentStack();
    if (!stack) return;
    stack->deselectAll();
  } else {
    auto folder = grid == collectionView_ ? currentFolder() : nullptr;
    if (!folder) return;
    folder->deselectAll();
  }
  didChangeSelection();
}

void ZKBrowseViewController::didSelectItemViewsAtIndexPaths(ZKCollectionView* grid, const ZKCollectionIndexPaths& paths) {
  setSelected(grid, paths, true);
}

void ZKBrowseViewController::didDeselectItemViewsAtIndexPaths(ZKCollectionView* grid,
                                                              const ZKCollectionIndexPaths& paths) {
  setSelected(grid, paths, false);
}

// Common path for selecting and deselecting. Positions with negative parts are skipped, and the
// delegate is told once after the whole batch: fifty paths make one report.
void ZKBrowseViewController::setSelected(ZKCollectionView* grid, const ZKCollectionIndexPaths& paths, bool selected) {
  if (isStackGrid(grid)) {
    auto stack = currentStack();
    if (!stack) return;
    for (const auto& p : paths) {
      if (p.index >= 0) stack->setSelected(selected, quint64(p.index));
    }
  } else {
    auto folder = grid == collectionView_ ? currentFolder() : nullptr;
    if (!folder) return;
    for (const auto& p : paths) {
      if (p.section >= 0 && p.index >= 0) folder->setSelected(selected, folderPath(p));
    }
  }
  didChangeSelection();
}

// Opens the clicked stack, or else acts on the whole selection: it is downloaded if something in
// it still can be, otherwise its local copies are opened.
void ZKBrowseViewController::didDoubleClickedItemViewAtIndexPath(ZKCollectionView* grid, ZKCollectionIndexPath indexPath) {
  auto object = objectAt(grid, indexPath);
  Tiles selection;
  if (isStackGrid(grid)) {
    // The selection is copied now because deselectAllContents below empties it in the model.
    if (auto stack = currentStack()) selection = stack->selectedBooks();
  } else if (auto folder = currentFolder()) {
    selection = folder->selectedBooks();
  }
  deselectAllContents();
  didChangeSelection();
  // A clicked stack is opened alone; other selected tiles are ignored.
  if (auto stack = std::dynamic_pointer_cast<ZKNBookStack>(object)) {
    showStack(stack, true);
    return;
  }
  if (selection.empty()) return;
  // One downloadable book decides for the whole selection: with three selected and one of them
  // downloadable, all three go to downloadBooks and none is opened.
  if (!ZKNDownloadManager::downloadableBooksInBooks(selection).empty()) {
    downloadBooks(selection);
    return;
  }
  if (auto* documents = documentController()) documents->openBooks(ZKNBookManager::localBooksWithBooks(selection));
}

void ZKBrowseViewController::collectionViewDidRequestNextFirstResponder(ZKCollectionView*) {
  if (delegate_) delegate_->browseViewControllerDidRequestNextFirstResponder(this);
}

void ZKBrowseViewController::collectionViewDidRequestBack(ZKCollectionView*) {
  // Has no effect in the main grid. Leaves the stack without animation, unlike the back button.
  if (stackVisibility_) hideStackAnimated(false);
}

void ZKBrowseViewController::collectionViewDidRequestDelete(ZKCollectionView*) { removeBooks(selectedBooks()); }

qint64 ZKBrowseViewController::numberOfItemsInCollectionSectionIndexView(ZKCollectionSectionIndexView*) {
  auto folder = currentFolder();
  return folder ? qint64(folder->numberOfSections()) : 0;
}

QString ZKBrowseViewController::titleAtIndex(ZKCollectionSectionIndexView*, qint64 index) {
  auto folder = currentFolder();
  return folder && index >= 0 ? folder->sectionIndexTitleAtSection(quint64(index)) : QString();
}

void ZKBrowseViewController::didSelectIndex(ZKCollectionSectionIndexView*, qint64 index) {
  // Index entries and sections correspond one to one, as the entry count is the section count, so
  // the index serves as the section number.
  if (collectionView_) collectionView_->scrollContentViewToSection(index);
}

// ---- stacks ----

void ZKBrowseViewController::showStack(const std::shared_ptr<ZKNBookStack>& stack, bool animated) {
  view();
  // The manager must hold the stack before the reload below, because the stack grid reads its
  // books through the manager.
  if (auto manager = bookManager()) manager->browseStack(stack, delegateSortOrder());
  if (ZKButton* back = backButton()) back->setTitle(stack ? stack->bookName() : QString());
  // The trash bar goes before the switch, since the stack mode puts its own bar at the top.
  setTrashVisibility(false);
  setStackVisibility(true, animated);
  // Needed even when a stack is already showing: setStackVisibility then returns early, and this
  // reload is what brings in the new stack's books.
  stackCollectionView_->reloadContents();
}

void ZKBrowseViewController::hideStackAnimated(bool animated) {
  view();
  auto manager = bookManager();
  if (manager && manager->browsingStack()) {
    // Has to happen while the manager still names the stack; after browseStack(nullptr, 0) it can
    // no longer be reached from here.
    manager->browsingStack()->deselectAll();
    stackCollectionView_->deselectAll();
    didChangeSelection();
  }
  if (manager) manager->browseStack(nullptr, 0);
  setStackVisibility(false, animated);
  // Runs at once even for an animated switch, although the stack grid itself leaves the tree only
  // when the switch ends.
  stackCollectionView_->clearContentViews();
}

void ZKBrowseViewController::backButtonSelected(QObject*) {
  if (stackCollectionView_) stackCollectionView_->deselectAll();
  hideStackAnimated(true);
}

// Changes the mode once per real change; asking for the present mode neither restarts the switch
// nor overwrites the remembered scroll position.
void ZKBrowseViewController::setStackVisibility(bool visible, bool animated) {
  if (visible == stackVisibility_) return;
  stackVisibility_ = visible;
  updateStackVisibility(animated);
}

// Brings in the views of the new mode, then takes out those of the old one. In an animated switch
// both sets are under the root for 0.25 seconds.
void ZKBrowseViewController::updateStackVisibility(bool animated) {
  view();
  platform::Window* window = view()->window();
  // Drops the end of an unfinished switch. If a stack is shown and hidden again 0.1 seconds later,
  // the first end never runs; the main grid is still attached, and the new end removes the stack
  // views.
  platform::RunLoop::cancelPreviousPerformRequests(this, kStackSwitchKey, {});
  if (stackVisibility_) {
    // Remembered while the main grid is still in the tree, so that hiding the stack can scroll
    // back to the same place.
    collectionVisibleRect_ = collectionView_->documentVisibleRect();
    attach(backbar_);
    attach(stackCollectionView_);
  } else {
    attach(collectionView_);
    attach(collectionSectionIndexView_);
  }
  // Reads the visibility flag when it runs, so it detaches the views of whichever mode is no
  // longer wanted then.
  auto finish = [this, window] {
    if (stackVisibility_) {
      detach(collectionView_);
      detach(collectionSectionIndexView_);
      if (window) window->makeFirstResponder(stackCollectionView_);
    } else {
      // Asked before the detaching, since a view taken out of the window may lose its first
      // responder role.
      const bool stackWasFirst = window && window->firstResponder() == stackCollectionView_;
      detach(backbar_);
      detach(stackCollectionView_);
      if (window && stackWasFirst) window->makeFirstResponder(collectionView_);
      // The scroll waits 0.1 seconds because the reattached grid may not have its final frame yet:
      // in the direct switch the constraints are only marked for update after this step.
      collectionView_->scrollRectToVisibleAfterDelay(collectionVisibleRect_, 0.1);
    }
  };
  if (animated) {
    // The views move to their new places over the switch; the grid that
    // leaves goes when it is over.
    updateViewConstraints();
    platform::RunLoop::performAfterDelay(this, kStackSwitchKey, {}, 0.25, [this, finish, window] {
      finish();
      // After an animated return the main grid gets the keyboard in any case; the direct return
      // passes it on only if the stack grid had it.
      if (!stackVisibility_ && window) window->makeFirstResponder(collectionView_);
      view()->setNeedsUpdateConstraints();
    });
  } else {
    finish();
    view()->setNeedsUpdateConstraints();
  }
}
