// Package information: the spread table scan, the index list and its
// titles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderer/binding/PackageInfo.h"
#include "renderer/binding/SpreadTable.h"
#include "tests/renderer/support/OpenBook.h"

namespace {

using standin::engine;
using zkbinding::SpreadTable;

// Fills the table with values no parse should leave behind, 9 for the codes and 77 for the count,
// so a parser that forgets to reset either one is caught.
SpreadTable scan(std::string_view text) {
  SpreadTable table;
  table.codes.fill(9);
  table.spreadCount = 77;
  zkbinding::parseSpreadTable(table, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return table;
}

// The codes are 0 for no spread property, 1 for center, 2 for left and 3 for right; center wins
// when left is named too. A tag without its closing bracket is not counted, and a property named
// after the bracket does not belong to the item.
TEST(PackageInfoSpreads, ScanReadsOneCodePerItemref) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<uint8_t> codes;
  } cases[] = {
      {"no itemref", "<spine><item id='a'/></spine>", {}},
      {"plain and properties",
       "<itemref idref='a'/><itemref properties='page-spread-right'/><itemref properties='page-spread-left'/>"
       "<itemref properties='rendition:page-spread-center'/>",
       {0, 3, 2, 1}},
      {"both left and center", "<itemref properties='page-spread-left page-spread-center'/>", {1}},
      {"not self-closing", "<itemref idref='a'></itemref><itemref properties='page-spread-left'></itemref>", {0, 2}},
      {"no closing bracket", "<itemref idref='a'/><itemref properties='page-spread-left'", {0}},
      {"property after the end", "<itemref idref='a'>page-spread-left", {0}},
  };
  for (const Case& c : cases) {
    const SpreadTable t = scan(c.text);
    EXPECT_EQ(t.spreadCount, c.codes.size()) << c.what;
    for (size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(t.codes[i], c.codes[i]) << c.what << " " << i;
    // The entry just past the last item held 9 before the scan, so 0 here means that the parser
    // cleared it.
    EXPECT_EQ(t.codes[c.codes.size()], 0) << c.what;
  }
  // Nothing is read past the given length.
  const std::string text = "<itemref properties='page-spread-left'/>";
  SpreadTable t;
  // Three characters fewer cut off the quote, the slash and the bracket. The tag never ends within
  // the given length, so it must not be counted even though the rest follows in memory.
  zkbinding::parseSpreadTable(t, reinterpret_cast<const uint8_t*>(text.data()), text.size() - 3);
  EXPECT_EQ(t.spreadCount, 0u);
  zkbinding::parseSpreadTable(t, nullptr, 10);
  EXPECT_EQ(t.spreadCount, 0u);
}

TEST(PackageInfoSpreads, TableKeepsTenThousandCodesAndLooksUpWithinBoth) {
  std::string text;
  for (int i = 0; i < 10005; ++i) text += "<itemref properties='page-spread-right'/>";
  const SpreadTable t = scan(text);
  // The count goes on past the 10000 codes the table can hold. A lookup therefore needs both
  // limits: index 10000 is below the count but has no code, and gives 0.
  EXPECT_EQ(t.spreadCount, 10005u);
  EXPECT_EQ(t.codeAt(9999), 3);
  EXPECT_EQ(t.codeAt(10000), 0);
  const SpreadTable small = scan("<itemref properties='page-spread-right'/><itemref/>");
  EXPECT_EQ(small.codeAt(0), 3);
  EXPECT_EQ(small.codeAt(2), 0);  // == spreadCount
}

TEST(PackageInfoTitles, ExternalCharacterRunsBecomeOneGetaMark) {
  // A run goes from 0xFFFE to 0xFFFF and becomes one mark however many units it holds. The last
  // run has no end and still gives one mark. The pair 0xD840, 0xDC0B joins into the single
  // character U+2000B.
  const std::vector<uint16_t> units = {u'A', 0xFFFE, 0x12, 0x34, 0xFFFF, u'B', 0xD840, 0xDC0B, 0xFFFE, 7};
  EXPECT_EQ(indexTitleText(units.data(), units.size(), 1025), U"A\u3013B\U0002000B\u3013");
  std::vector<uint16_t> longTitle(2000, u'x');
  EXPECT_EQ(indexTitleText(longTitle.data(), longTitle.size(), 1025).size(), 1025u);
  EXPECT_EQ(indexTitleText(nullptr, 5, 10), U"");
}

class PackageInfoTest : public standin::OpenBookTest {
  // Each index entry pairs a page, counted from 0, with its title. The author is left unset, and
  // the first title contains an external character run.
  void prepare() override {
    engine.opf = "<spine><itemref idref='a'/><itemref properties='page-spread-left'/></spine>";
    engine.title = u"Title";
    engine.publisher = u"House";
    engine.footer = u"Foot";
    engine.index = {{0, u"Chapter \xFFFE\x01\x02\xFFFF one"}, {3, u"Two \U0001F4D6"}};
  }
};

TEST_F(PackageInfoTest, OpenReadsThePackage) {
  const PackageInfo& p = *binding().package;
  EXPECT_EQ(p.titleText, U"Title");
  EXPECT_EQ(p.authorText, U"");
  EXPECT_EQ(p.publisherText, U"House");
  EXPECT_EQ(p.footerText, U"Foot");
  EXPECT_EQ(p.flowCount, 3u);
  EXPECT_EQ(p.spreads.spreadCount, 2u);
  EXPECT_EQ(p.spreadCode(1), 2);
}

TEST_F(PackageInfoTest, IndexListInTwoCalls) {
  uint64_t count = 0;
  // The first call, with no array, only asks for the count; the caller then makes room for that
  // many entries and calls again.
  ASSERT_EQ(xsw_get_index_list(handle, nullptr, &count), 0);
  ASSERT_EQ(count, 2u);
  std::vector<IndexEntry> entries(2);
  ASSERT_EQ(xsw_get_index_list(handle, entries.data(), &count), 0);
  EXPECT_EQ(std::u32string(entries[0].entryTitle), U"Chapter \u3013 one");
  EXPECT_EQ(entries[0].entryTitleLength, 13u);  // the run counts as one
  // Eight hex digits of flow id and eight of offset: the first page lies in flow 0x11 at offset 0.
  EXPECT_EQ(std::u32string(entries[0].positionKey), U"0000001100000000");
  EXPECT_EQ(entries[1].flowId, 0x22u);
  EXPECT_EQ(entries[1].entryOffset, 150u);
  EXPECT_EQ(entries[1].flowIndex, 1u);
  EXPECT_EQ(entries[1].positionValue, 66u);  // command 4371 for page 4 of 6
  EXPECT_EQ(std::u32string(entries[1].entryTitle), U"Two \U0001F4D6");
  // Four characters and one emoji: the length counts code points, where UTF-16 units would make 6.
  EXPECT_EQ(entries[1].entryTitleLength, 5u);
  EXPECT_EQ(std::u32string(entries[1].text1), U"");
  // The count pointer is required even when an array is given.
  EXPECT_EQ(xsw_get_index_list(handle, entries.data(), nullptr), kXswBadArgument);
}

class PlainBookTest : public standin::OpenBookTest {};

TEST_F(PlainBookTest, AnEmptyIndexWritesNothing) {
  uint64_t count = 9;
  ASSERT_EQ(xsw_get_index_list(handle, nullptr, &count), 0);
  EXPECT_EQ(count, 0u);
  IndexEntry entry{};
  // A marker value: with no entries to write, the second call must succeed and leave the caller's
  // entry as it was.
  entry.flowId = 42;
  ASSERT_EQ(xsw_get_index_list(handle, &entry, &count), 0);
  EXPECT_EQ(entry.flowId, 42u);
}

// Fails one request at a time during a second open. The open must return null and give back
// whatever it had already taken, while the book opened by the fixture stays alive.
TEST_F(PlainBookTest, AFailingPackageRequestFailsTheOpen) {
  for (uint16_t command : {CMD_BOOK_PROPERTIES_GET, CMD_NAME_LOOKUP, CMD_ITEM_PROPS}) {
    engine.failCommand(command, -255);
    EXPECT_EQ(xsw_open(U"/b", 2, nullptr, 0, 0), nullptr) << command;
    // Cleared in each round, so that the next one fails only through its own command.
    engine.failures.clear();
    EXPECT_EQ(engine.outstandingRecords(), 0u) << command;
    EXPECT_EQ(engine.liveObjects(), 1u) << command;  // only the fixture's book
  }
}

}  // namespace
