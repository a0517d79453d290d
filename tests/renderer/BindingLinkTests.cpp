#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/zkengine.h"
#include "platform/graphics/Screen.h"
#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/XswLinks.h"
#include "tests/renderer/support/OpenBook.h"

namespace standin {
namespace {

// A 200 x 200 page of the toy book; taps are in bitmap pixels (mode 1).
class BindingLinks : public OpenBookTest {
 protected:
  void SetUp() override {
    OpenBookTest::SetUp();
    binding().layout().setPageSize(1, 200, 200);
  }
  static std::unique_ptr<_LinkInfo> blank() {
    auto r = std::make_unique<_LinkInfo>();
    std::memset(static_cast<void*>(r.get()), 0, sizeof *r);
    r->shortText[0] = U'x';
    r->longText[0] = U'y';
    return r;
  }
  int64_t probe(double x, double y, uint64_t& found, uint64_t* size = nullptr) {
    const SelectionPoint p{x, y};
    return xsw_get_link_info_point(handle, 1, &p, nullptr, &found, size);
  }
  int64_t fill(double x, double y, _LinkInfo* record, uint64_t found = 1) {
    const SelectionPoint p{x, y};
    return xsw_get_link_info_point(handle, 1, &p, record, &found, nullptr);
  }
};

struct ReachCase {
  double scale;
  int16_t dx, dy;
  bool found;
};

TEST_F(BindingLinks, TheScanReachesFifteenPointsOrThirtyOnADoubledScreen) {
  const ReachCase cases[] = {
      {1, 15, 0, true},  {1, 16, 0, false}, {1, 0, -17, false}, {1, -15, 15, true}, {1, -17, 0, false},
      {2, 30, 0, true},  {2, 31, 0, false}, {2, 0, -30, true},  {2, 26, 26, true},  {2, 0, 32, false},
  };
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.dx << ", " << c.dy);
    platform::Screen::setBackingScaleFactorOverride(c.scale);
    // As wide as the step, so that the probes meet it wherever it starts.
    const int16_t side = int16_t(2 * c.scale);
    engine.links = {{int16_t(100 + c.dx), int16_t(100 + c.dy), side, side, 2, u"", 0, {}}};
    uint64_t found = 7;
    ASSERT_EQ(probe(100, 100, found), 0);
    EXPECT_EQ(found, c.found ? 1u : 0u);
  }
}

TEST_F(BindingLinks, ProbesStepOverTheSquareAndStayOnThePage) {
  uint64_t found = 7;
  ASSERT_EQ(probe(100, 100, found), 0);
  EXPECT_EQ(found, 0u);
  ASSERT_EQ(engine.probes.size(), 16u * 16u);
  EXPECT_EQ(engine.probes.front(), std::make_pair(int16_t(85), int16_t(85)));
  EXPECT_EQ(engine.probes[1], std::make_pair(int16_t(87), int16_t(85)));
  EXPECT_EQ(engine.probes.back(), std::make_pair(int16_t(115), int16_t(115)));

  // At a corner only the part on the page: 0..5 by 2 in x, 190..199 in y.
  engine.probes.clear();
  ASSERT_EQ(probe(-10, 205, found), 0);
  ASSERT_EQ(engine.probes.size(), 3u * 5u);
  for (const auto& [x, y] : engine.probes) {
    EXPECT_TRUE(x >= 0 && x <= 5) << x;
    EXPECT_TRUE(y >= 190 && y <= 199) << y;
  }

  // A page of size 0 scans nothing and leaves found alone.
  binding().layout().setPageSize(1, 0, 0);
  engine.probes.clear();
  found = 7;
  ASSERT_EQ(probe(0, 0, found), 0);
  EXPECT_EQ(found, 7u);
  EXPECT_TRUE(engine.probes.empty());
}

