// The page colours of a plain-text book on the real engine and host: the
// reader's text and background colours, given as 8-bit values, come out in
// the page bitmap exactly, for the white, black and sepia pages.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/engine/support/Sjis.h"
#include "tests/renderer/RealEnginePages.h"
#include "tests/renderer/support/RealEngineFixture.h"
#include "tools/plainbook/PlainBookWriter.h"
#include "zknqxlib/facades/Reader.h"

namespace {

using realpages::kHeight;
using realpages::kWidth;
using realpages::Page;

using realpages::Counted;

struct Colours {
  const char* name;
  uint8_t text[3];
  uint8_t background[3];
  qint32 binding;  // 0 right: vertical; 1 left: horizontal
};

uint32_t rgbAt(const Page& page, int x, int y) {
  const uint8_t* p = page.rgba.data() + (size_t(y) * kWidth + size_t(x)) * 4;
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

uint32_t rgbOf(const uint8_t c[3]) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]; }

class RealColourTest : public realpages::RealEngineFixture<::testing::TestWithParam<Colours>> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RealEngineFixture::SetUp());
    path = folder.filePath(QStringLiteral("colours.txt"));
    ASSERT_NO_FATAL_FAILURE(writeSjis(path, zktools::generate_plain_book(55, 60).utf8));
  }
  // The first page in the parameter's colours, as the reader sets them
  // before the page size; with `later`, the book is shown in the default
  // colours first and the reader changes them and lays the book out again.
  Page firstPage(bool later = false) {
    Page page;
    std::shared_ptr<Reader> reader = Reader::readerWithPath(path, folder.path(), false);
    EXPECT_NE(reader, nullptr);
    if (!reader) return page;
    platform::Error error;
    renderer = XmdfRenderer::rendererWithReader(reader, &error);
    EXPECT_NE(renderer, nullptr);
    if (!renderer) return page;
    renderer->setDelegate(&counted);
    if (!later) {
      renderer->setTextColor(GetParam().text);
      renderer->setBackGroundColor(GetParam().background);
    }
    EXPECT_TRUE(renderer->pageSize({double(kWidth), double(kHeight)}, 1.0, GetParam().binding, 0, 0));
    for (int i = 0; i < 20 && counted.finished.empty(); ++i) QCoreApplication::processEvents();
    renderer->zknwrap_movePage(0, 1, 0, 0);
    if (later) {
      renderer->setTextColor(GetParam().text);
      renderer->setBackGroundColor(GetParam().background);
      EXPECT_TRUE(renderer->pageSize({double(kWidth), double(kHeight)}, 1.0, GetParam().binding, 0, -1));
      renderer->zknwrap_movePage(0, 9, 0, 0);
    }
    const qint64 size = renderer->zknwrap_getSinglePageImageSize();
    EXPECT_EQ(size, qint64(kWidth) * kHeight * 4);
    if (size != qint64(kWidth) * kHeight * 4) return page;
    page.rgba.assign(size_t(size), 0);
    EXPECT_EQ(renderer->zknwrap_getSinglePageImage(page.rgba.data(), size), 0);
    return page;
  }

  void expectExactColours(const Page& page);

  QString path;
  Counted counted;
};

// The page is its background colour wherever no glyph stands, the glyphs'
// cores are the text colour, and nothing else but their edges (blends of
// the two) is on the page: no near-white tint.
TEST_P(RealColourTest, TheBackgroundAndTextColoursComeOutExactly) {
  for (bool later : {false, true}) {
    SCOPED_TRACE(later ? "changed on an open book" : "set before the layout");
    renderer.reset();
    counted.finished.clear();
    expectExactColours(firstPage(later));
  }
}

void RealColourTest::expectExactColours(const Page& page) {
  ASSERT_TRUE(page.valid());
  const QString out = QDir(QStringLiteral(ZK_TEST_OUTPUT_DIR)).filePath(QStringLiteral("real-colours"));
  QDir().mkpath(out);
  EXPECT_TRUE(page.writePng(QDir(out).filePath(QString::fromLatin1(GetParam().name) + QStringLiteral(".png"))));
  const uint32_t text = rgbOf(GetParam().text), background = rgbOf(GetParam().background);
  std::map<uint32_t, size_t> counts;
  size_t opaque = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (page.rgba[(size_t(y) * kWidth + size_t(x)) * 4 + 3] == 255) ++opaque;
      ++counts[rgbAt(page, x, y)];
    }
  EXPECT_EQ(opaque, size_t(kWidth) * kHeight) << "the page is not painted all over";
  EXPECT_EQ(rgbAt(page, 0, 0), background);
  EXPECT_EQ(rgbAt(page, kWidth - 1, kHeight - 1), background);
  // Most of the page is background, and many pixels are the text colour.
  EXPECT_GT(counts[background], size_t(kWidth) * kHeight / 2);
  EXPECT_GT(counts[text], 500u);
  // Every other pixel lies between the two, channel by channel.
  for (const auto& [rgb, n] : counts) {
    if (rgb == text || rgb == background) continue;
    for (int shift : {16, 8, 0}) {
      const int v = int(rgb >> shift & 0xFF), a = int(text >> shift & 0xFF), b = int(background >> shift & 0xFF);
      if (v < std::min(a, b) - 1 || v > std::max(a, b) + 1) {
        ADD_FAILURE() << std::hex << "pixel colour " << rgb << " (" << std::dec << n << " of them) is not a blend";
        break;
      }
    }
  }
  EXPECT_TRUE(renderer->lastError().isNull()) << renderer->lastError().code();
}

INSTANTIATE_TEST_SUITE_P(Pages, RealColourTest,
                         ::testing::Values(Colours{"white", {0, 0, 0}, {255, 255, 255}, 0},
                                           Colours{"black", {255, 255, 255}, {0, 0, 0}, 0},
                                           Colours{"sepia", {72, 60, 44}, {242, 230, 194}, 0},
                                           Colours{"sepia_horizontal", {72, 60, 44}, {242, 230, 194}, 1}),
                         [](const ::testing::TestParamInfo<Colours>& info) { return std::string(info.param.name); });

}  // namespace
