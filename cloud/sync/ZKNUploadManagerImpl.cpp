/*
 * Sends local books to the trunk room as a chain of callbacks around one shared Run. uploadBooks
 * filters the tiles and obtains a session through withSession; step then handles the book at the
 * run's index: prepareUpload gives a procID, commitUpload uses it, convert turns the book into a
 * cloud entry, and step is called for the next one. Once a run has its session, finish ends it,
 * with or without an error. uploadDestinationFolders takes its session the same way, but under a
 * token of its own.
 */
#include "cloud/sync/ZKNUploadManagerImpl.h"

#include "cloud/sync/ZKNCloudSyncSupport.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"

using platform::Error;

namespace {

const QString kPhotoBookPrefix = QStringLiteral("JPN-PHB");

// The book as a cloud entry: the library drops its files (or, with the
// compact cache, the entry itself in favour of a trunk record).
void convert(ZKNBookManager& library, const std::shared_ptr<ZKNBook>& book) {
  book->setSelected(false);
  // With cloud books hidden, the book must also leave the list on display. The browsing folder
  // takes precedence; the searching folder is used only when there is none.
  if (ZKNBookManager::isCloudBooksInvisible()) {
    if (const auto& browsing = library.browsingFolder()) browsing->removeBooks({book});
    else if (const auto& searching = library.searchingFolder()) searching->removeBooks({book});
  }
  library.uploadBooks({book});
}

}  // namespace

// State of one upload, kept alive by the callbacks that capture it. Its address also serves as the
// user key in the trunk room. A folderID of -1 stands for no destination number, and joined is set
// only when the run had to connect.
struct ZKNUploadManagerImpl::Run {
  std::vector<std::shared_ptr<ZKNBook>> books;
  qint32 folderID = -1;
  size_t index = 0;
  Progress progress;
  Completion completion;
  std::weak_ptr<ZKNTrunkroom> joined;
};

// An open session is handed to next at once, within this call, with joined false. Otherwise next
// runs after the connection attempt. With joined true, the user has been registered, and the
// caller must remove it and keep its address alive until then.
void ZKNUploadManagerImpl::withSession(
    const void* user,
    std::function<void(const std::shared_ptr<ZKNTrunkroom>&, bool, const Error&)> next) {
  if (auto room = ZKNConnectedTrunkroom()) return next(room, false, Error());
  auto manager = ZKNTrunkManager::sharedManager();
  if (!manager) {
    platform::RunLoop::mainQueueAsync([next] { next(nullptr, false, ZKNTrunkNotReachableError()); });
    return;
  }
  manager->connect(false, 1, false, [user, next](const QString&, const Error& error) {
    auto room = error ? nullptr : ZKNConnectedTrunkroom();
    // A login without an error that still leaves no connected room counts as not reachable.
    if (!room) return next(nullptr, false, error ? error : ZKNTrunkNotReachableError());
    room->addTrunkroomObserver(user);
    next(room, true, Error());
  });
}

void ZKNUploadManagerImpl::uploadBooks(const Tiles& books, const std::shared_ptr<ZKNBookFolder>& folder,
                                       Progress progress, Completion completion) {
  auto run = std::make_shared<Run>();
  // Null tiles and other kinds are skipped; the kind check is what makes the static cast valid. An
  // empty result still runs to the end and reports progress 1.0.
  for (const auto& tile : books)
    if (tile && tile->tileKind() == ZKNShelfTileKind::Book) run->books.push_back(std::static_pointer_cast<ZKNBook>(tile));
  if (folder && folder->userFolder()) run->folderID = qint32(zkcloudsync::trunkNumber(folder->userFolder(), -1));
  run->progress = std::move(progress);
  run->completion = std::move(completion);
  std::weak_ptr<ZKNUploadManagerImpl> weak = weak_from_this();
  withSession(run.get(), [weak, run](const std::shared_ptr<ZKNTrunkroom>& room, bool joined, const Error& error) {
    auto self = weak.lock();
    if (!self) return;
    // No user was registered on this path, so there is nothing to leave and finish is not needed.
    if (error) {
      if (run->completion) run->completion(error);
      return;
    }
    if (joined) run->joined = room;
    self->step(run);
  });
}

