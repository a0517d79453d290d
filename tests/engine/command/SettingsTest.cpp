// Viewer and document settings: the result convention shared by the whole
// family, each member's accepted and refused values, the tables and their
// limits, the pooled copies (nothing half-written when the pool runs out),
// and the current item's reads.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/TypedFakes.h"

namespace {

// Both names end in a zero unit, which is where units() stops. The setters get no length, so a new
// name needs that zero too.
const uint16_t kName[] = {'b', 'o', 'o', 'k', 0};
const uint16_t kOther[] = {'x', 0};

// Collects the 16-bit units up to the closing zero and leaves the zero out. A null pointer gives
// an empty vector, so comparing a field that was never set fails the expectation instead of
// crashing.
std::vector<uint16_t> units(const uint16_t* s) {
  std::vector<uint16_t> v;
  while (s && *s) v.push_back(*s++);
  return v;
}

// A table of 16-bit values as the caller lays it out.
template <size_t N>
struct Table {
  // N counts bytes, as the setter names do, so Table<10> holds 5 values and Table<42> holds 21.
  // Values that are not given are zero.
  uint16_t values[N / 2]{};
  // The setters take a bare byte pointer with no size, so the block behind it must have the full
  // size of its table.
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(values); }
};
using Table10 = Table<10>;
using Table6 = Table<6>;
using Table4 = Table<4>;
using Table42 = Table<42>;

// Puts the count in front and the same value in the 20 places after it, whatever the count is. The
// block is one count and two rows of five pairs: places 1 to 10 are the first row, 11 to 20 the
// second.
Table42 margins(uint16_t count, uint16_t value) {
  Table42 t;
  t.values[0] = count;
  for (int i = 1; i < 21; ++i) t.values[i] = value;
  return t;
}

// Joins the fixture's viewer to a document with a single item, all held as members rather than in
// the pool. The pool's use is noted before a test and compared after it, so any copy that a setter
// forgets to give back fails the test that made it.
class ViewerSettings : public testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_typed_fakes();
    items[0] = &item;
    doc.items = items;
    doc.item_count = 1;
    doc.current_index = 0;
    v()->document = &doc;
    // Taken before a test makes its first setting, so whatever the pool holds beyond this at the
    // end was left by the test.
    used = f.pool()->used;
  }
  // The document is passed by address instead of through the viewer, because several tests end
  // with the viewer's document set to null and its copies must still be given back.
  void TearDown() override {
    cmd_doc_settings_release(ctx(), &doc);
    cmd_viewer_settings_release(ctx(), v());
    EXPECT_EQ(f.pool()->used, used) << "pool blocks left behind";
  }
  ZkEngineContext* ctx() { return f.ctx(); }
  ViewerRecord* v() { return f.viewer(); }
  // The viewer keeps its outcome in two words, and the settings must write the same code to both.
  // A test that looked at one alone would miss a path that sets only the other.
  void expect_words(int32_t code) {
    EXPECT_EQ(v()->abort_status, code);
    EXPECT_EQ(v()->last_result, code);
  }

  zktest::EngineFixture f;
  DocumentRecord doc{};
  SectionItem item{};
  SectionItem* items[1]{};
  uint32_t used = 0;
};

// One row of the convention test. needs_document tells whether the call must fail with
// ZK_ERR_GENERAL when the viewer has no document; a setting kept in the viewer itself has false
// here.
struct Member {
  const char* name;
  bool needs_document;
  std::function<int32_t(ZkEngineContext*, ViewerRecord*)> call;
};

