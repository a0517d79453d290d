// A real plain book through the control entry: 17 composes its first page
// and draws it on the recording host; 18, 1 and 4097 give everything back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CommandFakes.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/MemoryBook.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tools/glyphsetwriter/GlyphSetWriter.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

using zktest::to_sjis;
using zktest::utf8_codes;

// The character nodes of a run list as "%04X" codes.
std::vector<std::string> char_codes(const ZkPtrArray& nodes) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < nodes.count; ++i) {
    auto* n = static_cast<const ContentNode*>(nodes.items[i]);
    if (n->kind != NODE_CHAR) continue;
    char c[8];
    std::snprintf(c, sizeof c, "%04X", static_cast<unsigned>(reinterpret_cast<const CharNode*>(n)->code));
    out.emplace_back(c);
  }
  return out;
}

class FirstPageRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::real_road_begin();
  }
  void TearDown() override {
    zktest::real_road_end();
  }

  // Writes a plain book, opens it with 17 on a 400x300 view and answers
  // the glyphs of the first page.
  std::vector<std::string> open_book(const std::function<void()>& before_open = {}) {
    // One folder a test, so a second open finds what the first left beside the book.
    if (dir_.empty()) dir_ = zktest::temp_dir();
    const std::string file = dir_ + "/first-page.txt";
    book_ = zktools::generate_plain_book(55, 200);
    zktest::write_file(file, to_sjis(book_.utf8));
    path_ = zktest::u16(file);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);

    object_ = zktest::start_engine_with_object();
    if (!object_) return {};
    record_ = static_cast<ContentObjectRecord*>(object_->record);
    if (send(4339, reinterpret_cast<void*>(uintptr_t{1})) != 0) return {};
    ctx_ = object_->context;
    if (eng_pool_free_bytes(ctx_, &pool_before_) != 0) return {};

    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.host_data = &host_;
    if (before_open) before_open();
    zktest::draw_host_record();
    if (send(17, &params) != 0) return {};
    return zktest::draw_host_glyphs(zktest::draw_host.log);
  }

  void close_book() { zktest::road_close(object_, ctx_, pool_before_); }

  int send(uint16_t code, void* a) { return cmd_control(object_, code, a, nullptr, nullptr); }

  // How often a drawing holds its page: each page draw puts the page's
  // first glyph at the same place once.
  static long page_draws(const std::vector<std::string>& glyphs) {
    return glyphs.empty() ? 0 : std::count(glyphs.begin(), glyphs.end(), glyphs.front());
  }

  zktools::Book book_;
  std::string dir_;
  std::vector<uint16_t> path_;
  EngineContentObject* object_ = nullptr;
  ContentObjectRecord* record_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  uint32_t pool_before_ = 0;
  ReqRect rect_{15, 0, 0, 400, 300};
  int host_ = 0;
};

TEST_F(FirstPageRoad, OpeningAPlainBookDrawsItsFirstPage) {
  const std::vector<std::string> drawn = open_book();
  ASSERT_NE(record_, nullptr);
  auto* record = record_;
  ZkEngineContext* ctx = ctx_;
  const zktools::Book& book = book_;
  EXPECT_EQ(record->kind, 1);
  ASSERT_GE(drawn.size(), 8u) << "17 drew no page";
  // The settings followed the book's flow before its first page was drawn.
  EXPECT_TRUE(zktest::open_called("obj_flow_activate"));
  // The page begins with the book's first characters.
  const std::vector<std::string> opening = utf8_codes(book.visible.substr(0, 12));
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(drawn[i].substr(0, 4), opening[i]) << "character " << i;
  // The book's bracket ruby is composed as ruby: the first line that holds
  // one has the first ruby's base and reading as a group, and the page
  // draws both and none of the marks.
  std::vector<std::string> drawn_codes;
  for (const std::string& g : drawn) drawn_codes.push_back(g.substr(0, 4));
  for (const char* mark : {"FF5C", "300A", "300B"})
    EXPECT_EQ(std::count(drawn_codes.begin(), drawn_codes.end(), mark), 0) << "mark " << mark << " drawn";
  ASSERT_FALSE(book.rubies.empty());
  const std::string& first = book.rubies.front();
  const std::vector<std::string> base = utf8_codes(first.substr(0, first.find('|')));
  const std::vector<std::string> reading = utf8_codes(first.substr(first.find('|') + 1));
  SectionItem* shown = eng_current_item(ctx);
  ASSERT_NE(shown, nullptr);
  auto* flow = reinterpret_cast<ZkFlowRecord*>(shown->flow);
  ASSERT_TRUE(flow && flow->comp_state && flow->comp_state->lines);
  const GroupNode* group = nullptr;
  for (uint32_t i = 0; !group && i < flow->comp_state->lines->count; ++i) {
    const ZkPtrArray& runs = static_cast<LineRecord*>(flow->comp_state->lines->items[i])->runs.items;
    for (uint32_t k = 0; !group && k < runs.count; ++k)
      if (static_cast<const ContentNode*>(runs.items[k])->kind == NODE_RUBY)
        group = static_cast<const GroupNode*>(runs.items[k]);
  }
  ASSERT_NE(group, nullptr) << "no ruby group composed";
  EXPECT_EQ(char_codes(group->children), base);
  EXPECT_EQ(char_codes(group->ruby), reading);
  for (const auto* part : {&base, &reading})
    for (const std::string& code : *part)
      EXPECT_NE(std::find(drawn_codes.begin(), drawn_codes.end(), code), drawn_codes.end()) << code << " not drawn";

  // What was drawn is the page the item shows, as the renderer draws it.
  DocumentRecord* d = record->viewer->document;
  EXPECT_EQ(d->display_flags & 1, 1);
  SectionItem* item = eng_current_item(ctx);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->flow, nullptr);
  DrawRequest r{};
  ASSERT_EQ(obj_region_init(&r, item->first_line, 0, item->last_line, 0x7FFF, 0, d->writing_mode, 1, 0), 0);
  zktest::draw_host.log.clear();
  ASSERT_EQ(obj_flow_render(ctx, static_cast<ZkContentHeader*>(item->flow), item, &r), 0);
  EXPECT_EQ(drawn, zktest::draw_host_glyphs(zktest::draw_host.log));
  zktest::draw_host_inert();

  close_book();
}

