// Book operations: files, inserting, reading metadata from book files,
// removing, moving, uploading and the link-jump stack.
#include <QDebug>
#include <QFileInfo>

#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "library/neighbours/ZKNTrunkBookRecord.h"
#include "platform/core/FileManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using platform::FileManager;
using platform::NotificationCenter;

namespace {

// Yields -1 for a book in no folder, so callers can compare the type without a null check of their
// own.
qint64 folderTypeOf(const ZKNBook& book) {
  auto folder = book.folder();
  return folder ? folder->typeValue() : -1;
}

// Copies the shared pointers in their order, so the tiles keep their books alive even after the
// records behind them are deleted.
std::vector<ZKNShelfTilePtr> tiles(const ZKNBookManager::Books& books) { return {books.begin(), books.end()}; }

// QFileInfo::isFile() follows links and is true for a link to a file, so the second test is what
// turns links down.
bool isRegularFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && !info.isSymLink();
}

}  // namespace

// ---- paths ----

QString ZKNBookManager::bookPathWithBook(ZKNBook& book, const ::ZKNZknpreFile& zknpreFile,
                                         const ZKNZknpreFontSizeID* fontSizeID, bool* exists) const {
  // Cleared before anything else, so every early return below leaves the caller with false.
  if (exists) *exists = false;
  const QString directory = bookDirectoryWithBookID(book.bookID());
  if (directory.isNull()) return directory;
  const QString name = zknpreFile.getFileNameWithFontSizeID(fontSizeID);
  // A name that fails the check is never joined to the directory. The caller gets a null path,
  // just as for a book without a directory.
  if (!ZKNFileNameIsValid(name)) return QString();
  const QString path = platform::stringByAppendingPathComponent(directory, name);
  // The path is returned whether or not the file is there. Callers that care must pass exists and
  // read it.
  if (exists) *exists = isRegularFile(path);
  return path;
}

// Returns the first font size, in the order the zknpre file lists them, whose file is already on
// disk. nullptr covers both a file without sizes and a book with none of its sizes present.
std::shared_ptr<ZKNZknpreFontSizeID> ZKNBookManager::exsitFontWithBook(ZKNBook& book,
                                                                       const ::ZKNZknpreFile& zknpreFile) const {
  const auto sizes = zknpreFile.getFontSizes();
  if (!sizes) return nullptr;
  for (const auto& size : *sizes) {
    bool exists = false;
    // The returned path is dropped here; only the exists flag decides. An invalid name therefore
    // counts as an absent file and the loop goes on to the next size.
    bookPathWithBook(book, zknpreFile, size.get(), &exists);
    if (exists) return size;
  }
  return nullptr;
}

// The book ID is the name of the directory that holds the file: "books/A1/x.zknx" gives "A1". The
// file name plays no part and the disk is not looked at.
std::shared_ptr<ZKNBook> ZKNBookManager::bookWithPath(const QString& path) {
  const QString bookID = platform::lastPathComponent(platform::stringByDeletingLastPathComponent(path));
  return bookID.isEmpty() ? nullptr : bookWithBookID(bookID);
}

// Gives full paths of the regular files directly in the directory, in the order the listing has
// them. Extensions match in either case, so "A.ZKNX" is taken, while a directory or link with such
// a name is not.
QStringList ZKNBookManager::zknxFilesInDirectory(const QString& directory) const {
  QStringList out;
  for (const QString& name : FileManager::defaultManager().contentsOfDirectoryAtPath(directory)) {
    const QString extension = platform::pathExtension(name);
    if (extension.compare(QLatin1String("zknx"), Qt::CaseInsensitive) != 0 &&
        extension.compare(QLatin1String("zknqx"), Qt::CaseInsensitive) != 0)
      continue;
    const QString path = platform::stringByAppendingPathComponent(directory, name);
    if (isRegularFile(path)) out.push_back(path);
  }
  return out;
}

// ---- inserting and reading metadata ----

std::shared_ptr<ZKNBook> ZKNBookManager::insertBook(const QString& bookID) {
  // Makes no lookup for a record with the same ID, so a caller that must not create a second one
  // looks first. The new record is not saved here and starts as waiting; readBookProperties later
  // turns it local.
  if (bookID.isNull() || !ZKNBookIDIsValid(bookID) || !objectContext_) return nullptr;
  auto book = ZKNBook::insertNewBook(objectContext_);
  if (!book) return nullptr;
  book->setBookID(bookID);
  book->setState(qint64(ZKNBookStateWaiting));
  book->setFlagTrial(ZKNBookIDIsTrial(bookID));
  return book;
}

