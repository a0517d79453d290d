// The text-book window over the real renderer and engine: library books
// written here (Shift_JIS plain text with ruby; a QX text book whose body is
// a BVF markup flow) are opened through the book document, turned by click,
// key and slider, set in the page settings sheet, bookmarked and marked,
// closed and opened again.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include "BookWindowFixture.h"
#include "engine/support/Sjis.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookSearchWindowController.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "imagereader/ZKBookSegmentedControl.h"
#include "imagereader/ZKMarkerListWindowController.h"
#include "imagereader/ZKMarkerWindowController.h"
#include "imagereader/ZKTextListTable.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "real/RealBooks.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "support/EventLoopWaits.h"
#include "support/PageCountWaits.h"
#include "textreader/ZKPageSettingsWindowController.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "tools/plainbook/PlainBookWriter.h"
#include "zknqxlib/facades/Reader.h"

using namespace texttest;
using platform::EventType;
using platform::Point;

namespace {

// The page count runs on the main loop after each layout; numbers and the
// slider's pages are the counted ones once it has ended.
bool awaitCount(const ZKLiteralBookView* view) {
  return zktest::spinUntil([view] { return view->arePagesCounted(); });
}

// 吾輩は猫である。
const std::string kHead =
    "\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF\xE7\x8C\xAB\xE3\x81\xA7\xE3\x81\x82\xE3\x82\x8B\xE3\x80\x82\n";

qxwriter::Bytes bytesOf(const std::string& s) {
  return qxwriter::Bytes(s.begin(), s.end());
}

std::string body(uint32_t seed) {
  return zktest::to_sjis(kHead + zktools::generate_plain_book(seed, 150, 40).utf8);
}

// A QX text book with cover and copyright pages whose body is a BVF
// container of one markup flow, opening with a ruby (本山, ほん).
// The QX book's paragraphs: its text (lines of the generated book) in
// pieces of about 120 bytes.
std::vector<std::string> qxParagraphs(int lines = 60) {
  const std::string text = zktools::generate_plain_book(31, lines, 60).visible;
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    size_t n = std::min<size_t>(120, text.size() - at);
    while (at + n < text.size() && (uint8_t(text[at + n]) & 0xC0) == 0x80) ++n;
    out.push_back(text.substr(at, n));
    at += n;
  }
  return out;
}

qxwriter::Bytes qxBook(int lines = 60) {
  std::string flow =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body><p><ruby><rbase>\xE6\x9C\xAC\xE5\xB1\xB1"
      "</rbase><rtop>\xE3\x81\xBB\xE3\x82\x93</rtop></ruby>";
  for (const std::string& p : qxParagraphs(lines)) flow += p + "</p>\n<p>";
  flow += "</p></body>\n";
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);  // the profile
  c.members.push_back({"flow0001.bvf", bvfwriter::Bytes(flow.begin(), flow.end()), "", 0, {}});
  const bvfwriter::Bytes bvf = bvfwriter::WriteContainer(c, nullptr);
  qxwriter::Book b;
  b.format = 1;
  b.bookId = "TEXT-1";
  b.bodyFormat = "xmdf";
  b.bodyVersion = "TXT1.0";
  b.rawBody.assign(bvf.begin(), bvf.end());
  b.info[qxwriter::kBookName] = u"\u732B\u306E\u672C";
  b.typeImages.push_back({2, {}, solidPage(kCoverRed, 0, 0)});
  b.typeImages.push_back({4, {}, solidPage(kCopyrightRed, 0, 0)});
  return qxwriter::WriteBook(b);
}

class TextBookRoad : public ::testing::Test {
 public:
  void SetUp() override {
    XmdfBookRenderer::installRendererMaker();
    for (const char* key : {"literal font size index", "literal margin index", "literal color index",
                            "literal line space index", "literal character space index"})
      defaults().removeObjectForKey(QString::fromLatin1(key));
    defaults().setBool(true, QStringLiteral("display marker"));
    out = QDir(QStringLiteral(ZK_TEST_OUTPUT_DIR)).filePath(QStringLiteral("text-book-road"));
    QDir().mkpath(out);
  }
  void TearDown() override { XmdfRenderer::setRendererMaker({}); }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

