/*
 * Checks how a new marker relates to the stored ones: the neighbourhood flags, making a record
 * from two points, storing it, and joining it with markers it touches. The checks may send the
 * engine to other pages to read text, so several tests also confirm that it ends on the page it
 * started from, with its records given back and the shown bitmap unchanged. Offsets are inclusive
 * at both ends, which is what the touching and length cases rest on. The last test goes through
 * the public entry points.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/zkengine.h"
#include "engine/zkhost.h"
#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/XswMarkers.h"
#include "renderer/host/RenderHost.h"
#include "tests/renderer/support/MarkerFixture.h"

namespace standin {
namespace {

// Flow 0 in four pages of 100 offsets; the engine on the second
// (100..199), where a point's y names the offset 100 + y.
class MarkerMaking : public MarkerFixture {
 protected:
  void prepare() override {
    engine.pages = {{0, 0, 99}, {0, 100, 199}, {0, 200, 299}, {0, 300, 399}, {1, 0, 99}};
  }
  void SetUp() override {
    MarkerFixture::SetUp();
    engine.currentPage = 1;
  }
  uint16_t flagsOf(uint32_t start, uint32_t end) {
    uint16_t flags = 0;
    // The leading 0 is the flow; the flags depend on the range and the stored markers alone,
    // without any points.
    selection->checkRange({0, start, end}, &flags);
    return flags;
  }
  static std::u32string text(const char32_t* field) { return std::u32string(field); }
};

struct FlagCase {
  const char* name;
  std::vector<StoredMarker> markers;
  uint32_t start, end;
  uint16_t flags;
};

// 0x02 means that the range's start lies in a marker, 0x04 its end, and a marker wholly within the
// range sets both. 0x08 and 0x10 mark neighbours that touch without a gap: for 120..130 that is an
// end at 119 or a start at 131. One offset further away, 118 or 132, already counts as free and
// gives 0x01.
TEST_F(MarkerMaking, NeighbourhoodFlags) {
  const FlagCase cases[] = {
      {"none stored", {}, 120, 130, 0x01},
      {"starts inside", {{1, 110, 125}}, 120, 130, 0x02},
      {"ends inside", {{1, 125, 140}}, 120, 130, 0x04},
      {"lies inside", {{1, 110, 140}}, 120, 130, 0x06},
      {"covers", {{1, 122, 124}}, 120, 130, 0x06},
      {"touches before", {{1, 100, 119}}, 120, 130, 0x08},
      {"touches after", {{1, 131, 150}}, 120, 130, 0x10},
      {"between two", {{1, 100, 119}, {2, 131, 150}}, 120, 130, 0x18},
      {"a gap of one", {{1, 100, 118}, {2, 132, 150}}, 120, 130, 0x01},
      {"another flow", {}, 120, 130, 0x01},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    store(c.markers);
    EXPECT_EQ(flagsOf(c.start, c.end), c.flags);
    EXPECT_EQ(engine.currentPage, 1u);
  }
}

TEST_F(MarkerMaking, NeighboursComeOutAndFarMarkersAreNotRead) {
  store({{1, 100, 119}, {2, 131, 150}, {3, 350, 360}});
  auto before = record({0, 0, 0}), after = record({0, 0, 0});
  uint16_t flags = 0;
  // Forgets the commands sent so far, so that the counts below belong to this check alone.
  engine.sent.clear();
  selection->checkRange({0, 120, 130}, &flags, before.get(), after.get());
  EXPECT_EQ(flags, 0x18);
  EXPECT_EQ(text(before->UniqueKey), U"00000001");
  EXPECT_EQ(text(after->UniqueKey), U"00000002");
  // Each neighbour: the gap and the joined text on its touching side, and
  // neither jump nor read for the reversed gap on the other; nothing for
  // the marker beyond the next page.
  EXPECT_EQ(count(CMD_MARKER_ADD), 4u);
  EXPECT_EQ(count(CMD_MARKER_REMOVE), 4u);
  // One jump to each neighbour's touching end, two back to the page.
  EXPECT_EQ(count(CMD_KIND_ITEM_GET_160), 4u);
}

// The neighbourhood check goes to other pages and back: none of them is
// drawn, so the page bitmap keeps the page shown.
TEST_F(MarkerMaking, TheNeighbourhoodCheckPaintsNothingIntoThePageBitmap) {
  layOut();
  engine.currentPage = 1;
  store({{1, 100, 119}, {2, 131, 150}});
  engine.drawSwitch = 255;  // the stand-in paints every page it goes to
  const std::vector<uint8_t> shown = markShownPage();
  ASSERT_FALSE(shown.empty());
  std::vector<uint8_t> after;
  EXPECT_EQ(flagsOf(120, 130), 0x18);
  // Without this the comparison below would pass even if no page had been painted at all.
  EXPECT_FALSE(engine.drawn.empty()) << "the stand-in was asked to paint nothing";
  EXPECT_EQ(engine.currentPage, 1u);
  ASSERT_EQ(binding().host->copyPage(after, false, 0, 0, 0), 0);
  EXPECT_EQ(after, shown);
}

TEST_F(MarkerMaking, TheJoinedTextMayHold19998Characters) {
  // Wide pages allow a joined text near the limit with only a few page changes.
  engine.pages = {{0, 0, 9999}, {0, 10000, 19999}, {0, 20000, 29999}};
  engine.currentPage = 1;
  store({{1, 0, 9999}});
  // 0..19997 is 19998 characters and still fits. One more and the marker is no longer reported as
  // a neighbour, although it touches the range.
  EXPECT_EQ(flagsOf(10000, 19997), 0x08);
  EXPECT_EQ(flagsOf(10000, 19998), 0x01);
}

TEST_F(MarkerMaking, TheEngineGoesBackAlsoAfterAFailure) {
  store({{1, 100, 119}});
  engine.failCommand(CMD_MARKER_ADD, -4);
  try {
    flagsOf(120, 130);
    ADD_FAILURE();
  } catch (const XmdfException& e) {
    // The engine's -4 arrives without its sign.
    EXPECT_EQ(e.subCode, 4);
  }
  engine.failures.clear();
  EXPECT_EQ(engine.currentPage, 1u);
  EXPECT_EQ(engine.outstandingRecords(), 0u);
}

TEST_F(MarkerMaking, MakesARecordOfADrag) {
  auto out = record({9, 1, 2});
  const SelectionPoint a{5, 20}, b{5, 24};
  selection->makeRecord(1, &a, &b, out.get());
  // Positions are 16 hexadecimal digits with the offset at the end: 120 is 0x78, 124 is 0x7C.
  EXPECT_EQ(text(out->StartPos), U"0000000000000078");
  EXPECT_EQ(text(out->EndPos), U"000000000000007C");
  // Both end offsets belong to the marker, so 120..124 is five characters.
  EXPECT_EQ(text(out->Comment), U"qrstu");
  EXPECT_EQ(text(out->UniqueKey), U"00000009");  // untouched

  engine.contentKind = 2;  // no text to select: the record is cleared
  selection->makeRecord(1, &a, &b, out.get());
  // Unlike a successful call, which keeps the number, this one empties the whole record, so a
  // caller cannot reuse a number left in it.
  EXPECT_EQ(out->UniqueKey[0], 0u);
  EXPECT_EQ(out->Color, 0);
  uint16_t flags = 0;
  selection->checkAround(1, &a, &b, &flags);
  // 0x20 comes on top of 0x01, the flag for no neighbour.
  EXPECT_EQ(flags, 0x21);
  EXPECT_THROW(selection->makeRecord(1, &a, nullptr, out.get()), XmdfException);
}

TEST_F(MarkerMaking, StoresANewMarkerUnlessItOverlaps) {
  const uint8_t colour[4] = {0xF0, 0x11, 0x22, 0x33};  // alpha first
  binding().setMarkerColor(colour);
  store({{1, 150, 160}});
  EXPECT_FALSE(selection->makeMarker(1, {0, 45}, {0, 55}));  // 145..155
  ASSERT_TRUE(selection->makeMarker(1, {0, 20}, {0, 24}));   // 120..124
  // The new marker takes the next number, 2, but the list is in order of position, so it comes
  // first.
  ASSERT_EQ(stored(), (std::vector<StoredMarker>{{2, 120, 124}, {1, 150, 160}}));
  const MarkerItem& made = binding().markerStore->markers()[0];
  // With an alpha of 0xF0 the top bit is set. The colour goes through a signed 32-bit value, so
  // the stored 64-bit number is negative.
  EXPECT_EQ(made.color, int64_t(int32_t(0xF0112233u)));
  EXPECT_EQ(made.comment, U"qrstu");
  const std::string date(made.inputDate.begin(), made.inputDate.end());
  const std::string form = "dddd/dd/dd dd:dd:dd";
  ASSERT_EQ(date.size(), form.size()) << date;
  // Only the form is compared, digits and separators, since the time itself differs from run to
  // run.
  for (size_t i = 0; i < form.size(); ++i)
    EXPECT_TRUE(form[i] == 'd' ? date[i] >= '0' && date[i] <= '9' : date[i] == form[i]) << date;
}

TEST_F(MarkerMaking, ConnectsWithTheNeighboursItTouches) {
  // The binding takes alpha, red, green, blue; markers get 0xAARRGGBB.
  const uint8_t colour[4] = {1, 2, 3, 4};
  binding().setMarkerColor(colour);
  struct Case {
    uint16_t type;
    std::vector<StoredMarker> after;
  } cases[] = {
      {1, {{1, 100, 130}, {2, 131, 150}}},
      {2, {{1, 100, 119}, {2, 120, 150}}},
      {3, {{2, 100, 150}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    store({{1, 100, 119}, {2, 131, 150}});
    EXPECT_EQ(selection->connectMarker(1, {0, 20}, {0, 30}, c.type), 1);
    EXPECT_EQ(stored(), c.after);
    EXPECT_EQ(engine.currentPage, 1u);
    // Picks out the joined markers: the untouched ones span 19 offsets, the joined ones 30 or 50.
    for (const MarkerItem& m : binding().markerStore->markers())
      if (m.end.offset - m.start.offset > 20) {
        EXPECT_EQ(m.color, 0x01020304);
        EXPECT_EQ(m.comment.size(), m.end.offset - m.start.offset + 1);
      }
  }
  store({{1, 100, 118}});
  // Offset 119 is free between the marker and the range, so there is nothing to join: the result
  // is 2 and the new range is not stored either.
  EXPECT_EQ(selection->connectMarker(1, {0, 20}, {0, 30}, 3), 2);
  EXPECT_EQ(stored(), (std::vector<StoredMarker>{{1, 100, 118}}));
}

TEST_F(MarkerMaking, JoinsOnlyDisjointRecords) {
  auto a = record({5, 140, 150}), b = record({6, 100, 119}), out = record({9, 0, 0});
  zkbinding::copyTextField(b->InputDate, _MarkerInfo::kDateChars, U"2020/01/02 03:04:05");
  selection->join(a.get(), b.get(), out.get());
  // The number comes from the first argument, while colour and date come from the record that
  // starts first, here the second argument.
  EXPECT_EQ(text(out->UniqueKey), U"00000005");
  EXPECT_EQ(text(out->StartPos), U"0000000000000064");
  EXPECT_EQ(text(out->EndPos), U"0000000000000096");
  EXPECT_EQ(out->Color, 6);  // of the record that starts first
  EXPECT_EQ(text(out->InputDate), U"2020/01/02 03:04:05");
  // 100..150 is 51 characters: the text of the gap 120..139 is read as well, not just the two
  // comments put together.
  EXPECT_EQ(text(out->Comment).size(), 51u);

  auto c = record({7, 110, 145}), untouched = record({9, 1, 2});
  // 110..145 overlaps 140..150, so the output record is left as it was, and no exception tells the
  // caller.
  selection->join(a.get(), c.get(), untouched.get());
  EXPECT_EQ(text(untouched->UniqueKey), U"00000009");
  EXPECT_EQ(text(untouched->EndPos), U"0000000000000002");
}

TEST_F(MarkerMaking, EntryPointsJoinStoreAndPlaceRecords) {
  store({{5, 140, 150}, {6, 100, 119}});
  auto a = record({5, 140, 150}), b = record({6, 100, 119}), c = record({7, 110, 145});
  // Overlapping records store nothing.
  ASSERT_EQ(xsw_connect_marker_items(handle, a.get(), c.get()), 0);
  EXPECT_EQ(stored(), (std::vector<StoredMarker>{{6, 100, 119}, {5, 140, 150}}));
  ASSERT_EQ(xsw_connect_marker_items(handle, a.get(), b.get()), 0);
  // The joined marker replaces the stored number 5; number 6 stays in the list, although its range
  // is now covered.
  EXPECT_EQ(stored(), (std::vector<StoredMarker>{{6, 100, 119}, {5, 100, 150}}));
  ASSERT_EQ(xsw_store_marker(handle, c.get()), 0);
  // Storing a finished record does not check for overlaps as makeMarker() does: 110..145 goes in
  // beside 100..150.
  EXPECT_EQ(stored().size(), 3u);
  EXPECT_EQ(xsw_store_marker(handle, nullptr), kXswBadArgument);

  const uint8_t colour[4] = {1, 2, 3, 4};
  ASSERT_EQ(xsw_set_marker_color(handle, colour), 0);
  uint8_t back[4] = {};
  ASSERT_EQ(xsw_get_marker_color(handle, back), 0);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(colour, colour + 4));

  // The start as a page position: flow 0's id, the offset.
  char32_t position[17] = {};
  ASSERT_EQ(xsw_get_marker_page_position(handle, a.get(), position, 17), 0);
  // Eight digits for the flow's id, eight for the offset: 140 is 0x8C. With the terminator that
  // takes 17 characters, so a capacity of 16 is refused.
  EXPECT_EQ(std::u32string(position), U"000000110000008C");
  EXPECT_EQ(xsw_get_marker_page_position(handle, a.get(), position, 16), kXswBadArgument);
}

}  // namespace
}  // namespace standin
