// The text-book view over the real renderer and engine: a Shift_JIS plain
// book with ruby is opened, laid out vertically (bound on the right), read
// right to left, and a selection made into a text marker comes back when
// the book is opened again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTransform>
#include <algorithm>
#include <climits>
#include <optional>
#include <ostream>
#include <tuple>
#include <memory>

#include "TextReaderFixtures.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "real/RealBooks.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/MarginFile.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "support/LiveHeapBytes.h"
#include "tests/support/EventLoopWaits.h"
#include "textreader/ZKLiteralBookPageLayer.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralMarkerLayer.h"
#include "textreader/ZKLiteralSelectLayer.h"

namespace {

using platform::Point;
using platform::Rect;

class RealViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XmdfBookRenderer::installRendererMaker();
    ASSERT_TRUE(dir.isValid());
    out = QDir(QStringLiteral(ZK_TEST_OUTPUT_DIR)).filePath(QStringLiteral("real-view"));
    QDir().mkpath(out);
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setBool(false, QStringLiteral("literal reading hashira"));
    defaults.setBool(false, QStringLiteral("literal reading number"));
    defaults.setBool(true, QStringLiteral("display marker"));
    path = dir.path() + "/book.txt";
    ASSERT_TRUE(realtext::writeSjisBook(path, realtext::rubyBookUtf8()));
  }
  void TearDown() override {
    view.reset();
    XmdfRenderer::setRendererMaker({});
    EXPECT_TRUE(bindingLock().try_lock());
    bindingLock().unlock();
  }

  void useQxBook() {
    path = dir.path() + "/book.zknx";
    ASSERT_TRUE(texttest::writeFile(path, realtext::qxRubyBook()));
  }
  void save(const QImage& image, const std::string& name) const {
    EXPECT_TRUE(image.save(QDir(out).filePath(QString::fromStdString(name))));
  }
  // Runs the loop until the view's page count (started by the layout just
  // made) has ended.
  void awaitCount() {
    bool done = false;
    auto observer = platform::NotificationCenter::defaultCenter().addObserverForName(
        ZKLiteralBookViewDidFinishPageCountNotification, view.get(),
        [&done](const platform::Notification&) { done = true; });
    ASSERT_TRUE(zktest::spinUntil([&done] { return done; }));
  }
  // Opens the book in a new view; the count's end is awaited on the main loop.
  ZKLiteralBookView& open(uint64_t layout, Rect frame) {
    view = std::make_unique<ZKLiteralBookView>(frame);
    view->setLayout(layout);
    file = std::make_shared<ZKNZknxFile>();
    file->openInstanceWithPath(path);
    view->openBook(record.book(), file, path);
    awaitCount();
    view->setPosition(ZKNLiteralPagePosition::initWithBodyPercent(0));
    return *view;
  }
  QImage pageImage(const ZKLiteralBookPageLayer* page) const {
    return page ? page->contents().qimage().convertToFormat(QImage::Format_RGB32) : QImage();
  }
  void save(const QImage& image, const char* name) const {
    EXPECT_TRUE(image.save(QDir(out).filePath(QString::fromLatin1(name))));
  }

  QTemporaryDir dir;
  texttest::BookRecord record{dir.path()};
  texttest::ScopedScreenScale screen{1.0};
  QString path, out;
  std::shared_ptr<ZKNZknxFile> file;
  std::unique_ptr<ZKLiteralBookView> view;
};

// Columns of ink: ruby columns are the narrow ones (readings at half size);
// the others are lines of text.
struct Columns {
  std::vector<realtext::Band> base, ruby;
};
Columns columnsOf(const QImage& page) {
  Columns c;
  for (const auto& b : realtext::columnBands(page, 0, page.height()))
    (b.right - b.left > 10 ? c.base : c.ruby).push_back(b);
  return c;
}

