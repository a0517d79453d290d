// The view settings record's accessors: accepted values, change bits, the
// viewer and record checks, the rate rule, the font name copy and the count.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/PoolFill.h"

namespace {

using zktest::EngineFixture;

// Each test gets one fresh settings record from the engine's typed array allocator, and TearDown
// gives it back with the same type and count of 1. The viewer is linked to a local document
// because the rate getter takes its answer from there. The tests call the accessors through the
// engine context and judge them by the return value, the result left in the viewer or globals, and
// the bits in the record's change mask.
class ViewSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    f.viewer()->document = &document;
    s = static_cast<ViewSettingsRecord*>(cmd_typed_array_new(f.ctx(), kTypeDesc8, 1));
    ASSERT_NE(s, nullptr);
  }
  void TearDown() override { cmd_typed_array_free(f.ctx(), s, kTypeDesc8, 1); }
  // Copies the four mask bytes into one integer so a test can compare all 32 bits at once. On a
  // little-endian machine byte 0 lands in the lowest eight bits, which the shift in the setter
  // test relies on.
  uint32_t mask() const {
    uint32_t m = 0;
    std::memcpy(&m, s->change_mask, 4);
    return m;
  }
  void clear_mask() { std::memset(s->change_mask, 0, 4); }

  EngineFixture f;
  DocumentRecord document{};
  ViewSettingsRecord* s = nullptr;
};

using Setter = std::function<int32_t(ZkEngineContext*, ViewSettingsRecord*, int32_t)>;

