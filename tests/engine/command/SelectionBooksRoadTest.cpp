// Selecting on pages the real composition laid out: the generated plain
// book and a markup book with ruby, opened through the control entry in
// vertical and in horizontal writing. After every operation exactly the
// units between the two ends carry the selection marks (one unit for a
// caret), and exactly the runs whose marks changed are handed to the
// partial redraw.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/HitClassFakes.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace zktest {
// The partial redraw's record (RedrawSwitchWrap.cpp; its header's counter
// clashes with the compose fakes' list of the same name).
extern std::vector<ContentNode*>* redraw_record;
}  // namespace zktest

namespace {

constexpr const char* kBase = "\xE6\x9C\xAC\xE5\xB1\xB1";   // 本山
constexpr const char* kReading = "\xE3\x81\xBB\xE3\x82\x93";  // ほん

// A markup flow of paragraphs of the generated text, a ruby at the start of
// every third one.
std::string markup_flow() {
  const zktools::Book text = zktools::generate_plain_book(44, 30, 60);
  const std::string& all = text.visible;
  std::string flow = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>";
  int n = 0;
  for (size_t at = 0; at < all.size(); ++n) {
    size_t len = std::min<size_t>(90, all.size() - at);
    while (at + len < all.size() && (uint8_t(all[at + len]) & 0xC0) == 0x80) ++len;
    // A ruby opens every third paragraph, Latin words the one after it.
    std::string ruby = n % 3 == 0 ? std::string("<ruby><rbase>") + kBase + "</rbase><rtop>" + kReading + "</rtop></ruby>"
                       : n % 3 == 1 ? std::string("Alpha beta ")
                                    : std::string();
    flow += "<p>" + ruby + all.substr(at, len) + "</p>\n";
    at += len;
  }
  return flow + "</body>\n";
}

std::string container_of(const std::string& flow) {
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);  // the profile
  c.members.push_back({"flow0001.bvf", bvfwriter::Bytes(flow.begin(), flow.end()), "", 0, {}});
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
  return std::string(bytes.begin(), bytes.end());
}

struct Book {
  bool markup;
  bool vertical;
};

std::string book_name(const ::testing::TestParamInfo<Book>& info) {
  return std::string(info.param.markup ? "Markup" : "Plain") + (info.param.vertical ? "Vertical" : "Horizontal");
}

// One unit of the composed lines: a glyph of a text run, a child of a
// group, or a run as a whole.
struct Unit {
  int32_t line;
  ContentNode* top;   // the line's run
  int32_t index;      // glyph or child index; -1 the run itself
  bool marked;
  ContentNode* child;  // the group's child, or null
};

bool marked_bits(int32_t flags) { return (flags & 0x09) == 0x09; }

class SelectionBooksRoad : public ::testing::TestWithParam<Book> {
 protected:
  void SetUp() override {
    zktest::real_road_begin();
    zktest::hit_fakes.selectable_3 = zktest::hit_fakes.selectable_b0b = 1;
    zktest::redraw_record = &redrawn_;
  }
  void TearDown() override {
    zktest::redraw_record = nullptr;
    close_book();
    zktest::real_road_end();
    zktest::hit_fakes = zktest::HitClassFakes{};
  }

