/*
 * Builds containers with the bvfwriter helpers, opens them through the bvf_ calls and checks the
 * answers, error codes and memory use. A test starts from Book, changes fields of that
 * description, and WriteContainer turns it into the bytes that the fixture's open or open_handle
 * passes to the reader. For damage inside those bytes, a test takes positions from the Layout that
 * WriteContainer fills and patches a copy or the buffer itself. Pool use taken before and after
 * shows that closing, and opens that fail, give their memory back.
 */
#include <string>

#include "tests/engine/bvf/BvfFixture.h"

namespace {

using bvfwriter::Bytes;
using bvfwriter::Container;
using zktest::BvfTest;

// The texts differ from those of the sample book's own record ("title:", "A Book", "text one"), so
// an answer shows which block it came from. Entry ext[i] is read back as E(i+1): ext[2] stays
// unset and gives the absent E3, ext[6] and ext[7] come back as the numbers 120 and 340, and
// ext[8] stays the text "-90".
bvfwriter::Header InfoHeader() {
  bvfwriter::Header h;
  h.name = "series:Info Name";
  h.text1 = "info one";
  h.ext[0] = "first extra";
  h.ext[1] = "e2";
  h.ext[6] = "120";
  h.ext[7] = "340";
  h.ext[8] = "-90";
  h.ext[9] = std::string("\x01\x02\x03", 3);
  h.dropped = {"dropped"};
  h.picture = true;
  // The first four bytes open the PNG signature, from which the type "png" is expected; the whole
  // is seven bytes, as picture_size must say.
  h.picture_bytes = {0x89, 'P', 'N', 'G', 1, 2, 3};
  h.text4 = "info four";
  return h;
}

// Puts six members after those of the sample book: image i holds 10 + i bytes of value i, so
// image3.png is 13 bytes of 3, and README is a name without an extension.
Container Book(int version) {
  Container c = bvfwriter::SampleBook(version);
  for (int i = 0; i < 5; ++i)
    c.members.push_back({"image" + std::to_string(i) + ".png", Bytes(10 + i, uint8_t(i)), "", 0, {}});
  c.members.push_back({"README", zktest::bytes_of("plain"), "", 0, {}});
  return c;
}

// Each row mixes a version with a check flag, an extension form and an information block. The long
// form is used only with versions from 2.20 on, because earlier ones refuse it. Sub-version 9
// opens at 2.00, since sub-versions count only from 2.50.
TEST_F(BvfTest, ContainersOfEveryVersionAndFormOpenAndAnswer) {
  struct Form {
    int version;
    uint8_t sub;
    uint8_t check;
    int extension;  // 0 none, 1 one byte, 2 long
    bool info;
  } forms[] = {
      {200, 1, 1, 0, false}, {200, 9, 1, 1, true},  {205, 1, 1, 1, false}, {210, 1, 1, 0, true},
      {210, 1, 2, 1, false}, {220, 1, 1, 2, true},  {220, 1, 2, 0, false}, {230, 1, 1, 1, true},
      {240, 1, 2, 2, false}, {250, 5, 1, 2, true},  {250, 0, 2, 1, false},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(testing::Message() << form.version << "/" << int(form.sub) << " check " << int(form.check)
                                    << " extension " << form.extension << " info " << form.info);
    Container c = Book(form.version);
    c.sub_version = form.sub;
    c.check_flag = form.check;
    if (form.extension == 1) c.extension_byte = 0x30;
    if (form.extension == 2) {
      c.long_extension = true;
      // One charset more than the default list, so the later comparison can tell a list read from
      // the file from the default.
      c.charset = "JIS X 0201,JIS X 0208:1997,ISO 8859-1";
    }
    if (form.info) c.info = InfoHeader();
    // Taken before the open, so that the comparison after the close covers everything the handle
    // allocated.
    uint32_t before = pool_used();
    int32_t h = open_handle(bvfwriter::WriteContainer(c));
    ASSERT_GE(h, 0);

    // Members list and read.
    ASSERT_EQ(bvf_member_count(h, ctx()), int32_t(c.members.size()));
    std::vector<std::string> names;
    for (int32_t i = 0; i < int32_t(c.members.size()); ++i) {
      const char* name = nullptr;
      ASSERT_EQ(bvf_member_name(h, i, &name, ctx()), 0);
      names.push_back(name);
    }
    // Names are searched for and not compared by index, so the test does not depend on the order
    // in which the directory lists them.
    for (const auto& m : c.members) EXPECT_NE(std::find(names.begin(), names.end(), m.name), names.end()) << m.name;
    uint8_t buffer[256];
    // The result is the number of bytes read. The text is built from that count and needs no
    // terminator in the buffer.
    int32_t n = bvf_handle_read_member(h, "profile.txt", buffer, sizeof buffer, ctx());
    ASSERT_EQ(n, int32_t(bvfwriter::SampleProfile().size()));
    EXPECT_EQ(std::string(buffer, buffer + n), bvfwriter::SampleProfile());
    const char* first = nullptr;
    ASSERT_EQ(bvf_first_bvf_member(h, &first, ctx()), 0);
    EXPECT_STREQ(first, "flow0001.bvf");

    // Queries.
    char format[32], kind[5], a[64], b[64], text_c[256], charset[256];
    ASSERT_EQ(bvf_format_and_kind(h, format, kind, ctx()), 0);
    EXPECT_EQ(std::string(format), "bvf_flow:" + bvfwriter::VersionText(form.version));
    EXPECT_STREQ(kind, "ZVFA");
    ASSERT_EQ(bvf_revision_count(h, ctx()), 1);
    uint8_t type = 0;
    ASSERT_EQ(bvf_revision_item(h, 0, &type, a, b, text_c, ctx()), 0);
    EXPECT_EQ(type, 1);
    EXPECT_STREQ(a, "first edition");
    EXPECT_STREQ(b, "2026-12-31T12:30:15+09:00");
    EXPECT_STREQ(text_c, "made by zk-bvfwriter");
    // The odd start value shows that the call writes its output even when there is no extension
    // byte: it then returns 0 and stores 0.
    uint8_t value = 0xEE;
    EXPECT_EQ(bvf_extension_value(h, &value, ctx()), form.extension == 1 ? 1 : 0);
    EXPECT_EQ(value, form.extension == 1 ? 0x30 : 0);
    ASSERT_EQ(bvf_charset_name(h, charset, ctx()), 0);
    EXPECT_EQ(std::string(charset), form.extension == 2 ? c.charset : "JIS X 0201,JIS X 0208:1997");

    // Information, from the information block when there is one.
    BvfInfoRecord* info = nullptr;
    ASSERT_EQ(bvf_info_new(&info, ctx()), 0);
    ASSERT_EQ(bvf_info_by_handle(h, info, 0xFFFFFFFFu, ctx()), 0);
    EXPECT_EQ(info->has_info_block, form.info ? 1 : 0);
    EXPECT_STREQ(info->kind, "ZVFA");
    EXPECT_STREQ(info->revision, "made by zk-bvfwriter");
    if (form.info) {
      // The name "series:Info Name" is split after its colon, and the prefix keeps the colon.
      EXPECT_STREQ(info->prefix, "series:");
      EXPECT_STREQ(info->value, "Info Name");
      EXPECT_STREQ(info->text1, "info one");
      EXPECT_STREQ(info->text4, "info four");
      EXPECT_STREQ(info->e[0], "first extra");
      EXPECT_STREQ(info->e[1], "e2");
      EXPECT_EQ(info->e[2], nullptr);  // E3 absent
      EXPECT_EQ(info->number1, 120);
      EXPECT_EQ(info->number2, 340);
      EXPECT_STREQ(info->e9, "-90");
      ASSERT_EQ(info->e10_length, 3);
      EXPECT_EQ(info->e10[2], 3);
      EXPECT_STREQ(info->picture_type, "png");
      ASSERT_EQ(info->picture_size, 7);
      EXPECT_EQ(info->picture[1], 'P');
    } else {
      EXPECT_STREQ(info->prefix, "title:");
      EXPECT_STREQ(info->value, "A Book");
      EXPECT_STREQ(info->text1, "text one");
      EXPECT_STREQ(info->text4, "text four");
      EXPECT_EQ(info->picture, nullptr);
    }
    ASSERT_EQ(bvf_info_free(info, ctx()), 0);
    char prefix[64], name_value[64], t1[256], t2[256], t3[256], t4[256];
    // This call answers from the book's own record even when the container has an information
    // block, so "title:" is expected for every form, unlike the prefix checked above.
    ASSERT_EQ(bvf_book_info(h, prefix, name_value, t1, t2, t3, t4, format, kind, ctx()), 0);
    EXPECT_STREQ(prefix, "title:");
    EXPECT_STREQ(t4, "text four");
    ASSERT_EQ(bvf_book_info_by_path(paths_.back().data(), prefix, name_value, t1, t2, t3, t4, format, kind, ctx()), 0);
    EXPECT_STREQ(name_value, "A Book");
    EXPECT_STREQ(kind, "ZVFA");

    ASSERT_EQ(bvf_handle_close(h, ctx()), 0);
    EXPECT_EQ(pool_used(), before);  // closing gives back everything
  }
}

// Two failures are told apart: -4 for a kind or version text that is not accepted, -20 for a
// readable version outside the supported range. The range runs from 2.00 to 2.50 with sub-version
// 5; 2.49 with sub-version 200 still opens because its sub-version is not compared.
TEST_F(BvfTest, KindAndVersionRules) {
  struct {
    const char* what;
    std::string kind;
    int version;
    std::string text;
    uint8_t sub;
    int32_t expected;
  } cases[] = {
      {"flow kind", "PVFA", 200, "", 1, 0},   {"SVFA", "SVFA", 200, "", 1, -4},
      {"NVFA", "NVFA", 200, "", 1, -4},       {"not a kind", "ZVFB", 200, "", 1, -4},
      {"2.50/5", "ZVFA", 250, "", 5, 0},      {"2.50/6", "ZVFA", 250, "", 6, -20},
      {"2.51", "ZVFA", 251, "", 1, -20},      {"1.99", "ZVFA", 199, "", 1, -20},
      {"2.49/200", "ZVFA", 249, "", 200, 0},  {"three characters", "ZVFA", 200, "2.1 ", 1, -4},
      {"comma", "ZVFA", 210, "2,10", 1, -4},
  };
  for (const auto& c : cases) {
    Container book = Book(c.version);
    book.kind = c.kind;
    // Only the last two cases give a text of their own: "2.1 " has a space where the last digit
    // belongs, and "2,10" has a comma for the point.
    book.version_text = c.text;
    book.sub_version = c.sub;
    BvfContainer* container = nullptr;
    EXPECT_EQ(open(bvfwriter::WriteContainer(book), &container), c.expected) << c.what;
    // The output must be set exactly when the open succeeds. The free after it can then run in
    // both cases, as it accepts null.
    EXPECT_EQ(container != nullptr, c.expected == 0) << c.what;
    bvf_container_free(container);
  }
  EXPECT_EQ(bvf_version_parse("2.10"), 210);
  EXPECT_EQ(bvf_version_compare(220, 9, 220, 1), 0);  // sub-versions count only from 2.50
  // At 2.50 the sub-version breaks the tie, so 2.50/6 ranks above 2.50/5.
  EXPECT_EQ(bvf_version_compare(250, 6, 250, 5), 1);
  EXPECT_EQ(bvf_version_compare(210, 0, 250, 0), -1);
}

// The call checks only whether a kind and a format id go together. SVFA therefore passes here with
// "bvf_flow:", although opening a container of that kind gives -4, and the id needs nothing after
// its colon.
TEST_F(BvfTest, KindsMatchFormatIds) {
  struct {
    const char* format;
    const char* kind;
    int32_t expected;
  } cases[] = {
      {"bvf_flow:2.00", "RVFA", -20}, {"bvf_flow:2.00", "DOPA", 0}, {"bvf_rvsn:1", "RVFA", 0},
      {"bvf_rvsn:1", "ZVFA", -20},    {"kvf:1", "EPFA", 0},        {"kvf:1", "ZVFA", -20},
      {"other:1", "ZVFA", -20},       {"bvf_flow:", "SVFA", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(bvf_kind_matches_format(c.format, c.kind), c.expected) << c.format << c.kind;
  EXPECT_EQ(bvf_kind_matches_format(nullptr, "ZVFA"), -127);
  // A container whose kind does not go with its format id is not kept.
  Container book = Book(200);
  book.record.format_id = "bvf_rvsn:2.00";
  BvfContainer* c = nullptr;
  EXPECT_EQ(open(bvfwriter::WriteContainer(book), &c), -20);
  EXPECT_EQ(c, nullptr);
  // The record stays the same and only the kind changes, which shows that the mismatch alone
  // caused the -20.
  book.kind = "RVFA";
  EXPECT_EQ(open(bvfwriter::WriteContainer(book), &c), 0);
  bvf_container_free(c);
}

// Follows the bytes after the fixed header as they change with the version. The output pointer is
// set back to null after each free, because freeing does not change the caller's variable and a
// later failure would otherwise leave a dangling value in it.
TEST_F(BvfTest, HeaderCheckAndExtensionBlock) {
  bvfwriter::Layout layout;
  auto try_open = [&](const Container& book, BvfContainer** out) { return open(bvfwriter::WriteContainer(book, &layout), out); };
  BvfContainer* c = nullptr;

  // Version 2.05 has no check block: the extension byte follows opaque string 2.
  Container book = Book(205);
  book.extension_byte = 0x20;
  ASSERT_EQ(try_open(book, &c), 0);
  EXPECT_EQ(layout.check, 0u);
  uint8_t count = 0;
  EXPECT_EQ(*bvf_ext_value_get(&c->ext, &count), 0x20);
  EXPECT_EQ(count, 1);
  bvf_container_free(c);
  c = nullptr;

  // From 2.10: flag 0 is malformed, flag 2 carries no value, a wrong value fails.
  book = Book(210);
  book.check_flag = 0;
  EXPECT_EQ(try_open(book, &c), -4);
  book.check_flag = 2;
  ASSERT_EQ(try_open(book, &c), 0);
  bvf_container_free(c);
  c = nullptr;
  book.check_flag = 1;
  Bytes bytes = bvfwriter::WriteContainer(book, &layout);
  // One flipped bit in the stored value must fail the check. The same XOR further down restores
  // the byte, so the next open differs from a good file only in byte 10 of the block.
  bytes[layout.check + 4] ^= 0x01;
  EXPECT_EQ(open(bytes, &c), -4);
  bytes[layout.check + 4] ^= 0x01;
  bytes[layout.check + 10] = 0x55;  // the 16 further bytes are not read
  ASSERT_EQ(open(bytes, &c), 0);
  bvf_container_free(c);
  c = nullptr;

  // The long extension form only from 2.20.
  book.extension_byte = 0x21;
  EXPECT_EQ(try_open(book, &c), -4);
  book = Book(220);
  book.long_extension = true;
  book.extension_list = {"a", "b"};
  ASSERT_EQ(try_open(book, &c), 0);
  EXPECT_EQ(c->ext.list.count, 2);
  bvf_container_free(c);
  c = nullptr;
  // Its length may not run past the record block.
  bytes = bvfwriter::WriteContainer(book, &layout);
  bytes[layout.extension + 3] = 0x7F;
  EXPECT_EQ(open(bytes, &c), -4);
}

// B is the record block's offset, four bytes with the highest first, starting at byte 13 of the
// file. The lambda rewrites it in a copy, so each try starts from a good container.
TEST_F(BvfTest, RecordOffsetPositions) {
  bvfwriter::Layout layout;
  Container book = Book(210);
  Bytes bytes = bvfwriter::WriteContainer(book, &layout);
  BvfContainer* c = nullptr;
  // B exactly after the check block: an empty extension block.
  ASSERT_EQ(layout.extension, layout.record);
  ASSERT_EQ(open(bytes, &c), 0);
  EXPECT_EQ(c->ext.value_count, 0);
  bvf_container_free(c);
  c = nullptr;
  // B before the end of the check block, or one with its top bit set.
  auto with_b = [&](uint32_t b) {
    Bytes copy = bytes;
    for (int i = 0; i < 4; ++i) copy[13 + i] = uint8_t(b >> (24 - 8 * i));
    BvfContainer* out = nullptr;
    int32_t r = open(copy, &out);
    bvf_container_free(out);
    return r;
  };
  EXPECT_EQ(with_b(layout.record - 1), -4);
  // With its top bit set the offset would be negative as a signed number, and it has a code of its
  // own, -127; other offsets out of range give -4.
  EXPECT_EQ(with_b(0x80000000u), -127);
  EXPECT_EQ(with_b(uint32_t(bytes.size()) + 10), -4);
}

// The information block and the long extension are switched on so that the cuts also fall inside
// these blocks. The error code depends on where the cut falls, so only its sign is checked.
TEST_F(BvfTest, TruncatedAndOversizedFilesFailCleanly) {
  Container book = Book(220);
  book.info = InfoHeader();
  book.long_extension = true;
  bvfwriter::Layout layout;
  Bytes bytes = bvfwriter::WriteContainer(book, &layout);
  uint32_t before = pool_used();
  for (size_t n = 0; n < bytes.size(); n += 3) {
    BvfContainer* c = nullptr;
    int32_t r = open(Bytes(bytes.begin(), bytes.begin() + n), &c);
    EXPECT_LT(r, 0) << n;
    EXPECT_EQ(c, nullptr) << n;
  }
  EXPECT_EQ(pool_used(), before);

  // Lengths that would run past the file are refused before they are used.
  auto patched = [&](uint32_t at, uint32_t value) {
    Bytes copy = bytes;
    for (int i = 0; i < 4; ++i) copy[at + i] = uint8_t(value >> (24 - 8 * i));
    BvfContainer* c = nullptr;
    int32_t r = open(copy, &c);
    bvf_container_free(c);
    return r;
  };
  EXPECT_EQ(patched(layout.directory + 1, 0x7FFFFFF0), -4);   // directory block
  EXPECT_EQ(patched(layout.record + 1, 0x7FFFFFF0), -4);      // record block
  {
    // The open skips the information block; the information reads it.
    Bytes copy = bytes;
    for (int i = 0; i < 4; ++i) copy[layout.info + 1 + i] = uint8_t(0x7FFFFFF0u >> (24 - 8 * i));
    BvfInfoRecord* info = nullptr;
    ASSERT_EQ(bvf_info_new(&info, ctx()), 0);
    // Asking for a single text is enough to make the block be read. The record is freed although
    // the call fails, or the pool check below would not balance.
    EXPECT_EQ(bvf_info_by_path(put(copy), info, BVF_INFO_TEXT1, ctx()), -4);
    bvf_info_free(info, ctx());
  }
  EXPECT_EQ(patched(layout.directory_body + 8, 0x7FFFFFF0), -4);  // group count
  EXPECT_EQ(pool_used(), before);

  // The record block's digest covers its body.
  Bytes copy = bytes;
  // Byte 8 lies past the tag and length, which take the first five bytes, so the lengths stay good
  // and only the digest can notice the change.
  copy[layout.record + 8] ^= 0x20;
  BvfContainer* c = nullptr;
  EXPECT_EQ(open(copy, &c), -4);
}

// Covers the defaults of a new record and the argument errors: -18 for a null or empty path or a
// null output buffer, -127 for an output that already holds a record, and -1 for a file that is
// not there.
TEST_F(BvfTest, ContainerRecordLifecycle) {
  EXPECT_EQ(bvf_container_free(nullptr), 0);
  BvfContainer* c = nullptr;
  ASSERT_EQ(bvf_container_create(&c, ctx()), 0);
  EXPECT_STREQ(c->kind, "ZVFA");
  EXPECT_EQ(c->version, 200);
  EXPECT_EQ(c->sub_version, 1);
  EXPECT_STREQ(c->ext.charset.data, "JIS X 0201,JIS X 0208:1997");
  EXPECT_EQ(bvf_container_create(&c, ctx()), -127);  // *out already set
  char kind[5];
  EXPECT_EQ(bvf_copy_kind(c, nullptr), -18);
  EXPECT_EQ(bvf_copy_kind(c, kind), 0);
  EXPECT_STREQ(kind, "ZVFA");
  EXPECT_EQ(bvf_container_free(c), 0);
  uint16_t empty[] = {0};
  BvfContainer* out = nullptr;
  EXPECT_EQ(bvf_container_open(&out, empty, 0, ctx()), -18);
  EXPECT_EQ(bvf_container_open(&out, nullptr, 0, ctx()), -18);
  std::vector<uint16_t> missing = zktest::u16(dir_ + "/missing.zbf");
  EXPECT_EQ(bvf_container_open(&out, missing.data(), 0, ctx()), -1);
  EXPECT_EQ(bvf_container_read_header(missing.data(), nullptr), -1);

  // The probe reads the kind and the format id only.
  BvfRecordHolder holder;
  char probed[16] = {};
  const uint16_t* path = put(bvfwriter::WriteContainer(Book(230)));
  ASSERT_EQ(bvf_probe_file(path, &holder, probed, ctx()), 0);
  EXPECT_STREQ(probed, "ZVFA");
  EXPECT_STREQ(holder.header.format_id.data, "bvf_flow:2.30");
  bvf_record_holder_free(&holder);
}

}  // namespace