// The rows share one record that is not reset between them, so each starts from the values the row
// before left. Only the change mask is cleared.
TEST_F(ViewSettings, SettersAcceptTheirRangeAndMarkTheirChangeBit) {
  struct Case {
    const char* what;
    // One common signature for setters whose parameters differ in width. Each lambda narrows the
    // value itself, so 255 reaches switch c as a full byte and -1 reaches mode as a signed 16-bit
    // number.
    Setter set;
    int32_t good, bad;  // bad == good: every value is accepted
    // Index of the byte in change_mask; bit is the mask within that byte. Two rows may share a
    // bit, as count and count flag do.
    int byte;
    uint8_t bit;
  };
  const Case cases[] = {
      {"binding", [](auto c, auto r, int32_t v) { return cmd_vs_set_binding_flag(c, r, uint16_t(v)); }, 1, 2, 0, 0x01},
      {"flag3", [](auto c, auto r, int32_t v) { return cmd_vs_set_flag3(c, r, uint16_t(v)); }, 8, 4, 0, 0x04},
      {"word a", [](auto c, auto r, int32_t v) { return cmd_vs_set_word_a(c, r, uint16_t(v)); }, 7, 7, 0, 0x10},
      {"word b", [](auto c, auto r, int32_t v) { return cmd_vs_set_word_b(c, r, uint16_t(v)); }, 7, 7, 0, 0x20},
      {"word c", [](auto c, auto r, int32_t v) { return cmd_vs_set_word_c(c, r, uint16_t(v)); }, 7, 7, 0, 0x40},
      {"text colour", [](auto c, auto r, int32_t v) { return cmd_vs_set_text_colour(c, r, uint8_t(v), 2, 3); }, 1, 1, 0, 0x80},
      {"back colour", [](auto c, auto r, int32_t v) { return cmd_vs_set_back_colour(c, r, uint8_t(v), 2, 3); }, 1, 1, 1, 0x01},
      {"word d", [](auto c, auto r, int32_t v) { return cmd_vs_set_word_d(c, r, uint16_t(v)); }, 9, 9, 1, 0x02},
      {"mode", [](auto c, auto r, int32_t v) { return cmd_vs_set_mode3(c, r, int16_t(v)); }, 0, 3, 1, 0x08},
      {"mode below", [](auto c, auto r, int32_t v) { return cmd_vs_set_mode3(c, r, int16_t(v)); }, 2, -1, 1, 0x08},
      {"switch d", [](auto c, auto r, int32_t v) { return cmd_vs_set_switch_d(c, r, uint8_t(v)); }, 1, 2, 1, 0x20},
      {"switch e", [](auto c, auto r, int32_t v) { return cmd_vs_set_switch_e(c, r, v); }, 0, -1, 1, 0x40},
      {"rate", [](auto c, auto r, int32_t v) { return cmd_vs_set_rate(c, r, v); }, 1500, 1500, 1, 0x80},
      {"third colour", [](auto c, auto r, int32_t v) { return cmd_vs_set_third_colour(c, r, uint8_t(v), 2, 3); }, 1, 1, 2, 0x01},
      {"switch c", [](auto c, auto r, int32_t v) { return cmd_vs_set_switch_c(c, r, uint8_t(v)); }, 0, 255, 2, 0x02},
      {"switch a", [](auto c, auto r, int32_t v) { return cmd_vs_set_switch_a(c, r, uint8_t(v)); }, 0, 2, 2, 0x04},
      {"switch b", [](auto c, auto r, int32_t v) { return cmd_vs_set_switch_b(c, r, uint8_t(v)); }, 0, 2, 2, 0x08},
      {"count", [](auto c, auto r, int32_t v) { return cmd_vs_set_count(c, r, uint16_t(v)); }, 50, 51, 2, 0x80},
      {"count flag", [](auto c, auto r, int32_t v) { return cmd_vs_set_count_flag(c, r, v); }, 1, 1, 2, 0x80},
      {"switch f", [](auto c, auto r, int32_t v) { return cmd_vs_set_switch_f(c, r, v); }, 5, 5, 3, 0x02},
      {"switch g", [](auto c, auto r, int32_t v) { return cmd_vs_set_switch_g(c, r, v); }, 5, 5, 3, 0x04},
  };
  for (const Case& c : cases) {
    clear_mask();
    if (c.bad != c.good) {
      // The snapshot includes the change mask, just cleared, so the byte comparison catches a
      // stray bit as well as a changed field.
      ViewSettingsRecord before = *s;
      EXPECT_EQ(c.set(f.ctx(), s, c.bad), ZK_ERR_ARGUMENT) << c.what;
      EXPECT_EQ(std::memcmp(&before, s, sizeof before), 0) << c.what;  // nothing changed, no bit
      EXPECT_EQ(f.viewer()->last_result, ZK_ERR_ARGUMENT) << c.what;
      EXPECT_EQ(f.viewer()->abort_status, ZK_ERR_ARGUMENT) << c.what;
    }
    // The accepted value follows the refused one directly, which shows that a refusal does not
    // block the next call and that last_result goes back to 0.
    EXPECT_EQ(c.set(f.ctx(), s, c.good), 0) << c.what;
    // Equality, not a bit test, so marking any further bit fails too. For switch f, byte 3 and bit
    // 0x02 give 0x02 << 24, or 0x02000000.
    EXPECT_EQ(mask(), uint32_t{c.bit} << (8 * c.byte)) << c.what;
    EXPECT_EQ(f.viewer()->last_result, 0) << c.what;
    // Without a view: -254 and nothing marked.
    clear_mask();
    f.viewer()->type = 1;
    EXPECT_EQ(c.set(f.ctx(), s, c.good), ZK_ERR_WRONG_TYPE) << c.what;
    // The type must be 2 again before the next row, whose setter would otherwise be refused.
    f.viewer()->type = 2;
    EXPECT_EQ(mask(), 0u) << c.what;
  }
}

