// Text between the host side (UTF-32) and the engine (UTF-16), through the
// host's one conversion pair: characters above U+FFFF travel as surrogate
// pairs, nothing is truncated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

}  // namespace zkbinding
