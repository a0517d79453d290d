// A markup book whose profile asks for object placement, opened through the
// control entry on a view wide enough for columns: its text flow is laid
// out in region boxes, and the page keys turn whole cycles of boxes. Over
// the whole book: every line is shown on exactly one page, no two lines of
// a page overlap and each stays inside its box, no two glyphs are drawn on
// one spot, and paging back shows the pages paging forward showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/ImageHeaders.h"
#include "tests/engine/support/RealRoad.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace {

// Paragraphs of text, some led by a picture floated to either side, one
// with an inline picture and one ending in a forced page end, so that
// floated lines fall into columns and a page ends short of its last box.
std::string flow_markup(int flow) {
  std::string filler;
  for (int i = 0; i < 9; ++i) filler += "Words of a column line. ";
  std::string b = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>";
  for (int p = 0; p < 24; ++p) {
    std::string lead;
    if (p % 6 == 2) lead = "<o s=\"a.png\" a=\"l\"/>";
    if (p % 6 == 4) lead = "<o s=\"a.png\" a=\"r\"/>";
    if (p == 9) lead = "<o s=\"a.png\"/>";
    // One paragraph forces the page to end behind it: late in the first
    // flow, in the middle of the second (which is paged back across it).
    const std::string tail = p == (flow == 1 ? 20 : 13) ? "<page_break/>" : "";
    b += "<p>" + lead + "F" + std::to_string(flow) + "P" + std::to_string(p) + " " + filler + tail + "</p>";
  }
  return b + "</body>\n";
}

std::string container(const std::string& profile, int flows) {
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.clear();
  auto member = [&](const std::string& name, const std::string& bytes) {
    c.members.push_back({name, bvfwriter::Bytes(bytes.begin(), bytes.end()), "", 0, {}});
  };
  member("profile.txt", bvfwriter::SampleProfile() + profile);
  for (int f = 1; f <= flows; ++f) member("flow000" + std::to_string(f) + ".bvf", flow_markup(f));
  member("a.png", zktest::png_header(120, 90));
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
  return std::string(bytes.begin(), bytes.end());
}

// One shown page: its flow and the lines of its boxes in order.
struct Page {
  const void* flow = nullptr;
  int32_t first = 0, last = 0;
  std::vector<int32_t> lines;
  bool operator==(const Page& o) const {
    return flow == o.flow && first == o.first && last == o.last && lines == o.lines;
  }
};

