/*
 * Reads header records, information blocks, descriptors and revision lists from bytes, and follows
 * their fields out through the by-path and fixed-size copy functions. The bvfwriter helpers build
 * valid input, which is then cut or changed at one spot so that a refusal has one cause. The first
 * fixture parses repeatedly into a single record it owns; the second keeps one book information
 * record allocated through the engine context. Status codes carry the outcome: 0 is success, -4
 * answers cut or inconsistent bytes, and -18 answers arguments such as a null path or output.
 */
#include <string>

#include "tests/engine/bvf/BvfFixture.h"

namespace {

using bvfwriter::Bytes;
using bvfwriter::Header;
using zktest::BvfTest;

// Parses in a row go into the same record with no free between them, so a later parse has to
// replace what an earlier one stored.
class BvfHeaderTest : public BvfTest {
 protected:
  BvfHeaderTest() { bvf_header_init(&record_, ctx()); }
  ~BvfHeaderTest() override { bvf_header_free(&record_); }
  // Clears used_ first, so that a refused parse cannot show the byte count of the one before it.
  int32_t parse(const Bytes& b, int version, int form) {
    used_ = 0;
    return bvf_header_parse(&record_, b.data(), uint32_t(b.size()), &used_, version, 1, form);
  }
  BvfHeaderRecord record_;
  uint32_t used_ = 0;
};

TEST_F(BvfHeaderTest, ContainerFormByVersion) {
  Header h;
  h.name = "a:b:c";  // split at the first colon
  h.text4 = "four";
  Bytes b = bvfwriter::WriteHeaderRecord(h, 0, 200);
  ASSERT_EQ(parse(b, 200, BVF_FORM_CONTAINER), 0);
  EXPECT_EQ(used_, b.size());
  EXPECT_STREQ(record_.prefix.data, "a:");
  EXPECT_STREQ(record_.value.data, "b:c");
  EXPECT_STREQ(record_.format_id.data, "bvf_flow:2.00");
  EXPECT_STREQ(record_.text4.data, "four");

  // Before 2.00 no format id is stored.
  b = bvfwriter::WriteHeaderRecord(h, 0, 110);
  ASSERT_EQ(parse(b, 110, BVF_FORM_CONTAINER), 0);
  EXPECT_STREQ(record_.format_id.data, "bvf_page:1.10");
  EXPECT_STREQ(record_.text4.data, "four");
  b = bvfwriter::WriteHeaderRecord(h, 0, 100);
  ASSERT_EQ(parse(b, 100, BVF_FORM_CONTAINER), 0);
  EXPECT_STREQ(record_.format_id.data, "bvf_page:1.00");
  // These are the bytes just accepted as version 100; only the version argument differs. The
  // answer is -127 and not the -4 of short data, so the two causes can be told apart.
  EXPECT_EQ(parse(b, 105, BVF_FORM_CONTAINER), -127);

  h.name = "no colon";
  EXPECT_EQ(parse(bvfwriter::WriteHeaderRecord(h, 0, 200), 200, BVF_FORM_CONTAINER), -127);
  // Cut anywhere, the record is malformed.
  h.name = "t:v";
  b = bvfwriter::WriteHeaderRecord(h, 0, 200);
  // The buffer behind the pointer is still whole, so a parser that read past n would find valid
  // data there and return something other than -4.
  for (size_t n = 0; n < b.size(); ++n)
    EXPECT_EQ(bvf_header_parse(&record_, b.data(), uint32_t(n), &used_, 200, 1, 0), -4) << n;
}

TEST_F(BvfHeaderTest, InformationFormFlagsAndPicture) {
  Header h;
  // The index is one below the field's number: ext[2] is E3 and ext[8] is E9.
  h.ext[2] = "e3";
  h.ext[8] = "90";
  h.dropped = {"gone"};  // high bit 2
  h.picture = false;
  Bytes b = bvfwriter::WriteHeaderRecord(h, 1, 200);
  ASSERT_EQ(parse(b, 200, BVF_FORM_INFO), 0);
  // The count reaches the end of the record, so the dropped string is stepped over although no
  // checked field receives it.
  EXPECT_EQ(used_, b.size());
  EXPECT_STREQ(record_.ext[2].data, "e3");
  EXPECT_STREQ(record_.ext[8].data, "90");
  // A field that is absent from the record stays null; it does not become an empty string.
  EXPECT_EQ(record_.ext[0].data, nullptr);
  EXPECT_EQ(record_.picture_size, 0);  // marker 0: no picture

  // Flag bytes 0 0 still read the marker byte.
  Header plain;
  plain.picture = true;
  plain.picture_bytes = {1, 2, 3};
  b = bvfwriter::WriteHeaderRecord(plain, 1, 200);
  ASSERT_EQ(parse(b, 200, BVF_FORM_INFO), 0);
  EXPECT_EQ(record_.picture_size, 3);
  EXPECT_STREQ(record_.picture_type.data, "png");
  // A picture size past the bytes, or with its top bit set.
  size_t size_at = b.size() - 1 - 3 - 4;
  Bytes bad = b;
  bad[size_at + 3] = 40;
  EXPECT_EQ(parse(bad, 200, BVF_FORM_INFO), -4);
  // The 40 stays in place, so the size now reads 0x80000028. The top bit is answered with -127, as
  // bvf_be32 does, before the size is compared with the bytes left.
  bad[size_at] = 0x80;
  EXPECT_EQ(parse(bad, 200, BVF_FORM_INFO), -127);
}

TEST_F(BvfHeaderTest, InformationBlockAndItsDigest) {
  Header h;
  h.text4 = "four";
  for (uint8_t kind : {0, 1}) {
    // Starting each digest kind from a fresh record keeps the text read in the first round from
    // satisfying the checks of the second.
    bvf_header_free(&record_);
    bvf_header_init(&record_, ctx());
    Bytes block = bvfwriter::WriteInfoBlock(h, 220, kind);
    const uint16_t* path = put(block, "info.bin");
    BvfFile file = bvf_fopen(path, zktest::u16("rb").data());
    ASSERT_GT(file, 0);
    EXPECT_EQ(bvf_info_block_present(file), 1);
    EXPECT_EQ(bvf_ftell(file), 0);  // left where it was
    // The version and sub version come from the caller, and the record hands both back. The read
    // begins at the current file position, which is why the presence check above must not move it.
    ASSERT_EQ(bvf_info_block_read(&record_, file, 220, 3), 0);
    EXPECT_EQ(record_.version, 220);
    EXPECT_EQ(record_.sub_version, 3);
    EXPECT_STREQ(record_.text4.data, "four");
    bvf_fclose(file);
  }
  // Closes the file before handing back the status, so the refused blocks below leave no file
  // open.
  auto read = [&](const Bytes& block) {
    BvfFile file = bvf_fopen(put(block, "info.bin"), zktest::u16("rb").data());
    int32_t r = bvf_info_block_read(&record_, file, 200, 1);
    bvf_fclose(file);
    return r;
  };
  Bytes block = bvfwriter::WriteInfoBlock(h, 200, 0);
  Bytes changed = block;
  // The block is one leading byte, four length bytes, the body, a 21-byte digest and one last
  // byte. Index 8 is therefore the fourth body byte, and flipping a bit there leaves the length
  // valid.
  changed[8] ^= 1;
  EXPECT_EQ(read(changed), -4);  // digest mismatch
  // The digest and last byte alone take 21 + 1 = 22 bytes, so a stored length of 21 is one too
  // small. The block is padded to 5 + 21 = 26 bytes so that the length itself agrees with the
  // file.
  Bytes short_block{1, 0, 0, 0, 21};
  short_block.resize(26, 0);
  EXPECT_EQ(read(short_block), -4);  // shorter than its digest and byte
  changed = block;
  // The digest covers only the body, so it cannot notice this change; the leading byte has to be
  // refused by a check of its own.
  changed[0] = 2;
  EXPECT_EQ(read(changed), -4);
  // The stored length must cover the record exactly.
  Bytes body(block.begin() + 5, block.end() - 22);
  body.push_back(9);
  Bytes longer{1};
  bvfwriter::PutBe32(longer, uint32_t(body.size() + 22));
  longer.insert(longer.end(), body.begin(), body.end());
  Bytes digest = bvfwriter::Digest(body, 0);
  longer.insert(longer.end(), digest.begin(), digest.end());
  longer.push_back(0);
  EXPECT_EQ(read(longer), -4);
  // The abort setting lives beyond this call, so it is cleared again afterwards. With it set, even
  // the valid block gives -23.
  bvf_abort_set(1, ctx());
  EXPECT_EQ(read(block), -23);
  bvf_abort_set(0, ctx());
}

TEST_F(BvfHeaderTest, FormatIdCopyAndNumbers) {
  ASSERT_EQ(bvf_cstr_set(&record_.format_id, std::string(40, 'f').c_str()), 0);
  char out[32];
  // Forty characters do not fit the 32-byte output, so the copy keeps 31 and a terminator and
  // still reports success.
  ASSERT_EQ(bvf_header_copy_format(&record_, out), 0);
  EXPECT_EQ(std::string(out), std::string(31, 'f'));
  EXPECT_EQ(bvf_header_copy_format(&record_, nullptr), -18);
  // Numbers are stored as decimal text in E7, E8 and E9. A third number of 0 leaves E9 absent,
  // where 90 below stores it.
  ASSERT_EQ(bvf_header_set_numbers(&record_, 12, 345, 0), 0);
  EXPECT_STREQ(record_.ext[6].data, "12");
  EXPECT_STREQ(record_.ext[7].data, "345");
  EXPECT_EQ(record_.ext[8].data, nullptr);
  ASSERT_EQ(bvf_header_set_numbers(&record_, 1, 2, 90), 0);
  EXPECT_STREQ(record_.ext[8].data, "90");
  EXPECT_EQ(bvf_header_set_numbers(nullptr, 1, 2, 3), -127);
}

TEST_F(BvfHeaderTest, DescriptorAndRevisionList) {
  BvfDescriptor d;
  bvf_descriptor_init(&d, ctx());
  EXPECT_EQ(d.a, 255);
  bvfwriter::Descriptor w;
  w.a = 2;
  w.bytes = "xyz";
  w.m = 0;
  w.further = 7;
  Bytes b = bvfwriter::WriteDescriptor(w);
  uint32_t used = 0;
  ASSERT_EQ(bvf_descriptor_read(&d, b.data(), uint32_t(b.size()), &used), 0);
  EXPECT_EQ(used, b.size());
  EXPECT_STREQ(d.bytes, "xyz");
  EXPECT_EQ(d.further, 7);
  const uint8_t empty_bytes[] = {1, 0, 1, 0};
  EXPECT_EQ(bvf_descriptor_read(&d, empty_bytes, sizeof empty_bytes, &used), -4);
  EXPECT_EQ(bvf_descriptor_read(&d, b.data(), 3, &used), -4);
  bvf_descriptor_free(&d);

  BvfRevisionList list;
  bvf_revision_list_init(&list, ctx());
  std::vector<bvfwriter::Revision> revisions(2);
  // This value uses the full 32 bits, so it must not go through the top-bit refusal that applies
  // to sizes.
  revisions[1].value = 0xFFFFFFFFu;
  b = bvfwriter::WriteRevisions(revisions);
  ASSERT_EQ(bvf_revision_list_read(&list, b.data(), uint32_t(b.size()), &used), 0);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.items[1].value, 0xFFFFFFFFu);
  EXPECT_STREQ(list.items[0].second.data, "second");
  // A count the bytes cannot hold is refused before anything is allocated.
  uint32_t before = pool_used();
  Bytes many = b;
  many[0] = 200;
  // The list still holds the two items read before. Unchanged pool use therefore shows a refused
  // read neither adding to nor giving back memory on balance.
  EXPECT_EQ(bvf_revision_list_read(&list, many.data(), uint32_t(many.size()), &used), -4);
  EXPECT_EQ(pool_used(), before);
  bvf_revision_list_free(&list);
  EXPECT_EQ(list.count, 0);
  BvfRevisionItem item;
  EXPECT_EQ(bvf_revision_item_init(nullptr, ctx()), -127);
  ASSERT_EQ(bvf_revision_item_init(&item, ctx()), 0);
  EXPECT_EQ(item.type, 255);
}

