// Typed engine records: the descriptor table, the clean-mark state machine
// of creating, initialising, clearing and freeing, the rows' defaults and
// ownership, hit results and points in item coordinates.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/TextModelFakes.h"
#include "tests/engine/support/TypedFakes.h"

namespace {

// A type of the tests' own whose operations count their calls.
struct Counted {
  // The typed functions read this word at the start of a record. Its lowest bit is the clean mark,
  // so types themselves are even.
  uint16_t type;
  int32_t value;
};
// No table row has this type. A lookup by type alone therefore fails, and the tests must pass
// kCounted themselves.
constexpr uint16_t kCountedType = 250;
// Record addresses in call order, so a test can check how many calls came, for which records and
// in what sequence.
std::vector<void*> inits, releases;
// -1 matches no index, so by default every init succeeds.
int init_fail_at = -1;  // the init call with this index fails with -3
int32_t release_result = 0;

// Logs the call before deciding whether to fail, so a failing init shows up in the list too. It
// leaves the type word alone, because setting the type and its mark is the work of the typed
// functions.
int32_t counted_init(ZkEngineContext*, void* record) {
  int index = static_cast<int>(inits.size());
  inits.push_back(record);
  if (index == init_fail_at) return -3;
  static_cast<Counted*>(record)->value = 7;
  return 0;
}
// Logs the record even when it is about to report a failure, so failed releases are counted as
// well.
int32_t counted_release(ZkEngineContext*, void* record) {
  releases.push_back(record);
  return release_result;
}
const EngineTypeDescriptor kCounted{kCountedType, sizeof(Counted), counted_init, counted_release};

// Each test runs against a balance: the pool must hold as much at the end as at the start. A test
// therefore has to free whatever it makes, and a leak on an error path fails the test even if no
// other check sees it.
class TypedRecords : public testing::Test {
 protected:
  void SetUp() override {
    inits.clear();
    releases.clear();
    init_fail_at = -1;
    release_result = 0;
    zktest::reset_typed_fakes();
    // Taken after the engine fixture is built, so the engine's own blocks are part of the
    // baseline.
    used = f.pool()->used;
  }
  void TearDown() override { EXPECT_EQ(f.pool()->used, used) << "pool blocks left behind"; }

  // Records free what they own through the pool, so anything hung into one must come from the pool
  // as well.
  void* block(uint32_t size = 16) { return eng_pool_alloc(f.pool(), size); }
  // Copies the text with its terminator: u"bc" has 2 units, so 3 units or 6 bytes are taken.
  uint16_t* text(const char16_t* s) {
    uint32_t n = static_cast<uint32_t>(std::char_traits<char16_t>::length(s)) + 1;
    auto* t = static_cast<uint16_t*>(eng_pool_alloc(f.pool(), n * 2));
    std::memcpy(t, s, n * 2);
    return t;
  }

