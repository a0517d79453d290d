// The full synchronisation: folder phase, then the book phase page by page.
#include <QDebug>
#include <QElapsedTimer>
#include <algorithm>

#include "cloud/ZKNTrunkErrors.h"
#include "cloud/sync/ZKNBookCloudSyncImpl.h"
#include "cloud/sync/ZKNCloudSyncSupport.h"
#include "cloud/trunkroom/ZKNTrunkBookImpl.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/Predicate.h"

using platform::Error;
using Folders = std::vector<std::shared_ptr<ZKNBookFolder>>;

namespace {

const QString kFolderListPage = QStringLiteral("get_folderlist.asp");
constexpr qint64 kFirstPage = 100;
constexpr qint64 kNextPage = 1000;

}  // namespace

QString ZKNImportHistory::path() {
  auto library = ZKNBookManager::sharedManager();
  const QString root = library ? library->rootDirectory() : QString();
  if (root.isEmpty()) return QString();
  return platform::stringByAppendingPathComponent(root, fileName());
}

// Ranges count from 1 and include both ends, and paging keeps the nominal page size even when the
// page is shorter. A count of 2350 gives 1-100 with paging 100, then 1101 minus 1000 onwards as
// 101-1100, 1101-2100 and 2101-2350 with paging 1000; a count of 40 gives just 1-40 with paging
// 100.
std::vector<ZKNCloudPage> ZKNCloudPagePlan(qint64 count) {
  std::vector<ZKNCloudPage> pages;
  if (count <= 0) return pages;
  qint64 last = std::min(count, kFirstPage);
  pages.push_back({kFirstPage, 1, last});
  while (last < count) {
    const qint64 to = std::min(last + kNextPage, count);
    pages.push_back({kNextPage, last + 1, to});
    last = to;
  }
  return pages;
}

// ---- start and cancel ----

void ZKNBookCloudAllSyncImpl::start(Completion completion) {
  auto room = std::dynamic_pointer_cast<ZKNTrunkroomImpl>(ZKNConnectedTrunkroom());
  // Without a session there is nothing to synchronise, and the run completes with an empty error,
  // which callers see as success.
  if (!room) {
    zkcloudsync::completeLater(std::move(completion), Error());
    return;
  }
  room_ = room;
  completion_ = std::move(completion);
  std::weak_ptr<ZKNBookCloudAllSyncImpl> weak = weak_from_this();
  // The identifier is kept so that cancel() can withdraw this one request; the callback clears it
  // once the reply is in. The weak reference lets the run be destroyed while the request is still
  // queued.
  getFoldersIdentifier_ =
      room->getFoldersWithIdentifier([weak](const ZKNTrunkFolderList& folders, const QString&, const Error& error) {
        auto self = weak.lock();
        if (!self || self->canceled_) return;
        self->getFoldersIdentifier_.clear();
        if (error) return self->finish(error);
        self->applyFolders(folders);
      });
}

// A cancelled run never reports: the completion is dropped, not called. The flag is set first
// because the callbacks already under way test it before they touch the run.
void ZKNBookCloudAllSyncImpl::cancel() {
  canceled_ = true;
  completion_ = nullptr;
  if (auto manager = ZKNTrunkManager::sharedManager(); manager && !getFoldersIdentifier_.isEmpty())
    manager->cancelConnectionsWithInterface(kFolderListPage, {getFoldersIdentifier_});
  cancelPages();
}

// Empties the map before it calls the manager, so the pages count as gone by the time their
// requests are withdrawn.
void ZKNBookCloudAllSyncImpl::cancelPages() {
  QStringList identifiers;
  for (auto it = pagingIdentifiers_.cbegin(); it != pagingIdentifiers_.cend(); ++it) identifiers += it.value();
  pagingIdentifiers_.clear();
  if (identifiers.isEmpty()) return;
  if (auto manager = ZKNTrunkManager::sharedManager())
    manager->cancelConnectionsWithInterface(ZKNTrunkBookListInterface, identifiers);
}

