// The renderer facade and the renderer the text reader drives, against the
// scripted control entry.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <memory>
#include <vector>

#include "platform/core/PropertyList.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/binding/XmdfException.h"
#include "renderer/facade/RendererText.h"
#include "renderer/facade/XDRenderer.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/renderer/support/ControlStandIn.h"
#include "tests/support/PageCountWaits.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

using standin::engine;

// One object implements both delegate interfaces, so the same recorder serves the facade and the
// text reader's renderer. Tests clear it by assigning a fresh one; its address stays the same, so
// the renderer's delegate remains valid, but a hook set before is lost.
struct Recorder : XDRendererDelegate, RendererDelegate {
  std::vector<qint64> progress, finished, errors;
  std::vector<int32_t> states;
  std::vector<platform::Size> sizes;
  std::vector<double> scales;
  void FinishPageCount(qint64 pages) override { finished.push_back(pages); }
  void setLoadingState(int32_t state) override { states.push_back(state); }
  void setPageSize(platform::Size size) override { sizes.push_back(size); }
  void setFontScale(double scale) override { scales.push_back(scale); }
  void errorOccor(const platform::Error& error) override {
    EXPECT_EQ(error.domain(), XDRendererErrorDomain);
    errors.push_back(error.code());
  }
  // Runs once, from the first report a slice of the count makes.
  std::function<void()> onSliceProgress;
  void progressPageCount(qint64 percent) override {
    progress.push_back(percent);
    // The first report is the 0 that opens a count, so the hook waits for the second. It is taken
    // out of the member before it runs: the hook starts another count, whose reports come back
    // here and must not run it again.
    if (progress.size() > 1 && onSliceProgress) std::exchange(onSliceProgress, nullptr)();
  }
};

// Runs what is queued without waiting. Several rounds let work that was queued by the first round
// run too.
void pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The scripted engine is one object shared by all tests, so it is reset on both sides of a test.
// TearDown then checks for every test that closing the renderer gave back all engine objects and
// records.
class FacadeTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.reset(); }
  void TearDown() override {
    // The renderer goes first, since it still owns engine objects. The pump after it lets events
    // queued for the renderer run while the recorder is alive.
    renderer.reset();
    pump();
    EXPECT_EQ(engine.liveObjects(), 0u);
    EXPECT_EQ(engine.outstandingRecords(), 0u);
    // Getting the lock at once shows that no call of the test left it held. The probe takes it
    // itself, so it is given back on the next line.
    EXPECT_TRUE(bindingLock().try_lock());
    bindingLock().unlock();
    engine.reset();
  }
  void open(const QString& path = QStringLiteral("/books/a.txt")) {
    // The delegate is set only after the open, so a failed open shows in error and not among the
    // recorder's errors.
    renderer = XDRenderer::rendererWithPath(path, QStringLiteral("/tmp"), &error);
    renderer->setDelegate(&recorder);
  }
  void layOut(platform::Size size = {30, 40}) {
    // An ASSERT in a helper leaves only the helper; the test goes on after a failed layout.
    ASSERT_TRUE(renderer->setLayoutInfo(size, 1.0, 0, nullptr));
    // Drops the size and scale reports of the layout, so a test sees only what follows.
    recorder = Recorder{};
  }
  // Counts a flat book of n pages outside paging mode.
  void countFreely(size_t n) {
    engine.makeFlatBook(n);
    // Paging mode is on after opening, and the batches must be counted outside it here. The
    // finished report of this count stays in the recorder, so tests that look at later reports
    // clear it.
    ASSERT_EQ(renderer->zknwrap_setPagingMode(0), 0);
    renderer->countPage();
    ASSERT_TRUE(zktest::waitForPageCount(recorder.finished));
  }

  // Members are destroyed in reverse order, which would take the recorder before the renderer that
  // points to it. TearDown avoids this by releasing the renderer itself.
  std::shared_ptr<XDRenderer> renderer;
  platform::Error error;
  Recorder recorder;
};

// The suffix is compared without regard to case. A path without a suffix falls to the same format
// as .epub.
TEST_F(FacadeTest, TheFormatComesFromTheSuffixWhateverItsCase) {
  const std::pair<const char*, int32_t> cases[] = {
      {"/b/a.ZKNX", 1}, {"/b/a.lvf", 1}, {"/b/a.zbf", 1}, {"/b/a.TXT", 5}, {"/b/a.text", 5},
      {"/b/a.zbk", 5},  {"/b/a.epub", 6}, {"/b/noext", 6}};
  for (auto [path, format] : cases) {
    open(QString::fromLatin1(path));
    EXPECT_EQ(renderer->bookFormat(), format) << path;
    EXPECT_TRUE(renderer->isContentOpen());
    renderer.reset();
  }
  EXPECT_EQ(XDRenderer::getXMDFLibVersion(), QByteArray("2016-08-26(NoPrepaging)"));
}

// Opening still gives an object when the engine refuses the book. Each call on it then answers
// with its own value for nothing, such as null, nullopt, -2, -9 or an empty string, and sends no
// command.
TEST_F(FacadeTest, AFailedOpenReportsOnceAndThenCallsNothing) {
  engine.failCommand(17, -5);
  open();
  EXPECT_FALSE(renderer->isContentOpen());
  EXPECT_EQ(error.domain(), XDRendererErrorDomain);
  EXPECT_EQ(error.code(), XDRendererOpenFailed);
  EXPECT_EQ(renderer->error(), error);
  // The failed open itself sent commands; clearing them makes the check at the end cover just the
  // calls below.
  engine.sent.clear();

  EXPECT_EQ(renderer->bookInfo(), nullptr);
  EXPECT_EQ(renderer->displayBookInfo(), nullptr);
  EXPECT_FALSE(renderer->setLayoutInfo({600, 800}, 1.0, 0, nullptr));
  renderer->countPage();
  renderer->terminate();
  EXPECT_EQ(renderer->pageArry(), nullptr);
  EXPECT_EQ(renderer->indexList(), std::nullopt);
  EXPECT_EQ(renderer->charactorIndexAtPageIndex(0), -2);
  EXPECT_EQ(renderer->zknwrap_movePage(0, 1, 0, 0), -9);
  EXPECT_EQ(renderer->zknwrap_getSinglePageImageSize(), -9);
  EXPECT_EQ(renderer->zknwrap_getSinglePageImagePtr(), nullptr);
  uint8_t byte = 0;
  EXPECT_EQ(renderer->zknwrap_getSinglePageImage(&byte, 1), -9);
  qint64 code = 0;
  EXPECT_EQ(renderer->zknwrap_getSinglePageHashira_Mac(&code), QString());
  EXPECT_EQ(code, 0);
  EXPECT_EQ(renderer->zknwrap_getBookMark(0), 0u);
  // Gives a count that had been queued by mistake the chance to run before the recorder is
  // checked.
  pump();
  EXPECT_TRUE(engine.sent.empty());
  EXPECT_TRUE(recorder.errors.empty());
  EXPECT_TRUE(recorder.states.empty());
  EXPECT_TRUE(recorder.finished.empty());
}