  zktest::EngineFixture f{256 * 1024};
  uint32_t used = 0;
};

TEST_F(TypedRecords, TableHoldsItsRowsInOrderAndLookupsFindThem) {
  // The order is not ascending: 16 follows 136, and 138 stands between 166 and 168. A lookup
  // cannot rely on sorted types.
  const uint16_t order[] = {2,   4,   6,   8,   10,  12,  14,  66,  68,  70,  72,  74,  76,  128, 130,
                            134, 136, 16,  18,  20,  22,  160, 162, 164, 166, 138, 168, 170, 172, 180,
                            182, 184, 186, 188, 190, 192, 194, 196, 198, 200, 202, 204, 206, 208, 210,
                            212, 214, 216, 218, 220, 222, 224, 226, 228, 230, 232, 234};
  static_assert(sizeof order / sizeof order[0] == kEngineTypeRows);
  for (uint32_t i = 0; i < kEngineTypeRows; ++i) {
    const EngineTypeDescriptor& row = kEngineTypeDescriptors[i];
    SCOPED_TRACE(order[i]);
    EXPECT_EQ(row.type, order[i]);
    EXPECT_GE(row.element_size, 4u);
    EXPECT_NE(row.init, nullptr);
    // These four rows have no release function, so code that releases through a row must allow for
    // a null pointer there.
    bool no_release = row.type == 66 || row.type == 68 || row.type == 70 || row.type == 128;
    EXPECT_EQ(row.release == nullptr, no_release);
    // The lookup returns the address of the row itself, so descriptors can be compared as
    // pointers.
    EXPECT_EQ(cmd_typed_find_descriptor(f.ctx(), row.type), &row);
  }
  // The table has one element more than kEngineTypeRows. An unknown type yields this end row and
  // not null, so callers must look at its contents before they use it.
  const EngineTypeDescriptor& end = kEngineTypeDescriptors[kEngineTypeRows];
  EXPECT_EQ(end.type, 0);
  EXPECT_EQ(end.init, nullptr);
  EXPECT_EQ(end.release, nullptr);
  // 3 is the viewer's type with the clean mark set. The lookup does not strip the mark, so the
  // caller has to.
  for (uint16_t unknown : {0, 3, 64, 236, 250, 0xFFFE})
    EXPECT_EQ(cmd_typed_find_descriptor(f.ctx(), unknown), &end) << unknown;

  // Handles designate their rows; the search rows have a second pair.
  const std::pair<const EngineTypeDescriptor*, uint16_t> handles[] = {
      {kTypeDesc2, 2},     {kTypeDesc6, 6},     {kTypeDesc8, 8},     {kTypeDesc74, 74},  {kTypeDesc138, 138},
      {kTypeDesc184, 184}, {kTypeDesc226, 226}, {kTypeDesc228, 228}, {kTypeDesc230, 230}};
  for (auto [handle, type] : handles) EXPECT_EQ(handle, cmd_typed_find_descriptor(f.ctx(), type)) << type;
  // The two search names are further names for rows 228 and 230, not rows of their own.
  EXPECT_EQ(kTypeDescSearchPosition, kTypeDesc228);
  EXPECT_EQ(kTypeDescSearchHit, kTypeDesc230);
  EXPECT_EQ(kTypeDesc2->element_size, sizeof(ViewerRecord));
  EXPECT_EQ(kTypeDesc74->element_size, sizeof(HitResult));
}

TEST_F(TypedRecords, TypeTestIgnoresTheCleanMark) {
  // 3 is 2 with the clean mark and still counts as type 2. 4 is a different type.
  uint16_t words[] = {2, 3, 4, 0};
  EXPECT_TRUE(cmd_typed_is(&words[0], 2));
  EXPECT_TRUE(cmd_typed_is(&words[1], 2));
  EXPECT_FALSE(cmd_typed_is(&words[2], 2));
  EXPECT_FALSE(cmd_typed_is(nullptr, 2));
  // A viewer reader and the point conversion take a code-3 viewer as well.
  f.viewer()->type = 3;
  int32_t status = -1;
  EXPECT_EQ(cmd_viewer_get_status_word(f.ctx(), f.viewer(), &status), 0);
  int16_t x = 1, y = 1;
  // A viewer refused for its type would give ZK_ERR_WRONG_TYPE, so this code shows that the marked
  // viewer passed the type check.
  EXPECT_EQ(cmd_point_to_item(f.viewer(), &x, &y), ZK_ERR_GENERAL);  // reached the document check
}

TEST_F(TypedRecords, ArrayNewMarksAndInitialisesEveryRecord) {
  auto* records = static_cast<Counted*>(cmd_typed_array_new(f.ctx(), &kCounted, 3));
  ASSERT_NE(records, nullptr);
  ASSERT_EQ(inits.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The records lie side by side in one block and are initialised from the first to the last.
    EXPECT_EQ(inits[i], &records[i]);
    EXPECT_EQ(records[i].type, kCountedType);  // live: clean mark cleared
    EXPECT_EQ(records[i].value, 7);
  }
  EXPECT_TRUE(releases.empty());
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), records, &kCounted, 3), 0);
  // The free gets the count from its caller and calls the release once for each record.
  EXPECT_EQ(releases.size(), 3u);

  // Nothing for a count of 0 or no descriptor, and the pool is not asked.
  uint32_t before = f.pool()->used;
  EXPECT_EQ(cmd_typed_array_new(f.ctx(), &kCounted, 0), nullptr);
  EXPECT_EQ(cmd_typed_array_new(f.ctx(), nullptr, 4), nullptr);
  EXPECT_EQ(f.pool()->used, before);
  // Null with a clear error word means there was nothing to make. Only a failed allocation leaves
  // an error here, so the two cases can be told apart.
  EXPECT_EQ(f.globals()->last_error, 0);
  EXPECT_EQ(inits.size(), 3u);
}

TEST_F(TypedRecords, FailingInitFreesTheWholeBlockAndStops) {
  // Index 2 is the third call: records 0 and 1 are complete, record 2 fails, and records 3 and 4
  // are never reached.
  init_fail_at = 2;
  EXPECT_EQ(cmd_typed_array_new(f.ctx(), &kCounted, 5), nullptr);
  ASSERT_EQ(inits.size(), 3u);  // the failing record is the last one tried
  // The records made before it let go of what they hold; it does not.
  EXPECT_EQ(releases, (std::vector<void*>{inits[0], inits[1]}));
  EXPECT_EQ(f.pool()->used, used);
  // The -3 of the failing init does not reach the error word. The caller sees just the null.
  EXPECT_EQ(f.globals()->last_error, 0);
}

TEST_F(TypedRecords, ExhaustedPoolSetsTheErrorWordAndKeepsNothing) {
  // A pool that may not grow has to refuse the request: 2^20 records of 8 bytes need 8 MiB and the
  // pool was set up with 256 KiB.
  f.pool()->growable = 0;
  EXPECT_EQ(cmd_typed_array_new(f.ctx(), &kCounted, 1u << 20), nullptr);
  EXPECT_EQ(f.globals()->last_error, ZK_ERR_NO_MEMORY);
  f.globals()->last_error = 0;
  // A size that does not fit in 32 bits is refused the same way.
  EXPECT_EQ(cmd_typed_array_new(f.ctx(), kTypeDesc16, 0xFFFFFFFFu), nullptr);
  // Every row's element size is at least 4, so this count times the size goes past 2^32. A product
  // cut to 32 bits would ask for the wrong amount.
  EXPECT_EQ(f.globals()->last_error, ZK_ERR_NO_MEMORY);
  // Both requests failed before a record existed, so no init ran.
  EXPECT_TRUE(inits.empty());
  EXPECT_EQ(f.pool()->used, used);
  f.pool()->growable = 1;
}

