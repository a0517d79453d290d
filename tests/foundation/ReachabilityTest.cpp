#include <QCoreApplication>
#include <gtest/gtest.h>

#include "foundation/ZKNReachability.h"
#include "platform/core/NotificationCenter.h"

using namespace platform;

TEST(ZKNReachability, FlagsAndNotification) {
  auto source = std::make_unique<ManualReachabilitySource>(0);
  auto* manual = source.get();
  ZKNReachability r(std::move(source));
  EXPECT_FALSE(r.isReacable());
  EXPECT_FALSE(r.isWifi());
  EXPECT_FALSE(r.isCellular());

  int posts = 0;
  auto token = NotificationCenter::defaultCenter().addObserverForName(
      ZKNReachabilityChangedNotification, nullptr, [&](const Notification& n) {
        EXPECT_EQ(n.object, nullptr);
        ++posts;
      });

  struct Case {
    ReachabilityFlags flags;
    bool reachable, wifi;
  } cases[] = {
      {ReachabilityReachable, true, true},
      {ReachabilityReachable | ReachabilityConnectionRequired | ReachabilityConnectionOnDemand, false, true},
      {ReachabilityReachable | ReachabilityConnectionRequired | ReachabilityConnectionOnTraffic |
           ReachabilityInterventionRequired, false, false},
      {0, false, false},
  };
  int expectedPosts = 0;
  for (const auto& c : cases) {
    manual->setFlags(c.flags);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ++expectedPosts;
    EXPECT_EQ(r.isReacable(), c.reachable) << c.flags;
    EXPECT_EQ(r.isWifi(), c.wifi) << c.flags;
    EXPECT_FALSE(r.isCellular());
  }
  EXPECT_EQ(posts, expectedPosts);
}

TEST(ZKNMachine, IntelIsNotArm) {
  ZKNMachine m;
  m.setCpuType(16777223);
  EXPECT_NE(m.cpuType(), ZKNMachine::kArm);
  EXPECT_EQ(ZKNMachine::kArm | ZKNMachine::kArch64, 16777228);
#if defined(__x86_64__)
  EXPECT_FALSE(ZKNMachine::isArm32());
  EXPECT_FALSE(ZKNMachine::isArm64());
#endif
}
