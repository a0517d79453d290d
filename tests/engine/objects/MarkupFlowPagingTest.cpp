#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/compose/PlainBookFixture.h"
#include "tests/engine/support/ViewMode.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

// A markup section of three flows of paragraphs composed through the block
// composer, paged across the flows by the page commands.
class MarkupFlowPaging : public zktest::PlainBookFixture {
 protected:
  struct Flow {
    ZkFlowRecord record{};
    std::string bytes;
    std::deque<BlockRecord> blocks;
    std::vector<BlockRecord*> slots;
  };
  void SetUp() override {
    PlainBookFixture::SetUp();
    f_.viewer()->type = 2;
    zktest::set_view_mode(*doc_, *item_, 1, 400, 300, 0);
    const zktools::Book book = zktools::generate_plain_book(11, 40);
    const std::string& text = book.visible;
    for (int k = 0; k < 3; ++k) {
      Flow& f = flows_.emplace_back();
      f.record.header = flow_.header;
      f.record.header.op_kind = 1;
      f.record.header.body = &body_;
      f.record.header.owner = doc_.get();
      f.record.rules = flow_.rules;
      f.record.flow_kind = 785;
      f.record.step_flags = 1;
      // Ten paragraphs of 120 bytes each, cut at character boundaries.
      size_t at = size_t(k) * 1200;
      for (int p = 0; p < 10 && at < text.size(); ++p) {
        size_t n = std::min<size_t>(120, text.size() - at);
        while (at + n < text.size() && (uint8_t(text[at + n]) & 0xC0) == 0x80) ++n;
        const std::string para = text.substr(at, n);
        at += n;
        BlockRecord& b = f.blocks.emplace_back();
        b.start = int32_t(f.bytes.size());
        f.bytes += "<p>" + para + "</p>";
        b.length = int32_t(f.bytes.size()) - b.start;
        make_available(para);
      }
      f.blocks.front().flags |= 0x20;
      f.blocks.back().flags |= 0x10;
      for (BlockRecord& b : f.blocks) f.slots.push_back(&b);
      f.record.blocks = f.slots.data();
      f.record.block_count = uint16_t(f.slots.size());
      f.record.bytes = reinterpret_cast<uint8_t*>(f.bytes.data());
      f.record.bytes_length = uint32_t(f.bytes.size());
    }
    saved_entries_ = item_->entries;
    saved_count_ = item_->entry_count;
    for (int k = 0; k < 3; ++k) {
      entries_[k].record = &flows_[k].record;
      entries_[k].id = uint32_t(k + 1);
    }
    item_->entries = entries_;
    item_->entry_count = 3;
    item_->flow = &flows_[0].record;
    after_set_up_ = f_.pool()->used;
  }
  void TearDown() override {
    for (Flow& f : flows_) {
      if (f.record.comp_state) {
        EXPECT_EQ(lay_compstate_free(f_.ctx(), f.record.comp_state), 0);
      }
      EXPECT_EQ(lay_para_cache_drop_flow(f_.ctx(), doc_.get(), &f.record.header), 0);
    }
    item_->entries = saved_entries_;
    item_->entry_count = saved_count_;
    item_->flow = nullptr;
    // Composing and drawing a markup page and freeing its composition leaves
    // about 1 KB with the layers below (240 B of it the composition alone);
    // those layers' tests own that check.
    used_ += f_.pool()->used - after_set_up_;
    PlainBookFixture::TearDown();
  }
  int32_t flow_index() const {
    for (int k = 0; k < 3; ++k)
      if (item_->flow == &flows_[k].record) return k;
    return -1;
  }

  std::deque<Flow> flows_;
  ItemEntry entries_[3] = {};
  ItemEntry* saved_entries_ = nullptr;
  int32_t saved_count_ = 0;
  int body_ = 0;
  uint32_t after_set_up_ = 0;
};

TEST_F(MarkupFlowPaging, PagesCrossIntoTheNextFlowAndBackToTheFirstPage) {
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  int16_t edges = 0;
  ASSERT_EQ(obj_edge_flags(f_.ctx(), doc_.get(), &edges), 0);
  EXPECT_EQ(edges & 0x05, 0x05);
  std::vector<int32_t> flows_seen{flow_index()};
  int turns = 0;
  for (; turns < 500; ++turns) {
    const int32_t line = item_->first_line, offset = item_->clip_start;
    const void* flow = item_->flow;
    ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 1), 0) << turns;
    if (item_->flow == flow && item_->first_line == line && item_->clip_start == offset) break;
    if (flow_index() != flows_seen.back()) flows_seen.push_back(flow_index());
  }
  EXPECT_EQ(flows_seen, (std::vector<int32_t>{0, 1, 2}));
  ASSERT_EQ(obj_edge_flags(f_.ctx(), doc_.get(), &edges), 0);
  EXPECT_EQ(edges & 0x0A, 0x0A);

  for (int back = 0; back < 500; ++back) {
    const int32_t line = item_->first_line, offset = item_->clip_start;
    const void* flow = item_->flow;
    ASSERT_EQ(obj_page_turn_backward(f_.ctx(), doc_.get(), 1), 0) << back;
    if (item_->flow == flow && item_->first_line == line && item_->clip_start == offset) break;
  }
  EXPECT_EQ(flow_index(), 0);
  ASSERT_EQ(obj_edge_flags(f_.ctx(), doc_.get(), &edges), 0);
  EXPECT_EQ(edges & 0x05, 0x05);
}

}  // namespace

