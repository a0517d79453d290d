// Shows the text-book view over a QX text book with every fixed-page kind
// and the scripted renderer, whose pages are columns of text drawn here.
// Arguments: [single|spread] [left|right] [marks] [position text, e.g. SBDY:1007].
// "marks" adds a bookmark, a text marker, a selection and page-marker tabs.

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "TextReaderFixtures.h"
#include "imagereader/ZKBookMarker.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"
#include "support/FakeXmdfRenderer.h"
#include "support/TextPagePainter.h"
#include "textreader/ZKLiteralBookPageSlider.h"
#include "textreader/ZKLiteralBookView.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const bool spread = !args.contains("single");
  QTemporaryDir dir;
  const QString path = dir.path() + "/book.zknx";
  texttest::writeFile(path, texttest::qxTextBook({true, 3, true, true}));
  auto file = std::make_shared<ZKNZknxFile>();
  file->openInstanceWithPath(path);
  texttest::BookRecord record(dir.path());

  auto fake = std::make_shared<texttest::FakeXmdfRenderer>();
  fake->pagesForScale = [](double) { return 12; };
  fake->initialBinding = args.contains("left") ? 1 : 0;
  fake->painter = texttest::textPage;
  for (int p = 1; p < 12; ++p) fake->hashira[p] = QStringLiteral("第一章　猫");
  texttest::ScopedFakeRenderer maker(fake);

  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setBool(true, QStringLiteral("literal reading hashira"));
  defaults.setBool(true, QStringLiteral("literal reading number"));

  const bool marks = args.contains("marks");
  defaults.setBool(true, QStringLiteral("display marker"));
  platform::Window window(platform::Rect{100, 100, 1030, 720}, 15);
  auto content = std::make_unique<platform::View>(platform::Rect{0, 0, 1030, 720});
  auto view = std::make_unique<ZKLiteralBookView>(platform::Rect{0, 20, 1030, 700});
  auto slider = std::make_unique<ZKLiteralBookPageSlider>(platform::Rect{0, 0, 1030, 20});
  ZKLiteralBookView* v = content->addSubview(std::move(view));
  ZKLiteralBookPageSlider* s = content->addSubview(std::move(slider));
  window.setContentView(std::move(content));
  v->setLayout(spread ? 1 : 0);
  v->openBook(record.book(), file, path);
  QString position = QStringLiteral("SBDY:1007");
  for (const QString& a : args.mid(1))
    if (a.contains(':')) position = a;
  v->setPosition(ZKNLiteralPagePosition::pagePostionWithString(position));
  s->setLeftStitch(v->isLeftStitch());
  s->setCount(uint64_t(std::max(1, v->totalSteps() - 1)));
  s->setNumberOfPages(uint64_t(std::max(0, v->maxDisplayPage())));
  s->setDisplayPage(uint64_t(std::max(0, v->currentDisplayPage())));
  s->setIndex(uint64_t(std::max(0, v->stepWithPagePosition(v->position().get()))));
  if (marks) {
    XDMarkerInfo m;
    m.UniqueKey = 1;
    m.Color = 0x7fff5a5a;
    m.Frames = {{352, 150, 26, 300}, {322, 150, 26, 180}};  // page pixels from the top
    m.RectCount = 2;
    fake->markers = {m};  // after opening, which loads the book's (none)
    v->updateMarkers();
  }

  if (marks) {
    v->setBookmarkPosition(v->positionForBookmark());
    s->setBookmarkIndex(v->stepWithPagePosition(v->position().get()));
    // Passed and later page markers at the book's edges, one on this page.
    for (auto [page, colour] : {std::pair{0, 1}, {3, 3}, {9, 5}}) {
      auto at = ZKNLiteralPagePosition::initWithBodyOffset(texttest::FakeXmdfRenderer::offsetOfPage(page));
      auto marker =
          ZKBookMarker::markerWithIndex(uint64_t(v->stepWithPagePosition(at.get())), uint64_t(colour));
      marker->setPageIndex(at->stringValue());
      auto tab = ZKBookMarkerLayer::layerWithIndex(marker->index());
      tab->setMarker(marker);
      v->addMarker(tab);
    }
    // A selection on the right page, in top-down view points.
    fake->selectRects = std::vector<platform::Rect>{{900, 100, 26, 400}, {870, 100, 26, 200}};
    v->updateSelectionWithStartPoint({900, 600}, {880, 300});
  }
  window.makeKeyAndOrderFront();
  return app.exec();
}