TEST_F(FacadeTest, LayoutRunsEveryStepAndReportsEachFailureOnce) {
  open();
  // The third argument is the binding and the last one the direction. The two calls in this test
  // set them to 0 and 1, then to 1 and 0, so a mix-up would show in bookDirection and bookBinding.
  ASSERT_TRUE(renderer->setLayoutInfo({599.7, 800.2}, 1.5, 0, nullptr, 1));
  ASSERT_EQ(recorder.sizes.size(), 1u);
  EXPECT_EQ(recorder.sizes[0], (platform::Size{599.7, 800.2}));
  EXPECT_EQ(renderer->pageSize(), (platform::Size{599.7, 800.2}));
  ASSERT_EQ(recorder.scales.size(), 1u);
  EXPECT_EQ(renderer->fontScale(), recorder.scales[0]);
  EXPECT_TRUE(recorder.errors.empty());
  EXPECT_EQ(renderer->bookDirection(), 1);

  // A zero width and a margin past what the binding takes: two reports, the
  // other steps still applied, and the call answers false.
  recorder = Recorder{};
  XDCustomMargin wide;
  // 65536 is 2 to the power of 16, so cutting the value to 16 bits would leave 10, a margin that
  // passes. It has to be refused at its full width.
  wide.top = 65536 + 10;  // not 10
  EXPECT_FALSE(renderer->setLayoutInfo({0, 800}, 2.0, 1, &wide, 0));
  EXPECT_EQ(recorder.errors, (std::vector<qint64>{kXswBadArgument, kXswBadArgument}));
  EXPECT_TRUE(recorder.sizes.empty());
  // The refused size leaves the one from the first call in place, and no size is reported.
  EXPECT_EQ(renderer->pageSize(), (platform::Size{599.7, 800.2}));
  EXPECT_EQ(recorder.scales, std::vector<double>{2.0});
  EXPECT_EQ(renderer->bookBinding(), 1);
  // The first error is kept.
  EXPECT_EQ(renderer->error().code(), kXswBadArgument);
  renderer->setErrorCode(42);
  // Every error is reported to the delegate, but only the first one is stored, so error() still
  // gives the bad argument after 42 was reported.
  EXPECT_EQ(recorder.errors.back(), 42);
  EXPECT_EQ(renderer->error().code(), kXswBadArgument);
}

// countPage only starts the count and returns. Slices then run from the event loop, add pages to
// the table and report progress, and the end sets the state back from 2 to 0 and reports the
// number of pages.
TEST_F(FacadeTest, CountingFillsTheTableInBatchesAndReportsOnTheMainLoop) {
  open();
  layOut();
  engine.makeFlatBook(250);
  ASSERT_EQ(renderer->zknwrap_setPagingMode(0), 0);
  renderer->countPage();
  // The count runs on the main loop: nothing is counted or reported before
  // the caller returns, and the state stays "counting" until the end.
  EXPECT_TRUE(recorder.progress.empty());
  EXPECT_TRUE(recorder.finished.empty());
  EXPECT_EQ(renderer->pageCount(), 0u);
  EXPECT_TRUE(renderer->isCounting());
  EXPECT_EQ(recorder.states, (std::vector<int32_t>{2}));
  ASSERT_TRUE(zktest::waitForPageCount(recorder.finished));
  EXPECT_EQ(recorder.states, (std::vector<int32_t>{2, 0}));
  EXPECT_FALSE(renderer->isCounting());
  ASSERT_EQ(renderer->pageCount(), 250u);
  std::shared_ptr<XDPageTable> table = renderer->pageArry();
  // The opening 0 and at least one report from a slice.
  ASSERT_GE(recorder.progress.size(), 2u);
  EXPECT_EQ(recorder.progress.front(), 0);
  EXPECT_TRUE(std::is_sorted(recorder.progress.begin(), recorder.progress.end()));
  // The progress is the percent of the last page counted so far, so the final report equals the
  // last page's own.
  EXPECT_EQ(recorder.progress.back(), (*table)[249]->percent);
  EXPECT_EQ(recorder.finished, std::vector<qint64>{250});
  EXPECT_TRUE(recorder.errors.empty());
  // Page 1 of the flat book starts at offset 100 of its only flow.
  const XDPageMetaXMLParser& second = *(*table)[1];
  // Positions carry the flow id in their high half. Page i of the flat book therefore starts at
  // this value plus 100 i.
  uint64_t flow = uint64_t(standin::Engine::kFlowIds[0]) << 32;
  EXPECT_EQ(second.curStartOffset, flow + 100);
  EXPECT_EQ(second.offset, flow + 100);
  EXPECT_EQ(second.prevOffset, flow);
  EXPECT_EQ(second.nextOffset, flow + 200);
  // The count fills positions and percent only. Both fields stay at -1 until the page's meta is
  // read.
  EXPECT_EQ(second.isNombre, -1);
  EXPECT_EQ(second.rectCount, -1);

  // Page queries over the table.
  EXPECT_EQ(renderer->charactorIndexAtPageIndex(250), -2);
  EXPECT_EQ(renderer->charactorIndexAtPageIndex(-1), -2);
  EXPECT_FALSE(renderer->isLoadedPage(250));
  EXPECT_TRUE(renderer->isLoadedPage(249));
  EXPECT_EQ(renderer->charactorIndexStartAtPageIndex(1), int64_t(flow + 100));
  // This query gives the middle of the page, not its start: page 1 holds 100 to 199, and 99 / 2
  // rounds down to 49, so the answer is offset 149. Taking half of the difference also avoids
  // adding two large positions.
  EXPECT_EQ(renderer->charactorIndexAtPageIndex(1), int64_t(second.curStartOffset + (second.curEndOffset - second.curStartOffset) / 2));

  // A count that fails is reported, keeps what it had and still finishes.
  recorder = Recorder{};
  // The engine's -194 on this command reaches the delegate as 12010194, the code the batch itself
  // answers with.
  engine.failCommand(CMD_PAGE_RANGE, -194);
  renderer->countPage();
  ASSERT_TRUE(zktest::waitForPageCount(recorder.finished));
  EXPECT_EQ(recorder.errors, std::vector<qint64>{12010194});
  // The end is reported even after a failure, so whoever waits for it is not left waiting. The 250
  // pages of the earlier count are gone, since a new count starts with an empty table.
  EXPECT_EQ(recorder.finished, std::vector<qint64>{0});
  EXPECT_EQ(renderer->pageCount(), 0u);
}