// The text area the view laid the book out for: the page less the margins
// of the margin file it wrote (right and bottom exclusive).
struct Area {
  int left = 0, top = 0, right = 0, bottom = 0;
};
std::optional<Area> textArea(const QImage& page) {
  const auto m = loadCustomMargin();
  if (!m) return std::nullopt;
  return Area{int(m->left), int(m->top), page.width() - int(m->right), page.height() - int(m->bottom)};
}

// A box of pixels (right and bottom inclusive).
struct Box {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  bool empty() const { return x1 < 0; }
  void add(int x, int y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  bool meets(const Box& o) const { return !empty() && !o.empty() && x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x0 << "," << b.y0 << ")-(" << b.x1 << "," << b.y1 << ")";
}
Box inkBox(const QImage& page) {
  Box b;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (realtext::inked(page, x, y)) b.add(x, y);
  return b;
}
// Where two drawings of one page differ.
Box changedBox(const QImage& a, const QImage& b) {
  Box box;
  if (a.size() != b.size()) return box;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) box.add(x, y);
  return box;
}

// All of the page's ink lies inside the text area (a pixel of a glyph's
// edge may stand over it).
void expectInkInside(const QImage& page, const Area& a, const std::string& what) {
  const Box ink = inkBox(page);
  ASSERT_FALSE(ink.empty()) << what << ": a blank page";
  EXPECT_GE(ink.x0, a.left - 1) << what << ": ink in the left margin";
  EXPECT_GE(ink.y0, a.top - 1) << what << ": ink in the top margin";
  EXPECT_LE(ink.x1, a.right) << what << ": ink in the right margin";
  EXPECT_LE(ink.y1, a.bottom) << what << ": ink in the bottom margin";
}

// Rows of ink of a horizontal page, as bands of the page turned a quarter
// (top and bottom then measure along the row).
std::vector<realtext::Band> rowsOf(const QImage& page) {
  return realtext::columnBands(page.transformed(QTransform().rotate(90)), 0, page.width());
}

struct Shown {
  const char* name;
  uint64_t layout;  // 0 one page, 1 spread
  bool qx;          // a QX text book; else the plain Shift_JIS one
  bool ruby;        // checked for ruby columns
};
class RealViewLayoutTest : public RealViewTest, public ::testing::WithParamInterface<Shown> {};

TEST_P(RealViewLayoutTest, ABookBoundOnTheRightReadsInColumnsFromTheRightWithRubyBesideThem) {
  const bool spread = GetParam().layout == 1;
  if (GetParam().qx) {
    ASSERT_NO_FATAL_FAILURE(useQxBook());
  }
  ZKLiteralBookView& v = open(GetParam().layout, spread ? Rect{0, 0, 1030, 700} : Rect{0, 0, 600, 800});
  EXPECT_FALSE(v.isLeftStitch());
  // From page 2: the first page after opening is laid out short (below).
  ASSERT_TRUE(v.moveNextPosition());
  std::vector<const ZKLiteralBookPageLayer*> pages;
  if (spread) {
    pages = {v.visibleSpreadRightPageLayer(), v.visibleSpreadLeftPageLayer()};
  } else {
    pages = {v.visibleSinglePageLayer()};
  }
  for (const ZKLiteralBookPageLayer* layer : pages) {
    ASSERT_TRUE(layer);
    const QImage page = pageImage(layer);
    save(page, std::string(GetParam().name) + (spread ? (layer == pages[0] ? "-right.png" : "-left.png") : ".png"));
    const Columns c = columnsOf(page);
    ASSERT_GE(c.base.size(), 6u) << "too few columns of text";
    // The first column stands at the text area's right edge and the lines
    // follow to the left (bands are listed from the right) to its left
    // edge, each far taller than wide; no ink in the margins.
    const auto area = textArea(page);
    ASSERT_TRUE(area);
    expectInkInside(page, *area, GetParam().name);
    EXPECT_GT(c.base.front().right, area->right - 40);
    EXPECT_LT(c.base.back().left, area->left + 80);
    size_t tall = 0;
    for (const auto& b : c.base) tall += b.bottom - b.top > 4 * (b.right - b.left);
    EXPECT_GE(tall, c.base.size() / 2);
    // Ruby: narrow columns, each just right of a base column, so the
    // readings are set beside their bases, not inline.
    if (!GetParam().ruby) continue;
    ASSERT_FALSE(c.ruby.empty()) << "no ruby on the page";
    size_t beside = 0;
    for (const auto& r : c.ruby)
      beside += std::any_of(c.base.begin(), c.base.end(),
                            [&](const realtext::Band& b) { return r.left >= b.right && r.left - b.right <= 6; });
    EXPECT_GE(beside * 4, c.ruby.size() * 3) << beside << " of " << c.ruby.size() << " beside a column";
  }
}

// The view's first move (flag 9) shows page 1 laid out for the page size,
// its lines reaching down the page; turning back to it shows the same.
TEST_F(RealViewTest, TheFirstPageAfterOpeningIsDrawn) {
  ZKLiteralBookView& v = open(0, {0, 0, 600, 800});
  ASSERT_TRUE(v.visibleSinglePageLayer());
  const QImage first = pageImage(v.visibleSinglePageLayer());
  const Columns c = columnsOf(first);
  EXPECT_GE(c.base.size(), 6u);
  int tallest = 0;
  for (const auto& b : c.base) tallest = std::max(tallest, b.bottom - b.top);
  EXPECT_GT(tallest, first.height() / 2) << "the lines stop short of the page's foot";
  const auto area = textArea(first);
  ASSERT_TRUE(area);
  ASSERT_GT(area->top, 0);
  ASSERT_LT(area->bottom, first.height());
  expectInkInside(first, *area, "page 1");
  ASSERT_TRUE(v.moveNextPosition());
  ASSERT_TRUE(v.movePreviousPosition());
  ASSERT_TRUE(v.visibleSinglePageLayer());
  EXPECT_TRUE(pageImage(v.visibleSinglePageLayer()) == first) << "page 1 comes back otherwise";
}

// Opened again and again, and its pages turned back and forth, the book
// over the real renderer and engine keeps the memory flat.
// The book opens and its pages turn before the count ends, with no page
// number at the foot; at the count's end the page on show is redrawn with
// its number, and the view answers the counted numbers.
TEST_F(RealViewTest, PagesShowBeforeTheCountEndsAndGetTheirNumbersAtItsEnd) {
  platform::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("literal reading number"));
  view = std::make_unique<ZKLiteralBookView>(Rect{0, 0, 600, 800});
  view->setLayout(0);
  file = std::make_shared<ZKNZknxFile>();
  file->openInstanceWithPath(path);
  bool finished = false;
  auto observer = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKLiteralBookViewDidFinishPageCountNotification, view.get(),
      [&finished](const platform::Notification&) { finished = true; });
  view->openBook(record.book(), file, path);
  view->setPosition(ZKNLiteralPagePosition::initWithBodyPercent(0));
  ASSERT_FALSE(finished);
  ASSERT_TRUE(view->visibleSinglePageLayer());
  ASSERT_TRUE(view->moveNextPosition());
  ASSERT_TRUE(view->movePreviousPosition());
  EXPECT_EQ(view->currentDisplayPage(), 0);
  const QImage unnumbered = pageImage(view->visibleSinglePageLayer());
  ASSERT_TRUE(zktest::spinUntil([&finished] { return finished; }));
  EXPECT_EQ(view->currentDisplayPage(), 1);
  EXPECT_GT(view->maxDisplayPage(), 1);
  const QImage numbered = pageImage(view->visibleSinglePageLayer());
  ASSERT_EQ(numbered.size(), unnumbered.size());
  EXPECT_NE(numbered, unnumbered) << "the page was not redrawn with its number";
}