// The first call ends the run and later ones do nothing, because the completion is then gone.
// folderDidEnd and the callbacks use the same empty completion_ as the sign that the run is over.
void ZKNBookCloudAllSyncImpl::finish(const Error& error) {
  if (!completion_) return;
  Completion completion = std::move(completion_);
  // A moved-from std::function has no specified content, so it is emptied explicitly for the tests
  // of completion_.
  completion_ = nullptr;
  // The history only serves to resume an interrupted run.
  if (!error) ZKNImportHistory::remove(ZKNImportHistory::path());
  // Comes last, since the completion may release this object.
  completion(error);
}

// ---- folder phase ----

std::shared_ptr<ZKNBookFolder> ZKNBookCloudAllSyncImpl::matchTrunkFolder(const ZKNTrunkFolder& trunk,
                                                                         Folders& candidates) {
  // Finds the local folder for a trunk folder in three steps: the two fixed numbers, then the
  // stored trunk number, then the name. A match is taken out of the candidates, so no other trunk
  // folder can claim it, and whatever is left at the end has no counterpart in the trunk room.
  auto library = ZKNBookManager::sharedManager();
  if (!library) return nullptr;
  const qint32 number = trunk.identifier();
  // By value: `folder` may be an element of the candidates it is erased from.
  auto bind = [&](std::shared_ptr<ZKNBookFolder> folder) {
    folder->setNumberOfTrunkBooks(trunk.bookCount());
    folder->userFolder()->setTrunkFolderID(qint64(number));
    folder->userFolder()->setDisplayOrder(trunk.displayOrder());
    std::erase(candidates, folder);
    return folder;
  };
  if (number == 0 || number == 9999) {
    auto folder = number == 0 ? library->libraryFolder() : library->trashFolder();
    if (!folder || !folder->userFolder()) return nullptr;
    const qint64 type = number == 0 ? ZKNUserFolderTypeLibrary : ZKNUserFolderTypeTrash;
    // The candidate of that type may be a different object from the one the library returned, and
    // bind only erases that very object. Hence the removal by type here.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
      if ((*it)->userFolder() && (*it)->userFolder()->typeValue() == type) {
        // A reverse iterator's base() points one past its element, so the step forward is needed
        // to erase the element itself.
        candidates.erase(std::next(it).base());
        break;
      }
    return bind(folder);
  }
  // The library and the trash answer only to their own numbers.
  auto eligible = [](const std::shared_ptr<ZKNBookFolder>& f) {
    if (!f || !f->userFolder()) return false;
    const qint64 type = f->userFolder()->typeValue();
    return type != ZKNUserFolderTypeLibrary && type != ZKNUserFolderTypeTrash && type != ZKNUserFolderTypePreinstall;
  };
  // The number goes before the name, so a folder renamed in the trunk room keeps its local folder
  // and takes over the new name.
  for (const auto& f : candidates)
    if (eligible(f) && !f->userFolder()->trunkFolderID().isNull() &&
        f->userFolder()->trunkFolderID().toLongLong() == number) {
      f->setName(trunk.name());
      f->userFolder()->setName(trunk.name());
      return bind(f);
    }
  // Reached only when no candidate carries the number; bind then stores it, and the next run
  // matches by number. bind also erases from the vector being walked, which works because the loop
  // is left at once.
  for (const auto& f : candidates)
    if (eligible(f) && platform::localizedCompare(f->name(), trunk.name()) == platform::ComparisonResult::Same)
      return bind(f);
  return nullptr;
}

