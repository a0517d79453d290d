// The control entry: engine start and shutdown, content objects and their
// contexts, the refusals, the dispatch and the memory-fault mapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CommandFakes.h"
#include "tests/engine/support/ComposeFakes.h"

namespace {

// What one content object adds to the root's used figure is handle, record and pool block. The
// block is kLarge for types 0, 2, 4 and 5 and kSmall (4 MiB) for types 1 and 3.
constexpr uint32_t kHandle = sizeof(EngineContentObject);
constexpr uint32_t kRecord = sizeof(ContentObjectRecord);
constexpr uint32_t kLarge = 12347928;
constexpr uint32_t kSmall = 4194304;

// The platform allocator of the root, counting and failing on demand.
int allocs = 0, frees = 0;
int fail_in = -1;  // the allocation that many calls from now fails
// fail_in counts down one per call: with 3, three allocations succeed, the fourth returns null and
// the counter falls back to -1, so one setting gives one failure. The failed call is not added to
// allocs, which keeps allocs and frees comparable.
void* counting_alloc(size_t size) {
  if (fail_in == 0) {
    fail_in = -1;
    return nullptr;
  }
  if (fail_in > 0) --fail_in;
  ++allocs;
  return std::malloc(size);
}
// A free of null would count too, so the balance in TearDown also holds the engine to one free for
// each block it was given.
void counting_free(void* pointer) {
  ++frees;
  std::free(pointer);
}

struct Completion {
  int32_t command, result;
  void *argument, *out, *second;
};
std::vector<Completion> completions;
// Heard only from objects whose record has completion set to it; create() leaves that to the test.
void on_completion(int32_t command, int32_t result, void* argument, void* out, void* second) {
  completions.push_back({command, result, argument, out, second});
}

int32_t send(EngineContentObject* object, uint16_t command, void* argument = nullptr, void* out = nullptr,
             void* second = nullptr) {
  return cmd_control(object, command, argument, out, second);
}

// A started engine with the counting allocator; shut down at the end.
class ControlTest : public testing::Test {
 protected:
  // The fakes are reset before the engine starts. The root exists only after the start, so its
  // callbacks are swapped afterwards and the counters see nothing the start itself allocated. No
  // content may be created before the swap.
  void SetUp() override {
    zktest::reset_command_fakes();
    zktest::reset_fakes();
    completions.clear();
    allocs = frees = 0;
    fail_in = -1;
    // An engine left running by an earlier test would make the start below answer -15.
    ASSERT_EQ(cmd_global_state(), nullptr);
    ASSERT_EQ(send(nullptr, CMD_ENGINE_START), 0);
    root()->alloc_cb = counting_alloc;
    root()->free_cb = counting_free;
  }
  // Some tests shut the engine down themselves, hence the check. The counts are compared last,
  // after everything the root handed out has had its chance to come back.
  void TearDown() override {
    if (cmd_global_state()) send(nullptr, CMD_ENGINE_SHUTDOWN);
    EXPECT_EQ(cmd_global_state(), nullptr);
    EXPECT_EQ(allocs, frees);
  }
  EngineGlobalState* root() { return cmd_global_state(); }
  // A failed creation is reported but does not stop the test: out starts zeroed, so the caller
  // then gets null. Tests about refusals send the command themselves instead.
  EngineContentObject* create(uint16_t type = 0) {
    ContentCreateRequest request{type};
    ContentCreateOut out{};
    EXPECT_EQ(send(nullptr, CMD_CONTENT_CREATE, &request, &out), 0);
    return out.object;
  }
  ContentObjectRecord* record(EngineContentObject* object) {
    return static_cast<ContentObjectRecord*>(object->record);
  }
};

TEST_F(ControlTest, ContentLifecycleAccountsEveryByte) {
  EXPECT_EQ(send(nullptr, CMD_ENGINE_START), -15);  // already started, nothing changes
  ContentCreateOut out{};
  // A null request is accepted and creates type 0, as the creation_type check below shows; a null
  // out is not (see CreationRefusals).
  ASSERT_EQ(send(nullptr, CMD_CONTENT_CREATE, nullptr, &out), 0);
  EngineContentObject* object = out.object;
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(out.host_value, &zktest::host_object);
  EXPECT_EQ(object->creation_type, 0);
  EXPECT_EQ(object->third, nullptr);
  ContentObjectRecord* r = record(object);
  EXPECT_EQ(r->kind, 0);
  EXPECT_EQ(r->option_byte, 1);
  EXPECT_EQ(r->paging_word, 1);
  EXPECT_EQ(r->busy_word, 0);
  EXPECT_EQ(r->viewer, nullptr);
  // The context record is an allocation of its own (the fourth-call failure in the out-of-memory
  // test counts it), yet it has no term of its own in this sum.
  EXPECT_EQ(root()->used, kHandle + kRecord + kLarge);
  EXPECT_EQ(root()->served_object, nullptr);  // command 0 leaves it cleared
  EXPECT_EQ(zktest::host_starts, 1);

  // The context's pool is usable and bound to the root.
  ZkMemPool* pool = &object->context->globals->pool;
  // The parent link is what lets a full pool draw further chunks from the root and have them
  // charged there.
  EXPECT_EQ(pool->parent, root());
  // This block is never freed by the test: the close has to give back the pool as a whole for used
  // to reach 0 below.
  void* block = eng_pool_alloc(pool, 1000);
  ASSERT_NE(block, nullptr);

  EngineContentObject* small = create(1);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->creation_type, 1);
  // Two handles and two records, plus 12347928 + 4194304 = 16542232 bytes of pool blocks.
  EXPECT_EQ(root()->used, 2 * (kHandle + kRecord) + kLarge + kSmall);

