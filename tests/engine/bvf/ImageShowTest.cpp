#include <string>
#include <vector>

#include "tests/engine/bvf/ImageBookFixture.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/HostDrawLog.h"

namespace {

using zktest::draw_host;
using zktest::jobs;
using zktest::PageSpec;

// The stand-in host fills a decoded image with its file's first byte (0xFF
// for a JPEG file) as a 5-6-5 value.
constexpr uint16_t kImagePixel = 0x00FF;

class ImageShowTest : public zktest::ImageBookTest {
 protected:
  ImageShowTest() {
    doc_.display_flags = 1;
    zktest::drawn_images.clear();
  }
  ~ImageShowTest() override { zktest::draw_host_inert(); }
  ResourceRef* resource(ImageBook* ib, int page, int level = -1) {
    ImagePage* p = ib->pages[page];
    return p->levels[level < 0 ? p->chosen : level]->ref->resource;
  }
  uint16_t pixel(int x, int y) { return draw_host.pixels[size_t(y) * size_t(draw_host.width) + size_t(x)]; }
};

TEST_F(ImageShowTest, RequestsOneImageAtATimeAndDrawsWhenAllAreThere) {
  zktest::draw_host_bitmap(1200, 800, 0);
  ImageBook* ib = shelve(zktest::spread_pages(4), 1200, 800);
  ASSERT_NE(ib, nullptr);
  ASSERT_EQ(bvf_ib_set_page(ib, 1), 0);
  size_t first = jobs.size();  // page 0's request, cancelled by the step
  ASSERT_EQ(bvf_ib_update(ctx(), ib, 1, 0), 0);
  ASSERT_EQ(ib->partner, 2);
  // The current page's image first; nothing drawn yet.
  ASSERT_EQ(jobs.size(), first + 1);
  EXPECT_EQ(jobs[first].resource->name, std::string("img/p1_0.jpg"));
  EXPECT_TRUE(zktest::drawn_images.empty());
  // Shown again while that load is on its way: no second request, kept at 3.
  resource(ib, 1)->level = 1;
  ASSERT_EQ(bvf_ib_show(ctx(), ib, &item_), 0);
  EXPECT_EQ(jobs.size(), first + 1);
  EXPECT_EQ(resource(ib, 1)->level, 3);
  // The left image arrives: only the right one is asked for.
  zktest::run_jobs();
  int32_t ready = 0;
  ASSERT_EQ(bvf_ib_images_ready(ctx(), ib, &ready), 0);
  EXPECT_EQ(ready, 0);
  ASSERT_EQ(bvf_ib_show(ctx(), ib, &item_), 0);
  ASSERT_EQ(jobs.size(), first + 2);
  EXPECT_EQ(jobs[first + 1].resource->name, std::string("img/p2_0.jpg"));
  EXPECT_TRUE(zktest::drawn_images.empty());
  zktest::run_jobs();
  ASSERT_EQ(bvf_ib_refresh(ctx(), &doc_), 0);
  // Both pages drawn, meeting at the centre line.
  ASSERT_EQ(zktest::drawn_images.size(), 2u);
  EXPECT_EQ(pixel(300, 400), kImagePixel);
  EXPECT_EQ(pixel(900, 400), kImagePixel);
  EXPECT_EQ(resource(ib, 2)->level, 3);
}

TEST_F(ImageShowTest, ALoadTheQueueDroppedIsAskedForAgain) {
  ImageBook* ib = shelve(zktest::spread_pages(4), 1200, 800);
  ASSERT_NE(ib, nullptr);
  ASSERT_EQ(bvf_ib_set_page(ib, 1), 0);
  ASSERT_EQ(bvf_ib_update(ctx(), ib, 1, 0), 0);
  const size_t first = jobs.size();
  ASSERT_GE(first, 1u);
  EXPECT_EQ(jobs.back().resource->name, std::string("img/p1_0.jpg"));
  // A step releases the queue: the job is cancelled and never reported.
  ASSERT_EQ(eng_decode_queue_release(ctx(), &item_.decode_queue), 0);
  EXPECT_EQ(zktest::run_jobs(), 0);
  ASSERT_EQ(bvf_ib_show(ctx(), ib, &item_), 0);
  ASSERT_EQ(jobs.size(), first + 1);
  EXPECT_EQ(jobs.back().resource->name, std::string("img/p1_0.jpg"));
  EXPECT_EQ(zktest::run_jobs(), 1);
}

TEST_F(ImageShowTest, EachPageClearsTheViewInItsOwnColour) {
  // Narrow pages, centred: the background shows left and right of them.
  std::vector<PageSpec> pages = {PageSpec{0, {{400, 800}}, 0xFF0000}, PageSpec{0, {{400, 800}}, 0x0000FF},
                                 PageSpec{0, {{400, 800}}, -1}};
  zktest::draw_host_bitmap(600, 800, 0);
  ImageBook* ib = shelve(pages, 600, 800);
  ASSERT_NE(ib, nullptr);
  const uint16_t expected[] = {0xF800, 0x001F, 0xE71C};  // no colour: light grey
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    ASSERT_EQ(bvf_ib_set_page(ib, page), 0);
    for (int round = 0; round < 3; ++round) {
      ASSERT_EQ(bvf_ib_update(ctx(), ib, 1, 0), 0);
      zktest::run_jobs();
    }
    ASSERT_EQ(ib->pages[page]->x, 100);
    EXPECT_EQ(pixel(50, 400), expected[page]);
    EXPECT_EQ(pixel(550, 10), expected[page]);
    EXPECT_EQ(pixel(300, 400), kImagePixel);
  }
  EXPECT_EQ(bvf_page_colour(nullptr), 0xE71C);
}