void ZKNBookCloudAllSyncImpl::applyFolders(const ZKNTrunkFolderList& trunkFolders) {
  auto library = ZKNBookManager::sharedManager();
  if (!library) return finish(ZKNTrunkParameterError());
  auto listed = [&](qint32 number) {
    return std::any_of(trunkFolders.begin(), trunkFolders.end(), [number](const auto& f) { return f && f->identifier() == number; });
  };
  // Without the library or the trash the list cannot be the account's whole.
  if (!listed(0) || !listed(9999)) {
    qWarning() << "cloud: the folder list lacks the library or the trash; the full sync stops";
    return finish(ZKNTrunkServerStatusError(kFolderListPage, 9999, QString()));
  }
  Folders candidates = library->userFolders(), result;
  for (const auto& trunk : trunkFolders) {
    if (!trunk) continue;
    const qint32 number = trunk->identifier();
    // Zero and above, and -3, get a local folder. -2 only updates a book count further down, and
    // other negative numbers are passed over.
    if (number >= 0 || number == -3) {
      std::shared_ptr<ZKNBookFolder> folder;
      if (number == -3) {
        folder = library->publishFolder();
        if (folder && folder->userFolder()) {
          folder->setNumberOfTrunkBooks(trunk->bookCount());
          folder->userFolder()->setTrunkFolderID(qint64(number));
          folder->userFolder()->setDisplayOrder(trunk->displayOrder());
        } else {
          // A publish folder without a user folder cannot hold the number, so the search goes on
          // by number and name and, failing that, a folder is inserted.
          folder = nullptr;
        }
      }
      if (!folder) folder = matchTrunkFolder(*trunk, candidates);
      if (!folder) folder = library->insertFolderWithTrunkFolder(trunk);
      // A trunk folder that gets no local folder is left out; the rest go on.
      if (!folder || !folder->userFolder()) continue;
      if (number == -3) {
        // The publish folder is registered on its own and skips the result, so it does not enter
        // the list given to setUserFolders.
        folder->userFolder()->setType(qint64(ZKNUserFolderTypePublish));
        library->setPublishFolder(folder);
        continue;
      }
      result.push_back(folder);
    } else if (number == -2) {
      if (auto recent = library->folderWithFilterFolderType(ZKNFilterFolderTypeRecentlyBought))
        recent->setNumberOfTrunkBooks(trunk->numberOfBooks());
    }
  }
  // By now the candidates hold only the local folders that no trunk folder matched.
  library->settleLeftoverFolders(candidates, result);
  // Stable, so folders with the same display order stay in the order the server listed them.
  std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
    return a->userFolder()->displayOrder().toLongLong() < b->userFolder()->displayOrder().toLongLong();
  });
  library->setUserFolders(result);
  std::weak_ptr<ZKNBookCloudAllSyncImpl> weak = weak_from_this();
  // The book phase starts only from this callback, after the folders and their trunk numbers went
  // through the save. Its error is not examined, and the run may have been cancelled or ended
  // meanwhile, hence the tests.
  library->save([weak](const Error&) {
    auto self = weak.lock();
    if (!self || self->canceled_ || !self->completion_) return;
    // Reports once per run, when the folders are in place and before the first book page is
    // requested.
    if (!self->progressed_ && self->progress()) {
      self->progressed_ = true;
      self->progress()(QVariant());
    }
    self->syncAllBooks();
  });
}

// ---- book phase ----

void ZKNBookCloudAllSyncImpl::addPagingIdentifier(const QString& identifier, qint32 folderID) {
  pagingIdentifiers_[QString::number(folderID)].push_back(identifier);
}

// True means the folder has no page outstanding, which is also the answer for a folder that is not
// in the map. With pages A and B open, removing A gives false and removing B gives true.
bool ZKNBookCloudAllSyncImpl::removePagingIdentifier(const QString& identifier, qint32 folderID) {
  const QString key = QString::number(folderID);
  auto it = pagingIdentifiers_.find(key);
  if (it == pagingIdentifiers_.end()) return true;
  it->removeAll(identifier);
  if (!it->isEmpty()) return false;
  pagingIdentifiers_.erase(it);
  return true;
}

void ZKNBookCloudAllSyncImpl::removeAllPagingIdentifier(qint32 folderID) {
  pagingIdentifiers_.remove(QString::number(folderID));
}

