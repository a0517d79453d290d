// Selections, markers and search over the real engine: a Shift_JIS
// plain-text book made here is opened through XmdfRenderer alone and the
// answers are checked against the book's text and the page images' ink.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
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

// Seven kanji whose strokes touch along and across the line, so that each
// is one blob of ink in either writing direction.
const QString kLine = QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC\xE5\xB1\xB1\xE7\x94\xB0\xE4\xB8\xAD\xE6\x9C\xA8\xE6\x9C\x88");
const std::string kLineUtf8 = kLine.toStdString();
const std::string kWord = "\xE7\x94\xB0\xE6\x9C\x88";                                   // 田月
const std::string kFirstWordLine = "\xE3\x81\x8B\xE3\x81\xAA" + kWord + "\xE3\x81\x95\xE3\x81\x9F";  // かな田月さた
const std::string kLastWordLine = "\xE3\x81\xAF\xE3\x81\xAA" + kWord + "\xE3\x81\x82\xE3\x81\x95";   // はな田月あさ

using realpages::Writing;

class RealMarkerTest : public realpages::RealEngineFixture<::testing::TestWithParam<Writing>> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RealEngineFixture::SetUp());
    out = QDir(QStringLiteral(ZK_TEST_OUTPUT_DIR)).filePath(QStringLiteral("real-markers"));
    QDir().mkpath(out);
    path = folder.filePath(QStringLiteral("book.txt"));
    // The search word 田月 occurs twice: on the first page and on the last.
    const zktools::Book prose = zktools::generate_plain_book(55, 200);
    text = kLineUtf8 + "\n" + kFirstWordLine + "\n" + prose.utf8 + "\n" + kLastWordLine;
    visible = kLineUtf8 + kFirstWordLine + prose.visible + kLastWordLine;
    ASSERT_NO_FATAL_FAILURE(writeSjis(path, text));
  }

  void openLaidOut() {
    ASSERT_TRUE(layOut(Reader::readerWithPath(path, folder.path(), false), GetParam().binding, recorder));
    ASSERT_EQ(recorder.finished.size(), 1u);
    ASSERT_GE(renderer->zknwrap_movePage(0, 1, 0, 0), 0);
  }
  XDRenderer& facade() { return static_cast<XmdfBookRenderer&>(*renderer).facade(); }
  Page single() {
    Page page;
    const qint64 size = renderer->zknwrap_getSinglePageImageSize();
    if (size != qint64(kWidth) * kHeight * 4) return page;
    page.rgba.assign(size_t(size), 0);
    EXPECT_EQ(renderer->zknwrap_getSinglePageImage(page.rgba.data(), size), 0);
    return page;
  }
  // The shown page drawn again at its place.
  Page redrawn() {
    EXPECT_GE(renderer->zknwrap_movePage(0, 7, 0, qint64(renderer->zknwrap_getBookMark(0))), 0);
    return single();
  }
  void save(const Page& page, const std::string& name) {
    const QString file = QDir(out).filePath(QString::fromStdString(std::string(GetParam().name) + "-" + name + ".png"));
    EXPECT_TRUE(page.writePng(file)) << file.toStdString();
  }
  static platform::Point centre(const Blob& b) { return {double(b.centreX()), double(b.centreY())}; }

  QString path, out;
  std::string text, visible;
  Recorder recorder;
};

// Whether one of the rectangles covers the box, a pixel of slack on every
// side.
bool covers(const std::vector<platform::Rect>& rects, const Blob& b) {
  for (const platform::Rect& r : rects)
    if (r.origin.x <= b.x0 + 1 && r.origin.y <= b.y0 + 1 && r.origin.x + r.size.width >= b.x1 &&
        r.origin.y + r.size.height >= b.y1)
      return true;
  return false;
}

// The seven cells of the first line: its ink cut into seven equal parts
// along the line (the kanji are full width and set solid), each cell the
// ink inside it.
std::vector<Blob> cellsOf(const Page& page, bool vertical) {
  std::vector<Blob> cells;
  const auto lines = page.lines(vertical);
  if (lines.empty()) return cells;
  const Blob line = Blob::around(lines[0]);
  const double pitch = double(vertical ? line.height() : line.width()) / 7.0;
  for (int i = 0; i < 7; ++i) {
    const int a = int((vertical ? line.y0 : line.x0) + pitch * i), b = int((vertical ? line.y0 : line.x0) + pitch * (i + 1)) - 1;
    cells.push_back(vertical ? page.inkIn(line.x0, a, line.x1, b) : page.inkIn(a, line.y0, b, line.y1));
  }
  return cells;
}

