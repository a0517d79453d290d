// Shows the text-book view over a QX text book with every fixed-page kind
// and the scripted renderer, whose pages are columns of text drawn here.
// Arguments: [single|spread] [left|right] [position text, e.g. SBDY:1007].

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "TextReaderFixtures.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"
#include "support/FakeXmdfRenderer.h"
#include "textreader/ZKLiteralBookView.h"

namespace {

// Vertical columns read right to left, as the renderer lays out a page.
std::vector<uint8_t> textPage(int page, int w, int h) {
  QImage image(w, h, QImage::Format_RGBX8888);
  image.fill(Qt::white);
  QPainter p(&image);
  QFont font(QStringLiteral("IPAexMincho"));
  font.setPixelSize(20);
  p.setFont(font);
  p.setPen(Qt::black);
  const QString text = QStringLiteral("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
                                      "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。");
  int k = page * 37;
  for (int x = w - 60; x > 40; x -= 30)
    for (int y = 70; y < h - 80; y += 22) p.drawText(x, y, QString(text[k++ % text.size()]));
  p.end();
  const auto* bits = image.constBits();
  return std::vector<uint8_t>(bits, bits + size_t(w) * size_t(h) * 4);
}

}  // namespace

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
  fake->painter = textPage;
  for (int p = 1; p < 12; ++p) fake->hashira[p] = QStringLiteral("第一章　猫");
  texttest::ScopedFakeRenderer maker(fake);

  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setBool(true, QStringLiteral("literal reading hashira"));
  defaults.setBool(true, QStringLiteral("literal reading number"));

  platform::Window window(platform::Rect{100, 100, 1030, 700}, 15);
  auto view = std::make_unique<ZKLiteralBookView>(platform::Rect{0, 0, 1030, 700});
  ZKLiteralBookView* v = view.get();
  window.setContentView(std::move(view));
  v->setLayout(spread ? 1 : 0);
  v->openBook(record.book(), file, path);
  QString position = QStringLiteral("SBDY:1007");
  for (const QString& a : args.mid(1))
    if (a.contains(':')) position = a;
  v->setPosition(ZKNLiteralPagePosition::pagePostionWithString(position));
  window.makeKeyAndOrderFront();
  return app.exec();
}