TEST_F(FacadeTest, ALayoutDuringTheCountStartsItAgainAndTheOldSlicesStop) {
  open();
  layOut();
  engine.makeFlatBook(250);
  ASSERT_EQ(renderer->zknwrap_setPagingMode(0), 0);
  renderer->countPage();
  // After the first slice, before the count could end: a new layout and
  // its count.
  bool relaidOut = false;
  // Runs inside a progress report, so the layout and the new count are called while the old slice
  // is still on the stack. The old slice must notice on return that its count is over and add
  // nothing more.
  recorder.onSliceProgress = [&] {
    EXPECT_TRUE(renderer->setLayoutInfo({30, 40}, 1.0, 0, nullptr));
    // The layout alone ends the running count; it does not start another.
    EXPECT_FALSE(renderer->isCounting());
    renderer->countPage();
    EXPECT_EQ(renderer->pageCount(), 0u);
    relaidOut = true;
  };
  ASSERT_TRUE(zktest::waitForPageCount(recorder.finished));
  ASSERT_TRUE(relaidOut);
  // One end only, of the new count, which holds every page once in order.
  zktest::drainEvents();
  EXPECT_EQ(recorder.finished, std::vector<qint64>{250});
  ASSERT_EQ(renderer->pageCount(), 250u);
  const uint64_t flow = uint64_t(standin::Engine::kFlowIds[0]) << 32;
  const XDPageTable& table = *renderer->pageArry();
  // A page added by an old slice would shift every later page, so checking each offset against its
  // index finds both duplicates and gaps.
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i]->offset, flow + 100 * i) << i;
  // One 2 for each start but a single 0: the abandoned count ends without a state report.
  EXPECT_EQ(recorder.states, (std::vector<int32_t>{2, 2, 0}));
}

// A slice is already queued when terminate is called. It may still be delivered by the event loop,
// but it must neither add a page nor report an end.
TEST_F(FacadeTest, TerminateStopsTheCountAndNoSliceRunsAfterIt) {
  open();
  layOut();
  engine.makeFlatBook(250);
  ASSERT_EQ(renderer->zknwrap_setPagingMode(0), 0);
  renderer->countPage();
  renderer->terminate();
  EXPECT_FALSE(renderer->isCounting());
  zktest::drainEvents();
  EXPECT_TRUE(recorder.finished.empty());
  EXPECT_EQ(renderer->pageCount(), 0u);
}

TEST_F(FacadeTest, InPagingModeTheCountHoldsTheBooksPages) {
  open();
  layOut();
  renderer->countPage();
  ASSERT_TRUE(zktest::waitForPageCount(recorder.finished));
  ASSERT_EQ(renderer->pageCount(), engine.pages.size());
  // The cast keeps the low half of the position, the offset within its flow, which is what the
  // engine's page list holds.
  EXPECT_EQ(uint32_t((*renderer->pageArry()).back()->curEndOffset), engine.pages.back().end);
  EXPECT_EQ(recorder.finished, std::vector<qint64>{qint64(engine.pages.size())});
}

TEST_F(FacadeTest, PageImagesAreCopiedOnlyIntoABufferOfTheirSize) {
  open();
  layOut();
  ASSERT_EQ(renderer->zknwrap_movePage(0, 1, 0, 0), 1);
  int64_t size = renderer->zknwrap_getSinglePageImageSize();
  // Four bytes for each pixel of the 30 by 40 layout, 4800 in all.
  ASSERT_EQ(size, 30 * 40 * 4);
  // One byte more than the image needs, filled with a pattern. If the copy wrote past the size it
  // was given, the last byte would change.
  std::vector<uint8_t> buffer(size_t(size) + 1, 0xEE);
  EXPECT_EQ(renderer->zknwrap_getSinglePageImage(buffer.data(), size - 1), -1);
  // A buffer that is one byte short is refused before anything is written, not filled in part.
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_EQ(renderer->zknwrap_getSinglePageImage(buffer.data(), size), 0);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end() - 1, renderer->zknwrap_getSinglePageImagePtr()));
  EXPECT_EQ(buffer.back(), 0xEE);
  EXPECT_EQ(renderer->zknwrap_getSinglePageImage(nullptr, size), -1);
  // A single page shows no right or left page.
  EXPECT_EQ(renderer->zknwrap_getRightPageImageSize(), -1);
  EXPECT_EQ(renderer->zknwrap_getRightPageImage(buffer.data(), size), -1);

  qint64 code = 0;
  EXPECT_EQ(renderer->zknwrap_getRightPageHashira_Mac(&code), QString());
  // The refused call sets the code to -1 in place of the 0 it came in with.
  EXPECT_EQ(code, -1);
  engine.sent.clear();
  // Without a place for the code the call gives up before it reaches the engine, as the empty
  // command list shows.
  EXPECT_EQ(renderer->zknwrap_getSinglePageHashira_Mac(nullptr), QString());
  EXPECT_TRUE(engine.sent.empty());
}

TEST_F(FacadeTest, TheAppearanceSettersIgnoreNullAndEmptyArguments) {
  open();
  engine.sent.clear();
  renderer->setTextColor_xdrender(nullptr);
  renderer->setBackGroundColor_xdrender(nullptr);
  renderer->setMarkerColor_xdrender(nullptr);
  // An empty main font is kept as it is, while an empty sub font is replaced by the default one.
  renderer->setUserFont(QString(), QString());
  EXPECT_EQ(renderer->mainFontName(), QString());
  EXPECT_EQ(renderer->subFontName(), QStringLiteral("HiraKakuProN-W3"));
  // The sub font is also stored in an object shared by the whole process, so the setting outlives
  // this renderer.
  EXPECT_EQ(XDDepend::getInstance().SubFont(), QStringLiteral("HiraKakuProN-W3"));
  renderer->setUserFont(QStringLiteral("IPAexMincho"), QStringLiteral("IPAexGothic"));
  EXPECT_EQ(renderer->mainFontName(), QStringLiteral("IPAexMincho"));
  EXPECT_EQ(XDDepend::getInstance().SubFont(), QStringLiteral("IPAexGothic"));
  renderer->setCharPitchRate(3);
  EXPECT_EQ(renderer->charPitchRate(), 3);
  EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(FacadeTest, BookInformationAndTheIndexComeFromTheBinding) {
  // The texts are scripted before the open, so they are there whenever the facade reads them from
  // the book.
  engine.title = u"Title";
  engine.author = u"Author";
  engine.index = {{0, u"One"}, {3, u"Two"}};
  open();
  layOut();
  auto display = renderer->displayBookInfo();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->title, QStringLiteral("Title"));
  EXPECT_EQ(display->author, QStringLiteral("Author"));
  auto info = renderer->bookInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bookType, 1);
  EXPECT_EQ(info->disableFunctions, 3u);

  auto index = renderer->indexList();
  ASSERT_TRUE(index);
  ASSERT_EQ(index->size(), 2u);
  EXPECT_EQ((*index)[0].title, QStringLiteral("One"));
  EXPECT_EQ((*index)[1].offsetVal, setOffset(standin::Engine::kFlowIds[1], 150));
  // Cached until the next layout call.
  engine.sent.clear();
  // The second call is answered from the copy kept by the first one and sends no command.
  EXPECT_EQ(renderer->indexList()->size(), 2u);
  EXPECT_TRUE(engine.sent.empty());
  // Layout drops the kept index because the entries depend on the paging; the next call has to ask
  // the engine again.
  layOut();
  engine.sent.clear();
  EXPECT_EQ(renderer->indexList()->size(), 2u);
  EXPECT_FALSE(engine.sent.empty());
  EXPECT_TRUE(recorder.errors.empty());

  auto top = renderer->getTopPageMeta();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->curStartOffset, setOffset(standin::Engine::kFlowIds[0], 0));
}