  std::shared_ptr<ZKNBook> makeBook(const QString& bookID) {
    return makeTextBookFile(bookID, QStringLiteral("book.txt"), bytesOf(body(7)));
  }

  QString shown(ZKLiteralBookWindowController* wc) {
    auto p = wc->bookView()->positionForBookmark();
    return p ? p->stringValue() : QString();
  }

  // The window as drawn, kept beside the test's output.
  QImage grab(ZKLiteralBookWindowController* wc, const char* what) {
    const QImage image = wc->window()->hostWidget()->grab().toImage();
    image.save(QDir(out).filePath(QStringLiteral("%1.png").arg(QString::fromLatin1(what))));
    return image;
  }

  QString out;
};

// Dark pixels on light paper: a page of text, not an empty or black one
// (0 when most of the image is not light).
int inkOf(const QImage& image) {
  int dark = 0, light = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) {
      const int g = qGray(image.pixel(x, y));
      dark += g < 100;
      light += g > 200;
    }
  return light > 4 * dark ? dark : 0;
}

}  // namespace

namespace {

// The window's modal dialogs answer with scripted codes.
struct ScriptedModals {
  explicit ScriptedModals(std::function<int(platform::WindowController*)> answer) {
    saved = ZKLiteralBookWindowController::modalRunner();
    ZKLiteralBookWindowController::modalRunner() = [this, answer](platform::WindowController* c) {
      ++shown;
      return answer(c);
    };
  }
  ~ScriptedModals() { ZKLiteralBookWindowController::modalRunner() = saved; }
  int shown = 0;
  ZKLiteralBookWindowController::ModalRunner saved;
};

// A drag down the first `columns` columns of text of the page shown, ending
// with the release that opens the selection's menu. Answers the press point
// as the selection calls take it (from the top); the window's events
// measure from the bottom.
std::optional<Point> dragOverColumns(ZKLiteralBookWindowController* wc, size_t columns) {
  ZKLiteralBookView* view = wc->bookView();
  const ZKLiteralBookPageLayer* page = view->visibleSinglePageLayer();
  if (!page) return std::nullopt;
  const auto drag = realtext::columnDrag(*view, *page, columns);
  if (!drag) return std::nullopt;
  const double h = view->bounds().height();
  const Point start{drag->first.x, h - drag->first.y}, end{drag->second.x, h - drag->second.y};
  wc->mouseDown(mouse(wc, EventType::LeftMouseDown, start));
  wc->mouseDraggedWithEvent(mouse(wc, EventType::LeftMouseDragged, end));
  wc->mouseUpWithEvent(mouse(wc, EventType::LeftMouseUp, end));
  return drag->first;
}

// The selection, search and text-marker steps on the page shown, which
// `back` shows again after the search's jump: a one-column drag selects a
// line, "Book Search" from its menu lists a word's hits and the last is
// shown highlighted, then a three-column drag becomes a text marker with no
// dialog (the search left out when `search` is false). Answers the marker
// list.
std::optional<QVariantList> selectSearchAndMark(TextBookRoad& t, ZKLiteralBookWindowController* wc,
                                                const std::function<void()>& back, bool search = true) {
  ZKLiteralBookView* view = wc->bookView();
  const QString here = t.shown(wc);
  const auto pressed = dragOverColumns(wc, 1);
  EXPECT_TRUE(pressed);
  if (!pressed) return std::nullopt;
  QString selected;
  EXPECT_TRUE(view->updateSelectionWithStartPoint(*pressed, wc->mouseUpPoint(), &selected));
  EXPECT_TRUE(view->hasSelection());
  EXPECT_GE(selected.size(), 4) << selected.toStdString();
  t.grab(wc, "road-selected");
  // Edit > Copy puts the selected text on the clipboard.
  {
    platform::MenuItem copy(QStringLiteral("Copy"), platform::Selector("copy:"));
    EXPECT_EQ(wc->validateMenuItem(&copy), std::optional<bool>(true));
    platform::Pasteboard::setString(QString());
    EXPECT_TRUE(wc->tryToPerform("copy:", &copy));
    EXPECT_EQ(platform::Pasteboard::string(), selected);
  }

  if (search) {
    const QString word = selected.left(4);
    platform::MenuItem item(QStringLiteral("Book Search"), platform::Selector("bookSearch:"));
    qsizetype hits = 0;
    {
      ScriptedModals modals([&](platform::WindowController* c) {
        auto* search = dynamic_cast<ZKBookSearchWindowController*>(c);
        if (!search) return 1;
        EXPECT_EQ(search->field()->stringValue(), selected);
        search->field()->setStringValue(word);
        search->search();
        if (!search->results()) return 1;
        hits = search->results()->size();
        const QVariantMap row = search->results()->constLast().toMap();
        EXPECT_EQ(row.value(QStringLiteral("string")).toString(), word);
        wc->bookSearchWindowControllerJumpToOffset(search, row.value(QStringLiteral("hitChar")).toULongLong(),
                                                   row.value(QStringLiteral("result")));
        return 1;
      });
      wc->bookSearch(&item);
      EXPECT_EQ(modals.shown, 1);
    }
    EXPECT_GE(hits, 1);
    EXPECT_TRUE(view->hasSelection()) << "the chosen hit is not highlighted";
    t.grab(wc, "road-search-hit");
  }

  // Back on the page: the dragged text touches no other marker, so no
  // dialog asks.
  view->removeSelection();
  back();
  EXPECT_EQ(t.shown(wc), here);
  EXPECT_TRUE(dragOverColumns(wc, 3));
  {
    ScriptedModals modals([](platform::WindowController*) { return 0; });
    wc->setLiteralMarker();
    EXPECT_EQ(modals.shown, 0);
  }
  EXPECT_FALSE(view->hasSelection());
  t.grab(wc, "road-text-marker");
  return wc->textMarkerListForMarkerListWindowController(nullptr);
}

}  // namespace

