// The set-up every real-engine test shares: the real renderer maker is
// installed and a scratch folder made for the book; at the end the renderer
// goes, the maker and the content reader are cleared, and the binding lock
// must be free (a renderer that kept it would stall the next test).
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/engine/support/Sjis.h"
#include "tests/renderer/MemoryBookReader.h"
#include "tests/renderer/RealEnginePages.h"
#include "tests/support/PageCountWaits.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace realpages {

// Base is ::testing::Test or a ::testing::TestWithParam<...>.
template <class Base = ::testing::Test>
class RealEngineFixture : public Base {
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

  // Writes the UTF-8 text as a Shift_JIS plain-text book at `path`.
  static void writeSjis(const QString& path, const std::string& utf8) {
    const std::string sjis = zktest::to_sjis(utf8);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(sjis.data(), qint64(sjis.size())), qint64(sjis.size()));
  }

  // The written book as `name` in the scratch folder, served from memory and
  // made the current contents reader, as a book of the library is.
  std::shared_ptr<Reader> servedBook(const QString& name, const bvfwriter::Bytes& bytes) {
    const QString path = folder.filePath(name);
    EXPECT_TRUE(bvfwriter::WriteFile(path.toStdString(), bytes));
    auto reader = std::make_shared<MemoryBookReader>(path, bytes);
    XDFileReader::getInstance().setReader(reader);
    return reader;
  }

  // Makes the renderer of the reader's book, reporting to `delegate`, and
  // lays it out at the test page size in the binding's writing as the
  // reader does, then waits on the main loop for the count's end (the
  // delegate's `finished`). False, with the failure recorded, when a step
  // fails.
  template <class Delegate>
  bool layOut(const std::shared_ptr<Reader>& reader, qint32 binding, Delegate& delegate, double scale = 1.0) {
    EXPECT_NE(reader, nullptr);
    if (!reader) return false;
    platform::Error error;
    renderer = XmdfRenderer::rendererWithReader(reader, &error);
    EXPECT_NE(renderer, nullptr);
    if (!renderer) return false;
    EXPECT_TRUE(error.isNull()) << error.code();
    renderer->setDelegate(&delegate);
    const bool laidOut = renderer->pageSize({double(kWidth), double(kHeight)}, scale, binding, 0, 0);
    EXPECT_TRUE(laidOut) << renderer->lastError().code();
    if (!laidOut) return false;
    const bool counted = zktest::waitForPageCount(delegate.finished);
    EXPECT_TRUE(counted) << "the page count did not end";
    return counted;
  }

  QTemporaryDir folder;
  std::shared_ptr<XmdfRenderer> renderer;
};

}  // namespace realpages
