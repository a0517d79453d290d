#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

const uint16_t kAbc[] = {'a', 'b', 'c', 0};
const uint16_t kABd[] = {'A', 'B', 'd', 0};

TEST(Strings, NullRules) {
  // Comparisons: null left gives -1 (also both null), null right 1.
  EXPECT_EQ(eng_strcmp(nullptr, nullptr), -1);
  EXPECT_EQ(eng_strcmp("a", nullptr), 1);
  EXPECT_EQ(eng_strcmp(nullptr, "a"), -1);
  EXPECT_EQ(eng_wcscmp(nullptr, kAbc), -1);
  EXPECT_EQ(eng_wcscasecmp(kAbc, nullptr), 1);
  EXPECT_EQ(eng_strcasecmp(nullptr, nullptr), -1);
  EXPECT_EQ(eng_memcmp(nullptr, "a", 1), -1);
  EXPECT_EQ(eng_strncmp("a", nullptr, 1), 1);
  // Copies and searches do nothing with null.
  char buf[8] = "xy";
  EXPECT_EQ(eng_strcpy(nullptr, "a"), nullptr);
  EXPECT_EQ(eng_strcpy(buf, nullptr), nullptr);
  EXPECT_EQ(eng_strcat(buf, nullptr), nullptr);
  EXPECT_EQ(eng_strncat(nullptr, "a", 1), nullptr);
  EXPECT_EQ(eng_strchr(nullptr, 'a'), nullptr);
  EXPECT_EQ(eng_strstr(nullptr, "a"), nullptr);
  EXPECT_EQ(eng_memcpy(buf, nullptr, 4), buf);
  EXPECT_EQ(eng_memset(nullptr, 0, 4), nullptr);
  EXPECT_EQ(eng_strlen(nullptr), 0u);
  EXPECT_EQ(eng_wcslen(nullptr), 0u);
  uint16_t w[4] = {1, 0};
  EXPECT_EQ(eng_wcscpy(w, nullptr), w);
  EXPECT_EQ(eng_wcsncpy(w, nullptr, 2), w);
  EXPECT_EQ(eng_wcsncpy_term(w, nullptr, 2), nullptr);
  EXPECT_EQ(eng_atoi(nullptr), 0);
  int out = 7;
  EXPECT_EQ(eng_parse_int(nullptr, &out), -255);
  EXPECT_EQ(eng_itoa(5, nullptr, 10), nullptr);
  EXPECT_STREQ(buf, "xy");
}

TEST(Strings, ComparisonsAndCase) {
  EXPECT_EQ(eng_strcmp("abc", "abc"), 0);
  EXPECT_LT(eng_strcmp("abc", "abd"), 0);
  EXPECT_GT(eng_strcmp("\xE3", "a"), 0);  // unsigned difference
  EXPECT_EQ(eng_strncmp("abcx", "abcy", 3), 0);
  EXPECT_EQ(eng_strcasecmp("Shift_JIS", "shift_jis"), 0);
  EXPECT_NE(eng_strcasecmp("abc", "ab"), 0);
  EXPECT_EQ(eng_wcscasecmp(kAbc, kABd), 'c' - 'd');
  EXPECT_EQ(eng_memcasecmp("ABC", "abd", 2), 0);
  EXPECT_EQ(eng_fold_byte('Q'), 'q');
  EXPECT_EQ(eng_fold_byte(0x1C1), 0xC1);
  EXPECT_EQ(eng_digit_or_zero('7'), '7');
  EXPECT_EQ(eng_digit_or_zero('x'), 0);
  EXPECT_EQ(eng_abs(-5), 5);
}