namespace {

// The QX text book: it opens on its cover, its body is laid out vertically
// and turned by click and key, and it opens again where it was closed.
void walkQxBook(TextBookRoad& t, TextWindowShell& env) {
  auto book = makeTextBookFile(textBookID("ROADQX", 1), QStringLiteral("book.zknx"), qxBook());
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  ZKLiteralBookView* view = wc->bookView();
  EXPECT_EQ(view->positionChapter(), ZKLiteralPageChapterCover);
  EXPECT_EQ(view->coverCount(), 1);
  wc->setPageLayoutSingle();
  ASSERT_TRUE(awaitCount(view));
  view->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(0));
  wc->updateControls(false);
  EXPECT_FALSE(view->isDirectionHorizontal());
  const QString first = t.shown(wc);
  EXPECT_GT(inkOf(t.grab(wc, "qx-first")), 200) << "no text on the first body page";
  const platform::Rect b = view->bounds();
  click(wc, {b.minX() + b.width() * 0.1, b.midY()});
  const QString second = t.shown(wc);
  EXPECT_NE(second, first);
  wc->setLastMouseUp(std::nullopt);
  wc->moveLeft();
  const QString here = t.shown(wc);
  EXPECT_NE(here, second);
  env.close(book);
  EXPECT_EQ(book->page(), here);
  wc = env.open(book);
  ASSERT_TRUE(wc);
  EXPECT_EQ(t.shown(wc), here);
  env.close(book);
}

}  // namespace

