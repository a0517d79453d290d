// The read-end stamp, timed page turning and the navigation document mode.

#include <gtest/gtest.h>

#include "foundation/ZKNUtilityAdditions.h"
#include "foundation/ZKPreferences.h"
#include "imagereader/ZKBookMarker.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/support/ReaderFixtures.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "platform/core/Bundle.h"
#include "platform/core/Date.h"
#include "platform/core/RunLoop.h"

using readertest::bookSpec;
using readertest::makeReaderBook;
using readertest::ReaderEnvironment;

namespace {

constexpr quint64 none = ZKBookWindowController::NotFound;

QString bookID(int n) { return QStringLiteral("MODE%1").arg(n, 16, 10, QLatin1Char('0')); }

// Builds a window without a document. The layout is written before loadContents() so that the
// window starts with it, and each caller passes its own id so that no two books share stored
// preferences. The book is only checked with EXPECT, as ASSERT cannot be used in a function that
// returns a value.
std::unique_ptr<ZKBookWindowController> window(int id, int pages, std::set<int> hidden, quint64 layout,
                                               int navigations = 0) {
  readertest::ReaderBookSpec spec = bookSpec(pages, u"R", std::move(hidden));
  spec.navigations = navigations;
  auto book = makeReaderBook(bookID(id), spec);
  EXPECT_TRUE(book);
  ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", qint64(layout)}}, book->bookID());
  auto wc = std::make_unique<ZKBookWindowController>(book);
  wc->loadContents();
  return wc;
}

// The auto preferences of one test, put back afterwards.
struct AutoPreferences {
  // Members are initialised in this order, so prefs has to come first: the fields below read the
  // old values through it before the constructor body overwrites them.
  ZKPreferences& prefs = ZKPreferences::sharedPreferences();
  qint64 duration = prefs.autoDuration();
  bool loop = prefs.autoLoop(), sound = prefs.autoPlaySound();
  QString path = prefs.autoSoundFilePath();
  AutoPreferences(qint64 d, bool l) {
    prefs.setAutoDuration(d);
    prefs.setAutoLoop(l);
    // Sound stays off unless a test turns it on itself.
    prefs.setAutoPlaySound(false);
  }
  // Runs on an early ASSERT return too. The sound path is put back although the constructor leaves
  // it alone, because a test may set it through prefs.
  ~AutoPreferences() {
    prefs.setAutoDuration(duration);
    prefs.setAutoLoop(loop);
    prefs.setAutoPlaySound(sound);
    prefs.setAutoSoundFilePath(path);
  }
};

}  // namespace

// Each case toggles the stamp on, turns away and back, and toggles it off. The layer exists only
// while the last visible page is shown, whereas the finish date belongs to the book and survives
// the turns.
TEST(ReadEnd, TheStampFollowsTheLastVisiblePageAndTheToggle) {
  struct Case {
    quint64 layout;
    int pages;
    std::set<int> hidden;
    quint64 last;     // where the stamp shows
    quint64 before;   // a page away from it
  } cases[] = {
      {0, 6, {}, 5, 4},
      {0, 6, {4, 5}, 3, 2},    // hidden last pages: the last visible one
      {4, 6, {}, 5, 2},        // double: 5 in the first slot of the spread (5, 6)
      {4, 5, {}, 4, 2},        // double: 4 in the second slot of (3, 4)
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(id);
    auto wc = window(id++, c.pages, c.hidden, c.layout);
    auto book = wc->book();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    int posted = 0;
    // Bound to this window as the sender, so posts from other windows are not counted.
    auto observer = center.addObserverForName(ZKBookWindowControllerDidChangeReadEndNotification, wc.get(),
                                              [&](const platform::Notification& n) {
                                                ++posted;
                                                EXPECT_EQ(n.userInfo.value("book").value<std::shared_ptr<ZKNBook>>(), book);
                                              });
    wc->setIndex(c.last);
    ASSERT_TRUE(wc->isOkuzukeVisible());
    // Being on the last page is not enough: without a finished book there is no stamp.
    EXPECT_FALSE(wc->bookView()->readEndLayer());
    // Taken before the toggle to show that stamping also marks the book as modified.
    const QVariant flags = book->modifiedFlags();
    wc->toggleReadEnd();
    ASSERT_TRUE(book->isReadFinish());
    const QString date = book->finishDate();
    EXPECT_EQ(date, ZKNUtilityAdditions::today());
    ASSERT_TRUE(wc->bookView()->readEndLayer());
    EXPECT_EQ(wc->bookView()->readEndLayer()->index(), c.last);
    EXPECT_NE(book->modifiedFlags(), flags);
    EXPECT_EQ(posted, 1);

    // Turning away drops the layer; coming back makes it again with the date unchanged.
    wc->setIndex(c.before);
    EXPECT_FALSE(wc->isOkuzukeVisible());
    EXPECT_FALSE(wc->bookView()->readEndLayer());
    wc->setIndex(c.last);
    ASSERT_TRUE(wc->bookView()->readEndLayer());
    EXPECT_EQ(book->finishDate(), date);

    wc->toggleReadEnd();
    EXPECT_FALSE(book->isReadFinish());
    EXPECT_TRUE(book->finishDate().isEmpty());
    EXPECT_FALSE(wc->bookView()->readEndLayer());
    // One post for each toggle: the page turns in between added none.
    EXPECT_EQ(posted, 2);
  }
}

