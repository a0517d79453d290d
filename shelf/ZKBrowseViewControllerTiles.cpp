// Filling the tiles of the browse area and following changes made elsewhere.

#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknpreFileDownloader.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookStack.h"
#include "library/neighbours/ZKNTrunkBook.h"
#include "shelf/ZKBrowseViewController.h"
#include "shelf/ZKDownloadsViewController.h"
#include "textreader/ZKLiteralBookWindowController.h"

namespace {

QUrl address(const QString& url) { return url.isEmpty() ? QUrl() : QUrl(url); }

// Empty data becomes a null image, so callers can test isNull() and go on to the next source.
platform::Image picture(const QByteArray& data) { return data.isEmpty() ? platform::Image() : platform::Image::fromData(data); }

// The object a notification names, when it is a tile of `tiles` or of a
// stack among them: compared by address, never dereferenced.
ZKNShelfTilePtr findTile(const std::vector<ZKNShelfTilePtr>& tiles, const void* object) {
  for (const auto& tile : tiles) {
    if (!tile) continue;
    // The cast to const void* yields the address of the complete object, so the match holds even
    // where the ZKNShelfTile part does not sit at its start. The sender must have posted that same
    // address.
    if (dynamic_cast<const void*>(tile.get()) == object) return tile;
    if (tile->tileKind() == ZKNShelfTileKind::Stack) {
      // Stacks are searched one level deep, and a hit returns the book inside rather than the
      // stack.
      for (const auto& book : static_cast<const ZKNBookStack*>(tile.get())->books())
        if (book && dynamic_cast<const void*>(book.get()) == object) return book;
    }
  }
  return nullptr;
}

}  // namespace

// Builds a fresh tile that the caller owns, or returns null when the path names no object. The
// type is set before configureItemView runs because the tile's type decides whether a cover or a
// spine is shown and downloaded.
std::unique_ptr<ZKCollectionItemView> ZKBrowseViewController::itemViewAtIndexPath(ZKCollectionView* grid,
                                                                                  ZKCollectionIndexPath indexPath) {
  auto object = objectAt(grid, indexPath);
  if (!object) return nullptr;
  auto tile = std::make_unique<ZKCollectionItemView>();
  tile->setCollectionView(grid);
  // The type is read from the main grid even when `grid` is the stack's, so both grids show their
  // tiles in the same form.
  tile->setType(collectionView_->type());
  configureItemView(tile.get(), object.get());
  return tile;
}

// Configures a tile that already exists. The tile's setters return early on equal values, so
// repeating this for an unchanged book costs little; a null tile or a path without an object
// leaves things as they are.
void ZKBrowseViewController::willDisplayItemView(ZKCollectionView* grid, ZKCollectionItemView* tile,
                                                 ZKCollectionIndexPath indexPath) {
  auto object = objectAt(grid, indexPath);
  if (tile && object) configureItemView(tile, object.get());
}

