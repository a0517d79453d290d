// Bracket ruby of a Shift_JIS plain-text book on the real engine and host:
// the book is opened and laid out through XmdfRenderer, its first page is
// drawn by the engine's page draw into the page bitmap, saved as PNG, and
// each reading is found beside its base, in vertical and in horizontal
// writing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/engine/support/Sjis.h"
#include "tests/renderer/RealEnginePages.h"
#include "tests/renderer/support/RealEngineFixture.h"
#include "tools/plainbook/PlainBookWriter.h"
#include "zknqxlib/facades/Reader.h"

namespace {

using realpages::Blob;
using realpages::kHeight;
using realpages::kWidth;
using realpages::Page;

using realpages::Counted;

using Direction = realpages::Writing;

class RealRubyTest : public realpages::RealEngineFixture<::testing::TestWithParam<Direction>> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RealEngineFixture::SetUp());
    out = QDir(QStringLiteral(ZK_TEST_OUTPUT_DIR)).filePath(QStringLiteral("real-ruby"));
    QDir().mkpath(out);
    path = folder.filePath(QStringLiteral("ruby.txt"));
    // Line 1: 本山 with the reading ほんざん in bar-and-bracket form; line 2:
    // 漢字 with かんじ in the bracket form a kanji run takes by itself; then
    // prose to fill the page.
    const std::string head =
        "\xEF\xBD\x9C\xE6\x9C\xAC\xE5\xB1\xB1\xE3\x80\x8A\xE3\x81\xBB\xE3\x82\x93\xE3\x81\x96\xE3\x82\x93\xE3\x80\x8B\n"
        "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x80\x8A\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98\xE3\x80\x8B\n";
    ASSERT_NO_FATAL_FAILURE(writeSjis(path, head + zktools::generate_plain_book(55, 200).utf8));
  }
  Page firstPage() {
    Page page;
    if (!layOut(Reader::readerWithPath(path, folder.path(), false), GetParam().binding, counted)) return page;
    renderer->zknwrap_movePage(0, 1, 0, 0);
    const qint64 size = renderer->zknwrap_getSinglePageImageSize();
    EXPECT_EQ(size, qint64(kWidth) * kHeight * 4);
    if (size != qint64(kWidth) * kHeight * 4) return page;
    page.rgba.assign(size_t(size), 0);
    EXPECT_EQ(renderer->zknwrap_getSinglePageImage(page.rgba.data(), size), 0);
    return page;
  }

  QString path, out;
  Counted counted;
};

// Bands of ink across the page with no gap joined: in vertical writing a
// reading's column stands apart from its base's column, in horizontal
// writing its row above the base's row.
TEST_P(RealRubyTest, EachReadingStandsBesideItsBase) {
  const Page page = firstPage();
  ASSERT_TRUE(page.valid());
  const QString file = QDir(out).filePath(QString::fromLatin1(GetParam().name) + QStringLiteral("-first.png"));
  EXPECT_TRUE(page.writePng(file)) << file.toStdString();
  const bool vertical = GetParam().vertical();
  const std::vector<std::vector<Blob>> bands = page.lines(vertical, 1, 2);
  ASSERT_GE(bands.size(), 4u);
  auto across = [vertical](const Blob& b) { return vertical ? b.width() : b.height(); };
  // Reading order: the reading's band comes first (right of the column, or
  // above the row), then its base; twice.
  for (size_t pair = 0; pair < 2; ++pair) {
    const Blob reading = Blob::around(bands[2 * pair]);
    const Blob base = Blob::around(bands[2 * pair + 1]);
    SCOPED_TRACE(pair == 0 ? "ほんざん over 本山" : "かんじ over 漢字");
    EXPECT_LT(2 * across(reading), across(base)) << "the reading is not in a smaller size";
    // Beside the base: no more than half a base character away.
    const int gap = vertical ? reading.x0 - base.x1 : base.y0 - reading.y1;
    EXPECT_GT(gap, 0) << "the reading is not on the " << (vertical ? "right" : "top") << " side";
    EXPECT_LT(gap, across(base) / 2) << "the reading is not next to its base";
    // Along the line, the reading lies within its base's extent.
    if (vertical) {
      EXPECT_GE(reading.y0, base.y0 - 2);
      EXPECT_LE(reading.y1, base.y1 + 2);
    } else {
      EXPECT_GE(reading.x0, base.x0 - 2);
      EXPECT_LE(reading.x1, base.x1 + 2);
    }
    // Four and three small kana over two kanji: more than a third of it.
    const int along_reading = vertical ? reading.height() : reading.width();
    const int along_base = vertical ? base.height() : base.width();
    EXPECT_GT(3 * along_reading, along_base) << "the reading is not spread along its base";
  }
  EXPECT_TRUE(renderer->lastError().isNull()) << renderer->lastError().code();
}

INSTANTIATE_TEST_SUITE_P(Writing, RealRubyTest,
                         ::testing::Values(Direction{"vertical", 0}, Direction{"horizontal", 1}),
                         [](const ::testing::TestParamInfo<Direction>& info) { return std::string(info.param.name); });

}  // namespace