TEST_F(FacadeTest, PageQueriesAnswerFromTheRecordOnceKnown) {
  open();
  layOut();
  countFreely(10);
  recorder = Recorder{};
  int32_t nombre = renderer->isNombreAtPageIndex(3);
  // The count left this field at -1. The first query reads the page's meta and stores it in the
  // record, so the second one needs no command.
  EXPECT_NE(nombre, -1);
  engine.sent.clear();
  EXPECT_EQ(renderer->isNombreAtPageIndex(3), nombre);
  EXPECT_TRUE(engine.sent.empty());
  // Past the last page the answer is 0, not the -1 that stands for unknown.
  EXPECT_EQ(renderer->isNombreAtPageIndex(10), 0);
  auto markers = renderer->getMarkerInfo(2);
  ASSERT_TRUE(markers);
  // An empty list means the page is known and has no markers; nullopt, as for page 10 below, means
  // there is no such page.
  EXPECT_TRUE(markers->empty());
  EXPECT_EQ(renderer->getMarkerInfo(10), std::nullopt);
  EXPECT_TRUE(recorder.errors.empty());

  // The page is checked before the context. A page out of range just answers false, while a good
  // page without a context is reported as an error as well.
  EXPECT_FALSE(renderer->renderAtPageIndex(10, nullptr));
  EXPECT_TRUE(recorder.errors.empty());
  EXPECT_FALSE(renderer->renderAtPageIndex(0, nullptr));
  EXPECT_EQ(recorder.errors, std::vector<qint64>{XDRendererNoContext});
}

TEST_F(FacadeTest, RenderingDrawsThePageAndReadsItsMetaIntoTheRecord) {
  open();
  layOut();
  countFreely(10);
  platform::BitmapContext first(30, 40), second(30, 40);
  ASSERT_TRUE(renderer->renderAtPageIndex(0, &first));
  ASSERT_TRUE(renderer->renderAtPageIndex(1, &second));
  EXPECT_TRUE(recorder.errors.empty());
  // Drawing a page also reads its meta, so the field the count left at -1 is now set.
  EXPECT_NE((*renderer->pageArry())[0]->isNombre, -1);
  uint32_t colour = first.pixelRGBA(0, 0);
  EXPECT_EQ(colour & 0xFF, 0xFFu);  // opaque, whatever the unused byte held
  // The corner opposite the first pixel has the same colour, so the image covers the whole 30 by
  // 40 area.
  EXPECT_EQ(first.pixelRGBA(29, 39), colour);
  EXPECT_NE(second.pixelRGBA(0, 0), colour);
}