std::shared_ptr<ZKNBook> ZKNBookManager::insertBook(const QString& bookID,
                                                    const std::shared_ptr<ZKNBookUserFolder>& folder) {
  // Tested before the record is inserted, so that a missing folder leaves no stray book behind in
  // the context.
  if (!folder) return nullptr;
  auto book = insertBook(bookID);
  if (!book) return nullptr;
  // The folder has to be set before showInBrowsingFolder, which decides by comparing it with the
  // folder on screen.
  book->setFolder(folder);
  showInBrowsingFolder(book);
  return book;
}

// Unlike the insertBook overload, this accepts a null folder, which leaves the book in none.
void ZKNBookManager::addBook(const std::shared_ptr<ZKNBook>& book, const std::shared_ptr<ZKNBookUserFolder>& folder) {
  if (!book) return;
  book->setFolder(folder);
  showInBrowsingFolder(book);
}

void ZKNBookManager::showInBrowsingFolder(const std::shared_ptr<ZKNBook>& book) {
  if (!browsingFolder_) return;
  // A browsed user folder takes only its own books. A filter folder has no user folder and takes
  // the book only when it is the All or the Downloading filter; under another filter the list
  // stays as it is.
  const auto& shown = browsingFolder_->userFolder();
  const bool shows = shown ? shown == book->folder()
                           : browsingFolder_->filterFolderType() == ZKNFilterFolderTypeAll ||
                                 browsingFolder_->filterFolderType() == ZKNFilterFolderTypeDownloading;
  if (shows) browsingFolder_->addBooks({book});
}

namespace {

// A template because the zknx and zknpre readers both hand their info to it, and the fields have
// the same names. Text fields are copied as they are, so a null one replaces what the record had.
template <class Info>
void copyBookInfo(ZKNBook& book, const Info& info) {
  book.setBookName(info.bookName);
  book.setBookNameKana(info.bookNameKana);
  book.setWriterName(info.writerName);
  book.setWriterNameKana(info.writerNameKana);
  book.setPublisherName(info.publisherName);
  book.setPublisherNameKana(info.publisherNameKana);
  book.setSeriesName(info.seriesName);
  book.setSeriesNameKana(info.seriesNameKana);
  // Null is kept as null, since toLongLong() would turn it into 0 and a missing title ID would
  // look like a real one. The volume index below is handled the same way.
  book.setTitleID(info.titleID.isNull() ? QVariant() : QVariant(info.titleID.toLongLong()));
  book.setVolumeTitle(info.volumeTitle);
  book.setVolumeIndex(info.volumeIndex.isNull() ? QVariant() : QVariant(info.volumeIndex.toLongLong()));
  book.setBookClassID(info.bookClassID);
  book.setRedistID(info.redistID);
  book.setBookDate(info.bookDate);
  book.setIsbn(info.isbn);
}

void copyFormats(ZKNBook& book, const ::ZKNZknxFile& zknx) {
  book.setBookFormat(qint64(zknx.getBookFormat()));
  // Without file info the body format keeps its earlier value, while the book format is always
  // written.
  if (auto fileInfo = zknx.getFileInfo()) book.setBodyFormat(fileInfo->bodyFormat);
}

}  // namespace

void ZKNBookManager::readBookProperties(const std::shared_ptr<ZKNBook>& book, const ::ZKNZknxFile& zknxFile) {
  if (!book) return;
  // The state is written before the notice goes out, so an observer that reads it finds the book
  // local.
  book->setState(qint64(ZKNBookStateLocal));
  NotificationCenter::defaultCenter().postNotificationName(ZKNBookStateChangedNotification, book.get());
  if (auto info = zknxFile.getBookInfo()) copyBookInfo(*book, *info);
  book->setComment(zknxFile.getBookComment());
  copyFormats(*book, zknxFile);
  // A null image means the file has none, and the picture already on the record stays. The spine
  // follows the same rule, but the comment above is overwritten in each case.
  if (const QByteArray thumbnail = zknxFile.thumbnailImageData(); !thumbnail.isNull()) book->setThumbnailImage(thumbnail);
  if (const QByteArray spine = zknxFile.spineImageData(); !spine.isNull()) book->setSpineImage(spine);
}

void ZKNBookManager::readBookProperties(const std::shared_ptr<ZKNBook>& book, const ::ZKNZknpreFile& zknpreFile,
                                        const ::ZKNZknxFile* zknxFile) {
  // Metadata and images come from the zknpre file here. The zknx file is optional and supplies
  // only the formats, which stay untouched when it is null.
  if (!book) return;
  book->setState(qint64(ZKNBookStateLocal));
  NotificationCenter::defaultCenter().postNotificationName(ZKNBookStateChangedNotification, book.get());
  readBookInformation(book, zknpreFile);
  if (zknxFile) copyFormats(*book, *zknxFile);
}

