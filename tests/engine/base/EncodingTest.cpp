#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/enc_tables.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

using u16s = std::vector<uint16_t>;

uint16_t decode_two(uint32_t code) {
  uint8_t b[3] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), 0};
  uint16_t u = 0;
  EXPECT_EQ(eng_sjis_get_char(b, &u), 2u) << std::hex << code;
  return u;
}

uint32_t encode(uint16_t u) {
  uint8_t out[2] = {0, 0};
  uint32_t n = eng_sjis_put_char(&u, out, 2);
  return n == 2 ? out[0] * 256u + out[1] : out[0];
}

// A heap copy of exactly n bytes, so that a read past them is caught.
std::unique_ptr<uint8_t[]> exact(const std::string& s) {
  std::unique_ptr<uint8_t[]> p(new uint8_t[s.size()]);
  std::copy(s.begin(), s.end(), p.get());
  return p;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

#ifdef ZK_ENCTABLES_TOOL
TEST(EncodingTables, ToolReproducesTheCommittedTables) {
  const char* src = ZK_ENGINE_SOURCE_DIR;
  std::string out = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/enc_tables.cpp";
  std::string cmd = std::string(ZK_ENCTABLES_TOOL) + " " + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string made = read_file(out);
  ASSERT_FALSE(made.empty());
  EXPECT_TRUE(made == read_file(std::string(src) + "/engine/base/enc_tables.cpp"))
      << "engine/base/enc_tables.cpp differs from what tools/enctables writes";
}
#endif

TEST(EncodingTables, CountsPrivateCodesAndInverse) {
  uint32_t mapped = 0, private_codes = 0;
  uint16_t last_private = 0;
  for (uint32_t code = 0x8140; code <= 0xFCFF; ++code) {
    uint8_t lead = code >> 8;
    if (lead >= 0xA0 && lead <= 0xDF) continue;
    uint16_t u = 0;
    if (code < 0xA000)
      u = kSjisDecode81[code - 0x8140];
    else if (code >= 0xE040 && code < 0xF000)
      u = kSjisDecodeE0[code - 0xE040];
    else if (code >= 0xF040)
      u = kSjisDecodeF0[code - 0xF040];
    else
      continue;
    if (!u) continue;
    ++mapped;
    if (u >= 0xE000 && u <= 0xE12E) {
      // Numbered upwards in ascending order of their codes.
      EXPECT_EQ(u, private_codes == 0 ? 0xE000 : last_private + 1) << std::hex << code;
      last_private = u;
      ++private_codes;
    }
    // The encoder is the decoder's inverse, except that row-13 twins give
    // their row-2 code.
    uint32_t back = encode(u);
    if (back != code) {
      EXPECT_TRUE(code >= 0x8790 && code <= 0x879C) << std::hex << code << " -> " << back;
      EXPECT_EQ(decode_two(back), u);
      EXPECT_LT(back, 0x8200u);
    }
  }
  EXPECT_EQ(mapped, 10657u);
  EXPECT_EQ(private_codes, 303u);

  // Every unit the encoder knows decodes back to itself, apart from the few
  // extra Latin-1 encodings.
  uint32_t pages = 0;
  for (uint32_t high = 0; high < 256; ++high) {
    if (!kSjisEncodePages[high]) continue;
    ++pages;
    for (uint32_t low = 0; low < 256; ++low) {
      uint16_t code = kSjisEncodePages[high][low];
      uint16_t u = static_cast<uint16_t>(high * 256 + low);
      if (!code || u == 0xA2 || u == 0xA3 || u == 0xA5 || u == 0xAC || u == 0xAD) continue;
      uint8_t b[3] = {static_cast<uint8_t>(code > 0xFF ? code >> 8 : code), static_cast<uint8_t>(code), 0};
      uint16_t d = 0;
      eng_sjis_get_char(b, &d);
      EXPECT_EQ(d, u) << std::hex << u;
    }
  }
  for (uint32_t high : {0x00u, 0x03u, 0x04u, 0x20u, 0x24u, 0x26u, 0x30u, 0x32u, 0x33u, 0x4Eu, 0x9Fu, 0xFFu})
    EXPECT_NE(kSjisEncodePages[high], nullptr) << std::hex << high;
  EXPECT_GT(pages, 0u);
}

TEST(EncodingChars, ShiftJisCodesOfNote) {
  struct Case {
    uint32_t code;
    uint16_t unit;
  } decodes[] = {
      {0x815F, 0xFF3C}, {0x8160, 0xFF5E}, {0x8161, 0x2225}, {0x817C, 0xFF0D}, {0x8191, 0xFFE0},
      {0x8192, 0xFFE1}, {0x81CA, 0xFFE2}, {0x8790, 0x2252}, {0x87A0, 0xE000}, {0x8861, 0xE001},
      {0xFCF4, 0xE12E}, {0x81AD, 0x0020}, {0x82A0, 0x3042}, {0x889F, 0x4E9C},
  };
  for (auto c : decodes) EXPECT_EQ(decode_two(c.code), c.unit) << std::hex << c.code;

  struct Enc {
    uint16_t unit;
    uint32_t code;
  } encodes[] = {
      {0x00A5, 0x5C},   {0xFF3C, 0x815F}, {0x301C, 0x20},   {0x2252, 0x81E0}, {0xE000, 0x87A0},
      {0xE12E, 0xFCF4}, {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00AC, 0x81CA}, {0x00AD, 0x2D},
      {0x0000, 0x20},   {0x0009, 0x09},   {0x007F, 0x7F},   {0x00FE, 0xFE},   {0x3042, 0x82A0},
      {0xFF71, 0xB1},   {0x1234, 0x20},
  };
  for (auto e : encodes) EXPECT_EQ(encode(e.unit), e.code) << std::hex << e.unit;

  struct Single {
    uint8_t byte;
    uint16_t unit;
  } singles[] = {{0x5C, 0x5C}, {0x7E, 0x7E}, {0xB1, 0xFF71}, {0xA0, 0x20}, {0x80, 0x20},
                 {0xFD, 0x20}, {0x01, 0x20}, {0x0A, 0x0A},   {0x0D, 0x0D}, {0x7F, 0x20}};
  for (auto s : singles) {
    uint8_t b[2] = {s.byte, 0};
    uint16_t u = 1;
    EXPECT_EQ(eng_sjis_get_char(b, &u), 1u);
    EXPECT_EQ(u, s.unit) << std::hex << int(s.byte);
  }

  // A two-byte code is written only when it fits.
  uint16_t a = 0x3042;
  uint8_t out[2] = {9, 9};
  EXPECT_EQ(eng_sjis_put_char(&a, out, 1), 2u);
  EXPECT_EQ(out[0], 9);
}

TEST(EncodingChars, Utf8CodersAndSurrogates) {
  struct Case {
    std::string bytes;
    u16s units;
  } cases[] = {
      {"\xE3\x81\x82", {0x3042}},
      {"\xE3\x41", {0xE3, 0x41}},
      {"\xF0\x9F\x98\x80", {0xF0, 0x9F, 0x98, 0x80}},
      {"\xC3\xA9", {0xE9}},
      {"\xE9", {0xE9}},
      {"\xC0\x80", {0x0000}},  // overlong forms come as they are
      {"\xED\xA0\xBD", {0xD83D}},
  };
  for (auto& c : cases) {
    auto in = exact(c.bytes);
    u16s out(c.units.size() + 1, 0xFFFF);
    uint32_t n = eng_utf8_to_utf16(in.get(), static_cast<uint32_t>(c.bytes.size()), out.data(),
                                   static_cast<uint32_t>(out.size()));
    // A decoded 0 unit is written; the converter then stops at the next 0 byte.
    EXPECT_EQ(n, c.units.size()) << c.bytes;
    EXPECT_EQ(u16s(out.begin(), out.begin() + n), c.units) << c.bytes;
  }

  uint16_t u = 0x3042;
  uint8_t buf[4] = {};
  EXPECT_EQ(eng_utf8_put_char(&u, buf, 2), 3u);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(eng_utf8_put_char(&u, buf, 3), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "\xE3\x81\x82");
  uint16_t s = 0xDE00;
  EXPECT_EQ(eng_utf8_put_char(&s, buf, 4), 3u);  // surrogates become three-byte sequences

  EXPECT_EQ(eng_surrogates_combine(0xD83DDE00u), 0x1F600u);
  EXPECT_EQ(eng_surrogates_combine(0x41u), 0x41u);

  uint32_t len = 0, code = 0;
  EXPECT_EQ(eng_utf8_char_sjis_code(reinterpret_cast<const uint8_t*>("\xE3\x81\x82"), &len, &code), 2u);
  EXPECT_EQ(len, 3u);
  EXPECT_EQ(code, 0x82A0u);
  uint8_t two[2] = {};
  EXPECT_EQ(eng_utf8_char_to_sjis(reinterpret_cast<const uint8_t*>("A"), two), 1u);
  EXPECT_EQ(two[0], 'A');
}

TEST(EncodingStrings, BoundedConvertersTruncateAtCharacters) {
  const uint16_t a[] = {0x3042, 0};
  uint8_t out[8];
  EXPECT_EQ(eng_utf16_to_utf8(a, 0, out, 3), 0u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(eng_utf16_to_utf8(a, 0, out, 4), 3u);
  EXPECT_EQ(eng_utf16_to_utf8(a, 0, out, 0), 0u);

  const uint8_t abc[] = "abcdef";
  uint16_t w[8];
  EXPECT_EQ(eng_utf8_to_utf16(abc, 0, w, 4), 3u);
  EXPECT_EQ(w[3], 0);
  EXPECT_EQ(eng_sjis_to_utf16(abc, 0, w, 4), 3u);

  // utf16 -> UTF-8 with a count does not stop at a 0 unit; the others do.
  const uint16_t z[] = {'a', 0, 'b', 0};
  EXPECT_EQ(eng_utf16_to_utf8(z, 3, out, 8), 3u);
  EXPECT_EQ(eng_utf16_to_sjis(z, 3, out, 8), 1u);

  const uint16_t kana[] = {0x3042, 0x3044, 0};
  EXPECT_EQ(eng_utf16_to_sjis(kana, 0, out, 4), 2u);  // the second code needs two more bytes
  EXPECT_EQ(eng_utf16_to_sjis(kana, 0, out, 5), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "\x82\xA0\x82\xA2");

  uint8_t u8[16];
  EXPECT_EQ(eng_sjis_to_utf8(reinterpret_cast<const uint8_t*>("\x82\xA0"
                                                              "a"),
                             0, u8, 16),
            4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(u8)),
            "\xE3\x81\x82"
            "a");
  EXPECT_EQ(eng_utf8_to_sjis(u8, 0, out, 8), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out)),
            "\x82\xA0"
            "a");
  EXPECT_EQ(eng_utf8_to_sjis(u8, 0, out, 2), 0u);
}

