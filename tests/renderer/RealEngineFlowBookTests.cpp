// A flow book in the project's BVF dialect, written by tools/bvfwriter,
// opened and shown through XmdfRenderer over the real engine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/TextSearch.h"
#include "renderer/binding/XswEntryPoints.h"
#include "renderer/binding/XswLinks.h"
#include "renderer/binding/XswMarkers.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/renderer/MemoryBookReader.h"
#include "tests/renderer/RealEnginePages.h"
#include "tests/renderer/support/RealEngineFixture.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "tools/plainbook/PlainBookWriter.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

using Recorder = realpages::Counted;

using RealFlowBook = realpages::RealEngineFixture<>;

// The flow book of tools/bvfwriter (profile and a markup flow with ruby and
// a link) opens behind a ".zknx" path, is laid out in vertical writing and
// shows its text on the first page; the page is written as a PNG.
TEST_F(RealFlowBook, TheWritersFlowBookOpensAndShowsItsFirstPage) {
  const QString path = folder.filePath(QStringLiteral("flow.zknx"));
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(bvfwriter::SampleBook(230));
  ASSERT_TRUE(bvfwriter::WriteFile(path.toStdString(), bytes));
  std::shared_ptr<Reader> reader = std::make_shared<realpages::MemoryBookReader>(path, bytes);
  XDFileReader::getInstance().setReader(reader);
  platform::Error error;
  renderer = XmdfRenderer::rendererWithReader(reader, &error);
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(error.isNull()) << error.code();
  Recorder recorder;
  renderer->setDelegate(&recorder);
  ASSERT_TRUE(renderer->pageSize({double(realpages::kWidth), double(realpages::kHeight)}, 1.0, 0, 0, 0))
      << renderer->lastError().code();
  for (int i = 0; i < 20 && recorder.finished.empty(); ++i) QCoreApplication::processEvents();
  ASSERT_GE(renderer->zknwrap_movePage(0, 1, 0, 0), 0);
  realpages::Page page;
  page.rgba.assign(size_t(realpages::kWidth) * realpages::kHeight * 4, 0);
  ASSERT_EQ(renderer->zknwrap_getSinglePageImage(page.rgba.data(), qint64(page.rgba.size())), 0);
  // Two columns from the right, one a paragraph: "The river… sea.", "The sea."
  const auto lines = page.lines(true);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_GT(realpages::Blob::around(lines[0]).x1, realpages::kWidth - 60) << "the text does not start at the right";
  EXPECT_GT(page.ink().pixels, 500u);
  const QString out = QDir(QStringLiteral(ZK_TEST_OUTPUT_DIR)).filePath(QStringLiteral("real-flow-book"));
  QDir().mkpath(out);
  EXPECT_TRUE(page.writePng(QDir(out).filePath(QStringLiteral("first.png"))));
}

// A book of two markup flows: the generated text in paragraphs, turn and
// turn about; the second flow's third paragraph holds a word the first flow
// does not have.
const char* const kSecondFlowWord = "\xE7\x94\xB0\xE6\x9C\x88";  // 田月
const char* const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>";

std::vector<std::string> twoFlows() {
  const std::string text = zktools::generate_plain_book(13, 80, 60).visible;
  std::vector<std::string> flows{kHead, kHead};
  size_t k = 0;
  for (size_t at = 0; at < text.size(); ++k) {
    size_t n = std::min<size_t>(120, text.size() - at);
    while (at + n < text.size() && (uint8_t(text[at + n]) & 0xC0) == 0x80) ++n;
    const std::string word = k == 5 ? kSecondFlowWord : "";
    flows[k % 2] += "<p>" + word + text.substr(at, n) + "</p>\n";
    at += n;
  }
  for (std::string& f : flows) f += "</body>\n";
  return flows;
}

bvfwriter::Bytes containerOf(const std::vector<std::string>& flows) {
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);  // the profile
  for (size_t f = 0; f < flows.size(); ++f) {
    const bvfwriter::Bytes flow(flows[f].begin(), flows[f].end());
    c.members.push_back({"flow000" + std::to_string(f + 1) + ".bvf", flow, "", 0, {}});
  }
  return bvfwriter::WriteContainer(c);
}

