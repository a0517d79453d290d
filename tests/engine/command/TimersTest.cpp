// Engine timers on a real context, driven by hand-made ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/ContentFixture.h"
#include "tests/engine/support/TimerFakes.h"

namespace {

// The slot keeps a pointer to this record and reads it at each firing, so a test can change result
// between ticks. The record lives on the test's stack and must outlast the last tick.
struct Firing {
  int* count;
  int32_t result;
};

// Counts before it returns, so a firing that reports a failure is counted as well.
int32_t count_firing(void* argument) {
  auto* f = static_cast<Firing*>(argument);
  ++*f->count;
  return f->result;
}

// The stop callback receives a code and no user pointer, so the codes are collected here and SetUp
// empties the list for each test.
std::vector<int32_t> stop_codes;
void on_stop(int32_t code) { stop_codes.push_back(code); }

// Installs a viewer with one document and one current item in the context, which is what a timer
// needs to start and a tick needs to run. All three records belong to the fixture, so the former
// viewer goes back before the base class tears the context down.
class TimersTest : public zktest::ContentObjectTest {
 public:  // the gate table reaches the records
  void SetUp() override {
    ContentObjectTest::SetUp();
    stop_codes.clear();
    viewer_.type = 2;
    viewer_.document = &document_;
    viewer_.stop_callback = on_stop;
    items_[0] = &item_;
    item_.image_header = &header_;
    document_.items = items_;
    document_.item_count = 1;
    document_.current_index = 0;
    saved_viewer_ = ctx()->globals->viewer;
    ctx()->globals->viewer = &viewer_;
  }
  void TearDown() override {
    // The slots may still point at locals of the finished test, so they are emptied before
    // anything else is taken apart.
    cmd_timers_reset(ctx());
    ctx()->globals->viewer = saved_viewer_;
    ContentObjectTest::TearDown();
  }
  // Returns the slot number, counted from 1, or 0xFFFF when the start is refused.
  uint16_t start(uint32_t ms, uint16_t repeat, Firing* f) {
    return cmd_timer_start_in(ctx(), ms, repeat, f, count_firing);
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) cmd_timer_tick_in(ctx());
  }
  // Slot numbers count from 1 and the table from 0. Passing 0 or the 0xFFFF of a refused start
  // would index outside the table.
  EngineTimerSlot& slot(uint16_t n) { return ctx()->timers[n - 1]; }

  ViewerRecord viewer_{};
  DocumentRecord document_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
  SectionImageHeader header_{};
  ViewerRecord* saved_viewer_ = nullptr;
};

// The result is the nearest whole number of ticks, with halves going up: 120 / 50 = 2.4 gives 2,
// 125 / 50 = 2.5 gives 3, and 24 ms at 50 gives 0.
TEST_F(TimersTest, MillisecondsRoundToTicksOfThePeriod) {
  struct Case {
    uint32_t ms;
    uint16_t period;
    uint16_t ticks;
  } cases[] = {
      {120, 50, 2}, {125, 50, 3}, {0, 50, 0}, {24, 50, 0}, {25, 50, 1}, {100, 30, 3},
      {0xFFFFFFFF, 1, 0xFFFF},  // clamped, no wrap
      {100, 0, 2},              // a period of 0 reads as the default
  };
  for (const Case& c : cases)
    EXPECT_EQ(cmd_timer_ticks_for(c.ms, c.period), c.ticks) << c.ms << " ms at " << c.period;

  EXPECT_EQ(cmd_doc_tick_period(&document_), 50);
  // A period of 0 is refused here and the former 50 stays in force.
  EXPECT_EQ(cmd_doc_tick_period_set(&document_, 0), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_doc_tick_period(&document_), 50);
  EXPECT_EQ(cmd_doc_tick_period_set(&document_, 20), ZK_OK);
  int count = 0;
  Firing f{&count, 0};
  // With a period of 20 the same 100 ms become 5 ticks. The repeat count 0xFFFF means no end.
  uint16_t s = start(100, 0xFFFF, &f);
  EXPECT_EQ(slot(s).interval, 5);
  // 45 / 20 = 2.25 rounds to 2 ticks. A running timer takes the new interval at once.
  EXPECT_EQ(cmd_timer_set_interval_in(ctx(), s, 45), 0);
  EXPECT_EQ(slot(s).interval, 2);
}

