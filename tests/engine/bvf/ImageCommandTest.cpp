#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/bvf/ImageBookFixture.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/DecodeHost.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/SwitchFakes.h"

namespace {

using zktest::book;
using zktest::PageSpec;

constexpr int kPages = 300;

struct Point {
  uint32_t header;
  int16_t x, y;
};
struct Position {
  uint32_t header;
  int32_t first, second, unused, third;
};
struct Zoom {
  uint32_t header;
  uint16_t values[4];
};

void* word(uintptr_t value) { return reinterpret_cast<void*>(value); }

// Page-state notices heard by the view's notifier.
struct Notice {
  int32_t percent, page, count, flags;
  int32_t first_word;
};
std::vector<Notice> notices;
int32_t on_page_state(int32_t percent, int32_t page, int32_t count, int32_t flags, const PageStateRecord* record,
                      void*) {
  notices.push_back({percent, page, count, flags, record ? record->edge_flags : -1});
  return 0;
}

// A 300-page image book opened as the content of a kind-1 object in
// image-book mode, driven through the control entry.
class ImageCommandTest : public zktest::ImageBookTest {
 protected:
  ImageCommandTest() {
    // The fixture's root pool is the control entry's global state.
    EXPECT_EQ(cmd_global_state(), f_.root());
    cmd_object_record_init(&record_);
    record_.viewer = f_.viewer();
    f_.object()->record = &record_;
    EXPECT_EQ(cmd_obj_frame_renew(f_.object()), 0);
    zktest::reset_switch_fakes();
    notices.clear();
    doc_.display_flags = 1;
    EXPECT_EQ(eng_ptrarray_init(ctx(), &doc_.entries, 4, 4), 0);
  }
  ~ImageCommandTest() override { zktest::draw_host_inert(); }
  // The book's members; with real images each page's JPEG is all in its
  // own colour, else only a header.
  static std::vector<std::pair<std::string, std::string>> members(int direction, int pages = kPages,
                                                                  bool real_images = false) {
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back("kjroot.db", zktest::make_db(std::string(zktest::kViewSchema) + zktest::kContentSchema +
                                                  "insert into tbl_viewID values(1, 2, 'img', 0, 0, 0, " +
                                                  std::to_string(direction) + ", 'L', 0, null);"));
    std::vector<PageSpec> specs = zktest::spread_pages(pages);
    out.emplace_back("img/BigImage.db", zktest::pages_db(specs));
    for (int p = 0; p < pages; ++p)
      out.emplace_back("img/p" + std::to_string(p) + "_0.jpg",
                       real_images ? zktest::page_jpeg(p, 600, 800) : zktest::jpeg_header(600, 800));
    return out;
  }
  int open_book(int w, int h) {
    if (int r = bvf_dbpart_open(ctx(), &doc_, 1); r != 0) return r;
    ReqRect rect{1, 0, 0, int16_t(w), int16_t(h)};
    if (int r = bvf_ib_open(ctx(), f_.viewer(), &rect, nullptr, nullptr); r != 0) return r;
    record_.kind = 1;
    record_.mode_word = 1;
    return 0;
  }
  int open_memory_book(int direction, int w, int h, bool real_images = false) {
    for (auto& [name, bytes] : members(direction, kPages, real_images)) book[name] = bytes;
    return open_book(w, h);
  }
  int32_t send(uint16_t command, void* a = nullptr, void* o = nullptr) {
    return cmd_control(f_.object(), command, a, o, nullptr);
  }
  ImageBook* ib() { return static_cast<ImageBook*>(item_.bvf_record); }
  uint16_t pixel(int x, int y) {
    return zktest::draw_host.pixels[size_t(y) * size_t(zktest::draw_host.width) + size_t(x)];
  }
  // Completes the decodes and redraws until the page bitmap settles.
  void settle() {
    for (int round = 0; round < 4; ++round) {
      zktest::run_jobs();
      ASSERT_EQ(send(19), 0);
    }
  }
  int current() { return ib() ? ib()->current : -1; }