TEST_P(RealMarkerTest, ADragSelectsExactlyTheCharactersBetweenItsCells) {
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  const std::vector<Blob> cells = cellsOf(single(), GetParam().vertical());
  ASSERT_EQ(cells.size(), 7u);
  for (const Blob& c : cells) ASSERT_FALSE(c.empty());
  // Both ways: from the second cell to the fifth, and back.
  for (auto [from, to] : {std::pair{1, 4}, std::pair{4, 1}}) {
    SCOPED_TRACE(from);
    auto sel = facade().getSelectCharRectangle(0, centre(cells[size_t(from)]), centre(cells[size_t(to)]));
    ASSERT_NE(sel, nullptr) << facade().error().code();
    ASSERT_EQ(sel->RectCount, sel->Frame.size());
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(covers(sel->Frame, cells[size_t(i)])) << "cell " << i;
    EXPECT_FALSE(covers(sel->Frame, cells[0]));
    EXPECT_FALSE(covers(sel->Frame, cells[5]));
    auto got = facade().getSelectChar(0, sel->Frame);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->toStdString(), kLine.mid(1, 4).toStdString());
  }
}

// A marker made from a drag covers its cells in the page meta and carries
// the marker colour (the reader's page layer paints it from there: the
// page image itself stays as it was); its end dragged two cells on moves
// there; a delete at a point inside takes it away.
TEST_P(RealMarkerTest, AMarkerIsShownMovedAndDeletedWhereTheReaderPoints) {
  const uint8_t red[4] = {255, 0, 0, 96};
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  renderer->setMarkerColor(red);
  const Page before = redrawn();
  const std::vector<Blob> cells = cellsOf(before, GetParam().vertical());
  ASSERT_EQ(cells.size(), 7u);
  auto framesOnPage = [&] {
    auto onPage = renderer->GetMarkerInfoAtPageIndex(0);
    return onPage && onPage->size() == 1 ? onPage->front().Frames : std::vector<platform::Rect>{};
  };

  ASSERT_TRUE(facade().setMarker(0, centre(cells[1]), centre(cells[4]))) << facade().error().code();
  auto list = renderer->getMarkerList();
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 1u);
  const XDMarkerInfo made = list->front();
  // Positions count Shift_JIS bytes; the end is its last character's.
  EXPECT_EQ(made.EndPos - made.StartPos, 6u) << "the marker does not hold four characters";
  EXPECT_EQ(quint32(made.Color), 0x60FF0000u) << "the marker does not carry the marker colour";
  std::vector<platform::Rect> frames = framesOnPage();
  ASSERT_FALSE(frames.empty());
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(covers(frames, cells[size_t(i)])) << "cell " << i;
  EXPECT_FALSE(covers(frames, cells[0]));
  EXPECT_FALSE(covers(frames, cells[5]));
  EXPECT_TRUE(redrawn().rgba == before.rgba) << "the marker changed the page image";

  // The end is grabbed at the last cell and dropped two cells on.
  ASSERT_TRUE(renderer->checkMarkerEndEdit(0, centre(cells[4])));
  quint16 connect = 0;
  ASSERT_TRUE(renderer->editMarker(0, centre(cells[6]), &connect)) << facade().error().code();
  renderer->markerEditEnd();
  list = renderer->getMarkerList();
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->front().UniqueKey, made.UniqueKey);
  EXPECT_EQ(list->front().StartPos, made.StartPos);
  EXPECT_EQ(list->front().EndPos, made.EndPos + 4);
  frames = framesOnPage();
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(covers(frames, cells[size_t(i)])) << "cell " << i;
  EXPECT_FALSE(covers(frames, cells[0]));

  // A tap inside counts it; a delete there removes it, and the page lists
  // no marker any more.
  EXPECT_EQ(facade().tapToPageMarker(0, centre(cells[3])), 1u);
  EXPECT_EQ(facade().tapToPageMarker(0, centre(cells[0])), 0u);
  ASSERT_TRUE(renderer->deleteMarker(0, centre(cells[3])));
  list = renderer->getMarkerList();
  EXPECT_TRUE(!list.has_value() || list->empty());
  auto onPage = renderer->GetMarkerInfoAtPageIndex(0);
  EXPECT_TRUE(!onPage.has_value() || onPage->empty());
  EXPECT_TRUE(redrawn().rgba == before.rgba);
}