// One valid call of every member.
std::vector<Member> members() {
  // These are static because the calls below capture nothing and run after members() has returned.
  // Locals with automatic storage could not be used there.
  static Table10 t10{{1, 600, 600, 600, 600}};
  static Table6 t6{{1, 200, 200}};
  static Table4 t4{{1, 200}};
  static Table42 t42 = margins(5, 1024);
  static uint8_t byte_out;
  static int32_t word_out, count_out, value_out;
  // The convention test runs on an item without entries, so the page list call stores null here
  // and there is no copy to free.
  static uint16_t* list_out;
  using C = ZkEngineContext*;
  using V = ViewerRecord*;
  // The values lie inside each member's limits, such as 600 for table10 and 1024 for table42, so a
  // failure can only come from the viewer or the document. The table ptr call allocates a new
  // block each time; the setter keeps or frees it even when it refuses, so the refused calls leave
  // nothing in the pool.
  return {
      {"draw mask", true, [](C c, V v) { return cmd_doc_set_draw_mask(c, v, 254); }},
      {"get draw mask", true, [](C c, V v) { return cmd_doc_get_draw_mask(c, v, &byte_out); }},
      {"switch a", true, [](C c, V v) { return cmd_doc_set_switch_a(c, v, 1); }},
      {"switch b", true, [](C c, V v) { return cmd_doc_set_switch_b(c, v, 1); }},
      {"defer layout", true, [](C c, V v) { return cmd_doc_set_defer_layout(c, v, 1); }},
      {"option b", true, [](C c, V v) { return cmd_doc_set_option_b(c, v, 1); }},
      {"get tristate", true, [](C c, V v) { return cmd_doc_get_tristate(c, v, &word_out); }},
      {"tristate", true, [](C c, V v) { return cmd_doc_set_tristate(c, v, 1); }},
      {"option c", true, [](C c, V v) { return cmd_doc_set_option_c(c, v, 9); }},
      {"option16a", false, [](C c, V v) { return cmd_viewer_set_option16a(c, v, 3); }},
      {"option d", true, [](C c, V v) { return cmd_doc_set_option_d(c, v, 4); }},
      {"table10", true, [](C c, V v) { return cmd_doc_set_table10(c, v, t10.bytes()); }},
      {"table6", true, [](C c, V v) { return cmd_doc_set_table6(c, v, t6.bytes()); }},
      {"table4", true, [](C c, V v) { return cmd_doc_set_table4(c, v, t4.bytes()); }},
      {"table42", false, [](C c, V v) { return cmd_doc_set_table42(c, v, t42.bytes()); }},
      {"table ptr", true,
       [](C c, V v) { return cmd_doc_set_table_ptr(c, v, eng_pool_alloc(&c->globals->pool, 8)); }},
      {"locator", false, [](C c, V v) { return cmd_viewer_set_locator(c, v, kName); }},
      {"mode2", true, [](C c, V v) { return cmd_doc_set_mode2(c, v, 1); }},
      {"option e", true, [](C c, V v) { return cmd_doc_set_option_e(c, v, 1); }},
      {"byte pair", true, [](C c, V v) { return cmd_doc_set_byte_pair(c, v, 1, 2); }},
      {"option16", true, [](C c, V v) { return cmd_doc_set_option16(c, v, 5); }},
      {"option16b", false, [](C c, V v) { return cmd_viewer_set_option16b(c, v, 6); }},
      {"name16", false, [](C c, V v) { return cmd_viewer_set_name16(c, v, kName); }},
      {"link mode", true, [](C c, V v) { return cmd_doc_set_link_mode(c, v, 0x11); }},
      {"callback 1", false, [](C c, V v) { return cmd_viewer_set_callback_1(c, v, &byte_out); }},
      {"callback 2", false, [](C c, V v) { return cmd_viewer_set_callback_2(c, v, &byte_out); }},
      {"callback 3", false, [](C c, V v) { return cmd_viewer_set_callback_3(c, v, &byte_out); }},
      {"callback 4", false, [](C c, V v) { return cmd_viewer_set_callback_4(c, v, &byte_out); }},
      {"callback 5", false, [](C c, V v) { return cmd_viewer_set_callback_5(c, v, &byte_out); }},
      {"callback 6", false, [](C c, V v) { return cmd_viewer_set_callback_6(c, v, &byte_out); }},
      {"status word", false, [](C c, V v) { return cmd_viewer_get_status_word(c, v, &word_out); }},
      {"item flags", true, [](C c, V v) { return cmd_item_get_flags(c, v, &word_out); }},
      {"page list", true,
       [](C c, V v) { return cmd_item_get_page_list(c, v, &count_out, &value_out, &list_out); }},
      {"release resources", true, [](C c, V v) { return cmd_item_release_resources(c, v); }},
      {"text class mask", true, [](C c, V v) { return cmd_item_text_class_mask(c, v, &word_out); }},
  };
}

// Puts each member through three calls: on a record of another type, on the viewer with old error
// state, and on the viewer without a document. A new setting joins these checks by getting a row
// in members().
TEST_F(ViewerSettings, EveryMemberFollowsTheViewerResultConvention) {
  for (const Member& m : members()) {
    SCOPED_TRACE(m.name);
    // A record that is no view is refused and left alone.
    ViewerRecord other{};
    other.type = 4;
    // The record gets a valid document, so that the refusal can come only from its type.
    other.document = &doc;
    // 77 is a marker. If both words still hold it after the call, the type was checked before
    // anything was written.
    other.abort_status = other.last_result = 77;
    EXPECT_EQ(m.call(ctx(), &other), ZK_ERR_WRONG_TYPE);
    EXPECT_EQ(other.abort_status, 77);
    EXPECT_EQ(other.last_result, 77);

    // A stale abort flag and error word are cleared on entry.
    v()->abort_flag = 1;
    v()->abort_status = v()->last_result = -3;
    EXPECT_EQ(m.call(ctx(), v()), ZK_OK);
    EXPECT_EQ(v()->abort_flag, 0);
    expect_words(ZK_OK);

    v()->document = nullptr;
    // The marker goes in again, so the words expected below must have been written by this call
    // and not by the successful one before it.
    v()->abort_status = v()->last_result = 77;
    int32_t rc = m.call(ctx(), v());
    if (m.needs_document) {
      EXPECT_EQ(rc, ZK_ERR_GENERAL);
      expect_words(ZK_ERR_GENERAL);
    } else {
      // Members that do without a document are only held to not reporting this one code; what they
      // store is checked in the tests further down.
      EXPECT_NE(rc, ZK_ERR_GENERAL);
    }
    v()->document = &doc;
    // This runs once per member and TearDown releases the same viewer again, so the release has to
    // leave a record that can be released twice.
    cmd_viewer_settings_release(ctx(), v());  // the pending table of the call without a document
  }
}

// The two name setters are the exception to the type rule: a record of type 4, which the rest of
// the family refuses, is accepted and gets its copies.
TEST_F(ViewerSettings, NamePairsTakeAnyRecord) {
  ViewerRecord other{};
  other.type = 4;
  EXPECT_EQ(cmd_viewer_set_name_a(ctx(), &other, kName, 3), ZK_OK);
  EXPECT_EQ(cmd_viewer_set_name_b(ctx(), &other, kOther, 1), ZK_OK);
  EXPECT_EQ(units(other.name_a), units(kName));
  EXPECT_EQ(other.name_a_value, 3);
  EXPECT_EQ(units(other.name_b), units(kOther));
  EXPECT_EQ(other.name_b_value, 1);
  EXPECT_EQ(other.last_result, 0);
  // A new copy replaces the old one; null clears.
  EXPECT_EQ(cmd_viewer_set_name_a(ctx(), &other, nullptr, 0), ZK_OK);
  EXPECT_EQ(other.name_a, nullptr);
  // TearDown knows only the fixture's viewer. Without this call the copy in name_b would be
  // counted as a block left behind.
  cmd_viewer_settings_release(ctx(), &other);
}

