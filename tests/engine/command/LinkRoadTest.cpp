// A binary book's page links through the command switch: the point
// commands report the link under a point and act on it, the link steps run
// the page's links in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/compose/PlainBookFixture.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/TextModelFakes.h"
#include "tests/engine/support/ValueFakes.h"
#include "tests/engine/support/ViewMode.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bookwriter/ServedBook.h"

namespace {

std::u16string text16(const uint16_t* s, int32_t n = -1) {
  std::u16string out;
  for (int32_t i = 0; s && (n < 0 ? s[i] != 0 : i < n); ++i) out.push_back(char16_t(s[i]));
  return out;
}

// The first page carries a web link over its first five characters and a
// link to the third page over the 11th to 15th; the rest is plain text.
class LinkRoad : public zktest::PlainBookFixture {
 protected:
  void SetUp() override {
    PlainBookFixture::SetUp();
    zktest::real_road_begin();
    zktest::value_fakes.real_units = true;
    zktest::text_model_fakes.real_entry_loads = true;
    zktest::navigation.real_hit_test = true;
    f_.viewer()->type = 2;
    doc_->display_flags = 1;
    doc_->user_value = &target_;
    zktest::set_view_mode(*doc_, *item_, 1, 400, 300, 0);
    make_available("ABCDEFGHIJKLMNOPQRSTwoThree!");
    zktools::served_book = zktools::write_link_book(
        "ABCDEFGHIJKLMNOPQRST", {{0, 0, 49, 20, "http://hotel.example/"}, {100, 0, 149, 20, ""}}, broken_);
    f_.globals()->book_resources = &zktools::kServedBook;
    doc_->book_file = 5;
    doc_->content_kind = 1;
    ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &doc_->book_files, 4, 4), 0);
    saved_entries_ = item_->entries;
    saved_count_ = item_->entry_count;
    ASSERT_EQ(obj_book_open(f_.ctx(), doc_.get()), 0);
    for (uint32_t k = 0; k < 3; ++k) {
      entries_[k] = ItemEntry{};
      entries_[k].id = k + 1;
      entries_[k].index = k;
    }
    item_->entries = entries_;
    item_->entry_count = 3;
    item_->flow = doc_item_entry_record(f_.ctx(), item_, 0);
    ASSERT_NE(item_->flow, nullptr);
    for (uint32_t k = 0; k < 3; ++k) {
      auto* f = reinterpret_cast<ZkFlowRecord*>(doc_item_entry_record(f_.ctx(), item_, k));
      ASSERT_NE(f, nullptr);
      f->step_flags = 1;
    }
    item_->flow_id = entries_[0].id;
    ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
    cmd_object_record_init(&record_);
    record_.kind = 1;
    record_.viewer = f_.viewer();
    object_.record = &record_;
    object_.context = f_.ctx();
  }
  void TearDown() override {
    zktest::reset_value_fakes();
    zktest::reset_text_model_fakes();
    zktest::reset_navigation_fakes();
    zktest::draw_host_inert();
    for (ItemEntry& e : entries_) {
      if (!e.record || e.record == doc_item_placeholder()) continue;
      auto* f = static_cast<ZkFlowRecord*>(e.record);
      EXPECT_EQ(lay_para_cache_drop_flow(f_.ctx(), doc_.get(), &f->header), 0);
      EXPECT_EQ(eng_flow_free(f_.ctx(), f), 0);
    }
    item_->entries = saved_entries_;
    item_->entry_count = saved_count_;
    item_->flow = nullptr;
    obj_book_data_free(f_.ctx(), doc_.get());
    obj_file_remove_all(f_.ctx(), &doc_->book_files);
    eng_ptrarray_free(f_.ctx(), &doc_->book_files);
    f_.globals()->book_resources = nullptr;
    zktools::served_book.clear();
    zktest::real_road_end();
    zktest::real_first_layout = false;
    PlainBookFixture::TearDown();
  }
  int32_t page_index() const {
    for (int k = 0; k < 3; ++k)
      if (item_->flow && item_->flow == entries_[k].record) return k;
    return -1;
  }
  // The shown page's glyphs as the host drew them.
  std::vector<std::string> draw_shown() {
    auto* f = static_cast<ZkFlowRecord*>(item_->flow);
    DrawRequest r{};
    EXPECT_EQ(obj_region_init(&r, item_->first_line, 0, item_->last_line, 0x7FFF, 0, doc_->writing_mode, 1, 0), 0);
    zktest::draw_host_record();
    EXPECT_EQ(obj_flow_render(f_.ctx(), &f->header, item_, &r), 0);
    std::vector<std::string> glyphs = zktest::draw_host_glyphs(zktest::draw_host.log);
    zktest::draw_host.log.clear();
    return glyphs;
  }
  // A row of ASCII glyphs from the page's top left, 10 apart.
  static std::vector<std::string> codes(const std::string& ascii) {
    std::vector<std::string> out;
    for (size_t i = 0; i < ascii.size(); ++i) {
      char code[24];
      std::snprintf(code, sizeof code, "%04X %d,1", static_cast<unsigned>(ascii[i]), static_cast<int>(10 * i));
      out.emplace_back(code);
    }
    return out;
  }
  int32_t send(uint16_t code, void* argument, void* out = nullptr) {
    return cmd_kind_switch(&object_, 1, code, argument, out);
  }
  static ReqPoint at(int16_t x, int16_t y) {
    ReqPoint p{};
    p.x = x;
    p.y = y;
    p.result = -7;  // what a caller left
    return p;
  }
  bool broken_ = false;  // the first link's action record is unreadable
  int target_ = 1;
  ItemEntry entries_[3] = {};
  ItemEntry* saved_entries_ = nullptr;
  int32_t saved_count_ = 0;
  ContentObjectRecord record_{};
  EngineContentObject object_{};
};

