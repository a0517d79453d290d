#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "library/ZKNCondition.h"
#include "platform/core/Error.h"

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

 private:
  static std::shared_ptr<ZKNSyncManager>& installed() {
    static std::shared_ptr<ZKNSyncManager> manager;
    return manager;
  }
};
