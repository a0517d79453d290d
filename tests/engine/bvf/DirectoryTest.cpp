/*
 * Checks the member directory of opened containers: lookups, groups loaded on demand, entry
 * parsing, listings, and reads of ranges and chunks. Containers come from bvfwriter and are opened
 * by Open, which leaves their release to the fixture. Versions below 2.20 have a flat directory
 * and later ones a directory grouped by extension, so several tests run on both. The directory
 * keeps state between calls, namely the loaded groups, the last hit and the last chunk, so the
 * order of calls matters in the tests of these.
 */
#include <map>
#include <string>

#include "tests/engine/bvf/BvfFixture.h"

namespace {

using bvfwriter::Bytes;
using bvfwriter::Container;
using zktest::BvfTest;

// Two names of one length and one hash that differ in their first bytes.
std::pair<std::string, std::string> Colliding(const std::string& tail) {
  // Keeps the first name found for each hash. The hash has one byte and there are 26 * 26 = 676
  // prefixes, so a repeat must come by the 257th name at the latest. The lengths are equal because
  // each name is two letters and the same tail.
  std::map<uint8_t, std::string> seen;
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b) {
      std::string name = std::string{a, b} + tail;
      uint8_t h = bvfwriter::NameHash(name);
      if (seen.count(h)) return {seen[h], name};
      seen[h] = name;
    }
  return {};
}

// Holds the containers that tests open, so that a test can stop at a failed assertion without
// leaking them.
class DirectoryTest : public BvfTest {
 protected:
  // The extensions take turns, as in m0.png, m1.xml, m2.bvf and m3, so a count divisible by four
  // gives each of them a quarter. Sizes run from 1 to 50 bytes and start again at 1 with m50.
  Container Many(int version, int count) {
    Container c = bvfwriter::SampleBook(version);
    const char* exts[] = {".png", ".xml", ".bvf", ""};
    for (int i = 0; i < count; ++i) {
      std::string name = "m" + std::to_string(i) + exts[i % 4];
      c.members.push_back({name, Bytes(i % 50 + 1, uint8_t(i)), "", 0, {}});
    }
    c.group_size = 16;
    return c;
  }
  BvfContainer* Open(const Container& c, bvfwriter::Layout* layout = nullptr) {
    BvfContainer* out = nullptr;
    EXPECT_EQ(open(bvfwriter::WriteContainer(c, layout), &out), 0);
    // A failed open is stored as null, which the free accepts. Tests must not free what this
    // returns, as the destructor does so.
    opened_.push_back(out);
    return out;
  }
  // Runs before the destructor of the base class, so the containers go while its members still
  // exist.
  ~DirectoryTest() override {
    for (BvfContainer* c : opened_) bvf_container_free(c);
  }
  std::vector<BvfContainer*> opened_;
};

// Members are looked up by name and checked through the index returned, as the directory need not
// keep the writer's order; layout.members does follow it. An unknown name gives -1, an empty or
// null one -18.
TEST_F(DirectoryTest, FlatAndGroupedLookups) {
  for (int version : {200, 220}) {
    SCOPED_TRACE(version);
    Container c = Many(version, 300);
    bvfwriter::Layout layout;
    BvfContainer* b = Open(c, &layout);
    ASSERT_NE(b, nullptr);
    BvfDirectory& d = b->directory;
    EXPECT_EQ(d.group_count > 0, version >= 220);
    ASSERT_EQ(d.count, int32_t(c.members.size()));
    for (size_t i = 0; i < c.members.size(); ++i) {
      const auto& m = c.members[i];
      int32_t index = bvf_dir_member_index(&d, m.name.c_str());
      ASSERT_GE(index, 0) << m.name;
      EXPECT_STREQ(d.entries[index].name.data, m.name.c_str());
      EXPECT_EQ(d.entries[index].offset, layout.members[i]);
      EXPECT_EQ(bvf_dir_member_size(&d, m.name.c_str()), int32_t(m.data.size()));
    }
    EXPECT_EQ(bvf_dir_find(&d, "m9999.png"), -1);
    EXPECT_EQ(bvf_dir_find(&d, ""), -18);
    EXPECT_EQ(bvf_dir_member_size(&d, nullptr), -18);
    // A grouped directory has no group for an unknown extension.
    EXPECT_EQ(bvf_dir_find(&d, "m1.gif"), version >= 220 ? -127 : -1);
  }
}

