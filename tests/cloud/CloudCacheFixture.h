/*
 * Gives cloud tests a library in a temporary directory, with helpers that sync it and compare it
 * with the account on the loopback server. SetUp must point the data paths at the new directory
 * before the shared library is created, and TearDown resets the shared objects for the next test.
 * A test calls install to open the session, starts work through syncAll or runTask, which spin the
 * event loop until the completion, and then compares both sides with expectEqualToServer.
 */
#pragma once

// A library in a private data root over a logged-in session of the loopback
// account, with the real synchronisation tasks installed.

#include <gtest/gtest.h>

#include <QSet>
#include <map>

#include "AccountFixture.h"
#include "cloud/sync/ZKNBookCloudSyncImpl.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/core/FileManager.h"
#include "tests/support/TestEnvironment.h"

namespace cloudtest {

class CloudCacheTest : public AccountTest {
 protected:
  void SetUp() override {
    const QString base = QString::fromStdString(zktest::makeTempDir("cloudcache").string());
    // The order matters: the earlier shared library is forgotten and both paths are set before
    // sharedManager is asked for a new one below.
    ZKNBookManager::forgetSharedManager();
    qputenv("XDG_DATA_HOME", (base + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (base + "/cache").toUtf8());
    ZKNBookCloudSyncFactory::setShared(std::make_shared<ZKNBookCloudSyncFactoryImpl>());
    library = ZKNBookManager::sharedManager();
    ASSERT_TRUE(library);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when the assertion in SetUp has failed, and library may then
    // be null.
    if (library) library->cancelCloudSync();
    ZKNImportHistory::flush();
    ZKNTrunkManager::setSharedManager(nullptr);
    ZKNBookCloudSyncFactory::setShared(nullptr);
    ZKNBookManager::setCloudCacheComact(false);
    // The fixture gives up its own reference first, so that it does not keep the library alive
    // once the shared one is forgotten.
    library.reset();
    ZKNBookManager::forgetSharedManager();
  }

  std::shared_ptr<ZKNTrunkroomImpl> install() {
    auto room = connected();
    ZKNTrunkManager::setSharedManager(manager);
    return room;
  }

  struct Run {
    bool done = false;
    int progressCalls = 0;
    platform::Error error;
  };
  // A full sync to its end (done stays false only past the safety deadline).
  Run syncAll() {
    Run run;
    library->cloudSyncAllBooks([&run](const QVariant& p) {
      EXPECT_FALSE(p.isValid());
      ++run.progressCalls;
    },
                               [&run](const platform::Error& e) {
                                 run.error = e;
                                 run.done = true;
                               });
    spinUntil([&] { return run.done; });
    ZKNImportHistory::flush();
    return run;
  }
  // Runs a library task, given as a member function pointer, that takes just an error completion.
  // Unlike syncAll, it fails the test itself when the deadline passes.
  platform::Error runTask(void (ZKNBookManager::*start)(ZKNBookManager::ErrorCompletion)) {
    bool done = false;
    platform::Error error;
    ((*library).*start)([&](const platform::Error& e) {
      error = e;
      done = true;
    });
    EXPECT_TRUE(spinUntil([&] { return done; }));
    return error;
  }

  // Book ID -> trunk folder of its local folder (-100 for none), and the
  // number of entries, which differs from the map's size on duplicates.
  struct Held {
    std::map<QString, qint64> folders;
    qsizetype entries = 0;
  };
  // The map keeps one item per ID while entries counts the whole list: three IDs with one repeated
  // give entries 3 and a map of 2. A missing book or folder, or a null trunk ID, is entered as
  // -100.
  Held held() {
    Held out;
    const QStringList ids = library->allBookIDArray();
    out.entries = ids.size();
    for (const QString& id : ids) {
      auto book = library->bookWithBookID(id);
      auto folder = book ? book->folder() : nullptr;
      out.folders[id] = folder && !folder->trunkFolderID().isNull() ? folder->trunkFolderID().toLongLong() : -100;
    }
    return out;
  }
  std::map<QString, qint64> serverBooks() const {
    std::map<QString, qint64> out;
    for (const auto& b : account.books()) out[QString::fromStdString(b.line.bookID)] = b.folderID;
    return out;
  }
  void expectEqualToServer() {
    const Held h = held();
    EXPECT_EQ(h.entries, qsizetype(h.folders.size())) << "duplicate entries";
    EXPECT_EQ(h.folders, serverBooks());
  }
  std::shared_ptr<ZKNBookFolder> localFolder(qint64 trunkFolderID) const {
    return library->folderWithTrunkFolderID(qint32(trunkFolderID));
  }
  int pageCalls(const std::string& page) const {
    int n = 0;
    for (const auto& r : trusted.server.requests()) n += r.page == page;
    return n;
  }
  static QString bookID(long long index) { return QString::fromStdString(trunkserver::sampleBook(index).bookID); }
  // Tests for the key alone, so an empty list of actions counts as well.
  bool hasQueuedActions() const {
    const auto parameters = library->bookActionParameters();
    return parameters && parameters->contains(QStringLiteral("actions"));
  }

  std::shared_ptr<ZKNBookManager> library;
};

}  // namespace cloudtest
