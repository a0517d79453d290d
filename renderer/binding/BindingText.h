// Text between the host side (UTF-32) and the engine (UTF-16), through the
// host's one conversion pair: characters above U+FFFF travel as surrogate
// pairs, nothing is truncated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zkbinding {

// The engine form of a wide text (without its terminator; c_str() ends it).
std::u16string narrowText(std::u32string_view text);
// The host form of a zero-terminated engine text; empty for null.
std::u32string widenText(const uint16_t* text);
// The host form of count engine units (a terminator among them ends it).
std::u32string widenText(const uint16_t* text, size_t count);

// Writes text into a fixed field of capacity characters: at most
// capacity - 1 of them, the rest of the field zero.
void copyTextField(char32_t* field, size_t capacity, std::u32string_view text);

// The engine form of text copied into a 34-unit field with its terminator:
// at most 33 units, a surrogate pair whole or not at all. The units written
// before the terminator.
size_t copyNarrow34(uint16_t* field, std::u32string_view text);

// How many of the comma-separated tokens of text equal one of names; each
// match is appended to matches when given.
size_t matchTokens(std::u32string_view text, const std::vector<std::u32string_view>& names,
                   std::vector<std::u32string>* matches);

}  // namespace zkbinding
