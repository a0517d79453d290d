/*
 * Drives the marker selection with points on a simulated page: taps, deletes, grabbing and
 * dragging an end, and joining an edited marker to its neighbours. store() sets the marker list
 * and stored() reads it back, so most tests compare the whole list around one action. An edit has
 * an order: grab() picks the marker and the end, drag() moves that end as often as wanted, and
 * endEdit() drops the marker, after which a drag throws.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/zkengine.h"
#include "renderer/binding/XswMarkers.h"
#include "tests/renderer/support/MarkerFixture.h"

namespace standin {
namespace {

// The engine on the second page of flow 0 (offsets 100..199): a point's y
// names the offset 100 + y, a character's box has y = offset - 100.
class MarkerHit : public MarkerFixture {
 protected:
  // Each entry is a flow with its first and last offset. The last page lies in flow 1, so that a
  // drag can land outside the marker's flow.
  void prepare() override { engine.pages = {{0, 0, 99}, {0, 100, 199}, {0, 200, 299}, {1, 0, 99}}; }
  void SetUp() override {
    MarkerFixture::SetUp();
    engine.currentPage = 1;
  }
  uint64_t tap(double y, _MarkerInfo* out = nullptr) {
    // Starts at a value that no test expects, so a call that leaves the count alone is noticed.
    uint64_t count = 99;
    const SelectionPoint p{5, y};
    selection->markersAtPoint(1, &p, out, &count);
    return count;
  }
  uint16_t grab(double y, uint16_t end) {
    uint16_t result = 0;
    const SelectionPoint p{5, y};
    selection->grabEnd(1, &p, end, &result);
    return result;
  }
  uint16_t drag(double y) {
    uint16_t flags = 0;
    selection->editMarker(1, {5, y}, &flags);
    return flags;
  }
  static std::u32string text(const char32_t* field) { return std::u32string(field); }
};

TEST_F(MarkerHit, TapCountsTheMarkersUnderThePoint) {
  store({{1, 110, 120}, {2, 115, 130}});
  auto out = record({0, 0, 0});
  // Emptied so that anything a missed tap writes into the record would show.
  std::memset(static_cast<void*>(out.get()), 0, sizeof *out);
  EXPECT_EQ(tap(50, out.get()), 0u);
  EXPECT_EQ(out->StartPos[0], 0u);
  // Offset 117 lies in both markers. Without a record the call counts them all; with one it fills
  // in a single marker and the count is 1.
  EXPECT_EQ(tap(17), 2u);
  EXPECT_EQ(tap(17, out.get()), 1u);
  EXPECT_EQ(text(out->UniqueKey), U"00000002");  // the one that starts last
  EXPECT_TRUE(engine.notes.empty());

  engine.currentPage = 0;  // a marker from the flow's first character
  store({{3, 0, 5}});
  EXPECT_EQ(tap(2), 1u);
}

TEST_F(MarkerHit, DeleteRemovesTheMarkerUnderThePoint) {
  store({{1, 110, 120}, {2, 115, 130}, {3, 150, 160}});
  EXPECT_FALSE(selection->deleteMarker(1, {5, 40}));
  // Both 110..120 and 115..130 hold offset 117; only the one that starts last is removed.
  EXPECT_TRUE(selection->deleteMarker(1, {5, 17}));
  EXPECT_EQ(stored(), (std::vector<StoredMarker>{{1, 110, 120}, {3, 150, 160}}));
}

TEST_F(MarkerHit, GrabsAnEndOfTheMarkerUnderThePoint) {
  store({});
  binding().setCurrentMarker(std::make_unique<MarkerItem>(*MarkerItem::fromRecord(*record({7, 1, 2}))));
  // The result 2 means that nothing was grabbed, and a miss keeps the current marker 7.
  EXPECT_EQ(grab(20, 1), 2);
  EXPECT_EQ(binding().currentMarker->number, 7u);
  store({{1, 110, 120}});
  EXPECT_EQ(grab(40, 2), 2);
  EXPECT_EQ(grab(15, 2), 1);
  EXPECT_EQ(binding().currentMarker->number, 1u);
  EXPECT_EQ(binding().selectionState, 2);
  EXPECT_THROW(grab(15, 3), XmdfException);
  selection->endEdit();
  EXPECT_FALSE(binding().currentMarker);
  // Ending an edit twice is allowed.
  selection->endEdit();
}

// The comment is filled with 20000 characters, so there is no room to grow. Grabbing the end is
// refused if the marker starts on the page's first offset, 100; grabbing the start is refused if
// it ends on the last, 199. That is why 199..199 can be grabbed at its end but not at its start.
TEST_F(MarkerHit, ALongMarkerNeedsTextToDragOver) {
  struct Case {
    uint32_t start, end;
    uint16_t endGrabbed, result;
  } cases[] = {
      {150, 190, 1, 1}, {150, 190, 2, 1}, {100, 190, 2, 2}, {100, 190, 1, 1}, {199, 199, 1, 2}, {199, 199, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start * 10 + c.endGrabbed);
    auto r = record({1, c.start, c.end});
    std::fill_n(r->Comment, 20000, U'x');
    binding().markerStore->setLists(nullptr, 0, r.get(), 1);
    EXPECT_EQ(grab(double(c.end - 100), c.endGrabbed), c.result);
  }
}

TEST_F(MarkerHit, DraggingAnEndMovesItAndStoresTheMarker) {
  store({{1, 120, 130}});
  ASSERT_EQ(grab(25, 2), 1);
  EXPECT_EQ(drag(40), 0x01);
  EXPECT_EQ(stored(), (std::vector<StoredMarker>{{1, 120, 140}}));
  EXPECT_EQ(binding().currentMarker->end.offset, 140u);
  // Before the start: the drag continues on the start.
  EXPECT_EQ(drag(10), 0x01);
  EXPECT_EQ(binding().selectionState, 1);
  EXPECT_EQ(stored(), (std::vector<StoredMarker>{{1, 110, 140}}));
  EXPECT_EQ(binding().markerStore->markers()[0].comment.size(), 31u);
  EXPECT_EQ(engine.outstandingRecords(), 0u);
}

TEST_F(MarkerHit, AnEndOnAnEarlierPageKeepsItsKey) {
  store({{1, 50, 130}});
  ASSERT_EQ(grab(25, 2), 1);
  EXPECT_EQ(drag(40), 0x01);
  EXPECT_EQ(stored(), (std::vector<StoredMarker>{{1, 50, 140}}));
  // The text is read again over both pages: 140 - 50 + 1 = 91 characters.
  EXPECT_EQ(binding().markerStore->markers()[0].comment.size(), 91u);
}

TEST_F(MarkerHit, RefusedEditsStoreTheMarkerAgainUnchanged) {
  store({{1, 120, 130}, {2, 140, 150}});
  ASSERT_EQ(grab(25, 2), 1);
  // Offset 145 would run into marker 2. The grab survives each refusal, so the drags below need no
  // new one.
  EXPECT_EQ(drag(45) & 0x04, 0x04);
  EXPECT_EQ(stored(), (std::vector<StoredMarker>{{1, 120, 130}, {2, 140, 150}}));

  engine.currentPage = 3;  // another flow
  EXPECT_EQ(drag(5), 0x40);
  EXPECT_EQ(stored(), (std::vector<StoredMarker>{{1, 120, 130}, {2, 140, 150}}));

  engine.currentPage = 1;
  // The command fails in the middle of an edit; the exception must not cost the stored marker.
  engine.failCommand(CMD_RANGE_RECTS, -3);
  EXPECT_THROW(drag(40), XmdfException);
  engine.failures.clear();
  EXPECT_EQ(stored(), (std::vector<StoredMarker>{{1, 120, 130}, {2, 140, 150}}));

  selection->endEdit();
  uint16_t flags = 0;
  try {
    selection->editMarker(1, {5, 40}, &flags);
    ADD_FAILURE();
  } catch (const XmdfException& e) {
    EXPECT_EQ(e.number, kXswNoContent);
  }
}

}  // namespace
}  // namespace standin

namespace standin {
namespace {

TEST_F(MarkerHit, AnEditedMarkerJoinsItsNeighbours) {
  struct Case {
    uint16_t type;
    std::vector<StoredMarker> after;
  } cases[] = {
      {0, {{1, 100, 119}, {2, 120, 130}, {3, 131, 150}}},
      {1, {{1, 100, 130}, {3, 131, 150}}},
      {2, {{1, 100, 119}, {2, 120, 150}}},
      {3, {{1, 100, 150}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    store({{1, 100, 119}, {2, 120, 130}, {3, 131, 150}});
    ASSERT_EQ(grab(25, 2), 1);
    EXPECT_EQ(selection->connectEditMarker(c.type), c.type ? 1 : 0);
    EXPECT_EQ(stored(), c.after);
    EXPECT_EQ(engine.currentPage, 1u);
  }
}

}  // namespace
}  // namespace standin

namespace standin {
namespace {

TEST_F(MarkerHit, EntryPointsMakeTapEditAndDelete) {
  const SelectionPoint a{5, 20}, b{5, 30}, inside{5, 25}, further{5, 40};
  uint16_t word = 0;
  uint64_t count = 0;
  EXPECT_EQ(xsw_set_marker(handle, 1, &a, &b), 0);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(xsw_check_arround_marker(handle, 1, &a, &b, &word), 0);
  // The range equals the stored marker, so its start (0x02) and its end (0x04) both lie inside
  // one.
  EXPECT_EQ(word, 0x06);
  EXPECT_EQ(xsw_tap_to_page_marker(handle, 1, &inside, nullptr, &count), 0);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(xsw_check_marker_edit(handle, 1, &inside, 2, &word), 0);
  EXPECT_EQ(word, 1);
  EXPECT_EQ(xsw_edit_marker(handle, 1, &further, &word), 0);
  EXPECT_EQ(xsw_marker_edit_end(handle), 0);
  EXPECT_EQ(stored(), (std::vector<StoredMarker>{{1, 120, 140}}));
  EXPECT_EQ(xsw_check_marker_edit(handle, 1, &inside, 5, &word), kXswBadArgument);
  EXPECT_EQ(xsw_check_arround_marker(handle, 3, &a, &b, &word), kXswBadArgument);
  EXPECT_EQ(xsw_edit_marker(handle, 1, &further, &word), kXswNoContent);
  EXPECT_EQ(xsw_delete_marker(handle, 1, &inside), 0);
  EXPECT_TRUE(stored().empty());
  // Each entry point has to let go of the lock, also on the error returns just above.
  EXPECT_TRUE(bindingLock().try_lock());
  bindingLock().unlock();
}

}  // namespace
}  // namespace standin
