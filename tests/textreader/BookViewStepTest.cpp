#include <gtest/gtest.h>

#include "BookViewFixture.h"
#include "platform/ui/Menu.h"

using platform::Rect;

namespace texttest {
namespace {

// One code per page: "-" is an empty half with no layer, while "_" is a layer of chapter 0, the
// blank page that fills a spread. Addenda carry their number, so A2 is the third.
std::string layerCode(const ZKLiteralBookPageLayer* p) {
  if (!p) return "-";
  switch (p->chapter()) {
    case 0: return "_";
    case 1: return "C";
    case 2: return "b";
    case 3: return "A" + std::to_string(p->chapterIndex());
    case 4: return "L";
    case 5: return "R";
    default: return "?";
  }
}

// The position ("B3" is the renderer's page 3) and the page layers shown,
// left and right half in a spread.
std::string describe(const ZKLiteralBookView& v, const FakeXmdfRenderer& f) {
  // The body number comes from the renderer and the rest from the view. In a spread it names the
  // first page of the pair in reading order.
  std::string pos;
  switch (v.positionChapter()) {
    case 1: pos = "C"; break;
    case 2: pos = "B" + std::to_string(f.page()); break;
    case 3: pos = "A" + std::to_string(v.positionChapterIndex()); break;
    case 4: pos = "L"; break;
    case 5: pos = "R"; break;
    default: pos = "?";
  }
  // A layer counts only if its frame matches the expected rectangle exactly. One that is slightly
  // off shows as "-" and also makes the counts below differ.
  auto at = [&](const Rect& frame) -> const ZKLiteralBookPageLayer* {
    for (const auto& p : v.visiblePageLayers().value_or(std::vector<std::shared_ptr<ZKLiteralBookPageLayer>>{}))
      if (p->frame() == frame) return p.get();
    return nullptr;
  };
  const size_t n = v.visiblePageLayers() ? v.visiblePageLayers()->size() : 0;
  // The trailing "!" marks a wrong number of layers: in single layout anything other than one.
  if (v.layout() != 1) return pos + "[" + layerCode(at(v.singlePageRect())) + "]" + (n == 1 ? "" : "!");
  // In a spread each visible layer must sit in one of the two halves, so a leftover or misplaced
  // layer makes the total larger than the placed count.
  const size_t placed = (at(v.leftPageRect()) ? 1 : 0) + (at(v.rightPageRect()) ? 1 : 0);
  return pos + "[" + layerCode(at(v.leftPageRect())) + "|" + layerCode(at(v.rightPageRect())) + "]" +
         (n == placed ? "" : "!");
}

// Steps until the view does not move ("NO") or moves without a change
// ("="); "/4" tells the renderer moves a step made.
std::string walk(ZKLiteralBookView& v, FakeXmdfRenderer& f, bool forward) {
  std::string out, last = describe(v, f);
  // The longest walk in the table takes 11 steps. The limit of 40 ends a walk that goes round in
  // circles, and the "..." then fails the comparison.
  for (int n = 0; n < 40; ++n) {
    // Cleared before each step so that the string shows only the renderer moves of that step.
    f.moveFlags.clear();
    if (!(forward ? v.moveNextPosition() : v.movePreviousPosition())) return out + "NO";
    std::string d = describe(v, f);
    for (qint64 flag : f.moveFlags) d += "/" + std::to_string(flag);
    // The compared strings include the renderer moves. Going back from B0[b]/3 with another move 3
    // gives the same string again, and the walk ends with "=".
    if (d == last) return out + "=";
    out += d + " ";
    last = d;
  }
  return out + "...";
}

struct WalkCase {
  FixedPages pages;
  uint64_t layout;
  qint32 binding;
  const char* start;
  const char* forward;
  const char* back;
};

// Move 4 enters the body at its start, 5 at its end, 2 goes forward and 3 back; steps among the
// other pages send none. In a spread one move covers two pages, as from B1 to B3. Binding 1 reads
// left to right and binding 0 mirrors it, so A0|A1 becomes A1|A0. A page may show twice: A2|L is
// followed by L|R, because R was not visible yet.
const WalkCase kWalks[] = {
    {{true, 3, true, true}, 0, 0, "C[C]",
     "B0[b]/4 B1[b]/2 B2[b]/2 B3[b]/2 B4[b]/2 B5[b]/2 A0[A0] A1[A1] A2[A2] L[L] R[R] NO",
     "L[L] A2[A2] A1[A1] A0[A0] B5[b]/5 B4[b]/3 B3[b]/3 B2[b]/3 B1[b]/3 B0[b]/3 C[C] NO"},
    {{true, 3, true, true}, 1, 1, "C[-|C]",
     "B0[b|-]/4 B1[b|b]/2 B3[b|b]/2 B5[b|_]/2 A0[A0|A1] A2[A2|L] L[L|R] NO",
     "A2[A2|L] A0[A0|A1] B5[b|_]/5 B3[b|b]/3 B1[b|b]/3 B0[b|-]/3 C[-|C] NO"},
    {{true, 3, true, true}, 1, 0, "C[C|-]",
     "B0[-|b]/4 B1[b|b]/2 B3[b|b]/2 B5[_|b]/2 A0[A1|A0] A2[L|A2] L[R|L] NO",
     "A2[L|A2] A0[A1|A0] B5[_|b]/5 B3[b|b]/3 B1[b|b]/3 B0[-|b]/3 C[C|-] NO"},
    // Without a cover the first body page steps back through the renderer,
    // which stays where it is.
    {{}, 0, 0, "B0[b]", "B1[b]/2 B2[b]/2 B3[b]/2 B4[b]/2 B5[b]/2 NO", "B4[b]/3 B3[b]/3 B2[b]/3 B1[b]/3 B0[b]/3 ="},
    {{}, 1, 1, "B0[b|-]", "B1[b|b]/2 B3[b|b]/2 B5[b|_]/2 NO", "B3[b|b]/3 B1[b|b]/3 B0[b|-]/3 ="},
    {{false, 1, false, true}, 1, 1, "B0[b|-]", "B1[b|b]/2 B3[b|b]/2 B5[b|_]/2 A0[A0|R] NO",
     "B5[b|_]/5 B3[b|b]/3 B1[b|b]/3 B0[b|-]/3 ="},
    {{false, 2, true, false}, 1, 1, "B0[b|-]", "B1[b|b]/2 B3[b|b]/2 B5[b|_]/2 A0[A0|A1] L[L|-] NO",
     "A0[A0|A1] B5[b|_]/5 B3[b|b]/3 B1[b|b]/3 B0[b|-]/3 ="},
    {{false, 1, true, false}, 1, 0, "B0[-|b]", "B1[b|b]/2 B3[b|b]/2 B5[_|b]/2 A0[L|A0] NO",
     "B5[_|b]/5 B3[b|b]/3 B1[b|b]/3 B0[-|b]/3 ="},
    {{true, 2, false, true}, 0, 1, "C[C]",
     "B0[b]/4 B1[b]/2 B2[b]/2 B3[b]/2 B4[b]/2 B5[b]/2 A0[A0] A1[A1] R[R] NO",
     "A1[A1] A0[A0] B5[b]/5 B4[b]/3 B3[b]/3 B2[b]/3 B1[b]/3 B0[b]/3 C[C] NO"},
};

TEST_F(BookViewTest, WalksToTheEndAndBack) {
  for (const WalkCase& c : kWalks) {
    SCOPED_TRACE(c.start + std::string(" ") + c.forward);
    // Each case gets a new view and a new renderer, so that no position, binding or recorded move
    // carries over.
    view.reset();
    fake = std::make_shared<FakeXmdfRenderer>();
    ScopedFakeRenderer scoped(fake);
    // Six body pages, B0 to B5. In a spread B0 stands alone, so B5 is left without a partner and
    // is shown beside a blank page.
    fake->pagesForScale = [](double) { return 6; };
    fake->initialBinding = c.binding;
    ZKLiteralBookView& v = open(c.pages, c.layout);
    v.setPosition(v.minPosition());
    EXPECT_EQ(describe(v, *fake), c.start);
    EXPECT_EQ(walk(v, *fake, true) + "", c.forward);
    EXPECT_EQ(walk(v, *fake, false) + "", c.back);
  }
}

TEST_F(BookViewTest, PositionsMoveTheRendererByPercentOrOffset) {
  fake->pagesForScale = [](double) { return 10; };
  ZKLiteralBookView& v = open({true, 0, false, false}, 0);
  // Opening may already have moved the renderer; only the moves made below are to be compared.
  fake->moveFlags.clear();
  v.setPosition(ZKNLiteralPagePosition::initWithBodyPercent(0));
  v.setPosition(ZKNLiteralPagePosition::initWithBodyPercent(37));
  // 37 percent of ten pages is 3.7, which lands on page 4.
  EXPECT_EQ(fake->page(), 4);
  v.setPosition(ZKNLiteralPagePosition::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(7)));
  EXPECT_EQ(fake->page(), 7);
  v.setPosition(nullptr);
  // Percent 0 goes to the start with move 4, any other percent tried here uses 6, and an offset
  // uses 7. The null position adds nothing, so there are three moves for four calls.
  EXPECT_EQ(fake->moveFlags, (std::vector<qint64>{4, 6, 7}));
  // The bookmark position is the first page's offset, the plain position
  // the renderer's percent.
  EXPECT_EQ(v.positionForBookmark()->offset(), FakeXmdfRenderer::offsetOfPage(7));
  // Page 7 of ten gives 70, although the position was set by offset.
  EXPECT_EQ(v.position()->percent(), 70);
  EXPECT_TRUE(v.isPositionVisible(ZKNLiteralPagePosition::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(7)).get()));
  EXPECT_FALSE(v.isPositionVisible(ZKNLiteralPagePosition::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(2)).get()));
  EXPECT_FALSE(v.isPositionVisible(nullptr));
}

