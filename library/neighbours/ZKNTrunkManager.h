#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "cloud/ZKNTrunkErrors.h"
#include "library/neighbours/ZKNTrunkBook.h"
#include "platform/core/Error.h"
#include "platform/core/RunLoop.h"

// What the library asks of the trunk room: its folder records, the connected
// session and the folder and book requests that the library's folder and
// book operations send. The cloud layer provides the concrete classes and
// installs its manager; without one nothing is connected.
//
// Every completion receives the reply's message text (or null) and an error
// (null on success), on the main loop, after the call that sent the request
// has returned; a cancelled request never calls back.
//
// The book and list requests below have defaults that fail at once (on the
// main loop) with a parameter error, so that a trunk room which does not
// offer them leaves every caller on its error path.

class ZKNTrunkFolder {
public:
  virtual ~ZKNTrunkFolder() = default;
  virtual qint32 identifier() const = 0;
  virtual QString name() const = 0;
  // The server's count of the folder's books.
  virtual quint64 bookCount() const = 0;
  virtual quint64 numberOfBooks() const = 0;
  virtual qint64 displayOrder() const = 0;
};

using ZKNTrunkFolderList = std::vector<std::shared_ptr<ZKNTrunkFolder>>;

class ZKNTrunkroom {
public:
  using MessageCompletion = std::function<void(const QString& message, const platform::Error& error)>;
  using FoldersCompletion =
      std::function<void(const ZKNTrunkFolderList& folders, const QString& message, const platform::Error& error)>;

  virtual ~ZKNTrunkroom() = default;

  // The current folder of that number in the trunk room's own list, or none.
  virtual std::shared_ptr<ZKNTrunkFolder> folderWithIdentifier(qint32 identifier) const = 0;

  virtual void createFolderWithName(
      const QString& name,
      std::function<void(qint32 identifier, qint64 displayOrder, const QString& message, const platform::Error& error)>
          completion) = 0;
  virtual void renameFolder(qint32 identifier, const QString& name, MessageCompletion completion) = 0;
  virtual void removeFolder(qint32 identifier, MessageCompletion completion) = 0;
  virtual void moveFolder(qint32 identifier, qint64 toIndex, MessageCompletion completion) = 0;

  // The folder list of a move or delete reply, or none on an error.
  virtual void moveBooks(const QStringList& bookIDs, qint32 folderID, FoldersCompletion completion) = 0;
  virtual void removeBooks(const QStringList& bookIDs, FoldersCompletion completion) = 0;

  using TrunkBooks = std::vector<std::shared_ptr<ZKNTrunkBook>>;
  using PagingCompletion = std::function<void(const TrunkBooks& books, const QString& identifier,
                                              const QString& message, const platform::Error& error)>;
  using BooksCompletion =
      std::function<void(const TrunkBooks& books, const QString& message, const platform::Error& error)>;
  using FieldsCompletion =
      std::function<void(const QStringList& fields, const QString& message, const platform::Error& error)>;