  void close_book() {
    if (state_) cmd_selection_state_free(ctx_, state_);
    state_ = nullptr;
    if (!object_) return;
    ReqPositionEntry where{};
    where.type = 1;
    cmd_control(object_, 18, &where, nullptr, nullptr);
    cmd_control(object_, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
    cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    object_ = nullptr;
  }
  void open_book() {
    close_book();
    const Book b = GetParam();
    // A file of its own each time: the side files of one open do not reach the next.
    const std::string file = zktest::temp_dir() + "/select-books-" + std::to_string(++opens_) +
                             (b.markup ? ".zbf" : ".txt");
    zktest::write_file(file, b.markup ? container_of(markup_flow())
                                      : zktest::to_sjis(zktools::generate_plain_book(62, 200).utf8));
    path_ = zktest::u16(file);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    object_ = zktest::start_engine_with_object();
    ASSERT_NE(object_, nullptr);
    ASSERT_EQ(cmd_control(object_, 4339, reinterpret_cast<void*>(uintptr_t{1}), nullptr, nullptr), 0);
    ReqViewSettings settings{};
    settings.flags = 0x2;  // the binding flag: the switch picks the direction
    settings.switch_2 = b.vertical ? 1 : 0;
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.view_settings = &settings;
    params.host_data = &host_;
    ASSERT_EQ(cmd_control(object_, 17, &params, nullptr, nullptr), 0);
    ctx_ = object_->context;
    viewer_ = static_cast<ContentObjectRecord*>(object_->record)->viewer;
    ASSERT_NE(viewer_, nullptr);
    ctx_->globals->viewer = viewer_;
    ASSERT_EQ(viewer_->document->writing_mode & 1, b.vertical ? 0 : 1);
    state_ = cmd_selection_state_new(ctx_);
    ASSERT_NE(state_, nullptr);
  }

  DocumentRecord* doc() { return viewer_->document; }
  SectionItem* item() { return doc()->items[doc()->current_index]; }
  ZkTextRangeEx& sel() { return item()->selection; }

  // The units of the displayed lines in reading order.
  std::vector<Unit> units() {
    std::vector<Unit> out;
    auto* flow = static_cast<ZkFlowRecord*>(item()->flow);
    const ZkPtrArray* lines = flow && flow->comp_state ? flow->comp_state->lines : nullptr;
    for (uint32_t i = 0; lines && i < lines->count; ++i) {
      auto* l = static_cast<LineRecord*>(lines->items[i]);
      if (l->number < item()->first_line || l->number > item()->last_line) continue;
      for (uint32_t k = 0; k < l->runs.items.count; ++k) {
        auto* r = static_cast<ContentNode*>(l->runs.items.items[k]);
        if (r->kind == NODE_TEXT_RUN) {
          auto* t = reinterpret_cast<TextRunNode*>(r);
          for (int32_t g = 0; g < t->glyph_count; ++g)
            out.push_back({l->number, r, g, marked_bits(t->glyphs[g].flags), nullptr});
        } else if (r->kind == NODE_GROUP || r->kind == NODE_RUBY) {
          auto* g = reinterpret_cast<GroupNode*>(r);
          for (uint32_t c = 0; c < g->children.count; ++c) {
            auto* child = static_cast<ContentNode*>(g->children.items[c]);
            out.push_back({l->number, r, int32_t(c), marked_bits(child->flags), child});
          }
        } else {
          out.push_back({l->number, r, -1, marked_bits(r->flags), nullptr});
        }
      }
    }
    return out;
  }

  // Where an end lies among the units: a whole group or text run counts
  // from its first unit (earliest) or to its last (latest).
  static int64_t unit_of(const std::vector<Unit>& u, const ZkTextEnd& e, bool latest) {
    int64_t found = -1;
    for (size_t i = 0; i < u.size(); ++i) {
      if (u[i].line != e.position) continue;
      // An end on a group's child is that child's unit.
      if (u[i].child && u[i].child == e.node) return int64_t(i);
      if (u[i].top != e.node) continue;
      if (e.offset == -1 || u[i].index == e.offset || u[i].index == -1) {
        found = int64_t(i);
        if (!latest) break;
      }
    }
    return found;
  }

  // The marks of every run of the page, to tell which ones an operation changed.
  std::map<ContentNode*, std::string> run_marks() {
    std::map<ContentNode*, std::string> out;
    for (const Unit& u : units()) out[u.top] += u.marked ? '1' : '0';
    return out;
  }

  // Marked units as a string of 0/1 against the range the ends name.
  void expect_marks_between_ends(const std::string& what) {
    SCOPED_TRACE(what);
    const std::vector<Unit> u = units();
    ASSERT_FALSE(u.empty());
    const ZkTextEnd& s = sel().start;
    const ZkTextEnd& a = sel().end;
    int64_t from = -1, to = -1;
    if (!s.node && !a.node) {
      from = 0, to = -1;  // nothing selected
    } else if (!s.node || !a.node) {
      const ZkTextEnd& caret = s.node ? s : a;
      from = unit_of(u, caret, false), to = unit_of(u, caret, true);
      ASSERT_GE(from, 0) << "the caret is not on the page";
    } else {
      const int64_t s0 = unit_of(u, s, false), s1 = unit_of(u, s, true);
      const int64_t a0 = unit_of(u, a, false), a1 = unit_of(u, a, true);
      ASSERT_GE(s0, 0) << "the start is not on the page";
      ASSERT_GE(a0, 0) << "the anchor is not on the page";
      from = std::min(s0, a0), to = std::max(s1, a1);
    }
    std::string got, want;
    for (size_t i = 0; i < u.size(); ++i) {
      got += u[i].marked ? '1' : '0';
      want += int64_t(i) >= from && int64_t(i) <= to ? '1' : '0';
    }
    // Show the part around the range.
    const size_t lo = size_t(std::max<int64_t>(0, std::min<int64_t>(from, int64_t(u.size())) - 4));
    EXPECT_EQ(got, want) << "units from " << lo << ": got " << got.substr(lo, 60) << " want " << want.substr(lo, 60);
  }

  // Runs an operation and checks the marks and the redraw after it.
  template <class Op>
  void step(const std::string& what, Op op) {
    const std::map<ContentNode*, std::string> before = run_marks();
    redrawn_.clear();
    op();
    expect_marks_between_ends(what);
    // Latin word steps repaint the whole page instead.
    if (viewer_->viewer_mode == 8) return;
    const std::map<ContentNode*, std::string> after = run_marks();
    std::set<ContentNode*> changed;
    for (const auto& [run, marks] : after) {
      auto it = before.find(run);
      if (it == before.end() || it->second != marks) changed.insert(run);
    }
    // A listed group child stands for its group.
    std::map<ContentNode*, ContentNode*> top_of;
    for (const auto& [run, marks] : after) {
      top_of[run] = run;
      if (run->kind == NODE_GROUP || run->kind == NODE_RUBY) {
        auto* g = reinterpret_cast<GroupNode*>(run);
        for (uint32_t c = 0; c < g->children.count; ++c) top_of[static_cast<ContentNode*>(g->children.items[c])] = run;
      }
    }
    std::set<ContentNode*> listed;
    for (ContentNode* r : redrawn_) listed.insert(top_of.count(r) ? top_of[r] : r);
    std::ostringstream extra;
    for (ContentNode* r : listed)
      if (!changed.count(r)) extra << " listed unchanged kind " << r->kind << " marks " << (after.count(r) ? after.at(r) : std::string("-"));
    for (ContentNode* r : changed)
      if (!listed.count(r)) extra << " changed unlisted kind " << r->kind << " marks " << (after.count(r) ? after.at(r) : std::string("-"));
    EXPECT_EQ(listed, changed) << what << ":" << extra.str();
  }

  int32_t marked_count() {
    int32_t n = 0;
    for (const Unit& u : units()) n += u.marked ? 1 : 0;
    return n;
  }

  void enter(uint16_t type) {
    ASSERT_EQ(cmd_viewer_set_mode(ctx_, state_, viewer_, 0, type), 0) << "type " << type;
    ASSERT_EQ(viewer_->viewer_mode, type);
    ASSERT_NE(sel().end.node, nullptr) << "no caret on the page";
  }

  std::vector<uint16_t> path_;
  EngineContentObject* object_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  ViewerRecord* viewer_ = nullptr;
  SelectionState* state_ = nullptr;
  ReqRect rect_{15, 0, 0, 400, 300};
  int host_ = 0;
  std::vector<ContentNode*> redrawn_;
  int opens_ = 0;
};

// Unit and line moves in both directions under the character viewer types.
TEST_P(SelectionBooksRoad, MovesMarkExactlyTheUnitsBetweenTheEnds) {
  for (uint16_t type : {uint16_t{1}, uint16_t{5}, uint16_t{6}, uint16_t{8}, uint16_t{10}}) {
    SCOPED_TRACE(type);
    ASSERT_NO_FATAL_FAILURE(open_book());
    // Type 6 starts only on tied runs, which no book composes; type 8 on a
    // Latin word, which only the markup book has. Without one nothing is
    // placed or marked.
    if (type == 6 || (type == 8 && !GetParam().markup)) {
      EXPECT_EQ(cmd_viewer_set_mode(ctx_, state_, viewer_, 0, type), ZK_STATUS_NOTHING_SAVED);
      EXPECT_EQ(sel().end.node, nullptr);
      EXPECT_EQ(marked_count(), 0);
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(enter(type));
    expect_marks_between_ends("the caret");
    // A press starts the selection at the caret (types 8 and 10 start on a
    // word of their own).
    if (!sel().start.node) sel().start = sel().end;
    expect_marks_between_ends("started");
    int32_t edge = 0, limit = 0;
    for (int i = 0; i < 6; ++i)
      step("forward " + std::to_string(i), [&] { EXPECT_EQ(lay_selection_by_mode(ctx_, 8, doc(), &edge, &limit, 1), 0); });
    EXPECT_GT(marked_count(), 1);
    for (int32_t mode : {2, 1}) {
      zktest::draw_host_record();
      step(mode == 2 ? "next line" : "previous line",
           [&] { EXPECT_EQ(lay_selection_by_mode(ctx_, mode, doc(), &edge, &limit, 1), 0); });
      if (type == 8) {
        EXPECT_FALSE(zktest::draw_host.log.empty()) << "the word step did not repaint the page";
      }
      zktest::draw_host_inert();
    }
    for (int i = 0; i < 9; ++i)
      step("back " + std::to_string(i), [&] { EXPECT_EQ(lay_selection_by_mode(ctx_, 4, doc(), &edge, &limit, 1), 0); });
    ASSERT_EQ(cmd_selection_cancel(ctx_, state_, viewer_), 0);
    EXPECT_EQ(marked_count(), 0) << "cancel leaves marks behind";
  }
}

// Line-wise steps under viewer types 2 and 3 keep one unit selected.
TEST_P(SelectionBooksRoad, LineWiseStepsKeepOneUnitMarked) {
  for (uint16_t type : {uint16_t{2}, uint16_t{3}}) {
    SCOPED_TRACE(type);
    ASSERT_NO_FATAL_FAILURE(open_book());
    ASSERT_NO_FATAL_FAILURE(enter(type));
    int32_t edge = 0, limit = 0;
    for (int i = 0; i < 4; ++i)
      step("next unit " + std::to_string(i), [&] { EXPECT_EQ(lay_step_next_unit(ctx_, doc(), &edge, &limit, 1), 0); });
    step("next line", [&] { EXPECT_EQ(lay_step_next_line(ctx_, doc(), &edge), 0); });
    step("previous line", [&] { EXPECT_EQ(lay_step_prev_line(ctx_, doc(), &edge), 0); });
    step("previous unit", [&] { EXPECT_EQ(lay_step_prev_unit(ctx_, doc(), &edge), 0); });
    ASSERT_EQ(cmd_selection_cancel(ctx_, state_, viewer_), 0);
    EXPECT_EQ(marked_count(), 0);
  }
}

// A word at a point: at most 20 units, within the page, between its ends.
TEST_P(SelectionBooksRoad, AWordAtAPointIsMarkedWhole) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  ASSERT_NO_FATAL_FAILURE(enter(1));
  const std::vector<Unit> u = units();
  // Points on the page's third line, and on its first ruby when it has one.
  std::vector<Unit> points;
  for (const Unit& x : u)
    if (x.line == item()->first_line + 2 && x.index >= 0) {
      points.push_back(x);
      break;
    }
  for (const Unit& x : u)
    if (x.top->kind == NODE_RUBY && (points.empty() || x.top != points[0].top)) {
      points.push_back(x);
      break;
    }
  ASSERT_FALSE(points.empty());
  // Markup ruby is a group in vertical writing; across the page it is
  // inline, its reading ordinary text after the base.
  if (GetParam().markup) {
    EXPECT_EQ(std::any_of(u.begin(), u.end(), [](const Unit& x) { return x.top->kind == NODE_RUBY; }),
              GetParam().vertical);
  }
  for (const Unit& p : points) {
    // The caller takes the old selection down first; the word's own redraw
    // is the caller's too.
    step("clear", [&] { EXPECT_EQ(lay_selection_clear(ctx_, doc()), 0); });
    EXPECT_EQ(marked_count(), 0);
    ASSERT_EQ(lay_selection_set_start_word(ctx_, doc(), p.top, p.index), 0);
    expect_marks_between_ends("word at a point");
    EXPECT_GE(marked_count(), 1);
    EXPECT_LE(marked_count(), 20);
  }
}

// A selection kept across a recomposition at another text size: the same
// text range, marked between its ends on the new lines.
TEST_P(SelectionBooksRoad, ASelectionSurvivesARecompositionAtAnotherSize) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  ASSERT_NO_FATAL_FAILURE(enter(1));
  sel().start = sel().end;
  int32_t edge = 0, limit = 0;
  for (int i = 0; i < 5; ++i) ASSERT_EQ(lay_selection_by_mode(ctx_, 8, doc(), &edge, &limit, 1), 0);
  SelectionSnapshot saved{};
  int32_t size = 0;
  ASSERT_EQ(lay_selection_snapshot(ctx_, &saved, &size), 0);
  ASSERT_EQ(size, int32_t(sizeof saved));
  ASSERT_GT(saved.anchor_position, saved.start_position);
  const int32_t lines_before = item()->last_line - item()->first_line;
  ASSERT_EQ(eng_style_set_size(ctx_, doc()->style, uint16_t(doc()->style->size_code + 4)), 0);
  // The old lines go with the recomposition, and the ends with them.
  eng_range_init_ex(&sel());
  ASSERT_EQ(flow_op_recompose(ctx_, static_cast<ZkContentHeader*>(item()->flow), doc(), doc()->writing_mode), 0);
  EXPECT_NE(item()->last_line - item()->first_line, lines_before) << "the size changed nothing";
  int32_t done = -1;
  ASSERT_EQ(lay_selection_restore(ctx_, &saved, 0, 0, &done), 0);
  expect_marks_between_ends("restored");
  SelectionSnapshot again{};
  ASSERT_EQ(lay_selection_snapshot(ctx_, &again, &size), 0);
  EXPECT_EQ(again.start_position, saved.start_position);
  EXPECT_EQ(again.anchor_position, saved.anchor_position);