// Fifteen markers on the page's lines come back from the list
// and go in again with their keys, places and comments.
TEST_P(RealMarkerTest, FifteenMarkersSurviveTheListAndGoBackWithTheirKeys) {
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  const auto lines = single().lines(GetParam().vertical());
  int made = 0;
  for (size_t k = 2; k < lines.size() && made < 15; ++k) {
    // The first two blobs of the line and, on a long line, two further on.
    for (size_t at : {size_t(0), size_t(4)}) {
      if (lines[k].size() < at + 3 || made == 15) continue;
      ASSERT_TRUE(facade().setMarker(0, centre(lines[k][at]), centre(lines[k][at + 1]))) << "line " << k;
      ++made;
    }
  }
  ASSERT_EQ(made, 15);
  auto list = renderer->getMarkerList();
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 15u);
  for (size_t i = 0; i < list->size(); ++i) (*list)[i].Comment = QStringLiteral("note %1").arg(i);
  ASSERT_TRUE(renderer->setMarkerList(*list));
  auto again = renderer->getMarkerList();
  ASSERT_TRUE(again.has_value());
  ASSERT_EQ(again->size(), 15u);
  for (size_t i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*again)[i].UniqueKey, (*list)[i].UniqueKey);
    EXPECT_EQ((*again)[i].StartPos, (*list)[i].StartPos);
    EXPECT_EQ((*again)[i].EndPos, (*list)[i].EndPos);
    EXPECT_EQ((*again)[i].Comment, (*list)[i].Comment);
    EXPECT_EQ((*again)[i].Color, (*list)[i].Color);
  }
  auto onPage = renderer->GetMarkerInfoAtPageIndex(0);
  ASSERT_TRUE(onPage.has_value());
  EXPECT_EQ(onPage->size(), 15u);
}

// The texts of a hit with the line ends taken out.
std::string withoutLineEnds(const QString& s) {
  QString t = s;
  t.remove(QChar(u'\n')).remove(QChar(u'\r'));
  return t.toStdString();
}

