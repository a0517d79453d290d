// A database-backed book whose first view is a text view, on the real
// engine and host: the book's root database names the view's directory and
// the flow's version, the view's "bvmrf.bvf" in that directory is the one
// markup flow the book shows, and a version the container layer does not
// know refuses the book.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "renderer/host/DrawObserver.h"
#include "tests/engine/support/SqliteBytes.h"
#include "tests/renderer/MemoryBookReader.h"
#include "tests/renderer/support/RealEngineFixture.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

struct Collector : HostDrawObserver {
  std::u32string drawn;
  HostDrawObserver* before = nullptr;
  Collector() { before = xsw_set_draw_observer(this); }
  ~Collector() override { xsw_set_draw_observer(before); }
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;
  void drewChar(const HostDrawnChar& c) override { drawn.push_back(char32_t(c.code)); }
};

struct Counted : RendererDelegate {
  int finished = 0;
  void progressPageCount(qint64) override {}
  void FinishPageCount(qint64) override { ++finished; }
};

bvfwriter::Bytes bytes(const std::string& s) { return bvfwriter::Bytes(s.begin(), s.end()); }

class DatabaseTextTest : public realpages::RealEngineFixture<> {
 protected:
  // A database book with one text view of the given directory and version,
  // and members beside it; the page's characters, or nothing when the book
  // does not open.
  std::u32string firstPage(const std::string& directory, const std::string& version,
                           const std::vector<bvfwriter::Member>& members) {
    std::string error;
    const std::string root = zktest::sqlite_bytes(
        "create table tbl_viewID(view_id integer, type integer, dir text, a integer, b integer, c integer,"
        " direction integer, label text, weight integer, version text);"
        "create table tbl_contentlist(content_list_id integer, b integer, title text, page text, e integer);"
        "insert into tbl_viewID values(1, 0, '" + directory + "', 0, 0, 0, 0, 'L', 0, '" + version + "');",
        &error);
    EXPECT_TRUE(error.empty()) << error;
    bvfwriter::Container c = bvfwriter::SampleBook(230);
    c.kind = "KVFA";
    c.record.format_id = "kvf:1.00";
    c.members.resize(1);  // the profile
    c.members.push_back({"kjroot.db", bytes(root), "", 0, {}});
    c.members.insert(c.members.end(), members.begin(), members.end());
    std::shared_ptr<Reader> reader = std::make_shared<realpages::MemoryBookReader>(
        folder.filePath(QStringLiteral("shelf.zknx")), bvfwriter::WriteContainer(c));
    XDFileReader::getInstance().setReader(reader);
    platform::Error e;
    renderer = XmdfRenderer::rendererWithReader(reader, &e);
    if (!renderer) return {};
    renderer->setDelegate(&counted);
    if (!renderer->pageSize({600.0, 800.0}, 1.0, 1, 0, 0)) return {};
    for (int i = 0; i < 20 && counted.finished == 0; ++i) QCoreApplication::processEvents();
    Collector collector;
    std::vector<uint8_t> rgba(size_t(600) * 800 * 4);
    if (renderer->zknwrap_movePage(0, 1, 0, 0) < 0) return {};
    if (renderer->zknwrap_getSinglePageImage(rgba.data(), qint64(rgba.size())) != 0) return {};
    return collector.drawn;
  }
  static bvfwriter::Member flow(const std::string& name, const std::string& text) {
    const std::string markup = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body><p>" + text + "</p></body>\n";
    return {name, bytes(markup), "", 0, {}};
  }

  Counted counted;
};

TEST_F(DatabaseTextTest, TheTextViewsFlowIsTheBookShown) {
  // A flow member of the usual name beside it is not the view's.
  const std::u32string page =
      firstPage("text", "2.30", {flow("text/bvmrf.bvf", "Shelf of the view"), flow("flow0001.bvf", "Other")});
  EXPECT_NE(page.find(U"Shelf of the view"), std::u32string::npos);
  EXPECT_EQ(page.find(U"Other"), std::u32string::npos);
}

TEST_F(DatabaseTextTest, AViewFlowOfAnUnknownVersionOrOutsideTheBookIsRefused) {
  struct Case {
    const char* directory;
    const char* version;
  };
  const Case cases[] = {{"text", "9.99"}, {"text", "two"}, {"../text", "2.30"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " " + c.version);
    const std::string name = std::string(c.directory) + "/bvmrf.bvf";
    // Not even the flow of the usual name is shown in its place.
    EXPECT_TRUE(firstPage(c.directory, c.version, {flow(name, "Shelf"), flow("flow0001.bvf", "Other")}).empty());
    renderer.reset();
    XDFileReader::getInstance().setReader(nullptr);
    counted.finished = 0;
  }
}

}  // namespace