  EXPECT_EQ(send(object, CMD_CONTENT_CLOSE), 0);
  EXPECT_EQ(send(small, CMD_CONTENT_CLOSE), 0);
  EXPECT_EQ(root()->used, 0u);
  EXPECT_EQ(root()->served_object, nullptr);
  EXPECT_EQ(zktest::host_stops, 2);
  EXPECT_EQ(send(nullptr, CMD_ENGINE_SHUTDOWN), 0);  // nothing registered
}

TEST_F(ControlTest, ExtraChunksOfAContextAreReturnedAtClose) {
  EngineContentObject* object = create(1);
  ASSERT_NE(object, nullptr);
  ZkMemPool* pool = &object->context->globals->pool;
  // More than the 4 MiB block holds: the pool draws a chunk from the root.
  for (int i = 0; i < 6; ++i) ASSERT_NE(eng_pool_alloc(pool, 1u << 20), nullptr) << i;
  // Six blocks of 1 MiB are 6291456 bytes against a first block of 4194304, so at least one more
  // chunk must be charged. Its size is left open; only the return to 0 after the close is exact.
  EXPECT_GT(root()->used, kHandle + kRecord + kSmall);
  EXPECT_EQ(send(object, CMD_CONTENT_CLOSE), 0);
  EXPECT_EQ(root()->used, 0u);
}

TEST_F(ControlTest, CreationRefusals) {
  ContentCreateOut out{};
  // Without an out there is nowhere to put the object, so this is -1, an argument error, and not
  // the -3 of a refused type.
  EXPECT_EQ(send(nullptr, CMD_CONTENT_CREATE, nullptr, nullptr), -1);
  // Types 3 and 4 do have a pool size (see PoolSizeByTypeWithinTheBudget), so it is the creation
  // command that turns them away, not the size lookup.
  for (uint16_t type : {3, 4}) {
    ContentCreateRequest request{type};
    EXPECT_EQ(send(nullptr, CMD_CONTENT_CREATE, &request, &out), -3) << type;
  }
  EXPECT_EQ(allocs, 0);  // refused before anything is allocated
  // Type 6 passes that first check and is refused later, with the handle and the record already
  // taken; its pool size is 0. Hence the same -3, but two allocations to undo.
  ContentCreateRequest six{6};
  EXPECT_EQ(send(nullptr, CMD_CONTENT_CREATE, &six, &out), -3);
  EXPECT_EQ(allocs, 2);  // handle and record, both released
  EXPECT_EQ(frees, 2);
  EXPECT_EQ(out.object, nullptr);
  EXPECT_EQ(root()->used, 0u);
}

