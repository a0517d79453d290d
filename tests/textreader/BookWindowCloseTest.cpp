/*
 * Closes, suspends or abandons a text-book window and checks what ends up in the book. A close
 * stores the position and text markers, saves, stamps the last access and sends one sync, whose
 * answer arrives later through a sync manager that holds it back. Clearing the modified flags
 * waits for a good answer, so each step is checked before and after answerAll. A window closed
 * before its book opened must write no reading state at all.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "BookWindowFixture.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKWindow.h"
#include "platform/core/NotificationCenter.h"
#include "platform/store/ManagedObjectContext.h"

using namespace texttest;

namespace {

const FixedPages kAllPages{true, 2, true, true};

// Builds a marker as the renderer reports it; the test gives these to the fake, and the close has
// to turn them into the book's own form.
XDMarkerInfo textMarker(quint64 key) {
  XDMarkerInfo m;
  m.UniqueKey = key;
  m.Comment = QStringLiteral("memo");
  m.StartPos = 1010;
  m.EndPos = 1020;
  m.InputDate = QStringLiteral("2026/12/31 10:00:00");
  m.Color = 0xFFFF0000;
  return m;
}

}  // namespace

TEST(TextBookWindowClosing, StoresPositionAndTextMarkersSavesStampsAndSyncs) {
  TextWindowEnvironment env;
  // Holds the requests until answerAll, so the state between sending and answering can be
  // examined.
  auto sync = std::make_shared<HeldSyncManager>();
  ZKNSyncManager::setSharedManager(sync);
  auto manager = ZKNBookManager::sharedManager();
  struct Case {
    bool onCopyright;
    QString date;  // the sync's answer; empty: a failure
  };
  int n = 0;
  for (const Case& c : {Case{false, "2026/12/31 12:00:00"}, Case{true, ""}}) {
    SCOPED_TRACE(n);
    auto book = makeTextBook(textBookID("CLOSE", n++), kAllPages);
    ASSERT_TRUE(book);
    ZKLiteralBookWindowController* wc = env.open(book);
    ASSERT_TRUE(wc);
    // Auto-play is left running so that the close has a live timer to deal with.
    wc->toggleAuto();
    goToBodyPage(wc, 5);
    const QString shown = wc->bookView()->positionForBookmark()->stringValue();
    if (c.onCopyright) {
      wc->bookView()->setPosition(ZKNLiteralPagePosition::initWithChapter(ZKLiteralPageChapterCopyright, 0));
    }
    // Given to the renderer after the open, so they can reach the book only if the close fetches
    // them.
    env.fake->markers = {textMarker(7)};
    book->setModifiedFlags(0);
    sync->updates.clear();

    env.close(book);
    EXPECT_FALSE(env.controller.documentForBook(book.get()));
    EXPECT_EQ(book->page(), c.onCopyright ? QStringLiteral("0") : shown);
    ASSERT_EQ(book->textMarkers().size(), 1);
    EXPECT_EQ(book->textMarkers()[0].toMap().value("comment").toString(), QStringLiteral("memo"));
    EXPECT_FALSE(manager->objectContext()->hasChanges());
    EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(book->lastAccess()).hasMatch())
        << book->lastAccess().toStdString();
    // One sync, sent at once; its answer comes later and touches only the book.
    ASSERT_EQ(sync->updates.size(), 1u);
    EXPECT_EQ(sync->updates[0].first, book);
    EXPECT_TRUE(sync->asyncFlags.back());
    // The flag is set before the answer is known; if the sync fails, the book still counts as
    // changed and can be sent again.
    EXPECT_TRUE(book->modifiedFlags().toLongLong() & (1 << 1));
    sync->answerAll(c.date);
    if (c.date.isEmpty()) {
      EXPECT_TRUE(book->modifiedFlags().toLongLong() & (1 << 1));
    } else {
      EXPECT_EQ(book->modifiedFlags().toLongLong(), 0);
      EXPECT_EQ(book->conditionUpdatedDate(), c.date);
    }

    // Opening again starts where the book was closed; "0" names no place.
    wc = env.open(book);
    ASSERT_TRUE(wc);
    if (c.onCopyright) {
      // With "0" stored there is no position to restore, and the book opens at its cover.
      EXPECT_EQ(wc->bookView()->positionChapter(), ZKLiteralPageChapterCover);
    } else {
      EXPECT_EQ(wc->bookView()->positionForBookmark()->stringValue(), shown);
      EXPECT_EQ(env.fake->page(), 5);
    }
    env.close(book);
  }
}

// Suspending does the storing and syncing of a close while the window stays on screen.
TEST(TextBookWindowClosing, SuspendingStoresThePositionAndSyncsWithoutClosing) {
  TextWindowEnvironment env;
  auto sync = std::make_shared<HeldSyncManager>();
  ZKNSyncManager::setSharedManager(sync);
  auto book = makeTextBook(textBookID("SUSP", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  goToBodyPage(wc, 3);
  wc->suspendBook();
  EXPECT_EQ(book->page(), wc->bookView()->positionForBookmark()->stringValue());
  EXPECT_EQ(sync->updates.size(), 1u);
  EXPECT_TRUE(wc->window()->isVisible());
  // Without a sync manager nothing is sent and the flags stay.
  ZKNSyncManager::setSharedManager(nullptr);
  // Cleared first, so the flag seen below comes from syncBook, which sets it even with no manager
  // to send to.
  book->setModifiedFlags(0);
  wc->syncBook();
  EXPECT_TRUE(book->modifiedFlags().toLongLong() & (1 << 1));
}

// A window must react to its own closing alone, and an open sheet must be ended before the window
// goes.
TEST(TextBookWindowClosing, ASheetEndsWithZeroAndOtherWindowsChangeNothing) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("SHEET", 1), kAllPages);
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);

  // Another window closing: no stamp, no change.
  const QString before = book->lastAccess();
  ZKWindow other(platform::Rect{0, 0, 200, 100});
  other.makeKeyAndOrderFront();
  other.close();
  EXPECT_EQ(book->lastAccess(), before);
  EXPECT_TRUE(wc->window()->toolbar()->delegate());

  auto* window = dynamic_cast<ZKWindow*>(wc->window());
  ASSERT_TRUE(window);
  ZKWindow sheet(platform::Rect{0, 0, 300, 120});
  std::vector<qint64> codes;
  ASSERT_TRUE(window->beginSheet(&sheet, [&](qint64 code) { codes.push_back(code); }));
  wc->toggleAuto();
  wc->prepareToClose();
  // Comparing the whole list checks two things at once: the code is 0 and the handler ran a single
  // time.
  EXPECT_EQ(codes, std::vector<qint64>{0});
  EXPECT_FALSE(wc->autoTimer());
  // The toolbar lets its items go with its delegate.
  EXPECT_FALSE(wc->window()->toolbar()->delegate());
  EXPECT_TRUE(wc->window()->toolbar()->items().empty());
}

// Opening is scheduled for later, so a window can close while its book is still unread.
TEST(TextBookWindowClosing, AWindowClosedBeforeItsBookOpenedLeavesTheReadingStateAlone) {
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("EARLY", 1), kAllPages);
  ASSERT_TRUE(book);
  // A position and a marker stored earlier: a close that asked the unopened view for its state
  // would overwrite them.
  book->setPage(QStringLiteral("SBDY:3007"));
  book->setTextMarkers({QVariantMap{{"uniquekey", 3}, {"startoffset", 10}, {"endoffset", 20}}});
  int opened = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKLiteralBookWindowControllerDidOpenBookNotification, nullptr, [&](const platform::Notification&) { ++opened; });
  env.controller.openBooks({book});
  ASSERT_TRUE(env.windowOf(book));
  env.close(book);
  // Past the time the open was due: had it stayed scheduled, it would have run.
  ASSERT_TRUE(zktest::spinPast(700));
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(book->page(), QStringLiteral("SBDY:3007"));
  EXPECT_EQ(book->textMarkers().size(), 1);
}
