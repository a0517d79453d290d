// How often a character is turned, on the real engine and host: a plain-text
// book is laid out through XmdfRenderer and its first page drawn; every
// character the host draws is told to an observer with the rotation code and
// class byte it got, and the turns are counted as the host counts them.
// Latin letters in a column lie sideways, one quarter turn; everything else
// stands, and nothing is turned in horizontal writing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "renderer/host/DrawObserver.h"
#include "tests/engine/support/Sjis.h"
#include "tests/renderer/MemoryBookReader.h"
#include "tests/renderer/support/RealEngineFixture.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

struct Collector : HostDrawObserver {
  std::vector<HostDrawnChar> drawn;
  HostDrawObserver* before = nullptr;
  Collector() { before = xsw_set_draw_observer(this); }
  ~Collector() override { xsw_set_draw_observer(before); }
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;
  void drewChar(const HostDrawnChar& c) override { drawn.push_back(c); }
};

struct Counted : RendererDelegate {
  int finished = 0;
  void progressPageCount(qint64) override {}
  void FinishPageCount(qint64) override { ++finished; }
};

// The host's count: codes 1, 2, 3 are one, three and two quarter turns,
// class bits 0-1 one more and bit 2 two more.
int turns(const HostDrawnChar& c) {
  const int code = c.rotation == 1 ? 1 : c.rotation == 2 ? 3 : c.rotation == 3 ? 2 : 0;
  const int low = c.orientation & 7;
  return (code + (low == 1 || low == 2 ? 1 : low == 4 ? 2 : 0)) % 4;
}

class TurnTest : public realpages::RealEngineFixture<::testing::TestWithParam<qint32>> {
 protected:
  std::vector<HostDrawnChar> firstPage(const std::string& utf8) {
    const QString path = folder.filePath(QStringLiteral("turns.txt"));
    writeSjis(path, utf8);
    return draw(Reader::readerWithPath(path, folder.path(), false));
  }
  // A markup book with the given profile and members beside its flow.
  std::vector<HostDrawnChar> firstMarkupPage(const std::string& body, const std::string& profile,
                                             const std::vector<bvfwriter::Member>& extra) {
    bvfwriter::Container c = bvfwriter::SampleBook(230);
    const std::string markup = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>" + body + "</body>\n";
    for (bvfwriter::Member& m : c.members) {
      if (m.name == "flow0001.bvf") m.data.assign(markup.begin(), markup.end());
      if (m.name == "profile.txt") m.data.assign(profile.begin(), profile.end());
    }
    c.members.insert(c.members.end(), extra.begin(), extra.end());
    std::shared_ptr<Reader> reader =
        std::make_shared<realpages::MemoryBookReader>(folder.filePath(QStringLiteral("turns.zknx")),
                                                      bvfwriter::WriteContainer(c));
    XDFileReader::getInstance().setReader(reader);
    return draw(reader);
  }
  std::vector<HostDrawnChar> draw(const std::shared_ptr<Reader>& reader) {
    platform::Error error;
    renderer = XmdfRenderer::rendererWithReader(reader, &error);
    if (!renderer) return {};
    renderer->setDelegate(&counted);
    EXPECT_TRUE(renderer->pageSize({600.0, 800.0}, 1.0, GetParam(), 0, 0));
    for (int i = 0; i < 20 && counted.finished == 0; ++i) QCoreApplication::processEvents();
    Collector collector;
    std::vector<uint8_t> rgba(size_t(600) * 800 * 4);
    EXPECT_GE(renderer->zknwrap_movePage(0, 1, 0, 0), 0);
    EXPECT_EQ(renderer->zknwrap_getSinglePageImage(rgba.data(), qint64(rgba.size())), 0);
    return collector.drawn;
  }

  Counted counted;
};

TEST_P(TurnTest, LatinLettersLieSidewaysOnceInAColumnAndNothingElseTurns) {
  const bool vertical = GetParam() == 0;
  const std::vector<HostDrawnChar> drawn = firstPage("本はABCと読むxyzの山。\n海とRubyの川。\n");
  ASSERT_FALSE(drawn.empty());
  size_t latin = 0;
  for (const HostDrawnChar& c : drawn) {
    const bool isLatin = c.code < 0x80;
    latin += isLatin;
    EXPECT_EQ(turns(c), vertical && isLatin ? 1 : 0)
        << "U+" << std::hex << c.code << " code " << c.rotation << " class " << int(c.orientation);
  }
  // Ten letters, once for each time the page is drawn.
  EXPECT_GT(latin, 0u);
  EXPECT_EQ(latin % 10, 0u);
}

// A book whose profile marks it as EPUB content takes its characters'
// classes from its rotation table: here a Latin letter made upright and a
// kanji laid sideways; the same book without the mark keeps the built-in
// classes, and so does a marked book in horizontal writing.
TEST_P(TurnTest, AnEpubContentBookTurnsByItsRotationTable) {
  const bool vertical = GetParam() == 0;
  // One type-0 section of two entries: U+0041 upright, U+6F22 sideways.
  const bvfwriter::Bytes table = {1, 0, 0, 2, 0, 0x41, 0x00, 0, 0x22, 0x6F, 1};
  const std::vector<bvfwriter::Member> extra = {{"rotation.tbl", table, "", 0, {}}};
  struct Case {
    const char* profile;
    int a, b, kan, ji;  // turns of A, B, 漢, 字 in a column
  };
  const Case cases[] = {{"epub_content=yes\r\n", 0, 1, 1, 0}, {"epub_content=no\r\n", 1, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    const std::vector<HostDrawnChar> drawn = firstMarkupPage("<p>AB漢字</p>", c.profile, extra);
    std::map<int32_t, int> seen;
    for (const HostDrawnChar& d : drawn) seen[d.code] = turns(d);
    const std::pair<int32_t, int> expected[] = {{'A', c.a}, {'B', c.b}, {0x6F22, c.kan}, {0x5B57, c.ji}};
    for (const auto& [code, n] : expected) {
      ASSERT_TRUE(seen.count(code)) << std::hex << code;
      EXPECT_EQ(seen[code], vertical ? n : 0) << std::hex << code;
    }
    renderer.reset();
    XDFileReader::getInstance().setReader(nullptr);
    counted.finished = 0;
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, TurnTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "vertical" : "horizontal"; });

}  // namespace