// Through the binding's entry points over the real engine: a hit in the
// second flow (identifier 2, index 1) has rectangles on its page, where the
// first flow's range at the same offsets has none; a marker key of the
// second flow turns into that flow's place; and a place of the second flow
// comes after any of the first.
TEST_F(RealFlowBook, PlacesMarkersAndHitsOfTheSecondFlowNameThatFlow) {
  const QString path = folder.filePath(QStringLiteral("flows.zknx"));
  const std::vector<std::string> flows = twoFlows();
  const bvfwriter::Bytes bytes = containerOf(flows);
  ASSERT_TRUE(bvfwriter::WriteFile(path.toStdString(), bytes));
  XDFileReader::getInstance().setReader(std::make_shared<realpages::MemoryBookReader>(path, bytes));
  const std::u32string wide = path.toStdU32String(), temp = folder.path().toStdU32String();
  XswHandle handle = xsw_open(wide.c_str(), wide.size(), temp.c_str(), 0, 0);
  XDFileReader::getInstance().setReader(nullptr);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(xsw_set_view_size(handle, 1, realpages::kHeight, realpages::kWidth), 0);
  ASSERT_GE(xsw_zknwrap_move_page(handle, 0, 1, 0, 0), 0);
  // On the second flow's first page, where the search begins.
  const uint32_t wordAt = uint32_t(flows[1].find(kSecondFlowWord));
  ASSERT_GE(xsw_zknwrap_move_page(handle, 0, 7, 0, uint64_t{2} << 32 | uint32_t(std::strlen(kHead) + 3)), 0);

  const std::u32string word = QString::fromUtf8(kSecondFlowWord).toStdU32String();
  ASSERT_EQ(xsw_start_search_text(handle, word.c_str(), word.size(), 2, 15), 0);
  _SearchTextResultInfo hit{};
  ASSERT_EQ(xsw_get_search_text_current_result(handle, &hit), 0);
  const auto start = zkbinding::parsePositionKey(hit.start, zkbinding::boundedLength(hit.start, 33));
  const auto end = zkbinding::parsePositionKey(hit.end, zkbinding::boundedLength(hit.end, 33));
  ASSERT_TRUE(start && end);
  EXPECT_EQ(start->flowIndex, 2u) << "the hit's key names its flow by identifier";
  EXPECT_EQ(start->offset, wordAt);
  ASSERT_GE(xsw_zknwrap_move_page(handle, 0, 7, 0, uint64_t{start->flowIndex} << 32 | start->offset), 0);
  uint64_t count = 0;
  ASSERT_EQ(xsw_get_search_text_rectangle(handle, &hit, 1, nullptr, &count), 0);
  EXPECT_GT(count, 0u) << "the hit has no rectangles on its page";
  for (uint32_t index : {0u, 1u}) {
    count = 0;
    ASSERT_EQ(xsw_get_range_rectangle(handle, 1, index, start->offset, end->offset, nullptr, &count), 0);
    EXPECT_EQ(count > 0, index == 1) << "flow index " << index;
  }
  EXPECT_EQ(xsw_end_search_text(handle), 0);

  // A marker key names the flow by its index: its place names the flow by
  // its identifier.
  _MarkerInfo marker{};
  const std::u32string key = zkbinding::formatMarkerKey({1, start->offset});
  std::copy(key.begin(), key.end(), marker.StartPos);
  std::copy(key.begin(), key.end(), marker.EndPos);
  char32_t place[_MarkerInfo::kPosChars] = {};
  ASSERT_EQ(xsw_get_marker_page_position(handle, &marker, place, _MarkerInfo::kPosChars), 0);
  const auto at = zkbinding::parsePositionKey(place, zkbinding::boundedLength(place, _MarkerInfo::kPosChars));
  ASSERT_TRUE(at);
  EXPECT_EQ(at->flowIndex, 2u);
  EXPECT_EQ(at->offset, start->offset);

  // The second flow's place near its start against the first flow's far
  // into it.
  const std::u32string second = zkbinding::formatPosition({2, start->offset, 0, -1});
  const std::u32string first = zkbinding::formatPosition({1, start->offset + 2000, 0, -1});
  int32_t order = 0;
  ASSERT_EQ(xsw_compare_positions(handle, second.c_str(), 32, first.c_str(), 32, &order), 0);
  EXPECT_EQ(order, 1);
  ASSERT_EQ(xsw_compare_positions(handle, first.c_str(), 32, second.c_str(), 32, &order), 0);
  EXPECT_EQ(order, -1);
  EXPECT_EQ(xsw_close(handle), 0);
}

}  // namespace
