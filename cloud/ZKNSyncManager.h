#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "library/ZKNCondition.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/Error.h"
#include "platform/core/RunLoop.h"

class ZKNBook;

inline const QString ZKNAutoSyncBooksDeletedNotification = QStringLiteral("auto sync books deleted notification");
inline const QString ZKNAutoSyncAccountConfirmedNotification =
    QStringLiteral("auto sync account confirmed notification");

// Errors of syncFolders().
inline const QString ZKNSyncFolderErrorDomain = QStringLiteral("sync manager sync folder error domain");
enum ZKNSyncFolderErrorCode : qint64 {
  ZKNSyncFolderErrorNoFolders = 0,
  ZKNSyncFolderErrorAllExist = 2,
  ZKNSyncFolderErrorTooMany = 3,
  ZKNSyncFolderErrorNoLogin = 4,
};

// The reading-state sync of the cloud layer, as the readers and the document
// controller reach it. The cloud layer implements it and installs its
// manager; without one the callers go on as with empty values.
//
// `async` keeps its designed meaning (YES: the request is sent at once),
// but no call blocks the main thread: a YES call made there is queued like
// a NO call. Either way the completion runs exactly once, on the main loop,
// after the call has returned.
class ZKNSyncManager {
 public:
  using ConditionNodeList = std::vector<std::shared_ptr<ZKNConditionNode>>;
  // The server's modification date, the received nodes, the reply message
  // and the error; all empty when the book takes no part in sync or on
  // failure.
  using GetConditionCompletion =
      std::function<void(const QString& modificationDate, const ConditionNodeList& nodes,
                         const QString& message, const platform::Error& error)>;
  // The new modification date (null on failure or when nothing was sent),
  // the reply message and the error.
  using UpdateConditionCompletion = std::function<void(const QString& modificationDate,
                                                       const QString& message, const platform::Error& error)>;

  virtual ~ZKNSyncManager() = default;

  // The installed manager, or none.
  static std::shared_ptr<ZKNSyncManager> sharedManager() { return installed(); }
  static void setSharedManager(std::shared_ptr<ZKNSyncManager> manager) { installed() = std::move(manager); }

  virtual void getBookCondition(const std::shared_ptr<ZKNBook>& book, bool async,
                                GetConditionCompletion completion) = 0;
  virtual void updateBookCondition(const std::shared_ptr<ZKNBook>& book, bool async,
                                   UpdateConditionCompletion completion) = 0;

  // The operations below complete with empty values (on the main loop)
  // unless the installed manager offers them.
  using ReplyCompletion = std::function<void(const QString& message, const platform::Error& error)>;

  // Fetches and applies the newer reading states of every synchronisable book.
  virtual void updateAllBooksCondition(ReplyCompletion completion) { later(completion, QString(), platform::Error()); }
  // Sends the reading-state nodes kept from failed sends.
  virtual void updateStoredBookConditions(bool async, ReplyCompletion completion) {
    (void)async;
    later(completion, QString(), platform::Error());
  }
  // Records a handled server date (of a book not held here); true when a
  // date at least as new was handled already.
  virtual bool storeConditionModdate(const QString& bookID, const QString& moddate) {
    (void)bookID, (void)moddate;
    return false;
  }
  virtual void removeConditionModdate(const QString& bookID) { (void)bookID; }
  // The book the account reads now (read last on any device): its ID (null
  // when there is none), name, the date of its reading state on the server,
  // the nodes (when the library holds it) and the trunk folder that keeps it
  // (when it does not; else 0).
  struct CurrentBook {
    QString bookID;
    QString bookName;
    QString moddate;
    ConditionNodeList nodes;
    qint64 trunkFolderID = 0;
  };
  using CurrentBookCompletion = std::function<void(const CurrentBook& book, const platform::Error& error)>;
  virtual void getCurrentBook(CurrentBookCompletion completion) { later(completion, CurrentBook(), platform::Error()); }

  // The switches of the reading-state sync.
  virtual bool isConditionSync() { return false; }
  virtual void setConditionSync(bool on) { (void)on; }
  // Ask before taking the current book's state over; or do it without asking.
  virtual bool isConditionDialog() const { return false; }
  virtual void setConditionDialog(bool on) { (void)on; }
  virtual bool isConditionDialogAuto() const { return false; }
  virtual void setConditionDialogAuto(bool on) { (void)on; }

  // ---- Library-level chains ----
  // Sends the offline book actions (or the synchronisable books) and applies the answer.
  virtual void syncLocal(qint64 priority, ReplyCompletion completion) {
    (void)priority;
    later(completion, QString(), platform::Error());
  }
  // The automatic sync of the library at each activation.
  virtual void autoSyncRun(std::function<void(const platform::Error& error)> completion) {
    later(completion, platform::Error());
  }
  using AccountCompletion = std::function<void(bool deviceRegistered, bool booksRemoved, const QString& message,
                                               const platform::Error& error)>;
  // Confirms a newly stored account and registers this computer; ends logged out.
  virtual void autoSyncAccount(const QString& account, const QString& password, AccountCompletion completion) {
    (void)account, (void)password;
    later(completion, false, false, QString(), platform::Error());
  }
  using LogoutCompletion = std::function<void(bool booksRemoved, bool synchronized, const QString& message,
                                              const platform::Error& error)>;
  // The sync at logout; ends logged out.
  virtual void autoSyncAccountSync(const QString& account, const QString& password, LogoutCompletion completion) {
    (void)account, (void)password;
    later(completion, false, false, QString(), platform::Error());
  }
  using DeviceCompletion = std::function<void(const ZKNTrunkDeviceList& devices, bool booksRemoved,
                                              const QString& message, const platform::Error& error)>;
  // Removes a registered device (by its pcid); the devices left, on success.
  virtual void autoSyncDevice(const QString& pcid, DeviceCompletion completion) {
    (void)pcid;
    later(completion, ZKNTrunkDeviceList(), false, QString(), platform::Error());
  }
  using Books = std::vector<std::shared_ptr<ZKNBook>>;
  // Removes the books from the library at once, then from the trunk room.
  virtual void removeBooks(const Books& books, ReplyCompletion completion) {
    (void)books;
    later(completion, QString(), platform::Error());
  }
  virtual void removePublishBooks(const Books& books, ReplyCompletion completion) {
    (void)books;
    later(completion, QString(), platform::Error());
  }
  // Copies the local user folders that the trunk room lacks; errors of
  // ZKNSyncFolderErrorDomain or of the trunk room.
  virtual void syncFolders(std::function<void(const platform::Error& error)> completion) {
    later(completion, platform::Error());
  }

 protected:
  template <class Completion, class... Values>
  static void later(const Completion& completion, Values... values) {
    platform::RunLoop::mainQueueAsync([completion, values...] {
      if (completion) completion(values...);
    });
  }

 private:
  static std::shared_ptr<ZKNSyncManager>& installed() {
    static std::shared_ptr<ZKNSyncManager> manager;
    return manager;
  }
};
