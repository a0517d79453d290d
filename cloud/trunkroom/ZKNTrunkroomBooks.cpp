// Book lists of a trunk-room session: browsing a folder page by page,
// searching, the caller's own pages, and moving and deleting books.
#include <algorithm>

#include "cloud/ZKNTrunkErrors.h"
#include "cloud/account/ZKNTrunkManagerImpl.h"
#include "cloud/trunkroom/ZKNTrunkBookImpl.h"
#include "cloud/trunkroom/ZKNTrunkStack.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "platform/core/RunLoop.h"

using platform::Error;

namespace {

// A line that its parser turns into no book is dropped, so the list can be shorter than the
// records of the reply. The publish flag selects the other line format, used by
// publishGetBooksPaging.
ZKNTrunkroom::TrunkBooks parseBooks(const QStringList& values, bool publish = false) {
  ZKNTrunkroom::TrunkBooks books;
  for (const QString& line : ZKNTrunkPagingListRecords(values)) {
    std::shared_ptr<ZKNTrunkBook> book = publish ? std::shared_ptr<ZKNTrunkBook>(ZKNTrunkBookImpl::fromPublishPagingString(line))
                                                 : std::shared_ptr<ZKNTrunkBook>(ZKNTrunkBookImpl::fromPagingString(line));
    if (book) books.push_back(book);
  }
  return books;
}

// Reports through the main queue, so the caller has returned before its completion runs, as with
// an answer from the server. The message is empty and a missing completion is allowed.
void completeLater(const ZKNTrunkroom::MessageCompletion& completion, const Error& error = Error()) {
  platform::RunLoop::mainQueueAsync([completion, error] { if (completion) completion(QString(), error); });
}

constexpr qint64 kFirstSearchPage = 100;
constexpr qint64 kSearchPage = 300;

}  // namespace

// Rows count from 1 and both ends are included: the first page of 100 is 1 to 100, the next starts
// at 101. Callers add the search word, date or identifier before sending.
std::shared_ptr<ZKNTrunkConnection> ZKNTrunkroomImpl::bookListConnection(qint32 folderID, qint32 sortOrder,
                                                                         qint64 from, qint64 to,
                                                                         qint64 priority) const {
  auto c = makeConnection(BookListPage, priority);
  c->addParameterValue(QString::number(folderID), QStringLiteral("folderid"));
  c->addParameterValue(QString::number(sortOrder), QStringLiteral("sortid"));
  c->addParameterValue(QString::number(from), QStringLiteral("firstrownum"));
  c->addParameterValue(QString::number(to), QStringLiteral("lastrownum"));
  return c;
}

// Withdraws requests of the book list page that carry one of these identifiers. The manager is
// held weakly, so once it is gone there is nothing to do.
void ZKNTrunkroomImpl::cancelOwn(const QStringList& identifiers) {
  if (identifiers.isEmpty()) return;
  if (auto manager = manager_.lock()) manager->cancelConnectionsWithInterface(BookListPage, identifiers);
}

// ---- Browsing ----

void ZKNTrunkroomImpl::startBrowsingFolder(const Folder& folder, qint32 sortOrder, bool stacking) {
  // Stored even when null, so starting with no folder still replaces the former one. Nothing is
  // requested here; the books come with updateBooksWithFolder or its delayed form.
  browsingFolder_ = folder;
  if (!folder) return;
  folder->setSortOrder(sortOrder);
  folder->setStacking(stacking);
  // The old books go after the new sort order and stacking are set and before the folder is
  // prepared for the next load.
  folder->removeAllBooks();
  folder->prepareUpdateBooks();
}

void ZKNTrunkroomImpl::endBrowsingFolder() {
  // The tokens are taken out of the member before the cancel, so a delayed load that looks for its
  // token afterwards finds it gone and sends no further page.
  cancelOwn(std::exchange(browseTokens_, {}));
  // The folder object can outlive this reference, in the folder cache or in a pending callback, so
  // its books are dropped explicitly rather than left to the reset.
  if (browsingFolder_) browsingFolder_->removeAllBooks();
  browsingFolder_.reset();
}