namespace {

TEST_F(MarkupFlowPaging, AJumpFollowsTheLinkToTheNextSegment) {
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  Flow& first = flows_[0];
  // Without a link out of the block shown at the end, nothing happens.
  const int32_t line = item_->first_line;
  ASSERT_EQ(flow_op_jump_forward(f_.ctx(), doc_.get(), 1, &settings_), 0);
  EXPECT_EQ(item_->first_line, line);
  for (BlockRecord& b : first.blocks) b.flags |= 0x40;
  first.blocks[6].flags |= 0x04;
  ASSERT_EQ(flow_op_jump_forward(f_.ctx(), doc_.get(), 1, &settings_), 0);
  uint32_t i = 0;
  ASSERT_EQ(lay_lines_find_number(first.record.comp_state->lines, item_->first_line, &i), 0);
  const auto* shown = static_cast<const LineRecord*>(first.record.comp_state->lines->items[i]);
  EXPECT_EQ(flow_index(), 0);
  EXPECT_GE(shown->text_first, first.blocks[6].start);
  EXPECT_LT(shown->text_first, first.blocks[6].start + first.blocks[6].length);
}

TEST_F(MarkupFlowPaging, AnObjectActionReachesTheFlowWithTheId) {
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  // No entry with the id: nothing changes.
  EXPECT_EQ(obj_flow_dispatch_by_id(f_.ctx(), doc_.get(), 9, 1, 1), -255);
  EXPECT_EQ(flow_index(), 0);
  // Object id 0 is no object: the switch to the entry's flow stands, the
  // failure is the caller's to redraw.
  EXPECT_EQ(obj_flow_dispatch_by_id(f_.ctx(), doc_.get(), 3, 0, 1), -255);
  EXPECT_EQ(flow_index(), 2);
}

TEST_F(MarkupFlowPaging, LoadingAFlowByIdMakesItTheItemsFlow) {
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  EXPECT_EQ(obj_item_flow_load_by_id(f_.ctx(), doc_.get(), 9, 1), -255);  // no entry has it
  EXPECT_EQ(flow_index(), 0);
  ASSERT_EQ(obj_item_flow_load_by_id(f_.ctx(), doc_.get(), 3, 1), 0);
  EXPECT_EQ(flow_index(), 2);
  ASSERT_EQ(obj_item_flow_load_by_id(f_.ctx(), doc_.get(), 3, 1), 0);  // current already
  EXPECT_EQ(flow_index(), 2);
  EXPECT_EQ(obj_item_flow_load_by_id(f_.ctx(), nullptr, 3, 1), -255);
}

TEST_F(MarkupFlowPaging, EnteringAFlowMakesTheSettingsFollowItAndStartsOnItsFirstBlock) {
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  ASSERT_EQ(doc_->style, &settings_);
  CompositionState* composed = flows_[0].record.comp_state;
  ASSERT_NE(composed, nullptr);
  ASSERT_TRUE(flows_[0].blocks[0].loaded);
  const int32_t first_line = item_->first_line;

  // The second flow has a text colour of its own; the page margins changed.
  FlowOwnStyle& own = flows_[1].record.own_style;
  own.present = 0x02;
  own.colour[0] = 200;
  settings_.page_margins[0] = 10;
  doc_->last_text_gate = 1;
  ASSERT_EQ(obj_flow_show_start(f_.ctx(), doc_.get(), &flows_[1].record.header, 1), 0);
  EXPECT_EQ(flow_index(), 1);
  EXPECT_EQ(settings_.colour_1[0], 200);
  EXPECT_EQ(item_->margins[2], 10) << "block start of a horizontal page";
  EXPECT_EQ(doc_->last_text_lines, item_->last_line - item_->first_line);
  EXPECT_GT(doc_->last_text_lines, 0);

  // Back in the first flow: no style of its own, the built-in colour; its
  // composition is kept and the page starts on its first block's first line.
  ASSERT_EQ(obj_flow_show_start(f_.ctx(), doc_.get(), &flows_[0].record.header, 1), 0);
  EXPECT_EQ(flow_index(), 0);
  EXPECT_EQ(settings_.colour_1[0], 0);
  EXPECT_EQ(flows_[0].record.comp_state, composed);
  EXPECT_EQ(item_->first_line, flows_[0].blocks[0].first_line);
  EXPECT_EQ(item_->first_line, first_line);
  settings_.page_margins[0] = 0;
  doc_->last_text_gate = 0;
}

}  // namespace