TEST_F(ViewSettings, GettersReadTheFieldsOrGiveTheirFailureValue) {
  ASSERT_EQ(cmd_vs_set_word_b(f.ctx(), s, 44), 0);
  ASSERT_EQ(cmd_vs_set_binding_flag(f.ctx(), s, 1), 0);
  ASSERT_EQ(cmd_vs_set_flag3(f.ctx(), s, 8), 0);
  // The two setters share one word: binding gives bit 0 and flag3 gives bit 3, so 1 + 8 reads as
  // 9.
  EXPECT_EQ(cmd_vs_get_layout_flags(f.ctx(), s), 9);
  ASSERT_EQ(cmd_vs_set_flag3(f.ctx(), s, 0), 0);
  EXPECT_EQ(cmd_vs_get_layout_flags(f.ctx(), s), 1);  // only bit 3 went
  EXPECT_EQ(cmd_vs_get_word_b(f.ctx(), s), 44);
  // Nothing in this test sets the mode, the switches or the third colour, so these are the values
  // a new record starts with.
  EXPECT_EQ(cmd_vs_get_mode3(f.ctx(), s), 2);
  EXPECT_EQ(cmd_vs_get_switch_a(f.ctx(), s), 1);
  EXPECT_EQ(cmd_vs_get_switch_e(f.ctx(), s), 1);
  uint8_t r = 0, b = 0;
  // A null component pointer is skipped, so a caller can ask for just the parts it needs.
  EXPECT_EQ(cmd_vs_get_third_colour(f.ctx(), s, &r, nullptr, &b), 0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(b, 255);

  // A record of another type, a missing one, and no viewer.
  ViewSettingsRecord other = *s;
  // Only the copy's type changes; the fixture's record stays valid for the checks further down.
  other.type = 10;
  for (const ViewSettingsRecord* bad : {static_cast<const ViewSettingsRecord*>(&other),
                                        static_cast<const ViewSettingsRecord*>(nullptr)}) {
    // Each getter has its own failure value. The word setters take every value, so 0xFFFF alone
    // does not prove a failure; last_result does.
    EXPECT_EQ(cmd_vs_get_word_b(f.ctx(), bad), 0xFFFF);
    EXPECT_EQ(f.viewer()->last_result, ZK_ERR_ARGUMENT);
    EXPECT_EQ(cmd_vs_get_switch_c(f.ctx(), bad), 255);
    EXPECT_EQ(cmd_vs_get_switch_e(f.ctx(), bad), 0x7FFF);
    EXPECT_EQ(cmd_vs_get_font_name(f.ctx(), bad), nullptr);
    EXPECT_EQ(cmd_vs_get_rate(f.ctx(), bad), -1);
    EXPECT_EQ(cmd_vs_get_text_colour(f.ctx(), bad, &r, nullptr, nullptr), ZK_ERR_ARGUMENT);
    EXPECT_EQ(cmd_vs_set_word_a(f.ctx(), const_cast<ViewSettingsRecord*>(bad), 1), ZK_ERR_ARGUMENT);
  }
  // The clean mark does not make a record another type; the count group
  // and switches f and g do not look at the type at all.
  other.type = 9;
  EXPECT_EQ(cmd_vs_get_word_b(f.ctx(), &other), 44);
  other.type = 10;
  EXPECT_EQ(cmd_vs_get_switch_f(f.ctx(), &other), 1);
  EXPECT_EQ(cmd_vs_set_count(f.ctx(), &other, 3), 0);
  // The viewer is not put back, so checks that need one have to stand before this line.
  f.ctx()->globals->viewer = nullptr;
  EXPECT_EQ(cmd_vs_get_layout_flags(f.ctx(), s), 0xFFFF);
  EXPECT_EQ(cmd_vs_get_switch_b(f.ctx(), s), 255);
  EXPECT_EQ(cmd_vs_set_rate(f.ctx(), s, 5), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(cmd_vs_get_layout_flags(nullptr, s), 0xFFFF);
}

TEST_F(ViewSettings, ColourReadIsNotFailedByAnEarlierAbort) {
  f.viewer()->abort_flag = 1;  // cleared on entry: an earlier abort does not count
  uint8_t g = 0;
  EXPECT_EQ(cmd_vs_get_back_colour(f.ctx(), s, nullptr, &g, nullptr), 0);
  EXPECT_EQ(g, 255);
}

TEST_F(ViewSettings, RateIsStoredOnlyForDocumentsThatUseIt) {
  ASSERT_EQ(cmd_vs_set_rate(f.ctx(), s, 1250), 0);
  // The setter kept 1250, but while uses_rates is 0 the getter answers 1000. Turning the flag on
  // brings out 1250 without a second set, so the choice is made at the read.
  EXPECT_EQ(cmd_vs_get_rate(f.ctx(), s), 1000);
  document.uses_rates = 1;
  EXPECT_EQ(cmd_vs_get_rate(f.ctx(), s), 1250);
  f.viewer()->document = nullptr;
  // A missing document has its own failure value, distinct from the -1 for a bad record.
  EXPECT_EQ(cmd_vs_get_rate(f.ctx(), s), -255);
}

TEST_F(ViewSettings, FontNameIsCopiedAndKeptWhenThePoolRunsOut) {
  const std::u16string serif = u"Serif";
  ASSERT_EQ(cmd_vs_set_font_name(f.ctx(), s, reinterpret_cast<const uint16_t*>(serif.c_str())), 0);
  const uint16_t* kept = cmd_vs_get_font_name(f.ctx(), s);
  ASSERT_NE(kept, nullptr);
  // The record holds its own copy, so the caller's string need not outlive the call.
  EXPECT_NE(kept, reinterpret_cast<const uint16_t*>(serif.c_str()));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(kept)), serif);
  EXPECT_EQ(cmd_vs_set_font_name(f.ctx(), s, nullptr), ZK_ERR_ARGUMENT);
  clear_mask();
  const std::u16string longer(300, u'x');
  {
    // Keeps the pool exhausted until the block closes; the same long name is accepted afterwards.
    zktest::PoolFill fill(f.pool());
    EXPECT_EQ(cmd_vs_set_font_name(f.ctx(), s, reinterpret_cast<const uint16_t*>(longer.c_str())), ZK_ERR_NO_MEMORY);
    EXPECT_EQ(f.globals()->last_error, ZK_ERR_NO_MEMORY);
  }
  // The error stays in the globals until reset, so the provoked failure is cleared by hand.
  f.globals()->last_error = 0;
  EXPECT_EQ(mask(), 0u);
  // The old name must survive a failed allocation, so releasing it before the new block is secured
  // would break this.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(cmd_vs_get_font_name(f.ctx(), s))), serif);
  ASSERT_EQ(cmd_vs_set_font_name(f.ctx(), s, reinterpret_cast<const uint16_t*>(longer.c_str())), 0);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(cmd_vs_get_font_name(f.ctx(), s))), longer);
}