// The whole road over the real renderer: the plain Shift_JIS book with ruby
// turned by click, key and slider, font size and direction changed in the
// page settings, a bookmark and a page marker set, text selected, searched
// and made a text marker, closed and reopened with all of them; then the QX
// text book.
TEST_F(TextBookRoad, WalksBothBooksOpenTurnSetSelectMarkCloseAndReopen) {
  TextWindowShell env;
  auto book = makeBook(textBookID("ROAD", 1));
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  ZKLiteralBookView* view = wc->bookView();
  ASSERT_TRUE(view->book());
  // A right-bound book lays out vertically: the first body page has text.
  wc->setPageLayoutSingle();
  ASSERT_TRUE(awaitCount(view));
  view->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(0));
  wc->updateControls(false);
  EXPECT_FALSE(view->isDirectionHorizontal());
  const QString first = shown(wc);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_GT(inkOf(grab(wc, "plain-first")), 200) << "no text on the first page";

  // A click on the left half goes on in a right-bound book; the left arrow
  // too; the slider moves the book half a second after it is let go.
  const platform::Rect b = view->bounds();
  click(wc, {b.minX() + b.width() * 0.1, b.midY()});
  const QString second = shown(wc);
  EXPECT_NE(second, first);
  wc->setLastMouseUp(std::nullopt);
  wc->moveLeft();
  const QString third = shown(wc);
  EXPECT_NE(third, second);
  wc->moveRight();
  EXPECT_EQ(shown(wc), second);
  ZKLiteralBookPageSlider* slider = wc->pageSlider();
  const uint64_t before = slider->index();
  // A step is a per cent of the body: twenty reach another page.
  slider->setIndex(before + 20);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKLiteralBookPageSliderDidChangeIndexNotification, slider);
  EXPECT_TRUE(zktest::spinUntil([&] { return shown(wc) != second; })) << "the slider did not move the book";

  // The page settings sheet: a larger font and the other direction, then
  // back to vertical writing.
  wc->showFontSize();
  ZKPageSettingsWindowController* sheet = wc->pageSettingsWindowController();
  ASSERT_TRUE(sheet);
  sheet->fontSizeSegmentedControl()->setSelectedSegment(5);
  sheet->fontSizeChanged();
  EXPECT_EQ(view->fontSizeIndex(), 5u);
  EXPECT_EQ(defaults().integerForKey(QStringLiteral("literal font size index")), 5);
  sheet->textDirectionSegmentedControl()->setSelectedSegment(1);
  sheet->textDirectionChanged();
  EXPECT_TRUE(view->isDirectionHorizontal());
  const QImage horizontal = grab(wc, "plain-horizontal");
  EXPECT_GT(inkOf(horizontal), 200);
  // The rows run the page's width: they are composed again, not kept at the
  // columns' length (they ended at about 910 of 1170 px).
  int right = -1;
  for (int y = 40; y < horizontal.height(); ++y)
    for (int x = horizontal.width() - 1; x > right; --x)
      if (qGray(horizontal.pixel(x, y)) < 100) right = x;
  EXPECT_GT(right, horizontal.width() * 85 / 100) << "the rows keep the vertical columns' length";
  sheet->window()->hostWidget()->grab().save(QDir(out).filePath(QStringLiteral("plain-settings.png")));
  sheet->textDirectionSegmentedControl()->setSelectedSegment(0);
  sheet->textDirectionChanged();
  EXPECT_FALSE(view->isDirectionHorizontal());
  sheet->okButton()->performClick();
  QCoreApplication::processEvents();
  EXPECT_FALSE(wc->pageSettingsWindowController());
  EXPECT_GT(inkOf(grab(wc, "plain-larger")), 200);
  // The markers made below are listed with their counted pages.
  ASSERT_TRUE(awaitCount(view));

  // A bookmark and a page marker on the page shown.
  view->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(0));
  wc->moveNextAnimated(false);
  wc->moveNextAnimated(false);
  wc->updateControls(false);
  const QString here = shown(wc);
  // The larger size shows less text: two turns from the start end earlier
  // in the body than they did at the first size.
  auto bodyOffset = [](const QString& p) { return p.section(u':', 1).toULongLong(); };
  EXPECT_LT(bodyOffset(here), bodyOffset(third)) << here.toStdString() << " " << third.toStdString();
  wc->toggleBookmark();
  EXPECT_FALSE(book->bookmarkIndex().isEmpty());
  EXPECT_TRUE(view->bookmarkPosition());
  const int32_t bookmarkStep = wc->pageSlider()->bookmarkIndex();
  EXPECT_GE(bookmarkStep, 0);
  wc->toggleMarker();
  ASSERT_TRUE(wc->markerWindowController());
  wc->markerWindowController()->textView()->setString(QStringLiteral("memo"));
  endSheet(wc, 1);
  EXPECT_EQ(view->numberOfMarkers(), 1u);
  grab(wc, "plain-marked");

  // At the larger size, after the direction's round trip: select, search
  // and make a text marker on the same page.
  const auto listed = selectSearchAndMark(
      *this, wc,
      [&] {
        view->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(0));
        wc->moveNextAnimated(false);
        wc->moveNextAnimated(false);
        wc->updateControls(false);
      });
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1);

  env.close(book);
  EXPECT_EQ(book->page(), here);
  EXPECT_EQ(book->markers().size(), 1);
  EXPECT_EQ(book->textMarkers().size(), 1);

  // Opened again: the same page, size, bookmark and page marker tab.
  wc = env.open(book);
  ASSERT_TRUE(wc);
  view = wc->bookView();
  ASSERT_TRUE(awaitCount(view));
  EXPECT_EQ(shown(wc), here);
  EXPECT_EQ(view->fontSizeIndex(), 5u);
  EXPECT_TRUE(view->bookmarkPosition());
  EXPECT_EQ(wc->pageSlider()->bookmarkIndex(), bookmarkStep);
  EXPECT_EQ(view->numberOfMarkers(), 1u);
  const auto again = wc->textMarkerListForMarkerListWindowController(nullptr);
  ASSERT_TRUE(again);
  ASSERT_EQ(again->size(), 1);
  for (const char* key : {"color", "page"})
    EXPECT_EQ(again->front().toMap().value(QLatin1String(key)).toString(),
              listed->front().toMap().value(QLatin1String(key)).toString())
        << key;
  EXPECT_GT(inkOf(grab(wc, "plain-reopened")), 200);
  env.close(book);

  walkQxBook(*this, env);
}