// Leaves the state alone and posts nothing, so it can refresh the metadata of a book without
// announcing it as local.
void ZKNBookManager::readBookInformation(const std::shared_ptr<ZKNBook>& book, const ::ZKNZknpreFile& zknpreFile) {
  if (!book) return;
  if (auto info = zknpreFile.getBookInfo()) copyBookInfo(*book, *info);
  book->setComment(zknpreFile.getBookComment());
  if (const QByteArray thumbnail = zknpreFile.getThumbnailImageData(); !thumbnail.isNull())
    book->setThumbnailImage(thumbnail);
  if (const QByteArray spine = zknpreFile.getSpineImageData(); !spine.isNull()) book->setSpineImage(spine);
}

// Call this after a change that affects where the book sorts. Taking it out and adding it again
// makes the folder place it anew by its present values.
void ZKNBookManager::sectionBook(const std::shared_ptr<ZKNBook>& book) {
  if (!book || !browsingFolder_) return;
  const auto& shown = browsingFolder_->userFolder();
  if (shown && shown != book->folder()) return;
  // Only a book the folder shows moves to its new section.
  if (!browsingFolder_->containsBook(book.get())) return;
  browsingFolder_->removeBooks({book});
  browsingFolder_->addBooks({book});
}

// ---- removing ----

void ZKNBookManager::removeBook(const std::shared_ptr<ZKNBook>& book) {
  // Takes away one book's files, jumps and record, but neither saves nor touches the folder lists.
  // removeBooks does both for a batch; other callers have to see to it themselves.
  if (!book || !objectContext_) return;
  const qint64 type = folderTypeOf(*book);
  if (type != ZKNUserFolderTypePreinstall)
    NotificationCenter::defaultCenter().postNotificationName(
        ZKNBookWillRemoveNotification, this, {{ZKNBookWillRemoveBookKey, QVariant::fromValue(book)}});
  // Files are left on disk for an uploaded book and for a preinstalled one. Their records are
  // still deleted below.
  if (book->stateValue() != ZKNBookStateUploaded && type != ZKNUserFolderTypePreinstall) {
    FileManager& fm = FileManager::defaultManager();
    const QString bookID = book->bookID();
    // Only a valid ID is joined to the books directory, because the resulting directory is deleted
    // as a whole. Otherwise the path stays null and this step is skipped.
    const QString books = ZKNBookIDIsValid(bookID) ? booksDirectory() : QString();
    if (!books.isNull()) {
      const QString directory = platform::stringByAppendingPathComponent(books, bookID);
      if (fm.fileExistsAtPath(directory)) removeLibraryItemAtPath(directory);
    }
    const QString cache = bookCacheDirectoryWithBookID(bookID);
    if (!cache.isNull() && fm.fileExistsAtPath(cache)) removeLibraryItemAtPath(cache);
  }
  // The jumps are records of their own and have to go while the book can still list them.
  for (const auto& jump : book->linkJumps()) objectContext_->deleteObject(jump->managedObject());
  book->setFolder(nullptr);
  objectContext_->deleteObject(book->managedObject());
}

void ZKNBookManager::removeBooks(const Books& books) {
  if (books.empty()) return;
  // The shared pointers in books outlive the deleted records, so the lists below can still be
  // given the same tiles to drop. A single save then covers the whole batch.
  for (const auto& book : books) removeBook(book);
  if (browsingFolder_) browsingFolder_->removeBooks(tiles(books));
  if (searchingFolder_) searchingFolder_->removeBooks(tiles(books));
  save();
}

void ZKNBookManager::deleteBooks(const Books& books, MessageCompletion completion) {
  if (books.empty()) return;
  QStringList ids;
  for (const auto& book : books) ids.push_back(book->bookID());
  auto trunkroom = ZKNConnectedTrunkroom();
  // With no trunk room connected the removal is purely local, and completion runs before this
  // method returns.
  if (!trunkroom) {
    removeBooks(books);
    if (completion) completion(QString(), platform::Error());
    return;
  }
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  // The books leave the library only after the trunk room reports success. On an error the records
  // stay, and completion receives that error. The weak pointer keeps a pending request from
  // prolonging the manager's life; completion runs even if the manager is gone.
  trunkroom->removeBooks(ids, [weak, books, completion](const ZKNTrunkFolderList&, const QString& message,
                                                        const platform::Error& error) {
    if (auto self = weak.lock(); self && error.isNull()) self->removeBooks(books);
    if (completion) completion(message, error);
  });
}