TEST(Strings, CopiesAndSearches) {
  char b[8];
  std::memset(b, 'z', sizeof b);
  eng_strncpy(b, "ab", 5);
  EXPECT_EQ(std::string(b, 6), std::string("ab\0\0\0z", 6));
  std::memset(b, 'z', sizeof b);
  eng_strncpy(b, "abcdef", 3);
  EXPECT_EQ(std::string(b, 4), "abcz");  // no terminator
  char cat[16] = "ab";
  EXPECT_STREQ(eng_strncat(cat, "cdef", 2), "abcd");
  EXPECT_STREQ(eng_strcat(cat, "!"), "abcd!");
  const char* s = "a/b/c";
  EXPECT_EQ(eng_strchr(s, '/'), s + 1);
  EXPECT_EQ(eng_strrchr(s, '/'), s + 3);
  EXPECT_EQ(eng_strrchr(s, 0), s + 5);
  EXPECT_EQ(eng_strchr(s, 0), s + 5);
  EXPECT_EQ(eng_strchr(s, 'x'), nullptr);
  EXPECT_EQ(eng_strstr("aaab", "aab"), std::strstr("aaab", "aab"));
  EXPECT_EQ(eng_strstr(s, ""), s);
  EXPECT_EQ(eng_strstr(s, "x"), nullptr);
  const uint16_t hay[] = {'x', 'a', 'b', 'c', 0};
  const uint16_t empty[] = {0};
  EXPECT_EQ(eng_wcsstr(hay, kAbc), hay + 1);
  EXPECT_EQ(eng_wcsstr(empty, kAbc), nullptr);
  EXPECT_EQ(eng_wcsstr(hay, empty), hay);
  EXPECT_EQ(eng_wcsrchr(hay, 0), hay + 4);
  uint16_t w[6] = {9, 9, 9, 9, 9, 9};
  eng_wcsncpy_term(w, kAbc, 2);
  EXPECT_EQ(w[2], 9);  // src longer than n: no terminator
  eng_wcsncpy_term(w, kAbc, 3);
  EXPECT_EQ(w[3], 0);
  uint16_t cat16[8] = {'x', 0};
  eng_wcscat(cat16, kAbc);
  EXPECT_EQ(eng_wcslen(cat16), 4u);

  uint8_t m[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  eng_memmove(m + 2, m, 5);  // overlap, upwards
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m), 8), std::string("\1\2\1\2\3\4\5\x08", 8));
  uint8_t n[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  eng_memmove(n, n + 2, 5);  // overlap, downwards
  EXPECT_EQ(std::string(reinterpret_cast<char*>(n), 8), std::string("\3\4\5\6\7\6\7\x08", 8));
}

TEST(Strings, NumbersAndTruncation) {
  EXPECT_EQ(eng_atoi(" \t-42x"), -42);
  EXPECT_EQ(eng_atoi("\r5"), 0);
  EXPECT_EQ(eng_atoi("+17"), 17);
  int v = 0;
  EXPECT_EQ(eng_parse_int("0x1aF", &v), 0);
  EXPECT_EQ(v, 0x1AF);
  EXPECT_EQ(eng_parse_int("0x1g", &v), -255);
  EXPECT_EQ(eng_parse_int("123", &v), 0);
  EXPECT_EQ(v, 123);
  char b[16];
  EXPECT_STREQ(eng_itoa(-1, b, 16), "ffffffff");
  EXPECT_STREQ(eng_itoa(255, b, 8), "0");
  EXPECT_STREQ(eng_itoa(-1234, b, 10), "-1234");
  EXPECT_STREQ(eng_itoa(0, b, 16), "0");
  EXPECT_STREQ(eng_itoa(0x7fffffff, b, 16), "7fffffff");
  uint16_t s[] = {'a', 'b', 0xFFFF, 'c', 0};
  EXPECT_EQ(eng_wcs_truncate(s, 0), -252);
  EXPECT_EQ(eng_wcs_truncate(s, 3), 0);  // unit 2 is 0xFFFF: cut to 2
  EXPECT_EQ(eng_wcslen(s), 2u);
  uint16_t t[] = {'a', 'b', 'c', 0};
  eng_wcs_truncate(t, 2);
  EXPECT_EQ(eng_wcslen(t), 2u);
  eng_wcs_truncate(t, 5);
  EXPECT_EQ(eng_wcslen(t), 2u);
}

TEST(Strings, TokenisersAndDup) {
  zktest::EngineFixture f(4096);
  char text[] = ",,ab,c;;d";
  EXPECT_STREQ(eng_strtok(f.ctx(), text, ",;"), "ab");
  EXPECT_STREQ(eng_strtok(f.ctx(), nullptr, ",;"), "c");
  EXPECT_STREQ(eng_strtok(f.ctx(), nullptr, ",;"), "d");
  EXPECT_EQ(eng_strtok(f.ctx(), nullptr, ",;"), nullptr);
  uint16_t wide[] = {' ', 'x', ' ', ' ', 'y', 'z', 0};
  const uint16_t space[] = {' ', 0};
  uint16_t* t1 = eng_wcstok(f.ctx(), wide, space);
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(t1, wide + 1);
  EXPECT_EQ(wide[2], 0);
  uint16_t* t2 = eng_wcstok(f.ctx(), nullptr, space);
  EXPECT_EQ(t2, wide + 4);
  EXPECT_EQ(eng_wcstok(f.ctx(), nullptr, space), nullptr);

  char* d = eng_strdup(f.ctx(), "hello");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d, "hello");
  EXPECT_EQ(eng_strdup(f.ctx(), nullptr), nullptr);
  f.root()->used = 0xF000000;
  std::string big(5000, 'x');
  EXPECT_EQ(eng_strdup(f.ctx(), big.c_str()), nullptr);
  EXPECT_EQ(f.globals()->last_error, -17);
  f.root()->used = 4096;
}

}  // namespace