// A search for a word on the first and the last page: the first hit, the
// second, then none; each with the book's text before and after it, and
// rectangles over the word's ink on the page they name.
TEST_P(RealMarkerTest, ASearchFindsEachHitWithItsTextsAndRectanglesOverItsInk) {
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  const std::vector<Blob> cells = cellsOf(single(), GetParam().vertical());
  ASSERT_EQ(cells.size(), 7u);
  const int pitch = GetParam().vertical() ? cells[1].y0 - cells[0].y0 : cells[1].x0 - cells[0].x0;
  ASSERT_GT(pitch, 4);
  const QString word = QString::fromStdString(kWord);
  std::vector<std::shared_ptr<XDSearchResult>> hits{renderer->getSearchResultStart(0, word)};
  ASSERT_NE(hits[0], nullptr) << renderer->lastError().code();
  hits.push_back(renderer->getSearchResultNext());
  ASSERT_NE(hits[1], nullptr) << renderer->lastError().code() << " first " << hits[0]->hitCharIndex << " " << hits[0]->hitString.toStdString();
  EXPECT_EQ(renderer->getSearchResultNext(), nullptr) << "a third hit";
  EXPECT_LT(hits[0]->hitCharIndex, hits[1]->hitCharIndex);

  // The texts around a hit are the book's as the pages show it: no ruby
  // marks, no readings.
  const std::string& source = visible;
  std::vector<size_t> at{source.find(kWord), source.rfind(kWord)};
  ASSERT_NE(at[0], at[1]);
  std::vector<int32_t> pages;
  for (size_t h = 0; h < 2; ++h) {
    SCOPED_TRACE(h);
    const XDSearchResult& hit = *hits[h];
    EXPECT_EQ(hit.hitString.toStdString(), kWord);
    const std::string before = withoutLineEnds(hit.hitBeforeString), after = withoutLineEnds(hit.hitAfterString);
    EXPECT_FALSE(before.empty());
    for (const char* mark : {"\xEF\xBD\x9C", "\xE3\x80\x8A", "\xE3\x80\x8B"})  // ｜《》
      EXPECT_EQ((before + after).find(mark), std::string::npos) << "ruby notation in the list's text";
    EXPECT_EQ(source.substr(at[h] - std::min(at[h], before.size()), before.size()), before)
        << "the text before the hit is not the book's";
    EXPECT_EQ(source.substr(at[h] + kWord.size(), after.size()), after) << "the text after the hit is not the book's";
    if (h == 0) {
      EXPECT_FALSE(after.empty());
    }

    // Shown as the reader shows a hit, by a jump to its place; then its
    // rectangles on that page.
    ASSERT_GE(renderer->zknwrap_movePage(0, 7, 0, qint64(hit.hitCharIndex)), 0);
    auto rects = facade().getSearchCharRectangle(hit);
    ASSERT_NE(rects, nullptr);
    ASSERT_GT(rects->RectCount, 0u);
    ASSERT_EQ(rects->mPageIndexList.size(), rects->Frame.size());
    const int32_t page = rects->mPageIndexList.front();
    pages.push_back(page);
    const Page shown = single();
    if (h == 1) {
      save(shown, "last-hit");
    }
    // The rectangles hold two characters' length of the line and ink in
    // each half; the ink next to them along the line is another character's.
    int along = 0;
    for (size_t i = 0; i < rects->Frame.size(); ++i) {
      const platform::Rect& r = rects->Frame[i];
      EXPECT_EQ(rects->mPageIndexList[i], page);
      along += int(GetParam().vertical() ? r.size.height : r.size.width);
      const int x0 = int(r.origin.x), y0 = int(r.origin.y);
      const int x1 = int(r.origin.x + r.size.width) - 1, y1 = int(r.origin.y + r.size.height) - 1;
      const int midX = (x0 + x1) / 2, midY = (y0 + y1) / 2;
      EXPECT_GT(shown.inkIn(x0, y0, GetParam().vertical() ? x1 : midX, GetParam().vertical() ? midY : y1).pixels, 20u);
      EXPECT_GT(shown.inkIn(GetParam().vertical() ? x0 : midX, GetParam().vertical() ? midY : y0, x1, y1).pixels, 20u);
    }
    EXPECT_GE(along, 2 * pitch - pitch / 2);
    EXPECT_LE(along, 2 * pitch + pitch / 2);
  }
  // Page indexes of the reader's paging mode are reading percentages.
  EXPECT_EQ(pages[0], 0);
  EXPECT_GE(pages[1], 95) << "the second hit is not on the last page";
  renderer->getSearchResultEnd();

  // A character above U+FFFF cannot be in a Shift_JIS book: it is not found,
  // and a search after it finds as before.
  EXPECT_EQ(renderer->getSearchResultStart(0, QString::fromUcs4(U"\U00020B9F")), nullptr);
  renderer->getSearchResultEnd();
  auto again = renderer->getSearchResultStart(0, word);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->hitCharIndex, hits[0]->hitCharIndex);
  renderer->getSearchResultEnd();
}

