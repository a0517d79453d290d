// Book information of a file read without opening it: the option block's
// reader, the information record and command 51 through the control entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ContainerFile.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/RealRoad.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes book files with known information fields and checks what the engine reads back, first
// through the cmd_inforec functions and then through command 51. option_block() turns Entry values
// into the big-endian bytes the reader parses; full_info() places such a block in a header, and
// book() puts the header into a container file. The fixture starts the engine with one content
// object and keeps one information record, which the direct tests refill several times, so later
// checks also show that old contents are gone. Pool readings around the calls reveal memory that
// was not given back.
struct Entry {
  std::string name, second;
  uint8_t flags = 0, second_flags = 0;
  uint32_t value = 0;
};

// An option block: magic, length, flag byte, two unread bytes, count, entries.
Bytes option_block(const std::vector<Entry>& entries, uint8_t flag_byte = 0xA8) {
  // With the six bytes of magic and length in front, the flag byte lands at offset 6 and the count
  // at offset 9, which is where the tests patch it. The count is one byte, so 255 entries is the
  // limit.
  Bytes body{flag_byte, 0, 0, static_cast<uint8_t>(entries.size())};
  for (const Entry& e : entries) {
    // Both strings come before the flags, each as a 16-bit length and its bytes, with no
    // terminator.
    for (const std::string* s : {&e.name, &e.second}) {
      bvfwriter::PutBe16(body, static_cast<uint16_t>(s->size()));
      body.insert(body.end(), s->begin(), s->end());
    }
    body.push_back(e.flags);
    // Bit 0x04 decides whether a number is stored: two zero bytes and four value bytes follow.
    // Without the bit nothing is written for value, and the reader has to go straight on to the
    // second flags.
    if (e.flags & 0x04) {
      body.push_back(0);
      body.push_back(0);
      bvfwriter::PutBe32(body, e.value);
    }
    body.push_back(e.second_flags);
  }
  Bytes out;
  bvfwriter::PutBe16(out, 0x0175);
  // The length counts the body alone, so a whole block is length + 6 bytes. For the two entries
  // a/b (with a number) and c/d (without) the body is 4 + 14 + 8 = 26 and the block 32.
  bvfwriter::PutBe32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Null and empty both give an empty string, so a comparison with "" can't tell them apart; where
// null matters the tests compare the pointer. Units from 0x80 up become a question mark.
std::string utf8(const uint16_t* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back(static_cast<char>(*s < 0x80 ? *s : '?'));
  return out;
}

class BookInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::real_road_begin();
    object_ = zktest::start_engine_with_object();
    ASSERT_NE(object_, nullptr);
    ctx_ = object_->context;
    info_ = static_cast<BookInfo*>(cmd_typed_array_new(ctx_, kTypeDesc16, 1));
    ASSERT_NE(info_, nullptr);
  }
  void TearDown() override {
    // SetUp may have stopped before the record was made. The release needs ctx_, so it comes
    // before the object is closed.
    if (info_) {
      EXPECT_EQ(cmd_inforec_release(ctx_, info_), 0);
    }
    EXPECT_EQ(cmd_control(object_, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
    zktest::real_road_end();
  }

  // Two equal readings mean that everything allocated between them was returned.
  uint32_t pool_free() {
    uint32_t n = 0;
    EXPECT_EQ(eng_pool_free_bytes(ctx_, &n), 0);
    return n;
  }

  // A book file with an information block; the fixture's fields filled in.
  std::vector<uint16_t> book(const std::string& name, const bvfwriter::Header& info) {
    bvfwriter::Container c = bvfwriter::SampleBook(200);
    c.info = info;
    return zktest::write_container_file(name, c);
  }

  // Gives a header in which nearly every field has its own value, so a swapped field shows up in a
  // comparison. Tests change single fields of their copy to reach one special case each.
  static bvfwriter::Header full_info() {
    bvfwriter::Header h;
    h.name = "series:The Series";
    h.text1 = "The Title";
    h.text2 = "An Author";
    h.text3 = "A Publisher";
    h.text4 = "fourth";
    h.ext[0] = "X-SH-JIS 0213:2004";
    h.ext[1] = "lang";
    h.ext[2] = "";
    h.ext[3] = "summary";
    h.ext[6] = "12";
    h.ext[7] = "34";
    h.ext[8] = "90";
    // 0x84 contains 0x04, so the first entry stores 0x01020304; 0x40 does not, so the second
    // stores no number and reads back as 0.
    Bytes block = option_block({{"first", "one", 0x84, 0xA0, 0x01020304}, {"second", "", 0x40, 0x50}});
    // The block contains zero bytes. Building the string from a range keeps them, where a C string
    // would end at the first.
    h.ext[9] = std::string(block.begin(), block.end());
    h.picture = true;
    h.picture_type = "jpg";
    h.picture_bytes = {1, 2, 3, 4, 5};
    return h;
  }

  EngineContentObject* object_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  BookInfo* info_ = nullptr;
};

TEST_F(BookInfoTest, OptionBlocksAreCheckedAgainstTheBytesPresent) {
  const Bytes good = option_block({{"a", "b", 0x04, 0x80, 7}, {"c", "d", 0, 0}});
  Bytes short_length = good;
  // Byte 5 is the lowest byte of the length, here 26, so it becomes 25 with no borrow from the
  // byte before.
  short_length[5] -= 1;  // L + 6 one less than the block
  Bytes no_entries = option_block({});
  Bytes too_many = good;
  too_many[9] = 200;  // more entries than the bytes can hold
  struct Case {
    const char* what;
    Bytes block;
    uint32_t cut;  // bytes left off the end (the length word follows)
    int32_t result;
  } cases[] = {
      {"count 0", no_entries, 0, -255},
      {"L + 6 one short", short_length, 0, -255},
      {"too many entries", too_many, 0, -255},
      {"last field cut", good, 1, -255},
      {"shorter than the head", Bytes(good.begin(), good.begin() + 10), 0, -255},
  };
  for (const Case& c : cases) {
    Bytes block(c.block.begin(), c.block.end() - c.cut);
    if (c.cut) {  // keep the length word true, so only the field is short
      // Cutting one byte from the 32 leaves 31, so the length is rewritten to 25. The length check
      // then passes, and the refusal has to come from the second flags lost at the end.
      uint32_t l = static_cast<uint32_t>(block.size() - 6);
      block[2] = static_cast<uint8_t>(l >> 24), block[3] = static_cast<uint8_t>(l >> 16);
      block[4] = static_cast<uint8_t>(l >> 8), block[5] = static_cast<uint8_t>(l);
    }
    const uint32_t before = pool_free();
    EXPECT_EQ(cmd_inforec_entry_block_read(ctx_, info_, block.data(), static_cast<uint32_t>(block.size())), c.result)
        << c.what;
    if (c.result != 0) {
      // A refused block must give back whatever was allocated while parsing and leave the record
      // with an entry count of 0.
      EXPECT_EQ(pool_free(), before) << c.what;
      EXPECT_EQ(cmd_inforec_number_field(info_, 7), 0) << c.what;
    }
  }
  // The valid block: its last field ends exactly at the block's end.
  ASSERT_EQ(cmd_inforec_entry_block_read(ctx_, info_, good.data(), static_cast<uint32_t>(good.size())), 0);
  // Field 6 is the flag byte, here option_block's default, and field 7 the entry count.
  EXPECT_EQ(cmd_inforec_number_field(info_, 6), 0xA8);
  ASSERT_EQ(cmd_inforec_number_field(info_, 7), 2);
  const TypedRecord168* first = cmd_inforec_entry_field(info_, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(utf8(first->name), "a");
  EXPECT_EQ(utf8(first->value), "b");
  EXPECT_EQ(first->number, 7);
  EXPECT_EQ(first->second_flags, 0x80);
  EXPECT_EQ(cmd_inforec_entry_field(info_, 2), nullptr);  // index == count
}

TEST_F(BookInfoTest, AccessorsGiveTheirDefaultsForAnotherRecord) {
  // Starts with 2 and is zero after that, 16 bytes in all. The accessors must turn it down from
  // its start instead of reading fields that lie beyond the array.
  uint16_t viewer_like[8] = {2};
  EXPECT_EQ(cmd_inforec_text_field(viewer_like, 0), nullptr);
  EXPECT_EQ(cmd_inforec_number_field(viewer_like, 0), -1);
  // 255 is also what this field holds for a cover kind that isn't recognised, so it doesn't by
  // itself prove a wrong record.
  EXPECT_EQ(cmd_inforec_number_field(viewer_like, 1), 255);
  EXPECT_EQ(cmd_inforec_number_field(viewer_like, 2), 0);
  EXPECT_EQ(cmd_inforec_entry_field(viewer_like, 0), nullptr);
  EXPECT_EQ(cmd_inforec_release(ctx_, viewer_like), -252);
}

TEST_F(BookInfoTest, ReadingAFileFillsTheRecord) {
  bvfwriter::Header h = full_info();
  std::vector<uint16_t> path = book("info.zbf", h);
  ASSERT_EQ(cmd_inforec_read_file(ctx_, path.data(), info_, 0xFFFFC000u, nullptr), 0);
  // The name is split after its colon: "series:The Series" gives "series:" in field 0 and "The
  // Series" in field 1.
  EXPECT_EQ(utf8(cmd_inforec_text_field(info_, 0)), "series:");
  EXPECT_EQ(utf8(cmd_inforec_text_field(info_, 1)), "The Series");
  EXPECT_EQ(utf8(cmd_inforec_text_field(info_, 2)), "The Title");
  EXPECT_EQ(utf8(cmd_inforec_text_field(info_, 9)), "X-SH-JIS 0213:2004");
  EXPECT_EQ(cmd_inforec_number_field(info_, 0), 1);  // the file has an information block
  EXPECT_EQ(cmd_inforec_number_field(info_, 1), 2);  // jpg
  // The cover's size in bytes, from the five bytes in full_info().
  EXPECT_EQ(cmd_inforec_number_field(info_, 2), 5);
  EXPECT_EQ(cmd_inforec_number_field(info_, 3), 12);
  EXPECT_EQ(cmd_inforec_number_field(info_, 4), 34);
  EXPECT_EQ(cmd_inforec_number_field(info_, 5), 2);  // rotation 90
  EXPECT_EQ(cmd_inforec_number_field(info_, 7), 2);

  // A character set outside the list leaves the texts out, the rest in;
  // the cover kind compares exactly.
  h.ext[0] = "JIS X 0201,KOI8-R";
  h.picture_type = "PNG";
  h.ext[8] = "-90";
  path = book("foreign.zbf", h);
  ASSERT_EQ(cmd_inforec_read_file(ctx_, path.data(), info_, 0xFFFFC000u, nullptr), 0);
  EXPECT_EQ(utf8(cmd_inforec_text_field(info_, 2)), "");
  EXPECT_EQ(cmd_inforec_number_field(info_, 1), 255);
  // The rotation field is an index, not degrees: "90" gave 2 above and "-90" gives 1.
  EXPECT_EQ(cmd_inforec_number_field(info_, 5), 1);
  EXPECT_EQ(cmd_inforec_number_field(info_, 7), 2);
  // The JIS base sets open a book but are not among the sets whose texts
  // are served.
  h.ext[0] = "JIS X 0201,JIS X 0208:1997";
  path = book("jis.zbf", h);
  ASSERT_EQ(cmd_inforec_read_file(ctx_, path.data(), info_, 0xFFFFC000u, nullptr), 0);
  EXPECT_EQ(utf8(cmd_inforec_text_field(info_, 2)), "");

  // A plain text file is no book file: 0 and a cleared record.
  const std::string plain = zktest::temp_dir() + "/plain.txt";
  zktest::write_file(plain, "text");
  std::vector<uint16_t> plain16 = zktest::u16(plain);
  plain16.push_back(0);
  ASSERT_EQ(cmd_inforec_read_file(ctx_, plain16.data(), info_, 0xFFFFC000u, nullptr), 0);
  EXPECT_EQ(cmd_inforec_number_field(info_, 0), 1);
  // The reads before this one left two entries in the same record, so 0 shows that it was cleared
  // and not just left alone.
  EXPECT_EQ(cmd_inforec_number_field(info_, 7), 0);
  std::vector<uint16_t> other = zktest::u16(zktest::temp_dir() + "/x.doc");
  other.push_back(0);
  EXPECT_EQ(cmd_inforec_read_file(ctx_, other.data(), info_, 0xFFFFC000u, nullptr), -2);

  // A malformed option block fails the read and keeps nothing.
  h.ext[0] = "JIS X 0201";
  Bytes broken = option_block({{"a", "b"}});
  // Offset 9 is the entry count. Setting it to 0 makes the block invalid although the bytes of one
  // entry still follow.
  broken[9] = 0;
  h.ext[9] = std::string(broken.begin(), broken.end());
  path = book("broken.zbf", h);
  EXPECT_EQ(cmd_inforec_read_file(ctx_, path.data(), info_, 0xFFFFC000u, nullptr), -255);
  // The header still has its five-byte cover, so a size of 0 shows that a failure in the option
  // block also discards the other fields.
  EXPECT_EQ(cmd_inforec_number_field(info_, 2), 0);
}

TEST_F(BookInfoTest, CommandFiftyOneCopiesTheInformationIntoTheCallersRecord) {
  // Read before the request record is made and compared after it is freed, so the check covers the
  // record, all that 51 hangs on it, and what the second call replaces.
  const uint32_t before = pool_free();
  std::vector<uint16_t> path = book("book51.zbf", full_info());
  auto* req = static_cast<ReqBookInfo*>(cmd_record_new_by_type(object_, REQ_BOOK_INFO));
  ASSERT_NE(req, nullptr);
  ASSERT_EQ(cmd_control(object_, 51, path.data(), req, nullptr), 0);
  EXPECT_EQ(utf8(req->texts[2]), "The Title");
  EXPECT_EQ(utf8(req->texts[3]), "An Author");
  EXPECT_EQ(utf8(req->texts[4]), "A Publisher");
  EXPECT_EQ(req->kind, 1);
  EXPECT_EQ(utf8(req->further[0]), "X-SH-JIS 0213:2004");
  EXPECT_EQ(utf8(req->further[1]), "lang");
  EXPECT_EQ(req->further[2], nullptr);  // empty comes back as null
  EXPECT_EQ(req->values[0], 12);
  EXPECT_EQ(req->values[1], 34);
  EXPECT_EQ(req->code, 2);
  ASSERT_EQ(req->data_size, 5u);
  ASSERT_NE(req->data, nullptr);
  EXPECT_EQ(req->data[4], 5);
  ASSERT_NE(req->flags, nullptr);
  // The flag byte is spread out from its highest bit down: 0xA8 is 0x80 + 0x20 + 0x08, which sets
  // places 0, 2 and 4 and leaves place 1, for 0x40, at 0.
  EXPECT_EQ(req->flags->flags[0], 1);  // 0x80 of 0xA8
  EXPECT_EQ(req->flags->flags[1], 0);
  EXPECT_EQ(req->flags->flags[2], 1);
  EXPECT_EQ(req->flags->flags[4], 1);
  ASSERT_EQ(req->flags->count, 2);
  const ReqFlagEntry* first = req->flags->entries[0];
  EXPECT_EQ(first->flags, 0x84);
  EXPECT_EQ(first->value, 0x01020304);
  // The first flags are copied as they are, but the second ones are renumbered: 0xA0 becomes 3,
  // and 0x50 in the next entry becomes 12.
  EXPECT_EQ(first->second_flags, 2 | 1);  // 0x80 and 0x20
  EXPECT_EQ(utf8(first->name), "first");
  EXPECT_EQ(req->flags->entries[1]->second_flags, 4 | 8);
  EXPECT_EQ(req->flags->entries[1]->value, 0);

  // Without a third title the nine strings stay as the caller had them.
  bvfwriter::Header h = full_info();
  // text1 is the title that arrives in texts[2]; emptying it is what makes 51 leave the strings
  // alone.
  h.text1 = "";
  h.ext[8] = "-90";
  path = book("untitled.zbf", h);
  // The pointer is kept, not the text, so the comparison after the call shows that the caller's
  // string was not replaced by an equal copy.
  uint16_t* kept = req->texts[3];
  ASSERT_EQ(cmd_control(object_, 51, path.data(), req, nullptr), 0);
  EXPECT_EQ(req->texts[3], kept);
  // It was 2 after the first call, so the values outside the strings are still written when the
  // title is empty.
  EXPECT_EQ(req->code, 0);

  EXPECT_EQ(cmd_record_free_by_type(object_, req), 0);
  EXPECT_EQ(pool_free(), before);
}

TEST_F(BookInfoTest, CommandFiftyOneRefusesBadNamesAndMissingFiles) {
  auto* req = static_cast<ReqBookInfo*>(cmd_record_new_by_type(object_, REQ_BOOK_INFO));
  ASSERT_NE(req, nullptr);
  // Taken after the request record exists and checked before it is freed, so its own size doesn't
  // enter into it: the refused commands alone must leave the pool unchanged.
  const uint32_t before = pool_free();
  std::vector<uint16_t> name(257, 'a');
  // Index 256 holds the terminator, which makes a name of 256 characters.
  name[256] = 0;
  EXPECT_EQ(cmd_control(object_, 51, name.data(), req, nullptr), -1);
  EXPECT_EQ(pool_free(), before);
  std::vector<uint16_t> missing = zktest::u16(zktest::temp_dir() + "/missing.zbf");
  missing.push_back(0);
  EXPECT_EQ(cmd_control(object_, 51, missing.data(), req, nullptr), -1);
  EXPECT_EQ(cmd_control(object_, 51, missing.data(), nullptr, nullptr), -1);
  EXPECT_EQ(pool_free(), before);
  EXPECT_EQ(cmd_subcode_check_96(0x800B), 0);
  EXPECT_EQ(cmd_subcode_check_96(12), -1);
  EXPECT_EQ(cmd_subcode_check_96(16), -1);
  EXPECT_EQ(cmd_record_free_by_type(object_, req), 0);
}

}  // namespace