void ZKNUploadManagerImpl::finish(const std::shared_ptr<Run>& run, const Error& error) {
  if (run->completion) run->completion(error);
  // Leaves last: the session may log out when this run was its only user.
  if (auto room = run->joined.lock()) room->removeTrunkroomObserver(run.get());
  run->joined.reset();
}

// Library and room are looked up anew for each book, because the session may end between two
// requests.
void ZKNUploadManagerImpl::step(const std::shared_ptr<Run>& run) {
  auto library = ZKNBookManager::sharedManager();
  auto room = ZKNConnectedTrunkroom();
  if (!library) return finish(run, ZKNTrunkParameterError());
  std::weak_ptr<ZKNUploadManagerImpl> weak = weak_from_this();
  // All books are done. The progress of 1.0 also covers an empty list and a list ending in photo
  // books, which report none themselves.
  if (run->index >= run->books.size()) {
    library->save();
    if (run->progress) run->progress(1.0);
    // A lost session is no error here, since no book is left to send.
    if (!room) return finish(run, Error());
    // The folder list refreshes the trunk counts; its failure is no failure of the run.
    room->getFolders([weak, run](const ZKNTrunkFolderList&, const QString&, const Error&) {
      if (auto self = weak.lock()) self->finish(run, Error());
    });
    return;
  }
  const auto book = run->books[run->index];
  // Photo books are in the trunk room already.
  if (book->bookID().startsWith(kPhotoBookPrefix)) {
    // This comes before the room check, so a photo book is converted even without a session.
    convert(*library, book);
    ++run->index;
    return step(run);
  }
  if (!room) return finish(run, ZKNTrunkNotReachableError());
  // Must run before condition() is read for the request below.
  book->verifyCondition();
  room->prepareUpload(
      book->bookID(), book->bookName(), book->fileName(), book->buyDate(), book->condition(), run->folderID,
      book->downloadType(), [weak, run, book](const QString& procID, const QString&, const Error& error) {
        auto self = weak.lock();
        if (!self) return;
        auto room = ZKNConnectedTrunkroom();
        // The request's own error takes precedence over the missing room.
        if (error || !room) return self->finish(run, error ? error : ZKNTrunkNotReachableError());
        room->commitUpload(procID, [weak, run, book](const QString&, const Error& error) {
          auto self = weak.lock();
          auto library = ZKNBookManager::sharedManager();
          if (!self) return;
          if (error || !library) return self->finish(run, error ? error : ZKNTrunkParameterError());
          // Counts the book just committed: the first of four gives (0 + 1) / 4 = 0.25. Photo
          // books advance the index silently, so with one in front the first report is 0.5.
          if (run->progress) run->progress(double(float(run->index + 1) / float(run->books.size())));
          // Only after a successful commit, so a book whose upload failed stays local.
          convert(*library, book);
          ++run->index;
          self->step(run);
        });
      });
}

void ZKNUploadManagerImpl::uploadDestinationFolders(FoldersCompletion completion) {
  // Allocated for its unique address, which is the user key; the callbacks hold it until the user
  // is removed.
  auto token = std::make_shared<int>(0);
  withSession(token.get(), [token, completion](const std::shared_ptr<ZKNTrunkroom>& base, bool joined,
                                               const Error& error) {
    auto room = std::dynamic_pointer_cast<ZKNTrunkroomImpl>(base);
    auto listed = [](const ZKNTrunkroomImpl& r) {
      const auto folders = r.uploadDestinationFolders();
      return ZKNTrunkFolderList(folders.begin(), folders.end());
    };
    if (error || !room) {
      if (completion) completion({}, QString(), error ? error : ZKNTrunkParameterError());
      return;
    }
    // A list already loaded is reused only in a session that was open before. A session joined
    // here always goes on to the request, whose reply removes the user.
    if (!joined && !room->uploadDestinationFolders().empty()) {
      if (completion) completion(listed(*room), QString(), Error());
      return;
    }
    room->updateFolders([token, room, joined, completion, listed](const QString& message, const Error& error) {
      // A failed update gives an empty list, even if the room still holds an older one.
      if (completion) completion(error ? ZKNTrunkFolderList() : listed(*room), message, error);
      if (joined) room->removeTrunkroomObserver(token.get());
    });
  });
}
