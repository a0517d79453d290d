#pragma once

#include <QCoreApplication>
#include <functional>
#include <memory>
#include <vector>

#include "library/ZKNBook.h"
#include "library/ZKNLibraryEnvironment.h"
#include "tests/support/FieldTrunkBook.h"
#include "platform/core/NotificationCenter.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/StoreModels.h"
#include "support/TestEnvironment.h"
#include "tests/support/EventLoopWaits.h"

namespace libtest {

// Section titles read as their keys, whatever the string tables hold.
class KeyTextEnvironment : public ZKNLibraryEnvironment {
public:
  QString localizedString(const QString& key, const QString&) const override { return key; }
};

// What every library test starts from (installed before the first test).
inline void useKeyTexts() { ZKNLibraryEnvironment::setCurrent(std::make_shared<KeyTextEnvironment>()); }

// A 20-character book ID from a short stem; `trial` puts '9' at index 17.
inline QString bookID(int n, bool trial = false) {
  QString id = QStringLiteral("JPN-TST%1").arg(n, 10, 10, QLatin1Char('0'));  // 17 characters
  return id + (trial ? QStringLiteral("9-0") : QStringLiteral("0-0"));
}

// A trunk-room record as the cloud layer would parse it.
class FakeTrunkBook : public zktest::FieldTrunkBook {
public:
  QString url;
  FakeTrunkBook() { title = -1; }
  QString thumbnailURL() const override { return url; }
  QString spineURL() const override { return url; }
};

inline std::shared_ptr<FakeTrunkBook> trunkBook(int n, const QString& kana, qint64 titleID = -1) {
  auto t = std::make_shared<FakeTrunkBook>();
  t->id = bookID(n);
  t->kana = kana;
  t->volume = QStringLiteral("trunk %1").arg(n);
  t->title = titleID;
  return t;
}

// Book records in a context of their own store file.
class BookFactory {
public:
  BookFactory() {
    const auto dir = zktest::makeTempDir("store");
    store_ = platform::PersistentStore::open(QString::fromStdString((dir / "Database.sqlite").string()),
                                             platform::libraryStoreModel());
    context_ = platform::ManagedObjectContext::create();
    context_->setPersistentStore(store_);
  }

  const std::shared_ptr<platform::ManagedObjectContext>& context() const { return context_; }

  // A held book; titleID < 0 leaves it without one.
  std::shared_ptr<ZKNBook> book(int n, const QString& kana, qint64 titleID = -1, quint16 state = ZKNBookStateLocal,
                                bool trial = false) {
    auto b = ZKNBook::insertNewBook(context_);
    b->setBookID(bookID(n, trial));
    b->setBookNameKana(kana);
    b->setVolumeTitle(QStringLiteral("volume %1").arg(n));
    b->setState(qint64(state));
    if (titleID >= 0) b->setTitleID(titleID);
    kept_.push_back(b);
    return b;
  }

private:
  std::shared_ptr<platform::PersistentStore> store_;
  std::shared_ptr<platform::ManagedObjectContext> context_;
  std::vector<std::shared_ptr<ZKNBook>> kept_;
};

// Notifications of one name, with their senders, in order.
class Recorder {
public:
  explicit Recorder(const QString& name)
      : observer_(platform::NotificationCenter::defaultCenter().addObserverForName(
            name, nullptr, [this](const platform::Notification& n) { senders.push_back(n.object); })) {}
  std::vector<const void*> senders;
  size_t count() const { return senders.size(); }
  void clear() { senders.clear(); }

private:
  platform::NotificationObserver observer_;
};

using zktest::drainEvents;
using zktest::spinUntil;

inline std::vector<ZKNShelfTilePtr> tiles(std::initializer_list<ZKNShelfTilePtr> list) { return list; }

}  // namespace libtest