// The renderer the text reader gets, over a contents reader of a book file.
class BookRendererTest : public FacadeTest {
 protected:
  // The order matters: the configuration folder is moved to the temporary one before anything
  // looks for the margin file, so the user's own settings are neither read nor overwritten. The
  // maker is installed last, and rendererWithReader needs it.
  void SetUp() override {
    FacadeTest::SetUp();
    ASSERT_TRUE(folder.isValid());
    previousConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    QFile book(folder.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(book.open(QIODevice::WriteOnly));
    book.write("text");
    book.close();
    reader = Reader::readerWithPath(book.fileName(), folder.path(), false);
    ASSERT_NE(reader, nullptr);
    XmdfBookRenderer::installRendererMaker();
  }
  void TearDown() override {
    // The book owns a facade and its engine objects, so it has to go before the base class checks
    // that none are left.
    book.reset();
    // The maker is shared by the whole process; clearing it keeps this renderer out of other
    // tests.
    XmdfRenderer::setRendererMaker({});
    qputenv("XDG_CONFIG_HOME", previousConfig);
    FacadeTest::TearDown();
  }
  void writeMargin(const QVariant& margin) {
    // The folder for the file need not exist yet in the fresh configuration folder, and writing
    // the file would then fail.
    QDir().mkpath(QFileInfo(XDCustomMargin::filePath()).path());
    QVariantMap file{{QStringLiteral("xmdfBlank"), margin}, {QStringLiteral("dotbookBlank"), margin}};
    ASSERT_TRUE(platform::PropertyList::writeFile(file, XDCustomMargin::filePath(), platform::PropertyList::Format::XML));
  }
  // The cast is not checked. It holds because SetUp installs the maker for this class, and it
  // needs a book that has been made.
  XmdfBookRenderer& concrete() { return static_cast<XmdfBookRenderer&>(*book); }

  QTemporaryDir folder;
  QByteArray previousConfig;
  std::shared_ptr<Reader> reader;
  std::shared_ptr<XmdfRenderer> book;
};

TEST_F(BookRendererTest, LayoutReadsTheMarginFileAndCounts) {
  book = XmdfRenderer::rendererWithReader(reader, &error);
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(error.isNull());
  // The shared file reader holds the contents reader only while the book is being opened; nothing
  // stays in it afterwards.
  EXPECT_EQ(XDFileReader::getInstance().reader(), nullptr);
  EXPECT_EQ(engine.open.path, folder.filePath(QStringLiteral("a.txt")).toStdU16String());
  book->setDelegate(&recorder);

  // No margin file: zero margins, the pages counted.
  EXPECT_TRUE(book->pageSize({30, 40}, 1.0, 0, 0, 7));
  EXPECT_EQ(concrete().loadingState(), 2);
  ASSERT_TRUE(zktest::waitForPageCount(recorder.finished));
  EXPECT_EQ(concrete().loadingState(), 0);
  EXPECT_EQ(recorder.finished, std::vector<qint64>{qint64(engine.pages.size())});
  EXPECT_EQ(concrete().maxPage(), qint64(engine.pages.size()));
  EXPECT_EQ(recorder.progress.front(), 0);
  EXPECT_EQ(concrete().pageSize(), (platform::Size{30, 40}));

  // A margin the binding refuses shows that the file was read.
  XDCustomMargin margin;
  // The binding takes no margin of 601. Zero margins passed with the same page size just before,
  // so the failure can only come from the value in the file.
  margin.left = 601;
  writeMargin(margin.dictionary());
  EXPECT_FALSE(book->pageSize({30, 40}, 1.0, 0, 0, 0));
  EXPECT_EQ(book->lastError().code(), kXswBadArgument);
  margin.left = 20;
  writeMargin(margin.dictionary());
  // The file is read again at each layout, so the corrected margin is used by the same renderer.
  EXPECT_TRUE(book->pageSize({30, 40}, 1.0, 0, 0, 0));

  // The rate is cut to 16 bits: 65537 is 65536 + 1 and arrives as 1. The call still answers true.
  EXPECT_TRUE(book->setCharPitchRate(65537));
  EXPECT_EQ(concrete().facade().charPitchRate(), 1);
  EXPECT_EQ(concrete().getViewSize(), (platform::Size{}));
  EXPECT_EQ(concrete().searchText(QStringLiteral("x"), 0), -1);
}

TEST_F(BookRendererTest, ABookThatDoesNotOpenStillGivesARenderer) {
  engine.failCommand(17, -5);
  book = XmdfRenderer::rendererWithReader(reader, &error);
  ASSERT_NE(book, nullptr);
  // The renderer comes back together with the error, so callers must look at the error and not
  // only for null.
  EXPECT_EQ(error.code(), XDRendererOpenFailed);
  EXPECT_EQ(book->lastError().code(), XDRendererOpenFailed);
  EXPECT_EQ(XDFileReader::getInstance().reader(), nullptr);
  book->setDelegate(&recorder);
  EXPECT_FALSE(book->pageSize({30, 40}, 1.0, 0, 0, 0));
  EXPECT_EQ(book->bookInfo(), nullptr);
  EXPECT_EQ(book->zknwrap_movePage(0, 1, 0, 0), -9);
  pump();
  EXPECT_TRUE(recorder.finished.empty());
}

TEST_F(BookRendererTest, ReleasingTheRendererWithACountPendingCallsNoDelegate) {
  book = XmdfRenderer::rendererWithReader(reader, &error);
  book->setDelegate(&recorder);
  EXPECT_TRUE(book->pageSize({30, 40}, 1.0, 0, 0, 0));
  // The count has been started but the event loop has not run since, so its first slice is still
  // pending. Destroying the renderer has to cancel it, or the pump would run it on a dead object.
  book.reset();
  pump();
  EXPECT_TRUE(recorder.finished.empty());
  // Even the opening progress of 0 is reported from the event loop, so nothing at all has reached
  // the delegate.
  EXPECT_TRUE(recorder.progress.empty());
}

// The second argument of movePage picks the move: 1 goes to the first page, 2 one page on and 3
// one page back. All page calls go through the interface, without a cast to the concrete class.
TEST_F(BookRendererTest, PagesMoveOnAndBackThroughTheInterfaceOnly) {
  book = XmdfRenderer::rendererWithReader(reader, &error);
  book->setDelegate(&recorder);
  ASSERT_TRUE(book->pageSize({30, 40}, 1.0, 0, 0, 0));
  ASSERT_TRUE(zktest::waitForPageCount(recorder.finished));
  ASSERT_EQ(recorder.finished.size(), 1u);

  auto copy = [&] {
    qint64 size = book->zknwrap_getSinglePageImageSize();
    // The size is negative when there is no image. Without the limit at 0 it would turn into a
    // huge length in the cast to size_t.
    std::vector<uint8_t> bytes(size_t(std::max<qint64>(size, 0)));
    EXPECT_EQ(book->zknwrap_getSinglePageImage(bytes.data(), size), 0);
    return bytes;
  };
  auto writePng = [&](const std::vector<uint8_t>& bytes, const char* name) {
    platform::Image image = platform::Image::fromRGBA(bytes.data(), int64_t(bytes.size()), 30, 40, 30 * 4, false);
    EXPECT_TRUE(image.writePNG(folder.filePath(QString::fromLatin1(name))));
  };
  ASSERT_GE(book->zknwrap_movePage(0, 1, 0, 0), 0);
  std::vector<uint8_t> first = copy();
  ASSERT_EQ(first.size(), 30u * 40 * 4);
  writePng(first, "first.png");
  for (int i = 0; i < 3; ++i) ASSERT_GE(book->zknwrap_movePage(0, 2, 0, 0), 0);
  std::vector<uint8_t> fourth = copy();
  writePng(fourth, "fourth.png");
  EXPECT_NE(fourth, first);
  // Three steps on from the first page; the printed number starts at 1, so this is 4.
  EXPECT_EQ(book->zknwrap_getSingleNombre(), 4);
  for (int i = 0; i < 3; ++i) ASSERT_GE(book->zknwrap_movePage(0, 3, 0, 0), 0);
  // Going back the same three steps gives the same bytes, so showing a page again does not depend
  // on the way to it.
  EXPECT_EQ(copy(), first);
  EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("fourth.png"))));
  EXPECT_TRUE(recorder.errors.empty());
  EXPECT_TRUE(book->lastError().isNull());
}

}  // namespace

namespace {

// Markers made and deleted through the facade on a flat book of ten
// pages (page i holds offsets 100 i .. 100 i + 99; y names page start + y).
TEST_F(FacadeTest, ADeleteRefreshesThePagesThatShowedTheMarker) {
  open();
  layOut();
  countFreely(10);
  // Page and y give offsets here: this marker covers 450 to 499, the next one 500 to 599 and the
  // third 600 to 650. They touch without sharing an offset, which the binding accepts.
  ASSERT_TRUE(renderer->setMarker(4, {0, 50}, {0, 99}));
  ASSERT_TRUE(renderer->setMarker(5, {0, 0}, {0, 99}));  // touches it
  ASSERT_TRUE(renderer->setMarker(6, {0, 0}, {0, 50}));
  // Refused by the binding (it overlaps), which is no failure of the call.
  EXPECT_TRUE(renderer->setMarker(6, {0, 40}, {0, 60}));
  // Reads each page's markers into the page table. The helper below looks only at these copies, so
  // pages must be read before they can show a marker.
  for (int32_t p = 2; p <= 8; ++p) ASSERT_TRUE(renderer->getMarkerInfo(p));
  auto listed = [&](int32_t p) { return (*renderer->pageArry())[size_t(p)]->markerInfoArray.size(); };
  EXPECT_EQ(listed(4), 1u);
  // Still one marker on page 6, so the overlapping span of 640 to 660 was not added.
  EXPECT_EQ(listed(6), 1u);
  EXPECT_EQ(listed(5), 1u);
  // 710 to 720 lies away from all three markers and gives 0x01. The next span, 440 to 460, runs
  // into the marker that starts at 450 and gives 0x04.
  EXPECT_EQ(renderer->checkArroundMarker(7, {0, 10}, {0, 20}), 0x01);
  EXPECT_EQ(renderer->checkArroundMarker(4, {0, 40}, {0, 60}), 0x04);

  // The middle one grabbed and joined with both: one marker over pages 4 to 6.
  EXPECT_FALSE(renderer->checkMarkerEndEdit(7, {0, 10}));
  // Offset 510 lies in the middle marker, which is then held for editing. The join with 3 takes in
  // its neighbours on both sides, and the result covers 450 to 650.
  ASSERT_TRUE(renderer->checkMarkerStartEdit(5, {0, 10}));
  ASSERT_TRUE(renderer->checkMarkerEndEdit(5, {0, 10}));
  ASSERT_TRUE(renderer->connectEditMarker(5, {0, 10}, 3));
  // The copies in the table still show three markers, so the pages are read again after the join.
  for (int32_t p = 4; p <= 6; ++p) ASSERT_TRUE(renderer->getMarkerInfo(p));
  ASSERT_EQ(listed(5), 1u);
  ASSERT_TRUE(renderer->markerEditEnd());
  // Stale copies beyond the pages next to it: the walk must stop before them.
  const XDMarkerInfo marker = (*renderer->pageArry())[5]->markerInfoArray[0];
  (*renderer->pageArry())[2]->markerInfoArray.push_back(marker);
  (*renderer->pageArry())[8]->markerInfoArray.push_back(marker);

  // The refresh starts at page 5 and walks both ways as long as the copies show the marker. Pages
  // 3 and 7 do not have it, so the walk ends there and the copies put on pages 2 and 8 remain.
  ASSERT_TRUE(renderer->deleteMarker(5, {0, 10}));
  EXPECT_EQ(listed(4), 0u);
  EXPECT_EQ(listed(5), 0u);
  EXPECT_EQ(listed(6), 0u);
  EXPECT_EQ(listed(2), 1u);
  EXPECT_EQ(listed(8), 1u);
  EXPECT_TRUE(recorder.errors.empty());
  // There is no page 20 in the table, so the call fails before it looks for a marker.
  EXPECT_FALSE(renderer->deleteMarker(20, {0, 10}));
}

}  // namespace