// Ten ticks at an interval of 2 leave room for 5 firings. A repeat of 3 is used up at tick 6, and
// a repeat of 0 behaves like 1.
TEST_F(TimersTest, RepeatCountsDecideHowOftenASlotFires) {
  struct Case {
    uint16_t repeat;
    int ticks;
    int fired;
    uint16_t state;
  } cases[] = {
      {1, 10, 1, ZK_TIMER_FINISHED},
      {0, 10, 1, ZK_TIMER_FINISHED},
      {3, 10, 3, ZK_TIMER_FINISHED},
      {0xFFFF, 10, 5, ZK_TIMER_RUNNING},
  };
  for (const Case& c : cases) {
    int count = 0;
    Firing f{&count, 0};
    uint16_t s = start(100, c.repeat, &f);  // every 2 ticks
    // Each round stops its slot at the end, so the next round gets slot 1 again.
    ASSERT_EQ(s, 1);
    ticks(1);
    EXPECT_EQ(count, 0) << "fired before its interval";
    // One tick has already been spent, so the total comes to c.ticks.
    ticks(c.ticks - 1);
    EXPECT_EQ(count, c.fired) << "repeat " << c.repeat;
    EXPECT_EQ(slot(s).state, c.state);
    // A finished slot keeps its place and interval until it is stopped.
    if (c.state == ZK_TIMER_FINISHED) {
      // 1000 ms would be 20 ticks. The call reports success, yet a finished slot keeps its 2.
      EXPECT_EQ(cmd_timer_set_interval_in(ctx(), s, 1000), 0);
      EXPECT_EQ(slot(s).interval, 2);
      // A finished slot still counts as running, so it also keeps the host tick alive until it is
      // stopped.
      EXPECT_EQ(ctx()->timers_running, 1);
    }
    EXPECT_EQ(cmd_timer_stop_in(ctx(), s), 0);
  }
}

TEST_F(TimersTest, TheHostTickRunsFromTheFirstStartToTheLastStop) {
  int count = 0;
  Firing f{&count, 0};
  // The id the fake host hands out. It has to turn up in tick_id and later in the stop call.
  zktest::tick_id_given = 7;
  uint16_t a = start(50, 0xFFFF, &f);
  uint16_t b = start(50, 0xFFFF, &f);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // All slots of a context share one host tick, so the second start does not ask for another.
  EXPECT_EQ(zktest::tick_starts, 1);
  EXPECT_EQ(zktest::last_tick_context, ctx());
  EXPECT_EQ(ctx()->tick_id, 7u);
  EXPECT_EQ(ctx()->timers_running, 2);

  EXPECT_EQ(cmd_timer_stop_in(ctx(), a), 0);
  EXPECT_EQ(zktest::tick_stops, 0);
  // Stopping a free slot touches nothing.
  EXPECT_EQ(cmd_timer_stop_in(ctx(), a), 0);
  // If the second stop had counted down again, the total would be 0 and the host tick would end
  // while b still runs.
  EXPECT_EQ(ctx()->timers_running, 1);
  // The freed slot is taken again first.
  EXPECT_EQ(start(50, 0xFFFF, &f), a);
  EXPECT_EQ(zktest::tick_starts, 1);
  EXPECT_EQ(cmd_timer_stop_in(ctx(), a), 0);
  EXPECT_EQ(cmd_timer_stop_in(ctx(), b), 0);
  EXPECT_EQ(zktest::tick_stops, 1);
  EXPECT_EQ(zktest::last_stopped_id, 7u);
  // An id of 0 stands for no host tick.
  EXPECT_EQ(ctx()->tick_id, 0u);
  EXPECT_EQ(ctx()->timers_running, 0);

  // Reset stops a running tick and frees every slot.
  start(50, 1, &f);
  start(50, 1, &f);
  // The first of these two starts found no timer running and so asked the host again, which makes
  // two requests in all.
  EXPECT_EQ(zktest::tick_starts, 2);
  EXPECT_EQ(cmd_timers_reset(ctx()), 0);
  EXPECT_EQ(zktest::tick_stops, 2);
  EXPECT_EQ(ctx()->timers_running, 0);
  for (const EngineTimerSlot& s : ctx()->timers) EXPECT_EQ(s.state, ZK_TIMER_FREE);
}

