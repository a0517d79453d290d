// The text reader's road over the real engine: a Shift_JIS plain-text book
// made here is opened, laid out and paged through XmdfRenderer alone, in
// vertical and in horizontal writing, and the page images are checked by
// where their ink lies.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "platform/graphics/Image.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/support/PageCountWaits.h"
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

using Recorder = realpages::Counted;

using realpages::Writing;

class RealRendererTest : public realpages::RealEngineFixture<::testing::TestWithParam<Writing>> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RealEngineFixture::SetUp());
    out = QDir(QStringLiteral(ZK_TEST_OUTPUT_DIR)).filePath(QStringLiteral("real-renderer"));
    QDir().mkpath(out);
    path = folder.filePath(QStringLiteral("book.txt"));
    // The first lines are short so that each character's place can be
    // told: two kanji, a kanji and 、, the long vowel mark, a Latin word and a
    // wide and a narrow letter apart;
    // then prose with 、。「」 filling the pages.
    const std::string head =
        "\xE6\x9C\xAC\xE5\xB1\xB1\n"  // 本山
        "\xE5\xB7\x9D\xE3\x80\x81\n"  // 川、
        "\xE3\x83\xBC\n"              // ー
        "Word W l\n";
    ASSERT_NO_FATAL_FAILURE(writeSjis(path, head + zktools::generate_plain_book(55, 200).utf8));
  }

  // Opens the book and lays it out at 600 x 800 as the reader does (one
  // page at a time; the binding makes spreads of them); the count's end is
  // awaited on the main loop.
  void openLaidOut() {
    ASSERT_TRUE(layOut(Reader::readerWithPath(path, folder.path(), false), GetParam().binding, recorder));
    ASSERT_EQ(recorder.finished.size(), 1u);
  }
  XDRenderer& facade() { return static_cast<XmdfBookRenderer&>(*renderer).facade(); }
  // The shown page of one-page mode, copied out as the reader does.
  Page single() {
    const qint64 size = renderer->zknwrap_getSinglePageImageSize();
    EXPECT_EQ(size, qint64(kWidth) * kHeight * 4);
    Page page;
    if (size != qint64(kWidth) * kHeight * 4) return page;
    page.rgba.assign(size_t(size), 0);
    EXPECT_EQ(renderer->zknwrap_getSinglePageImage(page.rgba.data(), size), 0);
    return page;
  }
  Page side(bool right) {
    const qint64 size = right ? renderer->zknwrap_getRightPageImageSize() : renderer->zknwrap_getLeftPageImageSize();
    Page page;
    if (size != qint64(kWidth) * kHeight * 4) return page;
    page.rgba.assign(size_t(size), 0);
    const qint64 rc = right ? renderer->zknwrap_getRightPageImage(page.rgba.data(), size)
                            : renderer->zknwrap_getLeftPageImage(page.rgba.data(), size);
    EXPECT_EQ(rc, 0);
    return page;
  }
  void save(const Page& page, const std::string& name) {
    const QString file = QDir(out).filePath(QString::fromStdString(std::string(GetParam().name) + "-" + name + ".png"));
    EXPECT_TRUE(page.writePng(file)) << file.toStdString();
  }

  QString path, out;
  Recorder recorder;
};

