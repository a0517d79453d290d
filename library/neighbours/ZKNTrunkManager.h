#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

#include "cloud/ZKNTrunkErrors.h"
#include "library/ZKNCondition.h"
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

// One device registered to the account; "self" is this computer.
class ZKNTrunkDevice {
public:
  virtual ~ZKNTrunkDevice() = default;
  virtual QString pcid() const = 0;
  virtual QString name() const = 0;
  virtual QString kind() const = 0;
  // Exact and case-sensitive.
  bool isSelfDevice() const { return kind() == QLatin1String("self"); }
};

using ZKNTrunkDeviceList = std::vector<std::shared_ptr<ZKNTrunkDevice>>;

// A shop the account buys through: "dealerID" (a number) and "name".
using ZKNTrunkDealerList = QVariantList;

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

  // ---- Reading state, synchronisation and book information ----
  using ConditionNodes = std::vector<std::shared_ptr<ZKNConditionNode>>;
  // The server's date of the reading state and its nodes (texts deciphered;
  // a node that does not decipher is left out); both empty on an error.
  using ConditionCompletion = std::function<void(const QString& moddate, const ConditionNodes& nodes,
                                                 const QString& message, const platform::Error& error)>;
  // The value is the server's new date of the reading state, or null.
  using ValueCompletion =
      std::function<void(const QString& value, const QString& message, const platform::Error& error)>;
  // With `async` off the main thread the request is sent at once and the
  // completion has run when the call returns; on it the request is queued.
  // A null date is sent as an empty one.
  virtual void getBookCondition(const QString& bookID, const QString& moddate, bool async,
                                ConditionCompletion completion) {
    (void)bookID, (void)moddate, (void)async;
    fail(completion, QString(), ConditionNodes());
  }
  // Nodes whose text enciphers to nothing are left out of both lists; with
  // none left nothing is sent and the completion gets no value and no error.
  virtual void updateBookCondition(const QString& bookID, const ConditionNodes& nodes, const QString& moddate,
                                   bool async, ValueCompletion completion) {
    (void)bookID, (void)nodes, (void)moddate, (void)async;
    fail(completion, QString());
  }
  // The book read last on any device: its ID, name and reading-state date, each null when missing.
  using CurrentBookCompletion = std::function<void(const QString& bookID, const QString& bookName,
                                                   const QString& moddate, const QString& message,
                                                   const platform::Error& error)>;
  virtual void getCurrentBook(CurrentBookCompletion completion) { fail(completion, QString(), QString(), QString()); }
  // The book IDs the server no longer keeps for the account.
  virtual void synchronizeFromLocal(const QStringList& bookIDs, qint64 priority, FieldsCompletion completion) {
    (void)bookIDs, (void)priority;
    fail(completion, QStringList());
  }
  // Whether the folder changed since `lastDate`; a negative count sends none.
  using ChangedCompletion = std::function<void(bool changed, const QString& message, const platform::Error& error)>;
  virtual QString synchronizeFolder(qint32 folderID, qint64 numberOfBooks, const QString& lastDate,
                                    ChangedCompletion completion) {
    (void)folderID, (void)numberOfBooks, (void)lastDate;
    fail(completion, false);
    return QString();
  }
  // One book's information fields; the lines of several books.
  virtual void getBookInfoJson(const QString& bookID, FieldsCompletion completion) {
    (void)bookID;
    fail(completion, QStringList());
  }
  virtual void getBooksInfoJson(const QStringList& bookIDs, FieldsCompletion completion) {
    (void)bookIDs;
    fail(completion, QStringList());
  }
  // The answer's "titleData"/"nextBook", or null.
  using ObjectCompletion =
      std::function<void(const QVariant& object, const QString& message, const platform::Error& error)>;
  virtual void getNextBookInfoJson(const QString& bookID, ObjectCompletion completion) {
    (void)bookID;
    fail(completion, QVariant());
  }
  // A photo book's number (-1 on an error) and description.
  using NumberTextCompletion = std::function<void(qint64 number, const QString& text, const QString& message,
                                                  const platform::Error& error)>;
  virtual void publishGetBookInfo(const QString& bookID, NumberTextCompletion completion) {
    (void)bookID;
    fail(completion, qint64(-1), QString());
  }
  // The user folders of a fresh folder list.
  virtual void getUserFolders(FoldersCompletion completion) { fail(completion, ZKNTrunkFolderList()); }
  virtual void publishRemoveBooks(const QStringList& bookIDs, MessageCompletion completion) {
    (void)bookIDs;
    fail(completion);
  }

  // ---- Downloads: the two phases of a book download ----
  // The completion gives the book's name, the file's value bytes (sent as
  // hex text; handed on unread) and its URL.
  using PrepareDownloadCompletion =
      std::function<void(const QString& bookName, const QByteArray& bytes, const QString& bookURL,
                         const QString& message, const platform::Error& error)>;
  // An image book, by the download's process ID.
  virtual void prepareDownloadZknx(const QString& procID, PrepareDownloadCompletion completion) {
    (void)procID;
    fail(completion, QString(), QByteArray(), QString());
  }
  // A photo book, by its book ID.
  virtual void publishPrepareDownloadZknx(const QString& bookID, PrepareDownloadCompletion completion) {
    (void)bookID;
    fail(completion, QString(), QByteArray(), QString());
  }
  // A text-layout book, by the download's process ID.
  virtual void prepareDownloadZknpre(const QString& procID, PrepareDownloadCompletion completion) {
    (void)procID;
    fail(completion, QString(), QByteArray(), QString());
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

  // The series of a book ("json/get_ecbookinfo.asp"): the answer's
  // "titleInfo" and "thisBook" (each null when missing) and the book
  // dictionaries of "titleBooks"/"titleBook" (one dictionary counts as a
  // list of one, anything else as none).
  using EcBookInfoCompletion =
      std::function<void(const QVariant& titleInfo, const QVariant& thisBook, const QVariantList& titleBooks,
                         const QString& message, const platform::Error& error)>;
  virtual void getEcBookInfoJson(const QString& bookID, EcBookInfoCompletion completion) {
    (void)bookID;
    fail(completion, QVariant(), QVariant(), QVariantList());
  }
  // Renews the session with the server.
  virtual void updateSession(MessageCompletion completion) { fail(completion); }

  // ---- Users of the session: when the last one leaves, the session logs out ----
  // Users are identities only; nothing is ever called on them.
  virtual void addTrunkroomObserver(const void* user) { (void)user; }
  virtual void removeTrunkroomObserver(const void* user) { (void)user; }
  virtual bool containsTrunkroomObserver(const void* user) const { (void)user; return false; }
  virtual qint64 numberOfTrunkObservers() const { return 0; }

  // ---- Devices and dealers ----
  // Reloads the device list (emptied before the reply is read). With
  // `synchronous` off the main thread the request is sent at once; on it,
  // the request is queued like any other.
  virtual void updateRegisteredDevices(bool synchronous, MessageCompletion completion) {
    (void)synchronous;
    fail(completion);
  }
  virtual void registerDevice(const QString& name, MessageCompletion completion) {
    (void)name;
    fail(completion);
  }
  virtual void unregisterDevice(const QString& pcid, MessageCompletion completion) {
    (void)pcid;
    fail(completion);
  }
  virtual void renameDevice(const QString& pcid, const QString& name, MessageCompletion completion) {
    (void)pcid, (void)name;
    fail(completion);
  }
  virtual ZKNTrunkDeviceList registeredDevices() const { return {}; }
  // From the cached list, which may be empty until a reload.
  virtual bool isSelfDeviceRegistered() const { return false; }
  // Reloads first when the cached list is empty; a failed reload answers false.
  virtual void isSelfDeviceRegistered(std::function<void(bool registered)> completion) {
    platform::RunLoop::mainQueueAsync([completion] { if (completion) completion(false); });
  }
  using DealersCompletion =
      std::function<void(const ZKNTrunkDealerList& dealers, const QString& message, const platform::Error& error)>;
  virtual void getBtoBShopList(DealersCompletion completion) { fail(completion, ZKNTrunkDealerList()); }
  virtual void registerReview(MessageCompletion completion) { fail(completion); }

  // ---- Uploads and the rest of the download transaction ----
  using ProcessCompletion =
      std::function<void(const QString& procID, const QString& message, const platform::Error& error)>;
  // `condition` is the reading-state text (sent enciphered; none sends no field).
  virtual void prepareUpload(const QString& bookID, const QString& title, const QString& fileName,
                             const QString& buyDate, const QString& condition, qint32 folderID,
                             const QString& dlType, ProcessCompletion completion) {
    (void)bookID, (void)title, (void)fileName, (void)buyDate, (void)condition, (void)folderID, (void)dlType;
    fail(completion, QString());
  }
  virtual void commitUpload(const QString& procID, MessageCompletion completion) {
    (void)procID;
    fail(completion);
  }
  // The process ID, the deciphered reading state and its date; each null when missing.
  using PrepareBookDownloadCompletion =
      std::function<void(const QString& procID, const QString& condition, const QString& conditionDate,
                         const QString& message, const platform::Error& error)>;
  virtual void prepareDownload(const QString& bookID, PrepareBookDownloadCompletion completion) {
    (void)bookID;
    fail(completion, QString(), QString(), QString());
  }
  virtual void rollbackDownload(const QString& procID, MessageCompletion completion) {
    (void)procID;
    fail(completion);
  }
  // The download link of a store item.
  using LinkCompletion =
      std::function<void(const QString& link, const QString& message, const platform::Error& error)>;
  virtual void downloadZkdl(const QString& sku, LinkCompletion completion) {
    (void)sku;
    fail(completion, QString());
  }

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
  // Every queued or running request of the page; of the page and that priority.
  virtual void cancelConnectionsWithInterface(const QString& interface) { (void)interface; }
  virtual void cancelConnectionsWithInterface(const QString& interface, qint64 priority) {
    (void)interface, (void)priority;
  }

  using MessageCompletion = ZKNTrunkroom::MessageCompletion;

  // ---- Login parameters: the mail address and password, or an outside-ID
  // token and device ID. Kept in the credential store, never in the clear. ----
  virtual QString account() const { return QString(); }
  virtual void setAccount(const QString& account) { (void)account; }
  virtual QString password() const { return QString(); }
  virtual void setPassword(const QString& password) { (void)password; }
  virtual bool hasPortalLoginParameters() const { return false; }
  virtual QString readPortalToken() const { return QString(); }
  // Null or empty removes it.
  virtual void writePortalToken(const QString& token) { (void)token; }
  virtual QString readPortalDeviceID() const { return QString(); }
  virtual void writePortalDeviceID(const QString& deviceID) { (void)deviceID; }
  virtual QString readPortalNickname() const { return QString(); }
  virtual void writePortalNickname(const QString& nickname) { (void)nickname; }
  // The outside-ID login page for a device ID; null when no page is configured.
  virtual QString portalLoginURLWithDeviceID(const QString& deviceID) const {
    (void)deviceID;
    return QString();
  }
  // A fresh device ID for the outside-ID login.
  virtual QString portalLoginDeviceID() const { return QString(); }

  // ---- Session ----
  // Logs in with the stored parameters. A login already under way is joined.
  // Every completion comes after the call returns, on the main loop.
  virtual void connect(MessageCompletion completion) { connect(false, 1, false, std::move(completion)); }
  // `synchronous` is kept for callers off the main thread; on it the login is queued.
  virtual void connect(bool background, qint64 priority, bool synchronous, MessageCompletion completion) {
    (void)background, (void)priority, (void)synchronous;
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion(QString(), platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorParameter, {}));
    });
  }
  virtual void disconnect(MessageCompletion completion) {
    platform::RunLoop::mainQueueAsync([completion] { if (completion) completion(QString(), platform::Error()); });
  }
  virtual void logoutWithAccount(const QString& account, const QString& password, MessageCompletion completion) {
    (void)account, (void)password;
    disconnect(std::move(completion));
  }
  // A login / logout request is queued or running.
  virtual bool isConnecting() const { return false; }
  virtual bool isDisconnecting() const { return false; }

  // Whether the alternative server's texts are used.
  virtual bool useSecondaryURL() const { return false; }

  // Ensures a session, enters `user` among its users, then loads the folder
  // list and the devices; `registered` tells whether this computer is among them.
  using BrowsingCompletion =
      std::function<void(bool registered, const QString& message, const platform::Error& error)>;
  virtual void prepareBrowsing(const void* user, BrowsingCompletion completion) {
    (void)user;
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion(false, QString(), platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorParameter, {}));
    });
  }

  // ---- Devices, also without an open session (one is opened for the call) ----
  using DevicesCompletion = std::function<void(const ZKNTrunkDeviceList& devices, const ZKNTrunkDealerList& dealers,
                                               const QString& message, const platform::Error& error)>;
  virtual void updateRegisteredDevices(bool withDealers, DevicesCompletion completion) {
    (void)withDealers;
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion({}, {}, QString(), platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorParameter, {}));
    });
  }
  using DeviceListCompletion =
      std::function<void(const ZKNTrunkDeviceList& devices, const QString& message, const platform::Error& error)>;
  virtual void registerDevice(const QString& name, DeviceListCompletion completion) {
    (void)name;
    failDevices(completion);
  }
  virtual void unregisterDevice(const QString& pcid, DeviceListCompletion completion) {
    (void)pcid;
    failDevices(completion);
  }
  virtual void renameDevice(const QString& pcid, const QString& name, DeviceListCompletion completion) {
    (void)pcid, (void)name;
    failDevices(completion);
  }

  // ---- Requests without a session ----
  // YES when the server answers "OK" for the mode.
  virtual void getSynchronizeStatus(const QString& mode, qint64 priority,
                                    std::function<void(bool ok, const QString& message, const platform::Error& error)>
                                        completion) {
    (void)mode, (void)priority;
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion(false, QString(), platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorParameter, {}));
    });
  }
  // The reader's versions and its page; each empty when missing.
  virtual void getReaderVersion(std::function<void(const QString& first, const QString& second, const QUrl& url,
                                                   const QString& message, const platform::Error& error)>
                                    completion) {
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion)
        completion(QString(), QString(), QUrl(), QString(),
                   platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorParameter, {}));
    });
  }
  // The service's status, 9999 on failure.
  virtual void trunkServiceInformation(
      std::function<void(qint64 status, const QString& message, const platform::Error& error)> completion) {
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion(9999, QString(), platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorParameter, {}));
    });
  }

  // ---- What the application shell asks at start-up and activation ----
  // Every completion below comes once, on the main loop, after the call returned.
  // Not owned; may be null.
  virtual void setDelegate(ZKNTrunkManagerDelegate* delegate) { (void)delegate; }
  // Drops the live session (the user counts as not connected).
  virtual void setConnectedTrunkroom(std::shared_ptr<ZKNTrunkroom> trunkroom) { (void)trunkroom; }
  // The server switches of the developer menu; inert in this build.
  virtual void setUseDevelopmentURL(bool use) { (void)use; }
  virtual void setUseSecondaryURL(bool use) { (void)use; }
  virtual bool useCSharpURL() const { return false; }
  virtual void setUseCSharpURL(bool use) { (void)use; }

private:
  static void failDevices(const DeviceListCompletion& completion) {
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion({}, QString(), platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorParameter, {}));
    });
  }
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