// Every row, made while the pool has less room than the record and what its
// init makes, fails with -17 and leaves the pool as it was; once there is
// room, the record is made and freed without a trace.
TEST_F(TypedRecords, EveryRowGivesBackWhatAFailedCreationTook) {
  // The pool is first filled with 8-byte blocks until nothing more fits. Each row then starts with
  // no room at all.
  f.pool()->growable = 0;
  std::vector<void*> hog;
  while (void* p = eng_pool_alloc(f.pool(), 8)) hog.push_back(p);
  for (uint32_t i = 0; i < kEngineTypeRows; ++i) {
    const EngineTypeDescriptor* row = &kEngineTypeDescriptors[i];
    SCOPED_TRACE(row->type);
    size_t freed = 0;
    void* record = nullptr;
    // Every failed try gives back one small block and tries again. As the room grows in these
    // steps, creation fails at one allocation after another, and each time the pool must be back
    // at its former level.
    while (!record) {
      uint32_t before = f.pool()->used;
      f.globals()->last_error = 0;
      // With two records, a failure in the second must also undo what the first one took.
      record = cmd_typed_array_new(f.ctx(), row, 2);
      if (record) break;
      ASSERT_EQ(f.globals()->last_error, ZK_ERR_NO_MEMORY);
      ASSERT_EQ(f.pool()->used, before);
      // Ends the test if the row still cannot be made after all the filling blocks are gone.
      // Without it the loop would read past the end of hog.
      ASSERT_LT(freed, hog.size());
      eng_pool_free(f.pool(), hog[freed]);
      hog[freed++] = nullptr;
    }
    uint32_t live = f.pool()->used;
    // Initialising a live record again releases it first.
    EXPECT_EQ(cmd_typed_init(f.ctx(), record, nullptr), 0);
    // The level stays the same because the old contents were given back before the new ones were
    // made. Skipping the release would show here as growth.
    EXPECT_EQ(f.pool()->used, live);
    // Without a descriptor the row is found through the record's own type word. The count is
    // stored nowhere and must match the one used at creation.
    EXPECT_EQ(cmd_typed_array_free(f.ctx(), record, nullptr, 2), 0);
    // The hog takes back what it gave.
    for (size_t k = 0; k < freed; ++k) hog[k] = eng_pool_alloc(f.pool(), 8);
    while (void* p = eng_pool_alloc(f.pool(), 8)) hog.push_back(p);
  }
  for (void* p : hog) eng_pool_free(f.pool(), p);
  f.pool()->growable = 1;
}

TEST_F(TypedRecords, InitFollowsTheCleanMark) {
  // The typed functions do not require a pool block, so a record on the stack will do for init and
  // clear.
  Counted r{kCountedType, 0};  // live
  EXPECT_EQ(cmd_typed_init(f.ctx(), nullptr, &kCounted), ZK_ERR_GENERAL);
  // With a descriptor the memory is raw: never a release, even when live.
  EXPECT_EQ(cmd_typed_init(f.ctx(), &r, &kCounted), 0);
  EXPECT_TRUE(releases.empty());
  EXPECT_EQ(inits.size(), 1u);
  EXPECT_EQ(r.type, kCountedType);
  // A failing init passes its code through and leaves the record clean.
  init_fail_at = 1;
  // This is the second init call, the one with index 1.
  EXPECT_EQ(cmd_typed_init(f.ctx(), &r, &kCounted), -3);
  // 250 becomes 251. The mark says the record holds nothing to release, so a later clear will pass
  // it over.
  EXPECT_EQ(r.type, kCountedType | 1);
  // Without a descriptor the type is looked up; the tests' type has no row.
  EXPECT_EQ(cmd_typed_init(f.ctx(), &r, nullptr), ZK_ERR_GENERAL);

  // A live record of a real row is released before it is initialised again.
  auto* s = static_cast<ViewSettingsRecord*>(cmd_typed_array_new(f.ctx(), kTypeDesc8, 1));
  ASSERT_NE(s, nullptr);
  // The name is a pool block of its own. If init merely overwrote the pointer, the block would be
  // lost and the balance in TearDown would be off.
  s->font_name = text(u"Serif");
  s->rate = 5;
  EXPECT_EQ(cmd_typed_init(f.ctx(), s, nullptr), 0);
  EXPECT_EQ(s->font_name, nullptr);
  EXPECT_EQ(s->rate, 1000);
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), s, kTypeDesc8, 1), 0);
}

