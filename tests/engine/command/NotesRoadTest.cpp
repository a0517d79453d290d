// Notes on a real plain book through the control entry: added over a range
// with 4308, found under a point with 4305, covered by the rectangles of
// 8192 and the end boxes of 4372, removed with 227 and 230, coloured with
// 229 and 4307, and kept in the user-data file across 18 and a new open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/HitClassFakes.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tests/engine/support/TypedFakes.h"

namespace zktest {
extern int32_t pool_allocs_left;
}

namespace {

void* word(uintptr_t v) { return reinterpret_cast<void*>(v); }

// Ten kana a line; each character is two bytes of Shift_JIS, so line k
// starts at 21 k (its newline one byte).
const char* const kKana[] = {"\xE3\x81\x82", "\xE3\x81\x84", "\xE3\x81\x86", "\xE3\x81\x88", "\xE3\x81\x8A",
                             "\xE3\x81\x8B", "\xE3\x81\x8D", "\xE3\x81\x8F", "\xE3\x81\x91", "\xE3\x81\x93"};
constexpr int kLineBytes = 21;

std::string book_text(int lines) {
  std::string s;
  for (int k = 0; k < lines; ++k) {
    for (int c = 0; c < 10; ++c) s += kKana[(k + c) % 10];
    s += "\n";
  }
  return s;
}
int32_t pos(int line, int column) { return line * kLineBytes + 2 * column; }
// The characters of line k, columns a..b, as 16-bit units.
std::vector<uint16_t> chars(int line, int a, int b) {
  std::vector<uint16_t> out;
  for (int c = a; c <= b; ++c) out.push_back(zktest::u16(kKana[(line + c) % 10])[0]);
  return out;
}
std::vector<uint16_t> text_of(const uint16_t* t) {
  std::vector<uint16_t> out;
  for (; t && *t; ++t) out.push_back(*t);
  return out;
}

class NotesRoad : public ::testing::Test {
 protected:
  using Send = std::function<int32_t(uint16_t, void*, void*)>;

  void SetUp() override {
    zktest::real_road_begin();
    zktest::real_text_release = true;
    dir_ = zktest::temp_dir() + "/notes-road";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    file_ = dir_ + "/notes.txt";
    zktest::write_file(file_, zktest::to_sjis(book_text(60)));
    path_ = zktest::u16(file_);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    ASSERT_EQ(cmd_control(nullptr, CMD_ENGINE_START, nullptr, nullptr, nullptr), 0);
    cmd_global_state()->alloc_cb = [](size_t size) { return std::malloc(size); };
    cmd_global_state()->free_cb = [](void* pointer) { std::free(pointer); };
  }
  void TearDown() override {
    EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
    zktest::real_road_end();
    zktest::real_text_release = false;
    std::filesystem::remove_all(dir_);
  }

  // 0, 4339, 17 with the writing mode; the body; then 18 with the pool back
  // as it was, and 1.
  void visit(uint16_t writing_mode, const std::function<void(const Send&)>& body) {
    ContentCreateRequest request{0};
    ContentCreateOut made{};
    ASSERT_EQ(cmd_control(nullptr, CMD_CONTENT_CREATE, &request, &made, nullptr), 0);
    object_ = made.object;
    Send send = [&](uint16_t code, void* a, void* o) { return cmd_control(object_, code, a, o, nullptr); };
    ASSERT_EQ(send(4339, word(1), nullptr), 0);
    ctx_ = object_->context;
    uint32_t pool_before = 0;
    ASSERT_EQ(eng_pool_free_bytes(ctx_, &pool_before), 0);
    ReqRect rect{15, 0, 0, 400, 300};
    int host = 0;
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect;
    params.host_data = &host;
    ASSERT_EQ(send(17, &params, nullptr), 0);
    ASSERT_EQ(record()->kind, 1);
    document()->writing_mode = writing_mode;
    body(send);
    ReqPositionEntry where{};
    where.type = 1;
    EXPECT_EQ(send(18, &where, nullptr), 0);
    uint32_t pool_after = 0;
    ASSERT_EQ(eng_pool_free_bytes(ctx_, &pool_after), 0);
    EXPECT_EQ(pool_after, pool_before);
    EXPECT_EQ(send(CMD_CONTENT_CLOSE, nullptr, nullptr), 0);
  }

  ContentObjectRecord* record() { return static_cast<ContentObjectRecord*>(object_->record); }
  DocumentRecord* document() { return ctx_->globals->viewer->document; }
  ViewerRecord* viewer() { return ctx_->globals->viewer; }
  SectionItem* item() { return document()->items[document()->current_index]; }
  void free_text(uint16_t*& t) {
    eng_pool_free(&ctx_->globals->pool, t);
    t = nullptr;
  }

  // A note over [start, end] of the plain flow (entry 0).
  ReqNoteEntry add(const Send& send, int32_t start, int32_t end, int32_t expect = 0) {
    ReqNoteEntry r{};
    r.type = REQ_NOTE_ENTRY;
    r.start = start;
    r.end = end;
    EXPECT_EQ(send(4308, &r, nullptr), expect);
    return r;
  }
  std::vector<ReqRect> rects(const Send& send, int32_t start, int32_t end) {
    ReqRangeRects r = zktest::range_request(start, end);
    EXPECT_EQ(send(8192, &r, nullptr), 0);
    std::vector<ReqRect> out;
    for (uint32_t i = 0; i < r.count; ++i) {
      out.push_back(*r.rects[i]);
      cmd_record_free_by_type(object_, r.rects[i]);
    }
    eng_pool_free(&ctx_->globals->pool, r.rects);
    return out;
  }
  // 4305 at a point; the out's text and style are freed after the checks.
  struct Query {
    int32_t result, flow, start, end, progress;
    std::vector<uint16_t> text;
    uint8_t rgb[3];
  };
  Query query(const Send& send, int16_t x, int16_t y) {
    ReqNoteEntry out{};
    out.type = REQ_NOTE_ENTRY;
    const uintptr_t place = uint16_t(x) | uintptr_t(uint16_t(y)) << 16;
    Query q{send(4305, word(place), &out), out.entry_index, out.start, out.end, out.progress, text_of(out.text), {}};
    if (out.style)
      for (int i = 0; i < 3; ++i) q.rgb[i] = cmd_note_style_rgb(out.style)[i];
    free_text(out.text);
    cmd_record_free_by_type(object_, out.style);
    return q;
  }
  const ContentNode* node_at(int32_t position) {
    auto* flow = static_cast<ZkFlowRecord*>(item()->flow);
    const ZkPtrArray* lines = flow->comp_state->lines;
    for (uint32_t i = 0; i < lines->count; ++i) {
      auto* l = static_cast<LineRecord*>(lines->items[i]);
      for (uint32_t k = 0; k < l->runs.items.count; ++k) {
        auto* n = static_cast<ContentNode*>(l->runs.items.items[k]);
        if (n->start <= position && position < n->start + n->length) return n;
      }
    }
    return nullptr;
  }
  // The note colour carried by the character at a position (1: none).
  int32_t colour_at(int32_t position) {
    const ContentNode* n = node_at(position);
    if (!n) return -1;
    if (n->kind != 3) return (n->flags & 4) ? n->background_colour : 1;
    const auto* t = reinterpret_cast<const TextRunNode*>(n);
    for (int32_t g = 0; g < t->glyph_count; ++g)
      if (n->start + t->glyphs[g].text_offset == position) return (t->glyphs[g].flags & 4) ? t->glyphs[g].one_b : 1;
    return -1;
  }

