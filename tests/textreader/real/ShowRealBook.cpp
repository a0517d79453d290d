// Shows the text-book view over the real renderer: a Shift_JIS plain book
// with ruby, bound on the right, for a look under Xvfb.
// Arguments: [single|spread] [qx] [marker]. The book is shown from its
// second page. "qx" shows a QX text book (a markup flow) instead. "marker"
// selects the first four
// columns of the shown page, makes them a text marker, saves it to the
// book's record, closes the view and shows the book opened again.

#include <QApplication>
#include <QTemporaryDir>

#include "TextReaderFixtures.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"
#include "real/RealBooks.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "textreader/ZKLiteralBookView.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const bool spread = args.contains("spread");
  XmdfBookRenderer::installRendererMaker();
  QTemporaryDir dir;
  const bool qx = args.contains("qx");
  const QString path = dir.path() + (qx ? "/book.zknx" : "/book.txt");
  if (!(qx ? texttest::writeFile(path, realtext::qxRubyBook()) : realtext::writeSjisBook(path, realtext::rubyBookUtf8())))
    return 1;
  texttest::BookRecord record(dir.path());
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setBool(true, QStringLiteral("display marker"));

  const platform::Rect frame = spread ? platform::Rect{0, 0, 1030, 700} : platform::Rect{0, 0, 600, 800};
  auto open = [&] {
    auto view = std::make_unique<ZKLiteralBookView>(frame);
    view->setLayout(spread ? 1 : 0);
    auto file = std::make_shared<ZKNZknxFile>();
    file->openInstanceWithPath(path);
    view->openBook(record.book(), file, path);
    app.processEvents();
    view->setPosition(ZKNLiteralPagePosition::initWithBodyPercent(0));
    view->moveNextPosition();
    return view;
  };
  if (args.contains("marker")) {
    auto first = open();
    app.processEvents();
    ZKLiteralBookPageLayer* page = spread ? first->visibleSpreadRightPageLayer() : first->visibleSinglePageLayer();
    if (!page || !realtext::markColumns(*first, *page, 4)) {
      std::fprintf(stderr, "no marker made\n");
      return 1;
    }
    first->saveTextMarkers();
    std::fprintf(stderr, "markers kept in the record: %lld\n", static_cast<long long>(record.book()->textMarkers().size()));
  }
  platform::Window window(platform::Rect{50, 50, frame.width(), frame.height()}, 15);
  auto content = std::make_unique<platform::View>(frame);
  ZKLiteralBookView* v = content->addSubview(open());
  window.setContentView(std::move(content));
  (void)v;
  window.makeKeyAndOrderFront();
  return app.exec();
}