// A plain book is its own file: a book reader the host installed serves a
// flow book's members, never the text of a plain one.
TEST_F(FirstPageRoad, APlainBookIsReadFromItsFileEvenWithAHostsBookReader) {
  zktest::book.clear();
  zktest::book_asked.clear();
  const std::string other = to_sjis("\xE5\x88\xA5\xE3\x81\xAE\xE6\x9C\xAC\n");  // "別の本"
  for (const char* name : {"first-page.txt", "body.txt", "profile.txt"}) zktest::book[name] = other;
  const std::vector<std::string> drawn = open_book([this] { ctx_->globals->book_resources = &zktest::kMemoryBook; });
  ASSERT_NE(record_, nullptr);
  EXPECT_EQ(record_->kind, 1);
  ASSERT_GE(drawn.size(), 8u) << "17 drew no page";
  DocumentRecord* d = record_->viewer->document;
  EXPECT_EQ(d->content_kind, 2u);
  const std::vector<std::string> opening = utf8_codes(book_.visible.substr(0, 12));
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(drawn[i].substr(0, 4), opening[i]) << "character " << i;
  for (const std::string& name : zktest::book_asked) EXPECT_EQ(zktest::book.count(name), 0u) << name << " asked";
  close_book();
  zktest::book.clear();
  zktest::book_asked.clear();
}

struct PageNotes {
  int calls = 0;
  std::vector<int32_t> percents;
};
PageNotes page_notes;

int32_t note_page(int32_t percent, int32_t, int32_t, int32_t, const PageStateRecord*, void*) {
  ++page_notes.calls;
  page_notes.percents.push_back(percent);
  return 0;
}

// The reader's page keys on the same road: forward (5) and back (4) page by
// page, each page drawn and told to the notifier.
TEST_F(FirstPageRoad, PageKeysTurnForwardAndBackPageByPage) {
  const std::vector<std::string> first = open_book();
  ASSERT_GE(first.size(), 8u) << "17 drew no page";
  ASSERT_EQ(cmd_view_set_callback(ctx_, record_->viewer, &note_page), 0);
  page_notes = PageNotes{};
  SectionItem* item = eng_current_item(ctx_);
  ASSERT_NE(item, nullptr);

  // Each turn's drawings, to compare the way back with.
  std::vector<std::vector<std::string>> turned{first};
  std::vector<int32_t> starts{item->first_line};
  for (int i = 1; i <= 3; ++i) {
    zktest::draw_host.log.clear();
    ReqStep step{16, 1, 0, 0};
    ASSERT_EQ(cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{5}), &step, nullptr), 0) << "forward " << i;
    turned.push_back(zktest::draw_host_glyphs(zktest::draw_host.log));
    item = eng_current_item(ctx_);
    starts.push_back(item->first_line);
    EXPECT_GT(starts[i], starts[i - 1]) << "forward " << i << " did not move on";
    ASSERT_FALSE(turned[i].empty()) << "forward " << i << " drew nothing";
    EXPECT_EQ(page_draws(turned[i]), 1) << "forward " << i << " drew the page more than once";
    EXPECT_NE(turned[i], turned[i - 1]) << "forward " << i << " drew the same page";
    EXPECT_EQ(page_notes.calls, i);
  }
  for (int i = 2; i >= 0; --i) {
    zktest::draw_host.log.clear();
    ReqStep step{16, 1, 0, 0};
    ASSERT_EQ(cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{4}), &step, nullptr), 0) << "back to " << i;
    item = eng_current_item(ctx_);
    EXPECT_EQ(item->first_line, starts[i]) << "back to " << i;
    EXPECT_EQ(zktest::draw_host_glyphs(zktest::draw_host.log), turned[i]) << "back to " << i;
  }
  EXPECT_EQ(page_notes.calls, 6);
  zktest::draw_host_inert();
  close_book();
}

