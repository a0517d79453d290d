#pragma once

// A library in a private data root, a logged-in session of the loopback
// account installed as the trunk manager, and the sync manager over both.

#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "cloud/sync/ZKNSyncManagerImpl.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/core/UserDefaults.h"
#include "tests/support/TestEnvironment.h"
#include "tools/trunkserver/TrunkCipher.h"

namespace cloudtest {

class SyncTest : public AccountTest {
 protected:
  void SetUp() override {
    const QString base = QString::fromStdString(zktest::makeTempDir("sync").string());
    ZKNBookManager::forgetSharedManager();
    qputenv("XDG_DATA_HOME", (base + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (base + "/cache").toUtf8());
    clearSwitches();
    platform::UserDefaults::standardUserDefaults().setBool(true, ZKNSyncManagerImpl::ConditionSyncKey);
    library = ZKNBookManager::sharedManager();
    ASSERT_TRUE(library);
    sync = ZKNSyncManagerImpl::create();
    ASSERT_TRUE(sync->objectContext());
  }
  void TearDown() override {
    ZKNTrunkManager::setSharedManager(nullptr);
    sync.reset();
    library.reset();
    ZKNBookManager::forgetSharedManager();
    clearSwitches();
  }
  static void clearSwitches() {
    auto& d = platform::UserDefaults::standardUserDefaults();
    for (const QString& key : {ZKNSyncManagerImpl::ConditionSyncKey, ZKNSyncManagerImpl::ConditionDialogInvisibleKey,
                               ZKNSyncManagerImpl::ConditionDialogManualKey})
      d.removeObjectForKey(key);
  }

  // Logs in and installs the manager as the application would.
  std::shared_ptr<ZKNTrunkroomImpl> install() {
    auto room = connected();
    ZKNTrunkManager::setSharedManager(manager);
    return room;
  }
  // Logged out, with the login parameters stored.
  void installLoggedOut() {
    makeManager();
    ZKNTrunkManager::setSharedManager(manager);
  }

  // A book held here, synchronisable, at page `page` with its reading node marked modified.
  std::shared_ptr<ZKNBook> heldBook(const QString& id, const QString& page = QStringLiteral("5")) {
    auto book = ZKNBook::insertNewBook(library->objectContext());
    EXPECT_TRUE(book->setBookID(id));
    book->setState(qint64(ZKNBookStateLocal));
    book->setDownloadType(QStringLiteral("trunk"));
    book->setFolder(library->bookFolderWithUserFolderType(ZKNUserFolderTypeLibrary)->userFolder());
    book->setPage(page);
    book->setModifiedFlagWithNumber(1);
    return book;
  }

  static std::string encrypt(const std::string& text) {
    return trunkserver::bookDataEncrypt(text, kBookDataKey.toStdString());
  }

  // The kept records: book ID -> node1..node5 texts.
  std::map<QString, QStringList> keptRecords() const {
    std::map<QString, QStringList> out;
    for (const auto& r : sync->objectContext()->executeFetchRequest(platform::FetchRequest(ZKNSyncManagerImpl::ConditionEntity))) {
      QStringList nodes;
      for (int n = 1; n <= 5; ++n) nodes.append(r->stringForKey(QStringLiteral("node%1").arg(n)));
      out[r->stringForKey(QStringLiteral("bookID"))] = nodes;
    }
    return out;
  }

  std::shared_ptr<ZKNBookManager> library;
  std::shared_ptr<ZKNSyncManagerImpl> sync;
};

// Collects one (value, message, error) completion.
struct ValueOutcome {
  int calls = 0;
  QString value;
  platform::Error error;
  ZKNSyncManager::UpdateConditionCompletion completion() {
    return [this](const QString& v, const QString&, const platform::Error& e) {
      ++calls;
      value = v;
      error = e;
    };
  }
  bool wait() { return spinUntil([this] { return calls > 0; }); }
};

}  // namespace cloudtest
