// The font-size sheet and slider, and a zknpre book moving to another font
// size with its page, bookmark, markers and link jumps.

#include <gtest/gtest.h>

#include "foundation/ZKSlider.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookMarker.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKFontSizeSlider.h"
#include "imagereader/ZKFontSizeWindowController.h"
#include "imagereader/support/PreBookFixture.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"

using readertest::PreBook;
using readertest::ReaderEnvironment;

namespace {

using Size = std::shared_ptr<ZKNZknpreFontSizeID>;

Size size(const char* id) {
  return ZKNZknpreFontSizeID::initWithString(QString::fromLatin1(id));
}

// Sizes S, M, L with M in use; records every report and answers as told.
struct Sizes : ZKFontSizeWindowControllerDelegate {
  ZKFontSizeList list{size("1"), size("2"), size("3")};
  Size selected = list[1];
  bool answer = true;
  std::vector<QString> reports;
  ZKFontSizeList fontSizesForFontSizeWindowController(ZKFontSizeWindowController*) override { return list; }
  Size selectedFontSizeForFontSizeWindowController(ZKFontSizeWindowController*) override { return selected; }
  bool fontSizeWindowControllerDidSelectFontSize(ZKFontSizeWindowController*, const Size& s) override {
    reports.push_back(s->stringValue());
    return answer;
  }
};

struct Controls {
  bool small, large, slider;
  friend bool operator==(const Controls&, const Controls&) = default;
};
Controls controls(const ZKFontSizeWindowController& sheet) {
  return {sheet.smallButton()->isEnabled(), sheet.largeButton()->isEnabled(), sheet.slider()->isEnabled()};
}

struct Target : platform::Responder {
  int downs = 0, changes = 0, moves = 0;
  Target() {
    registerAction("down:", [this](QObject*) { ++downs; });
    registerAction("changed:", [this](QObject*) { ++changes; });
    registerAction("moved:", [this](QObject*) { ++moves; });
  }
};

bool flagSet(const ZKNBook& book, int node) {
  return (book.modifiedFlags().toLongLong() >> node) & 1;
}

std::vector<QString> recordPages(const ZKNBook& book) {
  std::vector<QString> out;
  for (const QVariant& m : book.markers()) out.push_back(m.toMap().value("index").toString());
  return out;
}

std::vector<QString> linkPages(const ZKNBook& book) {
  auto records = book.linkJumps();
  std::sort(records.begin(), records.end(),
            [](const auto& a, const auto& b) { return a->index().toLongLong() < b->index().toLongLong(); });
  std::vector<QString> out;
  for (const auto& r : records) out.push_back(r->page());
  return out;
}

}  // namespace

TEST(FontSizeSheet, ButtonsReportOnTheNextPassAndALaterClickReplacesTheReport) {
  ZKFontSizeWindowController sheet;
  Sizes sizes;
  sheet.setDelegate(&sizes);
  EXPECT_EQ(sheet.slider()->integerValue(), 1);
  EXPECT_EQ(controls(sheet), (Controls{true, true, true}));

  sheet.smallButtonSelected();
  EXPECT_EQ(sheet.slider()->integerValue(), 0);
  EXPECT_EQ(controls(sheet), (Controls{false, true, true}));
  EXPECT_TRUE(sizes.reports.empty());  // not inside the click
  ASSERT_TRUE(readertest::runUntil([&] { return !sizes.reports.empty(); }));
  EXPECT_EQ(sizes.reports, std::vector<QString>{"1"});
  sheet.smallButtonSelected();  // at the front: nothing
  readertest::spinPast(50);
  EXPECT_EQ(sizes.reports.size(), 1u);

  sheet.largeButtonSelected();
  sheet.largeButtonSelected();
  EXPECT_EQ(controls(sheet), (Controls{true, false, true}));
  readertest::spinPast(50);
  EXPECT_EQ(sizes.reports, (std::vector<QString>{"1", "3"}));

  // The slider reports at once on release.
  sheet.slider()->dragTo(1, true);
  EXPECT_EQ(sizes.reports.back(), "2");
  EXPECT_EQ(controls(sheet), (Controls{true, true, true}));
}