TEST_F(TypedRecords, ClearReleasesLiveRecordsOnce) {
  Counted r{kCountedType, 0};
  EXPECT_EQ(cmd_typed_clear(f.ctx(), nullptr, &kCounted), ZK_ERR_GENERAL);
  // Another type's descriptor is refused and the record stays live.
  Counted other{kCountedType + 2, 0};
  EXPECT_EQ(cmd_typed_clear(f.ctx(), &other, &kCounted), ZK_ERR_GENERAL);
  EXPECT_EQ(other.type, kCountedType + 2);
  // A failing release keeps the record live.
  release_result = -9;
  // The code of the release comes back unchanged, and because the record stays live the clear can
  // be tried again.
  EXPECT_EQ(cmd_typed_clear(f.ctx(), &r, &kCounted), -9);
  EXPECT_EQ(r.type, kCountedType);
  release_result = 0;
  EXPECT_EQ(cmd_typed_clear(f.ctx(), &r, &kCounted), 0);
  EXPECT_EQ(r.type, kCountedType | 1);
  EXPECT_EQ(cmd_typed_clear(f.ctx(), &r, &kCounted), 0);  // clean: nothing to do
  // One failed and one successful release. The clear of the already clean record added none.
  EXPECT_EQ(releases.size(), 2u);
  // A type without a row is refused when no descriptor is given.
  r.type = kCountedType;
  // The record is made live again by hand so that it would have something to release. Type 250 has
  // no row, so no release can be found for it.
  EXPECT_EQ(cmd_typed_clear(f.ctx(), &r, nullptr), ZK_ERR_GENERAL);
}

TEST_F(TypedRecords, ArrayFreeReleasesEveryRecordWhateverItsMark) {
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), nullptr, &kCounted, 1), ZK_ERR_GENERAL);
  auto* records = static_cast<Counted*>(cmd_typed_array_new(f.ctx(), &kCounted, 3));
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), records, &kCounted, 0), ZK_ERR_GENERAL);
  // The descriptor must match the type of the records. The refusal leaves them whole, as the
  // proper free further down needs them.
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), records, kTypeDesc8, 3), ZK_ERR_GENERAL);
  EXPECT_TRUE(releases.empty());
  // Record 1 now carries the clean mark while its neighbours are live. The list is then emptied,
  // so it shows just the releases made by the array free.
  ASSERT_EQ(cmd_typed_clear(f.ctx(), &records[1], &kCounted), 0);
  releases.clear();
  release_result = -9;  // not looked at
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), records, &kCounted, 3), 0);
  // The clean record is released a second time. A row's release must therefore leave its record in
  // a state it can run on again, with no pointers to freed blocks.
  EXPECT_EQ(releases, (std::vector<void*>{&records[0], &records[1], &records[2]}));
}

TEST_F(TypedRecords, RowDefaults) {
  auto* s = static_cast<ViewSettingsRecord*>(cmd_typed_array_new(f.ctx(), kTypeDesc8, 1));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, 8);
  // Embedded records carry a type word of their own, here 70 for a colour, and it is set along
  // with the outer record.
  EXPECT_EQ(s->text_colour.type, 70);
  // The values are compared as one list, so a failure prints all of them side by side.
  EXPECT_EQ((std::vector<int>{s->text_colour.r, s->text_colour.g, s->text_colour.b}),
            (std::vector<int>{0, 0, 0}));
  EXPECT_EQ((std::vector<int>{s->back_colour.r, s->back_colour.g, s->back_colour.b}),
            (std::vector<int>{255, 255, 255}));
  EXPECT_EQ((std::vector<int>{s->third_colour.r, s->third_colour.g, s->third_colour.b}),
            (std::vector<int>{0, 0, 255}));
  EXPECT_EQ((std::vector<int>{s->mode3, s->byte_value, s->switch_d, s->switch_e, s->rate, s->switch_c,
                              s->switch_a, s->switch_b, s->word_l, s->count_unset, s->count, s->count_flag,
                              s->switch_f, s->switch_g}),
            (std::vector<int>{2, 3, 0, 1, 1000, 1, 1, 1, 1, 0, 0, 0, 1, 0}));
  // A release restores the defaults and frees the font name.
  s->font_name = text(u"Mincho");
  // These values differ from the defaults 255 and 2, so the checks after the clear can tell a
  // reset from a field left alone.
  s->back_colour.r = 9;
  s->mode3 = 0;
  ASSERT_EQ(cmd_typed_clear(f.ctx(), s, nullptr), 0);
  // 8 with the clean mark. The memory is still there and is freed separately below.
  EXPECT_EQ(s->type, 9);
  EXPECT_EQ(s->font_name, nullptr);
  EXPECT_EQ(s->back_colour.r, 255);
  EXPECT_EQ(s->mode3, 2);
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), s, nullptr, 1), 0);

  auto* h = cmd_hit_result_new(f.ctx());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->type, 74);
  EXPECT_EQ(h->kind, 0x1000);
  EXPECT_EQ(h->index, -1);
  EXPECT_EQ(h->target, nullptr);
  EXPECT_EQ(h->selected, 0);
  // Just a type word stands behind this pointer. The free must refuse it from that word alone and
  // read nothing beyond it.
  uint16_t wrong = 76;
  EXPECT_EQ(cmd_hit_result_free(f.ctx(), reinterpret_cast<HitResult*>(&wrong)), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_hit_result_free(f.ctx(), nullptr), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_hit_result_free(f.ctx(), h), 0);

  // These five rows share one record layout and the same defaults, so one loop covers them.
  for (const EngineTypeDescriptor* d :
       {kTypeDesc128, kTypeDesc130, kTypeDesc134, kTypeDesc136, kTypeDesc138}) {
    auto* v = static_cast<EngineValueRecord*>(cmd_typed_array_new(f.ctx(), d, 1));
    ASSERT_NE(v, nullptr);
    // third is signed and starts at -1, while extra and fifth are unsigned and start at 0xFFFF.
    EXPECT_EQ((std::vector<int>{v->first, v->second, v->third, v->extra, v->fourth, v->fifth}),
              (std::vector<int>{0, 0, -1, 0xFFFF, 0, 0xFFFF}))
        << d->type;
    EXPECT_EQ(cmd_typed_array_free(f.ctx(), v, d, 1), 0);
  }

  auto* list = static_cast<ListViewRecord*>(cmd_typed_array_new(f.ctx(), kTypeDesc14, 1));
  ASSERT_NE(list, nullptr);
  // An empty list has no shown range, marked by -1 at both ends, and no current entry, marked by
  // 0xFFFF.
  EXPECT_EQ((std::vector<int>{list->entry_count, list->first_shown, list->last_shown, list->current}),
            (std::vector<int>{0, -1, -1, 0xFFFF}));
  EXPECT_EQ(list->area.type, 6);
  auto* selection = static_cast<SelectionState*>(cmd_typed_array_new(f.ctx(), kTypeDesc10, 1));
  ASSERT_NE(selection, nullptr);
  // The two ends of a selection are embedded value records. Their type and the -1 show that they
  // get their full defaults and are not just zeroed.
  EXPECT_EQ(selection->later_end.type, 128);
  EXPECT_EQ(selection->earlier_end.third, -1);
  auto* info = static_cast<BookInfo*>(cmd_typed_array_new(f.ctx(), kTypeDesc16, 1));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->number_b, 255);
  auto* marks = static_cast<TypedRecord190*>(cmd_typed_array_new(f.ctx(), kTypeDesc190, 1));
  ASSERT_NE(marks, nullptr);
  EXPECT_EQ((std::vector<int>{marks->first, marks->second, marks->mark}),
            (std::vector<int>{0xFFFF, 0xFFFF, 255}));
  ASSERT_EQ(cmd_typed_clear(f.ctx(), marks, nullptr), 0);
  // Clearing this row leaves zeros where init had set 0xFFFF, 0xFFFF and 255. Unlike the settings
  // record above, a cleared record here differs from a new one.
  EXPECT_EQ((std::vector<int>{marks->first, marks->second, marks->mark}), (std::vector<int>{0, 0, 0}));
  auto* position = static_cast<SearchPosition*>(cmd_typed_array_new(f.ctx(), kTypeDescSearchPosition, 1));
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->index, -1);
  // marks is already clean at this point, and the array free takes it all the same.
  for (std::pair<void*, const EngineTypeDescriptor*> r :
       {std::pair<void*, const EngineTypeDescriptor*>{list, kTypeDesc14},
        {selection, kTypeDesc10},
        {info, kTypeDesc16},
        {marks, kTypeDesc190},
        {position, kTypeDesc228}})
    EXPECT_EQ(cmd_typed_array_free(f.ctx(), r.first, r.second, 1), 0);
}

