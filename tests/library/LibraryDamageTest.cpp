// A library whose file is damaged on disk: found by the check the manager
// runs in the background, kept aside, recovered, and announced once.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <map>

#include "LibraryFixtures.h"
#include "library/ZKNBookManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/store/StoreCheck.h"
#include "tests/platform/store/StoreDamage.h"

using namespace libtest;
using storetest::Damage;

namespace {

// With the long titles below, the rows cover so many pages that one bad page costs some books and
// leaves others; the recovery test needs a result above 0 and below 150.
constexpr int kBooks = 150;

class LibraryDamage : public ::testing::Test {
protected:
  // The old manager goes first and both variables are set before the next sharedManager() call, so
  // that the library is made under root().
  void SetUp() override {
    ZKNBookManager::forgetSharedManager();
    base_ = QString::fromStdString(zktest::makeTempDir("xdg").string());
    qputenv("XDG_DATA_HOME", (base_ + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (base_ + "/cache").toUtf8());
  }
  void TearDown() override { ZKNBookManager::forgetSharedManager(); }
  QString root() const { return base_ + "/data/zknReader"; }

  // Keyed by book ID, so two books with one ID would fill one entry: the size counts different
  // IDs, not rows.
  static std::map<QString, QString> titles(const std::shared_ptr<ZKNBookManager>& m) {
    std::map<QString, QString> out;
    for (const auto& o : m->objectContext()->executeFetchRequest(platform::FetchRequest(ZKNBook::EntityName))) {
      auto b = ZKNBook::bookWithObject(o);
      out[b->bookID()] = b->bookName();
    }
    return out;
  }

  // A closed library of kBooks books with long titles, over many pages.
  std::map<QString, QString> writeLibrary() {
    auto m = ZKNBookManager::sharedManager();
    EXPECT_TRUE(m);
    for (int i = 0; i < kBooks; ++i) {
      auto b = ZKNBook::insertNewBook(m->objectContext());
      b->setBookID(bookID(i + 1));
      b->setBookName(QStringLiteral("Title %1 ").arg(i).repeated(30));
    }
    bool saved = false;
    m->save([&](const platform::Error& e) {
      EXPECT_TRUE(e.isNull());
      saved = true;
    });
    EXPECT_TRUE(spinUntil([&] { return saved; }));
    // The titles are read while the manager still exists; it is dropped right after, so that the
    // caller can change the file before another manager opens it.
    auto out = titles(m);
    ZKNBookManager::forgetSharedManager();
    return out;
  }

  QString base_;
};

TEST_F(LibraryDamage, TheBackgroundCheckRecoversTheLibraryAndTellsOnce) {
  for (Damage damage : {Damage::ZeroedPage, Damage::GarbagePage, Damage::Truncated}) {
    SCOPED_TRACE(storetest::damageName(damage));
    // GoogleTest has run SetUp() once for the whole test; this call gives each kind of damage its
    // own directory, and TearDown() at the end of the round drops the manager that used it.
    SetUp();
    const auto original = writeLibrary();
    ASSERT_EQ(original.size(), size_t(kBooks));
    const QString path = root() + "/Database.sqlite";
    storetest::damageStore(path, damage);
    // Taken before a manager opens the library, because the recovered store ends up at this same
    // path; the bytes must later match those of the file kept aside.
    const QByteArray damagedBytes = storetest::readAll(path);

    std::vector<QVariantMap> notices;
    // Registered before the library is opened, as a cut file may be found at that point and its
    // notice would otherwise be missed.
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        ZKNBookManagerLibraryDamagedNotification, nullptr,
        [&](const platform::Notification& n) { notices.push_back(n.userInfo); });
    auto m = ZKNBookManager::sharedManager();
    ASSERT_TRUE(m);
    bool ended = false, damaged = false;
    m->startStoreCheck([&](bool d) {
      damaged = d;
      ended = true;
    });
    EXPECT_TRUE(m->isCheckingStore() || damage == Damage::Truncated);
    ASSERT_TRUE(spinUntil([&] { return ended && !notices.empty(); }));
    // Lets events that are still queued run, so that a second notice would be counted before the
    // check for exactly one.
    drainEvents();
    EXPECT_TRUE(damaged || damage == Damage::Truncated);  // a cut file may already fail to open
    ASSERT_EQ(notices.size(), 1u);
    const QString aside = notices[0].value("damagedPath").toString();
    EXPECT_TRUE(aside.startsWith(root() + "/Database-damaged-")) << aside.toStdString();
    EXPECT_EQ(storetest::readAll(aside), damagedBytes);
    EXPECT_FALSE(notices[0].value("problems").toStringList().isEmpty());

    // The manager goes on over the recovered store: every book it holds is
    // one of the library's, unchanged, and as many as the notice says.
    ASSERT_TRUE(m->objectContext());
    const auto recovered = titles(m);
    EXPECT_EQ(qint64(recovered.size()), notices[0].value("recoveredBooks").toLongLong());
    EXPECT_GT(recovered.size(), 0u);
    EXPECT_LT(recovered.size(), original.size());
    // at() throws for an ID the library did not have, so a made-up book fails the test just as a
    // changed title does.
    for (const auto& [id, title] : recovered) EXPECT_EQ(original.at(id), title) << id.toStdString();
    EXPECT_TRUE(m->libraryFolder());
    EXPECT_FALSE(platform::storecheck::check(path, true).damaged);

    // Once per session: a second check finds nothing to say.
    bool again = false;
    m->startStoreCheck([&](bool d) {
      EXPECT_FALSE(d);
      again = true;
    });
    ASSERT_TRUE(spinUntil([&] { return again; }));
    EXPECT_EQ(notices.size(), 1u);
    TearDown();
  }
}

TEST_F(LibraryDamage, ASoundLibraryIsLeftAlone) {
  const auto original = writeLibrary();
  int notices = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNBookManagerLibraryDamagedNotification, nullptr, [&](const platform::Notification&) { ++notices; });
  auto m = ZKNBookManager::sharedManager();
  // Starts as true, so the check below passes only if the callback really reported false.
  bool ended = false, damaged = true;
  m->startStoreCheck([&](bool d) {
    damaged = d;
    ended = true;
  });
  // Saves made while the check runs go through.
  ZKNBook::insertNewBook(m->objectContext())->setBookID(bookID(9999));
  bool saved = false;
  m->save([&](const platform::Error& e) {
    EXPECT_TRUE(e.isNull());
    saved = true;
  });
  ASSERT_TRUE(spinUntil([&] { return ended && saved; }));
  EXPECT_FALSE(damaged);
  EXPECT_EQ(notices, 0);
  // writeLibrary() used the numbers 1 to 150, so 9999 adds a new key and the map grows from 150 to
  // 151.
  EXPECT_EQ(titles(m).size(), original.size() + 1);
  const QStringList names = QDir(root()).entryList({"Database-damaged-*"});
  EXPECT_TRUE(names.isEmpty());
}

}  // namespace