// Pins down what each plain setter does with its number: store it as it is, reduce it to a few
// values, or refuse it and keep the old one.
TEST_F(ViewerSettings, WordsAndSwitchesStoreWhatTheyAreGiven) {
  // Tri-state: 1 is stored as on (2), 0 as off (1); anything else changes nothing.
  int32_t out = -1;
  // Nothing has been set yet and the field is 0. The getter answers 0 just for a stored 1, so both
  // 0 and 2 read as 1.
  EXPECT_EQ(cmd_doc_get_tristate(ctx(), v(), &out), 0);
  EXPECT_EQ(out, 1);  // unset reads as not off
  EXPECT_EQ(cmd_doc_set_tristate(ctx(), v(), 0), 0);
  EXPECT_EQ(doc.tristate, 1);
  EXPECT_EQ(cmd_doc_get_tristate(ctx(), v(), &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(cmd_doc_set_tristate(ctx(), v(), 2), ZK_ERR_ARGUMENT);
  expect_words(ZK_ERR_ARGUMENT);
  EXPECT_EQ(doc.tristate, 1);
  EXPECT_EQ(cmd_doc_set_tristate(ctx(), v(), -1), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_doc_set_tristate(ctx(), v(), 1), 0);
  EXPECT_EQ(doc.tristate, 2);
  EXPECT_EQ(cmd_doc_get_tristate(ctx(), v(), nullptr), ZK_ERR_ARGUMENT);

  struct Case {
    int32_t value, expected;
  };
  // No value is refused here. The results follow the low two bits, with 3 counted as 0: 5 is
  // binary 101 and gives 1, 6 is 110 and gives 2, while 3 and -1 end in 11 and give 0.
  for (Case c : std::vector<Case>{{0, 0}, {1, 1}, {2, 2}, {3, 0}, {5, 1}, {6, 2}, {4, 0}, {-1, 0}}) {
    EXPECT_EQ(cmd_doc_set_mode2(ctx(), v(), c.value), 0);
    EXPECT_EQ(doc.notify_mode, c.expected) << c.value;
  }
  // Bit 0 decides, and bit 4 counts only together with it. 0x13 keeps 0x11, which is 17, and 3
  // keeps 1; 0x10 and 0xFFFE have bit 0 clear and give 0, although bit 4 is set in both.
  for (Case c : std::vector<Case>{{0, 0}, {0x10, 0}, {1, 1}, {3, 1}, {0x11, 17}, {0x13, 17}, {0xFFFE, 0}}) {
    EXPECT_EQ(cmd_doc_set_link_mode(ctx(), v(), static_cast<uint16_t>(c.value)), 0);
    EXPECT_EQ(doc.link_mode, c.expected) << c.value;
  }
  // Any value but 0 is stored as 1. The case 1 << 30 would come out as 0 if the value were cut to
  // 16 bits before the comparison.
  for (Case c : std::vector<Case>{{0, 0}, {1, 1}, {-7, 1}, {1 << 30, 1}}) {
    EXPECT_EQ(cmd_doc_set_option_c(ctx(), v(), c.value), 0);
    EXPECT_EQ(doc.option_c, c.expected) << c.value;
  }

  EXPECT_EQ(cmd_doc_set_draw_mask(ctx(), v(), 254), 0);
  uint8_t mask = 0;
  EXPECT_EQ(cmd_doc_get_draw_mask(ctx(), v(), &mask), 0);
  EXPECT_EQ(mask, 254);
  EXPECT_EQ(doc.display_flags, 254);
  EXPECT_EQ(cmd_doc_get_draw_mask(ctx(), v(), nullptr), ZK_ERR_ARGUMENT);

  // These setters neither check nor reduce the value. Odd numbers such as -5 and 7 for a switch
  // show that they are kept as given and not turned into 0 or 1.
  EXPECT_EQ(cmd_doc_set_switch_a(ctx(), v(), -5), 0);
  EXPECT_EQ(cmd_doc_set_switch_b(ctx(), v(), 7), 0);
  EXPECT_EQ(cmd_doc_set_defer_layout(ctx(), v(), 1), 0);
  EXPECT_EQ(cmd_doc_set_option_b(ctx(), v(), 2), 0);
  EXPECT_EQ(cmd_doc_set_option_d(ctx(), v(), 3), 0);
  EXPECT_EQ(cmd_doc_set_option_e(ctx(), v(), 4), 0);
  EXPECT_EQ(cmd_doc_set_byte_pair(ctx(), v(), 9, 0), 0);
  EXPECT_EQ(cmd_doc_set_option16(ctx(), v(), 0xFFFF), 0);
  EXPECT_EQ(doc.switch_a, -5);
  EXPECT_EQ(doc.switch_b, 7);
  EXPECT_EQ(doc.defer_layout, 1);
  EXPECT_EQ(doc.option_b, 2);
  EXPECT_EQ(doc.option_d, 3);
  EXPECT_EQ(doc.option_e, 4);
  EXPECT_EQ(doc.byte_pair[0], 9);
  EXPECT_EQ(doc.byte_pair[1], 0);
  EXPECT_EQ(doc.option16, 0xFFFF);

  // The viewer's first option refuses 0; the second reaches an open document too.
  EXPECT_EQ(cmd_viewer_set_option16a(ctx(), v(), 8), 0);
  EXPECT_EQ(cmd_viewer_set_option16a(ctx(), v(), 0), ZK_ERR_ARGUMENT);
  EXPECT_EQ(v()->option16a, 8);
  // Unlike the first option, this one accepts 0, and the 0 must reach the document as well.
  EXPECT_EQ(cmd_viewer_set_option16b(ctx(), v(), 0), 0);
  EXPECT_EQ(v()->option16b, 0);
  EXPECT_EQ(doc.option16b, 0);
  EXPECT_EQ(cmd_viewer_set_option16b(ctx(), v(), 12), 0);
  EXPECT_EQ(doc.option16b, 12);
  v()->document = nullptr;
  // With no document attached the call still succeeds and changes the viewer alone; the detached
  // document keeps its 12.
  EXPECT_EQ(cmd_viewer_set_option16b(ctx(), v(), 13), 0);
  EXPECT_EQ(v()->option16b, 13);
  EXPECT_EQ(doc.option16b, 12);

  // Only the address is used, as a pointer that can be recognised; the variable is never read.
  int marker;
  EXPECT_EQ(cmd_viewer_set_callback_4(ctx(), v(), &marker), 0);
  EXPECT_EQ(cmd_viewer_set_callback_6(ctx(), v(), nullptr), 0);
  // The setters count from 1 and the array from 0, so callback 4 is found at index 3 and callback
  // 6 at index 5.
  EXPECT_EQ(v()->host_callbacks[3], &marker);
  EXPECT_EQ(v()->host_callbacks[5], nullptr);

  v()->status_word = 1;
  EXPECT_EQ(cmd_viewer_get_status_word(ctx(), v(), &out), 0);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(cmd_viewer_get_status_word(ctx(), v(), nullptr), ZK_ERR_ARGUMENT);
}

// Each table with its limit: at the limit it is copied and the item marked
// changed; one over, refused with the old copy kept.
TEST_F(ViewerSettings, TablesAreCheckedAgainstTheirLimits) {
  // The member pointer lets one loop look at the document field that belongs to each setter. The
  // vectors must be as long as the table, 5, 3 or 2 units, because the setter reads the full
  // block.
  struct Case {
    const char* name;
    std::function<int32_t(const uint8_t*)> set;
    uint8_t* DocumentRecord::*field;
    std::vector<uint16_t> accepted, refused;
  };
  auto call = [&](auto fn) { return [this, fn](const uint8_t* t) { return fn(ctx(), v(), t); }; };
  // The refused block differs from the accepted one by a single step over the limit, such as 601
  // for 600. With a count of 0 the values are not checked, so 9999 passes. The order matters at
  // the end: the last case leaves {1, 0} in table4, which the final check relies on.
  std::vector<Case> cases{
      {"table10",
       call(cmd_doc_set_table10),
       &DocumentRecord::table10,
       {1, 600, 0, 600, 7},
       {1, 600, 0, 601, 7}},
      {"table10 empty",
       call(cmd_doc_set_table10),
       &DocumentRecord::table10,
       {0, 9999, 9999, 9999, 9999},
       {2, 1, 1, 1, 1}},  // a count of entries the block does not hold
      {"table6", call(cmd_doc_set_table6), &DocumentRecord::table6, {1, 200, 200}, {1, 200, 201}},
      {"table4", call(cmd_doc_set_table4), &DocumentRecord::table4, {1, 200}, {1, 201}},
      {"table4 count", call(cmd_doc_set_table4), &DocumentRecord::table4, {1, 0}, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before the accepted call and again before the refused ones, so that the mark seen
    // afterwards belongs to the call just made.
    item.needs_relayout = 0;
    ASSERT_EQ(c.set(reinterpret_cast<const uint8_t*>(c.accepted.data())), 0);
    uint8_t* kept = doc.*c.field;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::memcmp(kept, c.accepted.data(), c.accepted.size() * 2), 0);
    EXPECT_EQ(item.needs_relayout, 1);
    item.needs_relayout = 0;
    // Measured with one copy of this table in place. Replacing it by a block of equal size must
    // bring the pool back to this number; a higher one means the old copy was not freed.
    uint32_t live = f.pool()->used;
    EXPECT_EQ(c.set(reinterpret_cast<const uint8_t*>(c.refused.data())), ZK_ERR_ARGUMENT);
    expect_words(ZK_ERR_ARGUMENT);
    EXPECT_EQ(c.set(nullptr), ZK_ERR_ARGUMENT);
    // The pointer itself must be unchanged. A setter that freed the old copy before checking the
    // new block would fail here or leave the document with a dead pointer.
    EXPECT_EQ(doc.*c.field, kept);
    EXPECT_EQ(item.needs_relayout, 0);
    // A second copy replaces the first, which is given back.
    EXPECT_EQ(c.set(reinterpret_cast<const uint8_t*>(c.accepted.data())), 0);
    EXPECT_EQ(f.pool()->used, live);
  }
  // Without a current item the table goes nowhere.
  doc.current_index = -1;
  Table4 t{{1, 5}};
  EXPECT_EQ(cmd_doc_set_table4(ctx(), v(), t.bytes()), ZK_ERR_GENERAL);
  expect_words(ZK_ERR_GENERAL);
  // Bytes 0 and 1 hold the count and byte 2 is the low byte of the value, so it would read 5 had
  // the refused table been stored.
  EXPECT_EQ(doc.table4[2], 0);  // the earlier copy {1, 0} stays
}

// Both rows are checked, but only as far as the count reaches, and the count itself may be at most
// 5.
TEST_F(ViewerSettings, MarginTableLimitsCountedPairsOfBothRows) {
  Table42 ok = margins(5, 1024);
  EXPECT_EQ(cmd_doc_set_table42(ctx(), v(), ok.bytes()), 0);
  ASSERT_NE(doc.table42, nullptr);
  EXPECT_EQ(std::memcmp(doc.table42, ok.bytes(), 42), 0);
  uint8_t* kept = doc.table42;

  // 1025 in the first or the second row of a counted entry is refused.
  for (int index : {1, 2, 9, 10, 11, 20}) {
    Table42 t = margins(5, 100);
    t.values[index] = 1025;
    EXPECT_EQ(cmd_doc_set_table42(ctx(), v(), t.bytes()), ZK_ERR_ARGUMENT) << index;
  }
  Table42 six = margins(6, 100);
  EXPECT_EQ(cmd_doc_set_table42(ctx(), v(), six.bytes()), ZK_ERR_ARGUMENT);
  EXPECT_EQ(doc.table42, kept);

  // Pairs beyond the count are not looked at.
  Table42 two = margins(2, 100);
  two.values[5] = two.values[6] = two.values[15] = 5000;
  uint32_t live = f.pool()->used;
  EXPECT_EQ(cmd_doc_set_table42(ctx(), v(), two.bytes()), 0);
  EXPECT_EQ(f.pool()->used, live);  // the old copy was given back
  // All 42 bytes are compared, so the values beyond the count are copied too, 5000 included,
  // although they were not checked.
  EXPECT_EQ(std::memcmp(doc.table42, two.bytes(), 42), 0);
  EXPECT_EQ(v()->pending_table42, nullptr);
}

// The margin table can be set before a document is opened. The viewer then holds one copy, and a
// later call neither replaces it nor adds another until it is released.
TEST_F(ViewerSettings, MarginTableWaitsInTheViewerWithoutADocument) {
  v()->document = nullptr;
  Table42 first = margins(1, 300), second = margins(1, 400);
  EXPECT_EQ(cmd_doc_set_table42(ctx(), v(), first.bytes()), 0);
  expect_words(0);
  ASSERT_NE(v()->pending_table42, nullptr);
  uint8_t* pending = v()->pending_table42;
  uint32_t live = f.pool()->used;
  // A second pending table is refused and its copy given back.
  EXPECT_EQ(cmd_doc_set_table42(ctx(), v(), second.bytes()), ZK_ERR_GENERAL);
  expect_words(ZK_ERR_GENERAL);
  EXPECT_EQ(v()->pending_table42, pending);
  EXPECT_EQ(std::memcmp(pending, first.bytes(), 42), 0);
  EXPECT_EQ(f.pool()->used, live);
  // With a document open, the document takes it and the pending one waits on.
  v()->document = &doc;
  EXPECT_EQ(cmd_doc_set_table42(ctx(), v(), second.bytes()), 0);
  EXPECT_EQ(std::memcmp(doc.table42, second.bytes(), 42), 0);
  // Setting a table on the document does not use up the waiting one. The viewer still owns it, and
  // its release in TearDown gives it back.
  EXPECT_EQ(v()->pending_table42, pending);
}

// This setter takes over the caller's block instead of copying it, so the block must come from the
// same pool and the caller must not free it, whatever the call returns.
TEST_F(ViewerSettings, HandedBlockBelongsToTheDocumentOrIsFreed) {
  void* first = eng_pool_alloc(f.pool(), 8);
  EXPECT_EQ(cmd_doc_set_table_ptr(ctx(), v(), first), 0);
  EXPECT_EQ(doc.table_ptr, first);
  EXPECT_EQ(item.needs_relayout, 1);
  uint32_t live = f.pool()->used;
  // The old and the new block are the same here. Freeing the old one without comparing the two
  // would leave the document pointing at freed memory.
  EXPECT_EQ(cmd_doc_set_table_ptr(ctx(), v(), first), 0);  // the same block again stays
  EXPECT_EQ(f.pool()->used, live);
  void* second = eng_pool_alloc(f.pool(), 8);
  EXPECT_EQ(cmd_doc_set_table_ptr(ctx(), v(), second), 0);
  EXPECT_EQ(doc.table_ptr, second);
  EXPECT_EQ(f.pool()->used, live);  // the first was given back

  // Without a current item (or a view) the block is freed, the old one kept.
  doc.current_index = 5;
  // Index 5 lies past the single item. The new block has no other owner once the call is made, so
  // the failing path has to free it.
  EXPECT_EQ(cmd_doc_set_table_ptr(ctx(), v(), eng_pool_alloc(f.pool(), 8)), ZK_ERR_GENERAL);
  expect_words(ZK_ERR_GENERAL);
  ViewerRecord other{};
  // The refusal for the record's type comes before the document is looked at, yet it must free the
  // block as well.
  EXPECT_EQ(cmd_doc_set_table_ptr(ctx(), &other, eng_pool_alloc(f.pool(), 8)), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(doc.table_ptr, second);
  EXPECT_EQ(f.pool()->used, live);
}

// The viewer must keep its own copies, since the caller's text may be gone after the call. Each
// string is also cleared or replaced to see that the old copy goes back to the pool.
TEST_F(ViewerSettings, StringsArePooledCopies) {
  EXPECT_EQ(cmd_viewer_set_name_a(ctx(), v(), kName, 0), 0);
  EXPECT_EQ(cmd_viewer_set_name_b(ctx(), v(), kOther, 1), 0);
  ASSERT_NE(v()->name_a, kName);
  EXPECT_EQ(units(v()->name_a), units(kName));
  EXPECT_EQ(units(v()->name_b), units(kOther));
  EXPECT_EQ(v()->name_b_value, 1);

  // The locator in Shift_JIS: U+3042 is 0x82 0xA0.
  const uint16_t locator[] = {'a', '?', 0x3042, 0};
  EXPECT_EQ(cmd_viewer_set_locator(ctx(), v(), locator), 0);
  ASSERT_NE(v()->locator, nullptr);
  // The copy is a byte string ending in zero: one byte each for the two ASCII characters and two
  // for the third, four in all.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v()->locator)), std::string("a?\x82\xA0"));
  EXPECT_EQ(cmd_viewer_set_locator(ctx(), v(), nullptr), 0);
  EXPECT_EQ(v()->locator, nullptr);

  // The name goes to the viewer and, as a second copy, to the document.
  EXPECT_EQ(cmd_viewer_set_name16(ctx(), v(), kName), 0);
  ASSERT_NE(v()->name16, nullptr);
  ASSERT_NE(doc.name16, nullptr);
  // Viewer and document are released separately, so a shared block would be freed twice.
  EXPECT_NE(v()->name16, doc.name16);
  EXPECT_EQ(units(doc.name16), units(kName));
  uint32_t live = f.pool()->used;
  EXPECT_EQ(cmd_viewer_set_name16(ctx(), v(), kName), 0);
  // Setting the same name again makes two new copies and must free both old ones; the pool use
  // stays level only if both happen.
  EXPECT_EQ(f.pool()->used, live);
  EXPECT_EQ(cmd_viewer_set_name16(ctx(), v(), nullptr), 0);
  EXPECT_EQ(v()->name16, nullptr);
  EXPECT_EQ(doc.name16, nullptr);
  v()->document = nullptr;
  // Without a document just the viewer's copy is made, and the detached document is not touched.
  EXPECT_EQ(cmd_viewer_set_name16(ctx(), v(), kOther), 0);
  EXPECT_EQ(units(v()->name16), units(kOther));
  EXPECT_EQ(doc.name16, nullptr);
}

// With the pool full, every allocating setter fails with -17 (in the
// context's error word and both result words) and leaves its fields and the
// pool as they were; room is given back block by block until it succeeds.
TEST_F(ViewerSettings, ExhaustedPoolLeavesNoHalfWrittenField) {
  static Table10 t10{{1, 1, 2, 3, 4}};
  static Table6 t6{{1, 1, 2}};
  static Table4 t4{{1, 1}};
  static Table42 t42 = margins(1, 9);
  // Twelve units take 24 bytes, more than the short old copies, so the new name does not fit into
  // the room that a replaced one would free.
  const uint16_t long_name[] = {'l', 'o', 'n', 'g', 'e', 'r', ' ', 'n', 'a', 'm', 'e', 0};
  uint16_t counts[3] = {1, 2, 3};
  item.entry_count = 3;
  item.sub_entry_counts = counts;
  uint16_t* list = nullptr;

  // Everything a setter may write, to see that a failed call wrote nothing.
  auto snapshot = [&] {
    // Comparing the pointers is enough, because a new copy would have a new address while the old
    // one is still held. The number stored with name_a is cast to a pointer only so that it fits
    // into the same vector.
    return std::vector<const void*>{
        v()->name_a,          v()->name_b, v()->locator,
        v()->name16,          doc.name16,  doc.table10,
        doc.table6,           doc.table4,  doc.table42,
        v()->pending_table42, list,        reinterpret_cast<const void*>(intptr_t{v()->name_a_value})};
  };
  struct Case {
    const char* name;
    std::function<int32_t()> call;
  };
  std::vector<Case> cases{
      {"name a", [&] { return cmd_viewer_set_name_a(ctx(), v(), long_name, 5); }},
      {"name b", [&] { return cmd_viewer_set_name_b(ctx(), v(), long_name, 5); }},
      {"locator", [&] { return cmd_viewer_set_locator(ctx(), v(), long_name); }},
      {"name16", [&] { return cmd_viewer_set_name16(ctx(), v(), long_name); }},
      {"table10", [&] { return cmd_doc_set_table10(ctx(), v(), t10.bytes()); }},
      {"table6", [&] { return cmd_doc_set_table6(ctx(), v(), t6.bytes()); }},
      {"table4", [&] { return cmd_doc_set_table4(ctx(), v(), t4.bytes()); }},
      {"table42", [&] { return cmd_doc_set_table42(ctx(), v(), t42.bytes()); }},
      {"page list",
       [&] {
         int32_t count, value;
         return cmd_item_get_page_list(ctx(), v(), &count, &value, &list);
       }},
  };
  // Old copies in place first, so that a failure has something to keep.
  ASSERT_EQ(cmd_viewer_set_name_a(ctx(), v(), kOther, 1), 0);
  ASSERT_EQ(cmd_viewer_set_name_b(ctx(), v(), kOther, 1), 0);
  ASSERT_EQ(cmd_viewer_set_locator(ctx(), v(), kOther), 0);
  ASSERT_EQ(cmd_viewer_set_name16(ctx(), v(), kOther), 0);

  // A pool that may not grow returns null once it is full, which ends the loop below. With growth
  // left on, the allocations would not fail as this test needs.
  f.pool()->growable = 0;
  std::vector<void*> hog;
  while (void* p = eng_pool_alloc(f.pool(), 8)) hog.push_back(p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t freed = 0;
    int failures = 0;
    // Each turn notes the state, makes the call and, if it failed, compares the state and frees
    // one 8-byte block. The room thus grows in small steps past the points where a setter can
    // fail. name16 needs two copies: when there is room for one alone, that one must be given
    // back.
    for (;;) {
      std::vector<const void*> before = snapshot();
      uint32_t pool_before = f.pool()->used;
      // Cleared for each turn, so the code found afterwards was set by this call and not by the
      // previous failure.
      f.globals()->last_error = 0;
      int32_t rc = c.call();
      if (rc == ZK_OK) break;
      ++failures;
      ASSERT_EQ(rc, ZK_ERR_NO_MEMORY);
      EXPECT_EQ(f.globals()->last_error, ZK_ERR_NO_MEMORY);
      expect_words(ZK_ERR_NO_MEMORY);
      EXPECT_EQ(snapshot(), before);
      EXPECT_EQ(f.pool()->used, pool_before);
      // Ends the test if a setter still fails with all the filler blocks given back; otherwise the
      // index would run past the end of the vector.
      ASSERT_LT(freed, hog.size());
      eng_pool_free(f.pool(), hog[freed]);
      hog[freed++] = nullptr;
    }
    // At least one failure must have been seen. If the first call succeeded, the pool was not full
    // and the case has shown nothing.
    EXPECT_GT(failures, 0);
    // Only the page list case fills this. The copy belongs to the caller, so it is checked and
    // freed here.
    if (list) {
      EXPECT_EQ(std::memcmp(list, counts, sizeof counts), 0);
      eng_pool_free(f.pool(), list);
      list = nullptr;
    }
    // Fills the pool again for the next case. The setter's new copy now takes part of the room, so
    // some of these calls may return null; the loop after it takes whatever is still free.
    for (size_t k = 0; k < freed; ++k) hog[k] = eng_pool_alloc(f.pool(), 8);
    while (void* p = eng_pool_alloc(f.pool(), 8)) hog.push_back(p);
  }
  for (void* p : hog) eng_pool_free(f.pool(), p);
  f.pool()->growable = 1;
}

// The expected values add up from three facts: 2 if at least one class is 2, 3 or 5, another 1 if
// all of them are, and 4 if the document's class flag is set. {2, 3, 5} gives 3, {0, 2} gives 2,
// {2} with the flag gives 7, and no classes with the flag give 4.
TEST_F(ViewerSettings, TextClassMaskSortsTheItemsClasses) {
  struct Case {
    std::vector<uint8_t> classes;
    int32_t class_flag, expected;
  };
  std::vector<Case> cases{
      {{}, 0, 0},           {{2, 3, 5}, 0, 3}, {{0, 2}, 0, 2}, {{5, 4}, 0, 2},
      {{0, 1, 4, 6}, 0, 0}, {{2}, 1, 7},       {{}, 1, 4},     {{1, 3}, 1, 6},
  };
  for (Case& c : cases) {
    item.class_codes = c.classes.empty() ? nullptr : c.classes.data();
    item.entry_count = static_cast<int32_t>(c.classes.size());
    doc.class_flag = c.class_flag;
    // Starts at -1, which is not among the expected results, so a call that returned 0 without
    // writing would be noticed.
    int32_t out = -1;
    EXPECT_EQ(cmd_item_text_class_mask(ctx(), v(), &out), 0);
    EXPECT_EQ(out, c.expected) << testing::PrintToString(c.classes) << " flag " << c.class_flag;
  }
  // An item that keeps no class bytes answers 255 for each: none of the first kind.
  item.class_codes = nullptr;
  item.entry_count = 2;
  doc.class_flag = 0;
  int32_t out = -1;
  EXPECT_EQ(cmd_item_text_class_mask(ctx(), v(), &out), 0);
  EXPECT_EQ(out, 0);
}

TEST_F(ViewerSettings, TextClassMaskFailures) {
  uint8_t classes[] = {2, 2, 2};
  item.class_codes = classes;
  item.entry_count = 3;
  int32_t out = -1;
  EXPECT_EQ(cmd_item_text_class_mask(ctx(), v(), nullptr), ZK_ERR_ARGUMENT);

  // A stop asked for during the walk aborts it.
  zktest::busy_after = 1;
  zktest::busy_polls = 0;
  // The first poll lets the walk go on and the second one stops it, with two classes still to be
  // read. The result is written at the end of the walk, so the caller's -1 stays.
  EXPECT_EQ(cmd_item_text_class_mask(ctx(), v(), &out), ZK_ERR_ABORTED);
  expect_words(ZK_ERR_ABORTED);
  // The flag stays set after the abort; the next call on this viewer clears it on entry.
  EXPECT_EQ(v()->abort_flag, 1);
  EXPECT_EQ(zktest::busy_polls, 2);  // one class read between the polls
  EXPECT_EQ(out, -1);
  // Switches the scripted stop off, so that the next failure comes from the lack of a current item
  // and not from another abort.
  zktest::busy_after = -1;

  doc.current_index = -1;
  EXPECT_EQ(cmd_item_text_class_mask(ctx(), v(), &out), ZK_ERR_GENERAL);
  expect_words(ZK_ERR_GENERAL);
}

TEST_F(ViewerSettings, CurrentItemReads) {
  item.flags = 0x12;
  int32_t flags = 0;
  EXPECT_EQ(cmd_item_get_flags(ctx(), v(), &flags), 0);
  EXPECT_EQ(flags, 0x12);
  // Here a null result pointer gives ZK_ERR_GENERAL, while the other getters of this file answer
  // ZK_ERR_ARGUMENT.
  EXPECT_EQ(cmd_item_get_flags(ctx(), v(), nullptr), ZK_ERR_GENERAL);
  expect_words(ZK_ERR_GENERAL);

  // The page list: a copy of the per-entry counts, which the caller owns.
  uint16_t counts[3] = {4, 5, 6};
  item.entry_count = 3;
  // The total is handed out as stored. It is set to match the counts, 4 + 5 + 6 = 15.
  item.sub_entry_total = 15;
  item.sub_entry_counts = counts;
  int32_t count = 0, value = 0;
  uint16_t* list = nullptr;
  EXPECT_EQ(cmd_item_get_page_list(ctx(), v(), &count, &value, &list), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(value, 15);
  ASSERT_NE(list, nullptr);
  EXPECT_NE(list, counts);
  EXPECT_EQ(std::memcmp(list, counts, sizeof counts), 0);
  eng_pool_free(f.pool(), list);
  EXPECT_EQ(cmd_item_get_page_list(ctx(), v(), &count, &value, nullptr), ZK_ERR_ARGUMENT);
  // No counts, or no entries: no list.
  item.sub_entry_counts = nullptr;
  // Set to something other than null first, so the null expected below must have been written by
  // the call.
  list = counts;
  EXPECT_EQ(cmd_item_get_page_list(ctx(), v(), &count, &value, &list), 0);
  EXPECT_EQ(list, nullptr);
  item.sub_entry_counts = counts;
  item.entry_count = -1;
  list = counts;
  EXPECT_EQ(cmd_item_get_page_list(ctx(), v(), &count, &value, &list), 0);
  // A negative entry count is passed on to the caller unchanged and still succeeds, so a caller
  // must not take the count as a length without looking at the list.
  EXPECT_EQ(count, -1);
  EXPECT_EQ(list, nullptr);

  // Releasing an empty resource list; without an item there is nothing to release.
  eng_decode_queue_init(&item.decode_queue);
  EXPECT_EQ(cmd_item_release_resources(ctx(), v()), 0);
  doc.current_index = -1;
  EXPECT_EQ(cmd_item_release_resources(ctx(), v()), ZK_ERR_GENERAL);
  expect_words(ZK_ERR_GENERAL);
  EXPECT_EQ(cmd_item_get_page_list(ctx(), v(), &count, &value, &list), ZK_ERR_GENERAL);
}

// The margin block (count, left, top, right, bottom) becomes the style's
// page margins (top, bottom, left, right); a block the setter refuses
// leaves them as they were, and one without an entry clears them.
TEST_F(ViewerSettings, TheMarginBlockSetsThePageMargins) {
  DocumentStyle style{};
  doc.style = &style;
  const auto margins_of = [&] { return std::vector<int16_t>(std::begin(style.page_margins), std::end(style.page_margins)); };
  // Left 34, top 64, right 26 and bottom 80 are all different, so each swapped pair would show:
  // the style must read 64, 80, 34, 26.
  Table10 t10{{1, 34, 64, 26, 80}};
  ASSERT_EQ(cmd_doc_set_table10(ctx(), v(), t10.bytes()), 0);
  EXPECT_EQ(margins_of(), (std::vector<int16_t>{64, 80, 34, 26}));
  EXPECT_EQ(item.needs_relayout, 1);
  // Only the top value is over the limit of 600. None of the four may reach the style, not even
  // the three that are in range.
  Table10 over{{1, 1, 601, 1, 1}};
  EXPECT_NE(cmd_doc_set_table10(ctx(), v(), over.bytes()), 0);
  EXPECT_EQ(margins_of(), (std::vector<int16_t>{64, 80, 34, 26}));
  Table10 most{{1, 600, 600, 600, 600}};
  ASSERT_EQ(cmd_doc_set_table10(ctx(), v(), most.bytes()), 0);
  EXPECT_EQ(margins_of(), (std::vector<int16_t>{600, 600, 600, 600}));
  // With a count of 0 the nines are ignored and the margins become 0 rather than staying at 600.
  Table10 none{{0, 9, 9, 9, 9}};
  ASSERT_EQ(cmd_doc_set_table10(ctx(), v(), none.bytes()), 0);
  EXPECT_EQ(margins_of(), (std::vector<int16_t>{0, 0, 0, 0}));
  // The style is a local of this test, while TearDown still works on the document, so the pointer
  // is taken out before the style is gone.
  doc.style = nullptr;
}

// Releasing a viewer record gives back every copy the settings made, its
// own and its document's.
TEST_F(ViewerSettings, ViewerReleaseGivesBackTheSettings) {
  // This viewer is allocated from the pool, unlike the fixture's own setup, because the release of
  // the whole record is what is tested.
  auto* viewer = static_cast<ViewerRecord*>(cmd_typed_array_new(ctx(), kTypeDesc2, 1));
  ASSERT_NE(viewer, nullptr);
  uint32_t empty = f.pool()->used;
  Table42 t = margins(1, 10);
  // Must come before a document is attached, or the table would go to the document and the waiting
  // copy would not be covered.
  EXPECT_EQ(cmd_doc_set_table42(ctx(), viewer, t.bytes()), 0);  // pending
  EXPECT_EQ(cmd_viewer_set_name_a(ctx(), viewer, kName, 1), 0);
  EXPECT_EQ(cmd_viewer_set_name_b(ctx(), viewer, kName, 1), 0);
  EXPECT_EQ(cmd_viewer_set_locator(ctx(), viewer, kName), 0);
  DocumentRecord* open = lay_doc_alloc(ctx());
  ASSERT_NE(open, nullptr);
  ASSERT_EQ(lay_doc_init(ctx(), open), 0);
  SectionItem* own_item = doc_item_alloc(ctx());  // the document frees its item
  ASSERT_NE(own_item, nullptr);
  *own_item = item;
  ASSERT_EQ(lay_doc_add_item(open, own_item), 0);
  // From here on the setters reach the document as well, and the viewer's release takes the
  // document with it.
  viewer->document = open;
  Table10 t10{{1, 1, 1, 1, 1}};
  EXPECT_EQ(cmd_viewer_set_name16(ctx(), viewer, kName), 0);
  EXPECT_EQ(cmd_doc_set_table10(ctx(), viewer, t10.bytes()), 0);
  // The viewer still holds its waiting table, so two copies of this kind exist and both have to be
  // given back.
  EXPECT_EQ(cmd_doc_set_table42(ctx(), viewer, t.bytes()), 0);
  EXPECT_EQ(cmd_doc_set_table_ptr(ctx(), viewer, eng_pool_alloc(f.pool(), 8)), 0);
  EXPECT_GT(f.pool()->used, empty);
  EXPECT_EQ(cmd_typed_array_free(ctx(), viewer, kTypeDesc2, 1), 0);
  // The document went with the viewer, the copies its setters made too.
  EXPECT_EQ(f.pool()->used, used);
}

}  // namespace