  std::string dir_, file_;
  std::vector<uint16_t> path_;
  EngineContentObject* object_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
};

TEST_F(NotesRoad, ANoteIsAddedFoundCoveredAndKeptAcrossCloseAndReopen) {
  const int32_t orange = cmd_marker_colour_565(255, 128, 0);
  Query kept{};
  visit(1, [&](const Send& send) {
    ResultRecord12 colour{12, 9, 9, 9};
    ASSERT_EQ(send(4307, &colour, nullptr), 0);
    EXPECT_EQ((std::vector<int>{colour.red, colour.green, colour.blue}), (std::vector<int>{0, 0, 255}));
    ResultRecord12 pick{12, 255, 128, 0};
    ASSERT_EQ(send(229, &pick, nullptr), 0);
    ASSERT_EQ(send(4307, &colour, nullptr), 0);
    EXPECT_EQ((std::vector<int>{colour.red, colour.green, colour.blue}), (std::vector<int>{255, 128, 0}));

    // Line 1, columns 2 to 6.
    ReqNoteEntry note = add(send, pos(1, 2), pos(1, 6));
    EXPECT_EQ(note.start, pos(1, 2));
    EXPECT_EQ(note.end, pos(1, 6));
    EXPECT_EQ(text_of(note.text), chars(1, 2, 6));
    EXPECT_EQ(note.progress, pos(1, 2) * 100 / (60 * kLineBytes));
    free_text(note.text);
    EXPECT_EQ(record()->kind, 1);
    EXPECT_EQ(colour_at(pos(1, 1)), 1);
    for (int c = 2; c <= 6; ++c) EXPECT_EQ(colour_at(pos(1, c)), orange) << c;
    EXPECT_EQ(colour_at(pos(1, 7)), 1);

    // One line of the page: one rectangle, whose middle finds the note.
    const std::vector<ReqRect> boxes = rects(send, pos(1, 2), pos(1, 6));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].width, 5 * 20);
    const Query inside = query(send, int16_t(boxes[0].x + boxes[0].width / 2), int16_t(boxes[0].y + 5));
    EXPECT_EQ(inside.result, 0);
    EXPECT_EQ(inside.flow, 1);
    EXPECT_EQ(inside.start, pos(1, 2));
    EXPECT_EQ(inside.end, pos(1, 6));
    EXPECT_EQ(inside.text, chars(1, 2, 6));
    EXPECT_EQ((std::vector<int>{inside.rgb[0], inside.rgb[1], inside.rgb[2]}), (std::vector<int>{255, 128, 0}));
    kept = inside;
    kept.start = boxes[0].x + boxes[0].width / 2;  // the point, for the next visit
    kept.end = boxes[0].y + 5;
    // 225 shows a place inside a note, and nothing outside one.
    zktest::impl_calls.clear();
    ReqNoteEntry go{};
    go.type = REQ_NOTE_ENTRY;
    go.start = pos(1, 4);
    ASSERT_EQ(send(225, &go, nullptr), 0);
    ASSERT_EQ(zktest::impl_calls.size(), 1u);
    EXPECT_EQ(zktest::impl_calls[0].name, "cmd_view_goto_value_1");
    EXPECT_EQ(zktest::impl_calls[0].values, (std::vector<uintptr_t>{1, uintptr_t(pos(1, 4))}));
    go.start = pos(1, 8);
    ASSERT_EQ(send(225, &go, nullptr), 0);
    EXPECT_EQ(zktest::impl_calls.size(), 1u);
    const Query outside = query(send, int16_t(boxes[0].x + boxes[0].width + 30), int16_t(boxes[0].y + 5));
    EXPECT_EQ(outside.result, 0);
    EXPECT_EQ(outside.flow, 0);
    EXPECT_TRUE(outside.text.empty());
  });

  visit(1, [&](const Send& send) {
    const Query again = query(send, int16_t(kept.start), int16_t(kept.end));
    EXPECT_EQ(again.flow, 1);
    EXPECT_EQ(again.start, pos(1, 2));
    EXPECT_EQ(again.end, pos(1, 6));
    EXPECT_EQ(again.text, chars(1, 2, 6));
    EXPECT_EQ((std::vector<int>{again.rgb[0], again.rgb[1], again.rgb[2]}), (std::vector<int>{255, 128, 0}));
    // 227 removes it by its start; then nothing is under the point.
    ReqNoteEntry by_start{};
    by_start.type = REQ_NOTE_ENTRY;
    by_start.start = pos(1, 3);
    ASSERT_EQ(send(227, &by_start, nullptr), 0);
    EXPECT_EQ(query(send, int16_t(kept.start), int16_t(kept.end)).flow, 1) << "not a start: kept";
    by_start.start = pos(1, 2);
    ASSERT_EQ(send(227, &by_start, nullptr), 0);
    EXPECT_EQ(query(send, int16_t(kept.start), int16_t(kept.end)).flow, 0);
    EXPECT_EQ(colour_at(pos(1, 4)), 1);
  });
  visit(1, [&](const Send& send) { EXPECT_EQ(query(send, int16_t(kept.start), int16_t(kept.end)).flow, 0); });
}

// New ranges over existing notes keep only what no note holds.
TEST_F(NotesRoad, AddingOverNotesTrims) {
  struct Case {
    const char* what;
    int32_t start, end;
    int32_t want_start, want_end;  // -1: nothing added
  };
  const Case cases[] = {
      {"wholly inside", pos(2, 4), pos(2, 5), -1, -1},
      {"covering: the part before", pos(2, 1), pos(2, 8), pos(2, 1), pos(2, 2)},
      {"starting inside", pos(2, 5), pos(2, 9), pos(2, 7), pos(2, 9)},
      {"ending inside", pos(2, 0), pos(2, 4), pos(2, 0), pos(2, 2)},
  };
  for (const Case& c : cases) {
    visit(1, [&](const Send& send) {
      ReqNoteEntry base = add(send, pos(2, 3), pos(2, 6));
      free_text(base.text);
      ReqNoteEntry r = add(send, c.start, c.end);
      if (c.want_start < 0) {
        EXPECT_EQ(r.text, nullptr) << c.what;
        EXPECT_EQ(r.start, c.start) << c.what;
      } else {
        EXPECT_EQ(r.start, c.want_start) << c.what;
        EXPECT_EQ(r.end, c.want_end) << c.what;
        EXPECT_EQ(text_of(r.text), chars(2, (c.want_start - pos(2, 0)) / 2, (c.want_end - pos(2, 0)) / 2)) << c.what;
      }
      free_text(r.text);
      ASSERT_EQ(send(230, nullptr, nullptr), 0);
      EXPECT_EQ(colour_at(pos(2, 4)), 1) << c.what;
    });
  }
  // A note from position 0 whose end falls in a note starting at 0 adds nothing.
  visit(1, [&](const Send& send) {
    ReqNoteEntry base = add(send, 0, pos(0, 3));
    free_text(base.text);
    ReqNoteEntry r = add(send, 0, pos(0, 1));
    EXPECT_EQ(r.text, nullptr);
    ASSERT_EQ(send(230, nullptr, nullptr), 0);
  });
}