// Book information filled by flags, and the fixed-size copies.
class BvfInfoTest : public BvfTest {
 protected:
  BvfInfoTest() { bvf_info_new(&info_, ctx()); }
  ~BvfInfoTest() override { bvf_info_free(info_, ctx()); }
  BvfInfoRecord* info_ = nullptr;
};

TEST_F(BvfInfoTest, FlagsChooseTheFieldsAndTheirSource) {
  // Both files hold the same book and differ only in the information block, so the value of text1
  // tells which source was used.
  bvfwriter::Container c = bvfwriter::SampleBook(200);
  const uint16_t* without = put(bvfwriter::WriteContainer(c), "plain.zbf");
  c.info = Header{};
  c.info->text1 = "from the block";
  // 40000 is 0x9C40, above 32767, so bit 15 is set. The file still opens and gives its text; the
  // value matters only once the numbers are asked for.
  c.info->ext[6] = "40000";
  c.info->ext[7] = "1";
  const uint16_t* with = put(bvfwriter::WriteContainer(c), "info.zbf");

  // The kind alone still reads the record block, and comes from the header.
  ASSERT_EQ(bvf_info_by_path(with, info_, BVF_INFO_KIND, ctx()), 0);
  EXPECT_STREQ(info_->kind, "ZVFA");
  EXPECT_EQ(info_->has_info_block, 1);
  EXPECT_EQ(info_->text1, nullptr);
  // E9 alone on a file without an information block fills nothing.
  ASSERT_EQ(bvf_info_by_path(without, info_, BVF_INFO_E9, ctx()), 0);
  EXPECT_EQ(info_->has_info_block, 0);
  EXPECT_EQ(info_->e9, nullptr);
  EXPECT_EQ(info_->text1, nullptr);
  // Without an information block the text comes from the record block. When the block is present,
  // as in the next call, its text wins.
  ASSERT_EQ(bvf_info_by_path(without, info_, BVF_INFO_TEXT1 | BVF_INFO_FORMAT, ctx()), 0);
  EXPECT_STREQ(info_->text1, "text one");  // from the record block
  EXPECT_STREQ(info_->format_id, "bvf_flow:2.00");
  ASSERT_EQ(bvf_info_by_path(with, info_, BVF_INFO_TEXT1, ctx()), 0);
  EXPECT_STREQ(info_->text1, "from the block");
  // E7 with bit 15 set is malformed.
  EXPECT_EQ(bvf_info_by_path(with, info_, BVF_INFO_NUMBERS, ctx()), -4);

  std::vector<uint16_t> empty{0};
  EXPECT_EQ(bvf_info_by_path(empty.data(), info_, 0, ctx()), -18);
  EXPECT_EQ(bvf_info_by_path(with, nullptr, 0, ctx()), -18);
  EXPECT_EQ(bvf_info_by_path(zktest::u16(dir_ + "/none").data(), info_, 0, ctx()), -1);
  // 256 is refused as an argument with -18, while 3 is an acceptable number with no open book
  // behind it and gives -2.
  EXPECT_EQ(bvf_info_by_handle(256, info_, 0, ctx()), -18);
  EXPECT_EQ(bvf_info_by_handle(3, info_, 0, ctx()), -2);
  EXPECT_EQ(bvf_info_new(nullptr, ctx()), -18);
  ZkEngineContext bare{};
  BvfInfoRecord* none = nullptr;
  EXPECT_EQ(bvf_info_new(&none, &bare), -127);
}

