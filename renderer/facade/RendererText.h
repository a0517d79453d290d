// Conversions between the application's strings and the binding's wide
// strings and position strings. Qt Core only, so the meta readers that use
// them can be fuzzed without the rest of the renderer.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>

// The characters before the terminator; null for a null pointer.
QString xsw_wstr_to_string(const char32_t* text);
QString xsw_wstr_to_string_or_empty(const char32_t* text);
// A null string gives an empty one; the terminator is the string's own.
std::u32string xsw_string_to_wstr(const QString& text);
// 16 lower-case digits of the position, then "00000000FFFFFFFF".
std::u32string xsw_position_to_wstr(uint64_t position);
QString xsw_position_to_hex(uint64_t value);
// Texts of exactly 32, 16 or 8 characters are read (of 32 only the first
// 16): leading white space, an optional "0x", then hex digits. Anything else
// is 0.
uint64_t xsw_hex_to_position(QStringView text);
uint64_t xsw_wstr_to_position(const char32_t* text);

// A position is the flow id in the high 32 bits and the offset below.
constexpr uint64_t setOffset(uint64_t flow, uint64_t offset) { return (flow << 32) + offset; }
constexpr uint64_t getFlowID(uint64_t position) { return position >> 32; }
