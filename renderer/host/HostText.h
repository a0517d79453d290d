// The host's one pair of text conversions between UTF-32 and UTF-16, with
// surrogate pairs for characters above U+FFFF, and the string helpers built
// on them. Everything on the host side that converts wide text uses these.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zkhost {

// Code points that are not characters (above U+10FFFF, surrogates) become
// U+FFFD.
std::u16string utf16FromUtf32(const uint32_t* text, size_t length);
// A lone surrogate becomes U+FFFD.
std::u32string utf32FromUtf16(const uint16_t* text, size_t length);

// Units before the terminator; 0 for null.
size_t utf16Length(const uint16_t* text);
size_t utf32Length(const uint32_t* text);

}  // namespace zkhost

// A string of the 16-bit text up to its terminator; null for null.
QString bvf_string_from_utf16(const uint16_t* text);
// A string of the 32-bit text up to its terminator; null for null.
QString bvf_string_from_utf32(const uint32_t* text);
// Writes the string as zero-terminated UTF-32 into the buffer, which must
// hold length + 1 units; a null buffer is replaced by a zeroed allocation of
// that size (freed with std::free). Null for a null string.
uint32_t* bvf_string_to_utf32(uint32_t* buffer, const QString& string);
// The same with UTF-16 units.
uint16_t* bvf_string_to_utf16(uint16_t* buffer, const QString& string);
