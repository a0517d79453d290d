// Position marks: the item's view list through the viewer operations and
// through commands 162 to 169 of a page.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/PageFixture.h"

namespace {

// Drives one page item's mark list both by command codes through send() and by direct cmd_mark
// calls, then checks the outs against item_.udt_views. Entries 0 and 1 of that list are the
// reading positions, so user mark n is entry n + 2. An add records where the item stands at that
// moment, which is why the tests change item_ or doc_ between adds. Failures that the direct calls
// report as -255 come back from the commands as -3.
class Marks : public zktest::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    // Two different values, one negative, so that swapped fields or a lost sign show when they are
    // read back as fourth_value and fifth_value.
    item_.origin[0] = 3;
    item_.origin[1] = -4;
  }
  int16_t user_count() {
    // Starts at -1 so that an out the command never wrote cannot pass for a count of 0. The check
    // is an EXPECT because gtest's ASSERT macros need a function returning void.
    int16_t n = -1;
    EXPECT_EQ(send(169, word(0), &n), 0);
    return n;
  }
};

TEST_F(Marks, CommandsAddRenameReadTestRemoveAndCountUserMarks) {
  std::vector<uint16_t> first = zktest::u16("Chapter 1");
  std::vector<uint16_t> second = zktest::u16("Chapter 2");
  EXPECT_EQ(user_count(), 0);
  ASSERT_EQ(send(162, first.data()), 0);
  item_.position = 480;
  item_.flow_id = 9;
  ASSERT_EQ(send(162, second.data()), 0);
  EXPECT_EQ(user_count(), 2);
  // User marks lie behind the two reading positions, blank until recorded.
  ASSERT_EQ(item_.udt_views.count, 4u);
  ASSERT_NE(item_.udt_views.items[0], nullptr);
  ASSERT_NE(item_.udt_views.items[1], nullptr);
  EXPECT_EQ(cmd_mark_is_valid(ctx(), v(), 0), 0);
  EXPECT_EQ(cmd_mark_is_valid(ctx(), v(), 1), 0);
  int16_t system = -1;
  EXPECT_EQ(send(169, word(1), &system), 0);
  EXPECT_EQ(system, 0);
  // The whole word is compared, not its low byte: 0x101 ends in 01 but still gets the 2 user
  // marks.
  EXPECT_EQ(send(169, word(0x101), &system), 0);  // only 1 selects the system marks
  EXPECT_EQ(system, 2);

  // Filled with 0xFFFF so that the terminator must come from the command: "Chapter 2" is compared
  // as 9 characters plus its zero, 10 units.
  std::vector<uint16_t> title(kReqTitleChars, 0xFFFF);
  ReqPositionEntry entry{};
  entry.title = title.data();
  ASSERT_EQ(send(165, &entry, word(1)), 0);
  EXPECT_EQ(entry.position, 480);
  EXPECT_EQ(entry.second_value, 9);
  EXPECT_EQ(entry.fourth_value, 3);
  EXPECT_EQ(entry.fifth_value, -4);
  EXPECT_EQ(std::vector<uint16_t>(title.begin(), title.begin() + 10), second);
  // The same mark by its entry in the whole list.
  ReqPositionEntry whole{};
  // 164 counts from the start of the list, so user mark 1 is entry 3. The title pointer stays null
  // here, and the read still succeeds.
  ASSERT_EQ(send(164, &whole, word(3)), 0);
  EXPECT_EQ(whole.position, 480);

  // Renaming takes the place where the view is now.
  std::vector<uint16_t> renamed = zktest::u16("Preface");
  item_.position = 10;
  ASSERT_EQ(send(163, renamed.data(), word(0)), 0);
  ASSERT_EQ(send(165, &entry, word(0)), 0);
  EXPECT_EQ(entry.position, 10);
  EXPECT_EQ(std::vector<uint16_t>(title.begin(), title.begin() + 8), renamed);

  int32_t flag = -1;
  EXPECT_EQ(send(167, &flag, word(1)), 0);
  EXPECT_EQ(flag, 1);
  // Testing an index past the end is no error: 167 succeeds with flag 0, while 163, 165 and 168
  // answer -3 for such an index.
  EXPECT_EQ(send(167, &flag, word(2)), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(send(166, &flag, word(0)), 0);  // a missing reading position
  EXPECT_EQ(flag, 0);

  ASSERT_EQ(send(168, word(0)), 0);
  EXPECT_EQ(user_count(), 1);
  ASSERT_EQ(send(165, &entry, word(0)), 0);
  EXPECT_EQ(entry.position, 480);  // the second mark moved up
  EXPECT_EQ(send(168, word(1)), -3);
  EXPECT_EQ(send(163, renamed.data(), word(1)), -3);
  EXPECT_EQ(send(165, &entry, word(1)), -3);
}

TEST_F(Marks, TheHundredAndFirstUserMarkIsRefusedWithTheListUnchanged) {
  std::vector<uint16_t> name = zktest::u16("m");
  for (int i = 0; i < 100; ++i) ASSERT_EQ(cmd_mark_user_add(ctx(), v(), name.data()), 0) << i;
  ASSERT_EQ(item_.udt_views.count, 102u);
  // The last entry's pointer is kept to show that the refused add did not replace it; an equal
  // count alone would not tell.
  void* last = item_.udt_views.items[101];
  EXPECT_EQ(send(162, name.data()), -3);
  EXPECT_EQ(cmd_mark_user_add(ctx(), v(), name.data()), -255);
  EXPECT_EQ(v()->last_result, -255);
  EXPECT_EQ(v()->abort_status, -255);
  EXPECT_EQ(item_.udt_views.count, 102u);
  EXPECT_EQ(item_.udt_views.items[101], last);
  EXPECT_EQ(user_count(), 100);
}

TEST_F(Marks, AFailedAddOrAnInvalidMarkLeavesEverythingAsItWas) {
  std::vector<uint16_t> name = zktest::u16("x");
  doc_.state = 0;  // nothing can record the place
  EXPECT_EQ(send(162, name.data()), -3);
  // Not even the two blank reading positions are left behind by a failed first add.
  EXPECT_EQ(item_.udt_views.count, 0u);
  doc_.state = 1;
  item_.flow_id = 0;  // a mark without a flow is not valid
  // The add succeeds without a flow; validity is judged only when the mark is read.
  ASSERT_EQ(send(162, name.data()), 0);
  std::vector<uint16_t> title = zktest::u16("kept");
  title.resize(kReqTitleChars, 0);
  ReqPositionEntry entry{};
  entry.position = 55;
  entry.title = title.data();
  EXPECT_EQ(send(165, &entry, word(0)), 0);
  EXPECT_EQ(entry.position, 55);
  EXPECT_EQ(title[0], 'k');
  EXPECT_EQ(title[3], 't');
}

TEST_F(Marks, NamesOfSixtyFourCharactersOrMoreAreRefused) {
  // 64 letters and a terminator, one letter too many. Ending the name at index 63 leaves 63
  // letters, the longest name accepted.
  std::vector<uint16_t> name(65, 'n');
  name[64] = 0;
  EXPECT_EQ(send(162, name.data()), -1);
  name[63] = 0;
  ASSERT_EQ(send(162, name.data()), 0);
  EXPECT_EQ(send(162, nullptr), -1);
  EXPECT_EQ(user_count(), 1);
  MarkValues m{};
  std::vector<uint16_t> out(kMarkNameUnits, 0xFFFF);
  m.name = out.data();
  ASSERT_EQ(cmd_obj_mark_user_get(f_.object(), 0, &m), 0);
  EXPECT_EQ(out[62], 'n');
  EXPECT_EQ(out[63], 0);
}

TEST_F(Marks, ValidityNeedsAFlowUnlessTheBookIsPlainText) {
  std::vector<uint16_t> name = zktest::u16("x");
  ASSERT_EQ(cmd_mark_user_add(ctx(), v(), name.data()), 0);
  item_.flow_id = 0;
  ASSERT_EQ(cmd_mark_user_add(ctx(), v(), name.data()), 0);
  EXPECT_EQ(cmd_mark_user_is_valid(ctx(), v(), 0), 1);
  EXPECT_EQ(cmd_mark_user_is_valid(ctx(), v(), 1), 0);
  EXPECT_EQ(cmd_mark_user_is_valid(ctx(), v(), 2), 0);  // past the count
  // An invalid mark reads as success with the outs untouched.
  int32_t offset = -9;
  EXPECT_EQ(cmd_mark_user_get(ctx(), v(), 1, &offset, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(offset, -9);
  // The stored mark is not touched: validity follows the document's kind at the time of the query,
  // so mark 1 turns valid and its offset can be read.
  doc_.kind = 2;
  EXPECT_EQ(cmd_mark_user_is_valid(ctx(), v(), 1), 1);
  EXPECT_EQ(cmd_mark_user_get(ctx(), v(), 1, &offset, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(offset, 120);
}

TEST_F(Marks, SystemMarksCountInOrderUpToTheFirstMissingOne) {
  std::vector<uint16_t> name = zktest::u16("x");
  ASSERT_EQ(cmd_mark_user_add(ctx(), v(), name.data()), 0);
  int16_t n = -1;
  ASSERT_EQ(cmd_mark_count_system(ctx(), v(), &n), 0);
  EXPECT_EQ(n, 0);
  // Both blanks are kept for the end of the test, because the next steps point entries 0 and 1 at
  // the user mark's record. Without putting them back, the list would hold one record three times
  // and have lost the blanks.
  void* blanks[2] = {item_.udt_views.items[0], item_.udt_views.items[1]};
  // A reading position at entry 1 alone does not count.
  item_.udt_views.items[1] = item_.udt_views.items[2];
  ASSERT_EQ(cmd_mark_count_system(ctx(), v(), &n), 0);
  EXPECT_EQ(n, 0);
  item_.udt_views.items[0] = item_.udt_views.items[2];
  ASSERT_EQ(cmd_mark_count_system(ctx(), v(), &n), 0);
  EXPECT_EQ(n, 2);
  item_.udt_views.items[0] = blanks[0];
  item_.udt_views.items[1] = blanks[1];
}

TEST_F(Marks, WrongRecordsAndMissingDocumentsFail) {
  ViewerRecord other{};
  // The record's type is checked before the other arguments: the add below gets -254 although its
  // name is null too.
  other.type = 8;
  int16_t n = 0;
  EXPECT_EQ(cmd_mark_count_user(f_.ctx(), &other, &n), -254);
  EXPECT_EQ(cmd_mark_user_add(f_.ctx(), &other, nullptr), -254);
  EXPECT_EQ(cmd_mark_count_user(ctx(), v(), nullptr), -255);
  doc_.current_index = -1;
  EXPECT_EQ(cmd_mark_is_valid(ctx(), v(), 0), -255);
  EXPECT_EQ(v()->last_result, -255);
  EXPECT_EQ(v()->abort_status, -255);
  std::vector<uint16_t> name = zktest::u16("x");
  EXPECT_EQ(send(162, name.data()), -3);
  int16_t count = 0;
  EXPECT_EQ(send(169, word(0), &count), -3);
  // The document is still missing here, yet the answer is -1 and not -3: the null out is noticed
  // first.
  EXPECT_EQ(send(169, word(0), nullptr), -1);
}

}  // namespace