TEST_F(RealViewTest, OpeningAgainAndTurningPagesKeepTheMemoryFlat) {
  constexpr qint64 kFlat = 4 * 1024 * 1024;
  const auto reopened = zktest::heapGrowth(
      [&] {
        EXPECT_TRUE(open(0, {0, 0, 600, 800}).visibleSinglePageLayer());
        view.reset();
      },
      [] { return true; });
  ASSERT_TRUE(reopened);
  EXPECT_LT(*reopened, kFlat);

  ZKLiteralBookView& v = open(0, {0, 0, 600, 800});
  const auto turned = zktest::heapGrowth(
      [&] {
        ASSERT_TRUE(v.moveNextPosition());
        ASSERT_TRUE(v.movePreviousPosition());
        EXPECT_TRUE(v.visibleSinglePageLayer());
      },
      [] { return true; });
  ASSERT_TRUE(turned);
  EXPECT_LT(*turned, kFlat);
}

// A new margin setting lays the book out again inside the new margins: the
// columns run from the new area's right edge and down most of its height,
// and no ink is left in the margins (the page keeps its size, so only the
// margins change).
TEST_F(RealViewTest, ANewMarginSettingLaysThePageOutInsideTheNewMargins) {
  ZKLiteralBookView& v = open(0, {0, 0, 600, 800});
  std::optional<Area> before;
  for (int64_t index : {0, 2}) {
    v.setMarginIndex(index);
    awaitCount();
    ASSERT_TRUE(v.visibleSinglePageLayer());
    const QImage page = pageImage(v.visibleSinglePageLayer());
    const auto area = textArea(page);
    ASSERT_TRUE(area);
    if (before) {
      EXPECT_GT(area->top, before->top) << "the margins did not change";
    }
    before = area;
    const std::string what = "margin index " + std::to_string(index);
    expectInkInside(page, *area, what);
    const Columns c = columnsOf(page);
    ASSERT_GE(c.base.size(), 6u) << what;
    EXPECT_GT(c.base.front().right, area->right - 40) << what;
    int tallest = 0;
    for (const auto& b : c.base) tallest = std::max(tallest, b.bottom - b.top);
    EXPECT_GT(tallest, (area->bottom - area->top) * 3 / 4) << what << ": the lines stop short";
  }
}