TEST(EncodingStrings, NoReadPastTheGivenLength) {
  // Each input ends in the middle of a character, in a buffer of exactly
  // its size; ASan reports any read beyond.
  uint16_t w[8];
  uint8_t b[16];
  auto lead = exact("a\x82");
  EXPECT_EQ(eng_sjis_to_utf16(lead.get(), 2, w, 8), 2u);
  EXPECT_EQ(w[1], 0x20);
  EXPECT_EQ(eng_sjis_char_count(lead.get(), 2), 2u);
  EXPECT_EQ(eng_sjis_to_utf8(lead.get(), 2, b, 16), 2u);
  uint32_t consumed = 0;
  EXPECT_EQ(eng_sjis_to_utf8_unbounded(lead.get(), &consumed, 2, b), 2u);
  EXPECT_EQ(consumed, 2u);
  auto cut = exact("a\xE3\x81");
  EXPECT_EQ(eng_utf8_to_utf16(cut.get(), 3, w, 8), 3u);
  EXPECT_EQ(w[1], 0xE3);
  EXPECT_EQ(eng_utf8_char_count(cut.get(), 3), 3u);
  EXPECT_EQ(eng_utf8_to_sjis(cut.get(), 3, b, 16), 3u);
}

TEST(EncodingStrings, MeasuringAndSizes) {
  const uint16_t mixed[] = {'a', 0xE9, 0x3042, 0};
  EXPECT_EQ(eng_utf16_utf8_size(mixed, 0), 6u);
  EXPECT_EQ(eng_utf16_sjis_size(mixed, 0), 4u);  // U+00E9 has no code: one space
  EXPECT_EQ(eng_utf16_utf8_size(mixed, 1), 1u);
  uint32_t count = 0;
  EXPECT_EQ(eng_utf8_sizes(reinterpret_cast<const uint8_t*>("a\xE3\x81\x82"), 4, &count), 4u);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(eng_wcs_byte_size(mixed), 6);
  std::vector<uint16_t> long_text(6000, 'x');
  EXPECT_LT(eng_wcs_byte_size(long_text.data()), 0);  // no terminator in reach

  uint32_t bytes = 0, chars = 0, sjis = 0;
  const uint8_t* s = reinterpret_cast<const uint8_t*>("a\xE3\x81\x82z");
  EXPECT_EQ(eng_utf8_measure(s, 0, &bytes, &chars, &sjis), 0);
  EXPECT_EQ(bytes, 5u);
  EXPECT_EQ(chars, 3u);
  EXPECT_EQ(sjis, 4u);
  EXPECT_EQ(eng_utf8_measure(s, 4, &bytes, &chars, &sjis), 0);
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(chars, 2u);
  EXPECT_EQ(eng_utf8_measure(s, 2, &bytes, &chars, &sjis), -255);  // the kana would end beyond
}