TEST_F(LinkRoad, APointOnALinkReportsItAndItsTargetPlainTextAndOffThePageDoNot) {
  ViewerRecord* v = f_.viewer();
  // A press keeps its point; only an image target would count as its hit.
  ReqPoint p = at(25, 5);
  ASSERT_EQ(send(272, &p), 0);
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(record_.press_point[0], 25);
  EXPECT_EQ(record_.press_point[1], 5);

  // The probe: a link under the point, none on plain text or off the page.
  const struct {
    int16_t x, y;
    int32_t value;
  } probes[] = {{25, 5, 1}, {120, 5, 1}, {175, 5, 0}, {25, 250, 0}, {500, 5, 0}, {-20, 5, 0}};
  for (const auto& c : probes) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    p = at(c.x, c.y);
    ASSERT_EQ(send(277, &p), 0);
    EXPECT_EQ(p.result, c.value);
  }

  // A release on the web link: 97's action tells the host to open it.
  p = at(25, 5);
  ReqActionResult result{};
  ASSERT_EQ(send(274, &p, &result), 0);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(result.code, 1024);
  EXPECT_EQ(text16(result.text), u"http://hotel.example/");
  uint32_t mask = 0;
  ASSERT_EQ(cmd_link_classify_page(f_.ctx(), v, &mask), 0);
  EXPECT_EQ(mask, uint32_t{kLinkWeb});
  const uint16_t* target = nullptr;
  int32_t length = -1;
  ASSERT_EQ(cmd_link_target_string(f_.ctx(), v, &target, &length), 0);
  EXPECT_EQ(text16(target, length), u"http://hotel.example/");

  // On plain text and off the page nothing acts: the result is 0 and the
  // action record is not touched.
  for (ReqPoint q : {at(175, 5), at(500, 5), at(25, 250)}) {
    ReqActionResult untouched{};
    untouched.code = 77;
    ASSERT_EQ(send(274, &q, &untouched), 0);
    EXPECT_EQ(q.result, 0);
    EXPECT_EQ(untouched.code, 77);
    EXPECT_EQ(untouched.text, nullptr);
  }

  // The link into the book has no target string: the page acts on it as a
  // link without a target (class 0x100).
  p = at(120, 5);
  ASSERT_EQ(send(277, &p), 0);
  ASSERT_EQ(cmd_link_classify_page(f_.ctx(), v, &mask), 0);
  EXPECT_EQ(mask, uint32_t{kLinkNoTarget});
  ASSERT_EQ(cmd_link_target_string(f_.ctx(), v, &target, &length), 0);
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(length, 0);
  // No document here keeps regions.
  uint16_t flags = 7;
  ASSERT_EQ(cmd_link_region_flags(&object_, v, &flags), 0);
  EXPECT_EQ(flags, 0);
  // Null outs fail in both result words.
  EXPECT_EQ(cmd_link_classify_page(f_.ctx(), v, nullptr), -255);
  EXPECT_EQ(v->last_result, -255);
  int32_t hit = 5;
  ASSERT_EQ(cmd_hit_test_point(f_.ctx(), v, 0, 25, 5, &hit), 0);
  EXPECT_EQ(hit, 0);  // no classes asked: nothing is hit
  eng_pool_free(&f_.ctx()->globals->pool, result.text);
}