class PlacementRoad : public ::testing::Test {
 protected:
  void SetUp() override { zktest::real_road_begin(); }
  void TearDown() override {
    zktest::draw_host_inert();
    if (object_) {
      cmd_control(object_, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
      cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    }
    zktest::real_road_end();
  }

  void open(const char* name, const std::string& profile, int flows = 1) {
    const std::string file = zktest::temp_dir() + "/" + name + ".zbf";
    zktest::write_file(file, container(profile, flows));
    path_ = zktest::u16(file);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    object_ = zktest::start_engine_with_object();
    ASSERT_NE(object_, nullptr);
    ASSERT_EQ(cmd_control(object_, 4339, reinterpret_cast<void*>(uintptr_t{1}), nullptr, nullptr), 0);
    ReqViewSettings settings{};
    settings.flags = 0x2;
    settings.switch_2 = 0;  // horizontal writing
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.view_settings = &settings;
    params.host_data = &host_;
    ASSERT_EQ(cmd_control(object_, 17, &params, nullptr, nullptr), 0);
    ctx_ = object_->context;
    zktest::run_jobs();
  }

  ZkFlowRecord* flow() {
    SectionItem* item = eng_current_item(ctx_);
    return item ? static_cast<ZkFlowRecord*>(item->flow) : nullptr;
  }
  const ObjectPlacement* placement() {
    ZkFlowRecord* f = flow();
    return f ? static_cast<const ObjectPlacement*>(f->object_place) : nullptr;
  }

  // A page key; the glyphs the turn drew are kept (a picture decoded
  // afterwards draws the page again).
  int turn(uintptr_t key) {
    ReqStep step{16, 1, 0, 0};
    zktest::draw_host.log.clear();
    const int rc = cmd_control(object_, 96, reinterpret_cast<void*>(key), &step, nullptr);
    drawn_ = zktest::draw_host_glyphs(zktest::draw_host.log);
    zktest::run_jobs();
    return rc;
  }

  // The shown page, checked: its entries are one cycle of boxes from box
  // 0, its lines stack inside their boxes, and the boxes do not overlap.
  Page shown() {
    Page page;
    SectionItem* item = eng_current_item(ctx_);
    const ObjectPlacement* p = placement();
    EXPECT_NE(item, nullptr);
    EXPECT_NE(p, nullptr);
    if (!item || !p) return page;
    page.flow = item->flow;
    page.first = item->first_line;
    page.last = item->last_line;
    int32_t expected_box = 0;
    for (uint32_t k = 0; k < p->entries.count; ++k) {
      auto* e = static_cast<const PlacementEntry*>(p->entries.items[k]);
      if (e->lines.count == 0 || e->last_line < page.first || e->first_line > page.last) continue;
      // A page may open with the empty boxes of a forced page start.
      if (expected_box == 0 && e->box > 0) {
        for (int32_t b = 0; b < e->box; ++b) {
          auto* fill = k >= uint32_t(e->box - b) ? static_cast<const PlacementEntry*>(p->entries.items[k - (e->box - b)])
                                                 : nullptr;
          EXPECT_TRUE(fill && fill->lines.count == 0 && fill->box == b) << "box " << b << " of the page at line "
                                                                          << page.first << " is no fill";
        }
        expected_box = e->box;
      }
      EXPECT_EQ(e->box, expected_box) << "entry " << k << " of the page starting at line " << page.first;
      ++expected_box;
      auto* box = static_cast<const RegionBox*>(p->boxes.items[e->box]);
      int64_t used = box->phase;
      for (uint32_t i = 0; i < e->lines.count; ++i) {
        auto* l = static_cast<const LineRecord*>(e->lines.items[i]);
        page.lines.push_back(l->number);
        if (l->runs.flags & 0xC0) ++floats_;
        used += lay_line_extent(ctx_, l);
        // A line longer than the box is placed alone in an empty box.
        if (e->lines.count > 1) {
          EXPECT_LE(used, box->block_size) << "line " << l->number << " overflows its box";
        }
        for (uint32_t r = 0; r < l->runs.items.count; ++r) {
          auto* run = static_cast<const ContentNode*>(l->runs.items.items[r]);
          if (run->inline_offset == INT16_MIN) continue;
          // An inline picture's rectangle on the page lies in the box of
          // its line (a float has no inline place of its own).
          if (run->kind == NODE_OBJECT && run->object_offset == 0) {
            int16_t at[4]{};
            EXPECT_EQ(lay_object_at_position(ctx_, eng_current_document(ctx_), INT_MAX, run, at), 0);
            EXPECT_GE(at[0], box->inline_origin) << "picture of line " << l->number;
            EXPECT_LE(at[0] + at[2], box->inline_origin + box->inline_size + 1) << "picture of line " << l->number;
            EXPECT_GE(at[1], box->block_origin) << "picture of line " << l->number;
            EXPECT_LT(at[1], box->block_origin + box->block_size) << "picture of line " << l->number;
            ++pictures_;
          }
          EXPECT_LE(int64_t{run->inline_offset} + run->extra + run->inline_extent, int64_t{box->inline_size} + 1)
              << "a run of line " << l->number << " reaches out of its column";
        }
      }
    }
    // A forced page end is the page's last line.
    const ZkPtrArray* all = flow()->comp_state->lines;
    for (size_t i = 0; i < page.lines.size(); ++i) {
      for (uint32_t k = 0; k < all->count; ++k) {
        auto* l = static_cast<const LineRecord*>(all->items[k]);
        if (l->number != page.lines[i] || !(l->page_flags & 0x80)) continue;
        EXPECT_EQ(i + 1, page.lines.size()) << "line " << l->number << " ends a page";
        ++forced_;
      }
    }
    for (uint32_t a = 0; a < p->boxes.count; ++a)
      for (uint32_t b = a + 1; b < p->boxes.count; ++b) {
        auto* x = static_cast<const RegionBox*>(p->boxes.items[a]);
        auto* y = static_cast<const RegionBox*>(p->boxes.items[b]);
        const bool apart = x->inline_origin + x->inline_size <= y->inline_origin ||
                           y->inline_origin + y->inline_size <= x->inline_origin ||
                           x->block_origin + x->block_size <= y->block_origin ||
                           y->block_origin + y->block_size <= x->block_origin;
        EXPECT_TRUE(apart) << "boxes " << a << " and " << b << " overlap";
      }
    return page;
  }

  // From the shown page to the book's end with the page key and back to
  // where it began: every line of every flow once, glyphs apart, back =
  // forward.
  void walk() {
    std::vector<Page> forward;
    std::map<std::pair<const void*, int32_t>, int> seen;  // (flow, line): pages it was shown on
    std::map<const void*, std::pair<int32_t, int32_t>> span;  // flow: first and last line shown
    zktest::draw_host_record();
    ASSERT_EQ(turn(5), 0);
    ASSERT_EQ(turn(4), 0);  // the page drawn now, as every later one is
    for (int i = 0; i < 200; ++i) {
      const Page page = shown();
      if (!forward.empty() && page == forward.back()) break;  // the key went no further
      forward.push_back(page);
      for (int32_t n : page.lines) {
        ++seen[{page.flow, n}];
        auto [at, fresh] = span.try_emplace(page.flow, n, n);
        at->second.first = std::min(at->second.first, n);
        at->second.second = std::max(at->second.second, n);
      }
      // Two glyphs on one spot are two lines on top of each other.
      std::set<std::string> spots;
      EXPECT_FALSE(drawn_.empty()) << "page " << forward.size() << " drew no glyph";
      for (const std::string& g : drawn_) {
        const std::string spot = g.substr(g.find(' ') + 1);
        EXPECT_TRUE(spots.insert(spot).second) << "two glyphs at " << spot << " on page " << forward.size();
      }
      ASSERT_EQ(turn(5), 0) << "forward from page " << forward.size();
    }
    ASSERT_FALSE(forward.empty());
    pages_ = forward.size();
    flows_ = span.size();
    for (const auto& [f, range] : span)
      for (int32_t n = range.first; n <= range.second; ++n) EXPECT_EQ((seen[{f, n}]), 1) << "line " << n;
    const ZkPtrArray* lines = flow()->comp_state->lines;
    const LineRecord* end = nullptr;
    for (uint32_t i = 0; i < lines->count; ++i) {
      auto* l = static_cast<const LineRecord*>(lines->items[i]);
      if (l->number == forward.back().lines.back()) end = l;
    }
    ASSERT_NE(end, nullptr);
    // The page key stops at the section's end, or at a forced page end (it
    // crosses one only into a block marked to page on).
    EXPECT_TRUE(end->page_flags & 0x82) << "the walk stopped before the section's end";
    for (size_t i = forward.size() - 1; i > 0; --i) {
      ASSERT_EQ(turn(4), 0) << "back from page " << i + 1;
      EXPECT_EQ(shown(), forward[i - 1]) << "back to page " << i;
    }
  }

  EngineContentObject* object_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  std::vector<uint16_t> path_;
  ReqRect rect_{15, 0, 0, 1200, 420};
  int host_ = 0;
  std::vector<std::string> drawn_;
  uint32_t forced_ = 0;  // pages ended by a forced page end
  size_t pages_ = 0;
  size_t flows_ = 0;
  uint32_t floats_ = 0;    // float lines shown
  uint32_t pictures_ = 0;  // pictures whose rectangle was checked
};

// The whole book forward with the page key, then back: two columns, every
// line once, glyphs apart, and the way back the way forward reversed.
TEST_F(PlacementRoad, PagesAreWholeCyclesOfColumnsForwardAndBack) {
  ASSERT_NO_FATAL_FAILURE(open("placement-road", "object_placement=yes\r\ncolumns=2\r\n"));
  const ObjectPlacement* p = placement();
  ASSERT_NE(p, nullptr) << "the profile's setting made no placement";
  ASSERT_EQ(p->box_count, 2);
  EXPECT_GT(p->gap, 0);
  ASSERT_NO_FATAL_FAILURE(walk());
  EXPECT_GT(pages_, 3u);
  EXPECT_GE(floats_, 8u) << "the floated pictures were not placed";
  EXPECT_GT(pictures_, 0u) << "the inline picture was not found on its page";
  EXPECT_GT(forced_, 0u) << "no page ended at the forced page end";
}

// A view resized from wide to narrow cuts the boxes anew: automatic
// columns give two boxes on the wide page and one on the narrow one, and
// the book pages as whole cycles at both sizes, from its middle too.
TEST_F(PlacementRoad, AResizedViewCutsItsColumnsAnew) {
  ASSERT_NO_FATAL_FAILURE(open("placement-resize", "object_placement=yes\r\ncolumns=auto\r\n"));
  ASSERT_NE(placement(), nullptr);
  EXPECT_EQ(placement()->box_count, 2);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(turn(5), 0);
  ReqRect narrow{15, 0, 0, 500, 420};
  ASSERT_EQ(cmd_control(object_, 512, &narrow, nullptr, nullptr), 0);
  zktest::run_jobs();
  ASSERT_NE(placement(), nullptr);
  EXPECT_EQ(placement()->box_count, 1);
  EXPECT_EQ(placement()->column_size, eng_current_item(ctx_)->page_sizes[1] - eng_current_item(ctx_)->inset_box[0] -
                                          eng_current_item(ctx_)->inset_box[2]);
  EXPECT_GT(shown().lines.size(), 0u);
  // Back to the start from the middle, then the whole book.
  for (int i = 0; i < 100 && !(eng_current_item(ctx_)->first_line == 0); ++i) ASSERT_EQ(turn(4), 0);
  ASSERT_EQ(eng_current_item(ctx_)->first_line, 0) << "paging back from the middle did not reach the start";
  ASSERT_NO_FATAL_FAILURE(walk());
}

// A section of two flows: going to the section's end enters the second
// flow, which gets a placement of its own and shows its last page; paged
// back from there to its start (composed backwards) and walked again, its
// pages keep to the same invariants.
TEST_F(PlacementRoad, EnteringTheLastFlowGivesItItsOwnPlacement) {
  ASSERT_NO_FATAL_FAILURE(open("placement-flows", "object_placement=yes\r\ncolumns=2\r\n", 2));
  const void* first = eng_current_item(ctx_)->flow;
  ASSERT_NE(placement(), nullptr);
  ASSERT_EQ(cmd_control(object_, CMD_GOTO_ITEM_END, nullptr, nullptr, nullptr), 0);
  zktest::run_jobs();
  SectionItem* item = eng_current_item(ctx_);
  ASSERT_NE(item->flow, first) << "the section's end is not in its last flow";
  ASSERT_NE(placement(), nullptr) << "entering the flow made no placement";
  EXPECT_EQ(placement()->box_count, 2);
  const Page end = shown();
  ASSERT_FALSE(end.lines.empty());
  // Back to the flow's first page.
  Page page = end;
  auto opens_flow = [&](const Page& p) {
    const ZkPtrArray* lines = flow()->comp_state->lines;
    for (uint32_t i = 0; i < lines->count; ++i) {
      auto* l = static_cast<const LineRecord*>(lines->items[i]);
      if (l->number == p.first) return (l->page_flags & 0x01) != 0;
    }
    return false;
  };
  for (int i = 0; i < 100 && !opens_flow(page); ++i) {
    ASSERT_EQ(turn(4), 0);
    const Page before = shown();
    ASSERT_FALSE(before == page) << "paging back stopped at line " << page.first;
    ASSERT_LT(before.last, page.first) << "the page before overlaps the one after";
    page = before;
  }
  ASSERT_TRUE(opens_flow(page)) << "paging back did not reach the flow's start";
  ASSERT_NO_FATAL_FAILURE(walk());
  EXPECT_EQ(eng_current_item(ctx_)->flow, end.flow);
  int placed = 0;
  for (int32_t i = 0; i < item->entry_count; ++i) {
    auto* f = static_cast<ZkContentHeader*>(item->entries[i].record);
    if (f && f != doc_item_placeholder() && f->op_kind == 1 && reinterpret_cast<ZkFlowRecord*>(f)->object_place)
      ++placed;
  }
  EXPECT_EQ(placed, 2);
}

// A note whose range runs past the composed paragraphs reads its text from
// paragraphs composed for it, which are given up again afterwards: the
// composed span and the placement are as before, and the book still pages
// as whole cycles.
TEST_F(PlacementRoad, ANoteReachingPastTheComposedTextComposesItOnlyWhileItReads) {
  ASSERT_NO_FATAL_FAILURE(open("placement-note", "object_placement=yes\r\ncolumns=2\r\n"));
  ZkFlowRecord* f = flow();
  ASSERT_NE(placement(), nullptr);
  const CompositionState* st = f->comp_state;
  const int32_t first_para = st->first_para, last_para = st->last_para;
  const uint32_t lines = st->lines->count, entries = placement()->entries.count;
  ASSERT_LT(last_para, int32_t{f->block_count}) << "the whole flow is composed already";
  const BlockRecord* far = f->blocks[last_para + 1];  // two paragraphs past the span
  ReqNoteEntry note{};
  note.type = REQ_NOTE_ENTRY;
  note.entry_index = 0;
  note.start = f->blocks[last_para - 1]->start;
  note.end = far->start + far->length - 1;
  ASSERT_EQ(cmd_control(object_, 4308, &note, nullptr, nullptr), 0);
  ASSERT_NE(note.text, nullptr);
  size_t length = 0;
  while (note.text[length]) ++length;
  eng_pool_free(&ctx_->globals->pool, note.text);
  EXPECT_GT(length, size_t(far->start - note.start)) << "the note's text stops at the composed span";
  EXPECT_EQ(st->first_para, first_para);
  EXPECT_EQ(st->last_para, last_para);
  EXPECT_EQ(st->lines->count, lines);
  EXPECT_EQ(placement()->entries.count, entries);
  ASSERT_NO_FATAL_FAILURE(walk());
}

// The view update composes the shown page again (its entry after a turn):
// the flow is recomposed in a placement cut anew, the page that held the
// shown page's first character is shown, and the book still pages as
// whole cycles of boxes.
TEST_F(PlacementRoad, RecomposingCutsANewPlacementAndKeepsThePlace) {
  ASSERT_NO_FATAL_FAILURE(open("placement-recompose", "object_placement=yes\r\ncolumns=2\r\n"));
  for (int i = 0; i < 2; ++i) ASSERT_EQ(turn(5), 0);
  SectionItem* item = eng_current_item(ctx_);
  const LineRecord* head = nullptr;
  for (uint32_t i = 0; i < flow()->comp_state->lines->count; ++i) {
    auto* l = static_cast<const LineRecord*>(flow()->comp_state->lines->items[i]);
    if (l->number == item->first_line) head = l;
  }
  ASSERT_NE(head, nullptr);
  const int32_t position = head->text_first;
  ASSERT_EQ(obj_compose_page(ctx_, item, eng_current_document(ctx_)->writing_mode, 1), 0);
  zktest::run_jobs();
  ASSERT_NE(placement(), nullptr);
  EXPECT_EQ(placement()->box_count, 2);
  const Page page = shown();
  int32_t low = INT32_MAX, high = -1;
  for (uint32_t i = 0; i < flow()->comp_state->lines->count; ++i) {
    auto* l = static_cast<const LineRecord*>(flow()->comp_state->lines->items[i]);
    if (l->number < page.first || l->number > page.last || l->text_first < 0) continue;
    low = std::min(low, l->text_first);
    high = std::max(high, l->text_last);
  }
  EXPECT_LE(low, position);
  EXPECT_GE(high, position) << "the recomposed page does not hold the place shown before";
  ASSERT_NO_FATAL_FAILURE(walk());
}

// Without the profile's setting the same book has no placement and its
// page keys page as before: the setting alone turns placement on.
TEST_F(PlacementRoad, ABookWithoutTheSettingHasNoPlacement) {
  ASSERT_NO_FATAL_FAILURE(open("unplaced-road", "columns=2\r\n"));
  EXPECT_EQ(placement(), nullptr);
  const int32_t before = eng_current_item(ctx_)->first_line;
  ASSERT_EQ(turn(5), 0);
  EXPECT_GT(eng_current_item(ctx_)->first_line, before);
  EXPECT_EQ(placement(), nullptr);
}

}  // namespace