TEST_F(BookViewTest, AFailedMoveChangesNothing) {
  fake->pagesForScale = [](double) { return 6; };
  ZKLiteralBookView& v = open({}, 0);
  v.setPosition(ZKNLiteralPagePosition::initWithBodyPercent(50));
  const int page = fake->page();
  // Kept from the last good move. A failed move must not overwrite it, just as it must leave page
  // and percent alone.
  const int64_t code = v.rendererMoveResult();
  // A positive number that is no boundary code is a failure too.
  for (qint64 failure : {qint64(-9), qint64(-2), qint64(12010255), qint64(7)}) {
    // The fake returns this value for the next move instead of carrying it out.
    fake->moveResults = {failure};
    EXPECT_FALSE(v.moveNextPosition()) << failure;
    EXPECT_EQ(fake->page(), page);
    EXPECT_EQ(v.rendererMoveResult(), code);
    EXPECT_EQ(v.positionPercent(), 50);
  }
}

TEST_F(BookViewTest, FlatIndexFollowsThePosition) {
  ZKLiteralBookView& v = open({true, 3, true, true}, 1);
  struct Case {
    uint64_t chapter;
    int32_t chapterIndex;
    int32_t index;
  };
  for (const Case& c : {Case{1, 0, 0}, {2, -1, 1}, {3, 0, 1}, {3, 2, 3}, {4, 0, 4}, {5, 0, 5}}) {
    v.setPosition(c.chapter == 2 ? ZKNLiteralPagePosition::initWithBodyPercent(10)
                                 : ZKNLiteralPagePosition::initWithChapter(c.chapter, c.chapterIndex));
    EXPECT_EQ(v.index(), c.index) << c.chapter << ":" << c.chapterIndex;
  }
  v.setPosition(ZKNLiteralPagePosition::initWithChapter(3, 2));
  // With the third addendum current, the spread also shows the link jump page, so both can be
  // looked up by chapter as well as by index.
  ASSERT_TRUE(v.visibleZknPageLayerWithChpater(3, 2));
  EXPECT_EQ(v.visibleZknPageLayerWithChpater(3, 2)->index(), 3);
  EXPECT_EQ(v.visibleZknPageLayerWithChpater(4, 0)->index(), 4);
  EXPECT_EQ(v.pageLayerWithIndex(4), v.visibleZknPageLayerWithChpater(4, 0));
  // Stored addendum numbers beyond the book show an empty page, no crash.
  v.setPosition(ZKNLiteralPagePosition::initWithChapter(3, INT32_MAX));
  ASSERT_TRUE(v.visiblePageLayers());
  EXPECT_TRUE(v.visibleZknPageLayerWithChpater(3, INT32_MAX)->contents().isNull());
}

