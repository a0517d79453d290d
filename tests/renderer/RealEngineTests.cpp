// The binding and the renderer over the real engine and the real host: a
// plain-text book written by the test is opened, laid out and shown.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "platform/graphics/Screen.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/binding/XswEntryPoints.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/support/PageCountWaits.h"
#include "renderer/host/RenderHost.h"
#include "tests/engine/support/Sjis.h"
#include "tests/renderer/RealEnginePages.h"
#include "tests/renderer/support/RealEngineFixture.h"
#include "tools/plainbook/PlainBookWriter.h"
#include "zknqxlib/facades/Reader.h"

namespace {

using realpages::kHeight;
using realpages::kWidth;
using Ink = realpages::Blob;

// The box of the ink of a top-row-first RGBA page.
Ink inkOf(const uint8_t* rgba, size_t size) {
  if (!rgba || size < size_t(kWidth) * kHeight * 4) return {};
  realpages::Page page;
  page.rgba.assign(rgba, rgba + size_t(kWidth) * kHeight * 4);
  return page.ink();
}

// Bytes in use in the engine's process-wide accounting.
uint64_t engineBytesInUse() {
  const EngineGlobalState* root = cmd_global_state();
  return root ? root->used : 0;
}

class RealEngineTest : public realpages::RealEngineFixture<> {
 protected:
  void SetUp() override {
    // The renderer's class set-up starts the engine once for the process.
    ASSERT_NO_FATAL_FAILURE(RealEngineFixture::SetUp());
    ASSERT_NE(cmd_global_state(), nullptr);
    path = folder.filePath(QStringLiteral("book.txt"));
    book = zktools::generate_plain_book(55, 200);
    ASSERT_NO_FATAL_FAILURE(writeSjis(path, book.utf8));
    bytesBefore = engineBytesInUse();
  }

  XswHandle openBook(const QString& file) {
    const std::u32string wide = file.toStdU32String();
    const std::u32string temp = folder.path().toStdU32String();
    return xsw_open(wide.c_str(), wide.size(), temp.c_str(), 0, 0);
  }
  // The book opened at the page size, on its first page; null on failure.
  XswHandle openLaidOut() {
    XswHandle handle = openBook(path);
    if (!handle) return nullptr;
    EXPECT_EQ(xsw_set_view_size(handle, 1, kHeight, kWidth), 0);
    EXPECT_GE(xsw_zknwrap_move_page(handle, 0, 1, 0, 0), 0);
    return handle;
  }
  // The page the host's bitmap shows now.
  static std::vector<uint8_t> shownPage(XswHandle handle) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ((*handle)->host->copyPage(bytes, false, 0, 0, 0), 0);
    return bytes;
  }
  void writePng(const uint8_t* rgba, const char* name) {
    realpages::Page page;
    page.rgba.assign(rgba, rgba + size_t(kWidth) * kHeight * 4);
    EXPECT_TRUE(page.writePng(folder.filePath(QString::fromLatin1(name))));
  }

  QString path;
  zktools::Book book;
  uint64_t bytesBefore = 0;
};

TEST_F(RealEngineTest, ABookOpensAndClosesLeavingNothingInTheEngine) {
  // The open record differs at screen scale 2 (percentage, spacing).
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    platform::Screen::setBackingScaleFactorOverride(scale);
    XswHandle handle = openBook(path);
    platform::Screen::setBackingScaleFactorOverride(std::nullopt);
    ASSERT_NE(handle, nullptr);
    EXPECT_GT(engineBytesInUse(), bytesBefore);
    EXPECT_EQ(xsw_close(handle), 0);
    EXPECT_EQ(engineBytesInUse(), bytesBefore);
    for (const EngineOpenContent& entry : cmd_global_state()->open_contents) EXPECT_EQ(entry.object, nullptr);
  }

  // A file that is not there: no handle, and nothing left behind either.
  EXPECT_EQ(openBook(folder.filePath(QStringLiteral("missing.txt"))), nullptr);
  EXPECT_EQ(engineBytesInUse(), bytesBefore);
}

