#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/compose/PlainBookFixture.h"
#include "tests/engine/support/ViewMode.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

// A generated Shift_JIS book opened as a plain-text document and paged
// through the page commands, as the reader does.
class PlainBookPaging : public zktest::PlainBookFixture {
 protected:
  void SetUp() override {
    PlainBookFixture::SetUp();
    f_.viewer()->document = doc_.get();
    f_.viewer()->type = 2;
    settings_.direction = 1;
    zktest::set_view_mode(*doc_, *item_, 1, 400, 300, 0);
    book_text_ = to_sjis(zktools::generate_plain_book(49, 300).utf8);
    ASSERT_EQ(open(book_text_), 0);
  }
  struct At {
    int32_t line, offset, position;
    bool operator==(const At&) const = default;
  };
  // The shown start and the first text position on the page (lines of empty
  // source lines hold none).
  At at() const {
    int32_t position = -1;
    for (int32_t n = item_->first_line; n <= item_->last_line && position < 0; ++n) {
      uint32_t i = 0;
      if (lay_lines_find_number(book_->comp_state->lines, n, &i) == 0)
        position = static_cast<const LineRecord*>(book_->comp_state->lines->items[i])->text_first;
    }
    return {item_->first_line, item_->clip_start, position};
  }
  uint16_t percent() {
    ProgressRecord p{};
    EXPECT_EQ(obj_progress_get(f_.ctx(), doc_.get(), &p, nullptr), 0);
    return p.percent;
  }
  // Pages forward (or back) until the command no longer moves; the starts seen.
  std::vector<At> turn(bool forward) {
    std::vector<At> seen{at()};
    for (int guard = 0; guard < 5000; ++guard) {
      const int rc = forward ? obj_page_turn_forward(f_.ctx(), doc_.get(), 1)
                             : obj_page_turn_backward(f_.ctx(), doc_.get(), 1);
      EXPECT_EQ(rc, 0);
      if (rc != 0 || at() == seen.back()) break;
      seen.push_back(at());
    }
    return seen;
  }
  std::string book_text_;
};

TEST_F(PlainBookPaging, PagesForwardThroughTheBookAndBackToTheFirstPage) {
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  const At first = at();
  EXPECT_EQ(first.position, 0);
  int16_t edges = 0;
  ASSERT_EQ(obj_edge_flags(f_.ctx(), doc_.get(), &edges), 0);
  EXPECT_EQ(edges & 0x05, 0x05);
  EXPECT_EQ(percent(), 0);

  const std::vector<At> ahead = turn(true);
  ASSERT_GT(ahead.size(), 10u);
  for (size_t i = 1; i < ahead.size(); ++i)
    EXPECT_TRUE(ahead[i].line > ahead[i - 1].line ||
                (ahead[i].line == ahead[i - 1].line && ahead[i].offset > ahead[i - 1].offset))
        << i;
  ASSERT_EQ(obj_edge_flags(f_.ctx(), doc_.get(), &edges), 0);
  EXPECT_EQ(edges & 0x0A, 0x0A);
  EXPECT_EQ(percent(), 100);

  const std::vector<At> back = turn(false);
  EXPECT_EQ(back.back().position, 0);
  EXPECT_EQ(back.size(), ahead.size());
}

TEST_F(PlainBookPaging, ALongReadKeepsTheComposedLinesBounded) {
  ASSERT_EQ(open(to_sjis(zktools::generate_plain_book(50, 3000).utf8)), 0);
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  uint32_t most = 0;
  int32_t last_position = -1, pages = 0;
  for (; pages < 400; ++pages) {
    ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 1), 0) << pages;
    most = std::max(most, book_->comp_state->lines->count);
    ASSERT_GE(at().position, last_position) << pages;  // never back to an earlier place
    last_position = at().position;
  }
  EXPECT_LE(most, 2000u + 64u);
  EXPECT_GT(last_position, 0);
}

TEST_F(PlainBookPaging, UnloadingDropsOnlyTheShownFlowsComposition) {
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  ASSERT_NE(book_->comp_state, nullptr);
  SectionItem other{};
  other.flow = nullptr;
  EXPECT_EQ(flow_op_unload(f_.ctx(), &book_->header, &other), 0);
  EXPECT_NE(book_->comp_state, nullptr);
  EXPECT_EQ(flow_op_unload(f_.ctx(), &book_->header, item_), 0);
  EXPECT_EQ(book_->comp_state, nullptr);
  // Entering again composes afresh.
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  EXPECT_EQ(at().position, 0);
}

