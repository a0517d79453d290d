// Result records: their own type space, creation values, both constructors,
// and frees that give back exactly what a record owns.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CommandFakes.h"
#include "tests/engine/support/ContentFixture.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// The content object is served while a test runs.
class ResultRecords : public zktest::ContentObjectTest {
 protected:
  // The constructors without an argument and cmd_result_free find their pool through
  // served_object, so it must be set before a test uses them. It follows the base SetUp, and a
  // null object_ is not installed.
  void SetUp() override {
    ContentObjectTest::SetUp();
    if (object_) cmd_global_state()->served_object = object_;
  }
  // Blocks come zeroed from the pool the records use, so used() counts both, and a block that a
  // record fails to free shows up as a difference.
  void* block(uint32_t size = 24) { return eng_pool_calloc(&ctx()->globals->pool, 1, size); }

};

// Compares raw bytes, so padding between members is checked as well as the members.
bool all_zero(const void* p, size_t n) {
  auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

// Every constructor in both forms; the plain types come out zeroed behind
// their code, and freeing gives their memory back.
TEST_F(ResultRecords, EveryTypeInBothFormsCarriesItsCodeAndFreesCleanly) {
  struct Row {
    uint32_t type;
    std::function<void*()> served;
    std::function<void*(ZkEngineContext*)> given;
    size_t size;  // 0: not a plain zeroed record
  };
// Pastes the number into both constructor names and the struct name, so a new row needs
// cmd_result_new_N in both forms and a type ResultRecordN. The lambdas cast to void pointers to
// give the rows one common signature.
#define ROW(n, plain)                                                                 \
  Row {                                                                               \
    n, [] { return static_cast<void*>(cmd_result_new_##n()); },                       \
        [](ZkEngineContext* c) { return static_cast<void*>(cmd_result_new_##n(c)); }, \
        plain ? sizeof(ResultRecord##n) : 0                                           \
  }
  // The rows marked false start with values or buffers of their own; the test after this one
  // checks them. The numbers left out have no constructor here, and a later test covers how the
  // frees treat them.
  const Row rows[] = {ROW(0, true),   ROW(1, false),  ROW(2, true),  ROW(3, true),   ROW(4, false),
                      ROW(5, true),   ROW(6, true),   ROW(7, true),  ROW(8, true),   ROW(9, true),
                      ROW(10, true),  ROW(11, true),  ROW(12, true), ROW(13, false), ROW(14, true),
                      ROW(15, true),  ROW(16, false), ROW(17, true), ROW(18, true),  ROW(19, true),
                      ROW(20, false), ROW(22, true),  ROW(34, true)};
#undef ROW
  for (const Row& row : rows) {
    for (int form = 0; form < 2; ++form) {
      void* r = form == 0 ? row.served() : row.given(ctx());
      ASSERT_NE(r, nullptr) << row.type;
      // Every record starts with its 32-bit type code. The generic frees receive only a void
      // pointer, so this code is what tells them which members to release.
      EXPECT_EQ(*static_cast<uint32_t*>(r), row.type);
      if (row.size) {
        // Padding after the code is zeroed with the rest.
        EXPECT_TRUE(all_zero(static_cast<uint8_t*>(r) + sizeof(uint32_t), row.size - sizeof(uint32_t)))
            << row.type;
      }
      // Each form is paired with its own free: the served one finds the object by itself, the
      // other is handed it.
      if (form == 0)
        cmd_result_free(r);
      else
        cmd_result_free_on(object_, r);
      // Checked after each round, so a leak is reported against the type and form that caused it.
      EXPECT_EQ(used(), baseline_) << "type " << row.type << " form " << form;
    }
  }
}

TEST_F(ResultRecords, CreationValuesOfTheTypesWithDefaults) {
  auto* r1 = cmd_result_new_1();
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r1->name, nullptr);
  ASSERT_NE(r1->text, nullptr);
  // The counts are in 16-bit characters, hence two bytes for each.
  EXPECT_TRUE(all_zero(r1->name, kResultNameChars * 2));
  EXPECT_TRUE(all_zero(r1->text, kResultTextChars * 2));
  EXPECT_EQ(r1->value, 0);
  EXPECT_EQ(r1->pointer, nullptr);

  auto* r4 = cmd_result_new_4(ctx());
  ASSERT_NE(r4, nullptr);
  EXPECT_EQ(r4->first_size, 10);
  EXPECT_EQ(r4->second_size, 10);
  // The OR is zero only when every operand is zero, so one line checks them all.
  EXPECT_EQ(r4->first_spacing | r4->second_spacing | r4->alignment, 0);
  for (int32_t s : r4->switches) EXPECT_EQ(s, 0);
  EXPECT_EQ(r4->first_colour.red | r4->first_colour.green | r4->first_colour.blue, 0);
  EXPECT_EQ(r4->second_colour.red, 255);
  EXPECT_EQ(r4->second_colour.green, 255);
  EXPECT_EQ(r4->second_colour.blue, 255);
  EXPECT_EQ(r4->third_colour.red, 0);
  EXPECT_EQ(r4->third_colour.green, 0);
  EXPECT_EQ(r4->third_colour.blue, 255);
  EXPECT_EQ(r4->percentage, -1);
  EXPECT_TRUE(all_zero(r4->name, sizeof r4->name));
  EXPECT_EQ(r4->switch_a, 1);
  EXPECT_EQ(r4->switch_b, 1);
  EXPECT_EQ(r4->value_100, 100);
  for (int32_t v : r4->further) EXPECT_EQ(v, 0);

  auto* r13 = cmd_result_new_13();
  ASSERT_NE(r13, nullptr);
  ASSERT_NE(r13->buffer, nullptr);
  EXPECT_EQ(r13->buffer[0], 0);
  // Only the first and last elements are checked, which also touches both ends of the buffer.
  EXPECT_EQ(r13->buffer[kResultLargeBuffer - 1], 0);

  auto* r16 = cmd_result_new_16();
  ASSERT_NE(r16, nullptr);
  EXPECT_EQ(r16->values[0] | r16->values[1], 0);
  EXPECT_EQ(r16->hundred, 100);
  EXPECT_EQ(r16->minus_one, -1);
  EXPECT_EQ(r16->wide_minus_one, -1);

  auto* r20 = cmd_result_new_20(ctx());
  ASSERT_NE(r20, nullptr);
  EXPECT_EQ(r20->first, 16);
  EXPECT_EQ(r20->second, 0);

  for (void* r : {static_cast<void*>(r1), static_cast<void*>(r4), static_cast<void*>(r13),
                  static_cast<void*>(r16), static_cast<void*>(r20)})
    cmd_result_free(r);
}

// The owned members of the table go with the record; members a record
// only borrows stay.
TEST_F(ResultRecords, OwnedMembersAreFreedWithTheRecord) {
  auto* r5 = cmd_result_new_5();
  r5->buffer = block();
  r5->second_buffer = block();
  auto* r9 = cmd_result_new_9();
  // Every slot is filled, so a free that stops short of kResultOwnedBuffers9 leaves used() above
  // the baseline.
  for (uint32_t i = 0; i < kResultOwnedBuffers9; ++i) r9->further[i] = block();
  auto* r10 = cmd_result_new_10();
  r10->buffer = block();
  auto* r14 = cmd_result_new_14();
  r14->buffer = block();
  auto* r18 = cmd_result_new_18();
  r18->buffer = block();
  auto* r6 = cmd_result_new_6();
  r6->buffer = block();
  auto* r7 = cmd_result_new_7();
  // count has to match the slots in the array, as it is the record's only statement of the array's
  // length. This record owns five blocks: itself, the array, two records of type 6 and the buffer
  // of the first. The free has to step over the null slot to reach the last one.
  r7->count = 3;
  r7->records = static_cast<ResultRecord6**>(block(3 * sizeof(void*)));
  r7->records[0] = cmd_result_new_6();
  r7->records[0]->buffer = block();
  r7->records[2] = cmd_result_new_6();  // slot 1 stays null
  // The standalone r6 is in the list because r7 owns only the records stored in its own array.
  for (void* r :
       {static_cast<void*>(r5), static_cast<void*>(r9), static_cast<void*>(r10), static_cast<void*>(r14),
        static_cast<void*>(r18), static_cast<void*>(r6), static_cast<void*>(r7)})
    cmd_result_free_on(object_, r);
  EXPECT_EQ(used(), baseline_);

  // Types 3 and 22 borrow their pointers: the user frees them.
  void* key = block();
  void* name = block();
  // Taken after the two blocks and before the two records, so equality afterwards means that both
  // records went and both blocks stayed.
  uint32_t with_borrowed = used();
  auto* r3 = cmd_result_new_3();
  r3->pointer = key;
  auto* r22 = cmd_result_new_22(ctx());
  r22->name = static_cast<uint16_t*>(name);
  r22->buffer = key;
  cmd_result_free(r3);
  cmd_result_free(r22);
  EXPECT_EQ(used(), with_borrowed);
  eng_pool_free(&ctx()->globals->pool, key);
  eng_pool_free(&ctx()->globals->pool, name);

  // The direct forms of 6 and 7, and null records.
  auto* d6 = cmd_result_new_6();
  d6->buffer = block();
  cmd_result_free_6(object_, d6);
  // A fresh type 7 has count 0 and no array, so this is the empty case.
  auto* d7 = cmd_result_new_7();
  cmd_result_free_7(object_, d7);
  cmd_result_free_6(object_, nullptr);
  cmd_result_free_7(object_, nullptr);
  cmd_result_free(nullptr);
  cmd_result_free_on(object_, nullptr);
}

// Codes above 34, 21 and 23 to 33 are not this family's to free.
TEST_F(ResultRecords, FreeLeavesForeignAndReservedCodesAlone) {
  for (uint32_t type : {21u, 23u, 27u, 33u, 35u, 40u, 0xFFFFFFFFu}) {
    auto* r = static_cast<uint32_t*>(block(16));
    r[0] = type;
    // A pattern in the word behind the code would reveal a free that writes into the block without
    // releasing it.
    r[1] = 0x5A5A5A5A;
    uint32_t before = used();
    // Neither call may release the block, which is why it can be read again below and is freed
    // directly through the pool.
    cmd_result_free_on(object_, r);
    cmd_result_free(r);
    EXPECT_EQ(used(), before) << type;
    EXPECT_EQ(r[0], type);
    EXPECT_EQ(r[1], 0x5A5A5A5Au);
    eng_pool_free(&ctx()->globals->pool, r);
  }
}

TEST_F(ResultRecords, WithoutAServedObjectNothingIsMadeOrFreed) {
  // Made while an object is still served, with a buffer attached, so a wrongful free of either
  // block would change used().
  auto* kept = cmd_result_new_5();
  kept->buffer = block();
  uint32_t before = used();
  cmd_global_state()->served_object = nullptr;
  EXPECT_EQ(cmd_result_new_0(), nullptr);
  EXPECT_EQ(cmd_result_new_1(), nullptr);
  EXPECT_EQ(cmd_result_new_13(), nullptr);
  EXPECT_EQ(cmd_result_new_1(nullptr), nullptr);
  cmd_result_free(kept);  // no pool to give it back to
  cmd_result_free_on(nullptr, kept);
  EXPECT_EQ(used(), before);
  EXPECT_EQ(kept->type, 5u);
  // object_ itself still exists, so naming it explicitly frees the record although nothing is
  // served.
  cmd_result_free_on(object_, kept);
}

// Small non-growing pools, one size step at a time: each failing creation
// leaves the pool as it was, with -17 in the error word.
void sweep(uint32_t largest, const std::function<void*(ZkEngineContext*)>& make) {
  int failures = 0, successes = 0;
  // Each size gets a fresh pool, so one creation cannot affect the next. A limit of 200 gives 22
  // pools, from 32 to 200 bytes.
  for (uint32_t size = 32; size <= largest; size += 8) {
    zktest::EngineFixture f(size);
    // A growable pool could take more memory and hide the failure.
    f.pool()->growable = 0;
    ASSERT_EQ(f.pool()->used, 0u);
    // Cleared so that an error found later comes from this creation.
    f.globals()->last_error = 0;
    void* made = make(f.ctx());
    if (!made) {
      ++failures;
      EXPECT_EQ(f.globals()->last_error, ZK_ERR_NO_MEMORY) << size;
      // A type 1 record needs three allocations: the record, its name and its text. At some sizes
      // an early one fits and a later one does not, and the constructor must then give back what
      // it already holds.
      EXPECT_EQ(f.pool()->used, 0u) << "left behind at region size " << size;
    } else {
      ++successes;
      cmd_result_free_on(f.object(), made);
      EXPECT_EQ(f.pool()->used, 0u) << size;
    }
  }
  // Both counts guard the sweep itself. Without failures the sizes start too high, and without a
  // success the limit is too low, so a record that grows may need a larger limit.
  EXPECT_GT(failures, 2);
  EXPECT_GT(successes, 0);
}

TEST(ResultRecordsExhaustion, FailedCreationsKeepNothing) {
  // The limits differ because each must be large enough for at least one creation of its type to
  // succeed.
  sweep(1000, [](ZkEngineContext* c) { return static_cast<void*>(cmd_result_new_1(c)); });
  sweep(800, [](ZkEngineContext* c) { return static_cast<void*>(cmd_result_new_4(c)); });
  sweep(200, [](ZkEngineContext* c) { return static_cast<void*>(cmd_result_new_9(c)); });
}

// One fixed pool size is enough here: the large buffer cannot fit into 4096 bytes, and a used
// count of 0 shows that the record did not stay behind without it.
TEST(ResultRecordsExhaustion, LargeBufferThatDoesNotFitLeavesNoRecord) {
  zktest::EngineFixture f(4096);
  f.pool()->growable = 0;
  f.globals()->last_error = 0;
  EXPECT_EQ(cmd_result_new_13(f.ctx()), nullptr);
  EXPECT_EQ(f.globals()->last_error, ZK_ERR_NO_MEMORY);
  EXPECT_EQ(f.pool()->used, 0u);
}

}  // namespace