// Ten starts fill slots 1 to 10 in order. The next one gets 0xFFFF, and neither the running count
// nor the host tick changes.
TEST_F(TimersTest, AnEleventhTimerIsRefusedAndChangesNothing) {
  int count = 0;
  Firing f{&count, 0};
  for (uint16_t i = 1; i <= 10; ++i) EXPECT_EQ(start(50, 0xFFFF, &f), i);
  EngineTimerSlot before[kZkTimerSlots];
  std::copy(std::begin(ctx()->timers), std::end(ctx()->timers), before);
  EXPECT_EQ(start(50, 0xFFFF, &f), 0xFFFF);
  EXPECT_EQ(ctx()->timers_running, 10);
  EXPECT_EQ(zktest::tick_starts, 1);
  for (int i = 0; i < kZkTimerSlots; ++i) EXPECT_EQ(ctx()->timers[i].argument, before[i].argument);
}

TEST_F(TimersTest, SlotsOutsideTheTableAndContextsWithoutADocumentAreRefused) {
  int count = 0;
  Firing f{&count, 0};
  // 0 and 11 lie just outside the valid 1 to 10. 0xFFFF is what a refused start returns, so
  // passing that on yields an error and not some slot.
  for (uint16_t bad : {uint16_t{0}, uint16_t{11}, uint16_t{0xFFFF}}) {
    EXPECT_EQ(cmd_timer_stop_in(ctx(), bad), ZK_ERR_GENERAL);
    EXPECT_EQ(cmd_timer_pause_in(ctx(), bad), ZK_ERR_GENERAL);
    EXPECT_EQ(cmd_timer_resume_in(ctx(), bad), ZK_ERR_GENERAL);
    EXPECT_EQ(cmd_timer_set_interval_in(ctx(), bad, 50), ZK_ERR_GENERAL);
  }
  // Start returns an unsigned slot number, so it reports refusal as 0xFFFF where the other calls
  // return an error code.
  EXPECT_EQ(cmd_timer_start_in(nullptr, 50, 1, &f, count_firing), 0xFFFF);
  EXPECT_EQ(cmd_timer_stop_in(nullptr, 1), ZK_ERR_GENERAL);
  viewer_.document = nullptr;
  EXPECT_EQ(start(50, 1, &f), 0xFFFF);
  // Slot 1 is inside the table, but an interval is counted in ticks of the document's period and
  // there is no document to ask.
  EXPECT_EQ(cmd_timer_set_interval_in(ctx(), 1, 50), ZK_ERR_GENERAL);
  ctx()->globals->viewer = nullptr;
  EXPECT_EQ(start(50, 1, &f), 0xFFFF);
  EXPECT_EQ(zktest::tick_starts, 0);
  cmd_timer_tick_in(ctx());  // no viewer: nothing happens
  cmd_timer_tick_in(nullptr);
  ctx()->globals->viewer = &viewer_;
}