// Turning back retraces the pages turned forward, whatever the page size:
// the last step back shows the book's first page with its first line, and
// one step forward and back from the middle shows the page shown before.
// (A page whose last line ends in blank space cut off by the page's end is
// the case that matters: the step back must not drop the page's first line
// to make room for that space.)
TEST_F(FirstPageRoad, StepsBackRetraceTheStepsForward) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  const std::vector<std::string> opening = utf8_codes(book_.visible.substr(0, 12));
  struct Shown {
    int32_t first, start, last;
    bool operator==(const Shown&) const = default;
  };
  auto shown = [&] {
    const SectionItem* item = eng_current_item(ctx_);
    return item ? Shown{item->first_line, item->clip_start, item->last_line} : Shown{-1, -1, -1};
  };
  ReqStep step{16, 1, 0, 0};
  auto turn = [&](uintptr_t key) {
    zktest::draw_host.log.clear();
    return cmd_control(object_, 96, reinterpret_cast<void*>(key), &step, nullptr);
  };
  for (const ReqRect& size : {ReqRect{15, 0, 0, 400, 300}, ReqRect{15, 0, 0, 600, 800}, ReqRect{15, 0, 0, 300, 610},
                              ReqRect{15, 0, 0, 610, 437}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    ReqRect view = size;
    ASSERT_EQ(send(512, &view), 0);
    ASSERT_EQ(send(CMD_GOTO_ITEM_START, nullptr), 0);
    std::vector<Shown> pages{shown()};
    ASSERT_EQ(pages[0].first, 0);
    ASSERT_EQ(pages[0].start, 0);
    std::vector<std::vector<std::string>> drawn{{}};
    constexpr int kTurns = 4;
    for (int i = 1; i <= kTurns; ++i) {
      ASSERT_EQ(turn(5), 0) << "forward " << i;
      pages.push_back(shown());
      drawn.push_back(zktest::draw_host_glyphs(zktest::draw_host.log));
      ASSERT_GT(pages[size_t(i)].first, pages[size_t(i) - 1].first) << "forward " << i;
    }
    for (int i = kTurns - 1; i >= 0; --i) {
      ASSERT_EQ(turn(4), 0) << "back to " << i;
      const Shown now = shown();
      EXPECT_TRUE(now == pages[size_t(i)]) << "back to " << i << ": lines " << now.first << "+" << now.start << ".."
                                           << now.last << " instead of " << pages[size_t(i)].first << "+"
                                           << pages[size_t(i)].start << ".." << pages[size_t(i)].last;
      const std::vector<std::string> glyphs = zktest::draw_host_glyphs(zktest::draw_host.log);
      if (i > 0) {
        EXPECT_EQ(glyphs, drawn[size_t(i)]) << "back to " << i;
        continue;
      }
      ASSERT_GE(glyphs.size(), 4u) << "the first page drew nothing";
      for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(glyphs[k].substr(0, 4), opening[k]) << "the first page's character " << k;
    }
    // From the middle of the book.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(turn(5), 0);
    const Shown middle = shown();
    ASSERT_EQ(turn(5), 0);
    ASSERT_EQ(turn(4), 0);
    EXPECT_EQ(shown(), middle);
  }
  zktest::draw_host_inert();
  close_book();
}

struct PageState {
  int32_t percent, page, count, flags;
  PageStateRecord record;
};
std::vector<PageState> page_states;

int32_t keep_page_state(int32_t percent, int32_t page, int32_t count, int32_t flags, const PageStateRecord* r,
                        void*) {
  page_states.push_back({percent, page, count, flags, r ? *r : PageStateRecord{}});
  return 0;
}

// What the notifier hears is the page's own state: the reading percent the
// slider reads back, the step flags (back offered once off the first page,
// none at the end), the edge flags and the item's view rectangle.
TEST_F(FirstPageRoad, TheNotifierHearsTheShownPagesState) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  ASSERT_EQ(cmd_view_set_callback(ctx_, record_->viewer, &keep_page_state), 0);
  page_states.clear();
  ASSERT_EQ(send(114, reinterpret_cast<void*>(uintptr_t{50})), 0);
  ASSERT_EQ(send(114, reinterpret_cast<void*>(uintptr_t{100})), 0);
  ASSERT_EQ(page_states.size(), 2u);
  const SectionItem* item = eng_current_item(ctx_);
  for (const PageState& s : page_states) {
    EXPECT_EQ(s.record.origin[0], item->x);
    EXPECT_EQ(s.record.origin[1], item->y);
    EXPECT_EQ(s.record.size[0], item->width);
    EXPECT_EQ(s.record.size[1], item->height);
    EXPECT_GT(s.record.size[0], 0);
    // A plain book's one flow has no pages around it.
    EXPECT_EQ(s.record.position[0], 0);
    EXPECT_EQ(s.record.position[1], 0);
  }
  const PageState& second = page_states[0];
  EXPECT_NEAR(second.percent, 50, 2);
  EXPECT_NE(second.flags & 0x15, 0) << "back is offered off the first page";
  EXPECT_NE(second.flags & 0x2A, 0) << "forward is offered before the end";
  const PageState& last = page_states[1];
  int16_t percent = -1;
  ASSERT_EQ(send(115, &percent), 0);
  EXPECT_EQ(last.percent, percent);
  EXPECT_EQ(last.flags & 0x2A, 0) << "no forward step at the end";
  EXPECT_EQ(last.record.edge_flags & 0x0A, 0x0A) << "the end edges";
  // The page pair: the middle page lies inside the book's pages, the end
  // page is the last of them.
  EXPECT_GT(second.count, 2);
  EXPECT_GT(second.page, 1);
  EXPECT_LT(second.page, second.count);
  EXPECT_EQ(last.page, last.count);
  EXPECT_NEAR(last.count, second.count, second.count / 4 + 1);
  zktest::draw_host_inert();
  close_book();
}

