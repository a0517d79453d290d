// The folder cache of a trunk-room session and the folder edits.
#include <algorithm>

#include "cloud/ZKNTrunkErrors.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "platform/core/RunLoop.h"

using platform::Error;

namespace {

// Shared by the four folder list requests below; getUserFolders sends "cnttype" 1, the others 2.
const QString kFolderListPage = QStringLiteral("get_folderlist.asp");

// Keeps the order of the reply and drops lines that do not parse. That order becomes the index
// order of the cached lists.
ZKNTrunkroomImpl::Folders parseFolders(const QStringList& values) {
  ZKNTrunkroomImpl::Folders folders;
  for (const QString& line : ZKNTrunkCountListRecords(values))
    if (auto folder = ZKNTrunkFolderImpl::fromString(line)) folders.push_back(folder);
  return folders;
}

ZKNTrunkFolderList asList(const ZKNTrunkroomImpl::Folders& folders) {
  return ZKNTrunkFolderList(folders.begin(), folders.end());
}

ZKNTrunkroomImpl::Folder findIn(const ZKNTrunkroomImpl::Folders& folders, qint32 identifier) {
  for (const auto& f : folders)
    if (f->identifier() == identifier) return f;
  return nullptr;
}

}  // namespace

void ZKNTrunkroomImpl::applyFolderList(const QStringList& values) {
  // All three are cleared first, so a kind of folder absent from the reply does not survive from
  // the former list. The cache gets new folder objects, while a browsingFolder_ set earlier still
  // refers to the old one.
  allFolder_.reset();
  systemFolders_.clear();
  userFolders_.clear();
  for (const Folder& folder : parseFolders(values)) {
    // The identifier decides the place: IDs -1, -3, 0 and 7 give the all-books folder, one system
    // folder and two user folders. folderImpl relies on the same split.
    if (folder->identifier() == -1)
      allFolder_ = folder;
    else if (folder->identifier() < -1)
      systemFolders_.push_back(folder);
    else
      userFolders_.push_back(folder);
  }
}

void ZKNTrunkroomImpl::updateFolders(MessageCompletion completion) {
  auto c = makeConnection(kFolderListPage);
  c->addParameterValue(QStringLiteral("2"), QStringLiteral("cnttype"));
  auto self = shared_from_this();
  sendConnection(c, [self, completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    // On failure the cache stays as it was, so the last good list remains usable.
    if (!error) self->applyFolderList(r.receivedValues());
    if (completion) completion(message, error);
  });
}

// Leaves the cache alone: the folders go to the completion, and the returned identifier lets the
// caller refer to the request.
QString ZKNTrunkroomImpl::getFoldersWithIdentifier(FoldersCompletion completion) {
  auto c = makeConnection(kFolderListPage);
  c->addParameterValue(QStringLiteral("2"), QStringLiteral("cnttype"));
  const QString identifier = ZKNUtilityAdditions::UUID();
  c->setIdentifier(identifier);
  sendConnection(c, [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    if (completion) completion(error ? ZKNTrunkFolderList() : asList(parseFolders(r.receivedValues())), message, error);
  });
  return identifier;
}

void ZKNTrunkroomImpl::getUserFolders(FoldersCompletion completion) {
  auto c = makeConnection(kFolderListPage);
  c->addParameterValue(QStringLiteral("1"), QStringLiteral("cnttype"));
  sendConnection(c, [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    if (completion) completion(error ? ZKNTrunkFolderList() : asList(parseFolders(r.receivedValues())), message, error);
  });
}

// Copies the new counts into the cached folders and keeps the objects, and with them their loaded
// books. Folders that the cache does not know are skipped, and cached ones missing from the reply
// keep their old count; use updateFolders to renew the list itself.
void ZKNTrunkroomImpl::updateFolderBookCount(bool synchronous, MessageCompletion completion) {
  auto c = makeConnection(kFolderListPage);
  c->addParameterValue(QStringLiteral("2"), QStringLiteral("cnttype"));
  auto self = shared_from_this();
  dispatch(c, synchronous, [self, completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    if (!error)
      for (const Folder& record : parseFolders(r.receivedValues()))
        if (Folder cached = self->folderImpl(record->identifier())) cached->setBookCount(record->bookCount());
    if (completion) completion(message, error);
  });
}