TEST(ReadEnd, TheStampCarriesTheStoredDateOnThePicture) {
  const platform::Image picture = platform::Image::fromFile(
      platform::Bundle::mainBundle().pathForResource(QStringLiteral("read_end"), QStringLiteral("png")));
  ASSERT_FALSE(picture.isNull());
  // An empty date gives the undated picture, the baseline for the pixel comparison.
  const platform::Image plain = ZKBookWindowController::newReadEndImageWithDate(QString(), 0);
  const platform::Image dated = ZKBookWindowController::newReadEndImageWithDate(QStringLiteral("2026/12/31"), 0);
  ASSERT_EQ(dated.size(), picture.size());
  // The date darkens the band 95 points above the bottom, centred on x 72.
  const QImage a = plain.qimage(), b = dated.qimage();
  // Differing pixels must lie in columns 22 to 121, which is 50 points to each side of 72, and
  // above the lowest 90 rows.
  int changed = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        ++changed;
        EXPECT_GE(x, 22);
        EXPECT_LT(x, 122);
        EXPECT_LT(y, a.height() - 90);
      }
  // Without a minimum, a date that was never drawn would pass, since the loop would then find
  // nothing to check.
  EXPECT_GT(changed, 20);
}

TEST(AutoTurning, TicksTurnPagesStopOrLoopAtTheEnd) {
  AutoPreferences prefs(0, false);
  auto wc = window(200, 3, {}, ZKBookPageLayoutTwoStep);
  wc->setIndex(0);
  wc->toggleAuto();
  ASSERT_TRUE(wc->autoTimer());
  // A duration of 0 would spin: the shortest interval is one second.
  EXPECT_EQ(wc->autoTimer()->timeInterval(), 1.0);
  std::vector<std::pair<quint64, quint64>> seen;
  // fire() runs a tick at once, without waiting out the interval. The timer is looked up anew each
  // round because a tick may end it.
  for (int i = 0; i < 5 && wc->autoTimer(); ++i) {
    wc->autoTimer()->fire();
    seen.push_back({wc->index(), wc->bookView()->step()});
  }
  // From page 0, step 0, each page takes two ticks, so five ticks reach the second half of page 2,
  // the last place in a three-page book.
  const std::vector<std::pair<quint64, quint64>> want = {{0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
  EXPECT_EQ(seen, want);
  ASSERT_TRUE(wc->autoTimer());
  wc->autoTimer()->fire();  // nothing moved: the end without loop stops
  EXPECT_FALSE(wc->autoTimer());
  EXPECT_EQ(wc->index(), 2u);

  // The first window has stopped by now, so the changed preferences matter only to the window made
  // next.
  prefs.prefs.setAutoLoop(true);
  prefs.prefs.setAutoDuration(3);
  auto single = window(201, 4, {}, 0);
  single->setIndex(3);
  single->toggleAuto();
  EXPECT_EQ(single->autoTimer()->timeInterval(), 3.0);
  single->autoTimer()->fire();
  // With looping on, a tick on the last page goes to the first and keeps the timer.
  EXPECT_EQ(single->index(), 0u);
  ASSERT_TRUE(single->autoTimer());
  single->toggleAuto();
  EXPECT_FALSE(single->autoTimer());
}

TEST(AutoTurning, AManualTurnRestartsAndAPausedTimerWaits) {
  AutoPreferences prefs(2, false);
  auto wc = window(210, 6, {}, 0);
  wc->setIndex(0);
  wc->goNextPage();  // no timer: nothing is made
  EXPECT_FALSE(wc->autoTimer());
  wc->toggleAuto();
  // Kept for comparison: the manual turn has to put a different timer in its place and invalidate
  // this one.
  const auto first = wc->autoTimer();
  // 30 milliseconds is far below the two-second interval, so the timer cannot tick by itself here.
  readertest::spinPast(30);
  wc->goNextPage();
  ASSERT_TRUE(wc->autoTimer());
  EXPECT_NE(wc->autoTimer(), first);
  EXPECT_FALSE(first->isValid());
  EXPECT_GE(wc->autoTimer()->fireDate(), first->fireDate());

  // Pausing keeps the timer object and only moves its fire date out of reach.
  wc->pauseAutoTimer();
  EXPECT_GE(wc->autoTimer()->fireDate(), platform::DistantFuture);
  // A duration of 0 does not resume a paused timer, unlike toggleAuto(), which starts one at a
  // second. Once the duration is positive, the same call sets it running.
  prefs.prefs.setAutoDuration(0);
  wc->resumeAutoTimer();
  EXPECT_GE(wc->autoTimer()->fireDate(), platform::DistantFuture);
  prefs.prefs.setAutoDuration(2);
  wc->resumeAutoTimer();
  EXPECT_LT(wc->autoTimer()->fireDate(), platform::DistantFuture);
}

TEST(AutoTurning, AMissingSoundFilePlaysNothingAndTurningGoesOn) {
  AutoPreferences prefs(1, false);
  prefs.prefs.setAutoPlaySound(true);
  prefs.prefs.setAutoSoundFilePath(QStringLiteral("/nonexistent/turn.wav"));
  auto wc = window(220, 4, {}, 0);
  wc->setIndex(0);
  wc->toggleAuto();
  // The tick must turn the page and keep the timer even though no sound could be made from the
  // path.
  wc->autoTimer()->fire();
  EXPECT_EQ(wc->index(), 1u);
  EXPECT_FALSE(wc->autoSound());
  EXPECT_TRUE(wc->autoTimer());
}

TEST(Navigation, EnteringAndLeavingSwapCountsMarkersAndTheBodyPage) {
  ReaderEnvironment env;
  AutoPreferences prefs(1, false);
  readertest::ReaderBookSpec spec = bookSpec(8);
  spec.navigations = 3;
  auto book = makeReaderBook(bookID(300), spec);
  ASSERT_TRUE(book);
  // Markers and bookmark are stored before the book is opened, so that the window finds them while
  // loading.
  ZKBookMarkersStore(*book, {ZKBookMarker::markerWithIndex(2, 1), ZKBookMarker::markerWithIndex(5, 3)});
  book->setBookmarkIndex(QStringLiteral("4"));
  env.controller.openBooks({book});
  auto doc = env.controller.documentForBook(book.get());
  ASSERT_TRUE(doc && !doc->windowControllers().empty());
  // A borrowed pointer: the document's list holds the controller.
  auto* wc = dynamic_cast<ZKBookWindowController*>(doc->windowControllers().front().get());
  ASSERT_TRUE(wc);
  wc->setIndex(5);
  ASSERT_EQ(wc->bookView()->zSortedMarkers().size(), 2u);
  // Auto turning is on so that entering navigation has a timer to pause.
  wc->toggleAuto();

  wc->startNavigations();
  EXPECT_TRUE(wc->bookView()->isNavigating());
  EXPECT_EQ(wc->index(), 0u);
  // The slider now counts the three navigation pages instead of the eight body pages, and it shows
  // neither bookmark nor markers of the body.
  EXPECT_EQ(wc->pageSlider()->numberOfPages(), 3u);
  EXPECT_EQ(wc->pageSlider()->bookmarkIndex(), none);
  EXPECT_TRUE(wc->bookView()->navigationLayer());
  EXPECT_TRUE(wc->bookView()->zSortedMarkers().empty());
  EXPECT_GE(wc->autoTimer()->fireDate(), platform::DistantFuture);  // paused
  EXPECT_FALSE(wc->isOkuzukeVisible());
  wc->goNextPage();
  EXPECT_EQ(wc->index(), 1u);
  EXPECT_EQ(book->page(), "5");  // the body page is kept

  // Leaving through the strip goes back to the stored body page.
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKBookViewNavigationClickedNotification,
                                                                     wc->bookView());
  EXPECT_FALSE(wc->bookView()->isNavigating());
  EXPECT_EQ(wc->index(), 5u);
  EXPECT_EQ(wc->pageSlider()->numberOfPages(), 8u);
  EXPECT_EQ(wc->pageSlider()->index(), 5u);
  // The stored bookmark "4" does not come back on the slider when navigation ends, whereas the
  // markers do.
  EXPECT_EQ(wc->pageSlider()->bookmarkIndex(), none);
  EXPECT_FALSE(wc->bookView()->navigationLayer());
  EXPECT_EQ(wc->bookView()->zSortedMarkers().size(), 2u);
  EXPECT_LT(wc->autoTimer()->fireDate(), platform::DistantFuture);  // running again
  wc->toggleAuto();

  // A stored page that names no body page returns to the first.
  wc->startNavigations();
  // Eight pages have the indexes 0 to 7, so "8" is the first value out of range. It is set during
  // navigation because leaving reads the stored page.
  book->setPage(QStringLiteral("8"));
  wc->endNavigation();
  EXPECT_EQ(wc->index(), 0u);
}
