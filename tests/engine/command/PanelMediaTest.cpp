// The information panel's line-breaking sets, media object records, the
// framed UTF-8 converter and the open result's entry readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/ContentFixture.h"
#include "tests/engine/support/PoolFill.h"

namespace {

using Panel = zktest::ContentObjectTest;

std::vector<uint16_t> units(const RuleSet16& set) { return {set.chars, set.chars + set.count}; }

TEST_F(Panel, TheBreakSetsAreWholeSortedAndEnded) {
  RuleSetRecord rules{};
  lay_strtriple_init(&rules);
  ASSERT_EQ(cmd_panel_install_break_sets(ctx(), &rules), 0);
  EXPECT_EQ(rules.rule_state, 2);
  struct Expect {
    const RuleSet16* set;
    uint32_t count;
    uint16_t last_of_string;  // the string's last double-byte character
  } sets[] = {{&rules.start_forbidden, 82, 0xFF06},  // 81 95
              {&rules.end_forbidden, 25, 0xFF3C},    // 81 5F
              {&rules.hanging, 8, 0x3000}};          // 81 40
  for (const Expect& e : sets) {
    ASSERT_EQ(e.set->count, e.count);
    const std::vector<uint16_t> u = units(*e.set);
    EXPECT_TRUE(std::is_sorted(u.begin(), u.end())) << e.count;
    EXPECT_EQ(e.set->chars[e.set->count], 0xFFFF) << e.count;
    EXPECT_NE(std::find(u.begin(), u.end(), e.last_of_string), u.end()) << e.count;
  }
  const std::vector<uint16_t> start = units(rules.start_forbidden);
  for (uint16_t c : {uint16_t(','), uint16_t(' '), uint16_t(0x3041), uint16_t(0x3001), uint16_t(0x2103)})
    EXPECT_NE(std::find(start.begin(), start.end(), c), start.end()) << std::hex << c;
  const std::vector<uint16_t> end = units(rules.end_forbidden);
  for (uint16_t c : {uint16_t('('), uint16_t(0x300C), uint16_t(0xFFE5)})
    EXPECT_NE(std::find(end.begin(), end.end(), c), end.end()) << std::hex << c;

  // A flow that has its sets keeps them.
  uint16_t* kept = rules.hanging.chars;
  ASSERT_EQ(cmd_panel_install_break_sets(ctx(), &rules), 0);
  EXPECT_EQ(rules.hanging.chars, kept);
  EXPECT_EQ(lay_strtriple_free(ctx(), &rules), 0);

  // An exhausted pool leaves no half-made set behind.
  RuleSetRecord none{};
  lay_strtriple_init(&none);
  {
    zktest::PoolFill full(&ctx()->globals->pool);
    EXPECT_EQ(cmd_panel_install_break_sets(ctx(), &none), -17);
  }
  EXPECT_EQ(none.start_forbidden.chars, nullptr);
  EXPECT_EQ(none.rule_state, 0);
}

TEST_F(Panel, MediaObjectsReleaseWhatTheyOwnAndNothingOfAnotherKind) {
  CmdMediaObject m;
  ASSERT_EQ(cmd_media_object_init(ctx(), &m), 0);
  EXPECT_EQ(m.head.kind, 17);
  EXPECT_EQ(m.object_id, -1);
  EXPECT_EQ(m.head.release, &cmd_media_object_release);
  ZkMemPool* pool = &ctx()->globals->pool;
  m.buffer_a = eng_pool_alloc(pool, 8);
  m.buffer_c = eng_pool_alloc(pool, 8);
  m.resource = static_cast<BufferRecord*>(eng_pool_calloc(pool, 1, sizeof(BufferRecord)));
  m.resource->data = static_cast<uint8_t*>(eng_pool_alloc(pool, 16));
  m.media = static_cast<ObjMediaRef*>(eng_pool_calloc(pool, 1, sizeof(ObjMediaRef)));
  m.media->file_name = static_cast<char*>(eng_pool_alloc(pool, 12));

  CmdMediaObject other = m;
  other.head.kind = 16;
  EXPECT_EQ(cmd_media_object_release(ctx(), &other), -255);
  EXPECT_EQ(other.buffer_a, m.buffer_a);  // nothing freed
  EXPECT_EQ(cmd_media_object_release(ctx(), &m), 0);
  EXPECT_EQ(m.buffer_a, nullptr);
  EXPECT_EQ(m.resource, nullptr);
  EXPECT_EQ(m.media, nullptr);
  // The fixture checks that the pool is back where it was.
}

TEST_F(Panel, TheFramedConverterAndTheEntryReaders) {
  struct Case {
    std::string text;
    uint32_t length;
    int32_t frame;
    std::vector<uint16_t> out;
  } cases[] = {
      {"", 0, 1, {0xFFFE, 0xFFFF}},
      {"", 0, 0, {}},
      {"ab", 0, 1, {0xFFFE, 'a', 'b', 0xFFFF}},
      {"abc", 2, 0, {'a', 'b'}},
      {"\xE3\x81\x82z", 0, 0, {0x3042, 'z'}},
  };
  for (const Case& c : cases) {
    uint16_t* s = nullptr;
    uint32_t count = 99;
    ASSERT_EQ(cmd_utf8_to_utf16_framed(ctx(), reinterpret_cast<const uint8_t*>(c.text.c_str()), c.length, &s, &count,
                                       c.frame),
              0)
        << c.text;
    EXPECT_EQ(std::vector<uint16_t>(s, s + count), c.out) << c.text;
    EXPECT_EQ(s[count], 0) << c.text;
    eng_pool_free(&ctx()->globals->pool, s);
  }
  uint16_t* s = nullptr;
  uint32_t count = 0;
  EXPECT_EQ(cmd_utf8_to_utf16_framed(ctx(), nullptr, 0, &s, &count, 1), -255);
  {
    zktest::PoolFill full(&ctx()->globals->pool);
    EXPECT_EQ(cmd_utf8_to_utf16_framed(ctx(), reinterpret_cast<const uint8_t*>("x"), 0, &s, &count, 0), -17);
    EXPECT_EQ(ctx()->globals->last_error, -17);
  }

  const uint16_t name[] = {'n', 0};
  CmdOpenEntry e{0, {1, -2, 3}, {4, 5, 6}, name};
  int32_t v = 0;
  uint8_t b = 0;
  const uint16_t* n = nullptr;
  EXPECT_EQ(cmd_entry_value2_get(ctx(), &e, &v), 0);
  EXPECT_EQ(v, -2);
  EXPECT_EQ(cmd_entry_byte3_get(ctx(), &e, &b), 0);
  EXPECT_EQ(b, 6);
  EXPECT_EQ(cmd_entry_name_get(nullptr, &e, &n), 0);
  EXPECT_EQ(n, name);
  EXPECT_EQ(cmd_entry_value1_get(ctx(), nullptr, &v), -252);
  EXPECT_EQ(cmd_entry_byte1_get(ctx(), &e, nullptr), -252);
}


// The host's two slots for a tapped media object, recording every call.
struct MediaCall {
  int slot;
  std::u16string path;
  uint16_t size;
  intptr_t stop;
};
std::vector<MediaCall> media_calls;
int32_t media_fails_in = -1;  // the slot whose callback fails
int32_t record_call(int slot, intptr_t a, uint16_t b, intptr_t c) {
  media_calls.push_back({slot, a ? std::u16string(reinterpret_cast<const char16_t*>(a)) : u"", b, c});
  return media_fails_in == slot ? 1 : 0;
}
int32_t resource_slot(void*, intptr_t a, uint16_t b, intptr_t c) { return record_call(4, a, b, c); }
int32_t media_slot(void*, intptr_t a, uint16_t b, intptr_t c) { return record_call(5, a, b, c); }

// A tapped media object: a clip first stops the host's resource, then goes
// to the media callback only when the engine renders its kind and it names
// a file of the book; an embedded resource goes to the resource callback.
// The globals' kind-17 page-event slot is the same handler.
TEST_F(Panel, ATappedMediaObjectGoesToTheRightHostCallback) {
  ZkMemPool* pool = &ctx()->globals->pool;
  DocumentRecord document{};
  ViewerRecord viewer{};
  viewer.type = 2;
  viewer.document = &document;
  viewer.host_callbacks[4] = reinterpret_cast<void*>(resource_slot);
  viewer.host_callbacks[5] = reinterpret_cast<void*>(media_slot);
  char clip[32];
  ObjMediaRef ref{clip, 3};
  CmdMediaObject m;
  ASSERT_EQ(cmd_media_object_init(ctx(), &m), 0);
  m.media = &ref;
  const std::u16string none;
  struct Case {
    const char* path;
    uint16_t kind;  // 3 "video/mp4" is rendered, 1 "video/3gpp2" is not
    bool with_viewer;
    int fails_in;
    int result;
    std::vector<int> slots;
  } cases[] = {
      {"movie/clip.mp4", 3, true, -1, 0, {4, 5}},
      {"movie/clip.3g2", 1, true, -1, 0, {4}},
      {"", 3, true, -1, 0, {4}},
      {"../outside.mp4", 3, true, -1, -255, {4}},
      {"/abs/clip.mp4", 3, true, -1, -255, {4}},
      {"movie/clip.mp4", 3, false, -1, 0, {}},
      {"movie/clip.mp4", 3, true, 4, -255, {4}},
      {"movie/clip.mp4", 3, true, 5, -255, {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + std::to_string(c.kind) + (c.with_viewer ? " viewer" : "") + std::to_string(c.fails_in));
    std::snprintf(clip, sizeof clip, "%s", c.path);
    ref.kind = c.kind;
    media_calls.clear();
    media_fails_in = c.fails_in;
    ASSERT_EQ(cmd_viewer_set_current(ctx(), c.with_viewer ? &viewer : nullptr), 0);
    EXPECT_EQ(cmd_media_object_activate(ctx(), &m, &document), c.result);
    std::vector<int> slots;
    for (const MediaCall& call : media_calls) slots.push_back(call.slot);
    EXPECT_EQ(slots, c.slots);
    if (!media_calls.empty()) {
      EXPECT_EQ(media_calls[0].path, none);  // the stop: no text, size 0, stop 1
      EXPECT_EQ(media_calls[0].size, 0);
      EXPECT_EQ(media_calls[0].stop, 1);
    }
    if (media_calls.size() == 2) {
      EXPECT_EQ(media_calls[1].path, u"movie/clip.mp4");
      EXPECT_EQ(media_calls[1].stop, 0);
    }
  }
  media_fails_in = -1;

  // An embedded resource: to the resource callback with its path; nothing
  // without a path, and a failure without a viewer.
  m.media = nullptr;
  char resource_path[] = "images/a.png";
  BufferRecord resource{reinterpret_cast<uint8_t*>(resource_path), sizeof resource_path, sizeof resource_path - 1};
  m.resource = &resource;
  ASSERT_EQ(cmd_viewer_set_current(ctx(), &viewer), 0);
  media_calls.clear();
  EXPECT_EQ(ctx()->globals->page_event_handlers[3](ctx(), &m), 0);
  ASSERT_EQ(media_calls.size(), 1u);
  EXPECT_EQ(media_calls[0].slot, 4);
  EXPECT_EQ(media_calls[0].path, u"images/a.png");
  EXPECT_EQ(media_calls[0].stop, 0);
  media_calls.clear();
  resource.size = 0;
  EXPECT_EQ(cmd_media_object_activate(ctx(), &m, &document), 0);
  resource.size = sizeof resource_path;
  // A path that does not end inside its buffer is never read past it.
  char unended[4] = {'a', 'b', 'c', 'd'};
  BufferRecord open_ended{reinterpret_cast<uint8_t*>(unended), sizeof unended, sizeof unended};
  m.resource = &open_ended;
  EXPECT_EQ(cmd_media_object_activate(ctx(), &m, &document), -255);
  m.resource = &resource;
  {
    zktest::PoolFill full(pool);
    EXPECT_EQ(cmd_media_object_activate(ctx(), &m, &document), -17);
  }
  EXPECT_TRUE(media_calls.empty());
  ASSERT_EQ(cmd_viewer_set_current(ctx(), nullptr), 0);
  EXPECT_EQ(cmd_media_object_activate(ctx(), &m, &document), -255);
  m.resource = nullptr;
  EXPECT_EQ(cmd_media_object_activate(ctx(), &m, &document), 0);  // nothing to hand over

  // Another kind of record is not a media object.
  m.head.kind = 16;
  EXPECT_EQ(ctx()->globals->page_event_handlers[3](ctx(), &m), -255);
  EXPECT_TRUE(media_calls.empty());
}

}  // namespace

namespace {

TEST(PanelScroll, StateRangeAndWhereEachHandlerDrawsFrom) {
  struct State {
    int32_t first, last;
    uint32_t count;
    int32_t mode, visible;
  } states[] = {{0, 9, 10, 0, 10}, {0, 4, 10, 10, 5}, {3, 7, 10, 15, 5}, {5, 9, 10, 5, 5}, {0, 0, 0, 0, 0}};
  for (const State& s : states) {
    EXPECT_EQ(cmd_panel_scroll_mode(s.first, s.last, s.count), s.mode) << s.first << "-" << s.last;
    int32_t first = -1, visible = -1, total = -1;
    cmd_panel_range_of(s.first, s.last, s.count, &first, &visible, &total);
    EXPECT_EQ(visible, s.visible) << s.first << "-" << s.last;
    EXPECT_EQ(total, static_cast<int32_t>(s.count));
  }
  struct Scroll {
    int32_t handler, first, last;
    bool draws;
    int32_t start;
  } scrolls[] = {
      {0, 0, 4, true, 5}, {0, 5, 9, false, 0},   // page down, and at the last line
      {2, 3, 7, true, 4}, {2, 5, 9, false, 0},   // line down
      {3, 3, 7, true, 2}, {3, 0, 4, false, 0},   // line up, and at the first line
      {1, 7, 9, true, 3}, {1, 2, 6, true, 0},    // page up by four lines, not below 0
  };
  for (const Scroll& s : scrolls) {
    int32_t start = 0;
    EXPECT_EQ(cmd_panel_scroll_start(s.handler, s.first, s.last, 10, 4, &start), s.draws) << s.handler << " " << s.first;
    if (s.draws) {
      EXPECT_EQ(start, s.start) << s.handler << " " << s.first;
    }
  }
  int32_t start = 0;
  EXPECT_FALSE(cmd_panel_scroll_start(0, 0, 0, 0, 4, &start));  // nothing below an empty panel
  // Page-up lines: (height + spacings - insets) / (extent + spacings).
  EXPECT_EQ(cmd_panel_lines_per_area(300, 2, 4, 10, 10, 20), 11);  // 286 / 26
  EXPECT_EQ(cmd_panel_lines_per_area(10, 0, 0, 10, 10, 20), 0);
  EXPECT_EQ(cmd_panel_lines_per_area(300, 0, 0, 0, 0, 0), 0);
  // Drawing checks the count before first <= count - 1.
  EXPECT_EQ(cmd_panel_draw_start(0, 0), 0);
  EXPECT_EQ(cmd_panel_draw_start(9, 10), 1);
  EXPECT_EQ(cmd_panel_draw_start(10, 10), -255);
}

}  // namespace