// A fixed-layout page answers a hit for the key classes (0x100 to 0x800)
// and none for the others; zoomed, it is hit test by its links as a text
// page is.
TEST_F(LinkRoad, AFixedLayoutPageIsHitByTheKeyClassesUnlessZoomed) {
  ViewerRecord* v = f_.viewer();
  auto* flow = static_cast<ZkContentHeader*>(item_->flow);
  ASSERT_NE(flow, nullptr);
  const uint32_t all = 0xFFFFFFFF;
  int32_t text_page = -1;
  ASSERT_EQ(cmd_hit_test_point(f_.ctx(), v, all, 2000, 2000, &text_page), 0);
  ASSERT_EQ(text_page, 0) << "no link lies there";
  const uint8_t kind_flags = flow->kind_flags;
  flow->kind_flags = uint8_t(kind_flags | 0x02);
  struct Row {
    uint32_t flags;
    int32_t hit;
  } rows[] = {{0x100, 1}, {0x200, 1}, {0x400, 1}, {0x800, 1}, {0x1, 0}, {0x80, 0}, {0x1000, 0}};
  for (const Row& row : rows) {
    int32_t hit = -1;
    ASSERT_EQ(cmd_hit_test_point(f_.ctx(), v, row.flags, 2000, 2000, &hit), 0);
    EXPECT_EQ(hit, row.hit) << std::hex << row.flags;
  }
  item_->zoom_mode = 1;
  int32_t zoomed = -1;
  const int rc = cmd_hit_test_point(f_.ctx(), v, all, 2000, 2000, &zoomed);
  item_->zoom_mode = 0;
  flow->kind_flags = kind_flags;
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(zoomed, text_page);
}

TEST_F(LinkRoad, LinkStepsRunThePagesLinksInOrderAndStopAtTheEnds) {
  // The third page's anchor as its flow's object lookup gives it.
  auto* third = reinterpret_cast<ZkFlowRecord*>(doc_item_entry_record(f_.ctx(), item_, 2));
  ASSERT_NE(third, nullptr);
  AnchorNode* anchor = nullptr;
  ASSERT_EQ(obj_anchor_load(f_.ctx(), third->book_flow, 258, &anchor), 0);
  ASSERT_NE(anchor, nullptr);
  zktest::value_fakes.anchors[258] = anchor;

  EXPECT_EQ(send(577, reinterpret_cast<void*>(uintptr_t{0})), -1);
  EXPECT_EQ(send(577, reinterpret_cast<void*>(uintptr_t{3})), -1);
  EXPECT_EQ(send(577, reinterpret_cast<void*>(uintptr_t{0x10001})), -1);
  EXPECT_EQ(page_index(), 0);
  // The first link leads out of the book: classified, not followed.
  ASSERT_EQ(send(577, reinterpret_cast<void*>(uintptr_t{1})), 0);
  EXPECT_EQ(page_index(), 0);
  uint32_t mask = 0;
  ASSERT_EQ(cmd_link_classify_page(f_.ctx(), f_.viewer(), &mask), 0);
  EXPECT_EQ(mask, uint32_t{kLinkWeb});
  // The second shows the third page at its anchor and records the first.
  ASSERT_EQ(send(577, reinterpret_cast<void*>(uintptr_t{2})), 0);
  ASSERT_EQ(page_index(), 2);
  EXPECT_EQ(draw_shown(), codes("Three!"));
  ASSERT_NE(doc_->history.current, nullptr);
  EXPECT_EQ(doc_->history.current->flow_id, 1);
  // The third page has no links: every step is refused there.
  EXPECT_EQ(send(577, reinterpret_cast<void*>(uintptr_t{1})), -1);
  ASSERT_EQ(cmd_link_classify_page(f_.ctx(), f_.viewer(), &mask), 0);
  EXPECT_EQ(mask, 0u);
  EXPECT_EQ(lay_history_free(f_.ctx(), &doc_->history), 0);
}