// Hash and length alone cannot choose between these two members, so the lookup has to compare the
// names. The sizes 3 and 5 show which one answered.
TEST_F(DirectoryTest, NamesOfOneHashAndLengthAreToldApart) {
  auto [first, second] = Colliding(".png");
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(bvfwriter::NameHash(first), bvfwriter::NameHash(second));
  for (int version : {200, 220}) {
    Container c = bvfwriter::SampleBook(version);
    c.members.push_back({first, Bytes(3, 1), "", 0, {}});
    c.members.push_back({second, Bytes(5, 2), "", 0, {}});
    BvfContainer* b = Open(c);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(bvf_dir_member_size(&b->directory, second.c_str()), 5) << version;
    EXPECT_EQ(bvf_dir_member_size(&b->directory, first.c_str()), 3) << version;
    // Asked once more after the other name, because a remembered hit for the first must not answer
    // for the second.
    EXPECT_EQ(bvf_dir_member_size(&b->directory, second.c_str()), 5) << version;
  }
}

// Opening reads no group; a lookup loads what it needs, and fewer than all. The rest of the test
// takes the file away to tell answers from memory from answers that need a read.
TEST_F(DirectoryTest, GroupsLoadOnDemandAndTheCacheNeedsNoFile) {
  Container c = Many(230, 120);
  BvfContainer* b = Open(c);
  ASSERT_NE(b, nullptr);
  BvfDirectory& d = b->directory;
  auto loaded = [&] {
    int n = 0;
    for (int32_t i = 0; i < d.group_count; ++i) n += d.groups[i].loaded;
    return n;
  };
  EXPECT_EQ(loaded(), 0);
  int32_t index = bvf_dir_find(&d, "m5.xml");
  ASSERT_GE(index, 0);
  int after_one = loaded();
  EXPECT_GE(after_one, 1);
  EXPECT_LT(after_one, d.group_count);
  // With its group forgotten and no file, the cached hit still answers.
  int32_t group = bvf_dir_group_of(&d, index);
  ASSERT_GE(group, 0);
  // The handle is kept aside and put back later. Without it the directory cannot read, so a lookup
  // that still succeeds used no file.
  BvfFile file = d.file;
  d.file = 0;
  d.groups[group].loaded = 0;
  EXPECT_EQ(bvf_dir_find(&d, "m5.xml"), index);
  // Only the flag was cleared and the entries are still in memory, so setting it again restores
  // the group.
  d.groups[group].loaded = 1;
  EXPECT_EQ(bvf_dir_find(&d, "m6.bvf"), -4);  // its group would need the file
  d.file = file;
  // The same lookup works once the file is back, so the failure before left nothing behind that
  // blocks it.
  EXPECT_GE(bvf_dir_find(&d, "m6.bvf"), 0);
  EXPECT_EQ(bvf_dir_group_of(&d, d.count), -127);
  EXPECT_EQ(bvf_dir_group_by_extension(&d, 200), -127);
}