TEST_F(BvfInfoTest, FixedSizeCopies) {
  BvfHeaderRecord r;
  bvf_header_init(&r, ctx());
  bvf_cstr_set(&r.prefix, std::string(70, 'p').c_str());
  bvf_cstr_set(&r.text4, "four");
  // The copy functions take no buffer sizes, so callers must supply arrays of the expected
  // lengths. The 70-character prefix comes out as 63 characters and a terminator.
  char prefix[64], value[64], t1[256], t2[256], t3[256], t4[256];
  r.version = 100;
  ASSERT_EQ(bvf_header_copy_texts(&r, prefix, value, t1, t2, t3, t4), 0);
  EXPECT_EQ(std::string(prefix), std::string(63, 'p'));
  EXPECT_STREQ(t4, "");  // text 4 only from 1.10
  r.version = 110;
  bvf_header_copy_texts(&r, prefix, value, t1, t2, t3, t4);
  EXPECT_STREQ(t4, "four");

  bvf_cstr_set(&r.ext[1], std::string(64, 'e').c_str());  // E2 does not fit 64 bytes
  bvf_cstr_set(&r.ext[2], std::string(63, 'f').c_str());
  // Overlong fields are not treated alike: E2 with 64 characters comes out empty, whereas these
  // 400 characters are cut to the 384 that fit beside a terminator.
  bvf_cstr_set(&r.ext[3], std::string(400, 'g').c_str());
  bvf_cstr_set(&r.ext[6], "300");
  char type[4], e1[256], e2[64], e3[64], e4[385], e5[385], e6[385];
  uint8_t* picture = nullptr;
  // The starting values -1 and 9 differ from the expected zeros, so the checks below prove that
  // the call writes these outputs.
  int32_t size = -1;
  uint16_t n1 = 9, n2 = 9;
  ASSERT_EQ(bvf_header_copy_page_fields(&r, t1, t2, t3, type, &picture, &size, e1, e2, e3, e4, e5, e6, &n1, &n2,
                                        ctx()),
            0);
  EXPECT_STREQ(e2, "");
  EXPECT_EQ(std::string(e3), std::string(63, 'f'));
  EXPECT_EQ(std::string(e4).size(), 384u);
  EXPECT_EQ(n1, 0);  // E8 absent: both 0
  EXPECT_EQ(n2, 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(picture, nullptr);
  // 32768 is the first value with bit 15 set. Unlike a missing E8, which gives two zeros, it fails
  // the whole copy.
  bvf_cstr_set(&r.ext[7], "32768");
  EXPECT_EQ(bvf_header_copy_page_fields(&r, t1, t2, t3, type, &picture, &size, e1, e2, e3, e4, e5, e6, &n1, &n2,
                                        ctx()),
            -4);
  bvf_cstr_set(&r.ext[7], "7");
  r.picture_size = 2;
  r.picture = static_cast<uint8_t*>(bvf_malloc(2, ctx()));
  EXPECT_EQ(bvf_header_copy_page_fields(&r, t1, t2, t3, type, &picture, &size, e1, e2, e3, e4, e5, e6, &n1, &n2,
                                        ctx()),
            -4);  // a picture without its type
  bvf_cstr_set(&r.picture_type, "jpeg");
  ASSERT_EQ(bvf_header_copy_page_fields(&r, t1, t2, t3, type, &picture, &size, e1, e2, e3, e4, e5, e6, &n1, &n2,
                                        ctx()),
            0);
  // The type array has 4 bytes, so "jpeg" keeps three letters and a terminator.
  EXPECT_STREQ(type, "jpe");
  EXPECT_EQ(n1, 300);
  EXPECT_EQ(n2, 7);
  ASSERT_NE(picture, nullptr);
  EXPECT_NE(picture, r.picture);  // a copy of its own
  // The copied picture belongs to the caller and is released separately from the record, through
  // the same context.
  bvf_free(picture, ctx());
  bvf_header_free(&r);
}

TEST_F(BvfInfoTest, PageFilesGiveTheirInformationBlock) {
  Header h;
  h.text1 = "page one";
  h.ext[0] = "page extra";
  h.picture = true;
  h.picture_type = "jpg";
  h.picture_bytes = {0xFF, 0xD8, 0xFF};
  const uint16_t* path = put(bvfwriter::WritePageFile("PVFA", 210, 1, h), "page.bvf");
  char t1[256], t2[256], t3[256], e1[256], type[4];
  uint8_t* picture = nullptr;
  int32_t size = 0;
  ASSERT_EQ(bvf_page_info_by_path(path, t1, t2, t3, e1, &picture, &size, type, ctx()), 0);
  EXPECT_STREQ(t1, "page one");
  EXPECT_STREQ(e1, "page extra");
  EXPECT_STREQ(type, "jpg");
  ASSERT_EQ(size, 3);
  EXPECT_EQ(picture[1], 0xD8);
  // The by-path call also hands its picture to the caller, who has to free it.
  bvf_free(picture, ctx());
  // Outputs left out are read into scratch space.
  EXPECT_EQ(bvf_page_info_by_path(path, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ctx()), 0);
  // A file without an information block is malformed.
  EXPECT_EQ(bvf_page_info_by_path(put(bvfwriter::WriteContainer(bvfwriter::SampleBook(210)), "book.zbf"), t1, t2, t3,
                                  e1, &picture, &size, type, ctx()),
            -4);
  EXPECT_EQ(bvf_page_info_by_path(nullptr, t1, t2, t3, e1, &picture, &size, type, ctx()), -18);
}

}  // namespace