void ZKNTrunkroomImpl::refreshBrowsingStack() {
  // The load has changed the folder's books, so the open stack is looked up again by its title ID
  // instead of keeping the old object. Whatever the folder answers, null included, replaces it.
  if (browsingStack_ && browsingFolder_)
    browsingStack_ = browsingFolder_->trunkStackWithTitleID(browsingStack_->titleID());
}

// Common start of both folder loads. A null result means that the load ends here and the
// completion is already queued, so the caller must return without calling it again.
QString ZKNTrunkroomImpl::beginLoad(qint32 folderID, qint64 paging, const MessageCompletion& completion) {
  const Folder folder = folderImpl(folderID);
  // An unknown or empty folder has nothing to load; a page size below 1 is refused.
  if (folder && paging <= 0) {
    completeLater(completion, ZKNTrunkParameterError());
    return QString();
  }
  // The zero count has to stop here: both callers compute count - 1 in unsigned arithmetic, which
  // would wrap to a huge number of pages.
  if (!folder || folder->bookCount() == 0) {
    completeLater(completion);
    return QString();
  }
  // One identifier for all pages of this load: a failure withdraws exactly them.
  const QString token = ZKNUtilityAdditions::UUID();
  // Registered before the first page is sent, because loadDelayedPage gives up when its token is
  // not in this list.
  browseTokens_ << token;
  return token;
}

// Sends the requests for all pages at once, without waiting for answers. Books are added in the
// order the replies arrive, and the reply that brings the shared counter to zero finishes the
// load.
void ZKNTrunkroomImpl::updateBooksWithFolder(qint32 folderID, qint64 paging, qint32 sortOrder,
                                             MessageCompletion completion) {
  const QString token = beginLoad(folderID, paging, completion);
  if (token.isNull()) return;
  const Folder folder = folderImpl(folderID);
  const quint64 count = folder->bookCount();
  const quint64 size = static_cast<quint64>(paging);
  // Rounds up without adding to the count: 250 books in pages of 100 give 249 / 100 + 1 = 3, and
  // 200 books give 199 / 100 + 1 = 2.
  const quint64 pages = (count - 1) / size + 1;
  // Shared by the callbacks of all pages, which outlive this function; a local counter would be
  // gone when they run.
  auto remaining = std::make_shared<quint64>(pages);
  auto self = shared_from_this();
  folder->setSortOrder(sortOrder);
  folder->prepareUpdateBooks();
  for (quint64 k = 0; k < pages; ++k) {
    // The last page is cut at the count: with 250 books and size 100, k = 2 gives rows 201 to 250.
    const quint64 first = k * size + 1, last = std::min((k + 1) * size, count);
    auto c = bookListConnection(folderID, sortOrder, static_cast<qint64>(first), static_cast<qint64>(last), 2);
    c->setIdentifier(token);
    // The callback holds the session and this folder object, so the books go to the folder the
    // load began with even if the folder cache is rebuilt meanwhile.
    sendConnection(c, [self, folder, token, remaining, completion](const ZKNTrunkConnection& r, const QString& message,
                                                                    const Error& error) {
      // A failed page does not count down, so the counter cannot reach zero afterwards and the
      // success branch below stays closed for this load. The shared token withdraws the pages
      // still under way.
      if (error) {
        self->browseTokens_.removeAll(token);
        self->cancelOwn({token});
        if (completion) completion(message, error);
        return;
      }
      const TrunkBooks books = parseBooks(r.receivedValues());
      if (!books.empty()) folder->addBooks(books);
      if (--*remaining > 0) return;
      self->browseTokens_.removeAll(token);
      // Done before the completion, so that a caller which redraws from it already sees the
      // renewed stack.
      self->refreshBrowsingStack();
      if (completion) completion(message, Error());
    });
  }
}