// Rows of rectangles follow the writing direction, and end boxes mark a
// range cut at the page.
TEST_F(NotesRoad, RectanglesAndEndBoxesInBothWritingDirections) {
  for (uint16_t mode : {uint16_t{1}, uint16_t{0}}) {
    visit(mode, [&](const Send& send) {
      const std::vector<ReqRect> one = rects(send, pos(3, 0), pos(3, 9));
      ASSERT_EQ(one.size(), 1u) << mode;
      EXPECT_EQ(mode == 1 ? one[0].width : one[0].height, 10 * 20) << mode;
      const std::vector<ReqRect> two = rects(send, pos(3, 5), pos(4, 4));
      ASSERT_EQ(two.size(), 2u) << mode;
      // Horizontal rows stack down the page; vertical ones from the right.
      if (mode == 1) EXPECT_GT(two[1].y, two[0].y);
      else EXPECT_LT(two[1].x, two[0].x);
      EXPECT_TRUE(rects(send, pos(4, 4), pos(3, 5)).empty()) << "start after end";

      ReqRangeRects range = zktest::range_request(pos(3, 5), pos(4, 4));
      ReqRangeEndPoints ends{};
      ends.type = REQ_RANGE_END_POINTS;
      ASSERT_EQ(send(4372, &range, &ends), 0);
      ASSERT_NE(ends.first, nullptr);
      ASSERT_NE(ends.second, nullptr);
      EXPECT_EQ(ends.first_flags, 1);
      EXPECT_EQ(ends.second_flags, 1);
      EXPECT_EQ(ends.first->x, two[0].x + (mode == 1 ? 0 : 0));
      EXPECT_EQ(ends.first->y, two[0].y);
      // The note range 4308 makes is read by its own fields: the same boxes.
      {
        ReqNoteEntry note{};
        note.type = REQ_NOTE_ENTRY;
        note.start = pos(3, 5);
        note.end = pos(4, 4);
        ReqRangeEndPoints by_note{};
        by_note.type = REQ_RANGE_END_POINTS;
        ASSERT_EQ(send(4372, &note, &by_note), 0);
        ASSERT_NE(by_note.first, nullptr);
        ASSERT_NE(by_note.second, nullptr);
        EXPECT_EQ(by_note.first->x, ends.first->x);
        EXPECT_EQ(by_note.first->y, ends.first->y);
        EXPECT_EQ(by_note.second->x, ends.second->x);
        EXPECT_EQ(by_note.second->y, ends.second->y);
        cmd_record_free_by_type(object_, by_note.first);
        cmd_record_free_by_type(object_, by_note.second);
      }

      // Link text at either end is left out: the handle moves onto the text
      // beside it and says so; a range of link text alone has no handles.
      {
        const auto node_at = [&](const ReqRect& r) {
          ZkTextEnd at{};
          int32_t position = -1;
          EXPECT_EQ(cmd_range_char_at_point(ctx_, document(), int16_t(r.x + r.width / 2),
                                            int16_t(r.y + r.height / 2), &at, &position, nullptr),
                    0);
          return static_cast<ContentNode*>(at.node);
        };
        ContentNode* head = node_at(*ends.first);
        ContentNode* tail = node_at(*ends.second);
        ASSERT_NE(head, nullptr);
        ASSERT_NE(tail, nullptr);
        ASSERT_NE(head, tail) << "each line has runs of its own";
        const std::vector<ReqRect> line3 = rects(send, pos(3, 9), pos(3, 9));
        const std::vector<ReqRect> line4 = rects(send, pos(4, 0), pos(4, 0));
        ASSERT_EQ(line3.size(), 1u);
        ASSERT_EQ(line4.size(), 1u);
        static uint8_t link_class = 2;
        void* const head_owner = head->owner;
        void* const tail_owner = tail->owner;
        struct Case {
          const char* what;
          bool head_link, tail_link;
          uint8_t first_flags, second_flags;  // 0: no handles
        };
        const Case cases[] = {{"a link at the start", true, false, 1 | 2, 1},
                              {"a link at the end", false, true, 1, 1 | 2},
                              {"only link text", true, true, 0, 0}};
        for (const Case& c : cases) {
          head->owner = c.head_link ? &link_class : head_owner;
          tail->owner = c.tail_link ? &link_class : tail_owner;
          ReqRangeEndPoints narrowed{};
          narrowed.type = REQ_RANGE_END_POINTS;
          ASSERT_EQ(send(4372, &range, &narrowed), 0) << c.what;
          EXPECT_EQ(narrowed.first_flags, c.first_flags) << c.what;
          EXPECT_EQ(narrowed.second_flags, c.second_flags) << c.what;
          if (!c.first_flags) {
            EXPECT_EQ(narrowed.first, nullptr) << c.what;
            continue;
          }
          ASSERT_NE(narrowed.first, nullptr) << c.what;
          ASSERT_NE(narrowed.second, nullptr) << c.what;
          const ReqRect& start_box = c.head_link ? line4[0] : *ends.first;
          const ReqRect& end_box = c.tail_link ? line3[0] : *ends.second;
          EXPECT_EQ(narrowed.first->x, start_box.x) << c.what;
          EXPECT_EQ(narrowed.first->y, start_box.y) << c.what;
          EXPECT_EQ(narrowed.second->x + narrowed.second->width, end_box.x + end_box.width) << c.what;
          EXPECT_EQ(narrowed.second->y + narrowed.second->height, end_box.y + end_box.height) << c.what;
          cmd_record_free_by_type(object_, narrowed.first);
          cmd_record_free_by_type(object_, narrowed.second);
        }
        head->owner = head_owner;
        tail->owner = tail_owner;
      }

      // A range running on past the page: its end box is clipped there.
      int32_t first = 0, last = 0;
      ASSERT_EQ(cmd_page_text_range(document(), &first, &last), 0);
      range.end = last + 500;
      ASSERT_EQ(send(4372, &range, &ends), 0);
      EXPECT_EQ(ends.first_flags, 1);
      EXPECT_EQ(ends.second_flags, 1 | 4);
      range.start = last + 100;
      ASSERT_EQ(send(4372, &range, &ends), 0);
      EXPECT_EQ(ends.first, nullptr) << "wholly after the page";
      EXPECT_EQ(ends.second_flags, 0);

      // On the next page, a range from the previous one: its start box is
      // clipped at the page's first character.
      ReqStep step{16, 1, 1, 0};
      ASSERT_EQ(send(96, reinterpret_cast<void*>(uintptr_t{5}), &step), 0);
      int32_t next_first = 0, next_last = 0;
      ASSERT_EQ(cmd_page_text_range(document(), &next_first, &next_last), 0);
      ASSERT_GT(next_first, last) << "the page turned";
      range.start = first;
      range.end = next_first + 10;
      ASSERT_EQ(send(4372, &range, &ends), 0);
      EXPECT_EQ(ends.first_flags, 1 | 4);
      EXPECT_EQ(ends.second_flags, 1);
      const std::vector<ReqRect> from_start = rects(send, next_first, next_first);
      ASSERT_EQ(from_start.size(), 1u);
      EXPECT_EQ(ends.first->x, from_start[0].x);
      EXPECT_EQ(ends.first->y, from_start[0].y);
      cmd_record_free_by_type(object_, ends.first);
      cmd_record_free_by_type(object_, ends.second);

      ReqRangeRects left = zktest::range_request(0, 2);
      left.rects = reinterpret_cast<ReqRect**>(&left);
      EXPECT_EQ(send(8192, &left, nullptr), -1) << "an array left from an earlier call";
      left.rects = nullptr;
      left.position = 0;
      EXPECT_EQ(send(8192, &left, nullptr), -1) << "no place";
    });
  }
}

