/*
 * Converts wide text between UTF-16, UTF-32 and QString. The two functions in zkhost do the
 * decoding and put U+FFFD in place of bad input instead of failing; the bvf_ functions add the
 * measuring, the allocation and the terminator. Null and empty stay apart in both directions: a
 * null pointer becomes a null string and a null string a null pointer.
 */
#include "renderer/host/HostText.h"

#include <cstdlib>
#include <cstring>

namespace zkhost {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
bool isHigh(uint32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(uint32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}
}  // namespace

std::u16string utf16FromUtf32(const uint32_t* text, size_t length) {
  std::u16string out;
  if (!text) return out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = text[i];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c >= 0x10000) {
      // For U+1F600 the rest is 0xF600: its upper bits 0x3D give 0xD83D, its lower ten bits 0x200
      // give 0xDE00.
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

std::u32string utf32FromUtf16(const uint16_t* text, size_t length) {
  std::u32string out;
  if (!text) return out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    uint32_t u = text[i];
    // The length check keeps the look-ahead inside the text. When no low half follows, only the
    // high unit is replaced and the next unit is read on its own.
    if (isHigh(u) && i + 1 < length && isLow(text[i + 1])) {
      out.push_back(char32_t(0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
      ++i;
    } else {
      out.push_back(isHigh(u) || isLow(u) ? kReplacement : char32_t(u));
    }
  }
  return out;
}

size_t utf16Length(const uint16_t* text) {
  size_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

size_t utf32Length(const uint32_t* text) {
  size_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

}  // namespace zkhost

QString bvf_string_from_utf16(const uint16_t* text) {
  if (!text) return QString();
  // This constructor copies the units, so the string does not depend on the caller's buffer
  // afterwards.
  return QString(reinterpret_cast<const QChar*>(text), qsizetype(zkhost::utf16Length(text)));
}

QString bvf_string_from_utf32(const uint32_t* text) {
  if (!text) return QString();
  std::u16string units = zkhost::utf16FromUtf32(text, zkhost::utf32Length(text));
  return QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(units.size()));
}

uint32_t* bvf_string_to_utf32(uint32_t* buffer, const QString& string) {
  if (string.isNull()) return nullptr;
  const size_t length = size_t(string.size());
  if (!buffer) buffer = static_cast<uint32_t*>(std::calloc(length + 1, sizeof(uint32_t)));
  if (!buffer) return nullptr;
  std::u32string wide = zkhost::utf32FromUtf16(reinterpret_cast<const uint16_t*>(string.utf16()), length);
  // Never more units than the UTF-16 text had.
  std::memcpy(buffer, wide.data(), wide.size() * sizeof(uint32_t));
  // The end is that of the converted text: "a" plus U+1F600 is three UTF-16 units but two here, so
  // the zero goes to index 2.
  buffer[wide.size()] = 0;
  return buffer;
}

uint16_t* bvf_string_to_utf16(uint16_t* buffer, const QString& string) {
  if (string.isNull()) return nullptr;
  const size_t length = size_t(string.size());
  if (!buffer) buffer = static_cast<uint16_t*>(std::calloc(length + 1, sizeof(uint16_t)));
  if (!buffer) return nullptr;
  // A plain copy: a lone surrogate passes through unchanged, unlike in the UTF-32 version.
  std::memcpy(buffer, string.utf16(), length * sizeof(uint16_t));
  buffer[length] = 0;
  return buffer;
}
