/*
 * Converts between QString, the binding's UTF-32 strings and positions written as hex digits.
 * Positions are written with a fixed width and read back by scanHex, which stops at the first
 * character that is not a digit and never fails, so malformed text and a real position 0 look the
 * same to callers.
 */
#include "renderer/facade/RendererText.h"

#include <QList>
#include <cstdio>

namespace {

int hexValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return int(c - U'0');
  if (c >= U'a' && c <= U'f') return int(c - U'a' + 10);
  if (c >= U'A' && c <= U'F') return int(c - U'A' + 10);
  return -1;
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v'; }

// The scanner's reading of a hexadecimal number at the start of the text;
// digits past 64 bits saturate.
uint64_t scanHex(std::u32string_view text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  if (i + 2 < text.size() && text[i] == U'0' && (text[i + 1] == U'x' || text[i + 1] == U'X') &&
      hexValue(text[i + 2]) >= 0)
    i += 2;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    int d = hexValue(text[i]);
    if (d < 0) break;
    value = value > (UINT64_MAX >> 4) ? UINT64_MAX : (value << 4) | uint64_t(d);
  }
  return value;
}

}  // namespace

QString xsw_wstr_to_string(const char32_t* text) {
  if (!text) return {};
  size_t n = std::char_traits<char32_t>::length(text);
  QString s = QString::fromUcs4(text, qsizetype(n));
  // An empty conversion may come back null; null is kept for a null pointer alone.
  return s.isNull() ? QString(QLatin1String("")) : s;
}

QString xsw_wstr_to_string_or_empty(const char32_t* text) {
  return text ? xsw_wstr_to_string(text) : QString(QLatin1String(""));
}

std::u32string xsw_string_to_wstr(const QString& text) {
  std::u32string out;
  out.reserve(size_t(text.size()));
  for (char32_t c : text.toUcs4()) out.push_back(c);
  return out;
}

std::u32string xsw_position_to_wstr(uint64_t position) {
  char digits[40];
  std::snprintf(digits, sizeof digits, "%016llx00000000FFFFFFFF", static_cast<unsigned long long>(position));
  // Flow 2 with offset 5 gives "0000000200000005" followed by the fixed half.
  return std::u32string(digits, digits + 32);
}

QString xsw_position_to_hex(uint64_t value) {
  char digits[20];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
  return QString::fromLatin1(digits);
}

uint64_t xsw_hex_to_position(QStringView text) {
  qsizetype n = text.size();
  if (n != 32 && n != 16 && n != 8) return 0;
  std::u32string wide;
  // The second half of a 32-character text is dropped, so what xsw_position_to_wstr writes reads
  // back as the same position.
  for (qsizetype i = 0; i < (n == 32 ? 16 : n); ++i) wide.push_back(char32_t(text[i].unicode()));
  return scanHex(wide);
}

uint64_t xsw_wstr_to_position(const char32_t* text) {
  if (!text) return 0;
  // Stops at 16 characters or at a terminator, so a full position string and a bare 16-digit field
  // both work.
  size_t n = 0;
  while (n < 16 && text[n]) ++n;
  return scanHex(std::u32string_view(text, n));
}