TEST_F(BookViewTest, LayingOutInPlaceReusesThePageLayers) {
  // Both layouts are tried, each with a cover, an addendum and a body position.
  for (uint64_t layout : {0u, 1u}) {
    view.reset();
    ZKLiteralBookView& v = open({true, 3, true, true}, layout);
    for (const char* text : {"COVER:1", "ADDENDUM:1", "SBDY:2007"}) {
      v.setPosition(ZKNLiteralPagePosition::pagePostionWithString(text));
      const auto before = v.visiblePageLayers();
      ASSERT_TRUE(before);
      v.setOffset({10, 0}, false);
      v.setOffset({0, 0}, false);
      // This compares the pointers, so the layers must be the very same objects and not equal new
      // ones.
      EXPECT_EQ(v.visiblePageLayers(), before) << text << " " << layout;
    }
  }
}

TEST_F(BookViewTest, SetIndexLimitsToTheCountAndNegativeClears) {
  ZKLiteralBookView& v = open({true, 3, true, true}, 0);
  v.setPosition(v.minPosition());
  v.setIndex(99);
  EXPECT_EQ(v.index(), 5);
  ASSERT_TRUE(v.visiblePageLayers());
  // Any negative index is stored as -1, and the view then shows no pages.
  v.setIndex(-4);
  EXPECT_EQ(v.index(), -1);
  EXPECT_FALSE(v.visiblePageLayers());
  view.reset();
  ZKLiteralBookView& plain = open({}, 0);
  plain.setIndex(3);
  // A book with only a body has nothing to index. The index is -1 here too, but the body pages
  // stay visible, so -1 alone does not mean an empty view.
  EXPECT_EQ(plain.index(), -1);
  EXPECT_TRUE(plain.visiblePageLayers());
}

