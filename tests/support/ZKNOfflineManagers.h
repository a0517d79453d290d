#pragma once

#include <memory>

#include "cloud/ZKNSyncManager.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/RunLoop.h"

// The trunk and sync managers of a build without the store's account: no
// login parameters, no session, every store request answered on the next
// turn of the main loop as unreachable, and no current book. The shelf then
// browses the local library alone.
class ZKNOfflineTrunkManager : public ZKNTrunkManager {
 public:
  std::shared_ptr<ZKNTrunkroom> connectedTrunkroom() const override { return nullptr; }
  bool hasLoginParameters() const override { return false; }
};

class ZKNOfflineSyncManager : public ZKNSyncManager {
 public:
  void getBookCondition(const std::shared_ptr<ZKNBook>& book, bool async, GetConditionCompletion completion) override {
    (void)book, (void)async;
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion(QString(), {}, QString(), ZKNTrunkNotReachableError());
    });
  }
  void updateBookCondition(const std::shared_ptr<ZKNBook>& book, bool async,
                           UpdateConditionCompletion completion) override {
    (void)book, (void)async;
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion(QString(), QString(), ZKNTrunkNotReachableError());
    });
  }
};