TEST_F(PlainBookPaging, APositionIsShownOnThePageThatBeginsWithItsLine) {
  const int32_t position = int32_t(book_text_.size() / 2);
  ASSERT_EQ(obj_flow_show_position(f_.ctx(), doc_.get(), &book_->header, position, 0, 0x8000), 0);
  const At at_line = at();
  EXPECT_LE(at_line.position, position);
  EXPECT_EQ(at_line.offset, 0);
  // A line offset that falls on the first line's characters keeps the start
  // before them; a larger one moves it to a later line.
  ASSERT_EQ(obj_flow_show_position(f_.ctx(), doc_.get(), &book_->header, position, 5, 0), 0);
  EXPECT_EQ(at().line, at_line.line);
  EXPECT_EQ(at().offset, 0);
  ASSERT_EQ(obj_flow_show_position(f_.ctx(), doc_.get(), &book_->header, position, 100, 0), 0);
  EXPECT_GT(at().line, at_line.line);
}

TEST_F(PlainBookPaging, SeeksShowTheFirstPageAPageAtThePercentAndTheLastPage) {
  ASSERT_EQ(obj_seek_percent(f_.ctx(), doc_.get(), 1, 0), 0);
  EXPECT_EQ(at().position, 0);
  ASSERT_EQ(obj_seek_percent(f_.ctx(), doc_.get(), 1, 37), 0);
  EXPECT_EQ(percent(), 37);
  ASSERT_EQ(obj_seek_percent(f_.ctx(), doc_.get(), 1, 100), 0);
  int16_t edges = 0;
  ASSERT_EQ(obj_edge_flags(f_.ctx(), doc_.get(), &edges), 0);
  EXPECT_EQ(edges & 0x0A, 0x0A);
  EXPECT_EQ(percent(), 100);
}

TEST_F(PlainBookPaging, AFontSizeChangeRecomposesThePageAtTheSameCharacter) {
  ASSERT_EQ(obj_seek_percent(f_.ctx(), doc_.get(), 1, 50), 0);
  const int32_t position = at().position;
  const int32_t lines_before = item_->last_line - item_->first_line;
  ViewSettingsRecord view{};
  ASSERT_EQ(cmd_typed_init(f_.ctx(), &view, cmd_typed_find_descriptor(f_.ctx(), 8)), 0);
  view.layout_flags = 0;  // horizontal
  view.word_d = 40;
  ASSERT_EQ(obj_apply_view_settings(f_.ctx(), doc_.get(), &settings_, &view), 0);
  EXPECT_EQ(settings_.size_code, 40);
  // The new page begins with the line that holds the character.
  uint32_t i = 0;
  ASSERT_EQ(lay_lines_find_number(book_->comp_state->lines, item_->first_line, &i), 0);
  const auto* first = static_cast<const LineRecord*>(book_->comp_state->lines->items[i]);
  EXPECT_LE(first->text_first, position);
  EXPECT_GE(first->text_last, position);
  EXPECT_LT(item_->last_line - item_->first_line, lines_before);
}

}  // namespace

// The host numbers pages by the view's pair: the first page is 1, the last
// page is the count, and every page between lies inside.
TEST_F(PlainBookPaging, TheShownPageIsNumberedFromOneToThePageCount) {
  auto pair = [&] {
    std::pair<int32_t, int32_t> p{-1, -1};
    EXPECT_EQ(obj_type_op_pair(f_.ctx(), doc_.get(), &p.first, &p.second), 0);
    return p;
  };
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  const auto first = pair();
  EXPECT_EQ(first.first, 1);
  ASSERT_GT(first.second, 10);
  // Numbers grow with the pages (a page of another extent may share its
  // number with the one before) and the count stays.
  int32_t number = 1, turns = 0;
  for (int guard = 0; guard < 5000; ++guard) {
    const At before = at();
    ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 1), 0);
    if (at() == before) break;
    ++turns;
    const auto p = pair();
    EXPECT_GE(p.first, number) << guard;
    EXPECT_LE(p.first, p.second) << guard;
    EXPECT_EQ(p.second, first.second) << guard;
    number = p.first;
  }
  const auto last = pair();
  EXPECT_EQ(last.first, last.second);
  EXPECT_NEAR(last.second, turns + 1, (turns + 1) / 4);
  // A seek into the middle numbers the page near the middle.
  ASSERT_EQ(obj_seek_percent(f_.ctx(), doc_.get(), 1, 50), 0);
  const auto middle = pair();
  EXPECT_NEAR(middle.first, middle.second / 2, middle.second / 5 + 1);
  // Back at the start it is page 1 again.
  ASSERT_EQ(obj_seek_percent(f_.ctx(), doc_.get(), 1, 0), 0);
  EXPECT_EQ(pair().first, 1);
}