namespace {

TEST_F(FacadeTest, AMarkerListComesBackWithItsKeys) {
  open();
  layOut();
  countFreely(10);
  // No markers at all gives nullopt, not an empty list.
  EXPECT_EQ(renderer->getMarkerList(), std::nullopt);
  std::vector<XDMarkerInfo> markers(15);
  for (size_t i = 0; i < markers.size(); ++i) {
    markers[i].UniqueKey = i + 1;
    // The flow here is its index in the book, 0, and not the id 0x11 that page positions carry.
    markers[i].StartPos = setOffset(0, 100 * i);
    markers[i].EndPos = setOffset(0, 100 * i + 20);
    markers[i].Color = -int64_t(i);
    // The lengths run from 10 to 28010 characters, so the records differ widely in size and the
    // later ones are far longer than the part that comes back.
    markers[i].Comment = QString(int(10 + i * 2000), QChar(u'c'));
    markers[i].InputDate = QStringLiteral("2024/05/06 07:08:09");
  }
  // Nine decimal digits, one more than the eight to which short keys are padded, so the key must
  // not be cut to that width.
  markers[14].UniqueKey = 123456789;
  ASSERT_TRUE(renderer->setMarkerList(markers));
  const auto listed = renderer->getMarkerList();
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), markers.size());
  for (size_t i = 0; i < markers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*listed)[i].UniqueKey, markers[i].UniqueKey);
    EXPECT_EQ((*listed)[i].StartPos, markers[i].StartPos);
    EXPECT_EQ((*listed)[i].EndPos, markers[i].EndPos);
    EXPECT_EQ((*listed)[i].Color, markers[i].Color);
    // The list gives back at most the first 30 characters of a comment.
    EXPECT_EQ((*listed)[i].Comment, markers[i].Comment.left(30));
    EXPECT_EQ((*listed)[i].InputDate, markers[i].InputDate);
  }
  // Setting a list replaces the one before it, so an empty list removes all markers.
  ASSERT_TRUE(renderer->setMarkerList({}));
  EXPECT_EQ(renderer->getMarkerList(), std::nullopt);
  EXPECT_TRUE(recorder.errors.empty());
}

}  // namespace

namespace {

// Positions of the stand-in's flow 0 (id 0x11).
constexpr uint64_t kFlow0 = 0x11;

TEST_F(FacadeTest, MarkersArePlacedByTheirStart) {
  open();
  layOut();
  countFreely(10);
  std::vector<XDMarkerInfo> markers(2);
  markers[0].UniqueKey = 7;
  markers[0].StartPos = setOffset(0, 450);
  markers[0].EndPos = setOffset(0, 460);
  markers[1].UniqueKey = 8;
  markers[1].StartPos = setOffset(0, 20);
  markers[1].EndPos = setOffset(0, 30);
  ASSERT_TRUE(renderer->setMarkerList(markers));
  const auto listed = renderer->getMarkerList();
  ASSERT_TRUE(listed && listed->size() == 2u);
  // The markers went in with 450 before 20 and come back in the order of their starts. The place
  // given back carries the flow's id 0x11, while StartPos keeps the index 0.
  EXPECT_EQ((*listed)[0].offsetVal, setOffset(kFlow0, 20));
  EXPECT_EQ((*listed)[1].offsetVal, setOffset(kFlow0, 450));
  // The page comes from the page table's answer for the start's position.
  EXPECT_EQ(renderer->pageIndexAtMarker(markers[0]),
            renderer->pageIndexAtCharactorIndex(int64_t(setOffset(kFlow0, 450))));
  // A flow the book does not have: no place, and nothing reported.
  XDMarkerInfo nowhere = markers[0];
  // No flow has index 9. The lookup answers -1 quietly and does not raise an error.
  nowhere.StartPos = setOffset(9, 0);
  EXPECT_EQ(renderer->pageIndexAtMarker(nowhere), -1);
  EXPECT_TRUE(recorder.errors.empty());

  // The tap counts the markers under the point (page 4 starts at 400).
  EXPECT_EQ(renderer->tapToPageMarker(4, {0, 55}), 1u);
  EXPECT_EQ(renderer->tapToPageMarker(4, {0, 70}), 0u);
}

TEST_F(FacadeTest, ARecordIsFilledFromAMarkerOnlyWhenThereIsOne) {
  auto record = std::make_unique<_MarkerInfo>();
  // The pattern makes every byte written visible. It also leaves no zeros in the record, so each
  // text below ends correctly only if its terminator was really written.
  std::memset(static_cast<void*>(record.get()), 0x5a, sizeof *record);
  const auto untouched = std::make_unique<_MarkerInfo>(*record);
  // A missing marker also answers 0, so the result does not tell whether the record was filled.
  EXPECT_EQ(XDRenderer::createMarkerInfoForMarkInfo(record.get(), nullptr), 0);
  EXPECT_EQ(std::memcmp(record.get(), untouched.get(), sizeof *record), 0);
  XDMarkerInfo m;
  m.UniqueKey = 7;
  m.StartPos = setOffset(1, 2);
  m.InputDate = QString(30, QChar(u'd'));
  EXPECT_EQ(XDRenderer::createMarkerInfoForMarkInfo(record.get(), &m), 0);
  EXPECT_EQ(std::u32string(record->UniqueKey), U"00000007");
  EXPECT_EQ(std::u32string(record->StartPos), U"000000010000000200000000FFFFFFFF");
  // The 30 characters do not fit. The date is cut to leave room for the terminator, one character
  // less than the field.
  EXPECT_EQ(std::u32string(record->InputDate).size(), _MarkerInfo::kDateChars - 1);
}

}  // namespace