// Two-page mode on the vertical book: a drag from the right-hand page onto
// the left-hand one gives the right page's rectangles, then the left
// page's, and the text between the points across both; the marker made
// from it is one marker over both pages.
TEST_P(RealMarkerTest, ADragAcrossTheSpreadSelectsOverBothPagesAndMakesOneMarker) {
  if (!GetParam().vertical()) GTEST_SKIP() << "the spread drag runs on the vertical book";
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  ASSERT_GE(renderer->zknwrap_movePage(1, 4, 0, 0), 0);
  ASSERT_EQ(renderer->zknwrap_movePage(1, 2, 0, 0), 0);  // two pages of text
  ASSERT_EQ(renderer->zknwrap_setRightPageDisplayRegion(platform::Rect(kWidth, 0, kWidth, kHeight)), 0);
  ASSERT_EQ(renderer->zknwrap_setLeftPageDisplayRegion(platform::Rect(0, 0, kWidth, kHeight)), 0);
  auto side = [&](bool right) {
    Page page;
    page.rgba.assign(size_t(kWidth) * kHeight * 4, 0);
    const qint64 rc = right ? renderer->zknwrap_getRightPageImage(page.rgba.data(), qint64(page.rgba.size()))
                            : renderer->zknwrap_getLeftPageImage(page.rgba.data(), qint64(page.rgba.size()));
    EXPECT_EQ(rc, 0);
    return page;
  };
  const auto right = side(true).lines(true), left = side(false).lines(true);
  ASSERT_GE(right.size(), 3u);
  ASSERT_GE(left.size(), 3u);
  ASSERT_GE(right[1].size(), 2u);
  ASSERT_GE(left[1].size(), 2u);
  // From the second character of the right page's second column to the
  // second of the left page's second column, in view coordinates.
  const platform::Point from{double(right[1][1].centreX() + kWidth), double(right[1][1].centreY())};
  const platform::Point to{double(left[1][1].centreX()), double(left[1][1].centreY())};
  qint64 error = 1;
  auto rects = renderer->zknwrap_getSelectRectangleInfo_Mac(from, to, 1, &error);
  ASSERT_EQ(error, 0);
  ASSERT_TRUE(rects.has_value());
  ASSERT_GE(rects->size(), 2u);
  // The right page's rectangles first, then the left page's.
  size_t onRight = 0;
  while (onRight < rects->size() && (*rects)[onRight].origin.x >= kWidth) ++onRight;
  EXPECT_GT(onRight, 0u) << "no rectangle on the right page";
  EXPECT_LT(onRight, rects->size()) << "no rectangle on the left page";
  for (size_t i = onRight; i < rects->size(); ++i) EXPECT_LT((*rects)[i].origin.x, kWidth) << "rectangle " << i;

  // The text runs on from the right page into the left one: it is a piece
  // of the book's text longer than the right page's columns after the
  // start, ruby readings and line ends left out.
  const std::string joined = withoutLineEnds(renderer->zknwrap_getStringUseLatestSelectRectangle());
  ASSERT_FALSE(joined.empty());
  EXPECT_NE(visible.find(joined), std::string::npos) << "the joined text is not the book's";
  EXPECT_GT(QString::fromStdString(joined).size(), qsizetype(right.size() - 2) * 5);

  quint16 flags = 0;
  ASSERT_EQ(renderer->zknwrap_makeMarkerUseLatestSelectRectangle(&flags), 0);
  EXPECT_EQ(flags & 0x07, 0x01) << "a fresh drag touches no marker";
  ASSERT_EQ(renderer->zknwrap_powerOnMarkerUseLatestSelectRectangle(0), 0);
  auto list = renderer->getMarkerList();
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 1u) << "the drag did not become one marker";
  const quint64 leftStart = renderer->zknwrap_getBookMark(1);
  EXPECT_LT(list->front().StartPos, leftStart);
  EXPECT_GE(list->front().EndPos, leftStart) << "the marker does not reach the left page";

  // Overwriting a piece of the right page's part in another colour cuts
  // the marker in two around it; both parts keep the old colour.
  const XDMarkerInfo old = list->front();
  const uint8_t colour[4] = {0xFF, 0x00, 0x80, 0x00};
  renderer->setMarkerColor(colour);
  ASSERT_GE(right.size(), 4u);
  ASSERT_GE(right[3].size(), 2u);
  const platform::Point a{double(right[2][1].centreX() + kWidth), double(right[2][1].centreY())};
  const platform::Point b{double(right[3][1].centreX() + kWidth), double(right[3][1].centreY())};
  rects = renderer->zknwrap_getSelectRectangleInfo_Mac(a, b, 1, &error);
  ASSERT_EQ(error, 0);
  ASSERT_EQ(renderer->zknwrap_makeMarkerUseLatestSelectRectangle(&flags), 0);
  EXPECT_EQ(flags & 0x06, 0x06) << "the piece lies inside the marker";
  ASSERT_EQ(renderer->zknwrap_powerOnMarkerUseLatestSelectRectangle(4), 0);
  list = renderer->getMarkerList();
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 3u) << "the marker was not cut around the piece";
  std::vector<XDMarkerInfo> cut(list->begin(), list->end());
  std::sort(cut.begin(), cut.end(), [](const XDMarkerInfo& x, const XDMarkerInfo& y) { return x.StartPos < y.StartPos; });
  EXPECT_EQ(cut[0].StartPos, old.StartPos);
  EXPECT_EQ(cut[2].EndPos, old.EndPos);
  EXPECT_LT(cut[0].EndPos, cut[1].StartPos);
  EXPECT_LT(cut[1].EndPos, cut[2].StartPos);
  EXPECT_EQ(cut[0].Color, old.Color);
  EXPECT_EQ(cut[2].Color, old.Color);
  EXPECT_NE(cut[1].Color, old.Color);

  // A drag from inside the first part to the piece's end, widened, makes
  // one marker of the first part and the piece; the last part, which the
  // neighbourhood check finds touching the drag's end, stays.
  const platform::Point inFirst{double(right[1][2].centreX() + kWidth), double(right[1][2].centreY())};
  rects = renderer->zknwrap_getSelectRectangleInfo_Mac(inFirst, b, 1, &error);
  ASSERT_EQ(error, 0);
  ASSERT_EQ(renderer->zknwrap_makeMarkerUseLatestSelectRectangle(&flags), 0);
  ASSERT_EQ(renderer->zknwrap_powerOnMarkerUseLatestSelectRectangle(8), 0);
  list = renderer->getMarkerList();
  ASSERT_TRUE(list.has_value());
  std::vector<XDMarkerInfo> wide(list->begin(), list->end());
  std::sort(wide.begin(), wide.end(), [](const XDMarkerInfo& x, const XDMarkerInfo& y) { return x.StartPos < y.StartPos; });
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0].StartPos, old.StartPos);
  EXPECT_EQ(wide[0].EndPos, cut[1].EndPos);
  EXPECT_EQ(wide[1].StartPos, cut[2].StartPos);
}