TEST(FontSizeSheet, ADownloadingSizeTurnsTheControlsOffUntilItsBooksHeaderArrives) {
  ReaderEnvironment env;
  auto book = ZKNBook::insertNewBook(ZKNBookManager::sharedManager()->objectContext());
  auto other = ZKNBook::insertNewBook(ZKNBookManager::sharedManager()->objectContext());
  ZKFontSizeWindowController sheet;
  sheet.setBook(book);
  Sizes sizes;
  sizes.answer = false;
  sheet.setDelegate(&sizes);
  sheet.slider()->dragTo(2, true);
  EXPECT_EQ(controls(sheet), (Controls{false, false, false}));

  auto header = [&](const std::shared_ptr<ZKNBook>& of) {
    auto d = std::make_shared<readertest::FakeZknxFileDownloader>();
    d->book_ = of;
    env.downloads->bookDownloader_ = d;
    d->postHeaderValidated();
  };
  header(other);
  EXPECT_EQ(controls(sheet), (Controls{false, false, false}));
  // A notice from a download the manager does not run is not believed.
  readertest::FakeZknxFileDownloader stray;
  stray.book_ = book;
  stray.postHeaderValidated();
  EXPECT_EQ(controls(sheet), (Controls{false, false, false}));
  header(book);
  EXPECT_EQ(controls(sheet), (Controls{true, true, true}));  // all three, whatever the position
}

TEST(FontSizeSheet, StartsOnTheSelectedSizeOrTheFirst) {
  struct Case {
    Size selected;
    qint64 position;
    Controls controls;
  } cases[] = {{size("1"), 0, {false, true, true}},
               {size("3"), 2, {true, false, true}},
               {size("9"), 0, {false, true, true}},
               {nullptr, 0, {false, true, true}}};
  for (const Case& c : cases) {
    ZKFontSizeWindowController sheet;
    Sizes sizes;
    sizes.selected = c.selected;
    sheet.setDelegate(&sizes);
    EXPECT_EQ(sheet.slider()->integerValue(), c.position);
    EXPECT_EQ(controls(sheet), c.controls);
    sheet.largeButtonSelected();
    sheet.setDelegate(&sizes);  // the same delegate again sets nothing up
    EXPECT_EQ(sheet.slider()->integerValue(), std::min<qint64>(c.position + 1, 2));
  }
  // Without sizes nothing can be stepped through or reported.
  ZKFontSizeWindowController sheet;
  Sizes none;
  none.list.clear();
  sheet.setDelegate(&none);
  EXPECT_EQ(controls(sheet), (Controls{false, false, false}));
  sheet.fontDidSelect();
  EXPECT_TRUE(none.reports.empty());
}

TEST(FontSizeSheet, TheWaitingFormAndOK) {
  ZKFontSizeWindowController sheet;
  sheet.showIndicator();
  EXPECT_TRUE(sheet.slider()->isHidden());
  EXPECT_FALSE(sheet.messageLabel()->isHidden());
  EXPECT_TRUE(sheet.indicator()->isAnimating());
  sheet.hideIndicator();
  EXPECT_FALSE(sheet.okButton()->isHidden());
  EXPECT_TRUE(sheet.indicator()->isHidden());
  ZKWindow parent({0, 0, 800, 600}, platform::WindowStyleMask::Titled);
  std::optional<qint64> code;
  ASSERT_TRUE(parent.beginSheet(sheet.window(), [&](qint64 c) { code = c; }));
  sheet.okButtonSelected();
  EXPECT_EQ(code, 1);
}

TEST(FontSizeSlider, WholePositionsAndItsThreeActions) {
  ZKFontSizeSlider slider({0, 0, 124, 24});
  Target target;
  slider.setTarget(&target);
  slider.setDownAction("down:");
  slider.setAction("changed:");
  slider.setContinuousAction("moved:");
  auto press = [&](double x) {
    slider.mouseDown(platform::Event::mouseEvent(platform::EventType::LeftMouseDown, {x, 12}));
  };
  auto drag = [&](double x) {
    slider.mouseDragged(platform::Event::mouseEvent(platform::EventType::LeftMouseDragged, {x, 12}));
  };
  auto release = [&] {
    slider.mouseUp(platform::Event::mouseEvent(platform::EventType::LeftMouseUp, {0, 0}));
  };

  // No range: presses and drags change nothing, every position reads 0.
  press(80);
  drag(100);
  release();
  EXPECT_EQ(slider.value(), 0);
  EXPECT_EQ(slider.valueWithPosition(60), 0);
  EXPECT_EQ(target.changes, 0);

  slider.setMaxValue(4);  // track from 12 to 112, 25 points a step
  EXPECT_EQ(slider.positionWithValue(2), 62);
  EXPECT_EQ(slider.valueWithPosition(5), 0);
  EXPECT_EQ(slider.valueWithPosition(49), 1);
  EXPECT_EQ(slider.valueWithPosition(120), 4);
  EXPECT_EQ(slider.thumbRect(), (platform::Rect{0, 0, 24, 24}));

  press(10);  // on the thumb, released where it was
  EXPECT_TRUE(slider.isMouseDown());
  release();
  EXPECT_FALSE(slider.isMouseDown());
  EXPECT_EQ(target.downs, 2);
  EXPECT_EQ(target.changes, 0);

  press(90);  // beside the thumb: it jumps there
  EXPECT_EQ(slider.value(), 3);
  drag(112);
  EXPECT_EQ(slider.value(), 4);
  EXPECT_EQ(target.moves, 1);
  release();
  EXPECT_EQ(target.changes, 1);

  slider.setEnabled(false);
  press(10);
  EXPECT_EQ(slider.value(), 4);
}

