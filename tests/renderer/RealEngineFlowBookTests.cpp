// A flow book in the project's BVF dialect, written by tools/bvfwriter,
// opened and shown through XmdfRenderer over the real engine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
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
#include "tools/bvfwriter/BvfWriter.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

struct Recorder : RendererDelegate {
  std::vector<qint64> finished;
  void progressPageCount(qint64) override {}
  void FinishPageCount(qint64 pages) override { finished.push_back(pages); }
};

// The flow book of tools/bvfwriter (profile and a markup flow with ruby and
// a link) opens behind a ".zknx" path, is laid out in vertical writing and
// shows its text on the first page; the page is written as a PNG.
TEST(RealFlowBook, TheWritersFlowBookOpensAndShowsItsFirstPage) {
  XmdfBookRenderer::installRendererMaker();
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("flow.zknx"));
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(bvfwriter::SampleBook(230));
  ASSERT_TRUE(bvfwriter::WriteFile(path.toStdString(), bytes));
  std::shared_ptr<Reader> reader = std::make_shared<realpages::MemoryBookReader>(path, bytes);
  XDFileReader::getInstance().setReader(reader);
  platform::Error error;
  std::shared_ptr<XmdfRenderer> renderer = XmdfRenderer::rendererWithReader(reader, &error);
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(error.isNull()) << error.code();
  Recorder recorder;
  renderer->setDelegate(&recorder);
  ASSERT_TRUE(renderer->pageSize({double(realpages::kWidth), double(realpages::kHeight)}, 1.0, 0, 0, 0))
      << renderer->lastError().code();
  for (int i = 0; i < 20 && recorder.finished.empty(); ++i) QCoreApplication::processEvents();
  ASSERT_GE(renderer->zknwrap_movePage(0, 1, 0, 0), 0);
  realpages::Page page;
  page.rgba.assign(size_t(realpages::kWidth) * realpages::kHeight * 4, 0);
  ASSERT_EQ(renderer->zknwrap_getSinglePageImage(page.rgba.data(), qint64(page.rgba.size())), 0);
  // Two columns from the right, one a paragraph: "The river… sea.", "The sea."
  const auto lines = page.lines(true);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_GT(realpages::Blob::around(lines[0]).x1, realpages::kWidth - 60) << "the text does not start at the right";
  EXPECT_GT(page.ink().pixels, 500u);
  const QString out = QDir(QStringLiteral(ZK_TEST_OUTPUT_DIR)).filePath(QStringLiteral("real-flow-book"));
  QDir().mkpath(out);
  EXPECT_TRUE(page.writePng(QDir(out).filePath(QStringLiteral("first.png"))));
  renderer.reset();
  XmdfRenderer::setRendererMaker({});
  XDFileReader::getInstance().setReader(nullptr);
  EXPECT_TRUE(bindingLock().try_lock());
  bindingLock().unlock();
}

}  // namespace