namespace {

TEST_F(FacadeTest, AJoinWithCorrectionsRefreshesThePagesItReached) {
  open();
  layOut();
  countFreely(10);
  // Gives the low half of the first marker's end as the page table has it, which may be out of
  // date, or 0 if the page lists none. That difference is what this test looks at.
  auto endOnPage = [&](int32_t p) {
    const auto& markers = (*renderer->pageArry())[size_t(p)]->markerInfoArray;
    return markers.empty() ? uint64_t(0) : markers[0].EndPos & 0xffffffffu;
  };
  // Without corrections the page before keeps its old copy.
  ASSERT_TRUE(renderer->setMarker(7, {0, 50}, {0, 99}));
  for (int32_t p = 6; p <= 8; ++p) ASSERT_TRUE(renderer->getMarkerInfo(p));
  // The new span 800 to 830 is joined to the marker at 750 to 799. Only page 8 is refreshed, so
  // page 7 still shows the old end, 799.
  ASSERT_TRUE(renderer->connectMarker(8, {0, 0}, {0, 30}, 1));
  EXPECT_EQ(endOnPage(7), 799u);
  EXPECT_EQ(endOnPage(8), 830u);

  ASSERT_TRUE(renderer->setMarker(4, {0, 50}, {0, 99}));
  for (int32_t p = 3; p <= 6; ++p) ASSERT_TRUE(renderer->getMarkerInfo(p));
  // With the last correction set, the page before is refreshed too. The marker from 450 now ends
  // at 530, and both pages say so.
  ASSERT_TRUE(renderer->connectMarker(5, {0, 0}, {0, 30}, 0, 0, 1));
  EXPECT_EQ(endOnPage(4), 530u);
  EXPECT_EQ(endOnPage(5), 530u);
  // Page 3 was read before the join and the marker starts only on page 4, so nothing may appear
  // here.
  EXPECT_TRUE((*renderer->pageArry())[3]->markerInfoArray.empty());

  // Type 3 on the first page reaches no page before it.
  EXPECT_TRUE(renderer->connectMarker(0, {0, 10}, {0, 20}, 0, 0, 3));
  EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(FacadeTest, CorrectionsSnapTheMarkerToThePageStart) {
  open();
  layOut();
  countFreely(10);
  // The start correction moves the start to the beginning of page 2, offset 200, and the first
  // point given becomes the end. The span 230 to 240 is thus stored as 200 to 230.
  ASSERT_TRUE(renderer->setMarker(2, {0, 30}, {0, 40}, 1, 0));
  ASSERT_TRUE(renderer->getMarkerInfo(2));
  const auto& markers = (*renderer->pageArry())[2]->markerInfoArray;
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].StartPos & 0xffffffffu, 200u);
  EXPECT_EQ(markers[0].EndPos & 0xffffffffu, 230u);
  // Only the corrected check reaches back to the marker just made.
  EXPECT_EQ(renderer->checkArroundMarker(2, {0, 50}, {0, 60}), 0x01);
  // Without the correction, 250 to 260 is clear of the marker. With it the span reaches back to
  // the page's start and meets the marker at 200 to 230.
  EXPECT_EQ(renderer->checkArroundMarker(2, {0, 50}, {0, 60}, 1, 0), 0x06);

  // An edited end dragged with the end correction goes to the page's end.
  ASSERT_TRUE(renderer->setMarker(3, {0, 10}, {0, 20}));
  ASSERT_TRUE(renderer->checkMarkerEndEdit(3, {0, 20}));
  // A value the call never gives here, so the check below shows that the call wrote the result.
  uint16_t connect = 0xffff;
  // The end held at 320 is dragged to 340, and the end correction then takes it to the last offset
  // of the page, 399. The start stays at 310.
  ASSERT_TRUE(renderer->editMarker(3, {0, 40}, 0, 1, &connect));
  EXPECT_EQ(connect, 0x01);
  ASSERT_TRUE(renderer->markerEditEnd());
  // The table's copy dates from before the edit, so the page is read again before the markers are
  // looked at.
  ASSERT_TRUE(renderer->getMarkerInfo(3));
  const auto& edited = (*renderer->pageArry())[3]->markerInfoArray;
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0].StartPos & 0xffffffffu, 310u);
  EXPECT_EQ(edited[0].EndPos & 0xffffffffu, 399u);
  EXPECT_TRUE(recorder.errors.empty());
}

}  // namespace

namespace {

// Builds a text of dots with "word" at each given place. Four characters replace four, so offsets
// stay as they are; each place must leave room for four characters, or the text would grow.
std::u16string dotted(size_t length, std::initializer_list<size_t> words) {
  std::u16string text(length, u'.');
  for (size_t at : words) text.replace(at, 4, u"word");
  return text;
}

TEST_F(FacadeTest, SearchHitsComeWithTheirTextsAndRectanglesOnEveryPage) {
  open();
  layOut();
  // The second hit runs from page 1 (100..199) into page 2.
  engine.makeFlatBook(4);
  // The text has one character for each of the 400 offsets of the four pages, so a place in the
  // text is also its offset. The hit at 198 covers 198 to 201 and crosses the page border at 200.
  // Paging mode is still on here, which the search needs.
  engine.flowTexts = {{0, dotted(400, {150, 198})}};
  const auto first = renderer->getSearchResultStart(0, QStringLiteral("word"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->hitCharIndex, setOffset(kFlow0, 150));
  // The end is the last character of the hit, not the one after it: 150 + 4 - 1.
  EXPECT_EQ(first->hitEndCharIndex, setOffset(kFlow0, 153));
  EXPECT_EQ(first->hitString, QStringLiteral("word"));
  // 150 characters stand before the hit, but the text before it is limited to 64.
  EXPECT_EQ(first->hitBeforeString, QString(64, u'.'));
  EXPECT_EQ(first->hitAfterString.left(4), QStringLiteral("...."));
  const auto second = renderer->getSearchResultNext();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->hitCharIndex, setOffset(kFlow0, 198));
  EXPECT_EQ(renderer->getSearchResultNext(), nullptr);

  // The search does not start outside paging mode.
  countFreely(4);
  EXPECT_EQ(renderer->getSearchResultStart(0, QStringLiteral("word")), nullptr);

  // A hit on no page gives the empty object, not nil.
  XDSearchResult nowhere = *second;
  // No page holds flow 9. Callers get an object without rectangles and needn't check for null in
  // this case.
  nowhere.hitCharIndex = nowhere.hitEndCharIndex = setOffset(9, 0);
  const auto none = renderer->getSearchCharRectangle(nowhere);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->RectCount, 0u);
  renderer->getSearchResultEnd();
  EXPECT_TRUE(recorder.errors.empty());
}

