#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "library/ZKNCondition.h"
#include "platform/core/Error.h"
#include "platform/core/RunLoop.h"

class ZKNBook;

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

  // ---- What the application shell asks at each activation ----
  // The automatic sync of the library; the completion comes on the main loop.
  virtual void autoSyncRun(std::function<void(const platform::Error& error)> completion);
  // The book the account reads now: its ID (null when there is none), name,
  // the date of its reading state on the server, the nodes, the trunk
  // folder ID (0 in the local library) and the error.
  struct CurrentBook {
    QString bookID;
    QString bookName;
    QString moddate;
    ConditionNodeList nodes;
    qint64 trunkFolderID = 0;
  };
  using CurrentBookCompletion = std::function<void(const CurrentBook& book, const platform::Error& error)>;
  virtual void getCurrentBook(CurrentBookCompletion completion);
  // Ask before taking the current book's state over; or do it without asking.
  virtual bool isConditionDialog() const { return false; }
  virtual bool isConditionDialogAuto() const { return false; }
  // Records the server's date for a book that is not held here; true when a
  // date at least as new was recorded already.
  virtual bool storeConditionModdate(const QString& bookID, const QString& moddate) {
    (void)bookID, (void)moddate;
    return false;
  }

 private:
  static std::shared_ptr<ZKNSyncManager>& installed() {
    static std::shared_ptr<ZKNSyncManager> manager;
    return manager;
  }
};

inline void ZKNSyncManager::autoSyncRun(std::function<void(const platform::Error& error)> completion) {
  platform::RunLoop::mainQueueAsync([completion] {
    if (completion) completion(platform::Error());
  });
}

inline void ZKNSyncManager::getCurrentBook(CurrentBookCompletion completion) {
  platform::RunLoop::mainQueueAsync([completion] {
    if (completion) completion(CurrentBook(), platform::Error());
  });
}
