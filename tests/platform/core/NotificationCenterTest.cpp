#include <gtest/gtest.h>

#include <QStringList>
#include <optional>
#include <thread>

#include "platform/core/NotificationCenter.h"
#include "tests/support/QtPrinters.h"

using platform::Notification;
using platform::NotificationCenter;
using platform::NotificationObserver;

namespace {
const QString kChanged = QStringLiteral("book state changed notiication");
const QString kRemoved = QStringLiteral("book manager did remove local book in syncronize notification");
}  // namespace

TEST(NotificationCenter, FiltersByNameAndSender) {
  NotificationCenter center;
  int senderA = 0, senderB = 0;
  QStringList log;
  auto any = center.addObserverForName(kChanged, nullptr, [&](const Notification& n) {
    log << QStringLiteral("any:%1").arg(n.userInfo.value(QStringLiteral("k")).toString());
  });
  auto onlyA = center.addObserverForName(kChanged, &senderA, [&](const Notification& n) {
    EXPECT_EQ(n.object, &senderA);
    log << QStringLiteral("A");
  });
  auto allNames =
      center.addObserverForName(QString(), nullptr, [&](const Notification& n) { log << n.name.left(4); });

  center.postNotificationName(kChanged, &senderA, {{QStringLiteral("k"), 1}});
  center.postNotificationName(kChanged, &senderB, {{QStringLiteral("k"), 2}});
  center.postNotificationName(kChanged);  // no sender: only the any-sender observers
  center.postNotificationName(kRemoved, &senderA);
  EXPECT_EQ(log, (QStringList{"any:1", "A", "book", "any:2", "book", "any:", "book", "book"}));
  EXPECT_EQ(center.observerCount(), 3);
}

TEST(NotificationCenter, TokensAndOwnersUnregister) {
  NotificationCenter center;
  int calls = 0;
  {
    auto token = center.addObserverForName(kChanged, nullptr, [&](const Notification&) { ++calls; });
    center.postNotificationName(kChanged);
    EXPECT_TRUE(token.isActive());
    NotificationObserver moved = std::move(token);
    EXPECT_FALSE(token.isActive());
    center.postNotificationName(kChanged);
  }
  center.postNotificationName(kChanged);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(center.observerCount(), 0);

  int owner = 0, sender = 0;
  center.addObserver(&owner, kChanged, nullptr, [&](const Notification&) { calls += 10; });
  center.addObserver(&owner, kRemoved, &sender, [&](const Notification&) { calls += 100; });
  center.removeObserver(&owner, kRemoved, &sender);
  center.postNotificationName(kRemoved, &sender);
  center.postNotificationName(kChanged);
  EXPECT_EQ(calls, 12);
  center.removeObserver(&owner);
  center.postNotificationName(kChanged);
  EXPECT_EQ(calls, 12);
  EXPECT_EQ(center.observerCount(), 0);
}

TEST(NotificationCenter, RemovalAndAdditionDuringDelivery) {
  NotificationCenter center;
  QStringList log;
  std::optional<NotificationObserver> second;
  std::optional<NotificationObserver> added;
  NotificationObserver first = center.addObserverForName(kChanged, nullptr, [&](const Notification&) {
    log << QStringLiteral("first");
    second.reset();  // removes a later observer before its turn
    if (!added) {
      added = center.addObserverForName(kChanged, nullptr,
                                        [&](const Notification&) { log << QStringLiteral("added"); });
    }
  });
  second = center.addObserverForName(kChanged, nullptr,
                                     [&](const Notification&) { log << QStringLiteral("second"); });
  NotificationObserver self;
  self = center.addObserverForName(kChanged, nullptr, [&](const Notification&) {
    log << QStringLiteral("self");
    self.remove();  // the block runs to its end although its registration is gone
    log << QStringLiteral("self done");
  });
  center.postNotificationName(kChanged);
  center.postNotificationName(kChanged);
  EXPECT_EQ(log, (QStringList{"first", "self", "self done", "first", "added"}));
}

TEST(NotificationCenter, DeliversOnThePostingThread) {
  auto& center = NotificationCenter::defaultCenter();
  EXPECT_EQ(&center, &NotificationCenter::defaultCenter());
  std::thread::id seen;
  auto token = center.addObserverForName(kChanged, nullptr,
                                         [&](const Notification&) { seen = std::this_thread::get_id(); });
  std::thread::id poster;
  std::thread t([&] {
    poster = std::this_thread::get_id();
    center.postNotificationName(kChanged);
  });
  t.join();
  EXPECT_EQ(seen, poster);
}

TEST(NotificationCenter, TokenMayOutliveItsCenter) {
  NotificationObserver token;
  {
    NotificationCenter center;
    token = center.addObserverForName(kChanged, nullptr, [](const Notification&) {});
  }
  EXPECT_FALSE(token.isActive());
  token.remove();
}