namespace {

// Size 1 in 6 pages (a page every 10 nodes), size 2 in 12 (every 5), size 3
// in 3 (every 20), not on disk yet. The container places a page's mark on
// the first page of the other size that starts after it: page p of size 1
// (node 10p) is page 2p + 1 of size 2 and page p / 2 + 1 of size 3.
struct ThreeSizes : PreBook {
  explicit ThreeSizes(const QString& id)
      // Size 3 ends at node 40: a place from there on has no page in it.
      : PreBook(id, "1", {{"1", 6, 10}, {"2", 12, 5}, {"3", 2, 20, false}}) {}
};

// The reader on size 1 at page 4, the bookmark on page 2, markers on 1, 2
// and 4, and two link jumps back to pages 4 and 1.
ZKBookWindowController* openMarked(ReaderEnvironment& env, const ThreeSizes& pre) {
  ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", qint64(0)}},
                                                        pre.book->bookID());
  ZKBookWindowController* wc = readertest::openReader(env, pre.book);
  if (!wc) return nullptr;
  for (quint64 page : {1, 2, 4}) {
    wc->setIndex(page);
    wc->markerSheetDidEnd(1, wc->markerSheetState(), page, QString());
  }
  wc->setIndex(2);
  wc->toggleBookmark();
  auto manager = ZKNBookManager::sharedManager();
  manager->addLinkJumpWithBook(pre.book, "4");
  manager->addLinkJumpWithBook(pre.book, "1");
  wc->setIndex(4);
  pre.book->clearModifedFlags();
  return wc;
}

}  // namespace

TEST(FontSizeChange, ASizeOnDiskTakesPageBookmarkMarkersAndLinkJumpsAlong) {
  ReaderEnvironment env;
  ThreeSizes pre("PRESIZES000000000001");
  ZKBookWindowController* wc = openMarked(env, pre);
  ASSERT_TRUE(wc);
  ASSERT_EQ(recordPages(*pre.book), (std::vector<QString>{"1", "2", "4"}));
  ASSERT_EQ(linkPages(*pre.book), (std::vector<QString>{"4", "1"}));

  EXPECT_TRUE(wc->fontSizeWindowControllerDidSelectFontSize(nullptr, size("2")));
  EXPECT_EQ(pre.book->fontSize(), "2");
  EXPECT_EQ(wc->bookView()->selectedFontSize()->stringValue(), "2");
  EXPECT_EQ(wc->pageSlider()->numberOfPages(), 12u);
  // Each place lands on the page that holds it: node 40 on page 8 of 5 nodes.
  EXPECT_EQ(wc->index(), 8u);
  EXPECT_EQ(wc->bookDocument()->bookmarkIndex(), 4u);
  EXPECT_EQ(wc->pageSlider()->bookmarkIndex(), 4u);
  std::vector<quint64> markers;
  for (const auto& m : wc->bookDocument()->markers().value_or(ZKBookMarkerList()))
    markers.push_back(m->index());
  EXPECT_EQ(markers, (std::vector<quint64>{2, 4, 8}));
  EXPECT_EQ(recordPages(*pre.book), (std::vector<QString>{"2", "4", "8"}));
  EXPECT_EQ(wc->bookView()->numberOfMarkers(), 3u);
  EXPECT_TRUE(wc->bookView()->markerWithIndex(8));
  EXPECT_EQ(linkPages(*pre.book), (std::vector<QString>{"8", "2"}));
  EXPECT_TRUE(flagSet(*pre.book, 2));
  EXPECT_TRUE(flagSet(*pre.book, 3));
  EXPECT_FALSE(wc->reflowIndex());
  EXPECT_FALSE(wc->reflowLinkJumps());
}

