#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/zkengine.h"
#include "platform/graphics/Screen.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/MarkerSelection.h"
#include "renderer/binding/MarkerStore.h"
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
  // The count-only forms answer the same count, with or without corrections.
  uint64_t counted = 0;
  ASSERT_EQ(xsw_get_select_char_rectangle_count(handle, 1, &a, &b, &counted), 0);
  EXPECT_EQ(counted, count);
  counted = 0;
  ASSERT_EQ(xsw_get_select_char_rectangle_count_offset_correct(handle, 1, &a, &b, &counted, 0, 0), 0);
  EXPECT_EQ(counted, count);
  EXPECT_EQ(xsw_get_select_char_rectangle_count(handle, 1, &a, &b, nullptr), kXswBadArgument);
  ASSERT_EQ(xsw_get_select_char_rect_without_text(handle, 1, rects.data(), count, &length), 0);
  EXPECT_GT(length, 0u);
  EXPECT_EQ(xsw_get_select_char_rect_without_text(handle, 1, nullptr, count, &length), kXswBadArgument);
  EXPECT_EQ(xsw_get_select_char_rect(handle, 1, rects.data(), count, nullptr, nullptr), kXswBadArgument);
}

}  // namespace
}  // namespace standin

namespace standin {
namespace {

// A vertical book bound on the right: pages 1 (right, slot 0) and 2 (left,
// slot 1) side by side in a 60 x 40 view.
class SpreadSelection : public OpenBookTest {
 protected:
  void SetUp() override {
    OpenBookTest::SetUp();
    layOut();
    ASSERT_EQ(xsw_set_binding(handle, 1), 0);
    ASSERT_EQ(xsw_zknwrap_move_page(handle, 1, 4, 0, 0), 2);
    ASSERT_EQ(xsw_zknwrap_move_page(handle, 1, 2, 0, 0), 0);
    ASSERT_EQ(xsw_zknwrap_set_right_page_display_region(handle, 30, 0, 30, 40), 0);
    ASSERT_EQ(xsw_zknwrap_set_left_page_display_region(handle, 0, 0, 30, 40), 0);
  }
  std::vector<SelectionRect> drag(int64_t sx, int64_t sy, int64_t ex, int64_t ey, int64_t m = 1,
                                  int64_t expect = 0) {
    SelectionRect* list = nullptr;
    uint64_t count = 0;
    EXPECT_EQ(xsw_zknwrap_get_select_rectangle_info(handle, sx, sy, ex, ey, m, &list, &count), expect);
    std::vector<SelectionRect> out(list, list + (list ? count : 0));
    xsw_zknwrap_delete_rectangle_info(&list);
    EXPECT_EQ(list, nullptr);
    return out;
  }
  static bool onRightPage(const SelectionRect& r) { return r.x >= 30; }
  // A drag from the right page to the left one, then again with marker data.
  uint16_t dragAcross() {
    SelectionRect* list = nullptr;
    uint64_t count = 0;
    EXPECT_EQ(xsw_zknwrap_get_select_rectangle_info(handle, 40, 5, 10, 20, 1, &list, &count), 0);
    xsw_zknwrap_delete_rectangle_info(&list);
    uint16_t flags = 0;
    EXPECT_EQ(xsw_zknwrap_make_marker_use_latest_select_rectangle(handle, &flags), 0);
    return flags;
  }
};

TEST_F(SpreadSelection, ADragAcrossTheSpreadGivesTheRightPageThenTheLeft) {
  const std::vector<SelectionRect> rects = drag(40, 5, 10, 20);
  const size_t right = binding().slots[0].rectList.size(), left = binding().slots[1].rectList.size();
  ASSERT_GT(right, 0u);
  ASSERT_GT(left, 0u);
  ASSERT_EQ(rects.size(), right + left);
  for (size_t i = 0; i < rects.size(); ++i) EXPECT_EQ(onRightPage(rects[i]), i < right) << i;
  // The right page's part runs from the start point to its bottom-left
  // corner, the left page's from its top-right corner to the end point.
  const int64_t rightPoints[4] = {40, 5, -1, -1}, leftPoints[4] = {-1, -1, 10, 20};
  EXPECT_TRUE(std::equal(rightPoints, rightPoints + 4, binding().slots[0].rectPoints));
  EXPECT_TRUE(std::equal(leftPoints, leftPoints + 4, binding().slots[1].rectPoints));
  EXPECT_EQ(rects[right].y, 0);  // the left page from its top

  // A small move of the end asks the engine nothing and gives the same list.
  engine.sent.clear();
  const std::vector<SelectionRect> again = drag(40, 5, 14, 24, 1);
  EXPECT_TRUE(engine.sent.empty());
  ASSERT_EQ(again.size(), rects.size());
  for (size_t i = 0; i < rects.size(); ++i) EXPECT_EQ(again[i].y, rects[i].y);
  // Past 8 x magnification it is computed again, the right page's part
  // from the cache.
  const std::vector<SelectionRect> further = drag(40, 5, 10, 32, 1);
  EXPECT_EQ(further.size(), right + binding().slots[1].rectList.size());
}

// A spread whose shown page the engine no longer finds: a turn, which
// starts from that page, fails; a move to the start or to a place, which
// needs no page shown, still shows its spread.
TEST_F(SpreadSelection, AShownPageThatCannotBeFoundStopsOnlyTheTurns) {
  const uint64_t second = xsw_zknwrap_get_book_mark(handle, 1);
  ASSERT_NE(second, 0u);
  binding().currentPosition = U"0000007F00000000FFFFFFFFFFFFFFFF";
  EXPECT_LT(xsw_zknwrap_move_page(handle, 1, 2, 0, 0), 0) << "a turn from a page that is not found";
  binding().currentPosition = U"0000007F00000000FFFFFFFFFFFFFFFF";
  EXPECT_GE(xsw_zknwrap_move_page(handle, 1, 4, 0, 0), 0) << "to the first spread";
  EXPECT_FALSE(binding().slots[1].blank && binding().slots[0].blank);
  binding().currentPosition = U"0000007F00000000FFFFFFFFFFFFFFFF";
  EXPECT_GE(xsw_zknwrap_move_page(handle, 1, 7, 0, second), 0) << "to a place";
}

TEST_F(SpreadSelection, BackwardDragsAndOnePageDrags) {
  // From the left page back to the right one: the right page's part runs
  // from the end point to its corner and comes first.
  const std::vector<SelectionRect> back = drag(10, 20, 40, 5);
  ASSERT_FALSE(back.empty());
  EXPECT_TRUE(onRightPage(back.front()));
  EXPECT_FALSE(onRightPage(back.back()));
  const int64_t rightPoints[4] = {40, 5, -1, -1}, leftPoints[4] = {-1, -1, 10, 20};
  EXPECT_TRUE(std::equal(rightPoints, rightPoints + 4, binding().slots[0].rectPoints));
  EXPECT_TRUE(std::equal(leftPoints, leftPoints + 4, binding().slots[1].rectPoints));

  // Within one page, at magnification 2: engine points doubled, view
  // rectangles halved back onto the page.
  const std::vector<SelectionRect> one = drag(5, 2, 5, 12, 2);
  ASSERT_FALSE(one.empty());
  for (const SelectionRect& r : one) EXPECT_FALSE(onRightPage(r));
  EXPECT_EQ(one.front().y, 2);
  EXPECT_TRUE(binding().slots[0].rectList.empty());

  drag(5, 2, 5, 12, 0, -2);
  drag(5, 2, 80, 12, 1, -4);
  EXPECT_EQ(xsw_zknwrap_get_select_rectangle_info(handle, 5, 2, 5, 12, 1, nullptr, nullptr), -2);
  ASSERT_EQ(xsw_zknwrap_set_paging_mode(handle, 0), 0);
  drag(5, 2, 5, 12, 1, -9);
}

TEST_F(SpreadSelection, LinksOnEitherPageAreHeldByTheirSlot) {
  engine.links = {{8, 8, 4, 4, 3, u"", 0, {4, 5, 6}}};
  _LinkInfo* link = nullptr;
  // The right page at magnification 2: view (34, 4) is engine (8, 8).
  ASSERT_EQ(xsw_zknwrap_get_link_info(handle, 34, 4, 2, &link), 0);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link, binding().slots[0].linkInfo.get());
  EXPECT_EQ(link->type, 3);
  ASSERT_EQ(link->imageSize, 3u);
  EXPECT_EQ(std::vector<uint8_t>(link->image, link->image + 3), (std::vector<uint8_t>{4, 5, 6}));
  EXPECT_EQ(engine.currentPage, 1u);
  // Nothing near the point on the left page: 0 and no link.
  ASSERT_EQ(xsw_zknwrap_get_link_info(handle, 28, 38, 1, &link), 0);
  EXPECT_EQ(link, nullptr);
  EXPECT_EQ(engine.currentPage, 2u);
  EXPECT_EQ(xsw_zknwrap_get_link_info(handle, 80, 4, 1, &link), -4);
  EXPECT_EQ(xsw_zknwrap_get_link_info(handle, 34, 4, 1, nullptr), -2);
}

}  // namespace
}  // namespace standin

