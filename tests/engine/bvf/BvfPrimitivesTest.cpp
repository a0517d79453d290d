/*
 * Exercises the building blocks under the record readers: big-endian numbers, counted strings and
 * lists, name extensions, date and time records, SHA-1 and digest blocks. The tests feed small
 * byte arrays or bvfwriter output to a function and check its status, the bytes used and the
 * stored value. Many of these functions return 0 for success and a negative status otherwise, but
 * some return a value or a 0/1 answer, so results cannot be treated alike.
 */
#include <string>

#include "tests/engine/bvf/BvfFixture.h"

namespace {

using bvfwriter::Bytes;
using zktest::BvfTest;

// Two lower-case digits per byte; the third char of the buffer is for the terminator that snprintf
// adds.
std::string hex(const uint8_t* bytes, int n) {
  std::string out;
  char two[3];
  for (int i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

TEST_F(BvfTest, BigEndianNumbersRefuseTheTopBit) {
  const uint8_t big[] = {0x80, 0, 0, 1}, small[] = {0x12, 0x34, 0x56, 0x78};
  uint32_t v = 0;
  EXPECT_EQ(bvf_be32(big, &v), -127);
  EXPECT_EQ(v, 0x80000001u);  // stored all the same
  EXPECT_EQ(bvf_be32(small, &v), 0);
  EXPECT_EQ(v, 0x12345678u);
  // The 16-bit read returns the number itself and has no status, unlike the 32-bit read, which
  // returns a status and stores the number.
  EXPECT_EQ(bvf_be16(small), 0x1234);
  uint8_t out[4];
  // Writing does not share the reader's limit: this value has its top bit set and is stored
  // unchanged.
  bvf_put_be32(0xA1B2C3D4, out);
  EXPECT_EQ(hex(out, 4), "a1b2c3d4");
}

TEST_F(BvfTest, CountedStringsAndLists) {
  BvfCountedString s;
  bvf_cstr_init(&s, ctx());
  // Two big-endian length bytes come before the characters, so "abc" uses 2 + 3 = 5 bytes. The
  // last array claims 4 characters but holds 3.
  const uint8_t text[] = {0, 3, 'a', 'b', 'c'}, empty[] = {0, 0}, short_[] = {0, 4, 'a', 'b', 'c'};
  uint32_t used = 0;
  ASSERT_EQ(bvf_cstr_read(&s, text, sizeof text, &used), 0);
  EXPECT_EQ(used, 5u);
  EXPECT_STREQ(s.data, "abc");
  // An empty string reads as two bytes and keeps what the target held.
  ASSERT_EQ(bvf_cstr_read(&s, empty, sizeof empty, &used), 0);
  EXPECT_EQ(used, 2u);
  EXPECT_STREQ(s.data, "abc");
  EXPECT_EQ(bvf_cstr_read(&s, short_, sizeof short_, &used), -4);  // length past the bytes
  EXPECT_EQ(bvf_cstr_read(&s, text, 1, &used), -4);
  EXPECT_STREQ(s.data, "abc");
  uint32_t size = 0;
  bvf_cstr_size(&s, &size);
  EXPECT_EQ(size, 5u);
  ASSERT_EQ(bvf_cstr_set(&s, nullptr), 0);
  EXPECT_EQ(s.data, nullptr);
  // With no text the size is still 2, because the length bytes are written even for an empty
  // string.
  bvf_cstr_size(&s, &size);
  EXPECT_EQ(size, 2u);

  BvfStringList list;
  bvf_strlist_init(&list, ctx());
  Bytes in;
  bvfwriter::PutBe16(in, 3);
  for (const char* e : {"jpg", "", "bvf"}) bvfwriter::PutCounted(in, e);
  ASSERT_EQ(bvf_strlist_read(&list, in.data(), uint32_t(in.size()), &used), 0);
  EXPECT_EQ(used, in.size());
  // The result is a zero-based index into the list, so 0 is a match and only a negative value
  // means none.
  EXPECT_EQ(bvf_strlist_find_ext(&list, "a.bvf"), 2);
  EXPECT_EQ(bvf_strlist_find_ext(&list, "readme"), 1);   // no extension: the first empty entry
  EXPECT_EQ(bvf_strlist_find_ext(&list, "dot."), 1);
  EXPECT_EQ(bvf_strlist_find_ext(&list, "A.JPG"), -127);  // case matters
  EXPECT_EQ(bvf_strlist_find_ext(&list, nullptr), -127);
  // A count that the bytes cannot hold is refused before anything is allocated.
  const uint8_t huge[] = {0xFF, 0xFF, 0, 0};
  uint32_t before = pool_used();
  // 65535 entries would need at least two length bytes each, and only two bytes follow the count.
  EXPECT_EQ(bvf_strlist_read(&list, huge, sizeof huge, &used), -4);
  EXPECT_EQ(pool_used(), before);
  bvf_strlist_free(&list);
  EXPECT_EQ(list.count, 0);
}

TEST_F(BvfTest, NameSuffixesAndExtensions) {
  // The name is folded to lower case but the extension is compared as given, so "JPG" never
  // matches "photo.jpg". The dot is required, which rules out "xjpg". A null or empty extension
  // asks for a name without a dot, so "name." fails although nothing follows its dot.
  struct {
    const char* name;
    const char* extension;
    int expected;
  } cases[] = {
      {"PHOTO.JPG", "jpg", 1}, {"photo.jpg", "jpg", 1}, {"photo.jpg", "JPG", 0}, {"jpg", "jpg", 0},
      {".jpg", "jpg", 1},      {"xjpg", "jpg", 0},      {"name.", "", 0},       {"name", nullptr, 1},
      {"name", "", 1},         {"a.b", nullptr, 0},     {"", "jpg", 0},         {nullptr, nullptr, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bvf_name_has_suffix(c.name, c.extension), c.expected)
        << (c.name ? c.name : "(null)") << " / " << (c.extension ? c.extension : "(null)");
  // The last dot decides. A name ending in a dot gives null and not an empty string, the same as a
  // name with no dot.
  EXPECT_STREQ(bvf_name_extension("a.b.c"), "c");
  EXPECT_EQ(bvf_name_extension("a."), nullptr);
  EXPECT_EQ(bvf_name_extension("a"), nullptr);
  const uint8_t digits[] = {'0', '9', '5'}, mixed[] = {'1', 'a'};
  // This is a status and not a truth value: 0 means that the bytes are all digits.
  EXPECT_EQ(bvf_all_digits(digits, 3), 0);
  EXPECT_EQ(bvf_all_digits(mixed, 2), -127);
}

TEST_F(BvfTest, DateTimeRecordsAreRangeChecked) {
  // Each read starts from an initialised record, and the byte count is checked only for records
  // that are accepted.
  auto read = [&](const bvfwriter::DateTime& d, BvfDateTime* out) {
    Bytes b = bvfwriter::WriteDateTime(d);
    uint32_t used = 0;
    bvf_datetime_init(out);
    int32_t r = bvf_datetime_read(out, b.data(), uint32_t(b.size()), &used);
    if (r == 0) {
      EXPECT_EQ(used, b.size());
    }
    return r;
  };
  bvfwriter::DateTime d;
  BvfDateTime t;
  // Each case changes a valid default record in one respect. Seconds carry 12 fraction bits, so 60
  // s plus 4095/4096 is still accepted, while 61 << 12 is refused. Zone hours of 24 pass and -25
  // does not.
  struct {
    const char* what;
    void (*change)(bvfwriter::DateTime&);
    int expected;
  } cases[] = {
      {"all fields", [](bvfwriter::DateTime&) {}, 0},
      {"month 13", [](bvfwriter::DateTime& x) { x.month = 13; }, -4},
      {"zone -25", [](bvfwriter::DateTime& x) { x.zone_hours = -25; }, -4},
      {"zone 24", [](bvfwriter::DateTime& x) { x.zone_hours = 24; }, 0},
      {"61 s", [](bvfwriter::DateTime& x) { x.seconds = 61u << 12; }, -4},
      {"60 s and a fraction", [](bvfwriter::DateTime& x) { x.seconds = (60u << 12) + 4095; }, 0},
      {"a day field absent", [](bvfwriter::DateTime& x) { x.flags = 0x7F & ~0x20; }, 0},
      {"length too long", [](bvfwriter::DateTime& x) { x.length = 15; }, -4},
      {"length too short", [](bvfwriter::DateTime& x) { x.length = 12; }, -4},
      {"no terminator", [](bvfwriter::DateTime& x) { x.terminator = 7; }, -4},
  };
  for (const auto& c : cases) {
    bvfwriter::DateTime x;
    c.change(x);
    EXPECT_EQ(read(x, &t), c.expected) << c.what;
  }
  ASSERT_EQ(read(d, &t), 0);
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.second, 15);
  char text[40];
  ASSERT_EQ(bvf_datetime_format(&t, text, sizeof text), 0);
  EXPECT_STREQ(text, "2026-12-31T12:30:15+09:00");
  // The sign sits on the hours alone: -9 with minutes of 30 is printed as -09:30.
  d.zone_hours = -9;
  d.zone_minutes = 30;
  ASSERT_EQ(read(d, &t), 0);
  bvf_datetime_format(&t, text, sizeof text);
  EXPECT_STREQ(text, "2026-12-31T12:30:15-09:30");
  // Flags 0: the flags byte and the terminator only; nothing to format.
  d.flags = 0;
  Bytes b = bvfwriter::WriteDateTime(d);
  EXPECT_EQ(b.size(), 8u);
  ASSERT_EQ(read(d, &t), 0);
  EXPECT_EQ(bvf_datetime_format(&t, text, sizeof text), -127);
  // A buffer too small for the text gets nothing, not a cut date.
  d.flags = 0xFF;
  read(d, &t);
  // The text needs 25 characters and a terminator. A short buffer still returns 0, so a caller has
  // to look at the text to notice that nothing was written.
  ASSERT_EQ(bvf_datetime_format(&t, text, 10), 0);
  EXPECT_STREQ(text, "");
  // Truncated records.
  b = bvfwriter::WriteDateTime(d);
  uint32_t used = 0;
  for (size_t n = 0; n < b.size(); ++n) EXPECT_EQ(bvf_datetime_read(&t, b.data(), uint32_t(n), &used), -4) << n;
}

TEST_F(BvfTest, Sha1MatchesTheStandardVectors) {
  // The 56-byte input leaves no room in its 64-byte block for the padding and length, so it needs
  // a second block. The million-byte input runs through many blocks, and the empty one is padding
  // alone.
  struct {
    std::string input;
    const char* digest;
  } vectors[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
  };
  uint8_t out[20];
  for (const auto& v : vectors) {
    ASSERT_EQ(bvf_sha1(reinterpret_cast<const uint8_t*>(v.input.data()), int32_t(v.input.size()), out, ctx()), 0);
    EXPECT_EQ(hex(out, 20), v.digest) << v.input.size();
  }
  // Fed in odd pieces, the state gives the same digest.
  std::string text = vectors[1].input;
  // The running state is reached through the context, so the init, update and final calls of one
  // digest must not be mixed with another on the same context.
  bvf_sha1_init(ctx());
  for (size_t at = 0; at < text.size(); at += 7)
    bvf_sha1_update(reinterpret_cast<const uint8_t*>(text.data()) + at, int32_t(std::min<size_t>(7, text.size() - at)),
                    ctx());
  bvf_sha1_final(out, ctx());
  EXPECT_EQ(hex(out, 20), vectors[1].digest);
  EXPECT_EQ(bvf_sha1_update(out, -1, ctx()), -127);
  ZkEngineContext bare{};
  EXPECT_EQ(bvf_sha1_init(&bare), -127);  // no state block
}

TEST_F(BvfTest, DigestBlocksComputeAndCompareByKind) {
  const uint8_t bytes[] = "check these bytes";
  BvfDigestBlock a, b;
  bvf_digest_init(&a, ctx());
  bvf_digest_init_kind1(&b, ctx());
  // 17 is the length without the terminator of the literal.
  ASSERT_EQ(bvf_digest_compute(bytes, 17, &a), 0);
  ASSERT_EQ(bvf_digest_compute(bytes, 17, &b), 0);
  EXPECT_EQ(bvf_digest_equal(&a, &b), -127);  // kinds differ
  // The writer puts a kind byte in front of the 20 digest bytes, so the comparisons below start at
  // offset 1.
  Bytes sha = bvfwriter::Digest(Bytes(bytes, bytes + 17), 0), crc = bvfwriter::Digest(Bytes(bytes, bytes + 17), 1);
  EXPECT_EQ(hex(a.digest, 20), hex(sha.data() + 1, 20));
  EXPECT_EQ(hex(b.digest, 20), hex(crc.data() + 1, 20));
  // Kind 1 fills only the first 4 bytes; the other 16 must be zero because the digest is handled
  // at full length.
  EXPECT_EQ(hex(b.digest + 4, 16), std::string(32, '0'));
  BvfDigestBlock c = a;
  EXPECT_EQ(bvf_digest_equal(&a, &c), 0);
  // Changing the very last byte shows that the comparison runs over all 20 bytes.
  c.digest[19] ^= 1;
  EXPECT_NE(bvf_digest_equal(&a, &c), 0);
  c.kind = 2;
  EXPECT_EQ(bvf_digest_compute(bytes, 17, &c), -127);
  uint32_t size = 0;
  bvf_digest_size(&a, &size);
  EXPECT_EQ(size, 21u);
}

}  // namespace
