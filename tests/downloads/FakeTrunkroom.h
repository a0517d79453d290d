#pragma once

// A trunk room that answers the download phases as the test says, on the
// main loop, and records what it was asked.

#include <functional>
#include <memory>

#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/RunLoop.h"

namespace downloadtest {

class FakeTrunkroom : public ZKNTrunkroom {
 public:
  std::shared_ptr<ZKNTrunkFolder> folderWithIdentifier(qint32) const override { return nullptr; }
  void createFolderWithName(const QString&,
                            std::function<void(qint32, qint64, const QString&, const platform::Error&)>) override {}
  void renameFolder(qint32, const QString&, MessageCompletion) override {}
  void removeFolder(qint32, MessageCompletion) override {}
  void moveFolder(qint32, qint64, MessageCompletion) override {}
  void moveBooks(const QStringList&, qint32, FoldersCompletion) override {}
  void removeBooks(const QStringList&, FoldersCompletion) override {}

  void prepareDownloadZknx(const QString& procID, PrepareDownloadCompletion completion) override {
    calls << QStringLiteral("prepare zknx ") + procID;
    answer(std::move(completion));
  }
  void publishPrepareDownloadZknx(const QString& bookID, PrepareDownloadCompletion completion) override {
    calls << QStringLiteral("prepare photo book ") + bookID;
    answer(std::move(completion));
  }
  void prepareDownloadZknpre(const QString& procID, PrepareDownloadCompletion completion) override {
    calls << QStringLiteral("prepare zknpre ") + procID;
    answer(std::move(completion));
  }
  void commitDownload(const QString& procID, const QString& bookID, MessageCompletion completion) override {
    calls << QStringLiteral("commit %1 %2").arg(procID, bookID);
    const platform::Error error = commitError;
    platform::RunLoop::mainQueueAsync([completion, error] { completion(QString(), error); });
  }

  // The preparation's answer; with `holdPreparation` it waits in `held`.
  QString bookName = QStringLiteral("Prepared");
  QString bookURL;
  platform::Error prepareError;
  platform::Error commitError;
  bool holdPreparation = false;
  std::function<void()> held;
  QStringList calls;

 private:
  void answer(PrepareDownloadCompletion completion) {
    auto reply = [completion, name = bookName, url = bookURL, error = prepareError] {
      completion(name, url, QString(), error);
    };
    if (holdPreparation)
      held = reply;
    else
      platform::RunLoop::mainQueueAsync(reply);
  }
};

class FakeTrunkManager : public ZKNTrunkManager {
 public:
  std::shared_ptr<ZKNTrunkroom> connectedTrunkroom() const override { return room; }
  bool hasLoginParameters() const override { return room != nullptr; }
  std::shared_ptr<FakeTrunkroom> room = std::make_shared<FakeTrunkroom>();
};

}  // namespace downloadtest