// Records that own pool memory give all of it back when they are freed.
TEST_F(TypedRecords, FreeingARecordFreesWhatItOwns) {
  auto* info = static_cast<BookInfo*>(cmd_typed_array_new(f.ctx(), kTypeDesc16, 1));
  ASSERT_NE(info, nullptr);
  info->text_k = static_cast<char*>(block(40));
  // The array has room for four pointers but the count says three. The fourth tests that the
  // release goes by the count and not by the block's size.
  info->entry_count = 3;
  info->entries = static_cast<TypedRecord168**>(block(4 * sizeof(void*)));
  for (int i = 0; i < 3; ++i)
    info->entries[i] = static_cast<TypedRecord168*>(cmd_typed_array_new(f.ctx(), kTypeDesc168, 1));
  info->entries[3] = static_cast<TypedRecord168*>(cmd_typed_array_new(f.ctx(), kTypeDesc168, 1));
  // The clear frees the array of pointers, so this one has to be kept aside to free its record
  // later.
  TypedRecord168* beyond_count = info->entries[3];
  info->text_a[0] = 'T';
  ASSERT_EQ(cmd_typed_clear(f.ctx(), info, nullptr), 0);
  EXPECT_EQ(info->entries, nullptr);
  EXPECT_EQ(info->entry_count, 0);
  EXPECT_EQ(info->text_a[0], 0);
  // After the clear the record is empty, but it has its default 255 back and not 0.
  EXPECT_EQ(info->number_b, 255);
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), info, nullptr, 1), 0);
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), beyond_count, nullptr, 1), 0);  // only the counted ones were freed

  // A level of its own, because info's blocks were handled above and the two positions must
  // balance by themselves.
  uint32_t before_holders = f.pool()->used;
  auto* holders = static_cast<TypedRecord18*>(cmd_typed_array_new(f.ctx(), kTypeDesc18, 2));
  ASSERT_NE(holders, nullptr);
  // Init allocates a position for every holder. Checking the second one shows that this is not
  // done for the first alone.
  ASSERT_NE(holders[1].position, nullptr);
  EXPECT_EQ(holders[1].position->position, -1);  // initialised
  EXPECT_EQ(holders[1].position->fixed_page, -1);
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), holders, nullptr, 2), 0);
  EXPECT_EQ(f.pool()->used, before_holders);  // both positions given back

  auto* hit = static_cast<SearchHit*>(cmd_typed_array_new(f.ctx(), kTypeDescSearchHit, 1));
  ASSERT_NE(hit, nullptr);
  // The three texts are separate blocks, and the balance in TearDown fails if even one is missed.
  hit->before = text(u"a");
  hit->hit = text(u"bc");
  hit->after = text(u"d");
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), hit, nullptr, 1), 0);

  auto* lists = static_cast<TypedRecord216*>(cmd_typed_array_new(f.ctx(), kTypeDesc216, 1));
  ASSERT_NE(lists, nullptr);
  // Each of the three lists holds its own kind of element, in this order, and init has already
  // made the empty lists.
  const EngineTypeDescriptor* element[] = {kTypeDesc218, kTypeDesc220, kTypeDesc222};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(lists->lists[i], nullptr);
    for (int k = 0; k < 2; ++k)
      ASSERT_EQ(eng_array_append(f.ctx(), lists->lists[i], cmd_typed_array_new(f.ctx(), element[i], 1)), 0);
  }
  // Just one of the block pointers is filled, so the release has to pass over those left empty.
  static_cast<TypedRecord218*>(lists->lists[0]->items[0])->blocks[1] = block();
  static_cast<TypedRecord220*>(lists->lists[1]->items[1])->items =
      static_cast<TypedRecord202*>(cmd_typed_array_new(f.ctx(), kTypeDesc202, 1));
  // Three levels down: the list element owns an items record, which owns this block. Freeing the
  // outermost record must reach it.
  static_cast<TypedRecord220*>(lists->lists[1]->items[1])->items->block = block();
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), lists, nullptr, 1), 0);

  auto* compound = static_cast<TypedRecord214*>(cmd_typed_array_new(f.ctx(), kTypeDesc214, 1));
  ASSERT_NE(compound, nullptr);
  ASSERT_NE(compound->value, nullptr);
  auto* entry = static_cast<TypedRecord212*>(cmd_typed_array_new(f.ctx(), kTypeDesc212, 1));
  ASSERT_NE(entry, nullptr);
  entry->d = static_cast<TypedRecord210*>(cmd_typed_array_new(f.ctx(), kTypeDesc210, 1));
  ASSERT_NE(entry->d, nullptr);
  entry->d->holder = static_cast<TypedRecord208*>(cmd_typed_array_new(f.ctx(), kTypeDesc208, 1));
  // The test never makes item, as the init of row 208 supplies it. The block hangs at the end of a
  // chain that runs from the compound through its entries, d and holder.
  entry->d->holder->item->block = block();
  ASSERT_EQ(eng_array_append(f.ctx(), compound->entries, entry), 0);
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), compound, nullptr, 1), 0);

  auto* pair = static_cast<TypedRecord12*>(cmd_typed_array_new(f.ctx(), kTypeDesc12, 1));
  pair->first = static_cast<TypedRecord72*>(cmd_typed_array_new(f.ctx(), kTypeDesc72, 1));
  pair->first->block = block();
  auto* second = static_cast<SearchHit*>(cmd_typed_array_new(f.ctx(), kTypeDesc230, 1));
  // Gives the second record something of its own to lose, so freeing the pair has to release it
  // and not just drop its memory.
  second->hit = text(u"x");
  pair->second = second;
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), pair, nullptr, 1), 0);

  auto* table = static_cast<TypedRecord226*>(cmd_typed_array_new(f.ctx(), kTypeDesc226, 1));
  table->blocks[2] = block();
  table->table = static_cast<GridRecord*>(cmd_typed_array_new(f.ctx(), kTypeDesc184, 1));
  // The cell array is read as rows times columns, here 1 * 2 = 2 pointers, so both numbers must
  // match the block allocated below.
  table->table->rows = 1;
  table->table->columns = 2;
  table->table->cells = static_cast<void**>(block(2 * sizeof(void*)));
  table->table->cells[0] = block();
  // The block is not taken as zeroed, so the empty cell is set by hand. A null cell is allowed and
  // skipped.
  table->table->cells[1] = nullptr;
  table->values = static_cast<EngineValueRecord*>(cmd_typed_array_new(f.ctx(), kTypeDesc128, 1));
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), table, nullptr, 1), 0);

  auto* list = static_cast<ListViewRecord*>(cmd_typed_array_new(f.ctx(), kTypeDesc14, 1));
  list->entries = cmd_typed_array_new(f.ctx(), kTypeDesc134, 4);
  // Has to equal the number of records in the array, since the release frees entries by this
  // count.
  list->entry_count = 4;
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), list, nullptr, 1), 0);

  // A result list lets go of its array; the elements are the list owner's.
  auto* results = static_cast<ResultList*>(cmd_typed_array_new(f.ctx(), kTypeDesc76, 1));
  ASSERT_NE(results, nullptr);
  ASSERT_NE(results->array, nullptr);
  // Appending hands over no ownership. After the list is gone this result must still be live, and
  // the test frees it itself.
  HitResult* kept = cmd_hit_result_new(f.ctx());
  ASSERT_EQ(eng_array_append(f.ctx(), results->array, kept), 0);
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), results, nullptr, 1), 0);
  EXPECT_EQ(kept->type, 74);
  EXPECT_EQ(cmd_hit_result_free(f.ctx(), kept), 0);
}