// A closed book's saved places and notes, read from its user-data file.
// 8192 failing at any allocation gives no rectangles back and keeps none:
// every allocation from the first up to a whole answer is cut off in turn.
TEST_F(NotesRoad, RectanglesFailingPartWayGiveNothingBackAndKeepNothing) {
  visit(1, [&](const Send& send) {
    ASSERT_EQ(rects(send, pos(3, 5), pos(4, 4)).size(), 2u);  // warm: pages composed
    bool whole = false;
    int32_t failures = 0;
    for (int32_t allowed = 0; allowed < 400 && !whole; ++allowed) {
      SCOPED_TRACE(testing::Message() << allowed << " allocations allowed");
      uint32_t free_before = 0, free_after = 0;
      ASSERT_EQ(eng_pool_free_bytes(ctx_, &free_before), 0);
      ReqRangeRects r = zktest::range_request(pos(3, 5), pos(4, 4));
      zktest::pool_allocs_left = allowed;
      const int32_t rc = send(8192, &r, nullptr);
      zktest::pool_allocs_left = -1;
      if (rc == 0) {
        whole = true;
        ASSERT_EQ(r.count, 2u);
        for (uint32_t i = 0; i < r.count; ++i) cmd_record_free_by_type(object_, r.rects[i]);
        eng_pool_free(&ctx_->globals->pool, r.rects);
      } else {
        ++failures;
        EXPECT_EQ(r.count, 0u);
        EXPECT_EQ(r.rects, nullptr);
      }
      ASSERT_EQ(eng_pool_free_bytes(ctx_, &free_after), 0);
      EXPECT_EQ(free_after, free_before) << "nothing kept";
    }
    EXPECT_TRUE(whole) << "enough allocations give the whole answer";
    EXPECT_GE(failures, 2) << "the answer needs more than one allocation, each cut off once";
  });
}

TEST_F(NotesRoad, AClosedBooksListsComeFromItsUserDataFile) {
  const std::vector<uint16_t> name = zktest::u16("Here");
  visit(1, [&](const Send& send) {
    ASSERT_EQ(send(162, const_cast<uint16_t*>(name.data()), nullptr), 0);
    ResultRecord12 pick{12, 10, 20, 30};
    ASSERT_EQ(send(229, &pick, nullptr), 0);
    for (int line : {5, 2}) {
      ReqNoteEntry n = add(send, pos(line, 1), pos(line, 3));
      free_text(n.text);
    }
  });
  std::string udt;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    if (e.path().extension() == ".udt") udt = e.path().string();
  ASSERT_FALSE(udt.empty());
  std::vector<uint16_t> udt_path = zktest::u16(udt);
  udt_path.push_back(0);

  ContentCreateRequest request{0};
  ContentCreateOut made{};
  ASSERT_EQ(cmd_control(nullptr, CMD_CONTENT_CREATE, &request, &made, nullptr), 0);
  EngineContentObject* closed = made.object;
  ZkEngineContext* ctx = closed->context;
  uint32_t pool_before = 0, pool_after = 0;
  ASSERT_EQ(eng_pool_free_bytes(ctx, &pool_before), 0);
  ReqUserData ask{74, udt_path.data(), 7, {1, 100, 1, 100}};
  ReqUserDataLists lists{};
  lists.type = 75;
  ASSERT_EQ(cmd_control(closed, 4373, &ask, &lists, nullptr), 0);
  ASSERT_EQ(lists.second_count, 1u);
  EXPECT_EQ(text_of(lists.second[0]->title), text_of(name.data()));
  ASSERT_EQ(lists.note_count, 2u);
  EXPECT_EQ(lists.notes[0]->start, pos(2, 1)) << "in start order";
  EXPECT_EQ(lists.notes[1]->end, pos(5, 3));
  EXPECT_EQ(text_of(lists.notes[0]->text), chars(2, 1, 3));
  EXPECT_EQ(cmd_note_style_rgb(lists.notes[1]->style)[2], 30);
  for (uint32_t i = 0; i < lists.first_count; ++i) EXPECT_NE(lists.first[i], nullptr);
  lists.type = REQ_USER_DATA_LISTS;
  ReqUserDataLists* held = static_cast<ReqUserDataLists*>(cmd_record_new_by_type(closed, REQ_USER_DATA_LISTS));
  *held = lists;
  ASSERT_EQ(cmd_record_free_by_type(closed, held), 0);
  ASSERT_EQ(eng_pool_free_bytes(ctx, &pool_after), 0);
  EXPECT_EQ(pool_after, pool_before);

  // Nothing asked: the counts, no arrays.
  ReqUserData none{74, udt_path.data(), 0, {1, 100, 1, 100}};
  ReqUserDataLists counts{};
  ASSERT_EQ(cmd_control(closed, 4373, &none, &counts, nullptr), 0);
  EXPECT_EQ(counts.first, nullptr);
  EXPECT_EQ(counts.notes, nullptr);

  // A file cut short fails part way: -3 and nothing kept.
  std::string bytes = zktest::read_file(udt);
  ASSERT_GT(bytes.size(), 40u);
  zktest::write_file(udt, bytes.substr(0, bytes.size() - 30));
  ReqUserDataLists broken{};
  EXPECT_EQ(cmd_control(closed, 4373, &ask, &broken, nullptr), -3);
  EXPECT_EQ(broken.notes, nullptr);
  ASSERT_EQ(eng_pool_free_bytes(ctx, &pool_after), 0);
  EXPECT_EQ(pool_after, pool_before);
  const std::vector<uint16_t> missing = zktest::u16(dir_ + "/none.udt");
  std::vector<uint16_t> missing_path = missing;
  missing_path.push_back(0);
  ReqUserData nowhere{74, missing_path.data(), 7, {1, 100, 1, 100}};
  EXPECT_EQ(cmd_control(closed, 4373, &nowhere, &broken, nullptr), -3);
  EXPECT_EQ(cmd_control(closed, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr), 0);
}