TEST_P(RealRendererTest, TheFirstPagePutsEachCharacterWhereItsWritingDirectionSays) {
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  // The first page is numbered 1 of the book's pages (the numbers come
  // through the page-state notification) and so is the book's edge.
  const qint64 edge = renderer->zknwrap_movePage(0, 1, 0, 0);
  EXPECT_EQ(renderer->zknwrap_getSingleNombre(), 1);
  EXPECT_GT(renderer->zknwrap_getSingleNombreMax(), 1);
  EXPECT_EQ(edge, 1);
  const Page page = single();
  ASSERT_FALSE(page.rgba.empty());
  save(page, "first");
  const std::vector<std::vector<Blob>> lines = page.lines(GetParam().vertical());
  ASSERT_GE(lines.size(), 5u) << "the first page shows fewer than five lines";
  for (size_t i = 0; i < 4; ++i) ASSERT_FALSE(lines[i].empty()) << "line " << i;
  const Blob& first = lines[0][0];
  if (GetParam().vertical()) {
    // Columns right to left: 本 at the top of the rightmost column, 山
    // directly below it; 川 heads the next column to the left.
    EXPECT_GT(first.x1, kWidth - 60) << "the first column is not at the right";
    EXPECT_LT(first.y0, 40) << "the first character is not at the top";
    ASSERT_EQ(lines[0].size(), 2u);
    const Blob& below = lines[0][1];
    EXPECT_GT(below.y0, first.y1) << "the second character is not below the first";
    EXPECT_TRUE(below.overlapsAcross(first, true)) << "the second character left the column";
    const Blob& next = lines[1][0];
    EXPECT_LT(next.x1, first.x0) << "the next line is not to the left";
    EXPECT_LE(std::abs(next.y0 - first.y0), 4) << "the next line does not start at the top";
    // 、 sits in the top right of its cell, below 川.
    ASSERT_EQ(lines[1].size(), 2u);
    const Blob& comma = lines[1][1];
    EXPECT_GT(comma.centreX(), next.centreX()) << "、 is not on the right of its cell";
    EXPECT_GT(comma.y0, next.y1);
    EXPECT_LT(comma.y0 - next.y1, next.height() / 2) << "、 is not at the top of its cell";
    // ー stands as a vertical bar; the Latin word is turned along its column.
    ASSERT_EQ(lines[2].size(), 1u);
    EXPECT_GT(lines[2][0].height(), 2 * lines[2][0].width()) << "ー is not a vertical bar";
    const Blob word = Blob::around(lines[3]);
    EXPECT_GT(word.height(), 2 * word.width()) << "the Latin word is not turned";
  } else {
    // Rows top to bottom, left to right: 本 at the top left, 山 beside it
    // (a kanji's strokes may stand apart, so the row is taken whole).
    EXPECT_LT(first.x0, 40) << "the first character is not at the left";
    EXPECT_LT(first.y0, 40) << "the first character is not at the top";
    const Blob row = Blob::around(lines[0]);
    EXPECT_GT(row.width(), 3 * row.height() / 2) << "the first line is not a row of two";
    EXPECT_LT(row.width(), 3 * row.height()) << "the first line is longer than two characters";
    const Blob& next = lines[1][0];
    EXPECT_GT(next.y0, first.y1) << "the next line is not below";
    EXPECT_LE(std::abs(next.x0 - first.x0), 4) << "the next line does not start at the left";
    ASSERT_EQ(lines[2].size(), 1u);
    EXPECT_GT(lines[2][0].width(), 2 * lines[2][0].height()) << "ー is not a horizontal bar";
    const Blob word = Blob::around(lines[3]);
    EXPECT_GT(word.width(), 2 * word.height()) << "the Latin word is not upright";
  }
  EXPECT_TRUE(renderer->lastError().isNull()) << renderer->lastError().code();
}

// The view's first move after opening stays where the book opened (flag
// 9) before any page was drawn: it shows the first page, drawn, and the
// page it leaves is the one later moves back to page 1 show.
TEST_P(RealRendererTest, TheFirstMoveInPlaceAfterOpeningDrawsTheFirstPage) {
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  EXPECT_EQ(renderer->zknwrap_movePage(0, 9, 0, 0), 1);
  EXPECT_EQ(renderer->zknwrap_getSingleNombre(), 1);
  const Page inPlace = single();
  ASSERT_FALSE(inPlace.rgba.empty());
  EXPECT_GE(inPlace.lines(GetParam().vertical()).size(), 5u) << "the page shown is blank";
  ASSERT_EQ(renderer->zknwrap_movePage(0, 2, 0, 0), 0);
  for (qint64 flag : {4, 1}) {
    EXPECT_EQ(renderer->zknwrap_movePage(0, flag, 0, 0), 1) << flag;
    EXPECT_TRUE(single().rgba == inPlace.rgba) << "page 1 comes back otherwise after flag " << flag;
  }
}

// The page size arrives with the reader's writing direction: the lines the
// open composed are composed again for it, so the move to the first page
// (flag 1) paints what the move in place (flag 9) paints, in both directions
// (the vertical first page kept the open's horizontal lines).
TEST_P(RealRendererTest, TheFirstMoveInPlaceShowsThePageTheFirstPageMoveShows) {
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  ASSERT_EQ(renderer->zknwrap_movePage(0, 1, 0, 0), 1);
  const Page first = single();
  renderer.reset();
  recorder.finished.clear();
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  ASSERT_EQ(renderer->zknwrap_movePage(0, 9, 0, 0), 1);
  const Page inPlace = single();
  save(inPlace, "in-place");
  EXPECT_TRUE(inPlace.rgba == first.rgba) << "the move in place shows another page";
}