// Loads the same pages as updateBooksWithFolder, but one after the other: a page is requested when
// the one before it has been added.
void ZKNTrunkroomImpl::updateBooksWithFolderDelayed(qint32 folderID, qint64 paging, qint32 sortOrder,
                                                    MessageCompletion completion) {
  const QString token = beginLoad(folderID, paging, completion);
  if (token.isNull()) return;
  // The folder is there and its count is above zero, since beginLoad returned a token. The number
  // of pages is fixed here for the whole load.
  const quint64 count = folderImpl(folderID)->bookCount();
  loadDelayedPage(folderID, paging, sortOrder, 0, static_cast<qint64>((count - 1) / static_cast<quint64>(paging) + 1),
                  token, std::move(completion));
}

void ZKNTrunkroomImpl::loadDelayedPage(qint32 folderID, qint64 paging, qint32 sortOrder, qint64 index, qint64 count,
                                       const QString& token, MessageCompletion completion) {
  const Folder folder = folderImpl(folderID);
  // Leaves without calling the completion, so a load ended by endBrowsingFolder between two pages
  // makes no report.
  if (!folder || !browseTokens_.contains(token)) return;  // the browse ended meanwhile
  // Read anew for each page, so the end of the range follows a count that has changed since the
  // load began, while the number of pages stays as it was.
  const qint64 total = static_cast<qint64>(folder->bookCount());
  // The index counts from 0 and rows from 1: index 1 with pages of 100 and 150 books asks for rows
  // 101 to 150.
  const qint64 first = index * paging + 1, last = std::min((index + 1) * paging, total);
  folder->setSortOrder(sortOrder);
  folder->prepareUpdateBooks();
  auto c = bookListConnection(folderID, sortOrder, first, last, 2);
  c->setIdentifier(token);
  auto self = shared_from_this();
  sendConnection(c, [self, folder, folderID, paging, sortOrder, index, count, token, completion](
                        const ZKNTrunkConnection& r, const QString&, const Error& error) {
    // No cancel is needed here, unlike in updateBooksWithFolder: this was the only request of the
    // load under way.
    if (error) {
      self->browseTokens_.removeAll(token);
      if (completion) completion(QString(), error);
      return;
    }
    const TrunkBooks books = parseBooks(r.receivedValues());
    if (!books.empty()) folder->addBooks(books);
    // The next page starts after this one's books are in the folder, so pages are added in row
    // order. The same token is passed on, which lets endBrowsingFolder stop the whole chain.
    if (index < count - 1)
      return self->loadDelayedPage(folderID, paging, sortOrder, index + 1, count, token, completion);
    self->browseTokens_.removeAll(token);
    self->refreshBrowsingStack();
    // The server's message is not handed on, neither here nor on failure; the completion gets an
    // empty text and has the error to go by.
    if (completion) completion(QString(), Error());
  });
}

// ---- The caller's own pages ----

QString ZKNTrunkroomImpl::getBooksPaging(qint32 folderID, qint64 paging, qint64 from, qint64 to, qint32 sortOrder,
                                         const QString& lastDate, const QString& word, PagingCompletion completion) {
  (void)paging;
  // Works beside the browsing state: the books go to the completion and no cached folder is
  // changed.
  auto c = bookListConnection(folderID, sortOrder, from, to, 2);
  c->addParameterValue(word, QStringLiteral("searchword"));
  c->addParameterValue(lastDate, QStringLiteral("synchronizedate"));
  const QString identifier = ZKNUtilityAdditions::UUID();
  // The identifier is returned and also given to the completion, so the caller can match answers
  // to requests. It is not put in browseTokens_, so endBrowsingFolder does not withdraw this
  // request.
  c->setIdentifier(identifier);
  sendConnection(c, [identifier, completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    if (completion) completion(error ? TrunkBooks() : parseBooks(r.receivedValues()), identifier, message, error);
  });
  return identifier;
}