TEST_F(TimersTest, APausedSlotHoldsItsCountUntilResumed) {
  int count = 0;
  Firing f{&count, 0};
  uint16_t s = start(150, 0xFFFF, &f);  // 3 ticks
  ticks(2);
  EXPECT_EQ(cmd_timer_pause_in(ctx(), s), 0);
  EXPECT_EQ(slot(s).state, ZK_TIMER_PAUSED);
  ticks(5);
  EXPECT_EQ(count, 0);
  // The two ticks from before the pause are kept and the five during it are not counted, so one
  // tick after resuming completes the 3.
  EXPECT_EQ(slot(s).counter, 2);
  EXPECT_EQ(cmd_timer_pause_in(ctx(), s), 0);  // already paused: left alone
  EXPECT_EQ(cmd_timer_resume_in(ctx(), s), 0);
  EXPECT_EQ(slot(s).state, ZK_TIMER_RUNNING);
  ticks(1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(cmd_timer_resume_in(ctx(), s), 0);  // running: left alone
  EXPECT_EQ(slot(s).state, ZK_TIMER_RUNNING);
  // A new interval restarts the count.
  ticks(2);
  // The counter stood at 2 of 3. Without the restart it would already have reached the new
  // interval of 2, and the slot would fire a tick early.
  EXPECT_EQ(cmd_timer_set_interval_in(ctx(), s, 100), 0);
  EXPECT_EQ(slot(s).counter, 0);
  ticks(2);
  EXPECT_EQ(count, 2);
  // A free slot is neither paused nor resumed.
  EXPECT_EQ(cmd_timer_pause_in(ctx(), 5), 0);
  EXPECT_EQ(slot(5).state, ZK_TIMER_FREE);
}

TEST_F(TimersTest, TheTickWaitsWhileTheViewerCannotRun) {
  int count = 0;
  Firing f{&count, 0};
  start(50, 0xFFFF, &f);
  // Each gate sets one condition that holds the tick back and then undoes it. The lambdas capture
  // nothing, so they convert to plain function pointers and get the fixture as an argument.
  struct Gate {
    const char* name;
    void (*close)(TimersTest*);
    void (*open)(TimersTest*);
  } gates[] = {
      {"stop request", [](TimersTest* t) { t->viewer_.stop_request = 1; },
       [](TimersTest* t) { t->viewer_.stop_request = 0; t->viewer_.abort_flag = 0; t->viewer_.abort_status = 0; }},
      {"last result", [](TimersTest* t) { t->viewer_.last_result = -255; },
       [](TimersTest* t) { t->viewer_.last_result = 0; }},
      {"halted", [](TimersTest* t) { t->viewer_.status_word = 1; }, [](TimersTest* t) { t->viewer_.status_word = 0; }},
      {"suspended", [](TimersTest* t) { t->document_.suspended = 1; },
       [](TimersTest* t) { t->document_.suspended = 0; }},
      {"no item", [](TimersTest* t) { t->document_.current_index = -1; },
       [](TimersTest* t) { t->document_.current_index = 0; }},
      {"no document", [](TimersTest* t) { t->viewer_.document = nullptr; },
       [](TimersTest* t) { t->viewer_.document = &t->document_; }},
  };
  for (const Gate& g : gates) {
    g.close(this);
    // A planted error shows that a tick clears the error word even when it runs no timers.
    ctx()->globals->last_error = -17;
    ticks(3);
    EXPECT_EQ(count, 0) << g.name;
    EXPECT_EQ(slot(1).counter, 0) << g.name;
    EXPECT_EQ(ctx()->globals->last_error, 0) << g.name;
    g.open(this);
  }
  // One firing and no more: ticks spent behind a closed gate are not made up later.
  ticks(1);
  EXPECT_EQ(count, 1);
}

TEST_F(TimersTest, FailingCallbacksFollowTheItemsFailurePolicy) {
  int a_count = 0, b_count = 0;
  // The failing timer must be started first. It then sits in the lower slot, and b's count tells
  // whether the tick went on after the failure.
  Firing a{&a_count, -255}, b{&b_count, 0};

  // Without flags the failure is ignored and later slots still run.
  header_.flags = 0;
  start(50, 0xFFFF, &a);
  start(50, 0xFFFF, &b);
  ticks(2);
  EXPECT_EQ(a_count, 2);
  EXPECT_EQ(b_count, 2);
  // The counter of a failing slot starts over as it does after a success.
  EXPECT_EQ(slot(1).counter, 0);

  // Without a flag record the tick ends at the failing slot.
  item_.image_header = nullptr;
  ticks(1);
  EXPECT_EQ(a_count, 3);
  EXPECT_EQ(b_count, 2);
  item_.image_header = &header_;

  // -249 is no failure while the item's resources failed.
  header_.flags = 8;
  // The slot holds a pointer to a, so the new result counts from the next firing without a
  // restart.
  a.result = ZK_ERR_DECODE;
  item_.resource_failure = 1;
  ticks(1);
  EXPECT_EQ(b_count, 3);
  EXPECT_EQ(viewer_.status_word, 0);

  // Otherwise bit 3 halts everything.
  item_.resource_failure = 0;
  ctx()->globals->last_error = 0;
  ticks(1);
  EXPECT_EQ(a_count, 5);
  EXPECT_EQ(b_count, 3);
  EXPECT_EQ(viewer_.status_word, 1);
  // The stop callback runs once and is given 0, not the result of the failing timer.
  EXPECT_EQ(stop_codes, std::vector<int32_t>{0});
  EXPECT_EQ(ctx()->timers_running, 0);
  EXPECT_EQ(zktest::tick_stops, 1);
  for (const EngineTimerSlot& s : ctx()->timers) EXPECT_EQ(s.state, ZK_TIMER_FREE);
  // The halted viewer refuses commands at the control entry.
  auto* record = static_cast<ContentObjectRecord*>(object_->record);
  // The control entry finds the viewer through the object's record. It is taken out again below
  // because the viewer belongs to the fixture.
  record->viewer = &viewer_;
  EXPECT_EQ(cmd_control(object_, CMD_QUERY_STATE, nullptr, nullptr, nullptr), ZK_ERR_REFUSED);
  record->viewer = nullptr;
}

// Takes a pointer to the slot number, since the number is known only once the start has returned.
// It uses the served form, so an object must be served when it fires.
int32_t stop_self(void* argument) {
  auto* slot = static_cast<uint16_t*>(argument);
  return cmd_timer_stop(*slot);
}

TEST_F(TimersTest, TheServedFormsWorkOnTheServedObjectsContext) {
  EngineGlobalState* root = cmd_global_state();
  // The root state outlives this test, so the object served before is put back at the end.
  void* saved = root->served_object;
  root->served_object = object_;
  int count = 0;
  Firing f{&count, 0};
  uint16_t s = cmd_timer_start(50, 0xFFFF, &f, count_firing);
  ASSERT_EQ(s, 1);
  EXPECT_EQ(cmd_timer_pause(s), 0);
  EXPECT_EQ(slot(s).state, ZK_TIMER_PAUSED);
  EXPECT_EQ(cmd_timer_resume(s), 0);
  // 100 ms make 2 ticks, and the two ticks below give the one firing.
  EXPECT_EQ(cmd_timer_set_interval(s, 100), 0);
  cmd_timer_tick();
  cmd_timer_tick();
  EXPECT_EQ(count, 1);

  // A callback that stops its own slot ends the host tick cleanly.
  static uint16_t own = 0;
  own = cmd_timer_start(50, 0xFFFF, &own, stop_self);
  ASSERT_EQ(own, 2);
  // With s gone, the self-stopping timer is the last one, so its own stop inside the tick brings
  // the count to 0 and ends the host tick.
  EXPECT_EQ(cmd_timer_stop(s), 0);
  cmd_timer_tick();
  EXPECT_EQ(ctx()->timers_running, 0);
  EXPECT_EQ(slot(own).state, ZK_TIMER_FREE);
  EXPECT_EQ(zktest::tick_stops, 1);

  // Clear frees the slots without asking the host.
  cmd_timer_start(50, 1, &f, count_firing);
  EXPECT_EQ(cmd_timers_clear(), 0);
  EXPECT_EQ(ctx()->timers_running, 0);
  EXPECT_EQ(slot(1).state, ZK_TIMER_FREE);
  // The start above had asked for a new host tick, yet the number of stops stays at 1.
  EXPECT_EQ(zktest::tick_stops, 1);

  root->served_object = nullptr;
  EXPECT_EQ(cmd_timer_start(50, 1, &f, count_firing), 0xFFFF);
  EXPECT_EQ(cmd_timer_stop(1), ZK_ERR_GENERAL);
  cmd_timer_tick();
  root->served_object = saved;
}

}  // namespace