void ZKNBookCloudAllSyncImpl::syncAllBooks() {
  auto library = ZKNBookManager::sharedManager();
  if (!library) return finish(ZKNTrunkParameterError());
  const QStringList held = library->allBookIDArray();
  // Shared by the pages of all folders: a book that is already held, or was imported by an earlier
  // page, is not inserted again.
  bookIDs_ = QSet<QString>(held.begin(), held.end());
  // Opens the record that an interrupted run left behind; syncFolder skips the pages it lists.
  history_ = std::make_unique<ZKNImportHistory>(ZKNImportHistory::path());
  folderIdentifiers_.clear();
  pagingIdentifiers_.clear();

  Folders folders;
  // Only folders linked to a trunk number and with books in the trunk room need pages.
  for (const auto& f : library->userFolders())
    if (f && f->userFolder() && !f->userFolder()->trunkFolderID().isNull() && f->numberOfTrunkBooks() > 0)
      folders.push_back(f);
  std::stable_sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
    return a->userFolder()->trunkFolderID().toLongLong() < b->userFolder()->trunkFolderID().toLongLong();
  });
  if (auto browsing = library->browsingFolder()) {
    auto it = std::find(folders.begin(), folders.end(), browsing);
    // Moves the folder on screen to the front and keeps the others in order: with 0, 5, 8 and 8
    // being browsed, the order becomes 8, 0, 5.
    if (it != folders.end()) std::rotate(folders.begin(), it, it + 1);
  }
  // No folder with books is a success, and finish then also removes the history.
  if (folders.empty()) return finish(Error());
  // Every folder is pending before any can end, so a folder whose pages
  // were all imported before cannot end the phase early.
  for (const auto& f : folders) folderIdentifiers_.push_back(QString::number(f->userFolder()->trunkFolderID().toLongLong()));
  for (const auto& f : folders) {
    // syncFolder can end the run before it returns, for example when the session is gone, so this
    // is tested before each folder.
    if (canceled_ || !completion_) return;
    syncFolder(f);
  }
}

void ZKNBookCloudAllSyncImpl::syncFolder(const std::shared_ptr<ZKNBookFolder>& folder) {
  auto room = room_.lock();
  const qint32 folderID = qint32(folder->userFolder()->trunkFolderID().toLongLong());
  // The run does not keep the session alive; if it has gone since the start, this folder's error
  // ends the whole run.
  if (!room) return folderDidEnd(folderID, ZKNTrunkNotReachableError());
  std::weak_ptr<ZKNBookCloudAllSyncImpl> weak = weak_from_this();
  int sent = 0;
  for (const ZKNCloudPage& page : ZKNCloudPagePlan(qint64(folder->numberOfTrunkBooks()))) {
    // The key holds the range, so a changed count makes the last page new: 2101-2350 recorded
    // earlier does not cover 2101-2360, and that page is requested again. The books already held
    // are then skipped during import.
    if (history_->contains(ZKNImportHistory::key(folderID, page.paging, page.from, page.to))) continue;
    const QString identifier = room->getBookStringsPaging(
        folderID, page.paging, page.from, page.to, 0, QString(), QString(),
        [weak](const QStringList& lines, const QString& identifier, qint32 folder, qint64 paging, qint64 from, qint64 to,
               const QString&, const Error& error) {
          auto self = weak.lock();
          if (!self || self->canceled_) return;
          if (error) {
            self->removeAllPagingIdentifier(folder);
            return self->folderDidEnd(folder, error);
          }
          self->importPage(folder, {paging, from, to}, lines, identifier);
        });
    // Files the page under its folder; importPage takes it out again after the save, and the
    // folder ends with its last page.
    addPagingIdentifier(identifier, folderID);
    ++sent;
  }
  // When each page was in the history no callback will ever come, so the folder has to be ended
  // here or the run would never finish.
  if (sent == 0) folderDidEnd(folderID, Error());
}