namespace standin {
namespace {

// Pages 1 and 2 both in flow 0.
class SpreadMarkerData : public SpreadSelection {
 protected:
  void prepare() override { engine.makeFlatBook(6); }
};

// In the toy book pages 1 and 2 are in different flows: each part is
// applied on its own page and the text is the last part's.
TEST_F(SpreadSelection, PartsInTwoFlowsAreNotJoined) {
  dragAcross();
  const char32_t* text = nullptr;
  ASSERT_EQ(xsw_zknwrap_get_string_use_latest_select_rectangle(handle, &text), 0);
  ASSERT_TRUE(binding().slots[1].selectionItem);
  EXPECT_EQ(std::u32string(text), std::u32string(binding().slots[1].selectionItem->Comment));
  EXPECT_FALSE(std::u32string(text).empty());
}

TEST_F(SpreadMarkerData, TheLatestSelectionGivesFlagsAndTheJoinedText) {
  EXPECT_EQ(dragAcross(), MarkerSelection::kNothingAround);
  EXPECT_TRUE(binding().slots[0].rectList.empty());
  ASSERT_TRUE(binding().slots[0].selectionItem && binding().slots[1].selectionItem);
  const std::u32string right(binding().slots[0].selectionItem->Comment);
  const std::u32string left(binding().slots[1].selectionItem->Comment);
  ASSERT_FALSE(right.empty());
  ASSERT_FALSE(left.empty());
  const char32_t* text = nullptr;
  ASSERT_EQ(xsw_zknwrap_get_string_use_latest_select_rectangle(handle, &text), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u32string(text), right + left);
  EXPECT_TRUE(binding().markerStore->markers().empty());  // nothing stored
  EXPECT_EQ(xsw_zknwrap_get_string_use_latest_select_rectangle(handle, nullptr), -2);
}

}  // namespace
}  // namespace standin

