// Not a check: a reader window with a full-size screentone page fitted to
// the real screen, and with ZK_ONSCREEN_OVERVIEW=1 its overview open, for a
// look under a virtual display:
//   screenshot out.png 10 zk_imagereader_tests --gtest_also_run_disabled_tests
//   --gtest_filter='ReaderOnScreen*'  (ZK_ONSCREEN_MARKER=1: a marker with a memo)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKMarkerWindowController.h"
#include "platform/ui/TextView.h"
#include "imagereader/support/ReaderFixtures.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Window.h"

namespace {

// A grey page as a scanner gives it: panel borders, dot and line screens
// of several densities and a soft gradient.
qxwriter::Bytes screentonePage(uint32_t w, uint32_t h, int seed) {
  qxwriter::RgbImage img{w, h, 1, qxwriter::Bytes(size_t(w) * h, 255)};
  const uint32_t mid = h / 2 + uint32_t(seed * 40);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t g = 250;
      const bool border = x < 60 || x >= w - 60 || y < 60 || y >= h - 60;
      const bool gutter = (y > mid - 20 && y < mid + 20) || (y < mid && x > w / 2 - 15 && x < w / 2 + 15);
      if (border || gutter) g = 255;
      else if (y < mid && x < w / 2) g = ((x % 6) < 3 && (y % 6) < 3) ? 30 : 245;  // coarse dots
      else if (y < mid) g = ((x + y) % 4 == 0) ? 40 : 240;                          // line screen
      else g = ((x % 3) == 0 && (y % 3) == 0) ? 20 : uint8_t(120 + 120 * x / w);  // fine dots on a ramp
      const bool frame = !border && !gutter &&
                         (x < 66 || x >= w - 66 || y < 66 || y >= h - 66 || (y > mid - 26 && y < mid + 26) ||
                          (y < mid && x > w / 2 - 21 && x < w / 2 + 21));
      if (frame) g = 0;
      img.pixels[size_t(y) * w + x] = g;
    }
  return qxwriter::MakeJpegPage(img);
}

TEST(ReaderOnScreen, DISABLED_FullSizePageFittedAndTheOverview) {
  readertest::ReaderEnvironment env;
  platform::Screen::resetOverrides();  // the display's own screen
  const QString id = QStringLiteral("ONSCREENREADER000001");
  auto book = readertest::makeReaderBook(id, readertest::bookSpec(4));
  ASSERT_TRUE(book);
  qxwriter::Book b;
  b.format = 1;
  b.bookId = id.toStdString();
  b.info[qxwriter::kBookName] = u"ハルコの日々";
  b.info[qxwriter::kStitch] = u"R";
  b.chapters.push_back({"Body", 1, 0, 0});
  for (int i = 0; i < 4; ++i) {
    qxwriter::Page page;
    page.displayNumber = uint16_t(i + 1);
    page.width = 1200;
    page.height = 1700;
    page.image = screentonePage(1200, 1700, i);
    b.pages.push_back(std::move(page));
  }
  auto manager = ZKNBookManager::sharedManager();
  ASSERT_TRUE(readertest::writeBytes(manager->bookDirectoryWithBookID(id) + "/book.zknx", qxwriter::WriteBook(b)));
  book->setBookName(QStringLiteral("ハルコの日々"));
  ZKBookWindowController* wc = readertest::openReader(env, book);
  ASSERT_TRUE(wc);
  wc->showWindow();
  wc->setIndex(1);  // a full spread
  readertest::spinPast(1000);
  if (std::getenv("ZK_ONSCREEN_OVERVIEW")) wc->exposeButtonSelected();
  if (std::getenv("ZK_ONSCREEN_MARKER")) {
    wc->toggleMarker();
    if (ZKMarkerWindowController* sheet = wc->markerSheet()) {
      sheet->textView()->setString(QStringLiteral("Read this panel again"));
      sheet->okButtonSelected(nullptr);
    }
  }
  const char* seconds = std::getenv("ZK_ONSCREEN_SECONDS");
  readertest::spinPast(1000 * (seconds ? std::atoi(seconds) : 20));
}

}  // namespace