TEST_F(BindingLinks, TheThreeKindsAreReadIntoTheRecord) {
  std::u16string longAddress(1500, u'w');
  engine.links = {{20, 20, 4, 4, 1, u"https://example.org/a", 0, {}},
                  {60, 60, 4, 4, 2, u"", 3, {}},
                  {100, 100, 4, 4, 3, u"", 0, {1, 2, 3, 4, 5}},
                  {140, 140, 4, 4, 1, longAddress, 0, {}}};
  auto record = blank();
  ASSERT_EQ(fill(20, 20, record.get()), 0);
  EXPECT_EQ(record->type, 1);
  EXPECT_EQ(std::u32string(record->text), U"https://example.org/a");
  EXPECT_EQ(record->shortText[0], 0u);
  EXPECT_EQ(record->longText[0], 0u);

  // The jump names page 3's start (flow 1, offset 150); the page shown stays.
  engine.currentPage = 1;
  record = blank();
  ASSERT_EQ(fill(60, 60, record.get()), 0);
  EXPECT_EQ(record->type, 2);
  EXPECT_EQ(std::u32string(record->text), U"0000002200000096");
  EXPECT_EQ(engine.currentPage, 1u);

  uint64_t found = 0, size = 0;
  ASSERT_EQ(probe(100, 100, found, &size), 0);
  EXPECT_EQ(found, 1u);
  EXPECT_EQ(size, 5u);
  std::vector<uint8_t> image(size);
  record = blank();
  record->image = image.data();
  ASSERT_EQ(fill(100, 100, record.get()), 0);
  EXPECT_EQ(record->type, 3);
  EXPECT_EQ(record->imageSize, 5u);
  EXPECT_EQ(image, (std::vector<uint8_t>{1, 2, 3, 4, 5}));

  record = blank();
  ASSERT_EQ(fill(140, 140, record.get()), 0);
  EXPECT_EQ(std::u32string(record->text), std::u32string(1024, U'w'));

  // Nowhere near a link: type 0 and the further texts still emptied.
  record = blank();
  record->type = 9;
  ASSERT_EQ(fill(180, 20, record.get()), 0);
  EXPECT_EQ(record->type, 0);
  EXPECT_EQ(record->shortText[0], 0u);
}

TEST_F(BindingLinks, FailuresAreReportedAfterTheRecordsAreBack) {
  engine.links = {{20, 20, 4, 4, 2, u"", 3, {}}};
  auto record = blank();
  EXPECT_EQ(fill(20, 20, record.get(), 0), kXswBadArgument);  // no probe found it
  EXPECT_EQ(engine.outstandingRecords(), 0u);
  const SelectionPoint p{20, 20};
  uint64_t found = 0;
  EXPECT_EQ(xsw_get_link_info_point(handle, 3, &p, nullptr, &found, nullptr), kXswBadArgument);
  EXPECT_EQ(xsw_get_link_info_point(handle, 1, &p, nullptr, nullptr, nullptr), kXswBadArgument);
  engine.failCommand(CMD_POINT_INFO, -4);
  EXPECT_EQ(probe(20, 20, found), 12010004);
  EXPECT_EQ(engine.outstandingRecords(), 0u);
  engine.failures.clear();
  engine.failCommand(CMD_POINT_ACT, -3);
  EXPECT_EQ(fill(20, 20, record.get()), 12010003);
  EXPECT_EQ(engine.outstandingRecords(), 0u);
}

TEST_F(BindingLinks, RangeRectanglesFitTheirRoom) {
  // Page 3 holds offsets 150..299 of flow 1: three line boxes.
  engine.currentPage = 3;
  uint64_t count = 0;
  ASSERT_EQ(xsw_get_range_rectangle(handle, 1, 1, 150, 299, nullptr, &count), 0);
  EXPECT_EQ(count, 3u);
  SelectionRect rects[3];
  count = 2;
  ASSERT_EQ(xsw_get_range_rectangle(handle, 1, 1, 150, 299, rects, &count), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(rects[1].x, 30);
  EXPECT_EQ(rects[1].width, 16);
  EXPECT_EQ(rects[1].height, 150);
  count = 3;
  ASSERT_EQ(xsw_get_range_rectangle(handle, 2, 1, 150, 299, rects, &count), 0);
  EXPECT_DOUBLE_EQ(rects[2].x, 50.0 / 200);
  EXPECT_EQ(xsw_get_range_rectangle(handle, 3, 1, 150, 299, rects, &count), kXswBadArgument);
  EXPECT_EQ(xsw_get_range_rectangle(handle, 1, 1, 150, 299, rects, nullptr), kXswBadArgument);
  EXPECT_EQ(engine.outstandingRecords(), 0u);
}

TEST_F(BindingLinks, SelectionRequestsCheckTheirArguments) {
  const SelectionPoint a{0, 5}, b{0, 30};
  uint64_t count = 0, length = 0;
  ASSERT_EQ(xsw_get_select_char_rectangle(handle, 1, &a, &b, nullptr, &count), 0);
  ASSERT_GT(count, 0u);
  std::vector<SelectionRect> rects(count);
  ASSERT_EQ(xsw_get_select_char_rectangle(handle, 1, &a, &b, rects.data(), &count), 0);
  ASSERT_EQ(xsw_get_select_char_rect_without_text(handle, 1, rects.data(), count, &length), 0);
  EXPECT_GT(length, 0u);
  EXPECT_EQ(xsw_get_select_char_rect_without_text(handle, 1, nullptr, count, &length), kXswBadArgument);
  EXPECT_EQ(xsw_get_select_char_rect(handle, 1, rects.data(), count, nullptr, nullptr), kXswBadArgument);
}

}  // namespace
}  // namespace standin