namespace {

struct Counted : RendererDelegate {
  void progressPageCount(qint64) override {}
  void FinishPageCount(qint64) override { ++finished; }
  int finished = 0;
};

}  // namespace

// The window's first move after a layout redraws the page shown (flag 9):
// the engine's view update lays the page out without painting it, so the
// page must still come back painted, opaque and with text.
TEST(TextBookRenderer, ARedrawOfThePageShownPaintsIt) {
  XmdfBookRenderer::installRendererMaker();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("book.txt"));
  ASSERT_TRUE(writeFile(path, bytesOf(body(7))));
  auto renderer = XmdfRenderer::rendererWithReader(Reader::readerWithPath(path, dir.path(), false), nullptr);
  ASSERT_TRUE(renderer);
  Counted counted;
  renderer->setDelegate(&counted);
  ASSERT_TRUE(renderer->pageSize({600, 800}, 1.0, 0, 0, 0));
  ASSERT_TRUE(zktest::waitForPageCount(counted.finished));
  EXPECT_EQ(renderer->zknwrap_movePage(0, 9, 0, 0), 1);
  const qint64 size = renderer->zknwrap_getSinglePageImageSize();
  ASSERT_EQ(size, 600 * 800 * 4);
  std::vector<uint8_t> rgba(static_cast<size_t>(size));
  ASSERT_EQ(renderer->zknwrap_getSinglePageImage(rgba.data(), size), 0);
  size_t opaque = 0, dark = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    opaque += rgba[i + 3] == 255;
    dark += rgba[i] < 100 && rgba[i + 1] < 100 && rgba[i + 2] < 100;
  }
  EXPECT_EQ(opaque, size_t(600 * 800)) << "the page is not painted";
  EXPECT_GT(dark, 1000u) << "no text on the page";
  EXPECT_LT(dark, size_t(600 * 800 / 4));
  renderer->setDelegate(nullptr);
  renderer.reset();
  XmdfRenderer::setRendererMaker({});
}