// Latin letters take the width the host measures: W is drawn whole (a half
// cell would cut it to a V) and wider than l, in both directions.
TEST_P(RealRendererTest, LatinLettersTakeTheirOwnWidthAndAreNotClipped) {
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  renderer->zknwrap_movePage(0, 1, 0, 0);
  const Page page = single();
  ASSERT_FALSE(page.rgba.empty());
  const bool vertical = GetParam().vertical();
  const std::vector<std::vector<Blob>> lines = page.lines(vertical);
  ASSERT_GE(lines.size(), 4u);
  ASSERT_GE(lines[3].size(), 3u);
  auto along = [vertical](const Blob& b) { return vertical ? b.height() : b.width(); };
  const Blob& kanji = lines[0][0];
  const Blob& w = lines[3][lines[3].size() - 2];
  const Blob& l = lines[3].back();
  EXPECT_GT(along(w), 2 * along(l)) << "W is not wider than l";
  EXPECT_GT(10 * along(w), 7 * along(kanji)) << "W is cut to a half cell";
  // Turned or upright, W stands as tall across the line as the word's capital.
  EXPECT_GT(vertical ? w.width() : w.height(), along(kanji) / 2);
}

TEST_P(RealRendererTest, PagesFollowOneAnotherByTheirOffsetsAndComeBackTheSame) {
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  ASSERT_GE(renderer->zknwrap_movePage(0, 1, 0, 0), 0);
  std::vector<Page> pages{single()};
  std::vector<std::shared_ptr<XDPageMetaXMLParser>> metas{facade().getPageMeta(U"0")};
  ASSERT_NE(metas[0], nullptr);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(renderer->zknwrap_movePage(0, 2, 0, 0), 0);
    pages.push_back(single());
    metas.push_back(facade().getPageMeta(U"0"));
    ASSERT_NE(metas.back(), nullptr);
    const XDPageMetaXMLParser& before = *metas[size_t(i) - 1];
    const XDPageMetaXMLParser& now = *metas[size_t(i)];
    // The page starts where the one before said the next one starts, with
    // the character after its last one, and it shows other text.
    EXPECT_EQ(now.offset, before.nextOffset);
    EXPECT_EQ(now.prevOffset, before.offset);
    // (a line end between the two is shown on neither).
    EXPECT_GT(now.curStartOffset, before.curEndOffset);
    EXPECT_LE(now.curStartOffset, before.curEndOffset + 3);
    EXPECT_GT(now.curEndOffset, now.curStartOffset);
    EXPECT_EQ(renderer->zknwrap_getBookMark(0), now.offset);
    EXPECT_NE(pages.back().rgba, pages[size_t(i) - 1].rgba);
    EXPECT_GT(pages.back().ink().pixels, 1000u);
    // Written in the book's direction at its full measure: the longest line
    // runs most of the page's length and is one line thick.
    const bool vertical = GetParam().vertical();
    int along = 0, across = 0;
    for (const std::vector<Blob>& line : pages.back().lines(vertical)) {
      const Blob box = Blob::around(line);
      if ((vertical ? box.height() : box.width()) > along)
        along = vertical ? box.height() : box.width(), across = vertical ? box.width() : box.height();
    }
    EXPECT_GT(4 * along, 3 * (vertical ? kHeight : kWidth)) << "the lines do not run the page's length";
    EXPECT_LT(8 * across, vertical ? kWidth : kHeight) << "the page is not written in the book's direction";
    // Numbered after the first and within the book's pages.
    EXPECT_GT(renderer->zknwrap_getSingleNombre(), 1);
    EXPECT_LE(renderer->zknwrap_getSingleNombre(), renderer->zknwrap_getSingleNombreMax());
  }
  save(pages[1], "second");
  for (int i = 2; i >= 0; --i) {
    SCOPED_TRACE(i);
    ASSERT_GE(renderer->zknwrap_movePage(0, 3, 0, 0), 0);
    EXPECT_TRUE(single().rgba == pages[size_t(i)].rgba) << "page " << i << " looks different on the way back";
    EXPECT_EQ(renderer->zknwrap_getBookMark(0), metas[size_t(i)]->offset);
  }
  EXPECT_EQ(renderer->zknwrap_getSingleNombre(), 1);
  // The last page reports 99 per cent at most, is the book's end edge and
  // carries the highest number.
  const qint64 last = renderer->zknwrap_movePage(0, 5, 0, 0);
  EXPECT_EQ(renderer->zknwrap_getCurrentPagePercent(), 99);
  EXPECT_EQ(renderer->zknwrap_getSingleNombre(), renderer->zknwrap_getSingleNombreMax());
  EXPECT_EQ(last, 4) << "the last page is not the book's end";
  save(single(), "last");
  EXPECT_TRUE(renderer->lastError().isNull()) << renderer->lastError().code();
}

