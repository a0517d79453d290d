#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <thread>
#include <vector>

#include "platform/core/Reachability.h"
#include "tests/support/EventLoopWaits.h"

using namespace platform;

namespace {

using zktest::spinUntil;

void spinBriefly() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace

TEST(Reachability, FlagsToReachableAndWifi) {
  constexpr auto R = ReachabilityReachable, C = ReachabilityConnectionRequired, T = ReachabilityConnectionOnTraffic,
                 D = ReachabilityConnectionOnDemand, I = ReachabilityInterventionRequired;
  struct Case {
    ReachabilityFlags flags;
    bool reachable, wifi;
  } cases[] = {
      {0, false, false},          // network down
      {R, true, true},            //
      {R | C, false, false},      // needs a connection nobody makes for us
      {R | C | D, false, true},   // connection made on demand
      {R | C | T, false, true},   // connection made by traffic
      {R | C | D | I, false, false},  // needs the user
      {C | D, false, false},      // nothing without Reachable
      {R | I, true, true},        // intervention only matters when a connection is required
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reachabilityIsReachable(c.flags), c.reachable) << c.flags;
    EXPECT_EQ(reachabilityIsWifi(c.flags), c.wifi) << c.flags;
    Reachability r(std::make_unique<ManualReachabilitySource>(c.flags));
    EXPECT_EQ(r.isReachable(), c.reachable);
    EXPECT_EQ(r.isWifi(), c.wifi);
    EXPECT_EQ(r.isConnectionRequired(), (c.flags & C) != 0);
    EXPECT_FALSE(r.isCellular());
  }
}

TEST(Reachability, DefaultRouteFromProcTables) {
  const QByteArray v4Header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  const QByteArray v4Default = v4Header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                          "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  const QByteArray v4LocalOnly = v4Header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  const QByteArray v4Down = v4Header + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";
  const QByteArray v4Reject = v4Header + "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n";
  const QByteArray v4Loopback = v4Header + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n";
  const QByteArray v6Default =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fd000000000000000000000000000001 "
      "00000400 00000002 00000000 00000003     eth0\n";
  const QByteArray v6LoopbackUnreachable =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
      "ffffffff 00000001 00000000 00200200       lo\n";
  const QByteArray v6Prefix =
      "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 "
      "00000100 00000001 00000000 00000001     eth0\n";
  struct Case {
    QByteArray v4, v6;
    bool expected;
  } cases[] = {
      {v4Default, {}, true},
      {v4LocalOnly, {}, false},
      {v4Down, {}, false},
      {v4Reject, {}, false},
      {v4Loopback, {}, false},
      {v4LocalOnly, v6Default, true},
      {v4LocalOnly, v6LoopbackUnreachable + v6Prefix, false},
      {{}, {}, false},
      {"garbage\n\t\t\n00000000", "zz 00 \n", false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(hasDefaultRoute(cases[i].v4, cases[i].v6), cases[i].expected) << i;
}

TEST(Reachability, ChangesReachObserversOnTheMainLoopOnly) {
  auto owned = std::make_unique<ManualReachabilitySource>(0);
  ManualReachabilitySource* source = owned.get();
  Reachability r(std::move(owned));
  EXPECT_FALSE(r.isReachable());

  std::vector<ReachabilityFlags> heard;
  ReachabilityObserverToken token = r.addObserver([&](ReachabilityFlags f) { heard.push_back(f); });
  spinBriefly();
  EXPECT_TRUE(heard.empty());  // registering is no change

  source->setFlags(ReachabilityReachable);
  EXPECT_TRUE(heard.empty());  // never inside the reporting call
  EXPECT_FALSE(r.isReachable());
  ASSERT_TRUE(spinUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, std::vector<ReachabilityFlags>{ReachabilityReachable});
  EXPECT_TRUE(r.isReachable());

  source->setFlags(ReachabilityReachable);  // same reading: not a change
  spinBriefly();
  EXPECT_EQ(heard.size(), 1u);

  token.reset();
  EXPECT_FALSE(token.isActive());
  source->setFlags(0);
  spinBriefly();
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_FALSE(r.isReachable());
}

TEST(Reachability, ReportsFromOtherThreadsAreDeliveredOnTheMainThread) {
  auto owned = std::make_unique<ManualReachabilitySource>(0);
  ManualReachabilitySource* source = owned.get();
  Reachability r(std::move(owned));
  QThread* deliveredOn = nullptr;
  auto token = r.addObserver([&](ReachabilityFlags) { deliveredOn = QThread::currentThread(); });
  std::thread worker([&] { source->setFlags(ReachabilityReachable | ReachabilityConnectionRequired); });
  worker.join();
  ASSERT_TRUE(spinUntil([&] { return deliveredOn != nullptr; }));
  EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
  EXPECT_TRUE(r.isConnectionRequired());
}

TEST(Reachability, ObserversMayRemoveThemselvesAndOthersWhileTold) {
  auto owned = std::make_unique<ManualReachabilitySource>(0);
  ManualReachabilitySource* source = owned.get();
  Reachability r(std::move(owned));
  int first = 0, second = 0;
  ReachabilityObserverToken a, b;
  a = r.addObserver([&](ReachabilityFlags) {
    ++first;
    a.reset();
    b.reset();
  });
  b = r.addObserver([&](ReachabilityFlags) { ++second; });
  source->setFlags(ReachabilityReachable);
  ASSERT_TRUE(spinUntil([&] { return first == 1; }));
  source->setFlags(0);
  spinBriefly();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST(Reachability, SwappingTheSourceAnnouncesADifference) {
  Reachability r(std::make_unique<ManualReachabilitySource>(0));
  std::vector<ReachabilityFlags> heard;
  auto token = r.addObserver([&](ReachabilityFlags f) { heard.push_back(f); });
  r.setSource(std::make_unique<ManualReachabilitySource>(ReachabilityReachable));
  EXPECT_TRUE(r.isReachable());  // read at once
  EXPECT_TRUE(heard.empty());
  ASSERT_TRUE(spinUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, std::vector<ReachabilityFlags>{ReachabilityReachable});
  r.setSource(std::make_unique<ManualReachabilitySource>(ReachabilityReachable));
  spinBriefly();
  EXPECT_EQ(heard.size(), 1u);
}

TEST(Reachability, TokensAndQueuedReportsOutliveTheInstance) {
  ReachabilityObserverToken token;
  ManualReachabilitySource* source = nullptr;
  bool called = false;
  {
    auto owned = std::make_unique<ManualReachabilitySource>(0);
    source = owned.get();
    Reachability r(std::move(owned));
    token = r.addObserver([&](ReachabilityFlags) { called = true; });
    source->setFlags(ReachabilityReachable);  // queued, then the instance goes
  }
  spinBriefly();
  EXPECT_FALSE(called);
  EXPECT_FALSE(token.isActive());
  token.reset();
}

TEST(Reachability, SystemSourceAnswersConsistently) {
  Reachability& shared = Reachability::sharedReachability();
  EXPECT_EQ(&shared, &Reachability::sharedReachability());
  ASSERT_NE(shared.source(), nullptr);
  EXPECT_EQ(shared.isReachable(), reachabilityIsReachable(shared.flags()));
  EXPECT_EQ(shared.flags(), shared.source()->currentFlags());
  // Only the bits a Linux source can know about.
  EXPECT_EQ(shared.flags() & ~(ReachabilityReachable | ReachabilityConnectionRequired | ReachabilityInterventionRequired), 0u);
}