QString ZKNTrunkroomImpl::getBookStringsPaging(qint32 folderID, qint64 paging, qint64 from, qint64 to,
                                               qint32 sortOrder, const QString& lastDate, const QString& word,
                                               StringsCompletion completion) {
  // Same request as getBooksPaging, but the records are handed over as raw lines. The page size is
  // not sent; it goes back to the completion with the folder and range, so the caller can tell
  // which page has come.
  auto c = bookListConnection(folderID, sortOrder, from, to, 2);
  c->addParameterValue(word, QStringLiteral("searchword"));
  c->addParameterValue(lastDate, QStringLiteral("synchronizedate"));
  const QString identifier = ZKNUtilityAdditions::UUID();
  c->setIdentifier(identifier);
  // Everything is captured by value, because the reference parameters may be gone when the reply
  // arrives.
  sendConnection(c, [=](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    if (completion)
      completion(error ? QStringList() : ZKNTrunkPagingListRecords(r.receivedValues()), identifier, folderID, paging,
                 from, to, message, error);
  });
  return identifier;
}

// Asks without row numbers or a sort order, so the date is the one limit sent with the folder.
QString ZKNTrunkroomImpl::getBooksWithFolder(qint32 folderID, const QString& lastDate, BooksCompletion completion) {
  auto c = makeConnection(BookListPage);
  c->addParameterValue(QString::number(folderID), QStringLiteral("folderid"));
  c->addParameterValue(lastDate, QStringLiteral("synchronizedate"));
  const QString identifier = ZKNUtilityAdditions::UUID();
  c->setIdentifier(identifier);
  sendConnection(c, [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    if (completion) completion(error ? TrunkBooks() : parseBooks(r.receivedValues()), message, error);
  });
  return identifier;
}

QString ZKNTrunkroomImpl::synchronizeBookListWithFolder(qint32 folderID, const QString& lastDate,
                                                        BooksCompletion completion) {
  // Differs from getBooksWithFolder in what it reports: on success the server's message is
  // replaced by an empty one, so a text reaches the completion together with an error or not at
  // all.
  return getBooksWithFolder(folderID, lastDate, [completion](const TrunkBooks& books, const QString& message,
                                                             const Error& error) {
    if (!completion) return;
    if (error) return completion({}, message, error);
    completion(books, QString(), Error());
  });
}

void ZKNTrunkroomImpl::publishGetBooksPaging(qint64 from, qint64 to, qint32 sortOrder, const QString& word,
                                             BooksCompletion completion) {
  auto c = makeConnection(QStringLiteral("photobook/get_booklist.asp"));
  c->addParameterValue(QString::number(sortOrder), QStringLiteral("sortid"));
  // A negative bound is left out of the request instead of being sent, so either end of the range
  // can stay open.
  if (from >= 0) c->addParameterValue(QString::number(from), QStringLiteral("firstrownum"));
  if (to >= 0) c->addParameterValue(QString::number(to), QStringLiteral("lastrownum"));
  c->addParameterValue(word, QStringLiteral("searchword "));
  sendConnection(c, [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    if (completion) completion(error ? TrunkBooks() : parseBooks(r.receivedValues(), true), message, error);
  });
}

// ---- Searching ----

void ZKNTrunkroomImpl::startSearching(qint32 sortOrder, bool stacking) {
  // A new folder object for each search session: replies of an earlier session hold the earlier
  // object and fill that one. While this member is set, moveDestinationFolders offers every user
  // folder.
  searchingFolder_ = std::make_shared<ZKNTrunkFolderImpl>(ZKNTrunkFolderImpl::SearchFolderID);
  searchingFolder_->setSortOrder(sortOrder);
  searchingFolder_->setStacking(stacking);
  searchingFolder_->prepareUpdateBooks();
}