// A jump to a bookmark shows that page, and the page turned to after it is
// drawn too (the pages jumped to are far from the few the binding keeps).
TEST_P(RealRendererTest, AJumpShowsItsPageAndThePagesAfterIt) {
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  ASSERT_GE(renderer->zknwrap_movePage(0, 1, 0, 0), 0);
  std::vector<Page> pages{single()};
  std::vector<quint64> marks{renderer->zknwrap_getBookMark(0)};
  for (int i = 1; i <= 4; ++i) {
    ASSERT_EQ(renderer->zknwrap_movePage(0, 2, 0, 0), 0);
    pages.push_back(single());
    marks.push_back(renderer->zknwrap_getBookMark(0));
  }
  ASSERT_GE(renderer->zknwrap_movePage(0, 7, 0, marks[1]), 0);
  EXPECT_EQ(renderer->zknwrap_getBookMark(0), marks[1]);
  EXPECT_TRUE(single().rgba == pages[1].rgba) << "the jump shows another page";
  ASSERT_EQ(renderer->zknwrap_movePage(0, 2, 0, 0), 0);
  EXPECT_EQ(renderer->zknwrap_getBookMark(0), marks[2]);
  EXPECT_TRUE(single().rgba == pages[2].rgba) << "the page after the jump is not drawn";
  // A jump to the page shown changes nothing, and the next turn draws.
  ASSERT_GE(renderer->zknwrap_movePage(0, 7, 0, marks[2]), 0);
  ASSERT_EQ(renderer->zknwrap_movePage(0, 2, 0, 0), 0);
  EXPECT_TRUE(single().rgba == pages[3].rgba) << "the page after a jump in place is not drawn";
}

// Two-page mode: the first spread puts the blank filler on the side the
// binding gives (the right-hand side for a book bound on the right) and the
// first page on the other; the next spread holds the two pages after it.
TEST_P(RealRendererTest, TheFirstSpreadPutsTheFillerOnTheBindingsSide) {
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  // Move type 4 is the first page in two-page mode. Binding 1 (right,
  // vertical): right blank, left first (2); binding 2: left blank, right
  // first (3). The blank side answers with the first page's number.
  const qint64 edge = renderer->zknwrap_movePage(1, 4, 0, 0);
  EXPECT_EQ(renderer->zknwrap_getLeftNombre(), 1);
  EXPECT_EQ(renderer->zknwrap_getRightNombre(), 1);
  EXPECT_EQ(edge, GetParam().vertical() ? 2 : 3);
  const Page right = side(true), left = side(false);
  ASSERT_FALSE(right.rgba.empty());
  ASSERT_FALSE(left.rgba.empty());
  save(right, "spread-right");
  save(left, "spread-left");
  const Page& filler = GetParam().vertical() ? right : left;
  const Page& shown = GetParam().vertical() ? left : right;
  EXPECT_TRUE(filler.ink().empty()) << "the filler page carries ink";
  EXPECT_GT(shown.ink().pixels, 1000u) << "the first page is empty";
  const uint8_t* p = filler.rgba.data() + (size_t(kHeight / 2) * kWidth + kWidth / 2) * 4;
  EXPECT_EQ(p[0], 255);  // the background colour: white
  EXPECT_EQ(p[3], 255);

  // The next spread holds the two pages after the first, each drawn.
  ASSERT_EQ(renderer->zknwrap_movePage(1, 2, 0, 0), 0);
  EXPECT_GT(renderer->zknwrap_getBookMark(0), 0u);
  EXPECT_GT(renderer->zknwrap_getBookMark(1), renderer->zknwrap_getBookMark(0));
  const Page nextRight = side(true), nextLeft = side(false);
  EXPECT_GT(nextRight.ink().pixels, 1000u);
  EXPECT_GT(nextLeft.ink().pixels, 1000u);
  EXPECT_NE(nextRight.rgba, nextLeft.rgba);
  EXPECT_NE(nextRight.rgba, shown.rgba) << "the spread shows the first page again";
  EXPECT_NE(nextLeft.rgba, shown.rgba) << "the spread shows the first page again";
  save(nextRight, "spread2-right");
  save(nextLeft, "spread2-left");
  EXPECT_TRUE(renderer->lastError().isNull()) << renderer->lastError().code();
}