  // A fresh folder list ("get_folderlist.asp"), in reply order; empty on an error.
  virtual void getFolders(FoldersCompletion completion) { fail(completion, ZKNTrunkFolderList()); }
  // Refreshes the book counts of the known folders. With `synchronous` the
  // request goes out at once, but its completion still comes later.
  virtual void updateFolderBookCount(bool synchronous, MessageCompletion completion) {
    (void)synchronous;
    fail(completion);
  }
  // One page of a folder (-1: all folders), rows `from` to `to`, 1-based and
  // inclusive; `paging` is the page size, which the request does not send.
  // Answers the request's identifier, which the completion repeats.
  virtual QString getBooksPaging(qint32 folderID, qint64 paging, qint64 from, qint64 to, qint32 sortOrder,
                                 const QString& lastDate, const QString& word, PagingCompletion completion) {
    (void)folderID, (void)paging, (void)from, (void)to, (void)sortOrder, (void)lastDate, (void)word;
    static quint64 requests = 0;
    const QString identifier = QStringLiteral("unsupported-%1").arg(++requests);
    platform::RunLoop::mainQueueAsync(
        [completion, identifier] { if (completion) completion({}, identifier, QString(), unsupported()); });
    return identifier;
  }
  // One page of the publish folder; a failure calls back too (with no books).
  virtual void publishGetBooksPaging(qint64 from, qint64 to, qint32 sortOrder, const QString& word,
                                     BooksCompletion completion) {
    (void)from, (void)to, (void)sortOrder, (void)word;
    fail(completion, TrunkBooks());
  }
  // The trunk folder number (as text) of each book, in request order.
  virtual QString getStorageFolder(const QStringList& bookIDs, FieldsCompletion completion) {
    (void)bookIDs;
    fail(completion, QStringList());
    return QString();
  }
  // Sends the three parallel lists of the offline log; answers the book IDs
  // the reply names, with the message and error of the count refresh that
  // follows it.
  virtual void synchronizeFromIntegration(const QStringList& bookIDs, const QStringList& folderIDs,
                                          const QStringList& actions, const QString& lastDate,
                                          FieldsCompletion completion) {
    (void)bookIDs, (void)folderIDs, (void)actions, (void)lastDate;
    fail(completion, QStringList());
  }

  // ---- Downloads: the two phases of a book download ----
  // The completion gives the book's name and URL.
  using PrepareDownloadCompletion = std::function<void(const QString& bookName, const QString& bookURL,
                                                       const QString& message, const platform::Error& error)>;
  // An image book, by the download's process ID.
  virtual void prepareDownloadZknx(const QString& procID, PrepareDownloadCompletion completion) {
    (void)procID;
    fail(completion, QString(), QString());
  }
  // A photo book, by its book ID.
  virtual void publishPrepareDownloadZknx(const QString& bookID, PrepareDownloadCompletion completion) {
    (void)bookID;
    fail(completion, QString(), QString());
  }
  // A text-layout book, by the download's process ID.
  virtual void prepareDownloadZknpre(const QString& procID, PrepareDownloadCompletion completion) {
    (void)procID;
    fail(completion, QString(), QString());
  }
  // Tells the trunk room the file is complete (the book ID is not sent).
  virtual void commitDownload(const QString& procID, const QString& bookID, MessageCompletion completion) {
    (void)procID, (void)bookID;
    fail(completion);
  }
  // A book's description ("get_bookinfo.asp"); an empty text on an error.
  using BookInfoCompletion = std::function<void(const QString& description, const QString& message,
                                                const platform::Error& error)>;
  virtual void getBookInfo(const QString& bookID, BookInfoCompletion completion) {
    (void)bookID;
    fail(completion, QString());
  }
  // Withdraws the running description request; its completion is never called.
  virtual void cancelGetBookInfo() {}

  // Renews the session with the server.
  virtual void updateSession(MessageCompletion completion) { fail(completion); }

  // ---- The session's users (the shelf among them) ----
  virtual bool containsTrunkroomObserver(const void* observer) const { (void)observer; return false; }
  virtual void removeTrunkroomObserver(const void* observer) { (void)observer; }

protected:
  static platform::Error unsupported() { return platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorParameter, {}); }

private:
  template <class Completion, class... Empty>
  static void fail(const Completion& completion, Empty... empty) {
    platform::RunLoop::mainQueueAsync([completion, empty...] {
      if (completion) completion(empty..., QString(), unsupported());
    });
  }
};

// The interface page of the paged book lists, whose requests the library withdraws.
inline const QString ZKNTrunkBookListInterface = QStringLiteral("get_booklist_paging_search.asp");

// Posted by the trunk manager when a connect request of the user's own
// (not a background one) fails with the server's status 1003.
inline const QString ZKNTrunkManagerUnregisterAccountConnectionNotification =
    QStringLiteral("unregister account connection notification");