namespace {

// Slots, running count and host tick belong to a context: both contexts hand out slot 1, and each
// asks the host for a tick of its own.
TEST_F(TimersTest, EachContextTicksOnlyItsOwnSlots) {
  ContentCreateOut out{};
  ASSERT_EQ(cmd_control(nullptr, CMD_CONTENT_CREATE, nullptr, &out, nullptr), 0);
  ZkEngineContext* other = out.object->context;
  ViewerRecord other_viewer{};
  other_viewer.type = 2;
  other_viewer.document = &document_;
  other->globals->viewer = &other_viewer;
  for (const EngineTimerSlot& s : other->timers) EXPECT_EQ(s.state, ZK_TIMER_FREE);

  int mine = 0, theirs = 0;
  Firing a{&mine, 0}, b{&theirs, 0};
  EXPECT_EQ(start(50, 0xFFFF, &a), 1);
  EXPECT_EQ(cmd_timer_start_in(other, 50, 0xFFFF, &b, count_firing), 1);
  EXPECT_EQ(zktest::tick_starts, 2);
  ticks(3);
  cmd_timer_tick_in(other);
  EXPECT_EQ(mine, 3);
  EXPECT_EQ(theirs, 1);
  EXPECT_EQ(cmd_timer_stop_in(other, 1), 0);
  EXPECT_EQ(zktest::last_tick_context, other);
  EXPECT_EQ(ctx()->timers_running, 1);

  // The viewer is a local of this test, so it is taken out before the context is closed.
  other->globals->viewer = nullptr;
  cmd_control(out.object, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
}

}  // namespace