// Spreads show the very pages that one-page mode shows, forward and back:
// the engine paints every page it composes, also while the page meta only
// probes a neighbour, and a spread turn starts from the page the engine
// still stands on; neither may change a byte or a place.
TEST_P(RealRendererTest, SpreadSidesAreTheSinglePagesForwardAndBack) {
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  ASSERT_GE(renderer->zknwrap_movePage(0, 1, 0, 0), 0);
  std::vector<Page> pages{single()};
  std::vector<quint64> marks{renderer->zknwrap_getBookMark(0)};
  for (int i = 1; i < 5; ++i) {
    ASSERT_EQ(renderer->zknwrap_movePage(0, 2, 0, 0), 0);
    pages.push_back(single());
    marks.push_back(renderer->zknwrap_getBookMark(0));
  }
  // Bound on the right (vertical), the earlier page of a spread is on the right.
  const bool earlyRight = GetParam().vertical();
  auto expectSpread = [&](size_t first, const char* where) {
    EXPECT_EQ(renderer->zknwrap_getBookMark(0), marks[first]) << where;
    EXPECT_EQ(renderer->zknwrap_getBookMark(1), marks[first + 1]) << where;
    EXPECT_TRUE(side(earlyRight).rgba == pages[first].rgba) << where;
    EXPECT_TRUE(side(!earlyRight).rgba == pages[first + 1].rgba) << where;
  };
  ASSERT_GE(renderer->zknwrap_movePage(1, 4, 0, 0), 0);
  ASSERT_EQ(renderer->zknwrap_movePage(1, 2, 0, 0), 0);
  expectSpread(1, "pages 2 and 3");
  ASSERT_EQ(renderer->zknwrap_movePage(1, 2, 0, 0), 0);
  expectSpread(3, "pages 4 and 5");
  ASSERT_EQ(renderer->zknwrap_movePage(1, 3, 0, 0), 0);
  expectSpread(1, "back to pages 2 and 3");
  ASSERT_EQ(renderer->zknwrap_movePage(1, 2, 0, 0), 0);
  expectSpread(3, "on to pages 4 and 5 again");
  // Back in one-page mode a jump shows the page as before.
  ASSERT_EQ(renderer->zknwrap_movePage(0, 7, 0, marks[2]), 0);
  EXPECT_TRUE(single().rgba == pages[2].rgba) << "page 3 alone";
  EXPECT_TRUE(renderer->lastError().isNull()) << renderer->lastError().code();
}

// A new font scale lays the book out again at once: two turns from the
// start end earlier in the text; a search and its jumps leave those pages
// as they were; the scales give the same pages each time they come back.
TEST_P(RealRendererTest, ANewFontScaleLaysThePagesOutAgainAndASearchLeavesThem) {
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  auto twoTurnsFromTheStart = [&] {
    EXPECT_GE(renderer->zknwrap_movePage(0, 7, 0, 0), 0);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(renderer->zknwrap_movePage(0, 2, 0, 0), 0);
    return renderer->zknwrap_getBookMark(0);
  };
  auto layOutAt = [&](double scale) {
    const size_t counts = recorder.finished.size();
    EXPECT_TRUE(renderer->pageSize({double(kWidth), double(kHeight)}, scale, GetParam().binding, 0, 0));
    // The count runs in slices on the loop after the layout returns.
    EXPECT_TRUE(zktest::spinUntil([&] { return recorder.finished.size() > counts; }));
    EXPECT_EQ(recorder.finished.size(), counts + 1);
  };
  const quint64 first = twoTurnsFromTheStart();
  ASSERT_GT(first, 0u);

  layOutAt(2.0);
  const quint64 large = twoTurnsFromTheStart();
  EXPECT_LT(large, first * 3 / 4) << "the pages after the start still hold the small font's text";

  auto hit = renderer->getSearchResultStart(0, QString::fromUtf8("\xE6\x9C\xAC\xE5\xB1\xB1"));  // 本山
  ASSERT_NE(hit, nullptr);
  for (int i = 0; i < 3 && hit; ++i) hit = renderer->getSearchResultNext();
  renderer->getSearchResultEnd();
  EXPECT_EQ(twoTurnsFromTheStart(), large) << "the search changed the pages";

  layOutAt(1.0);
  const quint64 small = twoTurnsFromTheStart();
  EXPECT_GT(small, large * 4 / 3) << "the pages still hold the large font's text";
  layOutAt(2.0);
  EXPECT_EQ(twoTurnsFromTheStart(), large);
  layOutAt(1.0);
  EXPECT_EQ(twoTurnsFromTheStart(), small);
  EXPECT_TRUE(renderer->lastError().isNull()) << renderer->lastError().code();
}

INSTANTIATE_TEST_SUITE_P(Writing, RealRendererTest,
                         ::testing::Values(Writing{"vertical", 0}, Writing{"horizontal", 1}),
                         [](const ::testing::TestParamInfo<Writing>& info) { return std::string(info.param.name); });

}  // namespace
