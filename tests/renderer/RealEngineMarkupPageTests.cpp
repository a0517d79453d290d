// A markup book with a picture and an external character drawn from a
// picture, in a container written by tools/bvfwriter, opened
// through XmdfRenderer over the real engine and host: its first page is
// drawn into the page bitmap in vertical and horizontal writing, saved as
// PNG, and the picture and the external character are found in their boxes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/renderer/MemoryBookReader.h"
#include "tests/renderer/RealEnginePages.h"
#include "tests/renderer/support/RealEngineFixture.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

using realpages::Blob;
using realpages::kHeight;
using realpages::kWidth;
using realpages::Page;

using realpages::Counted;

// A picture of one colour, PNG coded.
std::string png(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(bytes.constData(), size_t(bytes.size()));
}

constexpr int kPictureWidth = 120, kPictureHeight = 80, kGlyphSide = 32, kRuleTile = 8;

const char* const kPictureBody =
    "<p>Text before the picture. <o s=\"a.png\"/> Text after it.</p>"
    "<p>A mark <e i=\"pics/g.png\" t=\"image/png\"/> in the line.</p>"
    "<p>The end of the page.</p>";

bvfwriter::Bytes book(const char* body) {
  const std::string flow = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>") + body + "</body>\n";
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);  // the profile
  auto member = [&](const std::string& name, const std::string& bytes) {
    c.members.push_back({name, bvfwriter::Bytes(bytes.begin(), bytes.end()), "", 0, {}});
  };
  member("flow0001.bvf", flow);
  // Dark red, clear of the ink test's bound once its 5-6-5 pixels are
  // scaled back to the full range.
  member("a.png", png(kPictureWidth, kPictureHeight, qRgb(112, 16, 16)));
  member("pics/g.png", png(kGlyphSide, kGlyphSide, qRgb(112, 16, 16)));
  member("rule.png", png(kRuleTile, kRuleTile, qRgb(112, 16, 16)));
  return bvfwriter::WriteContainer(c);
}

using Direction = realpages::Writing;

class RealMarkupPage : public realpages::RealEngineFixture<::testing::TestWithParam<Direction>> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RealEngineFixture::SetUp());
    out = QDir(QStringLiteral(ZK_TEST_OUTPUT_DIR)).filePath(QStringLiteral("real-markup"));
    QDir().mkpath(out);
  }
  Page firstPage(const char* body = kPictureBody) {
    Page page;
    if (!layOut(servedBook(QStringLiteral("markup.zknx"), book(body)), GetParam().binding, counted))
      return page;
    EXPECT_GE(renderer->zknwrap_movePage(0, 1, 0, 0), 0);
    // Pictures decode on the host's queue: let it finish, then draw again.
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(renderer->zknwrap_movePage(0, 1, 0, 0), 0);
    const qint64 size = renderer->zknwrap_getSinglePageImageSize();
    EXPECT_EQ(size, qint64(kWidth) * kHeight * 4);
    if (size != qint64(kWidth) * kHeight * 4) return page;
    page.rgba.assign(size_t(size), 0);
    EXPECT_EQ(renderer->zknwrap_getSinglePageImage(page.rgba.data(), size), 0);
    return page;
  }

  // Red (dark enough to count as ink): the picture's own colour and the placeholder's hatch alike,
  // so that the box is found whether the picture has decoded yet or not.
  static bool red(const Page& page, int x, int y) {
    const uint8_t* p = page.rgba.data() + (size_t(y) * kWidth + size_t(x)) * 4;
    return p[3] >= 200 && p[0] >= 100 && p[0] >= p[1] + 60 && p[0] >= p[2] + 60;
  }
  // The pictures' own colour, within rounding of the scaling.
  static bool pictureColour(const Page& page, int x, int y) {
    const uint8_t* p = page.rgba.data() + (size_t(y) * kWidth + size_t(x)) * 4;
    return std::abs(p[0] - 112) <= 8 && std::abs(p[1] - 16) <= 8 && std::abs(p[2] - 16) <= 8;
  }
  static Blob redIn(const Page& page, int x0, int y0, int x1, int y1) {
    Blob box;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (red(page, x, y)) box.add(x, y);
    return box;
  }

  QString out;
  Counted counted;
};