// Over the real renderer: a drag selects text, the book search lists its
// hits and shows a chosen one highlighted, the selection becomes a text
// marker, and the marker is there again after the book is reopened.
TEST_F(TextBookRoad, SelectSearchAndMarkTextThenReopenWithTheMarker) {
  TextWindowShell env;
  auto book = makeBook(textBookID("ROADSEL", 1));
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  ZKLiteralBookView* view = wc->bookView();
  wc->setPageLayoutSingle();
  ASSERT_TRUE(awaitCount(view));
  view->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(0));
  wc->moveNextAnimated(false);
  wc->updateControls(false);
  const QString here = shown(wc);

  const auto listed = selectSearchAndMark(*this, wc, [&] {
    view->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(0));
    wc->moveNextAnimated(false);
    wc->updateControls(false);
  });
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1);

  env.close(book);
  EXPECT_EQ(book->textMarkers().size(), 1);
  wc = env.open(book);
  ASSERT_TRUE(wc);
  ASSERT_TRUE(awaitCount(wc->bookView()));
  EXPECT_EQ(shown(wc), here);
  const auto again = wc->textMarkerListForMarkerListWindowController(nullptr);
  ASSERT_TRUE(again);
  ASSERT_EQ(again->size(), 1);
  const QVariantMap was = listed->front().toMap(), is = again->front().toMap();
  // The book's record keeps the first 20 characters of a marker's text.
  const QString text = was.value(QStringLiteral("string")).toString();
  EXPECT_GE(text.size(), 20);
  EXPECT_EQ(is.value(QStringLiteral("string")).toString(), text.left(20));
  for (const char* key : {"color", "page"})
    EXPECT_EQ(is.value(QLatin1String(key)).toString(), was.value(QLatin1String(key)).toString()) << key;
  env.close(book);
}

namespace {

// The renderer's warnings while a test step runs.
struct Warnings {
  Warnings() {
    seen().clear();
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtWarningMsg) seen().append(text);
    });
  }
  ~Warnings() { qInstallMessageHandler(previous); }
  static QStringList& seen() {
    static QStringList list;
    return list;
  }
  QtMessageHandler previous;
};

}  // namespace

// The QX text book's search: a jump to a hit far into the book shows the
// hit highlighted, the page counter moved there and no error; the list's
// texts are the page's. The book's last page, which ends on an empty
// paragraph, lists and shows its hits too.
TEST_F(TextBookRoad, AMarkupBooksSearchHitIsShownHighlightedOnItsPage) {
  constexpr int kLines = 240;
  TextWindowShell env;
  auto book = makeTextBookFile(textBookID("ROADQXS", 1), QStringLiteral("book.zknx"), qxBook(kLines));
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  ZKLiteralBookView* view = wc->bookView();
  wc->setPageLayoutSingle();
  ASSERT_TRUE(awaitCount(view));
  auto toStart = [&] {
    view->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(0));
    wc->updateControls(false);
  };
  toStart();
  const QString start = shown(wc);
  const int32_t page = view->currentDisplayPage();
  const uint64_t step = wc->pageSlider()->index();

  const std::vector<std::string> paragraphs = qxParagraphs(kLines);
  for (size_t k : {paragraphs.size() * 3 / 5, paragraphs.size() - 3}) {
    SCOPED_TRACE(k);
    const QString far = QString::fromStdString(paragraphs[k]);
    const QString word = far.mid(10, 5);
    Warnings warnings;
    const auto hits = view->searchWithString(word);
    ASSERT_TRUE(hits);
    const QVariantMap row = hits->constLast().toMap();
    EXPECT_EQ(row.value(QStringLiteral("string")).toString(), word);
    EXPECT_TRUE(far.contains(row.value(QStringLiteral("before")).toString().right(5)))
        << row.value(QStringLiteral("before")).toString().toStdString();
    wc->bookSearchWindowControllerJumpToOffset(nullptr, row.value(QStringLiteral("hitChar")).toULongLong(),
                                               row.value(QStringLiteral("result")));
    grab(wc, k + 3 == paragraphs.size() ? "qx-search-last-page" : "qx-search-hit");
    EXPECT_TRUE(view->hasSelection()) << "the hit is not highlighted";
    EXPECT_NE(shown(wc), start);
    EXPECT_GT(view->currentDisplayPage(), page) << "the page number did not move to the hit";
    EXPECT_GT(wc->pageSlider()->index(), step) << "the slider did not move to the hit";
    EXPECT_TRUE(Warnings::seen().isEmpty()) << Warnings::seen().join(u'|').toStdString();
    view->removeSelection();
    toStart();
  }
  env.close(book);
}