// The parser returns the number of bytes it used, which must be the whole record. One entry is
// reused for all parses, so its name is initialised only once.
TEST_F(DirectoryTest, EntryRecordRules) {
  BvfDirEntry e{};
  bvf_cstr_init(&e.name, ctx());
  e.ctx = ctx();
  auto parse = [&](const Bytes& b, uint32_t limit = 1000) {
    uint32_t name_offset = 0;
    return bvf_dir_parse_entry(&e, b.data(), b.data() + b.size(), &name_offset, limit, 200);
  };
  Bytes good = bvfwriter::WriteEntry("a.txt", 10, 100, "sec");
  EXPECT_EQ(parse(good), int32_t(good.size()));
  EXPECT_EQ(e.size, 10);
  EXPECT_EQ(e.offset, 100u);
  EXPECT_EQ(e.name.length, 5);
  // A non-zero end byte lets further bytes follow; a zero one does not.
  Bytes extra = bvfwriter::WriteEntry("a.txt", 10, 100, "", 1, {9, 9, 9});
  EXPECT_EQ(parse(extra), int32_t(extra.size()));
  Bytes trailing = extra;
  // The record ends in three further bytes, so the fourth from the end is the end byte. With it at
  // zero, nothing may follow.
  trailing[trailing.size() - 4] = 0;
  EXPECT_EQ(parse(trailing), -4);
  struct {
    const char* what;
    size_t at;
    uint8_t value;
  } patches[] = {{"tag", 0, 0x12}, {"marker", 7 + 5, 2}, {"length below 15", 4, 14}};
  for (const auto& p : patches) {
    Bytes b = good;
    if (std::string(p.what) == "length below 15") {
      // The length takes bytes 1 to 4, highest first. It is set to 14, one below the least
      // allowed, in a record with a one-letter name.
      b = bvfwriter::WriteEntry("a", 0, 0);
      b[1] = b[2] = b[3] = 0;
      b[4] = p.value;
    } else {
      b[p.at] = p.value;
    }
    EXPECT_EQ(parse(b), -4) << p.what;
  }
  EXPECT_EQ(parse(Bytes(good.begin(), good.end() - 1)), -4);  // does not fit the bytes left
  EXPECT_EQ(parse(bvfwriter::WriteEntry("a.txt", 1001, 0)), -4);  // past the reader's limit
  EXPECT_EQ(parse(bvfwriter::WriteEntry("a.txt", 1, 1001)), -4);
  // As a signed number this size is negative, so a test against the upper limit alone would let it
  // through.
  EXPECT_EQ(parse(bvfwriter::WriteEntry("a.txt", 0x80000000u, 0)), -4);
  // The abort flag stops even a good entry with -23. It is cleared again because the calls below
  // use the same context.
  bvf_abort_set(1, ctx());
  EXPECT_EQ(parse(good), -23);
  bvf_abort_set(0, ctx());

  BvfDirectory d;
  bvf_dir_init(&d, ctx());
  EXPECT_EQ(bvf_dir_entries_alloc(&d, -1, ctx()), -127);
  // A negative count is a wrong argument, -127; a positive one that is too large has its own code,
  // -17.
  EXPECT_EQ(bvf_dir_entries_alloc(&d, 1 << 27, ctx()), -17);
  bvf_dir_free(&d);
}

TEST_F(DirectoryTest, CountsAndGroupOffsetsAreBoundedByTheFile) {
  for (int version : {200, 220}) {
    Container c = Many(version, 20);
    bvfwriter::Layout layout;
    Bytes bytes = bvfwriter::WriteContainer(c, &layout);
    uint32_t before = pool_used();
    Bytes copy = bytes;
    size_t at = version >= 220 ? layout.groups + 2 : layout.directory_body;  // a group's offset / the count
    // 0x7F in this byte makes the value huge but keeps it positive, so a check for negative
    // numbers would not catch it; it has to be compared with the file.
    copy[at] = 0x7F;
    BvfContainer* b = nullptr;
    EXPECT_EQ(open(copy, &b), -4) << version;
    EXPECT_EQ(pool_used(), before);
  }
}