// Drops null entries and preinstalled books and keeps the order of the rest. A book in no folder
// gets type -1 from folderTypeOf.
ZKNBookManager::Books ZKNBookManager::movableBooksInBooks(const Books& books) {
  Books out;
  for (const auto& book : books)
    if (book && folderTypeOf(*book) != ZKNUserFolderTypePreinstall) out.push_back(book);
  return out;
}

ZKNBookManager::Books ZKNBookManager::localBooksWithBooks(const std::vector<std::shared_ptr<ZKNShelfTile>>& items) {
  Books out;
  for (const auto& item : items)
    if (item && item->tileKind() == ZKNShelfTileKind::Book) {
      auto book = std::static_pointer_cast<ZKNBook>(item);
      if (!book->isCloud()) out.push_back(book);
    }
  return out;
}

// ---- moving ----

void ZKNBookManager::moveLocalBooks(const Books& books, const std::shared_ptr<ZKNBookFolder>& folder) {
  // Does not filter out preinstalled books; moveBooks does that before it calls here.
  if (!folder || !folder->userFolder()) return;
  const auto destination = folder->userFolder();
  Books moved;
  for (const auto& book : books) {
    // Books already in the destination are left out of moved, so they are not added to the shown
    // list a second time.
    if (!book || book->folder() == destination) continue;
    book->setFolder(destination);
    moved.push_back(book);
  }
  // When a user folder is on screen, the moved books join it if it is the destination and leave it
  // otherwise.
  if (browsingFolder_ && browsingFolder_->userFolder() && !moved.empty()) {
    if (browsingFolder_->isEqual(*folder))
      browsingFolder_->addBooks(tiles(moved));
    else
      browsingFolder_->removeBooks(tiles(moved));
  }
  // The All filter shows books of many folders, so an ordinary move changes nothing there. Only a
  // move to the trash takes the books off the list.
  if (browsingFolder_ && !browsingFolder_->userFolder() &&
      browsingFolder_->filterFolderType() == ZKNFilterFolderTypeAll &&
      destination->typeValue() == ZKNUserFolderTypeTrash && !moved.empty())
    browsingFolder_->removeBooks(tiles(moved));
  save();
}

void ZKNBookManager::moveBooks(const Books& books, const std::shared_ptr<ZKNBookFolder>& folder,
                               MessageCompletion completion) {
  auto done = [completion](const QString& message, const platform::Error& error) {
    if (completion) completion(message, error);
  };
  const Books movable = movableBooksInBooks(books);
  // Nothing to move, or no user folder to move to, counts as success: completion gets an empty
  // error.
  if (movable.empty() || !folder || !folder->userFolder()) {
    done(QString(), platform::Error());
    return;
  }
  auto trunkroom = ZKNConnectedTrunkroom();
  if (!trunkroom) {
    moveLocalBooks(movable, folder);
    done(QString(), platform::Error());
    return;
  }
  QStringList ids;
  for (const auto& book : movable) ids.push_back(book->bookID());
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  // The trunk room knows the destination by its own folder number, not by the library's folder
  // record. The callback holds movable by value, so a later change to the caller's list has no
  // effect on what is moved locally.
  trunkroom->moveBooks(ids, qint32(folder->userFolder()->trunkFolderID().toLongLong()),
                       [weak, movable, folder, done](const ZKNTrunkFolderList&, const QString& message,
                                                     const platform::Error& error) {
                         // The library follows the trunk room only when it moved them.
                         if (auto self = weak.lock(); self && error.isNull()) self->moveLocalBooks(movable, folder);
                         done(message, error);
                       });
}

// ---- uploading ----