// The window over the real renderer, one page at a time: the foot's number
// and the slider's label are the counted page, paging back shows the pages
// seen going forward, a page the book was closed on opens again with its
// number, and the search list names the page a hit is shown on.
TEST_F(TextBookRoad, PagesAreNumberedByTheCountBothWaysAcrossClosingAndInTheSearchList) {
  TextWindowShell env;
  auto book = makeBook(textBookID("ROADNUM", 1));
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  ZKLiteralBookView* view = wc->bookView();
  wc->setPageLayoutSingle();
  ASSERT_TRUE(awaitCount(view));
  view->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(0));
  wc->updateControls(false);
  const int32_t total = view->maxDisplayPage();
  ASSERT_GT(total, 5);
  std::vector<QString> forward;
  for (int guard = 0; guard < 2 * total; ++guard) {
    forward.push_back(shown(wc));
    const int32_t page = int32_t(forward.size());
    EXPECT_EQ(view->currentDisplayPage(), page);
    EXPECT_EQ(view->nombreString(false), QString::number(page));
    EXPECT_EQ(wc->pageSlider()->label()->stringValue(), QStringLiteral("%1/%2").arg(page).arg(total));
    EXPECT_EQ(view->displayPageWithOffset(forward.back().section(u':', 1).toULongLong()), page);
    if (view->rendererMoveResult() == 4) break;
    ASSERT_TRUE(wc->moveNextAnimated(false));
  }
  ASSERT_EQ(int32_t(forward.size()), total) << "the last page is not the count's last";
  for (size_t i = forward.size() - 1; i > 0; --i) {
    ASSERT_TRUE(wc->movePreviousAnimated(false));
    EXPECT_EQ(shown(wc), forward[i - 1]) << "page " << i;
    EXPECT_EQ(view->currentDisplayPage(), int32_t(i));
  }

  // Closed on a middle page, the book opens on it again.
  const size_t middle = forward.size() / 2;
  view->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(forward[middle].section(u':', 1).toULongLong()));
  wc->updateControls(false);
  EXPECT_EQ(shown(wc), forward[middle]);
  // A page marker's tab there carries the page's number, made and restored.
  wc->toggleMarker();
  ASSERT_TRUE(wc->markerWindowController());
  endSheet(wc, 1);
  ASSERT_EQ(view->numberOfMarkers(), 1u);
  EXPECT_EQ(view->markerAtIndex(0)->page(), middle + 1);
  env.close(book);
  EXPECT_EQ(book->page(), forward[middle]);
  wc = env.open(book);
  ASSERT_TRUE(wc);
  view = wc->bookView();
  ASSERT_TRUE(awaitCount(view));
  EXPECT_EQ(shown(wc), forward[middle]);
  EXPECT_EQ(view->currentDisplayPage(), int32_t(middle) + 1);
  EXPECT_EQ(view->maxDisplayPage(), total);
  ASSERT_EQ(view->numberOfMarkers(), 1u);
  EXPECT_EQ(view->markerAtIndex(0)->page(), middle + 1) << "the restored tab's page";

  // Every hit of a word of the book is listed with the page it is shown on.
  const auto hits = view->searchWithString(QString::fromUtf8("\xE6\x9C\xAC"));  // 本
  ASSERT_TRUE(hits);
  ASSERT_GE(hits->size(), 3);
  for (qsizetype i : {qsizetype(0), hits->size() / 2, hits->size() - 1}) {
    const QVariantMap hit = hits->at(i).toMap();
    const int32_t page = hit.value(QStringLiteral("page")).toInt();
    EXPECT_GE(page, 1);
    EXPECT_LE(page, total);
    view->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(hit.value(QStringLiteral("hitChar")).toULongLong()));
    EXPECT_EQ(view->currentDisplayPage(), page) << "hit " << i;
  }
  env.close(book);
}