TEST_F(ControlTest, CreationOutOfMemoryIsMinus15AndKeepsNothing) {
  ContentCreateOut out{};
  for (int step : {0, 1}) {  // the handle, then the record
    // 0 fails the very next allocation, 1 lets the handle through and fails the record. In the
    // second case the handle has to be given back for used to be 0.
    fail_in = step;
    EXPECT_EQ(send(nullptr, CMD_CONTENT_CREATE, nullptr, &out), -15) << step;
    EXPECT_EQ(out.object, nullptr);
    EXPECT_EQ(root()->used, 0u);
    EXPECT_EQ(root()->served_object, nullptr);
  }
  // The engine tables cannot be built: -17 from below becomes -15.
  eng_engine_set_allocator([](size_t) -> void* { return nullptr; }, nullptr);
  EXPECT_EQ(send(nullptr, CMD_CONTENT_CREATE, nullptr, &out), -15);
  // Put back before the next creation, which would otherwise stop at the tables again and never
  // reach the context's block.
  eng_engine_set_allocator(nullptr, nullptr);
  EXPECT_EQ(root()->used, 0u);
  // The context's block cannot be had, or the host cannot start: -3.
  fail_in = 3;  // handle, record, context record, block
  EXPECT_EQ(send(nullptr, CMD_CONTENT_CREATE, nullptr, &out), -3);
  EXPECT_EQ(root()->used, 0u);
  // fail_in is back at -1 after its one failure, so this creation gets all its memory and fails
  // only at the host start, the step with the most to undo.
  zktest::host_start_result = -255;
  EXPECT_EQ(send(nullptr, CMD_CONTENT_CREATE, nullptr, &out), -3);
  EXPECT_EQ(out.object, nullptr);
  EXPECT_EQ(root()->used, 0u);
  EXPECT_EQ(allocs, frees);
}

TEST_F(ControlTest, CommandZeroBeforeTheEngineStarts) {
  // Ends the engine that SetUp started, so command 0 finds no global state. The second shutdown
  // below shows that ending a stopped engine answers 0.
  send(nullptr, CMD_ENGINE_SHUTDOWN);
  ContentCreateOut out{};
  EXPECT_EQ(send(nullptr, CMD_CONTENT_CREATE, nullptr, &out), -3);
  EXPECT_EQ(out.object, nullptr);
  EXPECT_EQ(send(nullptr, CMD_ENGINE_SHUTDOWN), 0);
}

TEST_F(ControlTest, PoolSizeByTypeWithinTheBudget) {
  struct Case {
    uint16_t type;
    uint32_t used;
    uint32_t want;
  };
  // 251658240 bytes. A block fits while used plus its size does not exceed this: at 239310312
  // used, the large block lands exactly on the budget and is granted; one byte more gives 0.
  const uint32_t budget = 0xF000000;
  // In the last case a 32-bit sum of 0xFFFFFFFF and 12347928 would wrap to 12347927 and look well
  // within the budget, so the comparison must not be made on such a sum.
  const Case cases[] = {
      {0, 0, kLarge},          {2, 0, kLarge},          {4, 0, kLarge},
      {5, 0, kLarge},          {1, 0, kSmall},          {3, 0, kSmall},
      {6, 0, 0},               {0xFFFF, 0, 0},          {0, budget - kLarge, kLarge},
      {0, budget - kLarge + 1, 0}, {1, budget - kSmall, kSmall}, {1, budget - kSmall + 1, 0},
      {0, 0xFFFFFFFF, 0},  // no wrap past the budget
  };
  for (const Case& c : cases) {
    // used is written by hand, with no memory behind it; only the arithmetic is under test.
    root()->used = c.used;
    EXPECT_EQ(cmd_pool_size_for_type(c.type), c.want) << c.type << " at " << c.used;
  }
  root()->used = budget - kLarge + 1;
  ContentCreateOut out{};
  EXPECT_EQ(send(nullptr, CMD_CONTENT_CREATE, nullptr, &out), -3);
  // The refusal comes back to the same figure, so whatever the attempt charged for itself was
  // taken off again.
  EXPECT_EQ(root()->used, budget - kLarge + 1);
  root()->used = 0;
}