// What the trunk manager asks of the application.
class ZKNTrunkManagerDelegate {
public:
  virtual ~ZKNTrunkManagerDelegate() = default;
  // Asked before the session is renewed on the manager's timer.
  virtual bool shouldUseUpdateSession() { return true; }
};

class ZKNTrunkManager {
public:
  virtual ~ZKNTrunkManager() = default;

  // The installed manager, or none.
  static std::shared_ptr<ZKNTrunkManager> sharedManager() { return installed(); }
  static void setSharedManager(std::shared_ptr<ZKNTrunkManager> manager) { installed() = std::move(manager); }

  // The live session, or none.
  virtual std::shared_ptr<ZKNTrunkroom> connectedTrunkroom() const = 0;
  virtual bool hasLoginParameters() const = 0;
  // Whether the development server's texts are used; never in this build.
  virtual bool useDevelopmentURL() const { return false; }
  // Withdraws the queued and running requests of that interface page whose
  // identifiers are listed; their completions are never called.
  virtual void cancelConnectionsWithInterface(const QString& interface, const QStringList& identifiers) {
    (void)interface, (void)identifiers;
  }
  // Whether the alternative server's texts are used.
  virtual bool useSecondaryURL() const { return false; }
  // Connects when needed, enters the observer in the session's users and
  // prepares the folders for browsing; the completion comes on the main loop.
  // A manager that cannot connect fails with "not reachable".
  virtual void prepareBrowsing(const void* observer, std::function<void(bool success, const platform::Error& error)> completion) {
    (void)observer;
    platform::RunLoop::mainQueueAsync([completion] { if (completion) completion(false, ZKNTrunkNotReachableError()); });
  }

  // ---- What the application shell asks at start-up and activation ----
  // Every completion below comes once, on the main loop, after the call returned.
  // Not owned; may be null.
  virtual void setDelegate(ZKNTrunkManagerDelegate* delegate) { (void)delegate; }
  // Drops the live session (the user counts as not connected).
  virtual void setConnectedTrunkroom(std::shared_ptr<ZKNTrunkroom> trunkroom) { (void)trunkroom; }
  // The latest and the minimum reader version and the address of the latest.
  using ReaderVersionCompletion = std::function<void(const QString& latestVersion, const QString& minimumVersion,
                                                     const QString& downloadAddress, const platform::Error& error)>;
  virtual void getReaderVersion(ReaderVersionCompletion completion) {
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion(QString(), QString(), QString(), ZKNTrunkNotReachableError());
    });
  }
  // The service's status (0: no problem; 9999 when the request failed) and its message.
  using ServiceInformationCompletion =
      std::function<void(qint64 status, const QString& message, const platform::Error& error)>;
  virtual void trunkServiceInformation(ServiceInformationCompletion completion) {
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion(9999, QString(), ZKNTrunkNotReachableError());
    });
  }
  // Refreshes the registered devices and, when asked, the account's shop list
  // (a list of {"dealerID", "name"} maps; null when the reply has none).
  using RegisteredDevicesCompletion = std::function<void(const QVariant& shopInfos, const QString& message,
                                                         const platform::Error& error)>;
  virtual void updateRegisteredDevices(bool withShopList, RegisteredDevicesCompletion completion) {
    (void)withShopList;
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion(QVariant(), QString(), ZKNTrunkNotReachableError());
    });
  }
  // The server switches of the developer menu; inert in this build.
  virtual void setUseDevelopmentURL(bool use) { (void)use; }
  virtual void setUseSecondaryURL(bool use) { (void)use; }
  virtual bool useCSharpURL() const { return false; }
  virtual void setUseCSharpURL(bool use) { (void)use; }

private:
  static std::shared_ptr<ZKNTrunkManager>& installed() {
    static std::shared_ptr<ZKNTrunkManager> manager;
    return manager;
  }
};

// The connected trunk room of the installed manager, or none.
inline std::shared_ptr<ZKNTrunkroom> ZKNConnectedTrunkroom() {
  auto manager = ZKNTrunkManager::sharedManager();
  return manager ? manager->connectedTrunkroom() : nullptr;
}