// 194 turns the writing direction over: the item is composed again in the
// new direction, with lines of the new measure, and the page shown holds the
// character the page began with (it starts at the line holding it); turning
// it back composes the first direction's pages again at that very start, as
// often as the reader turns; 193 reads back each change.
TEST_F(FirstPageRoad, NewSettingsComposeThePageAgainAtItsPlace) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  ReqStep step{3, 16, 1, 0};
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{5}), &step, nullptr), 0);
  ReqPositionEntry before{};
  before.entry_index = -1;
  ASSERT_EQ(send(161, &before), 0);
  ASSERT_GT(before.third_value, 0) << "the page is past the book's start";
  DocumentRecord* d = record_->viewer->document;
  const uint16_t mode = d->writing_mode;
  const int32_t lines = eng_current_item(ctx_)->last_line - eng_current_item(ctx_)->first_line;
  // The first and last text positions of the page shown, and its longest line.
  struct Range {
    int32_t first = -1, last = -1, line = -1;
  };
  auto shown = [&]() {
    SectionItem* item = eng_current_item(ctx_);
    auto* flow = static_cast<ZkFlowRecord*>(item->flow);
    const ZkPtrArray* composed = flow->comp_state ? flow->comp_state->lines : nullptr;
    Range r;
    for (uint32_t i = 0; composed && i < composed->count; ++i) {
      auto* l = static_cast<const LineRecord*>(composed->items[i]);
      if (l->number < item->first_line || l->number > item->last_line) continue;
      if (l->number == item->first_line) r.first = l->text_first;
      if (l->number == item->last_line) r.last = l->text_last;
      r.line = std::max(r.line, l->text_last - l->text_first);
    }
    return r;
  };
  const Range page = shown();
  ASSERT_EQ(page.first, before.third_value);

  ReqViewSettings settings{};
  settings.type = 16;
  settings.flags = 0x2;
  // The vertical switch: on for vertical writing, as at the open.
  auto write = [&](bool vertical) {
    settings.switch_2 = vertical ? 1 : 0;
    return send(194, &settings);
  };
  const bool horizontal = mode & 1;  // bit 0 of the writing mode: horizontal
  zktest::draw_host.log.clear();
  ASSERT_EQ(write(horizontal), 0);
  EXPECT_NE(d->writing_mode & 1, mode & 1) << "the direction did not turn";
  EXPECT_TRUE(zktest::draw_host_glyphs(zktest::draw_host.log).empty()) << "the layout painted the page";
  ReqPositionEntry after{};
  after.entry_index = -1;
  ASSERT_EQ(send(161, &after), 0);
  const Range turned = shown();
  EXPECT_EQ(after.third_value, turned.first);
  EXPECT_LE(turned.first, before.third_value) << "the page left its place";
  EXPECT_GE(turned.last, before.third_value) << "the page left its place";
  // The other direction's lines run across the other extent of the view:
  // they are composed again, not kept at the first direction's length.
  EXPECT_NE(eng_current_item(ctx_)->last_line - eng_current_item(ctx_)->first_line, lines);
  EXPECT_NE(turned.line, page.line) << "the lines keep the other direction's measure";

  // 193 reads back what 194 applied.
  ReqViewSettings read{};
  read.type = 16;
  ASSERT_EQ(send(193, &read), 0);
  EXPECT_EQ(read.switch_2, settings.switch_2);

  // Turned back (and round again), the page starts where it did: the turns
  // do not walk the reader back a line at a time.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round > 0) {
      ASSERT_EQ(write(horizontal), 0);
      const Range again = shown();
      EXPECT_EQ(again.first, turned.first);
      EXPECT_EQ(again.last, turned.last);
    }
    ASSERT_EQ(write(!horizontal), 0);
    EXPECT_EQ(d->writing_mode, mode);
    ASSERT_EQ(send(193, &read), 0);
    EXPECT_EQ(read.switch_2, settings.switch_2);
    ReqPositionEntry back{};
    back.entry_index = -1;
    ASSERT_EQ(send(161, &back), 0);
    EXPECT_EQ(back.third_value, before.third_value);
    EXPECT_EQ(shown().last, page.last);
    EXPECT_EQ(eng_current_item(ctx_)->last_line - eng_current_item(ctx_)->first_line, lines);
  }
  // A new character size reads back too.
  ReqViewSettings size{};
  size.type = 16;
  size.flags = 0x1;
  size.first_size = static_cast<uint16_t>(read.first_size + 4);
  ASSERT_EQ(send(194, &size), 0);
  ASSERT_EQ(send(193, &read), 0);
  EXPECT_EQ(read.first_size, size.first_size);
  // An unset count reads back as -1, and the read still succeeds.
  const int16_t limit = d->style->limit[0];
  d->style->limit[0] = 0x7fff;
  ASSERT_EQ(send(193, &read), 0);
  d->style->limit[0] = limit;
  EXPECT_EQ(read.count, 0xFFFF);
  zktest::draw_host.log.clear();
  settings.flags = 0;
  EXPECT_EQ(send(194, &settings), 0);
  EXPECT_EQ(send(194, nullptr), -1);
  EXPECT_EQ(send(193, nullptr), -1);
  zktest::draw_host_inert();
  close_book();
}