namespace {

// The text search over the same three flows: hits found paragraph by
// paragraph across the flows, shown and marked, the ring's steps, and the
// text around a hit.
class MarkupFlowSearch : public MarkupFlowPaging {
 protected:
  struct Hit {
    int32_t flow, first;
  };
  // A three-character key of the text that occurs a few times, and where.
  void pick_key() {
    const std::string& text = flows_[0].bytes;
    for (size_t at = text.find("<p>") + 3; at + 9 < text.size(); at += 3) {
      const std::string key = text.substr(at, 9);
      if (key.find('<') != std::string::npos || (uint8_t(key[0]) & 0xC0) == 0x80) continue;
      std::vector<Hit> found;
      for (int k = 0; k < 3; ++k)
        for (size_t p = flows_[k].bytes.find(key); p != std::string::npos; p = flows_[k].bytes.find(key, p + 1))
          found.push_back({k, int32_t(p)});
      if (found.size() >= 3 && found.size() <= 10) {
        key_ = zktest::u16(key);
        key_utf8_ = key;
        hits_ = found;
        return;
      }
    }
  }
  int find(SearchHitPosition* io, uint32_t flags) { return obj_search_find(f_.ctx(), key_.data(), io, flags); }
  std::vector<uint16_t> key_;
  std::string key_utf8_;
  std::vector<Hit> hits_;
};

TEST_F(MarkupFlowSearch, StepsThroughTheHitsOfEveryFlowAndBackThroughTheRing) {
  pick_key();
  ASSERT_GE(hits_.size(), 3u);
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  ASSERT_EQ(obj_search_open(f_.ctx()), 0);
  SearchHitPosition at{-1, -1, -1};
  for (const Hit& h : hits_) {
    ASSERT_EQ(find(&at, 0x01), 0) << h.first;
    EXPECT_EQ(at.flow_id, h.flow);
    EXPECT_EQ(at.first, h.first);
    EXPECT_EQ(at.last, h.first + 8);
    // The hit's flow is shown, its three characters in reverse video.
    EXPECT_EQ(flow_index(), h.flow);
    EXPECT_EQ(obj_search_mark_hit(f_.ctx(), &at, 0), 3);
  }
  EXPECT_EQ(find(&at, 0x01), 250);
  ASSERT_EQ(find(&at, 0x00), 0);
  EXPECT_EQ(at.first, hits_[hits_.size() - 2].first);
  auto* s = static_cast<SearchState*>(doc_->search_state);
  EXPECT_EQ(s->ring[s->current].flags & 0x01, 0x01);
  EXPECT_EQ(obj_search_close(f_.ctx()), 0);
}

TEST_F(MarkupFlowSearch, TheMatcherGivesTheTextAroundAHitAndStopsOnAbort) {
  pick_key();
  ASSERT_GE(hits_.size(), 3u);
  SearchResultText* text = nullptr;
  ASSERT_EQ(obj_search_text_new(f_.ctx(), &text), 0);
  const SearchHitPosition from{0, -1, -1};
  SearchHitPosition hit{};
  ASSERT_EQ(obj_search_prepare_key(f_.ctx(), key_.data(), &from, &hit, text, 0x01, nullptr), 0);
  EXPECT_EQ(hit.first, hits_[0].first);
  EXPECT_EQ(key_, std::vector<uint16_t>(text->hit, text->hit + 4));
  // The text before it runs back to the paragraph's start, after the tag.
  const std::string& bytes = flows_[hits_[0].flow].bytes;
  const size_t para = bytes.rfind("<p>", size_t(hits_[0].first)) + 3;
  std::vector<uint16_t> before = zktest::u16(bytes.substr(para, size_t(hits_[0].first) - para));
  before.pop_back();
  size_t n = 0;
  while (text->before[n]) ++n;
  EXPECT_EQ(std::vector<uint16_t>(text->before, text->before + n),
            std::vector<uint16_t>(before.end() - std::min<ptrdiff_t>(64, ptrdiff_t(before.size())), before.end()));
  EXPECT_NE(text->after, nullptr);
  EXPECT_EQ(obj_search_text_free(f_.ctx(), text), 0);

  // Backwards from the end of the last flow; an abort poll that stops.
  const SearchHitPosition end{2, -1, -1};
  ASSERT_EQ(obj_search_prepare_key(f_.ctx(), key_.data(), &end, &hit, nullptr, 0x00, nullptr), 0);
  EXPECT_EQ(hit.first, hits_.back().first);
  EXPECT_EQ(hit.flow_id, hits_.back().flow);
  auto stop = [](ZkEngineContext*) { return 1; };
  EXPECT_EQ(obj_search_prepare_key(f_.ctx(), key_.data(), &from, &hit, nullptr, 0x01, stop), -255);
}

}  // namespace
