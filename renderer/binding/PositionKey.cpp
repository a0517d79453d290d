/*
 * Converts position, marker, bookmark and unique keys between text and numbers. The hexadecimal
 * parsers share hexField, which reports a bad digit, but their callers turn that into 0, so a key
 * is refused for its length or a null pointer and not for its digits. Text comes as pointer and
 * length and needs no terminator.
 */
#include "renderer/binding/PositionKey.h"

#include <charconv>
#include <limits>

namespace zkbinding {

namespace {

int hexValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return int(c - U'0');
  if (c >= U'a' && c <= U'f') return int(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return int(c - U'A') + 10;
  return -1;
}

// Digits [from, from + count) as an unsigned number; nullopt when one is
// not a hexadecimal digit or the text is too short.
std::optional<uint32_t> hexField(const char32_t* text, size_t length, size_t from, size_t count) {
  // The sum is made in 64 bits so that it cannot wrap where size_t is narrower.
  if (!text || uint64_t{from} + count > length) return std::nullopt;
  uint32_t value = 0;
  for (size_t i = from; i < from + count; ++i) {
    int digit = hexValue(text[i]);
    if (digit < 0) return std::nullopt;
    value = value << 4 | uint32_t(digit);
  }
  return value;
}

void appendHex8(std::u32string& out, uint32_t value) {
  static constexpr char32_t kDigits[] = U"0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

}  // namespace

// Stops at capacity, so a full field without a terminator is not read past its end.
size_t boundedLength(const char32_t* text, size_t capacity) {
  if (!text) return 0;
  size_t n = 0;
  while (n < capacity && text[n] != 0) ++n;
  return n;
}

uint32_t hexDigits8(const char32_t* text, size_t length) {
  return hexField(text, length, 0, 8).value_or(0);
}

// With 8 to 15 characters the flow half is still read and the low half is 0.
uint64_t hexDigits16(const char32_t* text, size_t length) {
  return uint64_t{hexDigits8(text, length)} << 32 | (length >= 16 ? hexDigits8(text + 8, length - 8) : 0);
}

std::optional<PagePosition> parsePositionString(const char32_t* text, size_t length) {
  if (!text || length < 16) return std::nullopt;
  PagePosition p;
  p.flowId = hexDigits8(text, length);
  p.offset = hexDigits8(text + 8, length - 8);
  if (length >= 32) {
    // Reads the low four digits of the eight that formatPosition writes: -1 is written as
    // FFFFFFFF, and its FFFF reads back as -1.
    p.first = int16_t(hexField(text, length, 20, 4).value_or(0));
    p.second = int16_t(hexField(text, length, 28, 4).value_or(0));
  }
  return p;
}

std::u32string formatPosition(const PagePosition& position) {
  std::u32string out;
  out.reserve(32);
  appendHex8(out, position.flowId);
  appendHex8(out, position.offset);
  appendHex8(out, uint32_t(int32_t(position.first)));
  appendHex8(out, uint32_t(int32_t(position.second)));
  return out;
}

std::optional<MarkerKey> parsePositionKey(const char32_t* text, size_t length) {
  if (!text || length < 16) return std::nullopt;
  return MarkerKey{hexDigits8(text, length), hexDigits8(text + 8, length - 8)};
}

std::u32string formatMarkerKey(const MarkerKey& key) {
  std::u32string out;
  out.reserve(16);
  appendHex8(out, key.flowIndex);
  appendHex8(out, key.offset);
  return out;
}

std::optional<BookmarkKey> parseBookmarkKey(const char32_t* text, size_t length) {
  // Unlike parsePositionKey, which ignores what follows 16 digits, this takes only the two exact
  // lengths.
  if (!text || (length != 16 && length != 32)) return std::nullopt;
  BookmarkKey key;
  key.flowId = hexDigits8(text, length);
  key.offset = hexDigits8(text + 8, length - 8);
  if (length == 32) {
    key.first = int16_t(hexField(text, length, 20, 4).value_or(0));
    key.second = int16_t(hexField(text, length, 28, 4).value_or(0));
  }
  return key;
}

uint64_t parseUniqueKey(const char32_t* text, size_t length) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t value = 0;
  for (size_t i = 0; text && i < length && text[i] >= U'0' && text[i] <= U'9'; ++i) {
    uint64_t digit = uint64_t(text[i] - U'0');
    // Tested before multiplying, so a number too large gives kMax instead of wrapping:
    // 1844674407370955161 may still take a 5, but not a 6.
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  return value;
}

std::u32string formatUniqueKey(uint64_t number) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  size_t n = size_t(end - digits);
  // Pads to eight digits, so 42 gives 00000042; longer numbers are kept whole.
  std::u32string out(n < 8 ? 8 - n : 0, U'0');
  for (const char* p = digits; p != end; ++p) out.push_back(char32_t(*p));
  return out;
}

}  // namespace zkbinding