// 512 gives the view a new rectangle: the item takes the new area, keeps
// its place, and a page of the smaller area holds fewer lines.
TEST_F(FirstPageRoad, ANewViewRectangleLaysTheItemOutAgain) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  SectionItem* item = eng_current_item(ctx_);
  const int32_t lines = item->last_line - item->first_line;
  ReqRect smaller{15, 0, 0, 200, 150};
  zktest::draw_host.log.clear();
  ASSERT_EQ(send(512, &smaller), 0);
  EXPECT_TRUE(zktest::draw_host_glyphs(zktest::draw_host.log).empty()) << "the layout painted the page";
  item = eng_current_item(ctx_);
  EXPECT_EQ(item->width, 200);
  EXPECT_EQ(item->height, 150);
  EXPECT_EQ(record_->saved_rect[2], 200);
  EXPECT_EQ(record_->saved_rect[3], 150);
  EXPECT_EQ(item->first_line, 0) << "the page left the book's start";
  EXPECT_LT(item->last_line - item->first_line, lines);
  ReqRect empty{15, 0, 0, 0, 150};
  EXPECT_EQ(send(512, &empty), -1);
  EXPECT_EQ(send(512, nullptr), -1);
  EXPECT_EQ(eng_current_item(ctx_)->width, 200);
  zktest::draw_host_inert();
  close_book();
}

// A geometry given to the item (as a zoom or frame step does, without a
// layout) takes effect with 19: the page is composed again for the smaller
// view at the character it started with, and nothing is painted; a second
// 19 with nothing changed keeps the composed lines.
TEST_F(FirstPageRoad, AViewUpdateLaysThePageOutForTheItemsNewGeometry) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  ReqStep step{3, 16, 1, 0};
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{5}), &step, nullptr), 0);
  SectionItem* item = eng_current_item(ctx_);
  auto* flow = static_cast<ZkFlowRecord*>(item->flow);
  auto first_line = [&]() -> const LineRecord* {
    const ZkPtrArray* lines = flow->comp_state ? flow->comp_state->lines : nullptr;
    for (uint32_t i = 0; lines && i < lines->count; ++i) {
      auto* l = static_cast<const LineRecord*>(lines->items[i]);
      if (l->number == item->first_line) return l;
    }
    return nullptr;
  };
  ASSERT_NE(first_line(), nullptr);
  const int32_t place = first_line()->text_first;
  const int32_t line_length = first_line()->text_last - place;
  const int32_t lines = item->last_line - item->first_line;
  ASSERT_GT(place, 0) << "the page is past the book's start";

  int16_t geometry[12] = {};
  geometry[10] = 200;
  geometry[11] = 150;
  ASSERT_EQ(obj_item_set_geometry(ctx_, item, geometry), 0);
  zktest::draw_host.log.clear();
  ASSERT_EQ(send(19, nullptr), 0);
  EXPECT_TRUE(zktest::draw_host_glyphs(zktest::draw_host.log).empty()) << "the update painted the page";
  const LineRecord* now = first_line();
  ASSERT_NE(now, nullptr);
  EXPECT_LE(now->text_first, place);
  EXPECT_GE(now->text_last, place) << "the page left the character it started with";
  EXPECT_LT(now->text_last - now->text_first, line_length) << "the lines keep the old width";
  EXPECT_LT(item->last_line - item->first_line, lines);

  const ZkPtrArray* composed = flow->comp_state->lines;
  const int32_t shown[2] = {item->first_line, item->last_line};
  ASSERT_EQ(send(19, nullptr), 0);
  EXPECT_EQ(flow->comp_state->lines, composed) << "an update without a change composed the flow again";
  EXPECT_EQ(item->first_line, shown[0]);
  EXPECT_EQ(item->last_line, shown[1]);
  zktest::draw_host_inert();
  close_book();
}

// While the item moves (its move flags) an update leaves it alone, unless
// the document has an update pending.
TEST_F(FirstPageRoad, AMovingItemIsUpdatedOnlyWhenAnUpdateIsPending) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  SectionItem* item = eng_current_item(ctx_);
  const int32_t lines = item->last_line - item->first_line;
  int16_t geometry[12] = {};
  geometry[10] = 200;
  geometry[11] = 150;
  ASSERT_EQ(obj_item_set_geometry(ctx_, item, geometry), 0);
  item->move_flags = 0x1;
  ASSERT_EQ(send(19, nullptr), 0);
  EXPECT_EQ(item->last_line - item->first_line, lines) << "a moving item was laid out";
  record_->viewer->document->update_pending = 1;
  ASSERT_EQ(send(19, nullptr), 0);
  EXPECT_LT(item->last_line - item->first_line, lines);
  item->move_flags = 0;
  record_->viewer->document->update_pending = 0;
  zktest::draw_host_inert();
  close_book();
}