// With the running head and the page number on, they are drawn in the top
// and the bottom margin, clear of the text, which keeps inside its area: on
// the first page and a later one, in vertical and in horizontal writing.
struct Heads {
  const char* name;
  bool horizontal;
  bool qx;  // the QX text book; else the plain one
};
class RealViewHeadsTest : public RealViewTest, public ::testing::WithParamInterface<Heads> {};

TEST_P(RealViewHeadsTest, TheRunningHeadAndThePageNumberStandClearOfTheText) {
  if (GetParam().qx) {
    ASSERT_NO_FATAL_FAILURE(useQxBook());
  }
  ZKLiteralBookView& v = open(0, {0, 0, 600, 800});
  if (GetParam().horizontal) {
    v.setDirectionHorizontal(true);
    awaitCount();
    v.setPosition(ZKNLiteralPagePosition::initWithBodyPercent(0));
  }
  ASSERT_EQ(v.isDirectionHorizontal(), GetParam().horizontal);
  auto shown = [&] { return pageImage(v.visibleSinglePageLayer()); };
  const QImage first = shown();
  ASSERT_TRUE(v.moveNextPosition());
  ASSERT_TRUE(v.moveNextPosition());
  const QImage later = shown();
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setBool(true, QStringLiteral("literal reading hashira"));
  defaults.setBool(true, QStringLiteral("literal reading number"));
  // Turning back and forth draws the pages again, now with head and number.
  ASSERT_TRUE(v.movePreviousPosition());
  ASSERT_TRUE(v.moveNextPosition());
  const QImage laterWith = shown();
  ASSERT_TRUE(v.movePreviousPosition());
  ASSERT_TRUE(v.movePreviousPosition());
  const QImage firstWith = shown();
  save(firstWith, std::string("heads-") + GetParam().name + "-first.png");
  save(laterWith, std::string("heads-") + GetParam().name + "-later.png");

  for (const auto& [what, without, with] : {std::tuple{"first page", &first, &firstWith},
                                            std::tuple{"later page", &later, &laterWith}}) {
    const auto area = textArea(*without);
    ASSERT_TRUE(area);
    expectInkInside(*without, *area, what);
    const Box text = inkBox(*without);
    // The lines run the text area's length: a column down most of its
    // height, a row across most of its width.
    const auto lines = GetParam().horizontal ? rowsOf(*without) : columnsOf(*without).base;
    ASSERT_GE(lines.size(), 6u) << what;
    int longest = 0;
    for (const auto& b : lines) longest = std::max(longest, b.bottom - b.top);
    const int length = GetParam().horizontal ? area->right - area->left : area->bottom - area->top;
    EXPECT_GT(longest, length * 3 / 4) << what << ": the lines stop short";
    // What the head and the number added, split at the page's middle: the
    // head stands above the text, the number below it.
    const int middle = without->height() / 2;
    Box head, number;
    for (int y = 0; y < without->height(); ++y)
      for (int x = 0; x < without->width(); ++x)
        if (without->pixel(x, y) != with->pixel(x, y)) (y < middle ? head : number).add(x, y);
    ASSERT_FALSE(head.empty()) << what << ": no running head";
    ASSERT_FALSE(number.empty()) << what << ": no page number";
    EXPECT_FALSE(head.meets(text)) << what << ": head " << head << " over the text " << text;
    EXPECT_FALSE(number.meets(text)) << what << ": number " << number << " over the text " << text;
    EXPECT_LT(head.y1, area->top) << what << ": the head reaches into the text area";
    EXPECT_GE(number.y0, area->bottom) << what << ": the number reaches into the text area";
  }
  EXPECT_FALSE(changedBox(first, later).empty()) << "the later page is the first one";
}