// Position records and the engine's places, both ways: an entry index is
// an index into the item's flow table (a book of one flow has one entry,
// its flow), never into the list of saved marks.
TEST_F(NotesRoad, PositionsConvertBetweenEntriesPlacesAndThePage) {
  const std::vector<uint16_t> name = zktest::u16("Mark");
  visit(1, [&](const Send& send) {
    const int32_t flow = static_cast<int32_t>(item()->flow_id);
    ReqPositionEntry start{}, end{};
    ASSERT_EQ(send(4306, &start, &end), 0);
    int32_t first = 0, last = 0;
    ASSERT_EQ(cmd_page_text_range(document(), &first, &last), 0);
    // Both ends name the shown flow, entry 0; their offsets are the page's range.
    EXPECT_EQ(start.position, flow);
    EXPECT_EQ(end.position, flow);
    EXPECT_EQ(start.entry_index, 0);
    EXPECT_EQ(end.entry_index, 0);
    EXPECT_EQ(start.third_value, first);
    EXPECT_EQ(end.third_value, last);
    EXPECT_GT(end.third_value, pos(5, 0));
    EXPECT_EQ(send(4306, &start, nullptr), -1);

    // Saved marks do not change what an entry index names.
    ASSERT_EQ(send(162, const_cast<uint16_t*>(name.data()), nullptr), 0);
    ReqPositionEntry by_entry{};
    by_entry.entry_index = 0;
    by_entry.position = 0;
    ASSERT_EQ(send(4374, &by_entry, nullptr), 0);
    EXPECT_EQ(by_entry.position, flow) << "entry 0 is the book's flow";
    ReqPositionEntry beyond{};
    beyond.entry_index = 2;  // the first saved mark's index in the mark list
    EXPECT_EQ(send(4374, &beyond, nullptr), -3) << "the book has one flow";
    ReqPositionEntry by_place{};
    by_place.position = flow + 5;  // no flow has the identifier
    by_place.entry_index = -1;
    EXPECT_EQ(send(4374, &by_place, nullptr), -3);
    ReqPositionEntry both{};
    both.position = 5;
    both.entry_index = 2;
    EXPECT_EQ(send(4374, &both, nullptr), -1);
    ReqPositionEntry neither{};
    neither.entry_index = -1;
    EXPECT_EQ(send(4374, &neither, nullptr), -1);

    int32_t value = -1;
    ReqPositionEntry at_entry{};
    at_entry.entry_index = 0;
    at_entry.third_value = pos(3, 0);
    at_entry.extra_value = -1;
    EXPECT_EQ(send(4375, &at_entry, &value), 0);
    EXPECT_EQ(send(4371, &at_entry, &value), 0);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 100);
    EXPECT_EQ(send(4371, &at_entry, nullptr), -1);
    at_entry.entry_index = 2;  // no such entry
    EXPECT_EQ(send(4375, &at_entry, &value), -3);
    EXPECT_EQ(send(4371, &at_entry, &value), -3);
  });
}

}  // namespace

