#include <gtest/gtest.h>

#include <cmath>

#include "engine/zkengine.h"
#include "engine/zkhost.h"
#include "renderer/host/RenderHost.h"
#include "renderer/binding/LayoutSettings.h"
#include "tests/renderer/support/MarkerFixture.h"

namespace standin {
namespace {

using Geometry = MarkerFixture;

// The member is read as 16-bit units and its length comes from pointTextLength, so no terminator
// is relied on.
std::u16string pointText(const ReqPoint* p) {
  std::u16string out;
  for (size_t i = 0; i < pointTextLength(*p); ++i) out.push_back(char16_t(static_cast<const uint16_t*>(p->member)[i]));
  return out;
}

TEST_F(Geometry, ConvertsPointsInBothModes) {
  int16_t x = 0, y = 0;
  // Fractions of a pixel are dropped, not rounded: 30.9 becomes 30.
  geometry->toEngine(1, {12.7, 30.9}, x, y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 30);
  // The height comes before the width here, as the next check confirms. In mode 2, x 0.5 of 800 is
  // then 400 and y 0.25 of 1000 is 250.
  binding().setViewSize(1, 1000, 800);
  ASSERT_EQ(binding().settings->pageWidth, 800u);
  geometry->toEngine(2, {0.5, 0.25}, x, y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 250);
  // The values on either side of the two valid modes; both must throw, so reaching the line after
  // the call is a failure.
  for (uint16_t mode : {0, 3}) {
    try {
      geometry->toEngine(mode, {1, 1}, x, y);
      ADD_FAILURE() << mode;
    } catch (const XmdfException& e) {
      EXPECT_EQ(e.number, kXswBadArgument);
    }
  }
}

TEST_F(Geometry, AShortDragSelectsOnceForward) {
  ReqPoint *start = nullptr, *end = nullptr;
  geometry->rangeFromPoints(1, {3, 10}, {4, 12}, &start, &end, 5);
  ParamRecord<ReqPoint> a(binding(), start), b(binding(), end);
  ASSERT_TRUE(start && end);
  EXPECT_EQ(start->y, 10);
  EXPECT_EQ(end->y, 12);
  // Both ends belong to the range: y 10 to 12 gives three characters.
  EXPECT_EQ(pointText(end), u"klm");
  // One mode change means one selection was made; the reverse direction was not tried as well.
  EXPECT_EQ(count(CMD_VIEWER_MODE_SET), 1u);
  EXPECT_EQ((engine.viewerModes.back()), (std::pair<uintptr_t, uintptr_t>{1, 20000}));
  EXPECT_FALSE(engine.selecting);

  // Points far off the page or not numbers at all select without harm.
  for (SelectionPoint far : {SelectionPoint{1e300, -1e300}, SelectionPoint{std::nan(""), 3}}) {
    ReqPoint *s = nullptr, *e = nullptr;
    // Points are passed to the engine as int16_t, and converting 1e300 or NaN straight to an
    // integer is undefined in C++. What gets selected is left open here; the call just has to
    // return and its records be released.
    geometry->rangeFromPoints(1, {3, 10}, far, &s, &e, 5);
    ParamRecord<ReqPoint> gs(binding(), s), ge(binding(), e);
  }
}

// The stand-in's selections by direction: (forward text, reverse text)
// lengths; a length 0 selects nothing.
struct ChoiceCase {
  uint32_t forward, reverse;
  bool inside;  // every point on the page
  int expected;  // 0 none, 1 forward, 2 reverse
};

TEST_F(Geometry, ChoosesTheForwardOrTheReversePair) {
  binding().setViewSize(1, 100, 100);
  const ChoiceCase cases[] = {
      {5, 1, true, 1}, {1, 1, true, 1}, {1, 5, true, 2}, {0, 3, true, 2},
      {0, 0, true, 0}, {1, 0, true, 0}, {0, 0, false, 1},
  };
  for (const ChoiceCase& c : cases) {
    engine.selectRange = [&](int16_t, int16_t fromY, int16_t, int16_t toY) {
      const uint32_t n = fromY < toY ? c.forward : c.reverse;
      return std::array<uint32_t, 3>{0, 10, 10 + n - 1};
    };
    // On a page 100 wide, x 160 puts b outside. That alone turns the outcome of two empty
    // selections from no range into the forward pair.
    const SelectionPoint a{10, 10}, b{c.inside ? 60.0 : 160.0, 50};
    ReqPoint *start = nullptr, *end = nullptr;
    geometry->rangeFromPoints(1, a, b, &start, &end, 5);
    ParamRecord<ReqPoint> s(binding(), start), e(binding(), end);
    SCOPED_TRACE(c.forward * 10 + c.reverse);
    // Equal lengths go to the forward pair, and a longer reverse selection wins. One forward
    // character with nothing in reverse counts as no selection, so both pointers stay null.
    if (c.expected == 0) {
      EXPECT_FALSE(start || end);
      continue;
    }
    ASSERT_TRUE(start && end);
    // Choosing the reverse pair swaps the points: the start is then the one at y 50 and the end
    // the one at y 10.
    EXPECT_EQ(start->y, c.expected == 1 ? 10 : 50);
    EXPECT_EQ(end->y, c.expected == 1 ? 50 : 10);
  }
}

// Snaps to the page's first or last character: which end moves depends on
// the writing direction and on where the points lie.
struct SnapCase {
  uint16_t mode, direction;
  SelectionPoint a, b;
  SelectionSnaps snaps;
  bool toPageStart, toPageEnd;  // the range reaches the page's first / last character
  // Read just for an end that does not snap; the table puts 0 where the page's own end is compared
  // instead.
  uint32_t from, to;            // otherwise its offsets
};

TEST_F(Geometry, SnapsReachThePageEnds) {
  binding().setViewSize(1, 1000, 800);
  // With points at 20 and 40 in direction 2, snaps {1, 0} give page start to 20 and {0, 1} give 20
  // to page end, so the end at 40 is the one replaced. In direction 1 with x falling from 10 to 0,
  // {1, 0} gives page start to 40 instead. {2, 2} moves neither end. The mode 2 row names the same
  // places, 0.02 of 1000 being 20.
  const SnapCase cases[] = {
      {1, 2, {0, 20}, {0, 40}, {1, 0}, true, false, 0, 20},
      {1, 2, {0, 20}, {0, 40}, {0, 1}, false, true, 20, 0},
      {1, 2, {0, 20}, {0, 40}, {1, 1}, true, true, 0, 0},
      {1, 2, {0, 20}, {0, 40}, {2, 2}, false, false, 20, 40},
      {1, 1, {10, 20}, {0, 40}, {1, 0}, true, false, 0, 40},
      {1, 1, {10, 20}, {0, 40}, {0, 1}, false, true, 20, 0},
      {2, 2, {0, 0.02}, {0, 0.04}, {0, 1}, false, true, 20, 0},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(int(&c - cases));
    binding().settings->direction = c.direction;
    const auto& page = engine.pages[engine.currentPage];
    ReqPoint *start = nullptr, *end = nullptr;
    geometry->rangeFromPoints(c.mode, c.a, c.b, &start, &end, 5, c.snaps);
    ParamRecord<ReqPoint> s(binding(), start), e(binding(), end);
    ASSERT_TRUE(end && end->geometry);
    // The end point's geometry carries the whole range, so both limits are read from it.
    EXPECT_EQ(uint32_t(end->geometry->start), c.toPageStart ? page.start : c.from);
    EXPECT_EQ(uint32_t(end->geometry->end), c.toPageEnd ? page.end : c.to);
    // One record for each point still held by s and e. A record left over from an earlier turn of
    // the loop would raise the count.
    EXPECT_EQ(engine.outstandingRecords(), 0u + (start != nullptr) + (end != nullptr));
  }
}

TEST_F(Geometry, RectanglesOfADragInBothKindsAndModes) {
  binding().setViewSize(1, 1000, 800);
  // Offsets 10 to 70 are 61 characters, both ends included, hence two boxes and the height of 61
  // below.
  const SelectionPoint a{0, 10}, b{0, 70};  // the stand-in draws a box per 50 characters
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    // With no array the call just counts, and the value passed in is overwritten.
    uint64_t count = 99;
    geometry->rectsFromPoints(1, &a, &b, nullptr, &count, kind);
    EXPECT_EQ(count, 2u);
    SelectionRect rects[3];
    // With an array, count is its capacity going in and the number of rectangles written coming
    // out, so room for one yields one of the two.
    count = 1;
    geometry->rectsFromPoints(1, &a, &b, rects, &count, kind);
    EXPECT_EQ(count, 1u);
    count = 3;
    // Half a pixel is added (10.5 and 70.5 on a page 1000 high), so that truncation lands on 10
    // and 70 whatever the floating-point error.
    const SelectionPoint a2{0, 0.0105}, b2{0, 0.0705};
    geometry->rectsFromPoints(2, &a2, &b2, rects, &count, kind);
    ASSERT_EQ(count, 2u);
    EXPECT_DOUBLE_EQ(rects[1].x, 30.0 / 800);
    EXPECT_DOUBLE_EQ(rects[1].y, 10.0 / 1000);
    // Boxes come as x, y, width, height; rectangles go as x, y, height, width.
    EXPECT_DOUBLE_EQ(rects[1].height, 61.0 / 1000);
    EXPECT_DOUBLE_EQ(rects[1].width, 16.0 / 800);
    EXPECT_EQ(engine.outstandingRecords(), 0u);
  }
  uint64_t count = 0;
  EXPECT_THROW(geometry->rectsFromPoints(3, &a, &b, nullptr, &count, 2), XmdfException);
  EXPECT_THROW(geometry->rectsFromPoints(1, &a, &b, nullptr, nullptr, 2), XmdfException);
  // Content of another kind is not an error: the count is set to 0 and nothing is thrown.
  engine.contentKind = 2;
  count = 5;
  geometry->rectsFromPoints(1, &a, &b, nullptr, &count, 2);
  EXPECT_EQ(count, 0u);
}

// The engine paints the selection on the release and takes it away when the
// mode is left; the rectangles are all that is asked for, so the page
// bitmap keeps the page shown.
TEST_F(Geometry, ADragPaintsNothingIntoThePageBitmap) {
  layOut();
  engine.drawSwitch = 255;  // the stand-in paints on the release now
  const std::vector<uint8_t> shown = markShownPage();
  ASSERT_FALSE(shown.empty());
  std::vector<uint8_t> after;
  const SelectionPoint a{0, 2}, b{0, 9};
  uint64_t count = 0;
  geometry->rectsFromPoints(1, &a, &b, nullptr, &count, 1);
  EXPECT_GT(count, 0u);
  // Without this the comparison below could pass merely because nothing had been painted.
  EXPECT_FALSE(engine.drawn.empty()) << "the stand-in was asked to paint nothing";
  ASSERT_EQ(binding().host->copyPage(after, false, 0, 0, 0), 0);
  EXPECT_EQ(after, shown);
}

TEST_F(Geometry, TextOfRectanglesFitsItsBufferOrThrows) {
  const uint32_t base = engine.pages[engine.currentPage].start;
  // Corners one pixel inside: offsets 11 to 20 of the page.
  const SelectionRect rects[] = {{0, 10, 2, 2}, {0, 15, 1, 1}, {0, 19, 2, 2}};
  // Ten characters: the range runs from inside the first rectangle to inside the last (19 + 2 - 1
  // = 20), and the middle one does not alter it.
  std::u32string expected;
  for (uint32_t o = base + 11; o <= base + 20; ++o) expected.push_back(char32_t(Engine::charAt(o)));
  uint64_t length = 0;
  // A null buffer asks for the length, which leaves out the NUL; a buffer therefore needs at least
  // one more element than this answer.
  geometry->textFromRects(1, {}, rects, 3, nullptr, &length);
  EXPECT_EQ(length, expected.size());
  char32_t small[3] = {};
  length = 3;
  EXPECT_THROW(geometry->textFromRects(1, {}, rects, 3, small, &length), XmdfException);
  char32_t text[16] = {};
  length = expected.size();  // no room for the NUL
  EXPECT_THROW(geometry->textFromRects(1, {}, rects, 3, text, &length), XmdfException);
  length = 16;
  geometry->textFromRects(1, {}, rects, 3, text, &length);
  EXPECT_EQ(std::u32string(text), expected);
  EXPECT_EQ(length, expected.size());
  // An empty list of rectangles is refused even though the buffer is large enough.
  EXPECT_THROW(geometry->textFromRects(1, {}, rects, 0, text, &length), XmdfException);
  EXPECT_EQ(engine.outstandingRecords(), 0u);
}

TEST_F(Geometry, MarkerEndsOnThePageOnly) {
  const Page& page = engine.pages[engine.currentPage];
  auto marker = record({1, page.start + 20, page.start + 30});
  // -1 marks a rectangle that was not written. For a marker beyond the page the call returns
  // normally and leaves its outputs as they were.
  SelectionRect first{-1, -1, -1, -1}, last{-1, -1, -1, -1};
  geometry->markerEnds(marker.get(), 1, &first, &last);
  EXPECT_EQ(first.y, 20);
  EXPECT_EQ(last.y, 30);
  EXPECT_EQ(last.height, 1);
  auto away = record({2, page.end + 1000, page.end + 1010});
  SelectionRect untouched{-1, -1, -1, -1};
  geometry->markerEnds(away.get(), 1, &untouched, &untouched);
  EXPECT_EQ(untouched.y, -1);
  EXPECT_THROW(geometry->markerEnds(marker.get(), 1, nullptr, &last), XmdfException);
  engine.failCommand(CMD_RANGE_END_POINTS, -5);
  EXPECT_THROW(geometry->markerEnds(marker.get(), 1, &first, &last), XmdfException);
  engine.failures.clear();
  EXPECT_TRUE(engine.notes.empty());  // every range made was released
  EXPECT_EQ(engine.outstandingRecords(), 0u);
}

TEST_F(Geometry, NoSelectionOutsideTextContent) {
  // Each pair spoils one condition, the kind in the first and the status in the second, so either
  // alone is enough to prevent a selection.
  for (auto [kind, status] : {std::pair<uint16_t, uint32_t>{2, 1}, {1, 0}}) {
    engine.contentKind = kind;
    engine.contentStatus = status;
    ReqPoint *start = nullptr, *end = nullptr;
    geometry->rangeFromPoints(1, {0, 0}, {0, 30}, &start, &end, 5);
    EXPECT_FALSE(start || end);
  }
  // The refusal comes before the engine is asked to enter its selection mode.
  EXPECT_EQ(count(CMD_VIEWER_MODE_SET), 0u);
}

TEST_F(Geometry, AFailedSelectionStillEndsIt) {
  for (uint16_t failing : {CMD_VIEWER_MODE_SET, CMD_POINT_MOVE, CMD_POINT_ACT}) {
    // Otherwise the previous turn's failure would still strike, and perhaps earlier than the
    // command under test.
    engine.failures.clear();
    engine.failCommand(failing, -7);
    // Clears the log so that the last two commands checked below belong to this attempt.
    engine.sent.clear();
    ReqPoint *start = nullptr, *end = nullptr;
    try {
      geometry->rangeFromPoints(1, {0, 0}, {0, 30}, &start, &end, 5);
      ADD_FAILURE() << failing;
    } catch (const XmdfException& e) {
      EXPECT_EQ(e.code, XmdfException::kEngine);
      // The engine's -7 is reported with its sign removed.
      EXPECT_EQ(e.subCode, 7);
    }
    EXPECT_FALSE(start || end);
    const std::vector<uint16_t> sentCommands = engine.commands();
    // Guards the size() - 2 below, which is unsigned and would wrap on a shorter list.
    ASSERT_GE(sentCommands.size(), 2u);
    EXPECT_EQ(sentCommands[sentCommands.size() - 2], CMD_LEAVE_MODE);
    EXPECT_EQ(sentCommands.back(), CMD_GET_KIND_STATUS);
    EXPECT_EQ(engine.outstandingRecords(), 0u);
  }
  engine.failures.clear();
}

}  // namespace
}  // namespace standin