TEST_F(ControlTest, BusyObjectTellsItsCallbackAndRefuses) {
  EngineContentObject* object = create();
  ContentObjectRecord* r = record(object);
  r->completion = on_completion;
  // Set by hand, as if a command on this object were still running and its callback had sent
  // another one.
  r->busy_word = 1;
  int argument = 0, out = 0, second = 0;
  EXPECT_EQ(send(object, CMD_UPDATE_VIEW, &argument, &out, &second), -2);
  EXPECT_TRUE(zktest::switch_calls.empty());
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0].command, CMD_UPDATE_VIEW);
  EXPECT_EQ(completions[0].result, -2);
  EXPECT_EQ(completions[0].argument, &argument);
  EXPECT_EQ(completions[0].out, &out);
  EXPECT_EQ(completions[0].second, &second);
  // Clearing it here would let a further command in while the first is still at work, so a refusal
  // must leave the mark alone.
  EXPECT_EQ(r->busy_word, 1);  // still the running command's
  // Command 1 is never refused as busy.
  EXPECT_EQ(send(object, CMD_CONTENT_CLOSE), 0);
  EXPECT_EQ(completions.size(), 1u);  // and tells no callback
}

TEST_F(ControlTest, HaltedViewerRefusesAllButCloseKindStatusAndEnd) {
  EngineContentObject* object = create();
  ContentObjectRecord* r = record(object);
  r->completion = on_completion;
  // The viewer lives on the test's stack and the record only borrows it, which is why it is
  // detached before the object is closed at the end.
  ViewerRecord viewer{};
  viewer.type = 2;
  viewer.status_word = 1;
  r->viewer = &viewer;
  r->kind = 1;
  EXPECT_EQ(send(object, CMD_UPDATE_VIEW), -2);
  EXPECT_TRUE(zktest::switch_calls.empty());
  EXPECT_TRUE(completions.empty());  // a halt refusal tells nobody
  // The halt refusal leaves no busy mark behind; otherwise the commands after it would be refused
  // as busy, with the same -2.
  EXPECT_EQ(r->busy_word, 0);
  EXPECT_EQ(send(object, CMD_GET_KIND_STATUS), 0);
  EXPECT_EQ(send(object, CMD_POSITION_AND_CLOSE), 0);
  // Only the two exempt commands arrived; the refused one never reached the switch.
  ASSERT_EQ(zktest::switch_calls.size(), 2u);
  viewer.status_word = 0;
  EXPECT_EQ(send(object, CMD_UPDATE_VIEW), 0);
  // A viewer whose status cannot be read fails the command.
  viewer.type = 1;
  EXPECT_EQ(send(object, CMD_UPDATE_VIEW), -3);
  // Still three: the status is read before the dispatch, so the -254 of the unreadable viewer
  // surfaces as -3 and the switch is not called.
  EXPECT_EQ(zktest::switch_calls.size(), 3u);
  r->viewer = nullptr;
  EXPECT_EQ(send(object, CMD_CONTENT_CLOSE), 0);
}