TEST(EncodingPool, DupsScratchAndCountedStrings) {
  zktest::EngineFixture f(256 * 1024);
  uint32_t units = 9;
  uint16_t* a =
      eng_bytes_dup_utf16(f.ctx(), reinterpret_cast<const uint8_t*>("abc"), 0, ENC_SHIFT_JIS, &units);
  uint16_t* b = eng_bytes_dup_utf16(f.ctx(), reinterpret_cast<const uint8_t*>("abc"), 0, ENC_UTF8, &units);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(units, 3u);
  EXPECT_EQ(eng_wcscmp(a, b), 0);
  uint16_t* empty = eng_bytes_dup_utf16(f.ctx(), reinterpret_cast<const uint8_t*>(""), 0, ENC_UTF8, &units);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  EXPECT_EQ(eng_bytes_dup_utf16(f.ctx(), reinterpret_cast<const uint8_t*>("abc"), 0, 5, &units), nullptr);
  EXPECT_EQ(units, 0u);
  EXPECT_EQ(eng_utf8_dup_utf16(f.ctx(), reinterpret_cast<const uint8_t*>(""), &units), nullptr);
  uint16_t* k = eng_utf8_dup_utf16(f.globals(), reinterpret_cast<const uint8_t*>("\xE3\x81\x82!"), &units);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(units, 2u);
  uint32_t nbytes = 0;
  uint8_t* back = eng_utf16_dup_utf8(f.ctx(), k, &nbytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back)), "\xE3\x81\x82!");
  EXPECT_EQ(nbytes, 4u);
  const uint16_t nothing[] = {0};
  EXPECT_EQ(eng_utf16_dup_utf8(f.ctx(), nothing, &nbytes), nullptr);

  uint8_t sj[8];
  uint32_t in_len = 0, count = 0;
  EXPECT_EQ(eng_utf8_to_sjis_unbounded(f.ctx(), back, &in_len, 4, sj, &count), 3u);
  EXPECT_EQ(in_len, 4u);
  EXPECT_EQ(count, 2u);

  // Scratch converters overwrite one shared buffer and cap their input.
  std::vector<uint16_t> long_units(700, 'q');
  long_units.push_back(0);
  uint8_t* s1 = eng_utf16_to_utf8_scratch(f.ctx(), long_units.data());
  EXPECT_EQ(eng_strlen(reinterpret_cast<char*>(s1)), 511u);
  uint8_t* s2 = eng_utf16_to_sjis_scratch(f.ctx(), k);
  EXPECT_EQ(s1, s2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s2)), "\x82\xA0!");
  std::string many(1100, 'z');
  uint16_t* su = eng_sjis_to_utf16_scratch(f.ctx(), reinterpret_cast<const uint8_t*>(many.c_str()));
  EXPECT_EQ(eng_wcslen(su), 511u);
  EXPECT_EQ(eng_strlen(reinterpret_cast<char*>(
                eng_sjis_to_utf8_scratch(f.ctx(), reinterpret_cast<const uint8_t*>(many.c_str())))),
            511u);

  CountedString cs{};
  EXPECT_EQ(eng_cstr_set(f.ctx(), &cs, "x\xE3\x81\x82"), 0);
  EXPECT_EQ(cs.length, 4u);
  EXPECT_EQ(cs.bytes[4], 0);
  char* dup = eng_cstr_dup(f.ctx(), &cs);
  EXPECT_STREQ(dup, "x\xE3\x81\x82");
  uint16_t* w = eng_cstr_dup_utf16(f.ctx(), &cs);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w[1], 0x3042);
  EXPECT_EQ(eng_cstr_set(f.ctx(), &cs, ""), 0);
  EXPECT_EQ(cs.bytes, nullptr);
  EXPECT_EQ(cs.length, 0u);

  uint32_t free_before = 0;
  EXPECT_EQ(eng_pool_free_bytes(f.ctx(), &free_before), 0);
  EXPECT_EQ(free_before, f.pool()->region_size - f.pool()->used);
}