TEST_F(TypedRecords, GridFreeFreesCellsEvenOfACleanGrid) {
  EXPECT_EQ(cmd_grid_free(f.ctx(), nullptr), ZK_ERR_ARGUMENT);
  for (bool clean : {false, true}) {
    SCOPED_TRACE(clean);
    auto* grid = static_cast<GridRecord*>(cmd_typed_array_new(f.ctx(), kTypeDesc184, 1));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->word, 255);
    grid->rows = 2;
    grid->columns = 3;
    // 2 * 3 = 6 cells, zeroed, so that those not filled below are null.
    grid->cells = static_cast<void**>(eng_pool_calloc(f.pool(), 6, sizeof(void*)));
    // Gaps between the filled cells and one in the last place show that the walk neither stops at
    // a null nor ends early.
    for (int i : {0, 2, 5}) grid->cells[i] = block(12);
    // Marks the grid clean while it still owns cells. A typed clear would do nothing here, but the
    // grid's own free must release them regardless.
    if (clean) grid->type |= 1;
    EXPECT_EQ(cmd_grid_free(f.ctx(), grid), 0);
    // Checked inside the loop, so a leak is reported for the round that caused it.
    EXPECT_EQ(f.pool()->used, used);
  }
}

TEST_F(TypedRecords, TextBlockFreeKeepsTheRecordWhenTheReleaseFails) {
  EXPECT_EQ(cmd_typed_free_text_block(f.ctx(), nullptr), ZK_ERR_ARGUMENT);
  auto* holder = static_cast<TextBlockHolder*>(cmd_typed_array_new(f.ctx(), kTypeDesc4, 1));
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->area.type, 6);
  holder->text = static_cast<ZkPtrArray*>(block(sizeof(ZkPtrArray)));
  ASSERT_EQ(eng_ptrarray_init(f.ctx(), holder->text, 4, 1), 0);
  holder->count = 1;
  zktest::text_block_release_result = -253;
  // The caller gets the general error and not the -253 that the inner release returned.
  EXPECT_EQ(cmd_typed_free_text_block(f.ctx(), holder), ZK_ERR_GENERAL);
  // The holder is left live with its text and count, so the same free can be repeated once the
  // cause is gone.
  EXPECT_EQ(holder->type, 4);
  EXPECT_NE(holder->text, nullptr);
  EXPECT_EQ(holder->count, 1u);
  zktest::text_block_release_result = 0;
  // The holder is gone after the next call, so the pointer needed for the comparison is copied
  // first.
  ZkPtrArray* text = holder->text;
  EXPECT_EQ(cmd_typed_free_text_block(f.ctx(), holder), 0);
  // The same array twice: once for the failed try and once for the one that worked.
  EXPECT_EQ(zktest::text_block_releases, (std::vector<ZkPtrArray*>{text, text}));

  // As the release of the row, the record itself stays.
  holder = static_cast<TextBlockHolder*>(cmd_typed_array_new(f.ctx(), kTypeDesc4, 1));
  holder->text = static_cast<ZkPtrArray*>(block(sizeof(ZkPtrArray)));
  ASSERT_EQ(eng_ptrarray_init(f.ctx(), holder->text, 2, 1), 0);
  // Clearing drops the text but leaves the holder allocated, unlike cmd_typed_free_text_block, so
  // it still needs the array free below.
  ASSERT_EQ(cmd_typed_clear(f.ctx(), holder, nullptr), 0);
  EXPECT_EQ(holder->text, nullptr);
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), holder, nullptr, 1), 0);
}