// Copies the state of a book, trunk book or stack into the tile. The book ID goes in before any
// picture address, since the tile passes that ID along when it requests a download and matches the
// answer by it. Pictures are filled in only where the tile has none, so a recycled tile must have
// been through prepareForReuse or it keeps the former cover.
void ZKBrowseViewController::configureItemView(ZKCollectionItemView* tile, const ZKNShelfTile* object) {
  if (!tile || !object) return;
  const bool online = !delegateAnswer(&ZKBrowseViewControllerDelegate::isCloudingInBrowseViewController);
  auto downloads = downloadManager();
  // Without a download manager this gives a null image, and the caller falls through to its next
  // source.
  auto cached = [&downloads](const QString& bookID, bool spine) {
    if (!downloads) return platform::Image();
    return picture(spine ? downloads->cachedSpineData(bookID) : downloads->cachedThumbnailData(bookID));
  };
  tile->recently = false;
  tile->online = online;
  // tileKind() is what justifies the static_casts below; a class reporting the wrong kind would be
  // read as an unrelated type.
  switch (object->tileKind()) {
    case ZKNShelfTileKind::Book: {
      auto* book = const_cast<ZKNBook*>(static_cast<const ZKNBook*>(object));
      const quint16 state = book->stateValue();
      // Only the local and uploaded states count as held. A book still in the waiting state gets
      // enabled = false and no information button flag, and its picture is dimmed through
      // setWaitingForDownloading.
      const bool held = state == ZKNBookStateLocal || state == ZKNBookStateUploaded;
      const bool downloadable = book->cloudDownloadableFlag();
      tile->setBookID(book->bookID());
      const QVariant titleID = book->titleID();
      // A null variant would convert to 0 and look like a real title, so it is passed on as
      // nullopt instead.
      tile->setTitleID(titleID.isNull() ? std::nullopt : std::optional<qint64>(titleID.toLongLong()));
      tile->setDownloadable(downloadable);
      tile->setWaitingForDownloading(state == ZKNBookStateWaiting || state == ZKNBookStateDownloading);
      tile->setTrial(book->flagTrial().toBool());
      tile->setReadEnd(book->flagReadEnd().toBool());
      tile->setBookmark(book->flagBookmark().toBool());
      tile->informationVisibility = held;
      tile->bookmarkVisibility = book->flagBookmark().toBool();
      tile->readVisibility = book->flagReadEnd().toBool();
      tile->setCloudIconType(state == ZKNBookStateUploaded ? 1 : 0);
      tile->enabled = held && downloadable;
      tile->setStacking(false);
      tile->setBookName(book->bookName());
      tile->setWriterName(book->writerName());
      // Sources are tried in order of cost: image data in memory, then the file, then the address.
      // Setting the address can start a download in the tile, so it comes last and only when both
      // others came back null.
      if (tile->thumbnailImage().isNull()) {
        platform::Image cover = picture(book->thumbnailImage());
        if (cover.isNull()) cover = book->thumbnailImageFromFile();
        if (!cover.isNull()) tile->setThumbnailImage(cover);
        else if (!book->thumbnailURL().isEmpty()) tile->setThumbnailImageURL(address(book->thumbnailURL()));
      }
      // The spine is filled in whatever the tile's current type, so that a later change of type
      // finds its picture or address already there.
      if (tile->spineImage().isNull()) {
        platform::Image spine = picture(book->spineImage());
        if (spine.isNull()) spine = book->spineImageFromFile();
        if (!spine.isNull()) tile->setSpineImage(spine);
        else if (!book->spineURL().isEmpty()) tile->setSpineImageURL(address(book->spineURL()));
      }
      break;
    }
    case ZKNShelfTileKind::TrunkBook: {
      const auto* book = static_cast<const ZKNTrunkBook*>(object);
      tile->setBookID(book->bookID());
      tile->setTitleID(std::nullopt);
      tile->setDownloadable(book->isDownloadable());
      tile->setWaitingForDownloading(false);
      tile->setTrial(false);
      tile->setReadEnd(book->isReadFinish());
      tile->setBookmark(book->hasBookmark());
      tile->informationVisibility = true;
      tile->bookmarkVisibility = book->hasBookmark();
      tile->readVisibility = book->isReadFinish();
      // A trunk book gets the cloud icon and is enabled regardless of state, whereas a ZKNBook
      // gets the icon only once uploaded.
      tile->setCloudIconType(1);
      tile->enabled = true;
      tile->setStacking(false);
      tile->setBookName(book->bookName());
      tile->setWriterName(book->writerName());
      if (tile->thumbnailImage().isNull()) {
        platform::Image cover = cached(book->bookID(), false);
        if (!cover.isNull()) tile->setThumbnailImage(cover);
        else if (!book->thumbnailURL().isEmpty()) tile->setThumbnailImageURL(address(book->thumbnailURL()));
      }
      if (tile->spineImage().isNull()) {
        platform::Image spine = cached(book->bookID(), true);
        if (!spine.isNull()) tile->setSpineImage(spine);
        else if (!book->spineURL().isEmpty()) tile->setSpineImageURL(address(book->spineURL()));
      }
      break;
    }
    case ZKNShelfTileKind::Stack: {
      const auto* stack = static_cast<const ZKNBookStack*>(object);
      tile->setBookID(stack->bookID());
      tile->setTitleID(std::nullopt);
      tile->setDownloadable(true);
      // One downloading book is enough to dim the whole stack's picture. The per-book marks
      // (trial, read end, bookmark) are switched off, so values left from an earlier book do not
      // show on the stack.
      tile->setWaitingForDownloading(stack->containsDownloadingBooks());
      tile->setTrial(false);
      tile->setReadEnd(false);
      tile->setBookmark(false);
      tile->informationVisibility = false;
      tile->bookmarkVisibility = false;
      tile->readVisibility = false;
      tile->setCloudIconType(stack->cloudIconType());
      tile->enabled = true;
      tile->setStacking(true);
      tile->setNumberOfBooks(qint64(stack->numberOfBooks()));
      tile->setBookName(stack->bookName());
      tile->setWriterName(stack->writerName());
      // A stack borrows the pictures of its first book: the manager's cache is asked under that
      // book's ID, then the stack's own data, then the address.
      const QString first = stack->firstBookID();
      if (tile->thumbnailImage().isNull()) {
        platform::Image cover = cached(first, false);
        if (cover.isNull()) cover = picture(stack->firstThumbnailImage());
        if (!cover.isNull()) tile->setThumbnailImage(cover);
        else if (!stack->firstThumbnailURL().isEmpty()) tile->setThumbnailImageURL(address(stack->firstThumbnailURL()));
      }
      if (tile->spineImage().isNull()) {
        platform::Image spine = cached(first, true);
        if (spine.isNull()) spine = picture(stack->firstSpineImage());
        if (!spine.isNull()) tile->setSpineImage(spine);
        else if (!stack->firstSpineURL().isEmpty()) tile->setSpineImageURL(address(stack->firstSpineURL()));
      }
      break;
    }
    case ZKNShelfTileKind::Other:
      break;
  }
}

