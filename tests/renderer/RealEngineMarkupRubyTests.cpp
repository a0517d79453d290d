// Markup ruby of a flow book on the real engine and host: a bvfwriter flow
// book whose first paragraph opens with a ruby is opened through
// XmdfRenderer, its first page is drawn and saved as PNG, and the reading is
// found by its ink: beside its base in vertical writing, inline after it in
// horizontal writing (where the book's writing direction makes ruby inline).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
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

using Direction = realpages::Writing;

// 山川 with the reading やまかわ, then は海へ流れる。; the second paragraph is
// the same text without ruby, the measure of a line with no reading in it.
constexpr const char* kLine = "\xE3\x81\xAF\xE6\xB5\xB7\xE3\x81\xB8\xE6\xB5\x81\xE3\x82\x8C\xE3\x82\x8B\xE3\x80\x82";
constexpr const char* kBase = "\xE5\xB1\xB1\xE5\xB7\x9D";
constexpr const char* kReading = "\xE3\x82\x84\xE3\x81\xBE\xE3\x81\x8B\xE3\x82\x8F";

bvfwriter::Bytes rubyBook() {
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  const std::string markup = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body><p><ruby><rbase>") + kBase +
                             "</rbase><rtop>" + kReading + "</rtop></ruby>" + kLine + "</p><p>" + kBase + kLine +
                             "</p></body>\n";
  for (bvfwriter::Member& m : c.members)
    if (m.name == "flow0001.bvf") m.data.assign(markup.begin(), markup.end());
  return bvfwriter::WriteContainer(c);
}

class RealMarkupRubyTest : public realpages::RealEngineFixture<::testing::TestWithParam<Direction>> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RealEngineFixture::SetUp());
    out = QDir(QStringLiteral(ZK_TEST_OUTPUT_DIR)).filePath(QStringLiteral("real-markup-ruby"));
    QDir().mkpath(out);
  }
  Page firstPage() {
    Page page;
    if (!layOut(servedBook(QStringLiteral("ruby.zknx"), rubyBook()), GetParam().binding, counted))
      return page;
    EXPECT_GE(renderer->zknwrap_movePage(0, 1, 0, 0), 0);
    page.rgba.assign(size_t(kWidth) * kHeight * 4, 0);
    EXPECT_EQ(renderer->zknwrap_getSinglePageImage(page.rgba.data(), qint64(page.rgba.size())), 0);
    return page;
  }

  QString out;
  Counted counted;
};

// Bands of ink across the page, gaps of up to two pixels joined. Vertical:
// the first band is the reading's narrow column, right of the base's column
// and within the base's two characters; the base's column is as long as
// the same text without ruby. Horizontal: the reading follows its base in
// the row at the text's size, with no reading row above it.
TEST_P(RealMarkupRubyTest, TheReadingStandsBesideItsBaseOrInlineByTheWritingDirection) {
  const Page page = firstPage();
  ASSERT_TRUE(page.valid());
  const QString file = QDir(out).filePath(QString::fromLatin1(GetParam().name) + QStringLiteral("-first.png"));
  EXPECT_TRUE(page.writePng(file)) << file.toStdString();
  const bool vertical = GetParam().vertical();
  const std::vector<std::vector<Blob>> bands = page.lines(vertical, 2, 2);
  auto across = [vertical](const Blob& b) { return vertical ? b.width() : b.height(); };
  auto along = [vertical](const Blob& b) { return vertical ? b.height() : b.width(); };
  if (vertical) {
    ASSERT_GE(bands.size(), 3u);
    const Blob reading = Blob::around(bands[0]);
    const Blob base = Blob::around(bands[1]);
    const Blob plain = Blob::around(bands[2]);
    EXPECT_GT(reading.x1, kWidth - 80) << "the text does not start at the right";
    EXPECT_LT(2 * across(reading), across(base)) << "the reading is not in a smaller size";
    const int gap = reading.x0 - base.x1;
    EXPECT_GT(gap, 0) << "the reading is not right of its base";
    EXPECT_LT(gap, across(base) / 2) << "the reading is not next to its base";
    // Along the column, the reading lies within the base's two characters.
    const int character = across(base);
    EXPECT_GE(reading.y0, base.y0 - 2);
    EXPECT_LE(reading.y1, base.y0 + 2 * character + 4);
    EXPECT_GT(3 * along(reading), 2 * character) << "the reading is not spread along its base";
    // An inline reading would lengthen the column by four characters.
    EXPECT_LE(std::abs(along(base) - along(plain)), character / 2);
  } else {
    ASSERT_GE(bands.size(), 2u);
    const Blob first = Blob::around(bands[0]);
    const int character = across(Blob::around(bands[1]));
    EXPECT_LT(first.y0, kHeight / 4) << "the text does not start at the top";
    // No narrow reading row above the base: the first row is at the text's
    // size, and the four kana follow the two base characters in it.
    EXPECT_GT(4 * across(first), 3 * character) << "a row of small ink: the reading is not inline";
    EXPECT_GE(along(first), 5 * character) << "the reading is not in the row at the text's size";
  }
  EXPECT_TRUE(renderer->lastError().isNull()) << renderer->lastError().code();
}

INSTANTIATE_TEST_SUITE_P(Writing, RealMarkupRubyTest,
                         ::testing::Values(Direction{"vertical", 0}, Direction{"horizontal", 1}),
                         [](const ::testing::TestParamInfo<Direction>& info) { return std::string(info.param.name); });

}  // namespace