TEST_F(TypedRecords, ViewerReleaseFreesWhatItOwnsAndIsNoLongerCurrent) {
  auto* viewer = static_cast<ViewerRecord*>(cmd_typed_array_new(f.ctx(), kTypeDesc2, 1));
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->type, 2);
  EXPECT_EQ(viewer->udt_enabled, 1);
  EXPECT_EQ(viewer->state_enabled, 1);
  EXPECT_EQ(viewer->last_result, 0);
  // The set-up gave the view the engine's default availability pages.
  EXPECT_NE(viewer->char_pages[0], nullptr);
  EXPECT_NE(viewer->char_pages[0x30], nullptr);
  // Both texts now belong to the viewer. Nothing checks them directly, but the pool balance fails
  // if its release forgets one.
  viewer->udt_location = text(u"/u");
  viewer->state_location = text(u"/s");
  // The viewer must be the current one before the document is made, because the new document is
  // attached to the current viewer.
  f.globals()->viewer = viewer;
  DocumentRecord* document = lay_doc_create(f.ctx());
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(viewer->document, document);

  // A document that cannot be torn down keeps the viewer live.
  zktest::text_model_fakes.save_notes_result = ZK_ERR_GENERAL;  // the item's notes cannot be saved
  // The failure of the document comes back through the clear. Viewer, document and the
  // current-viewer pointer all stay in place, so the teardown can be tried again.
  EXPECT_EQ(cmd_typed_clear(f.ctx(), viewer, nullptr), -255);
  EXPECT_EQ(viewer->type, 2);
  EXPECT_EQ(f.globals()->viewer, viewer);
  EXPECT_EQ(viewer->document, document);
  // With the fakes reset, saving the notes works again and the second teardown can go through.
  zktest::reset_text_model_fakes();

  // The second teardown finishes the first and gives the record back.
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), viewer, nullptr, 1), 0);
  // The release also withdraws the global pointer, which would otherwise refer to freed memory.
  EXPECT_EQ(f.globals()->viewer, nullptr);
}