namespace {

// The selection marks of the character at a position.
bool selected_at(const ContentNode* n, int32_t position) {
  if (!n || n->kind != 3) return false;
  const auto* t = reinterpret_cast<const TextRunNode*>(n);
  for (int32_t g = 0; g < t->glyph_count; ++g)
    if (n->start + t->glyphs[g].text_offset == position) return (t->glyphs[g].flags & 0x09) == 0x09;
  return false;
}

ReqPoint point_at(const ReqRect& box) {
  ReqPoint p{};
  p.x = int16_t(box.x + box.width / 2);
  p.y = int16_t(box.y + box.height / 2);
  return p;
}

// The binding's road to a note: 208 enters the selection kind, 272 on one
// character, 273 onto a later (and then an earlier) one and 274 select
// exactly the characters between, and 274 reports where the selection
// lies; 4308 with that report makes the note.
// In the touch-selection kind the page keys move the selection by a
// character: forward and back again, whichever way the book is written.
TEST_F(NotesRoad, PageKeysMoveATouchSelection) {
  zktest::hit_fakes.selectable_3 = zktest::hit_fakes.selectable_b0b = 1;
  for (uint16_t writing : {uint16_t{0}, uint16_t{1}}) {
    visit(writing, [&](const Send& send) {
      const std::vector<ReqRect> r = rects(send, pos(1, 3), pos(1, 3));
      ASSERT_EQ(r.size(), 1u);
      ASSERT_EQ(send(208, word(1), word(20000)), 0);
      ReqPoint press = point_at(r[0]);
      ASSERT_EQ(send(272, &press, nullptr), 0);
      const auto ends = [&] {
        return std::pair{cmd_selection_end_position(item()->selection.start),
                         cmd_selection_end_position(item()->selection.end)};
      };
      const auto pressed = ends();
      ReqStep step{3, 16, 1, 0};
      // The forward key of the writing direction, then the backward one.
      const uintptr_t forward = writing == 1 ? 1 : 3, backward = writing == 1 ? 0 : 2;
      ASSERT_EQ(send(96, word(forward), &step), 0);
      const auto moved = ends();
      EXPECT_NE(moved, pressed) << "writing " << writing;
      EXPECT_GE(std::max(moved.first, moved.second), std::max(pressed.first, pressed.second));
      ASSERT_EQ(send(96, word(backward), &step), 0);
      EXPECT_NE(ends(), moved) << "writing " << writing;
      // Keys that are no direction leave it alone.
      const auto before = ends();
      ASSERT_EQ(send(96, word(9), &step), 0);
      EXPECT_EQ(ends(), before);
      ASSERT_EQ(send(256, nullptr, nullptr), 0);
    });
  }
}

// With room left at the page's end, 4256 takes the next page in as well.
TEST_F(NotesRoad, CollectingTheVisibleTextGoesOnOverTheNextPageWhileTheLimitLeavesRoom) {
  zktest::hit_fakes.selectable_3 = zktest::hit_fakes.selectable_b0b = 1;
  visit(1, [&](const Send& send) {
    int32_t last_shown = -1;
    for (int line = 0; line < 60; ++line)
      for (int c = 0; c < 10; ++c)
        if (!rects(send, pos(line, c), pos(line, c)).empty()) last_shown = pos(line, c);
    ASSERT_GT(last_shown, pos(1, 3));
    ASSERT_LT(last_shown, pos(59, 0));
    const std::vector<ReqRect> r = rects(send, pos(1, 3), pos(1, 3));
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(send(208, word(1), word(20000)), 0);
    ReqPoint press = point_at(r[0]);
    ASSERT_EQ(send(272, &press, nullptr), 0);
    item()->selection.step = 2000;
    ASSERT_EQ(send(4256, nullptr, nullptr), 0);
    EXPECT_GT(std::max(cmd_selection_end_position(item()->selection.start),
                       cmd_selection_end_position(item()->selection.end)),
              last_shown);
    ASSERT_EQ(send(256, nullptr, nullptr), 0);
  });
}

// 4256 finishes a touch selection and runs it over the rest of what the
// page shows (and on over the next page while the limit leaves room); 279
// does nothing unless the object flag it needs is set.
TEST_F(NotesRoad, TheVisibleTextIsTakenIntoATouchSelectionAndGeometryNeedsItsFlag) {
  zktest::hit_fakes.selectable_3 = zktest::hit_fakes.selectable_b0b = 1;
  visit(1, [&](const Send& send) {
    const std::vector<ReqRect> r = rects(send, pos(1, 3), pos(1, 3));
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(send(208, word(1), word(20000)), 0);
    ASSERT_EQ(record()->kind, 6);
    SelectionState* state = record()->selection;
    ReqPoint press = point_at(r[0]);
    ASSERT_EQ(send(272, &press, nullptr), 0);
    const auto later = [&] {
      return std::max(cmd_selection_end_position(item()->selection.start),
                      cmd_selection_end_position(item()->selection.end));
    };
    const int32_t pressed = later();
    // The selection's limit (20 units here) ends the collection on the page.
    ASSERT_EQ(item()->selection.step, 20);
    ASSERT_EQ(send(4256, nullptr, nullptr), 0);
    EXPECT_EQ(state->phase, 1);
    EXPECT_EQ(later(), pressed + 2 * 20);
    EXPECT_EQ(std::min(cmd_selection_end_position(item()->selection.start),
                       cmd_selection_end_position(item()->selection.end)),
              pressed);
    // 279 without flag 0x20 or outside phase 2 changes nothing.
    const int32_t collected = later();
    ReqPoint at = point_at(r[0]);
    EXPECT_EQ(send(279, &at, word(1)), 0);
    EXPECT_EQ(later(), collected);
    record()->object_flags |= 0x20;
    EXPECT_EQ(send(279, &at, word(2)), 0);  // phase 1
    state->phase = 2;
    EXPECT_EQ(send(279, &at, word(3)), -1);
    EXPECT_EQ(send(279, &at, word(0)), -1);
    // The geometry fill behind the flag is not built: refused, not answered empty.
    EXPECT_EQ(send(279, &at, word(1)), -3);
    EXPECT_EQ(later(), collected);
    record()->object_flags &= ~0x20;
    state->phase = 1;

    // Without a selection state neither command can read or finish one.
    record()->selection = nullptr;
    EXPECT_EQ(send(4256, nullptr, nullptr), -3);
    EXPECT_EQ(send(279, &at, word(1)), -3);
    record()->selection = state;
    ASSERT_EQ(send(256, nullptr, nullptr), 0);
  });
}

TEST_F(NotesRoad, ATouchSelectionThroughTheSelectionKindBecomesANote) {
  zktest::hit_fakes.selectable_3 = zktest::hit_fakes.selectable_b0b = 1;
  visit(1, [&](const Send& send) {
    const auto box = [&](int line, int column) {
      const std::vector<ReqRect> r = rects(send, pos(line, column), pos(line, column));
      return r.empty() ? ReqRect{} : r[0];
    };
    const auto only_selected = [&](int32_t from, int32_t to) {
      for (int line = 0; line < 4; ++line)
        for (int c = 0; c < 10; ++c) {
          const int32_t p = pos(line, c);
          EXPECT_EQ(selected_at(node_at(p), p), p >= from && p <= to) << line << "," << c;
        }
    };
    ASSERT_EQ(send(208, word(1), word(20000)), 0);
    ASSERT_EQ(record()->kind, 6);
    SelectionState* state = record()->selection;

    // A move before any press has nothing to follow.
    ReqPoint off = point_at(box(2, 5));
    EXPECT_EQ(send(273, &off, nullptr), -3);
    ReqPoint press = point_at(box(1, 3));
    ASSERT_EQ(send(272, &press, nullptr), 0);
    EXPECT_EQ(state->phase, 1);
    EXPECT_EQ(record()->press_point[0], press.x);
    only_selected(pos(1, 3), pos(1, 3));
    // Forward onto the next line, then back before the press: the press's
    // character stays an end.
    ReqPoint later = point_at(box(2, 5));
    ASSERT_EQ(send(273, &later, nullptr), 0);
    only_selected(pos(1, 3), pos(2, 5));
    ReqPoint earlier = point_at(box(0, 8));
    ASSERT_EQ(send(273, &earlier, nullptr), 0);
    only_selected(pos(0, 8), pos(1, 3));
    ASSERT_EQ(send(273, &later, nullptr), 0);
    only_selected(pos(1, 3), pos(2, 5));

    ReqPoint release = later;
    ASSERT_EQ(send(274, &release, nullptr), 0);
    EXPECT_EQ(state->phase, 3);
    EXPECT_EQ(record()->kind, 6);
    ReqObjectGeometry* g = release.geometry;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->entry_index, 0);
    EXPECT_EQ(g->start, pos(1, 3));
    EXPECT_EQ(g->end, pos(2, 5));
    ASSERT_NE(g->first_rect, nullptr);
    ASSERT_NE(g->second_rect, nullptr);
    const ReqRect first = box(1, 3), last = box(2, 5);
    EXPECT_EQ((std::vector<int>{g->first_rect->x, g->first_rect->y, g->first_rect->width, g->first_rect->height}),
              (std::vector<int>{first.x, first.y, first.width, first.height}));
    EXPECT_EQ((std::vector<int>{g->second_rect->x, g->second_rect->y, g->second_rect->width, g->second_rect->height}),
              (std::vector<int>{last.x, last.y, last.width, last.height}));
    // The release also hands over the selected text, 0-terminated.
    {
      std::vector<uint16_t> expect = chars(1, 3, 9);
      for (uint16_t c : chars(2, 0, 5)) expect.push_back(c);
      auto* text = static_cast<uint16_t*>(release.member);
      ASSERT_NE(text, nullptr);
      std::vector<uint16_t> got = text_of(text);
      got.erase(std::remove(got.begin(), got.end(), uint16_t{'\n'}), got.end());
      EXPECT_EQ(got, expect);
      free_text(text);
      release.member = nullptr;
    }
    // Released, the selection no longer follows the finger.
    EXPECT_EQ(send(273, &earlier, nullptr), -3);
    only_selected(pos(1, 3), pos(2, 5));
    // 97 reports the same selection.
    ReqActionResult action{};
    action.type = 21;
    ASSERT_EQ(send(97, &action, nullptr), 0);
    EXPECT_EQ(action.code, 0x10000);
    ASSERT_NE(action.geometry, nullptr);
    EXPECT_EQ(action.geometry->start, pos(1, 3));
    EXPECT_EQ(action.geometry->end, pos(2, 5));
    cmd_record_free_by_type(object_, action.geometry);

    ReqNoteEntry note{};
    note.type = REQ_NOTE_ENTRY;
    note.entry_index = g->entry_index;
    note.start = g->start;
    note.end = g->end;
    cmd_record_free_by_type(object_, g);
    ASSERT_EQ(send(4308, &note, nullptr), 0);
    EXPECT_EQ(record()->kind, 1);
    std::vector<uint16_t> expect = chars(1, 3, 9);
    for (uint16_t c : chars(2, 0, 5)) expect.push_back(c);
    std::vector<uint16_t> got = text_of(note.text);
    got.erase(std::remove(got.begin(), got.end(), uint16_t{'\n'}), got.end());
    EXPECT_EQ(got, expect);
    free_text(note.text);
    only_selected(1, 0);  // nothing is selected any more
    const Query found = query(send, press.x, press.y);
    EXPECT_EQ(found.start, pos(1, 3));
    EXPECT_EQ(found.end, pos(2, 5));
  });
  zktest::hit_fakes = zktest::HitClassFakes{};
}