TEST_F(ViewSettings, CountReadsUnsetUntilACountIsStored) {
  // Starts at a value no call here returns, so both the 12 and the later 0 are seen to be written.
  uint16_t out = 7;
  ASSERT_EQ(cmd_vs_set_count(f.ctx(), s, 12), 0);
  EXPECT_EQ(cmd_vs_get_count(f.ctx(), s, &out), 0);
  EXPECT_EQ(out, 12);
  ASSERT_EQ(cmd_vs_set_count_unset(f.ctx(), s), 0);
  EXPECT_EQ(cmd_vs_get_count_unset(f.ctx(), s), 1);
  // Reading an unset count fails and also zeroes the output, so the earlier 12 does not linger.
  EXPECT_EQ(cmd_vs_get_count(f.ctx(), s, &out), ZK_ERR_GENERAL);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(cmd_vs_set_count(f.ctx(), s, 51), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_vs_get_count_unset(f.ctx(), s), 1);  // a refused count leaves it unset
  // 50 is the highest count accepted, and storing it also ends the unset state.
  ASSERT_EQ(cmd_vs_set_count(f.ctx(), s, 50), 0);
  EXPECT_EQ(cmd_vs_get_count_unset(f.ctx(), s), 0);
  EXPECT_EQ(cmd_vs_get_count(f.ctx(), s, &out), 0);
  EXPECT_EQ(out, 50);
  EXPECT_EQ(cmd_vs_get_count(f.ctx(), s, nullptr), ZK_ERR_ARGUMENT);
}

}  // namespace
