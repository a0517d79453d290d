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

  QTemporaryDir folder;
  std::shared_ptr<XmdfRenderer> renderer;
};

}  // namespace realpages