  ContentObjectRecord record_{};
};

TEST_F(ImageCommandTest, AnswersItsKindAndRefusesWhatItDoesNotServe) {
  ASSERT_EQ(open_memory_book(0, 600, 800), 0);
  uint16_t kind = 0;
  uint32_t status = 0;
  ASSERT_EQ(send(3, &kind, &status), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(status, 129u);
  EXPECT_EQ(send(3), -1);
  EXPECT_EQ(send(99), -2);
  // General codes reach the engine's general implementations.
  int32_t busy = -1;
  ASSERT_EQ(send(4, &busy, &status), 0);
  EXPECT_EQ(busy, 0);
  // Fixed answers.
  EXPECT_EQ(send(64, &kind), -1);
  EXPECT_EQ(send(64, &kind, &status), 0);
  EXPECT_EQ(send(195), -1);
  EXPECT_EQ(send(195, &kind), 0);
  EXPECT_EQ(send(176), 0);
  for (uint8_t k : {2, 4, 11, 13}) {
    record_.kind = k;
    EXPECT_EQ(send(96, word(1)), -14) << int(k);
  }
  record_.kind = 12;
  EXPECT_EQ(send(96, word(1)), -2);
  record_.kind = 0;
  EXPECT_EQ(send(3, &kind), 0);  // kind 0 answers 0 to everything
}

// An image book's view answers through the image-book layer: the fixed
// bits 0x10 and 0x20, the landscape bit for a wide view, no jump list;
// 528 reads the first byte of it.
TEST_F(ImageCommandTest, TheViewsCapabilitiesComeFromTheImageBook) {
  ASSERT_EQ(open_memory_book(0, 600, 800), 0);
  uint32_t flags = 0;
  ASSERT_EQ(cmd_view_capabilities(ctx(), f_.viewer(), &flags), 0);
  EXPECT_EQ(flags & ~1u, 0x30u);
  uint8_t bytes[2] = {0xFF, 0xFF};
  ASSERT_EQ(send(528, bytes), 0);
  EXPECT_EQ(bytes[0], 0x30);
  EXPECT_EQ(bytes[1], 0);
  int32_t jump_list = -1;
  ASSERT_EQ(send(34, &jump_list), 0);
  EXPECT_EQ(jump_list, 0);
}

TEST_F(ImageCommandTest, PageStepsFollowTheBinding) {
  for (int direction : {0, 1}) {
    SCOPED_TRACE(direction);
    book.clear();
    ASSERT_EQ(open_memory_book(direction, 1200, 800), 0);
    EXPECT_EQ(current(), 0);
    ASSERT_EQ(send(96, word(0x10005)), 0);  // bits above 14 ignored: next
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(ib()->partner, 2);  // a landscape spread
    ASSERT_EQ(send(96, word(1)), 0);
    EXPECT_EQ(current(), 3);
    ASSERT_EQ(send(96, word(0x10004)), 0);  // previous
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(send(96, word(12)), -1);
    EXPECT_EQ(current(), 1);
    // The page on the left: previous in a left-to-right book, next otherwise.
    ASSERT_EQ(send(96, word(2)), 0);
    EXPECT_EQ(current(), direction == 1 ? 3 : 0);
    ASSERT_EQ(send(96, word(3)), 0);
    EXPECT_EQ(current(), 1);
    uint32_t prev = 9, next = 9;
    ASSERT_EQ(send(100, &prev, &next), 0);
    EXPECT_EQ(prev, 1u);
    EXPECT_EQ(next, 1u);
    // The left page of the spread lies where the binding puts it.
    ImagePage* first = ib()->pages[1];
    EXPECT_EQ(first->x, direction == 1 ? 600 : 0);
    bvf_ib_close(ctx(), &item_);
    bvf_db_state_free(ctx(), &doc_);
  }
}

TEST_F(ImageCommandTest, JumpsProgressAndPositions) {
  ASSERT_EQ(open_memory_book(0, 600, 800), 0);
  EXPECT_EQ(send(114, word(101)), -1);
  ASSERT_EQ(send(114, word(100)), 0);
  EXPECT_EQ(current(), kPages - 1);
  ASSERT_EQ(send(114, word(50)), 0);
  EXPECT_EQ(current(), 150);
  uint32_t percent = 0;
  ASSERT_EQ(send(115, &percent), 0);
  EXPECT_EQ(percent, (150u * 100 + 100) / kPages);
  EXPECT_EQ(send(115), -1);
  ASSERT_EQ(send(113), 0);
  EXPECT_EQ(current(), kPages - 1);
  ASSERT_EQ(send(112), 0);
  EXPECT_EQ(current(), 0);

  Position to{0, 0x42494D47, 0, 0, 42};
  ASSERT_EQ(send(160, &to), 0);
  EXPECT_EQ(current(), 42);
  Position got{};
  ASSERT_EQ(send(161, &got), 0);
  EXPECT_EQ(uint32_t(got.first), 0x42494D47u);
  EXPECT_EQ(got.third, 42);
  Position start{}, end{};
  ASSERT_EQ(send(4306, &start, &end), 0);
  EXPECT_EQ(start.third, 42);
  EXPECT_EQ(end.third, 42);  // portrait: no partner
  uint16_t at = 0;
  Position last{0, 0x42494D47, 0, 0, kPages - 1};
  ASSERT_EQ(send(4371, &last, &at), 0);
  EXPECT_EQ(at, 100);
  EXPECT_EQ(send(4371, &last), -1);
}

TEST_F(ImageCommandTest, ZoomAndDragGoThroughTheTable) {
  ASSERT_EQ(open_memory_book(0, 600, 800), 0);
  Zoom zoom{0, {1000, 100, 0, 0}};
  ASSERT_EQ(send(4385, &zoom), 0);
  Zoom read{};
  ASSERT_EQ(send(4384, nullptr, &read), 0);
  EXPECT_EQ(read.values[0], 800);
  EXPECT_EQ(read.values[1], 100);
  // The multiplier counts in whole hundreds.
  Zoom scaled{0, {200, 150, 0, 0}};
  ASSERT_EQ(send(4385, &scaled), 0);
  ASSERT_EQ(send(4384, nullptr, &read), 0);
  EXPECT_EQ(read.values[0], 200);
  Zoom back{0, {100, 100, 0, 0}}, twice{0, {200, 100, 300, 400}};
  ASSERT_EQ(send(4385, &back), 0);
  ASSERT_EQ(send(4385, &twice), 0);
  ImagePage* p = ib()->pages[0];
  EXPECT_EQ(p->x, -300);  // the point under the focus stays put
  EXPECT_EQ(p->y, -400);
  // A drag to the left moves the content to the left.
  Point from{0, 100, 100}, to{0, 60, 100};
  ASSERT_EQ(send(272, &from), 0);
  ASSERT_EQ(send(273, &to), 0);
  EXPECT_EQ(p->x, -340);
  ASSERT_EQ(send(273, &to), 0);  // the same point again: no move
  EXPECT_EQ(p->x, -340);
  EXPECT_EQ(send(273), -1);
  // A new view rectangle resets the zoom; a bad one is refused.
  ReqRect bad{1, 0, 0, 0, 800};
  EXPECT_EQ(send(512, &bad), -1);
  ReqRect wide{1, 0, 0, 1200, 800};
  ASSERT_EQ(send(512, &wide), 0);
  ASSERT_EQ(send(4384, nullptr, &read), 0);
  EXPECT_EQ(read.values[0], 100);
  EXPECT_EQ(item_.width, 1200);
}

TEST_F(ImageCommandTest, StepsNotifyTheViewWithFlagsAndProgress) {
  ASSERT_EQ(open_memory_book(0, 600, 800), 0);
  f_.viewer()->page_state_callback = reinterpret_cast<void*>(&on_page_state);
  ASSERT_EQ(send(96, word(1)), 0);
  ASSERT_EQ(notices.size(), 1u);
  const uint16_t both = 0x01 | 0x04 | 0x40 | 0x02 | 0x08 | 0x80 | 0x100 | 0x200;
  EXPECT_EQ(notices[0].percent, (1 * 100 + 100) / kPages);
  EXPECT_EQ(notices[0].flags, both);
  EXPECT_EQ(notices[0].first_word, both);
  EXPECT_EQ(notices[0].page, 0);
  uint16_t kind = 0;
  ASSERT_EQ(send(3, &kind), 0);
  EXPECT_EQ(notices.size(), 1u);  // not a command that notifies
}

TEST_F(ImageCommandTest, PagesAreDecodedAndDrawnAfterTheSteps) {
  zktest::DecodingHost decoding;
  zktest::draw_host_bitmap(1200, 800, 0);
  ASSERT_EQ(open_memory_book(0, 1200, 800, true), 0);
  ASSERT_EQ(send(96, word(1)), 0);  // to the spread 1-2
  settle();
  // Each half of the spread shows its own page's picture, edge to edge.
  for (int x : {0, 300, 599}) EXPECT_TRUE(zktest::shows(pixel(x, 400), zktest::page_colour(1))) << x;
  for (int x : {600, 900, 1199}) EXPECT_TRUE(zktest::shows(pixel(x, 400), zktest::page_colour(2))) << x;
  EXPECT_TRUE(zktest::shows(pixel(300, 0), zktest::page_colour(1)));
  EXPECT_TRUE(zktest::shows(pixel(900, 799), zktest::page_colour(2)));
  // Shown pages at level 3, the neighbour spreads at 2.
  auto level = [&](int page) { return ib()->pages[page]->levels[0]->ref->resource->level; };
  EXPECT_EQ(level(1), 3);
  EXPECT_EQ(level(2), 3);
  EXPECT_EQ(level(3), 2);
  EXPECT_EQ(level(0), 2);
  // The next spread, decoded ahead as the neighbour, and a jump far into
  // the book replace both halves.
  ASSERT_EQ(send(96, word(1)), 0);
  settle();
  EXPECT_EQ(current(), 3);
  EXPECT_TRUE(zktest::shows(pixel(300, 400), zktest::page_colour(3)));
  EXPECT_TRUE(zktest::shows(pixel(900, 400), zktest::page_colour(4)));
  ASSERT_EQ(send(114, word(80)), 0);
  settle();
  const int left = current();
  ASSERT_GT(left, 200);
  EXPECT_TRUE(zktest::shows(pixel(300, 400), zktest::page_colour(left)));
  EXPECT_TRUE(zktest::shows(pixel(900, 400), zktest::page_colour(ib()->partner)));
  EXPECT_FALSE(zktest::shows(pixel(300, 400), zktest::page_colour(1)));
}

// The host's update (19) draws a spread only when both its pictures are
// in and asks for none itself; the decodes alone bring the spread in, one
// picture after the other.
TEST_F(ImageCommandTest, TheUpdateDrawsOnlyReadyPagesAndTheDecodesAskForTheRest) {
  zktest::DecodingHost decoding;
  constexpr uint16_t kBlank = 0x1234;
  zktest::draw_host_bitmap(1200, 800, kBlank);
  ASSERT_EQ(open_memory_book(0, 1200, 800, true), 0);
  zktest::run_jobs();
  ASSERT_EQ(send(114, word(50)), 0);  // far from what was read ahead: its left picture is asked for
  const int left = current(), right = ib()->partner;
  ASSERT_GT(right, left);
  std::fill(zktest::draw_host.pixels.begin(), zktest::draw_host.pixels.end(), kBlank);
  const size_t asked = zktest::jobs.size();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(send(19), 0);
  EXPECT_EQ(zktest::jobs.size(), asked);
  EXPECT_EQ(pixel(300, 400), kBlank);
  EXPECT_EQ(pixel(900, 400), kBlank);
  zktest::run_jobs();
  EXPECT_GT(zktest::jobs.size(), asked + 1);  // the right picture, then the neighbours
  EXPECT_TRUE(zktest::shows(pixel(300, 400), zktest::page_colour(left)));
  EXPECT_TRUE(zktest::shows(pixel(900, 400), zktest::page_colour(right)));
}

TEST_F(ImageCommandTest, ABookInAContainerOpensTheSameWay) {
  zktest::DecodingHost decoding;
  zktest::draw_host_bitmap(1200, 800, 0);
  bvfwriter::Container c;
  c.kind = "KVFA";
  c.record.format_id = "kvf:1.00";
  for (auto& [name, bytes] : members(1, kPages, true)) {
    bvfwriter::Member m;
    m.name = name;
    m.data = bvfwriter::Bytes(bytes.begin(), bytes.end());
    c.members.push_back(m);
  }
  const uint16_t* path = put(bvfwriter::WriteContainer(c), "comic.zbf");
  ASSERT_EQ(bvf_book_reader_install(ctx(), path), 0);
  ASSERT_EQ(open_book(1200, 800), 0);
  EXPECT_EQ(ib()->page_count, kPages);
  EXPECT_EQ(ib()->direction, 1);
  // Right to left: the spread's first page on the right.
  ASSERT_EQ(send(96, word(1)), 0);
  settle();
  EXPECT_TRUE(zktest::shows(pixel(900, 400), zktest::page_colour(1)));
  EXPECT_TRUE(zktest::shows(pixel(300, 400), zktest::page_colour(2)));
  ASSERT_EQ(send(114, word(100)), 0);
  EXPECT_EQ(current(), kPages - 1);
  settle();
  EXPECT_TRUE(zktest::shows(pixel(900, 400), zktest::page_colour(kPages - 1)));
  bvf_ib_close(ctx(), &item_);
  bvf_book_reader_remove(ctx());
}

}  // namespace

namespace {

// The link-target list kind of an image book serves 97 (follow the current
// target) and 274 (the target under a point) and hands 560 to the general
// detach. The book's view offers no target list, so the object is put in
// the kind by hand, without a list: following then fails as a step.
TEST_F(ImageCommandTest, TheTargetListKindFollowsLinksAndDetachesAsTheEngineDoes) {
  ASSERT_EQ(open_memory_book(0, 600, 800), 0);
  EXPECT_EQ(send(560), -2) << "nothing to detach";
  record_.kind = 3;
  EXPECT_EQ(send(560), -2);
  EXPECT_EQ(send(97), -1);
  ReqActionResult result{};
  result.type = REQ_ACTION_RESULT;
  result.code = 99;
  EXPECT_EQ(send(97, nullptr, &result), -3);
  EXPECT_EQ(result.code, 1) << "the answer is set before the target is read";
  Point point{0, 10, 10};
  EXPECT_EQ(send(274, &point), -1);
  EXPECT_EQ(send(274, nullptr, &result), -1);
  EXPECT_EQ(send(274, &point, &result), -3);
  EXPECT_EQ(record_.kind, 3);
  record_.kind = 1;
}

}  // namespace
