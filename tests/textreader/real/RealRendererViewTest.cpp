// The text-book view over the real renderer and engine: a Shift_JIS plain
// book with ruby is opened, laid out vertically (bound on the right), read
// right to left, and a selection made into a text marker comes back when
// the book is opened again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "TextReaderFixtures.h"
#include "platform/core/UserDefaults.h"
#include "real/RealBooks.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "textreader/ZKLiteralBookPageLayer.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralMarkerLayer.h"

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
  // Opens the book in a new view; the count's end is awaited on the main loop.
  ZKLiteralBookView& open(uint64_t layout, Rect frame) {
    view = std::make_unique<ZKLiteralBookView>(frame);
    view->setLayout(layout);
    file = std::make_shared<ZKNZknxFile>();
    file->openInstanceWithPath(path);
    view->openBook(record.book(), file, path);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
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
    // The first column stands at the right edge and the lines follow to the
    // left (bands are listed from the right), each far taller than wide.
    EXPECT_GT(c.base.front().right, page.width() - 40);
    EXPECT_LT(c.base.back().left, 80);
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
  ASSERT_TRUE(v.moveNextPosition());
  ASSERT_TRUE(v.movePreviousPosition());
  ASSERT_TRUE(v.visibleSinglePageLayer());
  EXPECT_TRUE(pageImage(v.visibleSinglePageLayer()) == first) << "page 1 comes back otherwise";
}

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

// A search for a kana on nearly every line lists its hits.
TEST_F(RealViewTest, ASearchForACommonKanaListsItsHits) {
  ZKLiteralBookView& v = open(1, {0, 0, 1030, 700});
  const auto hits = v.searchWithString(QStringLiteral("\u3042"));  // あ
  ASSERT_TRUE(hits);
  EXPECT_GT(hits->size(), 100);
}

}  // namespace