TEST_F(RealEngineTest, TheFirstPageIsDrawnTopRowFirstInHorizontalWriting) {
  XswHandle handle = openLaidOut();
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(xsw_zknwrap_get_single_page_image_size(handle), int64_t(kWidth) * kHeight * 4);
  EXPECT_EQ(xsw_zknwrap_get_single_page_image_width(handle), kWidth);
  EXPECT_EQ(xsw_zknwrap_get_single_page_image_height(handle), kHeight);
  const uint8_t* first = xsw_zknwrap_get_single_page_image_ptr(handle);
  const size_t size = size_t(kWidth) * kHeight * 4;
  const Ink ink = inkOf(first, size);
  ASSERT_FALSE(ink.empty()) << "no glyph drawn";
  writePng(first, "first.png");
  // Glyphs, not a fill: some hundreds of pixels, beginning at the top left
  // (the first memory row is the page's top row); the view took the page
  // size, so the lines fill the page across and down.
  EXPECT_GT(ink.pixels, 200u);
  EXPECT_LT(ink.x0, 20);
  EXPECT_LT(ink.y0, 20);
  EXPECT_GT(ink.x1, kWidth / 2) << "the view kept its opening size";
  EXPECT_GT(ink.y1, kHeight / 2) << "the view kept its opening size";
  // Lines run downward: several of them, and the first is a wide band
  // across the top.
  EXPECT_GT(ink.y1 - ink.y0, 40) << "one line only";
  Ink line;
  {
    std::vector<uint8_t> top(first, first + size);
    std::fill(top.begin() + std::ptrdiff_t(size_t(ink.y0 + 24) * kWidth * 4), top.end(), uint8_t{0});
    line = inkOf(top.data(), top.size());
  }
  EXPECT_GT(line.x1 - line.x0, 3 * (line.y1 - line.y0)) << "the first line is not a row";
  EXPECT_EQ(xsw_close(handle), 0);
  EXPECT_EQ(engineBytesInUse(), bytesBefore);
}

// The page key turns the real engine's page: the host's bitmap shows
// another page after a step forward. (The slot keeps its page result by
// position, which the engine does not report yet, so the host's bitmap is
// read here.)
TEST_F(RealEngineTest, AStepForwardDrawsTheNextPage) {
  XswHandle handle = openLaidOut();
  ASSERT_NE(handle, nullptr);
  auto shown = [&] { return shownPage(handle); };
  const std::vector<uint8_t> first = shown();
  ASSERT_FALSE(inkOf(first.data(), first.size()).empty());
  ASSERT_GE(xsw_zknwrap_move_page(handle, 0, 2, 0, 0), 0);
  const std::vector<uint8_t> second = shown();
  EXPECT_FALSE(inkOf(second.data(), second.size()).empty()) << "the next page drew nothing";
  EXPECT_NE(second, first);
  writePng(second.data(), "second.png");
  EXPECT_EQ(xsw_close(handle), 0);
  EXPECT_EQ(engineBytesInUse(), bytesBefore);
}

// Each page is drawn on its background: after a step forward and back the
// page shows none of the ink of the page drawn before it where its own
// lines leave the background.
TEST_F(RealEngineTest, AStepBackDrawsThePageOnItsBackgroundNotOverTheLast) {
  XswHandle handle = openLaidOut();
  ASSERT_NE(handle, nullptr);
  auto shown = [&] { return shownPage(handle); };
  ASSERT_GE(xsw_zknwrap_move_page(handle, 0, 2, 0, 0), 0);
  const std::vector<uint8_t> second = shown();
  ASSERT_GE(xsw_zknwrap_move_page(handle, 0, 3, 0, 0), 0);
  const std::vector<uint8_t> back = shown();
  ASSERT_EQ(back.size(), size_t(kWidth) * kHeight * 4);
  ASSERT_EQ(second.size(), back.size());
  writePng(back.data(), "back.png");
  auto dark = [](const uint8_t* p) { return p[3] >= 128 && p[0] <= 128 && p[1] <= 128 && p[2] <= 128; };
  // The background is the corner's colour (no line reaches it), opaque.
  const uint8_t* corner = back.data() + (size_t(kHeight - 1) * kWidth + size_t(kWidth - 1)) * 4;
  EXPECT_EQ(corner[3], 255) << "the background was not painted";
  EXPECT_FALSE(dark(corner));
  // Glyphs only add ink: drawn over the last page, every ink pixel of it
  // would stay dark. Drawn on the background, most of it (where the two
  // pages' glyphs do not meet) is background again.
  size_t ink = 0, cleared = 0;
  for (size_t at = 0; at < back.size(); at += 4) {
    if (!dark(&second[at])) continue;
    ++ink;
    if (std::equal(corner, corner + 4, &back[at])) ++cleared;
  }
  ASSERT_GT(ink, 1000u) << "the second page drew nothing";
  EXPECT_GT(cleared, ink / 2) << "the second page's ink shows through the page drawn after it";
  EXPECT_EQ(xsw_close(handle), 0);
  EXPECT_EQ(engineBytesInUse(), bytesBefore);
}

