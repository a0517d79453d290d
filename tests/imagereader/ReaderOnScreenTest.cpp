#include <gtest/gtest.h>

#include <QFile>

#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/support/ReaderFixtures.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

namespace {

// The book's reader window, titled as the application titles it.
ZKBookWindowController* openTitled(readertest::ReaderEnvironment& env, const std::shared_ptr<ZKNBook>& book) {
  ZKBookWindowController* wc = readertest::openReader(env, book);
  if (wc) wc->window()->setTitle(wc->windowTitleForDocumentDisplayName(QString()));
  return wc;
}

// Not a check: opens a reader window on a spread of real photographs for a
// look under a virtual display:
//   screenshot out.png 10 zk_imagereader_tests --gtest_also_run_disabled_tests
//   --gtest_filter='*ReaderOnScreen*'
TEST(ReaderOnScreen, DISABLED_ShowsAPhotoSpread) {
  const char* photos[] = {"/usr/share/backgrounds/mate/nature/Garden.jpg",
                          "/usr/share/backgrounds/mate/nature/LadyBird.jpg",
                          "/usr/share/backgrounds/mate/nature/TwoWings.jpg",
                          "/usr/share/backgrounds/mate/nature/Aqua.jpg"};
  qxwriter::Book b;
  b.format = 1;
  b.bookId = "ONSCREENREADER000001";
  b.info[qxwriter::kBookName] = u"Photographs";
  b.info[qxwriter::kStitch] = u"R";
  for (const char* path : photos) {
    QFile f(QString::fromLatin1(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    const QByteArray jpeg = f.readAll();
    qxwriter::Page page;
    page.width = 2560;
    page.height = 1600;
    page.image = qxwriter::MakeJpegPage(qxwriter::Bytes(jpeg.begin(), jpeg.end()), 2560, 1600);
    b.pages.push_back(std::move(page));
  }
  auto manager = ZKNBookManager::sharedManager();
  const QString dir = manager->bookDirectoryWithBookID("ONSCREENREADER000001");
  ASSERT_TRUE(readertest::writeBytes(dir + "/book.zknx", qxwriter::WriteBook(b)));
  auto book = ZKNBook::insertNewBook(manager->objectContext());
  book->setBookID("ONSCREENREADER000001");
  book->setFileName("book.zknx");
  book->setBookName("Photographs");
  book->setState(qint64(ZKNBookStateLocal));
  book->setPage("1");

  readertest::ReaderEnvironment env;
  ZKBookWindowController* wc = openTitled(env, book);
  ASSERT_TRUE(wc);
  readertest::spinPast(60000);
}

}  // namespace

namespace {

// Not a check: a reader window on the colophon page, where the toolbar holds
// "ReadEnd" right after "Tag", for a look under a virtual display.
TEST(ReaderOnScreen, DISABLED_ShowsTheToolbarOnTheColophonPage) {
  readertest::ReaderEnvironment env;
  auto book = readertest::makeReaderBook(QStringLiteral("ONSCREENTOOLBAR00001"), readertest::bookSpec(4));
  ASSERT_TRUE(book);
  ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", qint64(0)}}, book->bookID());
  book->setPage(QStringLiteral("3"));
  book->setReadFinish(true);
  book->setFinishDate(QStringLiteral("2026/12/31"));
  ZKBookWindowController* wc = openTitled(env, book);
  ASSERT_TRUE(wc);
  wc->showWindow();
  readertest::spinPast(8000);
}

}  // namespace

namespace {

// Not a check: the marker sheet on a reader window that already holds two
// markers, browsing the first, for a look under a virtual display (capture
// the root with `import -window root`: `xwd -root` shows the sheet black).
TEST(ReaderOnScreen, DISABLED_ShowsTheMarkerSheet) {
  readertest::ReaderEnvironment env;
  auto book = readertest::makeReaderBook(QStringLiteral("ONSCREENMARKERS00001"), readertest::bookSpec(8));
  ASSERT_TRUE(book);
  ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", qint64(0)}}, book->bookID());
  book->setPage(QStringLiteral("2"));
  ZKBookWindowController* wc = openTitled(env, book);
  ASSERT_TRUE(wc);
  wc->showWindow();
  readertest::spinPast(1500);
  // Two markers made as the sheet's end makes them, then the sheet on the first.
  const struct {
    quint64 page, colour;
    const char* memo;
  } made[] = {{2, 2, "The harbour at dawn\nsecond line"}, {5, 4, "Map of the old town"}};
  for (const auto& m : made) {
    wc->setIndex(m.page);
    wc->markerSheetDidEnd(1, wc->markerSheetState(), m.colour, QString::fromUtf8(m.memo));
  }
  wc->setIndex(2);
  wc->toggleMarker();
  readertest::spinPast(60000);
}

}  // namespace

namespace {

// Not a check: the scale pop-up over a spread at 150 %, for a look under a
// virtual display (capture the root with `import -window root`).
TEST(ReaderOnScreen, DISABLED_ShowsTheScalePopUp) {
  readertest::ReaderEnvironment env;
  auto book = readertest::makeReaderBook(QStringLiteral("ONSCREENSCALE0000001"), readertest::bookSpec(8));
  ASSERT_TRUE(book);
  ZKNBookManager::sharedManager()->writeBookPreferences(
      QVariantMap{{"pageLayout", qint64(4)}, {"pageFit", qint64(0)}, {"scale", 1.5}}, book->bookID());
  book->setPage(QStringLiteral("3"));
  ZKBookWindowController* wc = openTitled(env, book);
  ASSERT_TRUE(wc);
  wc->showWindow();
  readertest::spinPast(1500);
  wc->showScale();
  readertest::spinPast(60000);
}

}  // namespace

namespace {

// Not a check: the loupe over the seam of a spread, for a look
// under a virtual display.
TEST(ReaderOnScreen, DISABLED_ShowsTheLoupe) {
  readertest::ReaderEnvironment env;
  auto book = readertest::makeReaderBook(QStringLiteral("ONSCREENLOUPE0000001"), readertest::bookSpec(8));
  ASSERT_TRUE(book);
  ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", qint64(4)}}, book->bookID());
  book->setPage(QStringLiteral("3"));
  ZKBookWindowController* wc = openTitled(env, book);
  ASSERT_TRUE(wc);
  wc->showWindow();
  readertest::spinPast(1500);
  wc->toggleLoupe();
  ZKBookView* view = wc->bookView();
  // On the seam of the spread, so both pages show in the loupe.
  const platform::Rect a = view->pageLayerAtIndex(0)->frame(), b = view->pageLayerAtIndex(1)->frame();
  const platform::Point seam{(std::min(a.maxX(), b.maxX()) + std::max(a.minX(), b.minX())) / 2 + 20, a.midY()};
  view->mouseMoved(platform::Event::mouseEvent(platform::EventType::MouseMoved, view->convertPointToView(seam, nullptr)));
  readertest::spinPast(60000);
}

}  // namespace