// The completion tells the outcomes apart by its values: 0 and -1 with an error when the creation
// failed, 0 and 0 with an error when the reload failed, 0 and 0 without an error when no user
// folder has the name.
void ZKNTrunkroomImpl::createFolderWithName(
    const QString& name, std::function<void(qint32, qint64, const QString&, const Error&)> completion) {
  auto c = makeConnection(QStringLiteral("create_folder.asp"), 2);
  c->addParameterValue(name, QStringLiteral("name"));
  auto self = shared_from_this();
  sendConnection(c, [self, name, completion](const ZKNTrunkConnection&, const QString& message, const Error& error) {
    if (error) {
      if (completion) completion(0, -1, message, error);
      return;
    }
    // The creation's reply is not read for the new ID, so the list is loaded again and searched by
    // name. This also puts the new folder in the cache.
    self->updateFolders([self, name, completion](const QString& reloadMessage, const Error& reloadError) {
      if (!completion) return;
      if (reloadError) return completion(0, 0, reloadMessage, reloadError);
      // Among the user folders only, the newest of that name: an all-books or
      // system folder of the same name is not the new one.
      Folder found;
      // Runs to the end without a break, so the last match wins: of two folders "A" with IDs 4 and
      // 9, in that order, 9 is reported.
      for (const Folder& f : self->userFolders_)
        if (f->name() == name) found = f;
      if (!found) return completion(0, 0, reloadMessage, Error());
      completion(found->identifier(), found->displayOrder(), reloadMessage, Error());
    });
  });
}

void ZKNTrunkroomImpl::renameFolder(qint32 identifier, const QString& name, MessageCompletion completion) {
  auto c = makeConnection(QStringLiteral("rename_folder.asp"));
  c->addParameterValue(QString::number(identifier), QStringLiteral("folderid"));
  c->addParameterValue(name, QStringLiteral("name"));
  auto self = shared_from_this();
  sendConnection(c, [self, identifier, name, completion](const ZKNTrunkConnection&, const QString& message,
                                                          const Error& error) {
    // The cached object is renamed in place once the server has agreed, which avoids a reload and
    // keeps its books.
    if (!error)
      if (Folder f = self->folderImpl(identifier)) f->setName(name);
    if (completion) completion(message, error);
  });
}

void ZKNTrunkroomImpl::removeFolder(qint32 identifier, MessageCompletion completion) {
  auto c = makeConnection(QStringLiteral("delete_folder.asp"));
  c->addParameterValue(QString::number(identifier), QStringLiteral("folderid"));
  auto self = shared_from_this();
  sendConnection(c, [self, identifier, completion](const ZKNTrunkConnection&, const QString& message,
                                                   const Error& error) {
    if (!error) {
      // Taken out of the cache after the server has agreed, so on failure the folder stays
      // visible.
      std::erase_if(self->userFolders_, [identifier](const Folder& f) { return f->identifier() == identifier; });
      // Browsing a removed folder must end too; this also withdraws the page requests still under
      // way.
      if (self->browsingFolder_ && self->browsingFolder_->identifier() == identifier) self->endBrowsingFolder();
    }
    if (completion) completion(message, error);
  });
}

void ZKNTrunkroomImpl::swapFolder(qint32 identifier, qint32 toFolder, MessageCompletion completion) {
  auto c = makeConnection(QStringLiteral("move_folders.asp"));
  c->addParameterValue(QString::number(identifier), QStringLiteral("folderid1"));
  c->addParameterValue(QString::number(toFolder), QStringLiteral("folderid2"));
  auto self = shared_from_this();
  sendConnection(c, [self, identifier, toFolder, completion](const ZKNTrunkConnection&, const QString& message,
                                                             const Error& error) {
    if (!error) {
      auto& list = self->userFolders_;
      auto find = [&list](qint32 id) {
        return std::find_if(list.begin(), list.end(), [id](const Folder& f) { return f->identifier() == id; });
      };
      const auto a = find(identifier), b = find(toFolder);
      // Repeats the server's swap in the cache. moveFolderStep finds its next neighbour by index
      // in this list, so without it the second step would address the wrong folder. If either
      // folder is missing, the list is left alone.
      if (a != list.end() && b != list.end()) std::iter_swap(a, b);
    }
    if (completion) completion(message, error);
  });
}

