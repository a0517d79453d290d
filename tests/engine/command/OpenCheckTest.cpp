// The checks of an open record before anything is opened: rectangle,
// restricted opens, host data and the view settings with their clamps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"

namespace {

// The open record keeps only a raw pointer to this text, so the string has static storage and
// outlives each record built from it.
const std::u16string kPath = u"/books/a.txt";

// Builds a record that passes the check when the rectangle is good: host_data stays null, and the
// switch of 1 stands in for it. A test then spoils one thing at a time. The rectangle is pointed
// to, not copied, so it must outlive the record.
EngineOpenParams open_record(ReqRect* rect) {
  EngineOpenParams p{};
  p.path = reinterpret_cast<const uint16_t*>(kPath.c_str());
  p.rectangle = rect;
  p.host_data_switch = 1;
  return p;
}

TEST(OpenCheck, RectangleBoundsAreInclusive) {
  struct Case {
    int16_t x, y, w, h;
    int32_t want;
  };
  // The accepted ends sit beside the first refused values: x may be -0x4000 but not -0x4001, y may
  // be 0x4000 but not 0x4001, and a side may be 1 or 16384 but not 0, 16385 or negative.
  const Case cases[] = {
      {0, 0, 240, 320, 0},       {-0x4000, 0x4000, 1, 16384, 0}, {-0x4001, 0, 10, 10, -1},
      {0, 0x4001, 10, 10, -1},   {0, 0, 0, 10, -1},              {0, 0, 10, 16385, -1},
      {0, 0, -5, 10, -1},
  };
  for (const Case& c : cases) {
    ReqRect r{15, c.x, c.y, c.w, c.h};
    EXPECT_EQ(cmd_rect_check(&r), c.want) << c.x << " " << c.y << " " << c.w << " " << c.h;
    EngineOpenParams p = open_record(&r);
    EXPECT_EQ(cmd_open_params_check(&p), c.want);
  }
  EXPECT_EQ(cmd_rect_check(nullptr), -1);
}

TEST(OpenCheck, RectangleAndHostDataAreRequiredUnlessRestricted) {
  ReqRect r{15, 0, 0, 240, 320};
  int host = 0;
  struct Case {
    bool rect;
    uint32_t options;
    int32_t host_switch;
    bool host_data;
    int32_t want;
  };
  const Case cases[] = {
      {false, 0, 1, true, -1},                 // no rectangle for a view
      {false, kOpenRestricted, 0, false, 0},   // properties only: neither needed
      {false, 0x10 | 0x4, 1, true, -1},        // other option bits do not stand in
      {true, 0, 0, false, -1},                 // no host data and no switch
      {true, 0, 0, true, 0},
      {true, 0, 2, false, -1},                 // the switch counts only as 1
      {true, kOpenRestricted | 0x10, 0, false, 0},
  };
  for (const Case& c : cases) {
    EngineOpenParams p = open_record(c.rect ? &r : nullptr);
    p.option_flags = c.options;
    p.host_data_switch = c.host_switch;
    p.host_data = c.host_data ? &host : nullptr;
    EXPECT_EQ(cmd_open_params_check(&p), c.want) << c.rect << " " << c.options << " " << c.host_switch;
  }
  EXPECT_EQ(cmd_open_params_check(nullptr), -1);
  // Rectangle and switch are valid here, so the -1 can only come from the two-unit path.
  EngineOpenParams p = open_record(&r);
  const std::u16string short_path = u"ab";
  p.path = reinterpret_cast<const uint16_t*>(short_path.c_str());
  EXPECT_EQ(cmd_open_params_check(&p), -1);
}

TEST(OpenCheck, ViewSettingsAreRangeCheckedAndSizesClamped) {
  using Fill = std::function<void(ReqViewSettings&)>;
  struct Case {
    const char* what;
    Fill fill;
    int32_t want;
  };
  // A value counts only when its flag bit is set: spacing 5 fails under 0x4 but passes with flags
  // 0. The percentage also takes -1 and the count 0xFFFF, both outside their normal ranges.
  const Case cases[] = {
      {"high flag bits", [](auto& s) { s.flags = 0x10000000; }, -1},
      {"spacing 4", [](auto& s) { s.flags = 0x4, s.first_spacing = 4; }, 0},
      {"spacing 5", [](auto& s) { s.flags = 0x4, s.first_spacing = 5; }, -1},
      {"spacing 5 not applied", [](auto& s) { s.flags = 0, s.first_spacing = 5; }, 0},
      {"second spacing", [](auto& s) { s.flags = 0x100, s.second_spacing = 5; }, -1},
      {"alignment 5", [](auto& s) { s.flags = 0x200, s.alignment = 5; }, 0},
      {"alignment 6", [](auto& s) { s.flags = 0x200, s.alignment = 6; }, -1},
      {"percentage 100", [](auto& s) { s.flags = 0x1000, s.percentage = 100; }, 0},
      {"percentage 301", [](auto& s) { s.flags = 0x1000, s.percentage = 301; }, -1},
      {"percentage 99", [](auto& s) { s.flags = 0x1000, s.percentage = 99; }, -1},
      {"percentage default", [](auto& s) { s.flags = 0x1000, s.percentage = -1; }, 0},
      {"count 50", [](auto& s) { s.flags = 0x800000, s.count = 50; }, 0},
      {"count unset", [](auto& s) { s.flags = 0x800000, s.count = 0xFFFF; }, 0},
      {"count 51", [](auto& s) { s.flags = 0x800000, s.count = 51; }, -1},
  };
  for (const Case& c : cases) {
    ReqViewSettings s{};
    s.type = 16;
    c.fill(s);
    EXPECT_EQ(cmd_view_settings_check(&s), c.want) << c.what;
    // The same settings go through the whole open check, with everything else valid, so a refusal
    // there must come from the settings.
    ReqRect r{15, 0, 0, 240, 320};
    EngineOpenParams p = open_record(&r);
    p.view_settings = &s;
    EXPECT_EQ(cmd_open_params_check(&p), c.want) << c.what;
  }
  // Sizes out of range are corrected in the caller's record instead of refused: 3 is raised to 10
  // and 400 lowered to 255, and the result is still 0.
  ReqViewSettings s{};
  s.flags = 0x1 | 0x4000000;
  s.first_size = 3;
  s.second_size = 400;
  EXPECT_EQ(cmd_view_settings_check(&s), 0);
  EXPECT_EQ(s.first_size, 10);
  EXPECT_EQ(s.second_size, 255);
  s.flags = 0;
  // The earlier call overwrote this field with 10, so it is set to 3 again before the run without
  // flags.
  s.first_size = 3;
  EXPECT_EQ(cmd_view_settings_check(&s), 0);
  EXPECT_EQ(s.first_size, 3);  // only applied sizes are clamped
  EXPECT_EQ(cmd_view_settings_check(nullptr), -1);
}

TEST(OpenCheck, MarginTableNeedsItsFirstPairsAtLeast10AndItsLastAtMost255) {
  auto table = [](uint16_t count, uint16_t first, uint16_t last) {
    // The table is 21 words: the count, then two rows of five pairs each.
    std::vector<uint16_t> t(21, 100);
    t[0] = count;
    for (int row = 0; row < 2; ++row) {
      t[1 + row * 10] = t[2 + row * 10] = first;
      // With count 3 the last pair lands at 5 and 6, and at 15 and 16 in the second row. The guard
      // matters: count 0 would write at index -1, and count 6 at 21 and 22, past the end. With
      // count 1 the last pair replaces the first.
      if (count > 0 && count <= 5) t[1 + row * 10 + (count - 1) * 2] = t[2 + row * 10 + (count - 1) * 2] = last;
    }
    return t;
  };
  struct Case {
    uint16_t count, first, last;
    int32_t want;
  };
  const Case cases[] = {{3, 10, 255, 0}, {3, 9, 255, -1}, {3, 10, 256, -1}, {5, 20, 255, 0},
                        {6, 20, 20, -1}, {0, 10, 0, 0},   {1, 10, 10, 0}};
  for (const Case& c : cases) {
    std::vector<uint16_t> t = table(c.count, c.first, c.last);
    ReqViewSettings s{};
    // The flags stay 0, so a non-null pointer alone gets the table checked.
    s.table42 = reinterpret_cast<uint8_t*>(t.data());
    EXPECT_EQ(cmd_view_settings_check(&s), c.want) << c.count << " " << c.first << " " << c.last;
  }
}

}  // namespace
