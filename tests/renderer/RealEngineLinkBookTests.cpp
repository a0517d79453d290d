// A binary book with a web link and a link into the book, held in a flow
// container, opened through XmdfRenderer over the real engine and tapped.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XDRenderer.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/renderer/MemoryBookReader.h"
#include "tests/renderer/RealEnginePages.h"
#include "tests/renderer/support/RealEngineFixture.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

using realpages::Page;

using Recorder = realpages::Counted;

constexpr const char* kAddress = "http://hotel.example/";

class RealLinkBook : public realpages::RealEngineFixture<> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RealEngineFixture::SetUp());
    path = folder.filePath(QStringLiteral("links.zknx"));
    // The first page's first five characters link out of the book, the
    // 11th to 15th to the third page.
    const auto files = zktools::write_link_book("ABCDEFGHIJKLMNOPQRST", {{0, 0, 49, 20, kAddress}, {100, 0, 149, 20, ""}});
    bytes = bvfwriter::WriteContainer(bvfwriter::BinaryBook({files.begin(), files.end()}));
    ASSERT_TRUE(bvfwriter::WriteFile(path.toStdString(), bytes));
  }
  void open() {
    auto reader = std::make_shared<realpages::MemoryBookReader>(path, bytes);
    XDFileReader::getInstance().setReader(reader);
    ASSERT_TRUE(layOut(reader, 0, recorder));
    ASSERT_GE(renderer->zknwrap_movePage(0, 1, 0, 0), 0);
  }
  XDRenderer& facade() { return static_cast<XmdfBookRenderer&>(*renderer).facade(); }
  Page single() {
    Page page;
    const qint64 size = renderer->zknwrap_getSinglePageImageSize();
    if (size != qint64(realpages::kWidth) * realpages::kHeight * 4) return page;
    page.rgba.assign(size_t(size), 0);
    EXPECT_EQ(renderer->zknwrap_getSinglePageImage(page.rgba.data(), size), 0);
    return page;
  }

  QString path;
  bvfwriter::Bytes bytes;
  Recorder recorder;
};

// The taps read the links and leave the first page shown; moving to the
// jump link's place shows the third page, "Three!".
TEST_F(RealLinkBook, TheJumpLinkShowsItsTargetPageAndTheWebLinkGivesItsAddress) {
  ASSERT_NO_FATAL_FAILURE(open());
  const Page first = single();
  ASSERT_TRUE(first.valid());
  const realpages::Blob text = first.ink();
  ASSERT_GT(text.pixels, 0u);
  const QString out = QDir(QStringLiteral(ZK_TEST_OUTPUT_DIR)).filePath(QStringLiteral("real-link-book"));
  QDir().mkpath(out);
  EXPECT_TRUE(first.writePng(QDir(out).filePath(QStringLiteral("first.png"))));

  const auto web = facade().tapToPage(0, {20, 10});
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->type, 1);
  EXPECT_EQ(web->url, QString::fromLatin1(kAddress));

  const auto jump = facade().tapToPage(0, {120, 10});
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(jump->type, 2);
  EXPECT_EQ(jump->offsetVal >> 32, 3u) << std::hex << jump->offsetVal;  // the third page's flow
  EXPECT_EQ(jump->index, facade().pageIndexAtCharactorIndex(int64_t(jump->offsetVal)));
  // Neither read moved the shown page.
  EXPECT_EQ(single().rgba, first.rgba);
  EXPECT_EQ(facade().tapToPage(0, {300, 400}), nullptr);

  ASSERT_GE(renderer->zknwrap_movePage(0, 7, 0, qint64(jump->offsetVal)), 0);
  const Page target = single();
  EXPECT_TRUE(target.writePng(QDir(out).filePath(QStringLiteral("target.png"))));
  // "Three!" is six characters in one column where the first page had twenty.
  const realpages::Blob shown = target.ink();
  ASSERT_GT(shown.pixels, 0u);
  EXPECT_LT(shown.height() * 2, text.height());
}

// The first page's text may hold ruby as a flow book's does: the reading
// stands right of its base column.
TEST_F(RealLinkBook, RubyOnTheLinkPageStandsBesideItsBase) {
  const auto files = zktools::write_link_book("<ruby><rbase>AB</rbase><rtop>xy</rtop></ruby>CDEFGHIJKLMNOPQRST",
                                              {{0, 0, 49, 20, kAddress}, {100, 0, 149, 20, ""}});
  bytes = bvfwriter::WriteContainer(bvfwriter::BinaryBook({files.begin(), files.end()}));
  ASSERT_TRUE(bvfwriter::WriteFile(path.toStdString(), bytes));
  ASSERT_NO_FATAL_FAILURE(open());
  const Page first = single();
  ASSERT_TRUE(first.valid());
  const QString out = QDir(QStringLiteral(ZK_TEST_OUTPUT_DIR)).filePath(QStringLiteral("real-link-book"));
  QDir().mkpath(out);
  EXPECT_TRUE(first.writePng(QDir(out).filePath(QStringLiteral("ruby.png"))));
  const auto bands = first.lines(true, 2, 2);
  ASSERT_GE(bands.size(), 2u);
  const realpages::Blob reading = realpages::Blob::around(bands[0]);
  const realpages::Blob base = realpages::Blob::around(bands[1]);
  EXPECT_LT(2 * reading.width(), base.width()) << "the reading is not in a smaller size";
  EXPECT_GT(reading.x0, base.x1) << "the reading is not right of its base";
  EXPECT_LT(reading.y1, base.y0 + base.height() / 4) << "the reading is not beside the first characters";
}

}  // namespace
