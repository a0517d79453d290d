// The library's cloud operations through the installed trunk manager,
// against the loopback account: afterwards the library shows what the
// server holds.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "tests/support/TestEnvironment.h"

using namespace cloudtest;
using platform::Error;

namespace {

class LibraryThroughTrunk : public AccountTest {
 protected:
  void SetUp() override {
    const QString base = QString::fromStdString(zktest::makeTempDir("library").string());
    ZKNBookManager::forgetSharedManager();
    qputenv("XDG_DATA_HOME", (base + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (base + "/cache").toUtf8());
    folderA = account.addFolder("A");
    account.addBooks(0, 30);
    account.addBooks(folderA, 5, 100);
    connected();
    ZKNTrunkManager::setSharedManager(manager);
    library = ZKNBookManager::sharedManager();
    ASSERT_TRUE(library);
    syncFolders();
  }
  void TearDown() override {
    ZKNTrunkManager::setSharedManager(nullptr);
    ZKNBookManager::setCloudCacheComact(false);
    library.reset();
    ZKNBookManager::forgetSharedManager();
  }

  void syncFolders() {
    bool done = false;
    library->cloudSyncFolders([&](bool, const Error& e) {
      EXPECT_FALSE(e) << e.localizedDescription().toStdString();
      done = true;
    });
    ASSERT_TRUE(spinUntil([&] { return done; }));
  }
  // The library's user folders (trunk number, name) in display order, and the server's.
  std::vector<std::pair<qint64, QString>> libraryFolders() const {
    std::vector<std::pair<qint64, QString>> out;
    for (const auto& f : library->userFolders())
      if (f->userFolder() && !f->userFolder()->trunkFolderID().isNull())
        out.emplace_back(f->userFolder()->trunkFolderID().toLongLong(), f->name());
    return out;
  }
  std::vector<std::pair<qint64, QString>> serverFolders() const {
    std::vector<std::pair<qint64, QString>> out;
    for (const auto& f : account.userFolders())
      if (f.identifier != 9999) out.emplace_back(f.identifier, f.identifier == 0 || f.identifier == 9999 ? QString() : QString::fromStdString(f.name));
    return out;
  }
  void expectSameFolders() {
    auto mine = libraryFolders();
    // The library names its own library folder and lists no trash.
    for (auto& [id, name] : mine)
      if (id == 0 || id == 9999) name = QString();
    EXPECT_EQ(mine, serverFolders());
  }
  std::function<void(const QString&, const Error&)> expectOK(bool* done) {
    return [done](const QString&, const Error& e) {
      EXPECT_FALSE(e) << e.localizedDescription().toStdString();
      *done = true;
    };
  }

  long long folderA = 0;
  std::shared_ptr<ZKNBookManager> library;
};

TEST_F(LibraryThroughTrunk, FolderEditsLeaveTheLibraryAsTheServerHoldsIt) {
  expectSameFolders();
  bool created = false;
  std::shared_ptr<ZKNBookFolder> x;
  library->createFolderWithName(QStringLiteral("X"), true, true,
                                [&](const std::shared_ptr<ZKNBookFolder>& f, const QString&, const Error& e) {
                                  EXPECT_FALSE(e);
                                  x = f;
                                  created = true;
                                });
  ASSERT_TRUE(spinUntil([&] { return created; }));
  ASSERT_TRUE(x);
  expectSameFolders();

  bool renamed = false, moved = false, deleted = false;
  library->renameFolder(x, QStringLiteral("Y"), true, true, expectOK(&renamed));
  ASSERT_TRUE(spinUntil([&] { return renamed; }));
  expectSameFolders();

  library->moveUserFolderFrom(2, 1, true, true, expectOK(&moved));
  ASSERT_TRUE(spinUntil([&] { return moved; }));
  expectSameFolders();
  EXPECT_EQ(serverFolders().at(1).second, QStringLiteral("Y"));

  library->deleteFolder(x, true, true, expectOK(&deleted));
  ASSERT_TRUE(spinUntil([&] { return deleted; }));
  expectSameFolders();
  syncFolders();
  expectSameFolders();
}

TEST_F(LibraryThroughTrunk, CompactBrowseThenMoveAndDeleteBooks) {
  ZKNBookManager::setCloudCacheComact(true);
  auto libraryFolder = library->folderWithTrunkFolderID(0);
  auto a = library->folderWithTrunkFolderID(static_cast<qint32>(folderA));
  ASSERT_TRUE(libraryFolder && a);
  bool browsed = false;
  library->cloudBrowseFolder(libraryFolder, 0, false, true, true, nullptr, nullptr, expectOK(&browsed));
  ASSERT_TRUE(spinUntil([&] { return browsed; }));
  auto tiles = libraryFolder->books();
  ASSERT_EQ(tiles.size(), 30u);

  bool moved = false;
  library->cloudMoveBooks({tiles[0], tiles[1]}, a, true, true,
                          [&](const ZKNBookManager::Books&, const QString&, const Error& e) {
                            EXPECT_FALSE(e);
                            moved = true;
                          });
  ASSERT_TRUE(spinUntil([&] { return moved; }));
  long long inA = 0;
  for (const auto& b : account.books()) inA += b.folderID == folderA;
  EXPECT_EQ(inA, 7);
  EXPECT_EQ(library->folderWithTrunkFolderID(static_cast<qint32>(folderA))->numberOfTrunkBooks(), 7u);

  bool deletedBooks = false;
  library->cloudDeleteBooks({tiles[2]}, true, true, [&](const ZKNBookManager::Books&, const QString&, const Error& e) {
    EXPECT_FALSE(e);
    deletedBooks = true;
  });
  ASSERT_TRUE(spinUntil([&] { return deletedBooks; }));
  long long inTrash = 0;
  for (const auto& b : account.books()) inTrash += b.folderID == 9999;
  EXPECT_EQ(inTrash, 1);
}

}  // namespace