// What a plain book's view offers: the fixed bits, the page-turn and
// colour bits of a text flow without options or colours of its own; no
// jump list or stamp (a plain book has neither), no zoom. 528 and 34 read
// it.
TEST_F(FirstPageRoad, APlainBooksViewOffersPagingButNoJumpList) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  uint32_t flags = 0;
  ASSERT_EQ(cmd_view_capabilities(ctx_, record_->viewer, &flags), 0);
  EXPECT_EQ(flags, 0x10u | 0x20 | 0x40 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000 |
                       0x10000 | 0x200000 | 0x400000 | 0x800000 | 0x1000000 | 0x4000000);
  uint8_t bytes[2] = {0xFF, 0xFF};
  ASSERT_EQ(send(528, bytes), 0);
  EXPECT_EQ(bytes[0], 0x70);
  EXPECT_EQ(bytes[1], 0x70);
  int32_t jump_list = -1;
  ASSERT_EQ(send(34, &jump_list), 0);
  EXPECT_EQ(jump_list, 0);
  EXPECT_EQ(cmd_view_capabilities(ctx_, record_->viewer, nullptr), -252);
  zktest::draw_host_inert();
  close_book();
}

// An item whose resources failed to load offers nothing: 528 reads two
// empty bytes. Whether the item is still is read from its state bits.
TEST_F(FirstPageRoad, AFailedItemOffersNothingAndTheItemQueriesReadItsState) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  ViewerRecord* v = record_->viewer;
  SectionItem* item = eng_current_item(ctx_);
  item->resource_failure = 1;
  uint32_t flags = 0xFFFF;
  ASSERT_EQ(cmd_view_capabilities(ctx_, v, &flags), 0);
  EXPECT_EQ(flags, 0u);
  uint8_t bytes[2] = {0xFF, 0xFF};
  ASSERT_EQ(send(528, bytes), 0);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);
  item->resource_failure = 0;
  ASSERT_EQ(send(528, bytes), 0);
  EXPECT_EQ(bytes[0], 0x70);

  int32_t idle = -1;
  ASSERT_EQ(cmd_view_item_idle(ctx_, v, &idle), 0);
  EXPECT_EQ(idle, 1);
  item->move_flags = 0x4;
  ASSERT_EQ(cmd_view_item_idle(ctx_, v, &idle), 0);
  EXPECT_EQ(idle, 0);
  item->move_flags = 0x8;  // not one of the moving bits
  ASSERT_EQ(cmd_view_item_idle(ctx_, v, &idle), 0);
  EXPECT_EQ(idle, 1);
  item->move_flags = 0;
  EXPECT_EQ(cmd_view_item_idle(ctx_, v, nullptr), -252);

  // A plain book's item holds no entries: no flow of it has class 4.
  int32_t four = -1;
  ASSERT_EQ(cmd_view_flow_class4(ctx_, v, item->flow_id, &four), 0);
  EXPECT_EQ(four, 0);
  EXPECT_EQ(cmd_view_flow_class4(ctx_, v, item->flow_id, nullptr), -255);
  zktest::draw_host_inert();
  close_book();
}

// Each capability bit that a record of the flow or the document takes
// away or adds, one change at a time on the plain book's view.
TEST_F(FirstPageRoad, CapabilityBitsFollowTheFlowsOptionsColoursAndRecords) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  DocumentRecord* d = record_->viewer->document;
  auto* flow = static_cast<ZkFlowRecord*>(eng_current_item(ctx_)->flow);
  uint32_t plain = 0;
  ASSERT_EQ(cmd_view_capabilities(ctx_, record_->viewer, &plain), 0);
  FlowOptionRecord options{};
  ZkPtrArray list{};
  int entry = 0;
  void* one[1] = {&entry};
  list.items = one;
  list.count = 1;
  DocSettingRecord setting{};
  DocStateRecord state{};
  struct Case {
    const char* what;
    std::function<void()> change;
    uint32_t added, removed;
  };
  const Case cases[] = {
      {"options, none set", [&] { flow->options = &options, options.count = 1; }, 0, 0x4000000},
      {"options, zero count", [&] { flow->options = &options, options = {}; }, 0, 0x800 | 0x4000000},
      {"options, flag 0x04", [&] { flow->options = &options, options = {1, 0, 0, 0x04}; }, 0, 0x400000 | 0x4000000},
      {"options, flag 0x02", [&] { flow->options = &options, options = {1, 0, 0, 0x02}; }, 0, 0x800000 | 0x4000000},
      {"options, flag 0x01", [&] { flow->options = &options, options = {1, 0, 0, 0x01}; }, 0, 0x1000000 | 0x4000000},
      {"own colour", [&] { flow->own_style.present = 0x02; }, 0, 0x4000},
      {"own background", [&] { flow->own_style.present = 0x04; }, 0, 0x8000},
      {"book colour", [&] { d->style->book_has_colour_1 = 1; }, 0, 0x4000},
      {"flow flag 0x10", [&] { flow->flow_word = 0x10; }, 0, 0x40},
      {"flow flag 0x400", [&] { flow->flow_word = 0x400; }, 0, 0x100},
      {"presentation 2", [&] { d->display_mode = 2; }, 0, 0x2000 | 0x10000},
      {"setting flags", [&] { d->setting_record = &setting, setting = {0xE8, &list}; }, 0x40000 | 0x80000 | 0x100000,
       0},
      {"setting list empty", [&] { d->setting_record = &setting, setting = {0x08, nullptr}; }, 0, 0},
      {"second mode", [&] { d->second_mode = 1; }, 0x100000, 0},
      {"state 0xFFFF", [&] { d->state_record = &state, state = {nullptr, 0xFFFF}; }, 0x04, 0},
      {"state 1", [&] { d->state_record = &state, state = {nullptr, 1}; }, 0x08, 0},
      {"state pointer", [&] { d->state_record = &state, state = {&entry, 0}; }, 0x08, 0},
      {"jump targets", [&] { d->jump_count = 3; }, 0, 0},  // a plain book lists none
  };
  const FlowOwnStyle own = flow->own_style;
  const uint16_t display_mode = d->display_mode;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    uint32_t flags = 0;
    EXPECT_EQ(cmd_view_capabilities(ctx_, record_->viewer, &flags), 0);
    EXPECT_EQ(flags, (plain | c.added) & ~c.removed);
    flow->options = nullptr;
    flow->own_style = own;
    flow->flow_word = 0;
    d->style->book_has_colour_1 = 0;
    d->display_mode = display_mode;
    d->setting_record = nullptr;
    d->state_record = nullptr;
    d->second_mode = 0;
    d->jump_count = 0;
  }
  zktest::draw_host_inert();
  close_book();
}