TEST(FacadeRects, AppendingKeepsThePageOfEveryRectangle) {
  XDXmdfSelectCharRect target;
  // The first append has to drop this entry; otherwise every page number would stand one place
  // behind its rectangle.
  target.mPageIndexList = {9};  // stale: the target has no rectangles yet
  XDSelectCharResult page3, page4;
  page3.Frame = {platform::Rect(1, 2, 3, 4), platform::Rect(5, 6, 7, 8)};
  page3.RectCount = 2;
  page4.Frame = {platform::Rect(9, 10, 11, 12)};
  page4.RectCount = 1;
  // Moves the rectangles out of the source, which is left empty, and adds the page number once per
  // rectangle. Frame and mPageIndexList therefore keep the same length, and entry i of one belongs
  // to entry i of the other.
  XDRenderer::AppendingSelectCharRect(target, page3, 3);
  XDRenderer::AppendingSelectCharRect(target, page4, 4);
  EXPECT_EQ(target.RectCount, 3u);
  EXPECT_EQ(target.mPageIndexList, (std::vector<int32_t>{3, 3, 4}));
  ASSERT_EQ(target.Frame.size(), 3u);
  EXPECT_EQ(target.Frame[2].origin.x, 9);
  EXPECT_TRUE(page3.Frame.empty());
  EXPECT_EQ(page4.RectCount, 0u);
}

TEST_F(FacadeTest, TapsFindLinksAndPictures) {
  open();
  // A larger page than usual, so that the areas at 20, 60 and 100 all lie on it.
  layOut({200, 200});
  countFreely(4);
  engine.links = {{20, 20, 4, 4, 1, u"https://example.org/", 0, {}},
                  {60, 60, 4, 4, 2, u"", 3, {}},
                  {100, 100, 4, 4, 3, u"", 0, {7, 8, 9}}};
  const auto web = renderer->tapToPage(0, {21, 21});
  ASSERT_TRUE(web);
  EXPECT_EQ(web->type, 1);
  // A web link leads to no page of the book, so the page index is -1.
  EXPECT_EQ(web->index, -1);
  EXPECT_EQ(web->url, QStringLiteral("https://example.org/"));
  const auto jump = renderer->tapToPage(0, {61, 61});
  ASSERT_TRUE(jump);
  EXPECT_EQ(jump->type, 2);
  // The second link leads to page 3, which starts at offset 300 in the flat book. The index is
  // then looked up in the page table from that position.
  EXPECT_EQ(jump->offsetVal, setOffset(kFlow0, 300));
  EXPECT_EQ(jump->index, renderer->pageIndexAtCharactorIndex(int64_t(setOffset(kFlow0, 300))));
  const auto picture = renderer->tapToPage(0, {101, 101});
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->type, 3);
  EXPECT_EQ(picture->imageSize, 3u);
  // The length is given because image data may hold zeros and must not be taken as a C string.
  EXPECT_EQ(picture->imageData, QByteArray("\x07\x08\x09", 3));
  // The size of the picture just tapped stays with the renderer and can be asked for afterwards.
  EXPECT_EQ(renderer->imageFileSize(), 3u);
  EXPECT_EQ(renderer->tapToPage(0, {180, 180}), nullptr);
  EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(FacadeTest, SelectionsGiveRectanglesAndTextOrNil) {
  open();
  layOut();
  countFreely(4);
  const auto drag = renderer->getSelectCharRectangle(1, {0, 5}, {0, 30});
  ASSERT_TRUE(drag);
  EXPECT_GT(drag->RectCount, 0u);
  // The rectangles of the first call are the input of the second, which finds the text under them.
  const auto text = renderer->getSelectChar(1, drag->Frame);
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->isEmpty());
  // Without rectangles there is no selection, and the answer is nullopt instead of an empty text.
  EXPECT_EQ(renderer->getSelectChar(1, {}), std::nullopt);
  EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(FacadeTest, WithoutABookSelectionSearchAndTapsCallNothing) {
  engine.failCommand(17, -5);
  open();
  engine.sent.clear();
  EXPECT_EQ(renderer->getSelectCharRectangle(0, {0, 0}, {1, 1}), nullptr);
  EXPECT_EQ(renderer->getSelectChar(0, {platform::Rect(0, 0, 1, 1)}), std::nullopt);
  EXPECT_EQ(renderer->getSearchResultStart(0, QStringLiteral("a")), nullptr);
  EXPECT_EQ(renderer->getSearchResultNext(), nullptr);
  renderer->getSearchResultEnd();
  EXPECT_EQ(renderer->tapToPage(0, {1, 1}), nullptr);
  EXPECT_EQ(renderer->getLinkInfo(0, {1, 1}), std::nullopt);
  qint64 code = 0;
  EXPECT_EQ(renderer->zknwrap_getLinkInfo_Mac({1, 1}, 1, &code), nullptr);
  // The code is set to -9 even though there is no book, so callers that look only at the code
  // still see the failure.
  EXPECT_EQ(code, -9);
  EXPECT_EQ(renderer->zknwrap_getSelectRectangleInfo_Mac({1, 1}, {2, 2}, 1, &code), std::nullopt);
  EXPECT_EQ(code, -9);
  // Starts at a value other than 0 to show that the refused call clears the flags and does not
  // leave what the caller had.
  quint16 flags = 7;
  EXPECT_EQ(renderer->zknwrap_makeMarkerUseLatestSelectRectangle(&flags), -9);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(renderer->zknwrap_getStringUseLatestSelectRectangle(), QString());
  EXPECT_EQ(renderer->zknwrap_powerOnMarkerUseLatestSelectRectangle(0), -9);
  EXPECT_TRUE(engine.sent.empty());
}

TEST_F(FacadeTest, ViewCoordinateCallsPassTheEntryResultOn) {
  open();
  layOut();
  qint64 code = 0;
  // No page is shown yet: every point lies on no slot.
  EXPECT_EQ(renderer->zknwrap_getLinkInfo_Mac({5, 5}, 1, &code), nullptr);
  // The book is open here, so the -4 comes from the entry itself and not from the facade's own
  // check, which would give -9. The selection below passes its own code, -2, on in the same way.
  EXPECT_EQ(code, -4);
  EXPECT_EQ(renderer->zknwrap_getSelectRectangleInfo_Mac({5, 5}, {6, 6}, 0, &code), std::nullopt);
  EXPECT_EQ(code, -2);
}

}  // namespace