// The picture's box is the picture's size and stands in its line between
// the words before and after it; the external character's box sits inside
// its own line, no larger than the line is broad.
TEST_P(RealMarkupPage, ThePictureAndTheExternalCharacterAreDrawnInTheirBoxes) {
  const Page page = firstPage();
  ASSERT_TRUE(page.valid());
  const QString file = QDir(out).filePath(QString::fromLatin1(GetParam().name) + QStringLiteral("-first.png"));
  EXPECT_TRUE(page.writePng(file)) << file.toStdString();
  const bool vertical = GetParam().vertical();
  // Lines in reading order (a line takes in the picture it holds); the
  // picture's is the one with the most red, the external character's the
  // next one with red after it.
  const std::vector<std::vector<Blob>> bands = page.lines(vertical, 1, 2);
  ASSERT_GE(bands.size(), 3u);
  auto redOf = [&](size_t i) {
    const Blob band = Blob::around(bands[i]);
    return redIn(page, band.x0, band.y0, band.x1, band.y1);
  };
  size_t at = 0;
  for (size_t i = 1; i < bands.size(); ++i)
    if (redOf(i).pixels > redOf(at).pixels) at = i;
  const Blob picture = redOf(at);
  ASSERT_FALSE(picture.empty()) << "no picture box";
  // Upright in both writing directions: its own width across the page.
  EXPECT_NEAR(picture.width(), kPictureWidth, 3);
  EXPECT_NEAR(picture.height(), kPictureHeight, 3);
  // Its line is as broad as the picture: the neighbouring lines keep clear
  // of it.
  const Blob line = Blob::around(bands[at]);
  if (at > 0) {
    EXPECT_FALSE(Blob::around(bands[at - 1]).overlapsAcross(picture, vertical));
  }
  ASSERT_LT(at + 1, bands.size());
  EXPECT_FALSE(Blob::around(bands[at + 1]).overlapsAcross(picture, vertical));
  EXPECT_LE(vertical ? line.width() : line.height(), (vertical ? picture.width() : picture.height()) + 8);
  // "Text before the picture." comes before it in reading order.
  const Blob lead = vertical ? page.inkIn(line.x0, 0, line.x1, picture.y0 - 1)
                             : page.inkIn(0, line.y0, picture.x0 - 1, line.y1);
  EXPECT_TRUE(at > 0 || !lead.empty()) << "no text before the picture";
  // The box holds the decoded picture, not the placeholder's hatch: nearly
  // every pixel in it is the picture's own colour.
  int own = 0;
  for (int y = picture.y0; y <= picture.y1; ++y)
    for (int x = picture.x0; x <= picture.x1; ++x) own += pictureColour(page, x, y);
  EXPECT_GE(own, picture.width() * picture.height() * 95 / 100)
      << own << " of " << picture.width() * picture.height() << " pixels are the picture's";
  // "A mark [glyph] in": the next line with red after the picture's.
  size_t mark = at + 1;
  while (mark < bands.size() && redOf(mark).empty()) ++mark;
  ASSERT_LT(mark, bands.size()) << "no external character after the picture";
  const Blob mark_line = Blob::around(bands[mark]);
  const Blob glyph = redIn(page, mark_line.x0, mark_line.y0, mark_line.x1, mark_line.y1);
  ASSERT_FALSE(glyph.empty()) << "no external character in its line";
  const int breadth = vertical ? mark_line.width() : mark_line.height();
  EXPECT_LE(glyph.width(), breadth + 2);
  EXPECT_LE(glyph.height(), breadth + 2);
  EXPECT_GT(glyph.width(), breadth / 2);
  // It stands between the words, not at the line's start.
  if (vertical) EXPECT_GT(glyph.y0, mark_line.y0 + breadth);
  else EXPECT_GT(glyph.x0, mark_line.x0 + breadth);
  EXPECT_TRUE(renderer->lastError().isNull()) << renderer->lastError().code();
}