// The shown page's line range in the engine: (first line, start offset,
// last line, end offset) of the one open book's current item.
struct ShownLines {
  int32_t first = -1, start = -1, last = -1, end = -1;
  bool operator==(const ShownLines&) const = default;
};

ShownLines shownLines() {
  for (const EngineOpenContent& entry : cmd_global_state()->open_contents) {
    if (!entry.object) continue;
    const SectionItem* item = eng_current_item(entry.object->context);
    if (!item) continue;
    return {item->first_line, item->clip_start, item->last_line, item->clip_end};
  }
  return {};
}

std::ostream& operator<<(std::ostream& out, const ShownLines& s) {
  return out << "lines " << s.first << "+" << s.start << " .. " << s.last << "+" << s.end;
}

// A step back shows the page the reader came from: forward then back from
// the first page is the first page again, and from a page in the middle of
// the book the page shown before the step.
TEST_F(RealEngineTest, AStepBackShowsThePageTheStepForwardLeft) {
  XswHandle handle = openLaidOut();
  ASSERT_NE(handle, nullptr);
  auto shown = [&] { return shownPage(handle); };
  const ShownLines first = shownLines();
  const std::vector<uint8_t> firstImage = shown();
  std::vector<ShownLines> pages{first};
  for (int i = 1; i <= 4; ++i) {
    ASSERT_GE(xsw_zknwrap_move_page(handle, 0, 2, 0, 0), 0) << "forward " << i;
    pages.push_back(shownLines());
    EXPECT_GT(pages[size_t(i)].first, pages[size_t(i) - 1].first) << "forward " << i;
  }
  for (int i = 3; i >= 0; --i) {
    ASSERT_GE(xsw_zknwrap_move_page(handle, 0, 3, 0, 0), 0) << "back to " << i;
    EXPECT_EQ(shownLines(), pages[size_t(i)]) << "back to " << i;
  }
  EXPECT_EQ(shown(), firstImage) << "the first page looks different on the way back";
  // From the middle: forward and straight back.
  for (int i = 0; i < 3; ++i) ASSERT_GE(xsw_zknwrap_move_page(handle, 0, 2, 0, 0), 0);
  const ShownLines middle = shownLines();
  ASSERT_GE(xsw_zknwrap_move_page(handle, 0, 2, 0, 0), 0);
  ASSERT_GE(xsw_zknwrap_move_page(handle, 0, 3, 0, 0), 0);
  EXPECT_EQ(shownLines(), middle);
  EXPECT_EQ(xsw_close(handle), 0);
  EXPECT_EQ(engineBytesInUse(), bytesBefore);
}

using Recorder = realpages::Counted;

TEST_F(RealEngineTest, TheRendererOpensLaysOutAndShowsTheFirstPage) {
  std::shared_ptr<Reader> reader = Reader::readerWithPath(path, folder.path(), false);
  ASSERT_NE(reader, nullptr);
  platform::Error error;
  renderer = XmdfRenderer::rendererWithReader(reader, &error);
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(error.isNull()) << error.code();
  Recorder recorder;
  renderer->setDelegate(&recorder);
  EXPECT_TRUE(renderer->pageSize({double(kWidth), double(kHeight)}, 1.0, 0, 0, 0));
  // The count runs in slices on the loop after the layout returns.
  EXPECT_TRUE(zktest::waitForPageCount(recorder.finished));
  EXPECT_EQ(recorder.finished.size(), 1u);

  ASSERT_GE(renderer->zknwrap_movePage(0, 1, 0, 0), 0);
  const qint64 size = renderer->zknwrap_getSinglePageImageSize();
  ASSERT_EQ(size, qint64(kWidth) * kHeight * 4);
  std::vector<uint8_t> page(size_t(size), 0);
  ASSERT_EQ(renderer->zknwrap_getSinglePageImage(page.data(), size), 0);
  const Ink ink = inkOf(page.data(), page.size());
  EXPECT_FALSE(ink.empty()) << "no glyph drawn";
  EXPECT_LT(ink.y0, 20);
  writePng(page.data(), "renderer-first.png");
  EXPECT_TRUE(renderer->lastError().isNull()) << renderer->lastError().code();
  renderer.reset();
  EXPECT_EQ(engineBytesInUse(), bytesBefore);
}

}  // namespace