TEST_F(BookViewTest, StepsAndDisplayPagesRoundTrip) {
  fake->pagesForScale = [](double) { return 6; };
  ZKLiteralBookView& v = open({true, 3, true, true}, 0);
  using P = ZKNLiteralPagePosition;
  // The cover takes step 0, so body percent p is step p + 1. Percent 100 would be step 101, which
  // is the first addendum; the body itself ends at 99.
  EXPECT_EQ(v.stepWithPagePosition(P::initWithBodyPercent(100).get()),
            v.stepWithPagePosition(P::initWithChapter(3, 0).get()));
  EXPECT_EQ(v.pagePositionWithStep(101)->chapter(), 3u);
  for (int32_t step = 0; step < v.totalSteps(); ++step) {
    const auto p = v.pagePositionWithStep(step);
    ASSERT_TRUE(p) << step;
    EXPECT_EQ(v.stepWithPagePosition(p.get()), step);
  }
  EXPECT_FALSE(v.pagePositionWithStep(-1));
  EXPECT_FALSE(v.pagePositionWithStep(v.totalSteps()));
  // Page 3 of six is 50 percent, plus one for the cover gives 51.
  EXPECT_EQ(v.stepWithPagePosition(P::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(3)).get()), 51);
  // A body position with neither percent nor offset has no step.
  EXPECT_EQ(v.stepWithPagePosition(P::initWithChapter(2, -1).get()), -1);

  // One numbering: cover 0, body 1..6, addenda 7..9, link jump 10, copyright 11.
  EXPECT_EQ(v.maxDisplayPage(), 11);
  // The lowest number is that of the first body page, although the cover can still be reached as
  // page 0.
  EXPECT_EQ(v.minDisplayPage(), 1);
  for (int32_t page = 0; page <= v.maxDisplayPage(); ++page) {
    const auto p = v.pagePositionWithDisplayPage(page);
    ASSERT_TRUE(p) << page;
    v.setPosition(p);
    EXPECT_EQ(v.currentDisplayPage(), page);
    // A chapter and its index do not tell body pages apart, so those are checked through the
    // bookmark position, which holds the offset of the page shown.
    if (p->chapter() != 2) EXPECT_EQ(v.displayPageWithChapter(p->chapter(), p->chapterIndex()), page);
    else EXPECT_EQ(v.displayPageWithPosition(v.positionForBookmark().get()), page);
  }
  EXPECT_FALSE(v.pagePositionWithDisplayPage(12));
  // Before the renderer has paged the book there is nothing to invert.
  XmdfRenderer::setRendererMaker({});
  // The maker was emptied first, so the view opened next has no renderer and knows no body pages.
  view.reset();
  ZKLiteralBookView& none = open({true, 3, true, true}, 0);
  EXPECT_FALSE(none.pagePositionWithDisplayPage(3));
  EXPECT_EQ(none.currentDisplayPage(), -1);
}