// The two names put at the front come close to the suffix but lack ".bvf" as a whole, so the
// sample's flow0001.bvf stays the first match.
TEST_F(DirectoryTest, FirstBvfMemberAndListings) {
  Container c = bvfwriter::SampleBook(200);
  c.members.insert(c.members.begin(), {"bvf", Bytes(1), "", 0, {}});
  c.members.insert(c.members.begin(), {".bv", Bytes(1), "", 0, {}});
  c.members.push_back({"PICTURE.PNG", Bytes(1), "", 0, {}});
  c.members.push_back({"picture.png", Bytes(1), "", 0, {}});
  BvfContainer* b = Open(c);
  const char* name = nullptr;
  ASSERT_EQ(bvf_dir_first_bvf(&b->directory, &name), 0);
  EXPECT_STREQ(name, "flow0001.bvf");
  const char** names = nullptr;
  ASSERT_EQ(bvf_dir_list_by_suffix(&b->directory, nullptr, &names), 1);  // names without a point
  EXPECT_STREQ(names[0], "bvf");
  EXPECT_EQ(names[1], nullptr);
  // The list is a null-terminated array that the caller frees; the names in it are not freed one
  // by one.
  bvf_free(names, ctx());
  // PICTURE.PNG and picture.png both match, so the suffix is compared without regard to case.
  ASSERT_EQ(bvf_dir_list_by_suffix(&b->directory, "png", &names), 2);
  bvf_free(names, ctx());
  EXPECT_EQ(bvf_dir_list_by_suffix(&b->directory, "gif", &names), 0);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(bvf_dir_list_by_extension(&b->directory, "png", &names), -18);  // no groups

  Container g = Many(220, 40);
  g.members.push_back({"README", Bytes(1), "", 0, {}});
  b = Open(g);
  ASSERT_EQ(bvf_dir_first_bvf(&b->directory, &name), 0);
  EXPECT_NE(std::string(name).find(".bvf"), std::string::npos);
  int32_t n = bvf_dir_list_by_extension(&b->directory, "png", &names);
  // Forty members over four extensions make ten for each; README brings those without an extension
  // to eleven below.
  EXPECT_EQ(n, 10);
  for (int32_t i = 0; i < n; ++i) EXPECT_NE(std::string(names[i]).find(".png"), std::string::npos);
  EXPECT_EQ(names[n], nullptr);
  bvf_free(names, ctx());
  n = bvf_dir_list_by_extension(&b->directory, nullptr, &names);  // members without an extension
  EXPECT_EQ(n, 11);
  bvf_free(names, ctx());
  EXPECT_EQ(bvf_dir_list_by_extension(&b->directory, "gif", &names), 0);
  EXPECT_EQ(names, nullptr);
}

// The container still opens, but a comparison that stops at the zero byte would take the stored
// three-byte text for "p". The stored length has to count as well.
TEST_F(DirectoryTest, AnExtensionTextWithAZeroByteMatchesNoShorterExtension) {
  Container c = bvfwriter::SampleBook(220);
  c.members = {{"a.png", Bytes(1), "", 0, {}}};
  bvfwriter::Layout layout;
  Bytes bytes = bvfwriter::WriteContainer(c, &layout);
  bytes[layout.directory_body + 2 + 2 + 1] = 0;  // the list's "png" becomes "p", 0, "g"
  BvfContainer* b = nullptr;
  ASSERT_EQ(open(bytes, &b), 0);
  // The patched bytes do not go through Open, so the container is handed to the fixture by hand.
  opened_.push_back(b);
  const char** names = nullptr;
  EXPECT_EQ(bvf_dir_list_by_extension(&b->directory, "p", &names), 0);
  EXPECT_EQ(names, nullptr);
}

