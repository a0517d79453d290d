/*
 * Checks small host helpers with fixed inputs: bounded formatting, conversions between UTF-16,
 * UTF-32 and Qt strings, and a few hook, lock and pixel calls. The tests share no state. Converted
 * texts that a call allocates belong to the caller, which is why the tests pass them to std::free.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "renderer/host/HostText.h"
#include "tests/renderer/support/HostSupport.h"

TEST(Sprintf, BoundedByTheBufferSize) {
  char buffer[8];
  std::memset(buffer, 'z', sizeof buffer);
  EXPECT_EQ(xsw_sprintf(buffer, sizeof buffer, "%d-%s", 42, "ab"), 5);
  EXPECT_STREQ(buffer, "42-ab");
  std::memset(buffer, 'z', sizeof buffer);
  // Six characters and a terminator do not fit in 4, so the call gives -1 and leaves an empty
  // string, not "abc".
  EXPECT_EQ(xsw_sprintf(buffer, 4, "%s", "abcdef"), -1);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[4], 'z');  // nothing past the size
  // Seven characters plus the terminator fill the 8 bytes exactly, the longest text that fits.
  EXPECT_EQ(xsw_sprintf(buffer, sizeof buffer, "%s", "1234567"), 7);
  EXPECT_EQ(xsw_sprintf(nullptr, 8, "x"), -1);
  EXPECT_EQ(xsw_sprintf(buffer, sizeof buffer, nullptr), -1);
  EXPECT_EQ(xsw_sprintf(buffer, 0, "x"), -1);
}

TEST(Text, Utf32ToUtf16WithSurrogatePairs) {
  const uint32_t text[] = {0x41, 0x1F600, 0x3042, 0x110000, 0xD800, 0};
  uint16_t* out = xsw_wstr32_to_utf16(text);
  ASSERT_NE(out, nullptr);
  // 0x1F600 - 0x10000 = 0xF600; its upper ten bits 0x3D give 0xD83D, its lower ten bits 0x200 give
  // 0xDE00. 0x110000 and the lone 0xD800 are no characters, so each becomes 0xFFFD.
  const uint16_t expected[] = {0x41, 0xD83D, 0xDE00, 0x3042, 0xFFFD, 0xFFFD, 0};
  EXPECT_EQ(std::memcmp(out, expected, sizeof expected), 0);
  std::free(out);
  const uint32_t empty[] = {0};
  out = xsw_wstr32_to_utf16(empty);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out[0], 0);
  std::free(out);
  EXPECT_EQ(xsw_wstr32_to_utf16(nullptr), nullptr);
}

TEST(Text, StringsToAndFromWideText) {
  const QString s = QString::fromUtf8("a\xF0\x9F\x98\x80\xE3\x81\x82");  // a, U+1F600, U+3042
  uint32_t* wide = bvf_string_to_utf32(nullptr, s);
  ASSERT_NE(wide, nullptr);
  const uint32_t expected32[] = {0x61, 0x1F600, 0x3042, 0};
  EXPECT_EQ(std::memcmp(wide, expected32, sizeof expected32), 0);
  EXPECT_EQ(bvf_string_from_utf32(wide), s);
  std::free(wide);
  // Exactly enough: one unit for a, two for the pair, one for U+3042 and the terminator.
  uint16_t units[5];
  EXPECT_EQ(bvf_string_to_utf16(units, s), units);
  EXPECT_EQ(units[1], 0xD83D);
  EXPECT_EQ(units[4], 0);
  EXPECT_EQ(bvf_string_from_utf16(units), s);
  EXPECT_TRUE(bvf_string_from_utf16(nullptr).isNull());
  EXPECT_EQ(bvf_string_to_utf32(nullptr, QString()), nullptr);
  // A lone surrogate becomes U+FFFD on the way to UTF-32.
  const uint16_t lone[] = {0xDC00, 0x42};
  EXPECT_EQ(zkhost::utf32FromUtf16(lone, 2), (std::u32string{0xFFFD, 0x42}));
}

TEST(Utilities, TicksHooksAndLocks) {
  EXPECT_EQ(xsw_host_tick_start(nullptr), 0u);
  EXPECT_EQ(xsw_host_tick_start(nullptr), 0u);
  xsw_host_tick_stop(nullptr, 12345);
  int32_t value = 7;
  EXPECT_EQ(xsw_host_open_hook(&value), 0);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(xsw_host_flag_query(), 0);

  XswLock* lock = xsw_lock_new();
  ASSERT_NE(lock, nullptr);
  xsw_lock_acquire(lock);
  xsw_lock_release(lock);
  xsw_lock_free(lock);
  // Full channels come out full, not 248 / 252 / 248.
  EXPECT_EQ(xsw_rgb565_to_argb(0xFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(xsw_rgb565_to_argb(0x0000), 0xFF000000u);
  // The top bits of a channel refill its low bits: red 16 gives 128 + 4 = 0x84, green 32 gives 128
  // + 2 = 0x82.
  EXPECT_EQ(xsw_rgb565_to_argb(0x8410), 0xFF848284u);
}