// While the pages are still being counted: a drag of the slider moves the
// book by the engine's percent and the page shows at once, with no number;
// once counted the page is the counted one that holds it, numbered, and the
// pages on either side are the counted ones. A page marker and a text
// marker made during the count are listed with that page once it is known,
// also in the lists shown meanwhile.
TEST_F(TextBookRoad, WhileThePagesAreCountedTheSliderMovesAndMarkersGetTheirPageAfter) {
  TextWindowShell env;
  // Long enough that the count takes many slices of the loop.
  auto book = makeTextBookFile(textBookID("ROADCOUNT", 1), QStringLiteral("book.txt"),
                               bytesOf(zktest::to_sjis(kHead + zktools::generate_plain_book(7, 2400, 40).utf8)));
  ASSERT_TRUE(book);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  ZKLiteralBookView* view = wc->bookView();
  wc->setPageLayoutSingle();
  ASSERT_FALSE(view->arePagesCounted());
  view->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(0));
  wc->updateControls(false);
  const QString first = shown(wc);

  // Pressed on the knob and dragged to the bar's middle.
  ZKLiteralBookPageSlider* slider = wc->pageSlider();
  ASSERT_GT(slider->count(), 0u);
  EXPECT_EQ(slider->numberOfPages(), 0u);
  auto send = [&](EventType type, Point p) {
    const platform::Event e = platform::Event::mouseEvent(type, slider->convertPointToView(p, nullptr), 0, 1,
                                                          wc->window());
    if (type == EventType::LeftMouseDown) slider->mouseDown(e);
    else if (type == EventType::LeftMouseDragged) slider->mouseDragged(e);
    else slider->mouseUp(e);
  };
  const platform::Rect knob = slider->knobRect(), bar = slider->barRect();
  send(EventType::LeftMouseDown, {knob.midX(), knob.midY()});
  send(EventType::LeftMouseDragged, {bar.midX(), bar.midY()});
  send(EventType::LeftMouseUp, {bar.midX(), bar.midY()});
  EXPECT_GT(slider->index(), 40u);
  EXPECT_LT(slider->index(), 60u);
  wc->sliderTimerFired();
  ASSERT_FALSE(view->arePagesCounted()) << "the book counts too fast to hold the count's state";
  const QString moved = shown(wc);
  EXPECT_NE(moved, first) << "the slider did not move the book during the count";
  EXPECT_GT(inkOf(grab(wc, "count-slider")), 200);
  EXPECT_EQ(view->currentDisplayPage(), 0) << "a number during the count";

  // A page marker on the page reached, and a text marker on it.
  wc->toggleMarker();
  ASSERT_TRUE(wc->markerWindowController());
  endSheet(wc, 1);
  ASSERT_EQ(view->numberOfMarkers(), 1u);
  ASSERT_TRUE(dragOverColumns(wc, 2));
  {
    ScriptedModals modals([](platform::WindowController*) { return 0; });
    wc->setLiteralMarker();
  }
  ASSERT_EQ(book->textMarkers().size(), 1);
  wc->showMarkerList();
  const auto list = wc->markerListWindowController();
  ASSERT_TRUE(list);
  ASSERT_FALSE(view->arePagesCounted());

  ASSERT_TRUE(awaitCount(view));
  const int32_t page = view->currentDisplayPage();
  const int32_t total = view->maxDisplayPage();
  EXPECT_GT(page, 1);
  EXPECT_LT(page, total);
  const QString counted = shown(wc);
  EXPECT_LE(counted.section(u':', 1).toULongLong(), moved.section(u':', 1).toULongLong());
  EXPECT_EQ(view->displayPageWithOffset(moved.section(u':', 1).toULongLong()), page);
  EXPECT_EQ(slider->label()->stringValue(), QStringLiteral("%1/%2").arg(page).arg(total));
  EXPECT_EQ(view->markerAtIndex(0)->page(), quint64(page)) << "the page marker's tab";
  EXPECT_EQ(list->pageOfRow(0), ZKTextListTable::pageText(page)) << "the text marker list shown meanwhile";
  EXPECT_EQ(wc->textMarkerListForMarkerListWindowController(nullptr).value_or(QVariantList()).value(0).toMap()
                .value(QStringLiteral("page")).toInt(),
            page);
  endSheet(wc, 1);

  // The pages on either side are the counted ones.
  ASSERT_TRUE(wc->moveNextAnimated(false));
  EXPECT_EQ(view->currentDisplayPage(), page + 1);
  const QString next = shown(wc);
  ASSERT_TRUE(wc->movePreviousAnimated(false));
  EXPECT_EQ(shown(wc), counted);
  view->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(next.section(u':', 1).toULongLong()));
  EXPECT_EQ(shown(wc), next);
  env.close(book);
}