// The readers under the viewer result convention.
TEST_F(TypedRecords, HitResultReaders) {
  using Reader = int32_t (*)(ZkEngineContext*, const HitResult*);
  HitResult hit{74, 0x2000, 128, nullptr, 3, 1, -2, 1};
  const std::pair<Reader, int32_t> readers[] = {{cmd_hit_result_kind, 0x2000},
                                                {cmd_hit_result_detail, 128},
                                                {cmd_hit_result_selected, 1},
                                                {cmd_hit_result_sub_value, -2},
                                                {cmd_hit_result_extra, 1}};
  ViewerRecord* viewer = f.viewer();
  for (auto [read, expected] : readers) {
    // The flag and the two codes are planted so that a reader leaving them as they were would be
    // noticed.
    viewer->abort_flag = 1;
    viewer->abort_status = viewer->last_result = -9;
    EXPECT_EQ(read(f.ctx(), &hit), expected);
    EXPECT_EQ((std::vector<int>{viewer->abort_flag, viewer->abort_status, viewer->last_result}),
              (std::vector<int>{0, 0, 0}));
    viewer->abort_flag = 1;
    // The return value is 0 here, which a field may hold as well. Only last_result, now -252,
    // tells a failed read from a genuine 0.
    EXPECT_EQ(read(f.ctx(), nullptr), 0);
    EXPECT_EQ((std::vector<int>{viewer->abort_flag, viewer->abort_status, viewer->last_result}),
              (std::vector<int>{0, -252, -252}));
    // Without a current viewer, or with a record that is not one, nothing is touched.
    viewer->abort_status = viewer->last_result = -9;
    f.globals()->viewer = nullptr;
    EXPECT_EQ(read(f.ctx(), &hit), 0);
    f.globals()->viewer = viewer;
    // 8 is the type of the settings record, so the reader must leave this record alone although
    // the global pointer is set.
    viewer->type = 8;
    EXPECT_EQ(read(f.ctx(), &hit), 0);
    viewer->type = 2;
    // Still the planted -9 after both reads, so neither of them wrote to the viewer.
    EXPECT_EQ(viewer->last_result, -9);
  }
}

TEST_F(TypedRecords, PointToItem) {
  SectionItem item{};
  item.origin[0] = 10;
  item.origin[1] = -4;
  // The first entry is null, so index 0 is within the count and yet has no item.
  SectionItem* items[] = {nullptr, &item};
  DocumentRecord document{};
  document.items = items;
  document.item_count = 2;
  document.current_index = 1;
  ViewerRecord* viewer = f.viewer();
  viewer->document = &document;

  int16_t x = 30, y = 20;
  // A null viewer is reported as a wrong type, the same as a record of another type.
  EXPECT_EQ(cmd_point_to_item(nullptr, &x, &y), ZK_ERR_WRONG_TYPE);
  viewer->type = 8;
  EXPECT_EQ(cmd_point_to_item(viewer, &x, &y), ZK_ERR_WRONG_TYPE);
  viewer->type = 2;

  struct Case {
    const char* name;
    int16_t index;
    bool with_document, with_x;
    int32_t expected;
  };
  // Each case breaks one condition and keeps the others valid. Index 2 equals the item count and
  // is the first one past the end.
  for (const Case& c :
       {Case{"no current item", -1, true, true, -255}, Case{"item absent", 0, true, true, -255},
        Case{"index beyond the items", 2, true, true, -255}, Case{"no document", 1, false, true, -255},
        Case{"no x", 1, true, false, -252}}) {
    SCOPED_TRACE(c.name);
    document.current_index = c.index;
    viewer->document = c.with_document ? &document : nullptr;
    viewer->abort_flag = 1;
    x = 30;
    y = 20;
    EXPECT_EQ(cmd_point_to_item(viewer, c.with_x ? &x : nullptr, &y), c.expected);
    // A failed call leaves the point as it was. In the case without x, y is not converted on its
    // own.
    EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{30, 20}));
    // The error lands in both status words and the abort flag is cleared, the same pattern the hit
    // result readers follow.
    EXPECT_EQ((std::vector<int>{viewer->abort_flag, viewer->abort_status, viewer->last_result}),
              (std::vector<int>{0, c.expected, c.expected}));
  }
  document.current_index = 1;
  viewer->document = &document;
  EXPECT_EQ(cmd_point_to_item(viewer, &x, &y), 0);
  // The item's origin is subtracted: 30 - 10 = 20 and 20 - (-4) = 24.
  EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{20, 24}));
  EXPECT_EQ(viewer->last_result, 0);
  // The document is a local of this test, so the viewer must let go of it before the engine
  // fixture is torn down.
  viewer->document = nullptr;
}

}  // namespace