// Redraws the one tile that shows `object`. With a stack open, only the stack's grid is considered
// and the main grid is left alone. Otherwise the folder is asked for the object's own position,
// and a book without one is looked up through the stack that holds its title. Null, or a view not
// yet loaded, does nothing.
void ZKBrowseViewController::reloadContentsForBook(const ZKNShelfTile* object) {
  if (!object || !isViewLoaded()) return;
  if (stackVisibility_) {
    auto stack = currentStack();
    const qint64 index = stack ? stack->indexOfBook(object) : platform::NotFound;
    // The stack's grid has its books in section 0, so the index within the stack is the whole
    // position.
    if (index != platform::NotFound) stackCollectionView_->reloadContentAtIndexPath({0, index});
    return;
  }
  auto folder = currentFolder();
  if (!folder || !folder->containsBook(object)) return;
  if (auto path = folder->indexPathForObject(object)) {
    collectionView_->reloadContentAtIndexPath({path->indexAtPosition(0), path->indexAtPosition(1)});
    return;
  }
  // Only a ZKNBook carries the title ID needed for the stack lookup, and the cast below is valid
  // only for that kind.
  if (object->tileKind() != ZKNShelfTileKind::Book) return;
  const QVariant titleID = static_cast<const ZKNBook*>(object)->titleID();
  auto stack = folder->bookStackWithTitleID(titleID.toLongLong());
  if (!stack) return;
  if (auto path = folder->indexPathForObject(stack.get()))
    collectionView_->reloadContentAtIndexPath({path->indexAtPosition(0), path->indexAtPosition(1)});
}

// Serves senders known only by address. The object is not touched until findTile has matched it to
// a tile that is held here by shared pointer, so an address that matches nothing ends as a null
// tile, which reloadContentsForBook ignores.
void ZKBrowseViewController::reloadContentsForObject(const void* object) {
  if (!object) return;
  ZKNShelfTilePtr tile;
  // The open stack is searched first, as it is the grid that would be redrawn.
  if (auto stack = currentStack(); stack && stackVisibility_) tile = findTile(stack->books(), object);
  if (!tile) {
    if (auto folder = currentFolder()) tile = findTile(folder->books(), object);
  }
  reloadContentsForBook(tile.get());
}

void ZKBrowseViewController::observe(const QString& name, std::function<void(const platform::Notification&)> handler) {
  observers_.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(name, nullptr, std::move(handler)));
}

void ZKBrowseViewController::relayoutAfterCountChange() {
  // A changed count comes with new contents (a search refilled, a folder
  // sorted anew): a relayout alone would keep each tile's old book, so the
  // tiles are handed out again.
  view();
  collectionView_->reloadContents();
  collectionSectionIndexView_->reloadItems();
  auto stack = currentStack();
  // A stack down to one book is not refilled here; the handler for the stack's own count change
  // closes it.
  if (stackVisibility_ && stack && stack->numberOfBooks() > 1) stackCollectionView_->reloadContents();
}