// Item operations C and D step by the view's two flag words, the page's
// step flags and edge flags: on the first page there is no way back, so D
// stays; C turns to the next page, from where D may go back.
TEST_F(FirstPageRoad, ItemOperationsStepByTheViewsStepAndEdgeFlags) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  ViewerRecord* v = record_->viewer;
  SectionItem* item = eng_current_item(ctx_);
  uint32_t step = 0, edges = 0;
  ASSERT_EQ(cmd_view_flag_words(ctx_, v, &step, &edges), 0);
  EXPECT_EQ(step & 0x3, 0x2u) << "forward only";
  EXPECT_TRUE(edges & 0x4) << "the flow's first page";
  const int32_t start = item->first_line;
  ASSERT_EQ(cmd_item_op_d(ctx_, v), 0);
  EXPECT_EQ(item->first_line, start);
  ASSERT_EQ(cmd_item_op_c(ctx_, v), 0);
  EXPECT_GT(item->first_line, start);
  ASSERT_EQ(cmd_view_flag_words(ctx_, v, &step, &edges), 0);
  EXPECT_EQ(step & 0x3, 0x3u);
  EXPECT_FALSE(edges & 0x4);
  ASSERT_EQ(cmd_item_op_d(ctx_, v), 0);
  EXPECT_EQ(item->first_line, start);
  EXPECT_EQ(cmd_view_flag_words(ctx_, v, nullptr, &edges), -252);
  zktest::draw_host_inert();
  close_book();
}

// 176 enters search mode keeping the page it started from; 256 leaves it
// on that page.
TEST_F(FirstPageRoad, SearchModeKeepsThePageItStartedFrom) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  ReqStep step{3, 16, 1, 0};
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{5}), &step, nullptr), 0);
  const int32_t first_line = eng_current_item(ctx_)->first_line;
  ASSERT_EQ(send(176, nullptr), 0);
  EXPECT_EQ(record_->kind, 11);
  EXPECT_EQ(send(176, nullptr), -2) << "search mode is no paging kind";
  ASSERT_EQ(send(256, nullptr), 0);
  EXPECT_EQ(record_->kind, 1);
  EXPECT_EQ(eng_current_item(ctx_)->first_line, first_line);
  zktest::draw_host_inert();
  close_book();
}

// Every command that hands the page back to the host leaves drawing on:
// the page turned to after it is painted. The text list (kind 2) is given
// as the list command leaves it; its page is the book's.
TEST_F(FirstPageRoad, ThePageAfterAnActionOrAModesLeaveIsPainted) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  const auto text_list = [&] {
    record_->kind = 2;
    record_->text_list = static_cast<ListViewRecord*>(cmd_typed_array_new(ctx_, kTypeDesc14, 1));
    return record_->text_list != nullptr;
  };
  struct Case {
    const char* what;
    std::function<int()> command;
  } const cases[] = {
      {"97 on the page",
       [&] {
         ReqActionResult result{};
         return cmd_control(object_, 97, &result, nullptr, nullptr);
       }},
      {"256 out of search mode",
       [&] { return send(176, nullptr) == 0 ? send(256, nullptr) : -1000; }},
      {"256 out of the text list", [&] { return text_list() ? send(256, nullptr) : -1000; }},
      {"97 on the text list",
       [&] {
         ReqActionResult result{};
         return text_list() ? cmd_control(object_, 97, &result, nullptr, nullptr) : -1000;
       }},
  };
  ReqStep step{3, 16, 1, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zktest::draw_host_record();
    ASSERT_EQ(c.command(), 0);
    EXPECT_EQ(record_->kind, 1);
    EXPECT_EQ(record_->text_list, nullptr);
    EXPECT_EQ(record_->viewer->document->display_flags & 1, 1);
    zktest::draw_host.log.clear();
    ASSERT_EQ(cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{5}), &step, nullptr), 0);
    EXPECT_GE(zktest::draw_host_glyphs(zktest::draw_host.log).size(), 8u) << "the turn painted nothing";
  }
  zktest::draw_host_inert();
  close_book();
}

