// The pane in a window, to look at: run with
// --gtest_also_run_disabled_tests --gtest_filter='*OnScreen*'.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "sidebar/ZKUtilitiesViewController.h"
#include "sidebar/support/FakeSidebarNeighbours.h"
#include "tests/support/EventLoopWaits.h"

namespace {

// The window lasts only as long as the test body, so this wait is what keeps it up long enough to
// be looked at.
void holdOnScreen() { zktest::spinPast(4000); }

// Nothing is asserted: the result is judged by eye, and the DISABLED_ prefix spares ordinary runs
// the wait.
TEST(PaneOnScreen, DISABLED_ALocalBook) {
  auto downloads = std::make_shared<sidebartest::FakeDownloadManager>();
  ZKNDownloadManager::setSharedManager(downloads);
  const QString id = QStringLiteral("PANEONSCREEN00000001");
  // Here 240 pages are printed from 1, so position 41 should read as Last Page 42 and bookmark 12
  // as Bookmark Page 13.
  auto book = sidebartest::libraryBook(id, sidebartest::zknxBytes(id.toStdString(), 240, 1));
  book->setBookName(QStringLiteral("A Long Journey Home"));
  book->setWriterName(QStringLiteral("Jane Writer"));
  book->setPublisherName(QStringLiteral("Harbour Books"));
  book->setSeriesName(QStringLiteral("Journeys"));
  book->setIsbn(QStringLiteral("978-1-23456-789-0"));
  book->setBookDate(QStringLiteral("2019-04-01"));
  book->setPage(QStringLiteral("41"));
  book->setBookmarkIndex(QStringLiteral("12"));
  book->setThumbnailImage(sidebartest::pngData(120, 170));
  book->setComment(QString(QStringLiteral("A summary of what happens on the way, told at some length. ")).repeated(8));

  auto pane = std::make_shared<ZKUtilitiesViewController>();
  // Declared after the pane, so it is destroyed first, while the controller behind the view it
  // displays still exists.
  platform::Window window(platform::Rect(40, 40, 320, 760), platform::WindowStyleMask::Titled);
  window.setTitle(QStringLiteral("information"));
  platform::View* root = window.contentView()->addSubview(pane->takeView());
  // The root, scroll view and outline get the same size by hand, before the book is set, so the
  // rows are laid out at the full width.
  root->setFrame({0, 0, 320, 760});
  pane->scrollView()->setFrame({0, 0, 320, 760});
  pane->outlineView()->setFrame({0, 0, 320, 760});
  pane->setObject(book);
  window.orderFront();
  holdOnScreen();
  ZKNDownloadManager::setSharedManager(nullptr);
}

TEST(PaneOnScreen, DISABLED_SeriesBooksInAReader) {
  auto downloads = std::make_shared<sidebartest::FakeDownloadManager>();
  ZKNDownloadManager::setSharedManager(downloads);
  const QString id = QStringLiteral("PANEONSCREEN00000002");
  auto book = sidebartest::libraryBook(id, {});
  book->setBookName(QStringLiteral("Journeys 2"));
  auto pane = std::make_shared<ZKUtilitiesViewController>();
  platform::Window window(platform::Rect(40, 40, 320, 760), platform::WindowStyleMask::Titled);
  window.setTitle(QStringLiteral("series"));
  platform::View* root = window.contentView()->addSubview(pane->takeView());
  root->setFrame({0, 0, 320, 760});
  pane->scrollView()->setFrame({0, 0, 320, 760});
  pane->outlineView()->setFrame({0, 0, 320, 760});
  // Type 1 shows the series alone, so the pane stays empty until the books are handed over below.
  pane->setType(1);
  pane->setObject(book);
  // Holds the one book the library owns, keyed by ID; each line below is parsed with this
  // dictionary at hand, and only the second line carries that ID.
  ZKNSeriesBook::BooksDictionary held{{id, book}};
  auto line = [&](const QString& text) { return ZKNSeriesBook::initWithString(text, &held); };
  // Hands over the answer directly, with no request behind it. The first argument names the book
  // it is for, and the last repeats the line of the third book in the list.
  pane->seriesBooksArrived(
      id,
      {line(QStringLiteral("PANEONSCREEN00000001\tJourneys 1\tJane\ttrunk\tno\t\t11\tyes\tno\t0\t")),
       line(id + QStringLiteral("\tJourneys 2\tJane\t\tno\t\t12\tyes\tno\t0\t")),
       line(QStringLiteral("PANEONSCREEN00000003\tJourneys 3\tJane\t\tno\t\t13\tno\tno\t5\t")),
       line(QStringLiteral("PANEONSCREEN00000004\tJourneys 4\tJane\t\tno\t\t14\tno\tno\t0\t"))},
      line(QStringLiteral("PANEONSCREEN00000003\tJourneys 3\tJane\t\tno\t\t13\tno\tno\t5\t")));
  window.orderFront();
  holdOnScreen();
  ZKNDownloadManager::setSharedManager(nullptr);
}

}  // namespace
