// The table handlers of image-object flows that enter at the end, step by
// paragraph and recompose, the queries over the item's page entries, and
// the drawing of a page's pictures.
#include <algorithm>

#include "tests/engine/objects/ImageFlowFixture.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"

namespace zktest {
namespace {

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

class ImageFlowOpsTest : public ImageFlowFixture {
 protected:
  void SetUp() override {
    ImageFlowFixture::SetUp();
    now_.page.transition = 0;
    old_.page.transition = 0;
  }
};

TEST_F(ImageFlowOpsTest, EnteringAtTheEndTakesTheLastPagesLastLayerSet) {
  now_.page.layer_count = 3;
  using Enter = int (*)(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t);
  for (Enter enter : {Enter{obj_imgflow_enter_last}, Enter{obj_imgflow_enter_prev_end}}) {
    item_.img_page = 0;
    item_.img_layer = 0;
    ASSERT_EQ(enter(ctx(), &flow_.header, doc_.get(), 0), 0);
    EXPECT_EQ(item_.img_page, 1);
    EXPECT_EQ(item_.img_layer, 2);
    // Paragraph mode, a flow without pages, a null document.
    item_.page_image_mode = 1;
    EXPECT_EQ(enter(ctx(), &flow_.header, doc_.get(), 0), ZK_ERR_GENERAL);
    item_.page_image_mode = 0;
    flow_.img_page_count = 0;
    EXPECT_EQ(enter(ctx(), &flow_.header, doc_.get(), 0), ZK_ERR_GENERAL);
    flow_.img_page_count = 2;
    EXPECT_EQ(enter(ctx(), &flow_.header, nullptr, 0), ZK_ERR_ARGUMENT);
  }
  // Entering the last flow is a timed step (0xFFF6); the previous one's end is not.
  now_.set.byte_d = 2;
  now_.more[1].byte_d = 2;
  ASSERT_EQ(obj_imgflow_enter_last(ctx(), &flow_.header, doc_.get(), 0), 0);
  EXPECT_NE(item_.anim_timer, 0xFFFF);
  ASSERT_EQ(obj_imgflow_enter_prev_end(ctx(), &flow_.header, doc_.get(), 0), 0);
  EXPECT_EQ(item_.anim_timer, 0xFFFF);
}

TEST_F(ImageFlowOpsTest, ParagraphStepsOnlyRefreshInLayerSetMode) {
  for (auto step : {obj_imgflow_step_forward, obj_imgflow_step_backward}) {
    EXPECT_EQ(step(ctx(), &flow_.header, doc_.get(), 0, nullptr), 0);
    EXPECT_EQ(item_.img_page, 1);
    EXPECT_EQ(item_.img_layer, 0);
    EXPECT_EQ(step(ctx(), &flow_.header, nullptr, 0, nullptr), ZK_ERR_ARGUMENT);
    // Paragraph images are not shown: no step is claimed to have happened.
    item_.page_image_mode = 1;
    EXPECT_EQ(step(ctx(), &flow_.header, doc_.get(), 0, nullptr), ZK_ERR_GENERAL);
    item_.page_image_mode = 0;
  }
}

TEST_F(ImageFlowOpsTest, RecomposeShowsThePlaceAfreshOnACleanView) {
  now_.page.layer_count = 2;
  item_.img_layer = 1;
  with_previous();
  item_.area[0] = item_.area[1] = 0;
  draw_host_record();
  ASSERT_EQ(obj_imgflow_recompose(ctx(), &flow_.header, doc_.get(), 0), 0);
  EXPECT_EQ(item_.flow, &flow_);
  EXPECT_EQ(item_.img_page, 1);
  EXPECT_EQ(item_.img_layer, 1);
  EXPECT_EQ(item_.img_prev_flow, nullptr);  // nothing was shown before it
  // The view cleared first, then the place drawn on it as its show draws it.
  const std::vector<std::string> page{fill(0, 0, W, H, 0xFFFF), image(0, 0, 0, 0, W, H)};
  std::vector<std::string> cleared{fill(0, 0, W, H, 0xFFFF)};
  cleared.insert(cleared.end(), page.begin(), page.end());
  EXPECT_EQ(draw_host.log, cleared);
  // A hidden layer set: the view is not cleared around the show.
  draw_host_record();
  item_.img_display_flags = 0x02;
  ASSERT_EQ(obj_imgflow_recompose(ctx(), &flow_.header, doc_.get(), 0), 0);
  EXPECT_EQ(draw_host.log, page);
  item_.img_display_flags = 0;
  // A page that cannot be read: refused, and the item keeps its place.
  with_previous();
  layer_pages = {&old_.page, nullptr};
  EXPECT_EQ(obj_imgflow_recompose(ctx(), &flow_.header, doc_.get(), 0), ZK_ERR_GENERAL);
  EXPECT_EQ(item_.flow, &flow_);
  EXPECT_EQ(item_.img_page, 1);
  EXPECT_EQ(item_.img_layer, 1);
  EXPECT_EQ(item_.img_prev_flow, &flow_);
  // Only the item's current flow is recomposed.
  ZkFlowRecord other{};
  other.header.op_kind = 8;
  EXPECT_EQ(obj_imgflow_recompose(ctx(), &other.header, doc_.get(), 0), ZK_ERR_GENERAL);
}

// An item of four entries: text, an image flow of 4 pages, this flow (2
// pages), another image flow of 3 pages.
class ImageEntriesTest : public ImageFlowOpsTest {
 protected:
  void SetUp() override {
    ImageFlowOpsTest::SetUp();
    first_.header.op_kind = 8;
    first_.img_page_count = 4;
    text_.header.op_kind = 1;
    entries_[0].record = &text_;
    entries_[1].record = &first_;
    entries_[2].record = &flow_;
    entries_[3].record = &last_;
    item_.entries = entries_;
    item_.entry_count = 4;
    item_.class_codes = classes_;
    item_.sub_entry_counts = counts_;
  }
  void TearDown() override {
    item_.entries = nullptr;
    item_.entry_count = -1;
    item_.class_codes = nullptr;
    item_.sub_entry_counts = nullptr;
    ImageFlowOpsTest::TearDown();
  }
  ZkFlowRecord text_{}, first_{}, last_{};
  ItemEntry entries_[4]{};
  uint8_t classes_[4] = {1, 2, 3, 5};
  uint16_t counts_[4] = {0, 4, 2, 3};
};

TEST_F(ImageEntriesTest, ProgressCountsThePagesOfThePageEntries) {
  struct Case {
    const char* what;
    uint8_t current_type;
    bool counts;
    int32_t number, total;
  } cases[] = {
      {"after the 4 pages of the entry before", 3, true, 6, 9},
      {"the current entry is no page entry", 1, true, 0, 7},
      {"no per-entry page counts", 3, false, 0, 0},
  };
  for (const Case& c : cases) {
    classes_[2] = c.current_type;
    item_.sub_entry_counts = c.counts ? counts_ : nullptr;
    int32_t number = -1, total = -1;
    ASSERT_EQ(obj_imgflow_progress(ctx(), doc_.get(), &number, &total), 0) << c.what;
    EXPECT_EQ(number, c.number) << c.what;
    EXPECT_EQ(total, c.total) << c.what;
  }
  int32_t n = 0;
  EXPECT_EQ(obj_imgflow_progress(ctx(), doc_.get(), &n, nullptr), ZK_ERR_GENERAL);
}

TEST_F(ImageEntriesTest, PageByNumberWalksThePageEntries) {
  AnimatedImage* page = nullptr;
  uint32_t entry = 99;
  ASSERT_EQ(obj_imgflow_page_by_number(ctx(), doc_.get(), 6, 0, &page, &entry), 0);
  EXPECT_EQ(entry, 2u);
  EXPECT_EQ(page, &now_.page);  // the flow's second page
  // An entry marked single counts once when asked: page 2 is this flow's first.
  classes_[1] |= 0x80;
  ASSERT_EQ(obj_imgflow_page_by_number(ctx(), doc_.get(), 2, 1, &page, &entry), 0);
  EXPECT_EQ(entry, 2u);
  EXPECT_EQ(page, &old_.page);
  ASSERT_EQ(obj_imgflow_page_by_number(ctx(), doc_.get(), 2, 0, &page, &entry), 0);
  EXPECT_EQ(entry, 1u);
  // Page 0, a page past the last, an entry that is no image-object flow.
  EXPECT_EQ(obj_imgflow_page_by_number(ctx(), doc_.get(), 0, 0, &page, &entry), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_imgflow_page_by_number(ctx(), doc_.get(), 10, 0, &page, &entry), ZK_ERR_GENERAL);
  entries_[1].record = &text_;
  EXPECT_EQ(obj_imgflow_page_by_number(ctx(), doc_.get(), 1, 0, &page, &entry), ZK_ERR_GENERAL);
}

TEST_F(ImageFlowOpsTest, LayerSetValues) {
  struct Case {
    uint32_t target, anchor, first, second;
  } cases[] = {{0, 9, 0, 0}, {7, 0, 7, 0}, {7, 9, 7, 9}};
  for (const Case& c : cases) {
    now_.set.target_page = c.target;
    now_.set.anchor_id = c.anchor;
    uint32_t first = 1, second = 1;
    ASSERT_EQ(obj_imgflow_layerset_values(ctx(), doc_.get(), &first, &second), 0);
    EXPECT_EQ(first, c.first) << c.target << "/" << c.anchor;
    EXPECT_EQ(second, c.second) << c.target << "/" << c.anchor;
  }
  uint32_t first = 0;
  EXPECT_EQ(obj_imgflow_layerset_values(ctx(), doc_.get(), &first, nullptr), ZK_ERR_GENERAL);
}

TEST_F(ImageFlowOpsTest, APageInARectangleAndItsLayerSet) {
  const int16_t origin[2] = {0, 0};
  const int16_t whole[4] = {0, 0, W, H};
  const int16_t rect[4] = {10, 10, 20, 30};
  draw_host_record();
  ASSERT_EQ(eng_draw_page_in_rect(ctx(), doc_.get(), &flow_, &now_.page, &now_.set, origin, whole, nullptr, rect), 0);
  ASSERT_EQ(draw_host.log.size(), 2u);
  EXPECT_EQ(draw_host.log[0], fill(10, 10, 20, 30, 0xF800));  // the page's colour
  EXPECT_TRUE(starts_with(draw_host.log[1], "image 100x80 at 0,0 visible 10,10 20x30")) << draw_host.log[1];
  // A rectangle outside the image clip: only the fill.
  const int16_t corner[4] = {0, 0, 5, 5};
  draw_host_record();
  ASSERT_EQ(eng_draw_page_in_rect(ctx(), doc_.get(), &flow_, &now_.page, &now_.set, origin, corner, nullptr, rect), 0);
  EXPECT_EQ(draw_host.log.size(), 1u);

  // Two layers at their offsets; the abort poll before each stops the rest.
  ZkImageHandle* frames[2] = {&old_.handle, &now_.handle};
  int16_t offsets[4] = {5, 6, -3, 2};
  now_.set.frames = frames;
  now_.set.frame_count = 2;
  now_.set.offsets = offsets;
  const int16_t at[2] = {10, 20};
  draw_host_record();
  applied_colours.clear();
  ASSERT_EQ(eng_draw_layerset_at(ctx(), doc_.get(), &flow_, &now_.page, &now_.set, at, whole), 0);
  // Each frame on the set's colour: its part inside the view filled, then drawn.
  ASSERT_EQ(draw_host.log.size(), 4u);
  EXPECT_EQ(draw_host.log[0], fill(15, 26, std::min(W - 15, 100), std::min(H - 26, 80), 0xF800));
  EXPECT_TRUE(starts_with(draw_host.log[1], "image 100x80 at 15,26")) << draw_host.log[1];
  EXPECT_EQ(draw_host.log[2], fill(7, 22, std::min(W - 7, 100), std::min(H - 22, 80), 0xF800));
  EXPECT_TRUE(starts_with(draw_host.log[3], "image 100x80 at 7,22")) << draw_host.log[3];
  EXPECT_EQ(applied_colours, (std::vector<uint16_t>{0xF800}));
  EXPECT_EQ(now_.set.colour, 0xF800);
  draw_host_record();
  busy_polls = 0;
  busy_after = 3;  // the colour's pass over both frames, then the first frame
  EXPECT_EQ(eng_draw_layerset_at(ctx(), doc_.get(), &flow_, &now_.page, &now_.set, at, whole), ZK_ERR_GENERAL);
  busy_after = -1;
  EXPECT_EQ(draw_host.log.size(), 2u);
  now_.set.frames = nullptr;
  now_.set.frame_count = 0;
  now_.set.offsets = nullptr;

  // Null arguments; a page without a base image.
  EXPECT_EQ(eng_draw_page_image_at(ctx(), doc_.get(), &flow_, &now_.page, nullptr, whole), ZK_ERR_ARGUMENT);
  EXPECT_EQ(eng_draw_page_in_rect(ctx(), doc_.get(), &flow_, &now_.page, nullptr, origin, whole, whole, rect),
            ZK_ERR_ARGUMENT);
  now_.page.base = nullptr;
  EXPECT_EQ(eng_draw_page_image_at(ctx(), doc_.get(), &flow_, &now_.page, origin, whole), ZK_ERR_GENERAL);
}

TEST(ImagePlaceInit, FillsThePlaceAndClearsItsBitmap) {
  ZkFlowRecord flow{};
  ImagePlace place{};
  place.bitmap = reinterpret_cast<BlendBuffer*>(&flow);
  ASSERT_EQ(eng_place_init(&place, &flow, 3, 7, 2, 11, 12, 4), 0);
  EXPECT_EQ(place.flow, &flow);
  EXPECT_EQ(place.page, 3);
  EXPECT_EQ(place.paragraph, 7);
  EXPECT_EQ(place.layer, 2);
  EXPECT_EQ(place.value_a, 11);
  EXPECT_EQ(place.value_b, 12);
  EXPECT_EQ(place.sub, 4);
  EXPECT_EQ(place.bitmap, nullptr);
  EXPECT_EQ(eng_place_init(nullptr, &flow, 0, 0, 0, 0, 0, 0), ZK_ERR_ARGUMENT);
}

}  // namespace
}  // namespace zktest