TEST(EncodingPool, SplitByAvailabilityAndOutOfMemory) {
  zktest::EngineFixture f(64 * 1024);
  f.mark(0x3044);  // marked: drawn as an external character
  CountedString cs{};
  eng_cstr_set(f.ctx(), &cs,
               "a\xE3\x81\x82\xE3\x81\x84\xE4\xB8\x80");  // a, U+3042, U+3044, U+4E00 (page absent)
  uint8_t* avail = nullptr;
  uint16_t* unavail = nullptr;
  uint32_t na = 0, nu = 0;
  EXPECT_EQ(eng_cstr_split_available(f.ctx(), &cs, &avail, &na, &unavail, &nu), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(avail), na), "a\xE3\x81\x82");
  ASSERT_EQ(nu, 2u);
  EXPECT_EQ(unavail[0], 0x3044);
  EXPECT_EQ(unavail[1], 0x4E00);

  // Out of pool memory: -17 in last_error, null, and the pool's failure flag
  // that the control entry reports as -15.
  f.pool()->growable = 0;  // no extra chunks from the root pool
  std::vector<void*> hog;
  while (void* p = eng_pool_alloc(f.pool(), 1024)) hog.push_back(p);
  f.pool()->failed = 0;
  f.globals()->last_error = 0;
  std::string big(4000, 'a');
  EXPECT_EQ(eng_bytes_dup_utf16(f.ctx(), reinterpret_cast<const uint8_t*>(big.c_str()), 0, ENC_UTF8, &na),
            nullptr);
  EXPECT_EQ(f.globals()->last_error, -17);
  EXPECT_EQ(f.pool()->failed, 1u);
  CountedString other{};
  EXPECT_EQ(eng_cstr_set(f.ctx(), &other, big.c_str()), -17);
  EXPECT_EQ(other.bytes, nullptr);
  for (void* p : hog) eng_pool_free(f.pool(), p);
  f.pool()->growable = 1;
}

}  // namespace