// A release on the link into the book follows it as the link step does:
// the third page is shown at its anchor and the first goes into the
// history; a release on the web link leaves the page where it is.
TEST_F(LinkRoad, AReleaseOnTheLinkIntoTheBookShowsItsTarget) {
  auto* third = reinterpret_cast<ZkFlowRecord*>(doc_item_entry_record(f_.ctx(), item_, 2));
  ASSERT_NE(third, nullptr);
  AnchorNode* anchor = nullptr;
  ASSERT_EQ(obj_anchor_load(f_.ctx(), third->book_flow, 258, &anchor), 0);
  zktest::value_fakes.anchors[258] = anchor;
  // The target page is not read yet: its entry holds the placeholder, which
  // the follow must read rather than take for a flow (the anchor stays in
  // the copy read here).
  entries_[2].record = doc_item_placeholder();
  ReqPoint p = at(25, 5);
  ReqActionResult result{};
  ASSERT_EQ(send(274, &p, &result), 0);
  EXPECT_EQ(result.code, 1024);
  EXPECT_EQ(page_index(), 0);
  eng_pool_free(&f_.ctx()->globals->pool, result.text);
  result = ReqActionResult{};
  p = at(120, 5);
  ASSERT_EQ(send(274, &p, &result), 0);
  EXPECT_EQ(p.result, 1);
  ASSERT_EQ(page_index(), 2);
  EXPECT_EQ(draw_shown(), codes("Three!"));
  ASSERT_NE(doc_->history.current, nullptr);
  EXPECT_EQ(doc_->history.current->flow_id, 1);
  // The third page has no links: a release there acts on nothing.
  p = at(120, 5);
  ASSERT_EQ(send(274, &p, &result), 0);
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(page_index(), 2);
  EXPECT_EQ(lay_history_free(f_.ctx(), &doc_->history), 0);
  EXPECT_EQ(lay_para_cache_drop_flow(f_.ctx(), doc_.get(), &third->header), 0);
  EXPECT_EQ(eng_flow_free(f_.ctx(), third), 0);
}

// A page whose link's action list cannot be read classifies nothing: the
// reads fail in the result words and the point commands refuse, the page
// stays as it is.
class BrokenLinkRoad : public LinkRoad {
 protected:
  void SetUp() override {
    broken_ = true;
    LinkRoad::SetUp();
  }
};

TEST_F(BrokenLinkRoad, AnUnreadableActionListFailsTheReadsAndThePointCommands) {
  ViewerRecord* v = f_.viewer();
  uint32_t mask = 5;
  EXPECT_EQ(cmd_link_classify_page(f_.ctx(), v, &mask), -255);
  EXPECT_EQ(mask, 0u);
  EXPECT_EQ(v->last_result, -255);
  const uint16_t* target = nullptr;
  int32_t length = 3;
  EXPECT_EQ(cmd_link_target_string(f_.ctx(), v, &target, &length), -255);
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(length, 0);
  for (uint16_t code : {272, 274, 277}) {
    SCOPED_TRACE(code);
    ReqPoint p = at(25, 5);
    ReqActionResult result{};
    EXPECT_EQ(send(code, &p, &result), -3);
    EXPECT_EQ(p.result, -7);
    EXPECT_EQ(result.text, nullptr);
  }
  EXPECT_EQ(send(577, reinterpret_cast<void*>(uintptr_t{2})), -3);
  EXPECT_EQ(page_index(), 0);
}

}  // namespace