void ZKNBookManager::uploadBook(const std::shared_ptr<ZKNBook>& book) {
  // Works in two ways. Outside compact mode, and outside a publish folder, the record stays, loses
  // its files and becomes uploaded. Otherwise the record is deleted and a trunk book takes its
  // tile. Saving is left to the caller, as in uploadBooks.
  if (!book) return;
  auto& center = NotificationCenter::defaultCenter();
  const qint64 type = folderTypeOf(*book);
  if (!isCloudCacheCompact() && type != ZKNUserFolderTypePublish) {
    // removeBook is not called on this branch, so the notice that the files are about to go has to
    // be posted here, ahead of the deletion.
    center.postNotificationName(ZKNBookWillRemoveNotification, this,
                                {{ZKNBookWillRemoveBookKey, QVariant::fromValue(book)}});
    // A preinstalled book keeps its files and only changes state.
    if (type != ZKNUserFolderTypePreinstall) {
      FileManager& fm = FileManager::defaultManager();
      const QString books = ZKNBookIDIsValid(book->bookID()) ? booksDirectory() : QString();
      if (!books.isNull()) {
        const QString directory = platform::stringByAppendingPathComponent(books, book->bookID());
        if (fm.fileExistsAtPath(directory)) removeLibraryItemAtPath(directory);
      }
      const QString cache = bookCacheDirectoryWithBookID(book->bookID());
      if (!cache.isNull() && fm.fileExistsAtPath(cache)) removeLibraryItemAtPath(cache);
    }
    book->setState(qint64(ZKNBookStateUploaded));
    center.postNotificationName(ZKNBookStateChangedNotification, book.get());
    return;
  }
  // A trial book gets no trunk book in its place; it just leaves the browsed list and the library.
  if (ZKNBookIDIsTrial(book->bookID())) {
    if (browsingFolder_) browsingFolder_->removeBooks({book});
    removeBook(book);
    return;
  }
  // The trunk book is built from the record and put in its place before removeBook deletes that
  // record.
  auto trunk = trunkBookWithBook(*book);
  replaceBrowsingBookWithTrunkBook(trunk);
  removeBook(book);
  // The notice carries the trunk book, because that is the tile now standing for the title.
  center.postNotificationName(ZKNBookStateChangedNotification, trunk.get());
}

void ZKNBookManager::uploadBooks(const std::vector<std::shared_ptr<ZKNShelfTile>>& items) {
  if (items.empty()) return;
  auto& center = NotificationCenter::defaultCenter();
  // The two notices bracket the whole batch, and the save comes before the second, so observers of
  // the end find the changes already saved.
  center.postNotificationName(ZKNBookManagerWillUploadBooksNotification, this);
  for (const auto& item : items)
    if (item && item->tileKind() == ZKNShelfTileKind::Book) uploadBook(std::static_pointer_cast<ZKNBook>(item));
  save();
  center.postNotificationName(ZKNBookManagerDidUploadBooksNotification, this);
}

// ---- link jumps ----

std::shared_ptr<ZKNBookLinkJump> ZKNBookManager::insertLinkJumpWithBook(const std::shared_ptr<ZKNBook>& book,
                                                                        qint64 index, const QString& page) {
  if (!book || !objectContext_) return nullptr;
  auto jump = ZKNBookLinkJump::jumpWithObject(objectContext_->insertNewObject(ZKNBookLinkJump::EntityName));
  if (!jump) return nullptr;
  jump->setIndex(index);
  jump->setPage(page);
  // The link to the book is set on the managed object under the key "book", the same key that
  // removeLastLinkJumpWithBook clears.
  jump->managedObject()->setObject(book->managedObject(), QStringLiteral("book"));
  return jump;
}

void ZKNBookManager::addLinkJumpWithBook(const std::shared_ptr<ZKNBook>& book, const QString& page) {
  if (!book || page.isNull()) return;
  // The count serves as the next index: jumps 0, 1 and 2 make the new one 3. This holds because
  // popping always takes the greatest index, so no gap forms. An index passed straight to
  // insertLinkJumpWithBook has to respect that.
  insertLinkJumpWithBook(book, qint64(book->linkJumps().size()), page);
}

namespace {

// The greatest index; of equal ones the first met.
std::shared_ptr<ZKNBookLinkJump> topJump(const ZKNBook& book) {
  // Goes through all the jumps, so the result does not depend on linkJumps() being sorted. With no
  // jumps it stays null.
  std::shared_ptr<ZKNBookLinkJump> top;
  for (const auto& jump : book.linkJumps())
    if (!top || jump->index().toLongLong() > top->index().toLongLong()) top = jump;
  return top;
}

}  // namespace

// Peeks at the top page and leaves the stack as it is. A null string means there is no jump.
QString ZKNBookManager::lastLinkJumpWithBook(const ZKNBook& book) const {
  auto top = topJump(book);
  return top ? top->page() : QString();
}

QString ZKNBookManager::removeLastLinkJumpWithBook(const std::shared_ptr<ZKNBook>& book) {
  if (!book) return QString();
  auto top = topJump(*book);
  if (!top) return QString();
  // Read before the jump's record is deleted, since the page is stored on it.
  const QString page = top->page();
  // Cutting the link takes the jump off the book even when there is no context to delete it from.
  top->managedObject()->setObject(nullptr, QStringLiteral("book"));
  // Popped jumps are gone, not left over without a book.
  if (objectContext_) objectContext_->deleteObject(top->managedObject());
  return page;
}