void ZKNTrunkroomImpl::moveFolder(qint32 identifier, qint64 toIndex, MessageCompletion completion) {
  const auto it = std::find_if(userFolders_.begin(), userFolders_.end(),
                               [identifier](const Folder& f) { return f->identifier() == identifier; });
  // A negative target is refused before the cast below, which would turn it into a huge unsigned
  // index.
  if (it == userFolders_.end() || toIndex < 0) {
    platform::RunLoop::mainQueueAsync([completion] { if (completion) completion(QString(), ZKNTrunkParameterError()); });
    return;
  }
  moveFolder(identifier, static_cast<quint64>(it - userFolders_.begin()), static_cast<quint64>(toIndex),
             std::move(completion));
}

void ZKNTrunkroomImpl::moveFolder(qint32 identifier, quint64 from, quint64 to, MessageCompletion completion) {
  // Must be settled before the first step: with equal positions moveFolderStep would walk to from
  // - 1, away from the target.
  if (from == to) {
    platform::RunLoop::mainQueueAsync([completion] { if (completion) completion(QString(), Error()); });
    return;
  }
  moveFolderStep(identifier, from, to, std::move(completion));
}

// Moves the folder by swapping it with one neighbour at a time, which keeps the others in order: A
// from 0 to 2 in A B C D gives B A C D, then B C A D. One direct swap with the target would give C
// B A D.
void ZKNTrunkroomImpl::moveFolderStep(qint32 identifier, quint64 from, quint64 to, MessageCompletion completion) {
  // The subtraction cannot wrap: it is taken when from is greater than to, so from is at least 1.
  const quint64 next = from < to ? from + 1 : from - 1;
  const Folder neighbour = userFolderAtIndex(static_cast<qint64>(next));
  if (!neighbour) {
    platform::RunLoop::mainQueueAsync([completion] { if (completion) completion(QString(), ZKNTrunkParameterError()); });
    return;
  }
  auto self = shared_from_this();
  swapFolder(identifier, neighbour->identifier(),
             [self, identifier, next, to, completion](const QString& message, const Error& error) {
               if (error) return self->reloadThenReport(message, error, completion);
               // The next step is sent after the server has confirmed this one and swapFolder has
               // updated the cache. The position grows or shrinks by one each time until it meets
               // the target.
               if (next != to) return self->moveFolderStep(identifier, next, to, completion);
               if (completion) completion(message, error);
             });
}

// The reload's own outcome is ignored; the completion gets the message and error of the failed
// step.
void ZKNTrunkroomImpl::reloadThenReport(const QString& message, const Error& error, MessageCompletion completion) {
  // The server may have done part of the walk: show what it holds.
  updateFolders([message, error, completion](const QString&, const Error&) {
    if (completion) completion(message, error);
  });
}

// ---- Cache queries ----

qint64 ZKNTrunkroomImpl::numberOfFoldersInSection(qint64 section) const {
  // Section numbers are 0 for the all-books folder, 1 for system folders and 2 for user folders.
  // folderAtIndexPath and indexPathWithFolder use the same numbers, so the three must change
  // together.
  switch (section) {
    case 0: return allFolder_ ? 1 : 0;
    case 1: return static_cast<qint64>(systemFolders_.size());
    case 2: return static_cast<qint64>(userFolders_.size());
    default: return 0;
  }
}