TEST_F(ControlTest, KindsReachTheirSwitchOrAreRefused) {
  EngineContentObject* object = create();
  ContentObjectRecord* r = record(object);
  struct Case {
    uint8_t kind;
    int32_t want;
    bool switched;
  };
  // Three outcomes: a kind with a switch reaches it, 8 and 10 answer -14, and the other kinds
  // tried answer -2. A new kind needs a row here with the outcome it is meant to have.
  const Case cases[] = {
      {0, 0, true},    {1, 0, true},     {2, 0, true},    {3, 0, true},   {4, 0, true},
      {5, 0, true},    {6, 0, true},     {7, 0, true},    {9, 0, true},   {11, 0, true},
      {13, 0, true},   {15, 0, true},    {8, -14, false}, {10, -14, false}, {12, -2, false},
      {14, -2, false}, {16, -2, false},  {255, -2, false},
  };
  for (const Case& c : cases) {
    // The kind status command passes a halted viewer, but it gets no such exemption from the kind
    // check, so both commands must give the same answer.
    for (uint16_t command : {CMD_GET_KIND_STATUS, CMD_UPDATE_VIEW}) {
      zktest::switch_calls.clear();
      r->kind = c.kind;
      EXPECT_EQ(send(object, command), c.want) << int(c.kind) << " " << command;
      ASSERT_EQ(zktest::switch_calls.size(), c.switched ? 1u : 0u) << int(c.kind);
      if (c.switched) {
        EXPECT_EQ(zktest::switch_calls[0].kind, c.kind);
      }
      // Released after refusals as well as successes; a mark left by one row would make the next
      // fail with -2.
      EXPECT_EQ(r->busy_word, 0);
    }
  }
  // Command 1 to an open kind is refused and keeps the object.
  r->kind = 1;
  // An object has to be ended before it is closed: the same close succeeds below once
  // CMD_POSITION_AND_CLOSE has been sent.
  EXPECT_EQ(send(object, CMD_CONTENT_CLOSE), -2);
  EXPECT_EQ(cmd_object_kind(object), 1);
  EXPECT_EQ(send(object, CMD_POSITION_AND_CLOSE), 0);
  EXPECT_EQ(send(object, CMD_CONTENT_CLOSE), 0);
  EXPECT_EQ(cmd_object_kind(nullptr), 0);
  EXPECT_EQ(send(nullptr, CMD_UPDATE_VIEW), -1);
}

TEST_F(ControlTest, DatabaseBackedContentGoesToItsDispatcher) {
  EngineContentObject* object = create();
  ContentObjectRecord* r = record(object);
  r->mode_word = 1;
  r->kind = 8;  // the dispatcher decides, not the kind
  // An answer no other path here gives, so seeing -7 come back shows that the dispatcher's result
  // is passed on. By its kind alone the command would have got -14.
  zktest::db_result = -7;
  int second = 0;
  EXPECT_EQ(send(object, CMD_UPDATE_VIEW, nullptr, nullptr, &second), -7);
  ASSERT_EQ(zktest::db_calls.size(), 1u);
  EXPECT_EQ(zktest::db_calls[0].command, CMD_UPDATE_VIEW);
  EXPECT_EQ(zktest::db_calls[0].second, &second);
  EXPECT_TRUE(zktest::switch_calls.empty());
  EXPECT_TRUE(zktest::follow_ups.empty());  // only a success is followed up
  // The close goes by the kind again, and an open kind would be refused.
  r->kind = 0;
  EXPECT_EQ(send(object, CMD_CONTENT_CLOSE), 0);  // 1 always goes to the switch
  EXPECT_EQ(zktest::db_calls.size(), 1u);
}

TEST_F(ControlTest, FollowUpRunsAfterSuccessAndReachesTheCallback) {
  EngineContentObject* object = create();
  ContentObjectRecord* r = record(object);
  r->completion = on_completion;
  r->kind = 1;
  // The switch succeeds with 0, so a -99 both in the return value and at the callback can only
  // come from the follow-up, which replaces the result before the callback is told.
  zktest::follow_up_result = -99;
  EXPECT_EQ(send(object, CMD_UPDATE_VIEW), -99);
  ASSERT_EQ(zktest::follow_ups.size(), 1u);
  EXPECT_EQ(zktest::follow_ups[0], CMD_UPDATE_VIEW);
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0].result, -99);
  // With the switch failing, the -3 is returned untouched and the follow-up count stays at one,
  // although -99 is still set.
  zktest::kind_switch = [](const zktest::SwitchCall&) { return -3; };
  EXPECT_EQ(send(object, CMD_UPDATE_VIEW), -3);
  EXPECT_EQ(zktest::follow_ups.size(), 1u);
  zktest::kind_switch = nullptr;
  send(object, CMD_POSITION_AND_CLOSE);
  zktest::follow_up_result = 0;
  send(object, CMD_CONTENT_CLOSE);
}