TEST_F(BookViewTest, LastBodyPageStandsForAMissingCopyrightPage) {
  fake->pagesForScale = [](double) { return 3; };
  ZKLiteralBookView& v = open({}, 0);
  v.setPosition(ZKNLiteralPagePosition::initWithBodyPercent(99));
  EXPECT_TRUE(v.isCurrentPositionCopyright());
  view.reset();
  ZKLiteralBookView& w = open({false, 0, false, true}, 0);
  w.setPosition(ZKNLiteralPagePosition::initWithBodyPercent(99));
  EXPECT_FALSE(w.isCurrentPositionCopyright());
  w.setPosition(ZKNLiteralPagePosition::initWithChapter(5, 0));
  EXPECT_TRUE(w.isCurrentPositionCopyright());
  // Without a cover the book begins at body percent 0.
  EXPECT_EQ(w.minPosition()->chapter(), 2u);
  EXPECT_EQ(w.minPosition()->percent(), 0);
}

TEST_F(BookViewTest, DisplayRegionsAreTheUnzoomedPagesTopDown) {
  ZKLiteralBookView& v = open({}, 1);
  v.setPosition(ZKNLiteralPagePosition::initWithBodyPercent(50));
  EXPECT_EQ(fake->regions["left"], Rect(15, 0, 500, 700));
  EXPECT_EQ(fake->regions["right"], Rect(515, 0, 500, 700));
  v.setFit(false);
  // Fit is switched off first, then an offset and a zoom of 2 are set without animation.
  v.setIndex(0, {40, -30}, 2.0f, false);
  v.updateAllPageLayers();
  // Zoom is applied before the offset: x is 15 * 2 + 40 = 70, y is -30, and the size doubles to
  // 1000 by 1400.
  EXPECT_EQ(v.leftPageRect(), Rect(70, -30, 1000, 1400));
  EXPECT_EQ(fake->regions["left"], Rect(15, 0, 500, 700));
  // Zoomed pages are pulled back so that no gap shows at the left edge.
  v.bouncePageLayersAnimated(false);
  EXPECT_EQ(v.offset(), platform::Point(0, -30));
  // With x pulled back from 40 to 0 only the doubled margin of 30 remains. The y offset of -30
  // leaves no gap and is kept.
  EXPECT_EQ(v.visibleSpreadLeftPageLayer()->frame(), Rect(30, -30, 1000, 1400));
  // In fit mode the bounce leaves the offset alone, even one that would be pulled back when
  // zoomed.
  v.setFit(true);
  v.setOffset({50, 50}, false);
  v.bouncePageLayersAnimated(false);
  EXPECT_EQ(v.offset(), platform::Point(50, 50));
}

TEST_F(BookViewTest, ContextClicksShowTheJumpMenu) {
  ZKLiteralBookView& v = open({}, 0);
  std::vector<std::shared_ptr<platform::Menu>> shown;
  platform::Menu::setContextMenuPresenter(
      [&](const std::shared_ptr<platform::Menu>& m, const platform::Event&, platform::View*) { shown.push_back(m); });
  // A left click with Control held counts as a context click, so this and the right click below
  // must open the same menu.
  v.mouseDown(platform::Event::mouseEvent(platform::EventType::LeftMouseDown, {100, 100},
                                          platform::ModifierFlag::Control));
  v.rightMouseDown(platform::Event::mouseEvent(platform::EventType::RightMouseDown, {100, 100}));
  // The presenter refers to the local vector, so it is removed before the test returns.
  platform::Menu::setContextMenuPresenter({});
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& m : shown) {
    // A body without an index still has its one body chapter.
    ASSERT_EQ(m->itemArray().size(), 7u);
    EXPECT_EQ(m->itemArray()[0]->action(), platform::Selector("goBookmarkPage:"));
    EXPECT_TRUE(m->itemArray()[3]->isSeparatorItem());
    // Items between the two separators are the chapters, here just one, and the tag holds the
    // chapter's number.
    EXPECT_EQ(m->itemArray()[4]->action(), platform::Selector("jumpChapter:"));
    EXPECT_EQ(m->itemArray()[4]->tag(), 0);
    EXPECT_TRUE(m->itemArray()[5]->isSeparatorItem());
    EXPECT_EQ(m->itemArray()[6]->action(), platform::Selector("returnLinkJump:"));
  }
}

}  // namespace
}  // namespace texttest