// The first chunk takes 2 + 4 + 3 = 9 bytes and the second 2 + 4 + 1 = 7, which fills the member's
// 16 bytes. These are the offsets and sizes used below.
TEST_F(DirectoryTest, MemberRangeAndChunkReads) {
  // Two chunks: 2 bytes, a 4-byte body length, the body.
  Bytes chunks = {0xAA, 0xBB, 0, 0, 0, 3, 'x', 'y', 'z', 0xCC, 0xDD, 0, 0, 0, 1, 'w'};
  Bytes past = {0, 0, 0, 0, 0, 9, 'a'};  // claims more than the member holds
  Container c = bvfwriter::SampleBook(200);
  c.members.push_back({"chunks.bin", chunks, "", 0, {}});
  c.members.push_back({"past.bin", past, "", 0, {}});
  BvfContainer* b = Open(c);
  BvfDirectory& d = b->directory;
  uint8_t buffer[64] = {};
  ASSERT_EQ(bvf_dir_read_member(&d, "chunks.bin", buffer, sizeof buffer, b->file, ctx(), 0), 0);
  EXPECT_EQ(buffer[6], 'x');
  // The buffer is one byte short of the member's 16, and the read is refused as a whole.
  EXPECT_EQ(bvf_dir_read_member(&d, "chunks.bin", buffer, 15, b->file, ctx(), 0), -18);  // does not fit
  EXPECT_EQ(bvf_dir_read_member(&d, "none.bin", buffer, 64, b->file, ctx(), 0), -127);
  EXPECT_EQ(bvf_dir_read_member(&d, "", buffer, 64, b->file, ctx(), 0), -18);
  uint32_t copied = 0;
  ASSERT_EQ(bvf_dir_read_range(&d, "chunks.bin", 14, 10, &copied, buffer, b->file, ctx(), 0), 0);
  EXPECT_EQ(copied, 2u);  // cut at the member's end
  EXPECT_EQ(buffer[1], 'w');
  // A start exactly at the member's end is allowed and copies nothing.
  ASSERT_EQ(bvf_dir_read_range(&d, "chunks.bin", 16, 10, &copied, buffer, b->file, ctx(), 0), 0);
  EXPECT_EQ(copied, 0u);

  EXPECT_EQ(bvf_dir_chunk_size(&d, "chunks.bin", 0, b->file, ctx(), 0), 9);
  EXPECT_EQ(d.chunk_offset, 0);
  EXPECT_EQ(bvf_dir_chunk_size(&d, "chunks.bin", 9, b->file, ctx(), 0), 7);
  // Cleared because the buffer still holds bytes of earlier reads, which could pass for the chunk.
  std::fill(std::begin(buffer), std::end(buffer), 0);
  ASSERT_EQ(bvf_dir_read_chunk(&d, "chunks.bin", 9, buffer, sizeof buffer, b->file, ctx(), 0), 0);
  EXPECT_EQ(Bytes(buffer, buffer + 7), Bytes(chunks.begin() + 9, chunks.end()));
  ASSERT_EQ(bvf_dir_read_chunk(&d, "chunks.bin", 0, buffer, sizeof buffer, b->file, ctx(), 0), 0);
  EXPECT_EQ(Bytes(buffer, buffer + 9), Bytes(chunks.begin(), chunks.begin() + 9));
  // A chunk running past its member is malformed and leaves the cache alone.
  EXPECT_EQ(bvf_dir_chunk_size(&d, "past.bin", 0, b->file, ctx(), 0), -4);
  EXPECT_EQ(d.chunk_offset, 0);
  // The bad chunk was also asked for at offset 0, so the offset alone proves little; the member's
  // name shows that the cache still holds the last good chunk.
  EXPECT_STREQ(d.entries[d.chunk_member].name.data, "chunks.bin");
  EXPECT_EQ(bvf_dir_read_chunk(&d, "past.bin", 0, buffer, sizeof buffer, b->file, ctx(), 0), -127);
  // The six header bytes from offset 12 would end at 18, past the member's 16.
  EXPECT_EQ(bvf_dir_chunk_size(&d, "chunks.bin", 12, b->file, ctx(), 0), -4);  // header past the end
  EXPECT_EQ(bvf_dir_chunk_size(&d, "chunks.bin", -1, b->file, ctx(), 0), -4);
}

}  // namespace