TEST_F(ControlTest, MemoryFaultsBecomeMinus15AfterTheCallbackHeardTheCause) {
  EngineContentObject* object = create();
  ContentObjectRecord* r = record(object);
  r->completion = on_completion;
  r->kind = 1;
  ZkEngineGlobals* g = object->context->globals;

  // heard is what the callback is given, want what the caller gets back. They differ when a memory
  // fault is found, because the mapping to -15 happens after the callback.
  struct Case {
    const char* what;
    std::function<int32_t(ZkEngineGlobals*)> command;
    int32_t heard, want;
  };
  const Case cases[] = {
      // The pool runs dry: -17 in the error word and a failed request.
      {"exhausted",
       [](ZkEngineGlobals* g) {
         // 16777215 bytes, more than the 12347928 of the object's whole first block. Should the
         // request succeed, the 0 returned fails the case's checks.
         void* p = eng_pool_alloc(&g->pool, 0xFFFFFF);
         if (p) {
           return 0;
         }
         g->last_error = ZK_ERR_NO_MEMORY;
         return int32_t{ZK_ERR_NO_MEMORY};
       },
       -17, -15},
      // A failed request behind another failure code.
      {"failed flag",
       [](ZkEngineGlobals* g) {
         g->pool.failed = 1;
         return int32_t{ZK_ERR_STEP_FAILED};
       },
       -3, -15},
      // The flag alone does not turn a success into a failure...
      {"failed flag, success",
       [](ZkEngineGlobals* g) {
         g->pool.failed = 1;
         return int32_t{ZK_OK};
       },
       0, 0},
      // ...but -17 left in the error word does, whatever the result.
      {"error word, success",
       [](ZkEngineGlobals* g) {
         g->last_error = ZK_ERR_NO_MEMORY;
         return int32_t{ZK_OK};
       },
       0, -15},
      {"other error word",
       [](ZkEngineGlobals* g) {
         g->last_error = ZK_ERR_GENERAL;
         return int32_t{ZK_ERR_GENERAL};
       },
       -255, -255},
  };
  for (const Case& c : cases) {
    completions.clear();
    // Runs inside the command, after the clearing and before the mapping, which is the only point
    // where the cleared state can be seen.
    zktest::kind_switch = [&](const zktest::SwitchCall& call) {
      // What an earlier command left is cleared before this one runs.
      EXPECT_EQ(g->last_error, 0) << c.what;
      EXPECT_EQ(g->pool.failed, 0u) << c.what;
      EXPECT_EQ(call.object, object);
      return c.command(g);
    };
    // Both marks are dirtied before each case. Without the clearing, the case "failed flag,
    // success" would find this -17 in the error word and answer -15 instead of 0.
    g->last_error = ZK_ERR_NO_MEMORY;
    g->pool.failed = 1;
    EXPECT_EQ(send(object, CMD_UPDATE_VIEW), c.want) << c.what;
    ASSERT_EQ(completions.size(), 1u) << c.what;
    EXPECT_EQ(completions[0].result, c.heard) << c.what;
    EXPECT_EQ(g->last_error, 0) << c.what;  // read and cleared
    EXPECT_EQ(r->busy_word, 0);
  }
  // Taken out before the clean-up, or the two sends below would run the last case's command, which
  // answers -255, and the object would stay open.
  zktest::kind_switch = nullptr;
  send(object, CMD_POSITION_AND_CLOSE);
  send(object, CMD_CONTENT_CLOSE);
}