void ZKNTrunkroomImpl::updateSearchingWithText(const QString& text, qint64 paging) {
  (void)paging;
  // Needs startSearching first; without a searching folder the call does nothing and keeps the old
  // text. The local copy keeps the folder alive for the callback after endSearching.
  const Folder folder = searchingFolder_;
  if (!folder) return;
  folder->removeAllBooks();
  searchingText_ = text;
  if (text.isEmpty()) return;
  // Both searches write into the same folder object, so requests for the former text are withdrawn
  // before the new one goes out; their books would otherwise mix with the new hits.
  cancelOwn(std::exchange(searchTokens_, {}));
  const qint64 total = allFolder_ ? static_cast<qint64>(allFolder_->bookCount()) : 0;
  // One request covers the whole range, from row 1 to the book count of the all-books folder,
  // under folder ID -1.
  auto c = bookListConnection(-1, folder->sortOrder(), 1, total, 1);
  c->addParameterValue(text, QStringLiteral("searchword"));
  const QString token = ZKNUtilityAdditions::UUID();
  c->setIdentifier(token);
  searchTokens_ << token;
  auto self = shared_from_this();
  sendConnection(c, [self, folder, token](const ZKNTrunkConnection& r, const QString&, const Error& error) {
    self->searchTokens_.removeAll(token);
    if (error) return;
    // Emptied again on arrival, so the reply replaces whatever has been added since the request
    // was sent.
    folder->removeAllBooks();
    const TrunkBooks books = parseBooks(r.receivedValues());
    if (!books.empty()) folder->addBooks(books);
  });
}

// Sends the search as several ranges at once and adds the hits as the replies come. It depends on
// a loaded folder list: without the all-books folder the total is 0 and nothing is sent.
void ZKNTrunkroomImpl::updateSearchPagingWithText(const QString& text) {
  const Folder folder = searchingFolder_;
  if (!folder) return;
  folder->removeAllBooks();
  searchingText_ = text;
  const qint64 total = allFolder_ ? static_cast<qint64>(allFolder_->bookCount()) : 0;
  if (text.isEmpty() || total <= 0) return;
  cancelOwn(std::exchange(searchTokens_, {}));
  const QString token = ZKNUtilityAdditions::UUID();
  searchTokens_ << token;
  auto self = shared_from_this();
  for (qint64 first = 1; first <= total;) {
    // The first range is shorter than the rest: a total of 750 gives rows 1 to 100, 101 to 400,
    // 401 to 700 and 701 to 750.
    const qint64 last = std::min(first + (first == 1 ? kFirstSearchPage : kSearchPage) - 1, total);
    auto c = bookListConnection(-1, folder->sortOrder(), first, last, 1);
    c->addParameterValue(text, QStringLiteral("searchword"));
    c->setIdentifier(token);
    sendConnection(c, [self, folder, token](const ZKNTrunkConnection& r, const QString&, const Error& error) {
      // A reply without any lines is treated like a failure: the remaining ranges are withdrawn.
      // Books that other ranges have already added stay in the folder.
      if (error || r.receivedValues().isEmpty()) {
        self->searchTokens_.removeAll(token);
        self->cancelOwn({token});
        return;
      }
      const TrunkBooks books = parseBooks(r.receivedValues());
      if (!books.empty()) folder->addBooks(books);
    });
    // Continues from the end just used, so ranges neither overlap nor leave a gap, and the loop
    // ends once last reaches the total.
    first = last + 1;
  }
}

void ZKNTrunkroomImpl::endSearching() {
  // Callbacks under way own a reference to the folder, so this reset does not destroy it beneath
  // them.
  searchingFolder_.reset();
  searchingText_ = QString();
}

// ---- Moving and deleting ----

void ZKNTrunkroomImpl::moveBooks(const QStringList& bookIDs, qint32 folderID, FoldersCompletion completion) {
  auto c = makeConnection(QStringLiteral("move_books.asp"));
  c->addParameterValue(QString::number(folderID), QStringLiteral("folderid"));
  // The number and the tab-joined list must describe the same IDs; both are taken from bookIDs.
  c->addParameterValue(QString::number(bookIDs.size()), QStringLiteral("booknum"));
  c->addParameterValue(ZKNUtilityAdditions::componentsJoinedByTab(bookIDs), QStringLiteral("bookidlist"));
  auto self = shared_from_this();
  sendConnection(c, [self, completion](const ZKNTrunkConnection&, const QString& message, const Error& error) {
    if (error) {
      if (completion) completion({}, message, error);
      return;
    }
    // The move's own reply gives no counts, so the folder list is fetched again. Its counts are
    // copied into the cached folder objects instead of replacing them, which keeps the loaded
    // books and the browsing folder intact.
    self->getFolders([self, completion](const ZKNTrunkFolderList& folders, const QString& m, const Error& e) {
      if (!e)
        for (const auto& record : folders)
          if (Folder cached = self->folderImpl(record->identifier())) cached->setBookCount(record->bookCount());
      // Reports the result of the fetch, so an error here can follow a move that the server has
      // accepted.
      if (completion) completion(folders, m, e);
    });
  });
}