void ZKNBookCloudAllSyncImpl::importPage(qint32 folderID, const ZKNCloudPage& page, const QStringList& lines,
                                         const QString& identifier) {
  auto library = ZKNBookManager::sharedManager();
  if (!library || !library->objectContext()) return folderDidEnd(folderID, ZKNTrunkParameterError());
  auto child = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::PrivateQueue);
  // Books are inserted in a child of the library's context, so saving the child passes them up to
  // that context; library->save() below then writes them out.
  child->setParentContext(library->objectContext());
  platform::FetchRequest request(ZKNBookUserFolder::EntityName);
  request.setPredicate(platform::Key(QStringLiteral("trunkFolderID")) == QVariant(qint64(folderID)));
  // The folder is fetched anew through the child, because a managed object belongs to its own
  // context and the library's instance must not be used here. Without a match the target is null.
  const auto found = child->executeFetchRequest(request);
  const auto target = found.empty() ? nullptr : ZKNBookUserFolder::folderWithObject(found.front());
  // Collects object IDs instead of the books, since IDs may cross from one context to another and
  // the objects may not.
  auto made = std::make_shared<std::vector<platform::ManagedObjectID>>();
  // A page under way is finished and recorded even when another page ended
  // the run; only cancel stops it.
  auto self = shared_from_this();

  auto chunk = [self, lines, target, child, made, library](qint64 begin, qint64 end) {
    // Tested once per chunk, so a cancelled import stops between chunks and not in the middle of
    // one.
    if (self->canceled_) return false;
    QElapsedTimer clock;
    for (qint64 i = begin; i < end; ++i) {
      clock.start();
      auto trunk = ZKNTrunkBookImpl::fromPagingString(lines[qsizetype(i)]);
      self->timings_.parseNs += clock.nsecsElapsed();
      // Leaves out lines that do not parse, books without an ID and books already held; the rest
      // of the page goes on.
      if (!trunk || trunk->bookID().isEmpty() || self->bookIDs_.contains(trunk->bookID())) continue;
      clock.start();
      if (auto book = library->insertTrunkBookBackground(trunk, ZKNBookStateUploaded, target, child)) {
        // Added only after a successful insert, so a book that could not be inserted may still
        // come in with another page.
        self->bookIDs_.insert(trunk->bookID());
        made->push_back(book->managedObject()->objectID());
      }
      self->timings_.insertNs += clock.nsecsElapsed();
    }
    return true;
  };
  auto saved = [self, child, made, library, folderID, page, identifier](qint64) {
    if (self->canceled_) return;
    QElapsedTimer publishing;
    publishing.start();
    Error error;
    if (!child->save(&error)) qWarning() << "cloud: a page of the full sync could not be saved:" << error.localizedDescription();
    // Looks the new books up again by ID on the library's side, so that they can be shown in the
    // folder being browsed.
    const auto books = library->booksWithObjectIDArray(*made);
    zkcloudsync::showInBrowsingFolder(*library, folderID, books);
    library->save([self, folderID, page, identifier, publishing](const Error&) {
      if (self->canceled_) return;
      ++self->timings_.pages;
      self->timings_.publishNs += publishing.nsecsElapsed();
      // Recorded only once its books are on disk.
      if (self->history_) self->history_->record(ZKNImportHistory::key(folderID, page.paging, page.from, page.to));
      // Has to follow the recording: the last page of the last folder finishes the run, and finish
      // removes the history file, which a later record could bring back.
      if (!identifier.isEmpty() && self->removePagingIdentifier(identifier, folderID)) self->folderDidEnd(folderID, Error());
    });
  };
  child->performBlockInChunks(qint64(lines.size()), ImportChunk, chunk, saved);
}

void ZKNBookCloudAllSyncImpl::folderDidEnd(qint32 folderID, const Error& error) {
  // Pages that end after the run is over arrive here too and must not finish it a second time.
  if (canceled_ || !completion_) return;
  // One failed folder ends the whole run. The history file stays in that case, so the next run
  // requests only the pages not yet recorded.
  if (error) {
    // The other folders' pages would only import into an ended run.
    cancelPages();
    folderIdentifiers_.clear();
    return finish(error);
  }
  folderIdentifiers_.removeAll(QString::number(folderID));
  // With folders 0 and 5 pending, the end of 0 leaves 5 and nothing happens; the end of 5 empties
  // the list and completes the run without an error.
  if (folderIdentifiers_.isEmpty()) finish(Error());
}