  // Ends kept the wrong way round (here on one line) reset the selection.
  ASSERT_EQ(lay_selection_clear(ctx_, doc()), 0);
  SelectionSnapshot reversed = saved;
  std::swap(reversed.start_position, reversed.anchor_position);
  EXPECT_EQ(lay_selection_restore(ctx_, &reversed, 0, 0, &done), -255);
  EXPECT_EQ(sel().start.node, nullptr);
  EXPECT_EQ(sel().end.node, nullptr);
  expect_marks_between_ends("reversed");
}

// A selection over three pages restored with fit_start stays on the page
// that holds its start and ends on that page's last selectable unit.
TEST_P(SelectionBooksRoad, AThreePageSelectionFitsThePageOfItsStart) {
  ASSERT_NO_FATAL_FAILURE(open_book());
  // Four pages on, then three back: the start's page, the anchor three
  // pages further.
  ReqStep step{16, 1, 1, 0};
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{5}), &step, nullptr), 0) << i;
  int32_t start = -1, far = -1;
  ASSERT_EQ(lay_item_first_text(doc(), &far), 0);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{4}), &step, nullptr), 0) << i;
  ASSERT_EQ(lay_item_first_text(doc(), &start), 0);
  const int32_t first_line = item()->first_line;
  ASSERT_NO_FATAL_FAILURE(enter(1));
  ASSERT_EQ(lay_selection_clear(ctx_, doc()), 0);
  SelectionSnapshot saved{};
  saved.viewer_type = 1;
  saved.start_position = start;
  saved.anchor_position = far;
  saved.limit = 4000;
  int32_t done = -1;
  ASSERT_EQ(lay_selection_restore(ctx_, &saved, 1, 0, &done), 0);
  EXPECT_EQ(item()->first_line, first_line) << "the page that holds the start";
  EXPECT_EQ(sel().end.position, item()->last_line) << "the anchor on the page's last line";
  expect_marks_between_ends("fitted");
  EXPECT_GT(marked_count(), 20);
}

INSTANTIATE_TEST_SUITE_P(Books, SelectionBooksRoad,
                         ::testing::Values(Book{false, true}, Book{false, false}, Book{true, true}, Book{true, false}),
                         book_name);

}  // namespace