// A word across a ruby is found as the page shows it: the base mark and
// the bracketed reading between its characters are passed over, the hit's
// text is the word, and its rectangles run along the four characters of the
// line with ink in each.
TEST_P(RealMarkerTest, AWordAcrossARubyIsFoundAsThePageShowsIt) {
  // かな｜田月《でんげつ》さた: the word な田月さ crosses both ends of the base.
  const std::string rubyLine =
      "\xE3\x81\x8B\xE3\x81\xAA\xEF\xBD\x9C" + kWord +
      "\xE3\x80\x8A\xE3\x81\xA7\xE3\x82\x93\xE3\x81\x92\xE3\x81\xA4\xE3\x80\x8B\xE3\x81\x95\xE3\x81\x9F";
  ASSERT_NO_FATAL_FAILURE(
      writeSjis(path, kLineUtf8 + "\n" + rubyLine + "\n" + zktools::generate_plain_book(55, 200).utf8));
  ASSERT_NO_FATAL_FAILURE(openLaidOut());
  const std::vector<Blob> cells = cellsOf(single(), GetParam().vertical());
  ASSERT_EQ(cells.size(), 7u);
  const int pitch = GetParam().vertical() ? cells[1].y0 - cells[0].y0 : cells[1].x0 - cells[0].x0;
  ASSERT_GT(pitch, 4);

  const QString word = QString::fromUtf8("\xE3\x81\xAA" + kWord + "\xE3\x81\x95");  // な田月さ
  auto hit = renderer->getSearchResultStart(0, word);
  ASSERT_NE(hit, nullptr) << renderer->lastError().code();
  EXPECT_EQ(hit->hitString, word);
  EXPECT_EQ(renderer->getSearchResultNext(), nullptr) << "a second hit";
  renderer->getSearchResultEnd();
  // The range runs from な to さ in the source, over the marks and the reading.
  const size_t lineStart = zktest::to_sjis(kLineUtf8 + "\n").size();
  EXPECT_EQ(hit->hitCharIndex, lineStart + 2);
  EXPECT_EQ(hit->hitEndCharIndex, lineStart + 2 + 2 + 2 + 4 + 2 + 8 + 2 + 1);

  ASSERT_GE(renderer->zknwrap_movePage(0, 7, 0, qint64(hit->hitCharIndex)), 0);
  auto rects = facade().getSearchCharRectangle(*hit);
  ASSERT_NE(rects, nullptr);
  ASSERT_GT(rects->RectCount, 0u);
  const Page shown = single();
  save(shown, "ruby-hit");
  int along = 0;
  for (const platform::Rect& r : rects->Frame) {
    along += int(GetParam().vertical() ? r.size.height : r.size.width);
    EXPECT_GT(shown.inkIn(int(r.origin.x), int(r.origin.y), int(r.origin.x + r.size.width) - 1,
                          int(r.origin.y + r.size.height) - 1)
                  .pixels,
              20u);
  }
  EXPECT_GE(along, 4 * pitch - pitch / 2) << "the rectangles do not run along the four characters";
  EXPECT_LE(along, 4 * pitch + pitch / 2) << "the rectangles run past the four characters";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Writing, RealMarkerTest, ::testing::Values(Writing{"vertical", 0}, Writing{"horizontal", 1}),
                         [](const ::testing::TestParamInfo<Writing>& info) { return std::string(info.param.name); });
