#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "TextReaderFixtures.h"
#include "platform/core/UserDefaults.h"
#include "support/FakeXmdfRenderer.h"
#include "textreader/ZKLiteralBookView.h"

namespace texttest {

// A view over a QX text book (or a plain text file) with the scripted
// renderer, on a 1x screen, 1030 x 700 points: spread pages of 500 x 700.
class BookViewTest : public ::testing::Test {
 protected:
  BookViewTest() {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setBool(true, QStringLiteral("literal reading hashira"));
    defaults.setBool(true, QStringLiteral("literal reading number"));
  }

  ZKLiteralBookView& makeView(platform::Rect frame = {0, 0, 1030, 700}, uint64_t layout = 1) {
    view = std::make_unique<ZKLiteralBookView>(frame);
    view->setLayout(layout);
    return *view;
  }

  ZKLiteralBookView& open(const FixedPages& pages, uint64_t layout = 1, platform::Rect frame = {0, 0, 1030, 700}) {
    const QString path = dir.path() + "/book.zknx";
    EXPECT_TRUE(writeFile(path, qxTextBook(pages, "テキスト", linkJumps)));
    file = std::make_shared<ZKNZknxFile>();
    EXPECT_TRUE(file->openInstanceWithPath(path));
    if (!view) makeView(frame, layout);
    view->openBook(record.book(), file, path);
    return *view;
  }

  ZKLiteralBookView& openText(uint64_t layout = 1) {
    const QString path = dir.path() + "/book.txt";
    EXPECT_TRUE(writeFile(path, {0x82, 0xa0, 0x82, 0xa2}));  // あい in Shift_JIS
    file = std::make_shared<ZKNZknxFile>();
    file->openInstanceWithPath(path);
    if (!view) makeView({0, 0, 1030, 700}, layout);
    view->openBook(record.book(), file, path);
    return *view;
  }

  std::vector<qxwriter::JumpRecord> linkJumps;  // of the next book opened
  QTemporaryDir dir;
  BookRecord record{dir.path()};
  std::shared_ptr<FakeXmdfRenderer> fake = std::make_shared<FakeXmdfRenderer>();
  ScopedFakeRenderer maker{fake};
  ScopedScreenScale screen{1.0};
  std::shared_ptr<ZKNZknxFile> file;
  std::unique_ptr<ZKLiteralBookView> view;
};

}  // namespace texttest