// A drag sends a move for every point: the press and the moves paint the
// characters whose marks changed, not the page; the release draws the page.
TEST_F(NotesRoad, TouchPressAndMovesPaintOnlyTheChangedCharactersAndTheReleaseThePage) {
  zktest::hit_fakes.selectable_3 = zktest::hit_fakes.selectable_b0b = 1;
  visit(1, [&](const Send& send) {
    const auto box = [&](int line, int column) {
      const std::vector<ReqRect> r = rects(send, pos(line, column), pos(line, column));
      return r.empty() ? ReqRect{} : r[0];
    };
    const auto only_selected = [&](int32_t from, int32_t to) {
      for (int line = 0; line < 4; ++line)
        for (int c = 0; c < 10; ++c) {
          const int32_t p = pos(line, c);
          EXPECT_EQ(selected_at(node_at(p), p), p >= from && p <= to) << line << "," << c;
        }
    };
    const auto refreshes = [] {
      const auto& calls = zktest::flow_fakes.calls;
      return std::count(calls.begin(), calls.end(), std::string("cmd_view_refresh_item"));
    };
    // The glyphs one command draws, with the refreshes it asked for.
    const auto drawn = [&](const std::function<void()>& step) {
      zktest::draw_host_record();
      const auto before = refreshes();
      step();
      const size_t glyphs = zktest::draw_host_glyphs(zktest::draw_host.log).size();
      const auto asked = refreshes() - before;
      zktest::draw_host_inert();
      return std::pair{glyphs, asked};
    };
    const size_t page = drawn([&] { ASSERT_EQ(obj_item_redraw(ctx_, item(), 0, document()->writing_mode), 0); }).first;
    ASSERT_GT(page, 30u);
    ASSERT_EQ(send(208, word(1), word(20000)), 0);
    ReqPoint press = point_at(box(1, 3)), move = point_at(box(1, 6)), back = point_at(box(1, 4));
    for (ReqPoint* p : {&press, &move, &back}) {
      const auto [glyphs, asked] = drawn([&] { ASSERT_EQ(send(p == &press ? 272 : 273, p, nullptr), 0); });
      EXPECT_EQ(asked, 0) << (p == &press ? "press" : "move");
      EXPECT_GT(glyphs, 0u);
      EXPECT_LT(glyphs * 2, page) << (p == &press ? "press" : "move");
    }
    // A move that stays on the character of the last one paints nothing.
    ReqPoint again = point_at(box(1, 4));
    again.x = int16_t(again.x + 1);
    EXPECT_EQ(drawn([&] { ASSERT_EQ(send(273, &again, nullptr), 0); }).first, 0u);
    only_selected(pos(1, 3), pos(1, 4));
    ReqPoint release = back;
    const auto [glyphs, asked] = drawn([&] { ASSERT_EQ(send(274, &release, nullptr), 0); });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(glyphs, page);
    if (auto* text = static_cast<uint16_t*>(release.member)) {
      free_text(text);
      release.member = nullptr;
    }
    if (release.geometry) cmd_record_free_by_type(object_, release.geometry);
    ASSERT_EQ(send(256, nullptr, nullptr), 0);
  });
  zktest::hit_fakes = zktest::HitClassFakes{};
}