TEST_F(ImageShowTest, NeighboursArePrefetchedOnlyWhereThereArePages) {
  ImageBook* ib = shelve(std::vector<PageSpec>(3), 600, 800);
  ASSERT_NE(ib, nullptr);
  size_t from = 0;
  auto names = [&] {
    std::vector<std::string> out;
    for (size_t i = from; i < jobs.size(); ++i) out.push_back(jobs[i].resource->name);
    return out;
  };
  auto settle = [&] {
    for (int i = 0; i < 4; ++i) {
      bvf_ib_show(ctx(), ib, &item_);
      zktest::run_jobs();
    }
  };
  settle();
  // Page 0: itself, then the next page; no previous page.
  EXPECT_EQ(names(), (std::vector<std::string>{"img/p0_0.jpg", "img/p1_0.jpg"}));
  // The last page: the previous page only (page 1 is already there).
  ASSERT_EQ(bvf_ib_set_page(ib, 2), 0);
  ASSERT_EQ(bvf_ib_update(ctx(), ib, 0, 0), 0);
  from = jobs.size();
  settle();
  EXPECT_EQ(names(), (std::vector<std::string>{"img/p2_0.jpg"}));
  EXPECT_EQ(resource(ib, 1)->level, 2);  // a neighbour
  int32_t has_next = 1;
  ASSERT_EQ(bvf_ib_has_next(ctx(), ib, &has_next), 0);
  EXPECT_EQ(has_next, 0);
}

TEST_F(ImageShowTest, StepsAgeAndUnloadImagesOutsideTheNeighbourhood) {
  ImageBook* ib = shelve(std::vector<PageSpec>(6), 600, 800);
  ASSERT_NE(ib, nullptr);
  for (int page = 0; page < 4; ++page) {
    ASSERT_EQ(bvf_ib_set_page(ib, page), 0);
    for (int round = 0; round < 3; ++round) {
      ASSERT_EQ(bvf_ib_update(ctx(), ib, 1, 0), 0);
      zktest::run_jobs();
    }
  }
  // Page 3 shown: 2 and 4 kept as neighbours, 0 and 1 no longer decoded.
  int32_t ready = 0;
  for (auto [page, loaded] : {std::pair{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}) {
    ASSERT_EQ(bvf_imageref_ready(ib->pages[page]->levels[0]->ref, &ready), 0);
    EXPECT_EQ(ready, loaded) << page;
  }
  EXPECT_EQ(resource(ib, 3)->level, 3);
  EXPECT_EQ(resource(ib, 4)->level, 2);
}

}  // namespace
