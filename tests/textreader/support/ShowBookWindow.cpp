// Opens a library text book in its window through the book document, as the
// shelf does, in a private home, for a look under Xvfb. The scripted
// renderer draws columns of text; with `real` the renderer and engine lay out
// a Japanese book of the project's plain-book writer (ruby included).
// Arguments: [real] [plain] [copyright] [pane] [single] (one page at a time)
// [settings] (the page settings sheet)

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <filesystem>

#include "TextReaderFixtures.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKDocumentController.h"
#include "engine/support/Sjis.h"
#include "library/ZKNBookManager.h"
#include "platform/core/UserDefaults.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "support/FakeXmdfRenderer.h"
#include "support/TextPagePainter.h"
#include "support/TestEnvironment.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralBookWindowController.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

const char* kBody =
    "吾輩は猫である。名前はまだ無い。\r\nどこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
    "ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。\r\n";

}  // namespace

int main(int argc, char** argv) {
  zktest::setUpPrivateHome();
  QApplication app(argc, argv);
  const QStringList args = app.arguments();

  const bool real = args.contains("real");
  auto fake = std::make_shared<texttest::FakeXmdfRenderer>();
  fake->pagesForScale = [](double) { return 12; };
  fake->painter = texttest::textPage;
  for (int p = 1; p < 12; ++p) fake->hashira[p] = QStringLiteral("第一章　猫");
  texttest::ScopedFakeRenderer maker(fake);
  if (real) XmdfBookRenderer::installRendererMaker();

  ZKTextReaderRegisterDefaults();
  ZKLiteralBookWindowControllerInstall();
  platform::UserDefaults::standardUserDefaults().setBool(args.contains("pane"), QStringLiteral("viewerUtilitiesVisible"));
  ZKDocumentController controller;
  platform::DocumentController::setSharedDocumentController(&controller);

  ZKNZknxFile::libraryInitialize();
  auto manager = ZKNBookManager::sharedManager();
  const QString bookID = QStringLiteral("TWSHOW00000000000001");
  const QString dir = manager->bookDirectoryWithBookID(bookID);
  const bool plain = args.contains("plain");
  const QString name = plain ? QStringLiteral("book.txt") : QStringLiteral("book.zknx");
  std::string body(kBody);
  if (real) {
    body = zktest::to_sjis(std::string(kBody) + zktools::generate_plain_book(3, 120, 40).utf8);
    if (plain)
      texttest::writeFile(dir + u'/' + name, qxwriter::Bytes(body.begin(), body.end()));
    else
      texttest::writeFile(dir + u'/' + name, texttest::qxTextBook({true, 0, false, true}, body));
  } else if (plain) {
    // The engine reads plain text books as Shift_JIS.
    QFile out(dir + u'/' + name);
    out.open(QIODevice::WriteOnly);
    // 吾輩は猫である。
    for (int i = 0; i < 40; ++i) out.write(QByteArray::fromHex("8ce1947982cd944c82c582a082e98142"));
  } else {
    texttest::writeFile(dir + u'/' + name, texttest::qxTextBook({true, 1, true, true}, body));
  }
  auto book = ZKNBook::insertNewBook(manager->objectContext());
  book->setBookID(bookID);
  book->setFileName(name);
  book->setBookName(QStringLiteral("吾輩は猫である"));
  book->setWriterName(QStringLiteral("夏目漱石"));
  book->setBookFormat(1);
  book->setBodyFormat(QStringLiteral("xmdf"));
  book->setState(qint64(ZKNBookStateLocal));
  book->setPage(args.contains("copyright") ? QStringLiteral("COPYRIGHT:1")
                                           : QStringLiteral("SBDY:%1").arg(real ? 0 : 1007));
  controller.openBooks({book});
  QTimer::singleShot(1500, [&controller, book, args] {
    if (auto doc = controller.documentForBook(book.get()); doc && !doc->windowControllers().empty())
      if (auto* wc = dynamic_cast<ZKLiteralBookWindowController*>(doc->windowControllers().front().get())) {
        if (args.contains("single")) wc->setPageLayoutSingle();
        if (args.contains("settings")) wc->showFontSize();
      }
  });
  const int rc = app.exec();
  controller.closeAllBookDocuments();
  std::error_code ec;
  std::filesystem::remove_all(zktest::privateHome(), ec);
  return rc;
}