// A rule inside a paragraph (text outside paragraphs is not read) is drawn
// as a solid bar along its own line, not as the placeholder box.
TEST_P(RealMarkupPage, ARuleIsDrawnAsABarAlongItsLine) {
  const Page page = firstPage("<p>Above.<hr size=\"0.5em\" length=\"50%\"/>Below.</p>");
  ASSERT_TRUE(page.valid());
  const QString file = QDir(out).filePath(QString::fromLatin1(GetParam().name) + QStringLiteral("-rule.png"));
  EXPECT_TRUE(page.writePng(file)) << file.toStdString();
  const bool vertical = GetParam().vertical();
  const std::vector<std::vector<Blob>> bands = page.lines(vertical, 1, 2);
  ASSERT_EQ(bands.size(), 3u) << "the text above, the rule, the text below";
  const Blob bar = Blob::around(bands[1]);
  const Blob above = Blob::around(bands[0]), below = Blob::around(bands[2]);
  ASSERT_FALSE(bar.empty());
  // Solid: every pixel of its box is ink; nothing of the hatch's red.
  EXPECT_EQ(bar.pixels, size_t(bar.width()) * size_t(bar.height()));
  EXPECT_TRUE(redIn(page, 0, 0, kWidth - 1, kHeight - 1).empty());
  // Along the line, much longer than it is thick, between the two texts.
  const int length = vertical ? bar.height() : bar.width(), thickness = vertical ? bar.width() : bar.height();
  EXPECT_GE(thickness, 2);
  EXPECT_GT(length, 4 * thickness);
  EXPECT_FALSE(bar.overlapsAcross(above, vertical));
  EXPECT_FALSE(bar.overlapsAcross(below, vertical));
  EXPECT_TRUE(renderer->lastError().isNull()) << renderer->lastError().code();
}

// Once its picture is decoded, a page that holds a picture is still left
// by the next-page key: its first press may show the picture as a view page
// of its own (the page stays), the next one turns the page.
TEST_P(RealMarkupPage, TheNextPageKeyLeavesAPageWithADecodedPicture) {
  std::string body = "<p>Before the picture. <o s=\"a.png\"/> After it.</p>";
  for (int i = 0; i < 40; ++i) body += "<p>A line of the book.</p>";
  const Page first = firstPage(body.c_str());
  ASSERT_TRUE(first.valid());
  const quint64 start = renderer->zknwrap_getBookMark(0);
  quint64 now = start;
  int presses = 0;
  while (presses < 2 && now == start) {
    EXPECT_GE(renderer->zknwrap_movePage(0, 2, 0, 0), 0);
    ++presses;
    now = renderer->zknwrap_getBookMark(0);
  }
  EXPECT_NE(now, start) << "two presses did not leave the first page";
  const qint64 size = renderer->zknwrap_getSinglePageImageSize();
  ASSERT_EQ(size, qint64(kWidth) * kHeight * 4);
  Page second;
  second.rgba.assign(size_t(size), 0);
  ASSERT_EQ(renderer->zknwrap_getSinglePageImage(second.rgba.data(), size), 0);
  EXPECT_TRUE(second.writePng(QDir(out).filePath(QString::fromLatin1(GetParam().name) + QStringLiteral("-next.png"))));
  // The next page holds no picture.
  EXPECT_TRUE(redIn(second, 0, 0, kWidth - 1, kHeight - 1).empty());
}