void ZKNTrunkroomImpl::moveBooks(const TrunkBooks& books, const Folder& folder, MessageCompletion completion) {
  if (!folder) return completeLater(completion, ZKNTrunkParameterError());
  QStringList ids;
  for (const auto& book : books) ids << book->bookID();
  auto self = shared_from_this();
  // The inner move reports its folder list as well, which is ignored here; the books leave the
  // browsing folder when both the move and that fetch went well.
  moveBooks(ids, folder->identifier(), [self, books, completion](const ZKNTrunkFolderList&, const QString& message,
                                                                 const Error& error) {
    if (error) {
      if (completion) completion(message, error);
      return;
    }
    // A system folder keeps its books: they stay bought there.
    if (self->browsingFolder_ && self->browsingFolder_->identifier() >= -1) self->browsingFolder_->removeBooks(books);
    self->updateFolderBookCount(false, completion);
  });
}

void ZKNTrunkroomImpl::removeBooks(const QStringList& bookIDs, FoldersCompletion completion) {
  auto c = makeConnection(QStringLiteral("delete_books.asp"));
  c->addParameterValue(ZKNUtilityAdditions::componentsJoinedByTab(bookIDs), QStringLiteral("bookidlist"));
  QStringList languages;
  // One language entry per book ID keeps the two lists the same length: three IDs go with three
  // entries "XX".
  for (qsizetype i = 0; i < bookIDs.size(); ++i) languages << QStringLiteral("XX");
  c->addParameterValue(ZKNUtilityAdditions::componentsJoinedByTab(languages), QStringLiteral("langidlist"));
  c->addParameterValue(QString::number(bookIDs.size()), QStringLiteral("booknum"));
  c->addParameterValue(QStringLiteral("1"), QStringLiteral("deletetype"));
  auto self = shared_from_this();
  sendConnection(c, [self, completion](const ZKNTrunkConnection&, const QString& message, const Error& error) {
    if (error) {
      if (completion) completion({}, message, error);
      return;
    }
    // The new list goes straight to the caller. Unlike moveBooks, this does not copy the counts
    // into the cached folders.
    self->getFolders(completion);
  });
}

void ZKNTrunkroomImpl::emptyTrash(MessageCompletion completion) {
  auto c = makeConnection(QStringLiteral("delete_books.asp"));
  // Names no books: both lists are empty, the number is 0, and the delete type differs from the
  // one removeBooks sends.
  c->addParameterValue(QStringLiteral(""), QStringLiteral("bookidlist"));
  c->addParameterValue(QStringLiteral(""), QStringLiteral("langidlist"));
  c->addParameterValue(QStringLiteral("0"), QStringLiteral("booknum"));
  c->addParameterValue(QStringLiteral("0"), QStringLiteral("deletetype"));
  auto self = shared_from_this();
  sendConnection(c, [self, completion](const ZKNTrunkConnection&, const QString& message, const Error& error) {
    // The cached trash is emptied after the server has agreed; on failure its books stay listed.
    if (!error)
      if (Folder trash = self->trashFolder()) trash->removeAllBooks();
    if (completion) completion(message, error);
  });
}

void ZKNTrunkroomImpl::publishRemoveBooks(const QStringList& bookIDs, MessageCompletion completion) {
  // Goes to the photobook page without a language list or delete type, and leaves the cached
  // folders as they are.
  auto c = makeConnection(QStringLiteral("photobook/delete_books.asp"));
  c->addParameterValue(ZKNUtilityAdditions::componentsJoinedByTab(bookIDs), QStringLiteral("bookidlist"));
  c->addParameterValue(QString::number(bookIDs.size()), QStringLiteral("booknum"));
  sendConnection(c, [completion](const ZKNTrunkConnection&, const QString& message, const Error& error) {
    if (completion) completion(message, error);
  });
}
