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
#include <memory>
#include <string>
#include <vector>

#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "renderer/host/DrawObserver.h"
#include "tests/engine/support/Sjis.h"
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

class TurnTest : public ::testing::TestWithParam<qint32> {
 protected:
  void SetUp() override {
    XmdfBookRenderer::installRendererMaker();
    ASSERT_TRUE(folder.isValid());
  }
  void TearDown() override {
    renderer.reset();
    XmdfRenderer::setRendererMaker({});
    XDFileReader::getInstance().setReader(nullptr);
    EXPECT_TRUE(bindingLock().try_lock());
    bindingLock().unlock();
  }

  std::vector<HostDrawnChar> firstPage(const std::string& utf8) {
    const QString path = folder.filePath(QStringLiteral("turns.txt"));
    const std::string sjis = zktest::to_sjis(utf8);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sjis.data(), qint64(sjis.size()));
    file.close();
    platform::Error error;
    renderer = XmdfRenderer::rendererWithReader(Reader::readerWithPath(path, folder.path(), false), &error);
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

  QTemporaryDir folder;
  Counted counted;
  std::shared_ptr<XmdfRenderer> renderer;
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

INSTANTIATE_TEST_SUITE_P(Directions, TurnTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "vertical" : "horizontal"; });

}  // namespace