TEST_F(ControlTest, ServedObjectIsSetDuringACommandAndPutBackAfter) {
  EngineContentObject* a = create();
  EngineContentObject* b = create();
  record(a)->kind = 1;
  record(b)->kind = 1;
  EXPECT_EQ(send(a, CMD_UPDATE_VIEW), 0);
  EXPECT_EQ(zktest::switch_calls.back().served, a);
  EXPECT_EQ(root()->served_object, a);  // none was served: the last target stays
  EXPECT_EQ(send(b, CMD_UPDATE_VIEW), 0);
  EXPECT_EQ(zktest::switch_calls.back().served, b);
  // While b's command ran, b was served; afterwards the object served before it, a, is back. The
  // first command had no predecessor to restore, which is why a remained.
  EXPECT_EQ(root()->served_object, a);
  // Refusals and memory faults put it back too.
  record(b)->busy_word = 1;
  EXPECT_EQ(send(b, CMD_UPDATE_VIEW), -2);
  EXPECT_EQ(root()->served_object, a);
  record(b)->busy_word = 0;
  zktest::kind_switch = [&](const zktest::SwitchCall&) {
    // Uses b's own globals: each object has its own error word and pool, and the mapping looks at
    // those of the command's target.
    b->context->globals->last_error = ZK_ERR_NO_MEMORY;
    return int32_t{ZK_ERR_NO_MEMORY};
  };
  EXPECT_EQ(send(b, CMD_UPDATE_VIEW), -15);
  EXPECT_EQ(root()->served_object, a);
  zktest::kind_switch = nullptr;
  // Record commands serve the object only for the call, and the record
  // lives on that object's pool.
  uint32_t a_used = a->context->globals->pool.used;
  uint32_t b_used = b->context->globals->pool.used;
  void* request = cmd_record_new_on(b, REQ_POSITION_ENTRY);
  ASSERT_NE(request, nullptr);
  // A request record begins with its type as a 32-bit word.
  EXPECT_EQ(*static_cast<uint32_t*>(request), uint32_t{REQ_POSITION_ENTRY});
  EXPECT_EQ(root()->served_object, a);
  EXPECT_GT(b->context->globals->pool.used, b_used);
  // a is the served object around this call, so a record wrongly taken from the served object's
  // pool instead of the named one's would show here.
  EXPECT_EQ(a->context->globals->pool.used, a_used);
  EXPECT_EQ(cmd_record_free_on(b, request), 0);
  EXPECT_EQ(root()->served_object, a);
  // The free has to find b's pool again by itself, with a served before and after, and returns
  // exactly what the new record took.
  EXPECT_EQ(b->context->globals->pool.used, b_used);
  EXPECT_EQ(cmd_record_new_on(b, 7), nullptr);  // no such type
  EXPECT_EQ(root()->served_object, a);
  EXPECT_EQ(cmd_record_new_on(nullptr, REQ_POSITION_ENTRY), nullptr);
  for (EngineContentObject* o : {a, b}) {
    send(o, CMD_POSITION_AND_CLOSE);
    EXPECT_EQ(send(o, CMD_CONTENT_CLOSE), 0);
  }
}