// The hit classifier's node queries on a composed page: displayed runs have
// an origin from their own line, a node the page does not show has none;
// only an inline group with children takes a group hit.
TEST_F(NotesRoad, DisplayedNodesHaveALayoutOriginAndGroupsTakeGroupHits) {
  visit(1, [&](const Send&) {
    auto* a = const_cast<ContentNode*>(node_at(pos(1, 3)));
    auto* b = const_cast<ContentNode*>(node_at(pos(2, 3)));
    ASSERT_TRUE(a && b);
    ASSERT_NE(a, b);
    int16_t oa[2] = {-1, -1}, ob[2] = {-1, -1};
    ASSERT_EQ(doc_node_layout_origin(ctx_, document(), a, oa), 0);
    ASSERT_EQ(doc_node_layout_origin(ctx_, document(), b, ob), 0);
    EXPECT_EQ(oa[0], int32_t{item()->area[0]} + a->inline_offset + a->extra);
    EXPECT_NE(oa[1], ob[1]);  // two lines
    CharNode stray{};
    stray.base.kind = 2;
    int16_t none[2] = {9, 9};
    EXPECT_EQ(doc_node_layout_origin(ctx_, document(), &stray.base, none), -255);
    EXPECT_EQ(doc_node_layout_origin(ctx_, document(), nullptr, none), -252);

    int32_t out = 7;
    EXPECT_EQ(doc_group_node_check(ctx_, viewer(), a, &out), 0);
    EXPECT_EQ(out, 0);
    GroupNode group{};
    group.base.kind = 7;
    void* children[1] = {&stray};
    group.children.items = children;
    group.children.capacity = 1;
    EXPECT_EQ(doc_group_node_check(ctx_, viewer(), &group.base, &out), 0);
    EXPECT_EQ(out, 0);  // nothing in it
    group.children.count = 1;
    EXPECT_EQ(doc_group_node_check(ctx_, viewer(), &group.base, &out), 0);
    EXPECT_EQ(out, 1);
    group.base.kind = 8;
    EXPECT_EQ(doc_group_node_check(ctx_, viewer(), &group.base, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(doc_group_node_check(ctx_, viewer(), &group.base, nullptr), -252);
  });
}

}  // namespace

namespace {

// The pointer walk of the selection kinds on the real services (kind set
// directly: no command enters it): in kind 7 a press starts a selection on
// the character under the finger. Picking a note puts the selection over
// the note's range, and the note's nodes are found from the anchor.
TEST_F(NotesRoad, PointerWalkStartsASelectionAndANoteIsPickedWhole) {
  zktest::hit_fakes.selectable_3 = zktest::hit_fakes.selectable_b0b = 1;
  zktest::navigation.real_hit_test = true;
  visit(1, [&](const Send& send) {
    // The boxes first: 8192 is not served in the selection kinds.
    std::vector<ReqRect> b = rects(send, pos(1, 3), pos(1, 3));
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(send(208, word(1), word(20000)), 0);
    SelectionState* state = record()->selection;
    record()->kind = 7;
    record()->paging_word = 0;
    ASSERT_EQ(cmd_selection_set_phase(ctx_, state, 1), 0);
    ReqPoint press = point_at(b[0]);
    ASSERT_EQ(send(272, &press, nullptr), 0);
    EXPECT_EQ(state->phase, 2);
    EXPECT_EQ(record()->press_point[0], press.x);
    EXPECT_EQ(cmd_selection_end_position(item()->selection.start), pos(1, 3));
    // Both points on the pressed character are the same character; the
    // next one is not, and lies off the selection start.
    int32_t same = 0, off = 0;
    const int16_t at[2] = {press.x, press.y};
    ASSERT_EQ(cmd_points_on_same_char(ctx_, viewer(), at, int16_t(press.x + 2), press.y, &same), 0);
    EXPECT_EQ(same, 1);
    ASSERT_EQ(cmd_points_on_same_char(ctx_, viewer(), at, int16_t(press.x + b[0].width), press.y, &same), 0);
    EXPECT_EQ(same, 0);
    ASSERT_EQ(cmd_point_off_selection_start(ctx_, viewer(), press.x, press.y, &off), 0);
    EXPECT_EQ(off, 0);
    ASSERT_EQ(cmd_point_off_selection_start(ctx_, viewer(), int16_t(press.x + b[0].width), press.y, &off), 0);
    EXPECT_EQ(off, 1);
    ASSERT_EQ(cmd_selection_clear_redraw(ctx_, document()), 0);
    EXPECT_EQ(item()->selection.start.node, nullptr);
    EXPECT_EQ(cmd_selection_clear_redraw(ctx_, document()), ZK_ERR_GENERAL);  // nothing left to clear

    // A note over line 2, columns 1 to 4: picked at column 2, the selection
    // covers it whole; the anchor's note has its nodes.
    record()->kind = 1;
    ReqNoteEntry note = add(send, pos(2, 1), pos(2, 4));
    free_text(note.text);
    auto* run = const_cast<ContentNode*>(node_at(pos(2, 2)));
    ASSERT_NE(run, nullptr);
    const auto* t = reinterpret_cast<const TextRunNode*>(run);
    int32_t g = 0;
    while (g < t->glyph_count && run->start + t->glyphs[g].text_offset != pos(2, 2)) ++g;
    // The classifier's marker tests: two characters in the note, one in it
    // and one after it, one before it; a node whose last position is in
    // the note; images never.
    zktest::hit_fakes.real_markers = true;
    auto* text = reinterpret_cast<TextRunNode*>(run);
    const auto glyph = [&](int column) {
      int32_t k = 0;
      while (k < text->glyph_count && run->start + text->glyphs[k].text_offset != pos(2, column)) ++k;
      return k;
    };
    same = -1;
    for (auto [a, b, expect] : {std::tuple{2, 3, 1}, {4, 5, 0}, {0, 1, 0}}) {
      ASSERT_EQ(cmd_glyphs_same_marker(ctx_, document(), text, glyph(a), glyph(b), &same), 0);
      EXPECT_EQ(same, expect) << a << "," << b;
    }
    ASSERT_EQ(cmd_glyphs_same_marker(ctx_, document(), text, glyph(2), text->glyph_count, &same), 0);
    EXPECT_EQ(same, 0);
    ContentNode inside{}, other{};
    inside.kind = other.kind = 5;
    inside.start = pos(2, 2);
    for (auto [column, expect] : {std::pair{3, 1}, {6, 0}}) {
      other.start = pos(2, column);
      ASSERT_EQ(cmd_pos_in_item_ranges(ctx_, document(), &inside, &other, &same), 0);
      EXPECT_EQ(same, expect) << column;
    }
    other.kind = 4;
    other.start = pos(2, 3);
    ASSERT_EQ(cmd_pos_in_item_ranges(ctx_, document(), &inside, &other, &same), 0);
    EXPECT_EQ(same, 0);
    // A run that starts outside every note.
    other.kind = 5;
    ASSERT_EQ(cmd_pos_in_item_ranges(ctx_, document(), run, &other, &same), 0);
    EXPECT_EQ(same, 0);
    zktest::hit_fakes.real_markers = false;

    ASSERT_EQ(cmd_selection_from_marker(ctx_, document(), run, g), 0);
    EXPECT_EQ(cmd_selection_end_position(item()->selection.start), pos(2, 1));
    EXPECT_EQ(cmd_selection_end_position(item()->selection.end), pos(2, 4));
    ZkPtrArray nodes{};
    ASSERT_EQ(eng_ptrarray_init(ctx_, &nodes, 5, 5), 0);
    EXPECT_EQ(cmd_anchor_marker_nodes(ctx_, document(), &nodes), 0);
    EXPECT_GE(nodes.count, 1u);
    eng_ptrarray_free(ctx_, &nodes);
    ASSERT_EQ(cmd_selection_highlight(ctx_, document()), 0);
    for (int c = 1; c <= 4; ++c) EXPECT_TRUE(selected_at(node_at(pos(2, c)), pos(2, c))) << c;
    ASSERT_EQ(cmd_selection_unhighlight_reset(ctx_, document()), 0);
    for (int c = 1; c <= 4; ++c) EXPECT_FALSE(selected_at(node_at(pos(2, c)), pos(2, c))) << c;
    // Off every note nothing is picked.
    auto* plain = const_cast<ContentNode*>(node_at(pos(3, 8)));
    EXPECT_EQ(cmd_selection_from_marker(ctx_, document(), plain, 0), ZK_ERR_GENERAL);

    // 97 in kind 9 deletes the note under the anchor, and nothing elsewhere.
    const std::vector<ReqRect> on = rects(send, pos(2, 2), pos(2, 2));
    ASSERT_EQ(on.size(), 1u);
    ASSERT_EQ(cmd_selection_from_marker(ctx_, document(), run, g), 0);
    record()->kind = 9;
    record()->paging_word = 1;
    ReqActionResult action{};
    action.type = 21;
    ASSERT_EQ(send(97, &action, nullptr), 0);
    EXPECT_EQ(action.code, 1);
    record()->kind = 1;
    EXPECT_EQ(query(send, int16_t(on[0].x + 2), int16_t(on[0].y + 2)).flow, 0);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(colour_at(pos(2, c)), 1) << c;
    record()->kind = 9;
    action.code = 7;
    ASSERT_EQ(send(97, &action, nullptr), 0);  // the anchor is gone: nothing to delete
    EXPECT_EQ(action.code, 7);
    record()->kind = 1;
  });
  zktest::hit_fakes = zktest::HitClassFakes{};
  zktest::navigation.real_hit_test = false;
}

}  // namespace