namespace standin {
namespace {

class SpreadMarkerModes : public SpreadMarkerData {
 protected:
  void storeMarker(uint32_t start, uint32_t end) {
    _MarkerInfo record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    zkbinding::copyTextField(record.UniqueKey, _MarkerInfo::kKeyChars, zkbinding::formatUniqueKey(1));
    zkbinding::copyTextField(record.StartPos, _MarkerInfo::kPosChars, zkbinding::formatMarkerKey({0, start}));
    zkbinding::copyTextField(record.EndPos, _MarkerInfo::kPosChars, zkbinding::formatMarkerKey({0, end}));
    binding().markerStore->setLists(nullptr, 0, &record, 1);
  }
  std::vector<std::pair<uint32_t, uint32_t>> stored() const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const MarkerItem& m : (*handle)->markerStore->markers()) out.push_back({m.start.offset, m.end.offset});
    return out;
  }
};

TEST_F(SpreadMarkerModes, APlainApplyStoresTheJoinedSelectionAndAJoinTakesTheNeighbour) {
  dragAcross();
  const uint32_t start = 105;
  ASSERT_EQ(xsw_zknwrap_power_on_marker_use_latest_select_rectangle(handle, 0), 0);
  const auto plain = stored();
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].first, start);
  EXPECT_GE(plain[0].second, 200u);  // runs on into the left page

  // A marker ending right before the selection is joined with mode 1.
  storeMarker(90, start - 1);
  dragAcross();
  ASSERT_TRUE(binding().slots[0].markerBefore);
  ASSERT_EQ(xsw_zknwrap_power_on_marker_use_latest_select_rectangle(handle, 1), 0);
  const auto joined = stored();
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].first, 90u);
  EXPECT_EQ(joined[0].second, plain[0].second);
}