ZKNTrunkroomImpl::Folder ZKNTrunkroomImpl::folderAtIndexPath(const platform::IndexPath& path) const {
  if (!isFolderUpdated() || path.length() < 1) return nullptr;
  const qint64 section = ZKNIndexPathAdditions::section(path);
  // Returned before the row is looked at, since this section holds at most one folder; the result
  // is null when there is none.
  if (section == 0) return allFolder_;
  const qint64 row = ZKNIndexPathAdditions::row(path);
  // Other sections leave the list null and are refused with the rows out of range.
  const Folders* list = section == 1 ? &systemFolders_ : section == 2 ? &userFolders_ : nullptr;
  if (!list || row < 0 || row >= static_cast<qint64>(list->size())) return nullptr;
  return list->at(static_cast<size_t>(row));
}

// The reverse of folderAtIndexPath: system folder i gives row i of section 1. A null or unknown
// folder gives an empty path, which callers recognise by its length of 0.
platform::IndexPath ZKNTrunkroomImpl::indexPathWithFolder(const Folder& folder) const {
  if (!folder) return {};
  if (allFolder_ && allFolder_->isEqual(*folder)) return ZKNIndexPathAdditions::indexPathForRow(0, 0);
  auto place = [&](const Folders& list, qint64 section) -> platform::IndexPath {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->isEqual(*folder)) return ZKNIndexPathAdditions::indexPathForRow(static_cast<qint64>(i), section);
    return {};
  };
  if (auto p = place(systemFolders_, 1); p.length()) return p;
  return place(userFolders_, 2);
}

ZKNTrunkroomImpl::Folder ZKNTrunkroomImpl::folderWithName(const QString& name) const {
  // The order of the search decides between equal names: the all-books folder, then system
  // folders, then user folders. createFolderWithName does its own search for that reason.
  if (allFolder_ && allFolder_->name() == name) return allFolder_;
  for (const Folders* list : {&systemFolders_, &userFolders_})
    for (const Folder& f : *list)
      if (f->name() == name) return f;
  return nullptr;
}

// Finds the cached object in the group that applyFolderList put it in, so both must use the same
// bounds. The result is null before the list is loaded or when the ID is unknown.
ZKNTrunkroomImpl::Folder ZKNTrunkroomImpl::folderImpl(qint32 identifier) const {
  if (identifier == -1) return allFolder_;
  if (identifier < -1) return systemFolderWithIdentifier(identifier);
  return userFolderWithIdentifier(identifier);
}

ZKNTrunkroomImpl::Folder ZKNTrunkroomImpl::systemFolderWithIdentifier(qint32 identifier) const {
  return findIn(systemFolders_, identifier);
}

ZKNTrunkroomImpl::Folder ZKNTrunkroomImpl::userFolderWithIdentifier(qint32 identifier) const {
  return findIn(userFolders_, identifier);
}

ZKNTrunkroomImpl::Folder ZKNTrunkroomImpl::userFolderAtIndex(qint64 index) const {
  // Both ends are checked, and moveFolderStep depends on the null: it is how a walk past the end
  // of the list is noticed.
  if (index < 0 || index >= static_cast<qint64>(userFolders_.size())) return nullptr;
  return userFolders_[static_cast<size_t>(index)];
}

quint64 ZKNTrunkroomImpl::numberOfAllBooks() const {
  quint64 total = 0;
  // Adds up the user folders; the counts of the all-books and system folders are left out of the
  // sum.
  for (const Folder& f : userFolders_) total += f->bookCount();
  return total;
}

ZKNTrunkroomImpl::Folders ZKNTrunkroomImpl::uploadDestinationFolders() const {
  Folders out;
  for (const Folder& f : userFolders_)
    if (f->identifier() != ZKNTrunkFolderImpl::TrashFolderID) out.push_back(f);
  return out;
}

ZKNTrunkroomImpl::Folders ZKNTrunkroomImpl::moveDestinationFolders() const {
  Folders out;
  // The folder being browsed is no destination for its own books. During a search the hits come
  // from the all-books range, so every user folder is offered, the browsed one too.
  for (const Folder& f : userFolders_)
    if (searchingFolder_ || !browsingFolder_ || !f->isEqual(*browsingFolder_)) out.push_back(f);
  return out;
}