TEST_F(ControlTest, ShutdownEndsAndClosesRegisteredContents) {
  EngineContentObject* book = create(0);
  EngineContentObject* panel = create(1);
  EngineContentObject* loose = create(2);  // never registered: the binding closes it
  // The two kinds need different treatment: an open kind is ended with CMD_POSITION_AND_CLOSE and
  // then closed, while kind 0 is only closed.
  record(book)->kind = 1;
  record(panel)->kind = 0;
  root()->open_contents[3] = EngineOpenContent{1, book};
  root()->open_contents[11] = EngineOpenContent{2, panel};
  // A registered entry without an object must be passed over: it adds no call to the list below.
  root()->open_contents[12] = EngineOpenContent{3, nullptr};
  // The shutdown closes only what is registered, so this object has to go first, or its blocks
  // would upset the balance in TearDown.
  EXPECT_EQ(send(loose, CMD_CONTENT_CLOSE), 0);
  zktest::switch_calls.clear();
  // Answers -3 when contents were still registered, against 0 when there were none, but the work
  // is done either way: the calls below were made and the state is gone.
  EXPECT_EQ(send(nullptr, CMD_ENGINE_SHUTDOWN), -3);
  std::vector<std::pair<EngineContentObject*, uint16_t>> seen;
  for (const auto& call : zktest::switch_calls) seen.emplace_back(call.object, call.command);
  // The order is part of the check: slot 3 before slot 11, and the end of a content before its
  // close.
  const std::vector<std::pair<EngineContentObject*, uint16_t>> want = {
      {book, CMD_POSITION_AND_CLOSE}, {book, CMD_CONTENT_CLOSE}, {panel, CMD_CONTENT_CLOSE}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(cmd_global_state(), nullptr);
  // One stop for each context: the loose object closed by hand, then the book and the panel.
  EXPECT_EQ(zktest::host_stops, 3);
  // A new start builds everything anew.
  EXPECT_EQ(send(nullptr, CMD_ENGINE_START), 0);
  // The new root comes with its own callbacks, so the counting ones are set again before anything
  // is created. allocs and frees run on across both engines.
  root()->alloc_cb = counting_alloc;
  root()->free_cb = counting_free;
  EXPECT_EQ(root()->serial_counter, 0u);
  EngineContentObject* again = create();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(send(again, CMD_CONTENT_CLOSE), 0);
}

TEST(OpenNameCheck, PathAndAccessLengths) {
  // The edges of both limits: a path of 3 to 255 units is accepted, 2 and 256 are not; an access
  // string may have up to 16 units, 17 is refused.
  std::vector<uint16_t> two(2, 'a'), three(3, 'a'), max(255, 'a'), over(256, 'a'), far(400, 'a');
  std::vector<uint16_t> key16(16, 'k'), key17(17, 'k');
  // The lengths above do not include this terminator. It has to be added before data() is taken
  // for the table, since push_back may move the buffer.
  for (auto* v : {&two, &three, &max, &over, &far, &key16, &key17}) v->push_back(0);
  struct Case {
    const uint16_t* path;
    const uint16_t* access;
    int32_t want;
  };
  const Case cases[] = {
      {nullptr, nullptr, -1},      {two.data(), nullptr, -1},     {three.data(), nullptr, 0},
      {max.data(), nullptr, 0},    {over.data(), nullptr, -1},    {far.data(), nullptr, -1},
      {three.data(), key16.data(), 0}, {three.data(), key17.data(), -1},
  };
  for (const Case& c : cases) {
    EngineOpenParams request{};
    request.path = c.path;
    request.access = c.access;
    EXPECT_EQ(cmd_open_name_check(&request), c.want);
  }
  EXPECT_EQ(cmd_open_name_check(nullptr), -1);
}

TEST(ViewerStatusWord, ReadsUnderTheViewConvention) {
  ViewerRecord viewer{};
  viewer.type = 3;
  viewer.status_word = 1;
  // Leftovers of an earlier failure, in all three fields; a good read has to clear them, not just
  // fill out.
  viewer.abort_flag = 1;
  viewer.abort_status = -253;
  viewer.last_result = -9;
  int32_t out = 0;
  EXPECT_EQ(cmd_viewer_get_status_word(nullptr, &viewer, &out), 0);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(viewer.abort_flag, 0);
  EXPECT_EQ(viewer.abort_status, 0);
  EXPECT_EQ(viewer.last_result, 0);
  // A null out is an error of the call and is kept in the viewer's last_result, where the success
  // before it had left 0.
  EXPECT_EQ(cmd_viewer_get_status_word(nullptr, &viewer, nullptr), -252);
  EXPECT_EQ(viewer.last_result, -252);
  // Types 2 and 3 can be read, type 1 cannot. A null viewer gets the same -254, so the pointer has
  // to be checked before the type.
  viewer.type = 1;
  EXPECT_EQ(cmd_viewer_get_status_word(nullptr, &viewer, &out), -254);
  EXPECT_EQ(cmd_viewer_get_status_word(nullptr, nullptr, &out), -254);
}

}  // namespace