// Connects the controller to changes made elsewhere. The upload handlers bracket a batch: between
// the two notifications uploading_ silences the folder count handler, and a single relayout
// follows at the end. Uploading 30 books thus gives one refresh instead of up to 30.
void ZKBrowseViewController::observeNotifications() {
  observe(ZKNBookFolderNumberOfBooksChangedNotification, [this](const platform::Notification& n) {
    if (uploading_ || browsingLocalFolder_) return;
    auto manager = bookManager();
    if (!manager || !n.object) return;
    // The raw pointers serve only for comparing addresses. A count change in a folder that is
    // neither searched nor browsed is ignored.
    const auto* search = manager->searchingFolder().get();
    const auto* browse = manager->browsingFolder().get();
    if (n.object != search && n.object != browse) return;
    relayoutAfterCountChange();
  });
  observe(ZKNBookStackNumberOfBooksChangedNotification, [this](const platform::Notification& n) {
    auto stack = currentStack();
    if (!stackVisibility_ || !stack || n.object != stack.get()) return;
    // A stack needs two books to stay open: going from 3 to 2 refills its grid, going from 2 to 1
    // closes it without animation.
    if (stack->numberOfBooks() < 2) hideStackAnimated(false);
    else stackCollectionView_->reloadContents();
  });
  observe(ZKNBrowsingTrunkBookReplacedNotification, [this](const platform::Notification&) {
    if (stackVisibility_) stackCollectionView_->layoutContents();
    else layoutContents();
  });
  observe(ZKNZknxFileDownloaderHeaderValidatedNotification, [this](const platform::Notification& n) {
    // The sender is the running book download; it opens only when asked to.
    auto downloads = downloadManager();
    if (!downloads || !n.object) return;
    // Both casts start from the same running download, so `zknpre` is non-null only if that very
    // object is of both classes. It is handed on as it is, null included.
    auto running = downloads->bookDownloader();
    std::shared_ptr<ZKNZknxFileDownloader> zknx = std::dynamic_pointer_cast<ZKNZknxFileDownloader>(running);
    auto zknpre = std::dynamic_pointer_cast<ZKNZknpreFileDownloader>(running);
    // A notification from a download that is no longer the running one stops here, so it cannot
    // open a book.
    if (!zknx || zknx.get() != n.object) return;
    auto book = zknx->book();
    if (!book || !book->openAfterDownload().toBool()) return;
    if (auto* documents = documentController()) documents->openDownloadingBook(zknx, zknpre);
  });
  observe(ZKNZknxFileDownloaderFinishedNotification, [this](const platform::Notification& n) {
    // The cast from a plain address is valid only if the poster passed a ZKNZknxFileDownloader
    // pointer as the sender; nothing is checked at run time. The handler for the other downloader
    // relies on the same rule.
    if (n.object) reloadDownloadedBook(static_cast<const ZKNZknxFileDownloader*>(n.object)->book());
  });
  observe(ZKNZknpreFileDownloaderFinishedNotification, [this](const platform::Notification& n) {
    if (n.object) reloadDownloadedBook(static_cast<const ZKNZknpreFileDownloader*>(n.object)->book());
  });
  observe(ZKDownloadsViewControllerDidCancelNotification, [this](const platform::Notification&) {
    collectionView_->layoutContents();
    stackCollectionView_->layoutContents();
  });
  // A missing entry, or one holding another pointer type, converts to a null pointer, which
  // reloadContentsForBook ignores. Posters must therefore store exactly std::shared_ptr<ZKNBook>
  // under this key.
  auto bookInUserInfo = [this](const platform::Notification& n) {
    const auto book = n.userInfo.value(QStringLiteral("book")).value<std::shared_ptr<ZKNBook>>();
    reloadContentsForBook(book.get());
  };
  for (const QString& name :
       {ZKBookWindowControllerDidChangeBookmarkNotification, ZKLiteralBookWindowControllerDidChangeBookmarkNotification,
        ZKBookWindowControllerDidChangeReadEndNotification, ZKLiteralBookWindowControllerDidChangeReadEndNotification})
    observe(name, bookInUserInfo);
  observe(ZKNBookManagerWillUploadBooksNotification, [this](const platform::Notification&) { uploading_ = true; });
  observe(ZKNBookManagerDidUploadBooksNotification, [this](const platform::Notification&) {
    uploading_ = false;
    relayoutAfterCountChange();
  });
  observe(ZKNBookManagerDidRemoveLocalBookInSyncronizeNotification, [this](const platform::Notification& n) {
    // The value must be a shared pointer to ZKNTrunkBook. If such a book has no position of its
    // own in the folder, the reload ends at the kind check and no stack is searched.
    const auto book = n.userInfo.value(ZKNTrunkBookKey).value<std::shared_ptr<ZKNTrunkBook>>();
    if (book) reloadContentsForBook(book.get());
  });
  observe(ZKNBookStateChangedNotification, [this](const platform::Notification& n) { reloadContentsForObject(n.object); });
}

// A finished download may carry no book: get() then gives null and nothing is redrawn.
void ZKBrowseViewController::reloadDownloadedBook(const std::shared_ptr<ZKNBook>& book) {
  reloadContentsForBook(book.get());
}