// A stored marker: offsets of flow 0 and its colour word.
struct Span {
  uint32_t start, end;
  int64_t colour = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

std::ostream& operator<<(std::ostream& o, const Span& s) {
  return o << "[" << s.start << ", " << s.end << " colour " << s.colour << "]";
}

class SpreadMarkerEdits : public SpreadMarkerModes {
 protected:
  static constexpr int64_t kNewColour = int64_t(int32_t(0xFF102030u));
  void SetUp() override {
    SpreadMarkerModes::SetUp();
    const uint8_t colour[4] = {0xFF, 0x10, 0x20, 0x30};
    ASSERT_EQ(xsw_set_marker_color(handle, colour), 0);
  }
  void storeMarkers(const std::vector<Span>& spans) {
    std::vector<_MarkerInfo> records(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
      _MarkerInfo& record = records[i];
      std::memset(static_cast<void*>(&record), 0, sizeof record);
      zkbinding::copyTextField(record.UniqueKey, _MarkerInfo::kKeyChars, zkbinding::formatUniqueKey(i + 1));
      zkbinding::copyTextField(record.StartPos, _MarkerInfo::kPosChars,
                               zkbinding::formatMarkerKey({0, spans[i].start}));
      zkbinding::copyTextField(record.EndPos, _MarkerInfo::kPosChars, zkbinding::formatMarkerKey({0, spans[i].end}));
      record.Color = spans[i].colour;
    }
    binding().markerStore->setLists(nullptr, 0, records.data(), records.size());
  }
  std::vector<Span> spans() const {
    std::vector<Span> out;
    for (const MarkerItem& m : (*handle)->markerStore->markers()) out.push_back({m.start.offset, m.end.offset, m.color});
    std::sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    return out;
  }
  std::u32string textOf(uint32_t start, uint32_t end) const {
    std::u32string out;
    for (uint32_t i = start; i <= end; ++i) out.push_back(char32_t(Engine::charAt(i)));
    return out;
  }
};

struct EditCase {
  const char* name;
  uint16_t mode;
  std::vector<Span> before, after;
};

// The selection runs from offset 105 on the right page to 220 on the left.
TEST_F(SpreadMarkerEdits, WideningAndOverwritingAcrossTheSpread) {
  constexpr int64_t c = 0x11, d = 0x22, n = kNewColour;
  const EditCase cases[] = {
      {"widen over one", 8, {{90, 110, c}}, {{90, 220, n}}},
      {"widen over two", 8, {{90, 110, c}, {210, 250, d}}, {{90, 250, n}}},
      {"widen over one inside", 8, {{150, 160, c}}, {{105, 220, n}}},
      {"widen touching at the start", 8, {{80, 105, c}}, {{80, 220, n}}},
      {"widen touching at the end", 8, {{220, 240, c}}, {{105, 240, n}}},
      // Ending right before is a neighbour to join, not a part to widen over.
      {"widen next to one", 8, {{90, 104, c}}, {{90, 104, c}, {105, 220, n}}},
      // The check names the touching marker as the one after: it stays.
      {"widen over an end with a neighbour after", 8, {{210, 220, c}, {221, 250, d}}, {{105, 220, n}, {221, 250, d}}},
      {"overwrite inside one", 4, {{50, 290, c}}, {{50, 104, c}, {105, 220, n}, {221, 290, c}}},
      {"overwrite over an end", 4, {{90, 110, c}}, {{90, 104, c}, {105, 220, n}}},
      {"overwrite over a start", 4, {{210, 250, d}}, {{105, 220, n}, {221, 250, d}}},
      {"overwrite one inside", 4, {{150, 160, c}, {300, 310, d}}, {{105, 220, n}, {300, 310, d}}},
  };
  for (const EditCase& e : cases) {
    SCOPED_TRACE(e.name);
    storeMarkers(e.before);
    dragAcross();
    ASSERT_EQ(xsw_zknwrap_power_on_marker_use_latest_select_rectangle(handle, e.mode), 0);
    EXPECT_EQ(spans(), e.after);
    // The text handed back is the stored marker's.
    const Span made = *std::find_if(e.after.begin(), e.after.end(), [](const Span& s) { return s.colour == n; });
    EXPECT_EQ(binding().selectionText, textOf(made.start, made.end));
    // Every marker made carries the text of its range; untouched ones keep theirs.
    for (const MarkerItem& m : binding().markerStore->markers()) {
      const Span kept{m.start.offset, m.end.offset, m.color};
      if (std::find(e.before.begin(), e.before.end(), kept) == e.before.end()) {
        EXPECT_EQ(m.comment, textOf(m.start.offset, m.end.offset)) << m.start.offset;
      }
    }
  }
  EXPECT_EQ(engine.outstandingRecords(), 0u);
}

TEST_F(SpreadMarkerEdits, AnOverwrittenPartEndsWhereTheEngineShowsItsLastCharacter) {
  storeMarkers({{90, 110, 0x11}});
  dragAcross();
  // The hit test of the part's last box answers the character before it.
  engine.selectRange = [](int16_t, int16_t, int16_t, int16_t y) -> std::array<uint32_t, 3> {
    const uint32_t at = engine.pages[engine.currentPage].start + uint32_t(y);
    return {0, at - 1, at - 1};
  };
  ASSERT_EQ(xsw_zknwrap_power_on_marker_use_latest_select_rectangle(handle, 4), 0);
  EXPECT_EQ(spans(), (std::vector<Span>{{90, 103, 0x11}, {105, 220, kNewColour}}));
  EXPECT_EQ(engine.currentPage, 1u);  // the right page holds the kept end
  EXPECT_EQ(engine.outstandingRecords(), 0u);
}

TEST_F(SpreadMarkerEdits, TheTextAloneChangesNoMarker) {
  storeMarkers({{90, 110, 0x11}});
  dragAcross();
  ASSERT_EQ(binding().applyLatestSelection(8, false), 0);
  EXPECT_EQ(binding().selectionText, textOf(90, 220));
  ASSERT_EQ(binding().applyLatestSelection(4, false), 0);
  EXPECT_EQ(binding().selectionText, textOf(105, 220));
  EXPECT_EQ(spans(), (std::vector<Span>{{90, 110, 0x11}}));
}

TEST_F(SpreadMarkerEdits, AWideningTheEngineRefusesChangesNothing) {
  storeMarkers({{90, 110, 0x11}});
  dragAcross();
  engine.failCommand(CMD_MARKER_ADD, -4);
  EXPECT_EQ(xsw_zknwrap_power_on_marker_use_latest_select_rectangle(handle, 8), -1);
  EXPECT_EQ(spans(), (std::vector<Span>{{90, 110, 0x11}}));
  EXPECT_EQ(engine.outstandingRecords(), 0u);
}

struct SlotCase {
  uint32_t offset, flow;
  int32_t result;
  int from;     // the slot the engine stands on before
  size_t page;  // and the page it stands on afterwards
};

TEST_F(SpreadMarkerEdits, APositionPicksTheShownPageThatHoldsIt) {
  // Right page 100..199 (slot 0), left page 200..299 (slot 1), flow 0.
  const SlotCase cases[] = {
      {150, 0, 0, 1, 1}, {250, 0, 0, 0, 2}, {199, 0, 0, 1, 1}, {200, 0, 0, 0, 2},
      {450, 0, 0, 1, 1},   // past both pages: the flow's first shown page
      {50, 0, -1, 1, 2},   // before both
      {150, 1, -1, 0, 1},  // another flow
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " of flow " << c.flow);
    ASSERT_EQ(binding().syncSlot(c.from), 0);
    EXPECT_EQ(binding().syncSlotForPosition(c.offset, c.flow), c.result);
    EXPECT_EQ(engine.currentPage, c.page);
  }
}

}  // namespace
}  // namespace standin