TEST(FontSizeChange, AMissingSizeWaitsForItsDownload) {
  ReaderEnvironment env;
  ThreeSizes pre("PRESIZES000000000002");
  ZKBookWindowController* wc = openMarked(env, pre);
  ASSERT_TRUE(wc);
  wc->setIndex(3);
  EXPECT_FALSE(wc->fontSizeWindowControllerDidSelectFontSize(nullptr, size("3")));
  EXPECT_EQ(env.downloads->fontSizeStarts, std::vector<std::shared_ptr<ZKNBook>>{pre.book});
  EXPECT_FALSE(wc->bookView()->pageLayerAtIndex(0));
  EXPECT_EQ(wc->bookView()->numberOfMarkers(), 0u);
  EXPECT_EQ(wc->index(), ZKBookWindowController::NotFound);
  ASSERT_TRUE(wc->reflowIndex());

  // Nothing else changes size while it is pending.
  wc->upFontSize();
  wc->downFontSize();
  wc->defaultFontSize();
  EXPECT_EQ(env.downloads->fontSizeStarts.size(), 1u);
  EXPECT_EQ(pre.book->fontSize(), "3");

  pre.sizeDownload(env, "3")->postHeaderValidated();
  EXPECT_EQ(wc->index(), 1u);  // node 30
  EXPECT_EQ(wc->pageSlider()->numberOfPages(), 2u);
  EXPECT_EQ(wc->bookDocument()->bookmarkIndex(), 1u);  // node 20
  // Page 4's mark (node 40) has no page at this size: that marker stays where it was.
  EXPECT_EQ(recordPages(*pre.book), (std::vector<QString>{"0", "1", "4"}));
  for (quint64 tab : {0, 1, 4})
    EXPECT_TRUE(wc->bookView()->markerWithIndex(tab)) << tab;         // the tabs are back
  EXPECT_EQ(linkPages(*pre.book), (std::vector<QString>{"4", "0"}));  // page 4's link keeps its page; 1 -> 0
  EXPECT_FALSE(wc->reflowIndex());
}

TEST(FontSizeCommands, DoNothingAtTheEndsAndAtTheDefault) {
  ReaderEnvironment env;
  PreBook pre("PRESIZECMDS000000001", "0", {{"0", 4, 10}, {"1", 6, 10}, {"2", 12, 5}});
  ZKBookWindowController* wc = readertest::openReader(env, pre.book);
  ASSERT_TRUE(wc);
  wc->defaultFontSize();  // already the default
  wc->downFontSize();     // already the smallest
  EXPECT_EQ(pre.book->fontSize(), "0");
  wc->upFontSize();
  EXPECT_EQ(pre.book->fontSize(), "1");
  wc->upFontSize();
  wc->upFontSize();  // the largest: nothing
  EXPECT_EQ(pre.book->fontSize(), "2");
  wc->defaultFontSize();
  EXPECT_EQ(pre.book->fontSize(), "0");
  EXPECT_TRUE(env.downloads->fontSizeStarts.empty());

  wc->showFontSize();
  ASSERT_TRUE(wc->fontSizeSheet());
  EXPECT_EQ(wc->fontSizeSheet()->slider()->integerValue(), 0);
  wc->fontSizeSheet()->largeButtonSelected();
  ASSERT_TRUE(readertest::runUntil([&] { return pre.book->fontSize() == "1"; }));
  wc->fontSizeSheet()->okButtonSelected();
  EXPECT_FALSE(wc->fontSizeSheet());
  wc->hideFontSizeWindowIndicator();  // no sheet: nothing

  // The waiting form goes when the wait ends; a sheet the user opened stays.
  wc->showFontSizeWindowIndicator();
  ASSERT_TRUE(wc->fontSizeSheet());
  EXPECT_TRUE(wc->fontSizeSheet()->indicator()->isAnimating());
  wc->hideFontSizeWindowIndicator();
  EXPECT_FALSE(wc->fontSizeSheet());
  wc->showFontSize();
  wc->hideFontSizeWindowIndicator();
  EXPECT_TRUE(wc->fontSizeSheet());
}