// Over a book whose pages hold decoded pictures, one of them two on a
// line, every press of the next-page key turns to another page until the
// book ends, and the previous-page key walks back page by page.
TEST_P(RealMarkupPage, EveryPageKeyTurnsOverPagesWithDecodedPictures) {
  std::string body;
  for (int i = 0; i < 90; ++i) {
    body += "<p>Line " + std::to_string(i) + " of the book.";
    if (i % 4 == 1) body += " <o s=\"a.png\"/> after the picture.";
    if (i == 6) body += " <o s=\"a.png\"/> and <o s=\"a.png\"/> two pictures.";
    body += "</p>";
  }
  const Page first = firstPage(body.c_str());
  ASSERT_TRUE(first.valid());
  const qint64 size = renderer->zknwrap_getSinglePageImageSize();
  ASSERT_EQ(size, qint64(kWidth) * kHeight * 4);
  auto settle = [] {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  auto image = [&] {
    Page page;
    page.rgba.assign(size_t(size), 0);
    EXPECT_EQ(renderer->zknwrap_getSinglePageImage(page.rgba.data(), size), 0);
    return page;
  };
  std::vector<quint64> marks{renderer->zknwrap_getBookMark(0)};
  std::vector<uint8_t> shown = first.rgba;
  int pictured = 0;
  for (int press = 0; press < 80; ++press) {
    settle();  // the page's pictures decode before the key
    ASSERT_GE(renderer->zknwrap_movePage(0, 2, 0, 0), 0);
    const quint64 now = renderer->zknwrap_getBookMark(0);
    if (now == marks.back()) {
      // Only the book's end keeps the page: further presses stay too.
      for (int more = 0; more < 4; ++more) {
        settle();
        ASSERT_GE(renderer->zknwrap_movePage(0, 2, 0, 0), 0);
        EXPECT_EQ(renderer->zknwrap_getBookMark(0), now) << "press " << press << " did not turn the page";
      }
      break;
    }
    const Page page = image();
    EXPECT_NE(page.rgba, shown) << "press " << press << " turned without a new picture";
    shown = page.rgba;
    pictured += !redIn(page, 0, 0, kWidth - 1, kHeight - 1).empty();
    marks.push_back(now);
  }
  ASSERT_GT(marks.size(), 3u);
  EXPECT_GT(pictured, 1) << "too few pages with pictures to walk over";
  // Each previous-page press shows an earlier page. In horizontal writing
  // the page cut backwards over picture lines leaves out one line of the
  // page shown on the way forward, so only vertical pages are compared.
  const bool same_pages = GetParam().vertical();
  quint64 at = marks.back();
  for (size_t back = marks.size() - 1; back > 0; --back) {
    settle();
    ASSERT_GE(renderer->zknwrap_movePage(0, 3, 0, 0), 0);
    const quint64 now = renderer->zknwrap_getBookMark(0);
    EXPECT_LT(now, at) << "a previous-page press did not turn back";
    if (same_pages) {
      EXPECT_EQ(now, marks[back - 1]) << "back to page " << back - 1;
    }
    at = now;
  }
}

// A rule with a picture is drawn as the picture's tiles along its line, as
// thick as the picture.
TEST_P(RealMarkupPage, ARuleWithAPictureIsDrawnAsItsTiles) {
  const Page page = firstPage(
      "<p>Above.<hr type=\"image/png\" h_src=\"rule.png\" v_src=\"rule.png\" length=\"50%\"/>Below.</p>");
  ASSERT_TRUE(page.valid());
  const QString file = QDir(out).filePath(QString::fromLatin1(GetParam().name) + QStringLiteral("-tiled-rule.png"));
  EXPECT_TRUE(page.writePng(file)) << file.toStdString();
  const bool vertical = GetParam().vertical();
  const std::vector<std::vector<Blob>> bands = page.lines(vertical, 1, 2);
  ASSERT_EQ(bands.size(), 3u) << "the text above, the rule, the text below";
  const Blob band = Blob::around(bands[1]);
  const Blob bar = redIn(page, band.x0, band.y0, band.x1, band.y1);
  ASSERT_FALSE(bar.empty()) << "no tiles";
  int own = 0;
  for (int y = bar.y0; y <= bar.y1; ++y)
    for (int x = bar.x0; x <= bar.x1; ++x) own += pictureColour(page, x, y);
  EXPECT_EQ(own, bar.width() * bar.height()) << "the tiles' own colour, no hatch";
  EXPECT_EQ(vertical ? bar.width() : bar.height(), kRuleTile);
  EXPECT_GT(vertical ? bar.height() : bar.width(), 4 * kRuleTile);
}

INSTANTIATE_TEST_SUITE_P(Writing, RealMarkupPage,
                         ::testing::Values(Direction{"vertical", 0}, Direction{"horizontal", 1}),
                         [](const ::testing::TestParamInfo<Direction>& info) { return std::string(info.param.name); });

}  // namespace