// 161 reads where the view stands; after more turns 160 with that entry
// shows the same page again, and the page key goes on from there.
TEST_F(FirstPageRoad, APlaceReadIsShownAgain) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  ReqStep step{3, 16, 1, 0};
  auto forward = [&] { return cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{5}), &step, nullptr); };
  for (int i = 0; i < 2; ++i) ASSERT_EQ(forward(), 0);
  SectionItem* item = eng_current_item(ctx_);
  const int32_t first_line = item->first_line;
  ASSERT_EQ(forward(), 0);
  const int32_t next_line = item->first_line;
  ASSERT_EQ(cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{4}), &step, nullptr), 0);
  ASSERT_EQ(item->first_line, first_line);

  ReqPositionEntry here{};
  here.entry_index = -1;
  ASSERT_EQ(send(161, &here), 0);
  EXPECT_GT(here.third_value, 0) << "a place past the start";
  for (int i = 0; i < 3; ++i) ASSERT_EQ(forward(), 0);
  ASSERT_NE(eng_current_item(ctx_)->first_line, first_line);

  ReqPositionEntry back = here;
  ASSERT_EQ(send(160, &back), 0);
  item = eng_current_item(ctx_);
  EXPECT_EQ(item->first_line, first_line);
  ReqPositionEntry again{};
  again.entry_index = -1;
  ASSERT_EQ(send(161, &again), 0);
  EXPECT_EQ(again.third_value, here.third_value);
  ASSERT_EQ(forward(), 0);
  EXPECT_EQ(item->first_line, next_line) << "the turn after the place";
  zktest::draw_host_inert();
  close_book();
}

// The progress slider on the same road: 114 moves to a percentage and 115
// reads the page's percentage back.
TEST_F(FirstPageRoad, SliderMovesToTheMiddleAndTheEnd) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  int16_t percent = -1;
  ASSERT_EQ(send(115, &percent), 0);
  EXPECT_EQ(percent, 0);
  // 116 reads where the page stands in the book and how much it shows.
  ReqViewInfo first{};
  ASSERT_EQ(send(116, &first), 0);
  EXPECT_EQ(first.values[0], 0);
  EXPECT_GT(first.values[1], 0);
  EXPECT_GT(first.values[2], first.values[1]);
  for (uint32_t target : {50u, 100u}) {
    zktest::draw_host.log.clear();
    ASSERT_EQ(send(114, reinterpret_cast<void*>(uintptr_t{target})), 0) << target;
    EXPECT_FALSE(zktest::draw_host_glyphs(zktest::draw_host.log).empty()) << target << " drew nothing";
    ASSERT_EQ(send(115, &percent), 0);
    EXPECT_NEAR(percent, static_cast<int16_t>(target), 2) << target;
    ReqViewInfo info{};
    ASSERT_EQ(send(116, &info), 0) << target;
    EXPECT_EQ(info.values[2], first.values[2]) << "the book's total stays";
    EXPECT_NEAR(100.0 * info.values[0] / info.values[2], target, 3.0) << target;
  }
  zktest::draw_host_inert();
  close_book();
}

// The book's viewer state is written when 18 closes it and read back once
// the next open has laid out the first page.
TEST_F(FirstPageRoad, TheViewerStateComesBackAtTheNextOpen) {
  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  const std::string cop = dir_ + "/first-page.cop";
  DocViewerSettings& kept = record_->viewer->document->viewer_settings;
  kept.word0 = 0x1234;
  kept.value1 = 77;
  kept.text[0] = u'x';
  zktest::draw_host_inert();
  close_book();
  ASSERT_FALSE(zktest::read_file(cop).empty()) << "18 wrote no state file";

  ASSERT_GE(open_book().size(), 8u) << "17 drew no page";
  const DocViewerSettings& back = record_->viewer->document->viewer_settings;
  EXPECT_EQ(back.word0, 0x1234);
  EXPECT_EQ(back.value1, 77u);
  EXPECT_EQ(back.text[0], u'x');
  zktest::draw_host_inert();
  close_book();
}

// The glyph sets a book opened go with it when 18 closes it: the engine
// outlives the book, and the pool is whole again after the close.
TEST_F(FirstPageRoad, ClosingABookReleasesTheGlyphSetsItOpened) {
  zktest::book.clear();
  const std::vector<uint8_t> set = zkglyphw::write_glyph_set1(16, {{1, 2, false, {}}});
  zktest::book["g.zkgs"] = std::string(set.begin(), set.end());
  ASSERT_GE(open_book([this] {
              ctx_->globals->book_resources = &zktest::kMemoryBook;
              // The set table lives as long as the engine: made before the count.
              doc_glyph_sets_reset(ctx_);
              eng_pool_free_bytes(ctx_, &pool_before_);
            }).size(),
            8u);
  ASSERT_GE(doc_glyph_set_open(ctx_, "g.zkgs", 6), 0);
  zktest::draw_host_inert();
  close_book();  // checks that the pool is as before the open
  zktest::book.clear();
}

}  // namespace