INSTANTIATE_TEST_SUITE_P(Writing, RealViewHeadsTest,
                         ::testing::Values(Heads{"PlainVertical", false, false}, Heads{"PlainHorizontal", true, false},
                                           Heads{"QxVertical", false, true}, Heads{"QxHorizontal", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Books, RealViewLayoutTest,
                         ::testing::Values(Shown{"PlainSingle", 0, false, true}, Shown{"PlainSpread", 1, false, true},
                                           Shown{"QxSingle", 0, true, true}, Shown{"QxSpread", 1, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A drag over four columns becomes a text marker; saved to the book's
// record and opened again in a new view, it is shown in the same place.
TEST_F(RealViewTest, ASelectionAcrossAVerticalPageBecomesAMarkerShownAgainAfterReopening) {
  ZKLiteralBookView& v = open(0, {0, 0, 600, 800});
  ASSERT_TRUE(v.moveNextPosition());
  ZKLiteralBookPageLayer* page = v.visibleSinglePageLayer();
  ASSERT_TRUE(page);
  ASSERT_FALSE(page->markerLayers());
  ASSERT_TRUE(realtext::markColumns(v, *page, 4));
  page = v.visibleSinglePageLayer();  // the pages are made anew
  ASSERT_TRUE(page && page->markerLayers());
  const auto marked = *page->markerLayers();
  EXPECT_GE(marked.size(), 4u);  // a rectangle per column at least
  std::vector<Rect> before;
  for (const auto& m : marked) before.push_back(m->frame());
  v.saveTextMarkers();
  ASSERT_EQ(record.book()->textMarkers().size(), 1);

  // Opened again in a new view with a new renderer, on the same page.
  open(0, {0, 0, 600, 800});
  ASSERT_TRUE(view->moveNextPosition());
  page = view->visibleSinglePageLayer();
  ASSERT_TRUE(page && page->markerLayers());
  const auto shown = *page->markerLayers();
  std::vector<Rect> after;
  for (const auto& m : shown) after.push_back(m->frame());
  EXPECT_EQ(after, before);
  // The marked columns are the first four from the right.
  const Columns c = columnsOf(pageImage(page));
  ASSERT_GE(c.base.size(), 4u);
  for (const Rect& r : after) {
    EXPECT_GE(r.maxX(), c.base[3].left - 2) << r.origin.x;
    EXPECT_LE(r.origin.x, c.base[0].right + 12) << r.origin.x;
  }
}

// A drag over the first two rows of a horizontal page selects them: each
// selection rectangle stands on one of the two rows' ink, whose lines are
// drawn below the top margin.
TEST_F(RealViewTest, ADragOverTwoRowsOfAHorizontalPageSelectsThem) {
  ZKLiteralBookView& v = open(0, {0, 0, 600, 800});
  v.setDirectionHorizontal(true);
  awaitCount();
  v.setPosition(ZKNLiteralPagePosition::initWithBodyPercent(0));
  ASSERT_TRUE(v.moveNextPosition());
  ZKLiteralBookPageLayer* page = v.visibleSinglePageLayer();
  ASSERT_TRUE(page);
  const QImage image = pageImage(page);
  const auto area = textArea(image);
  ASSERT_TRUE(area);
  // Rows of text: runs of inked pixel rows, readings (short runs) left out.
  struct Row {
    int top, bottom;  // bottom exclusive
    Box ink;
  };
  std::vector<Row> rows;
  for (int y = 0, from = -1; y <= image.height(); ++y) {
    bool any = false;
    for (int x = 0; y < image.height() && x < image.width() && !any; ++x) any = realtext::inked(image, x, y);
    if (any && from < 0) from = y;
    if (!any && from >= 0) {
      if (y - from > 10) rows.push_back({from, y, {}});
      from = -1;
    }
  }
  ASSERT_GE(rows.size(), 2u);
  for (Row& r : rows)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = 0; x < image.width(); ++x)
        if (realtext::inked(image, x, y)) r.ink.add(x, y);
  EXPECT_GE(rows[0].top, area->top - 1) << "the first row is in the top margin";
  const Row& a = rows[0];
  const Row& b = rows[1];
  const double cellA = (a.bottom - a.top) / 2.0, cellB = (b.bottom - b.top) / 2.0;
  const Point start = realtext::viewPointOfPixel(v, *page, a.ink.x0 + cellA, (a.top + a.bottom) / 2.0);
  const Point end = realtext::viewPointOfPixel(v, *page, b.ink.x1 - cellB, (b.top + b.bottom) / 2.0);
  ASSERT_TRUE(v.updateSelectionWithStartPoint(start, end));
  const auto selected = page->selectLayers();
  ASSERT_TRUE(selected && !selected->empty());
  for (const auto& layer : *selected) {
    const Rect r = layer->selectRect();  // page pixels from the top
    const double middle = r.origin.y + r.height() / 2;
    EXPECT_TRUE((middle >= a.top && middle < a.bottom) || (middle >= b.top && middle < b.bottom))
        << "a rectangle at y " << r.origin.y << " off the two rows (" << a.top << ".." << a.bottom << ", " << b.top
        << ".." << b.bottom << ")";
    EXPECT_GE(r.origin.x, area->left - 1);
    EXPECT_LE(r.maxX(), area->right + 1);
  }
  v.removeSelection();
}

// A search for a kana on nearly every line lists its hits.
TEST_F(RealViewTest, ASearchForACommonKanaListsItsHits) {
  ZKLiteralBookView& v = open(1, {0, 0, 1030, 700});
  const auto hits = v.searchWithString(QStringLiteral("\u3042"));  // あ
  ASSERT_TRUE(hits);
  EXPECT_GT(hits->size(), 100);
}

}  // namespace
