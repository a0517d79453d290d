// The text forms of positions and marker numbers: position strings of page
// positions (flow id), marker keys (flow index), bookmark keys and the
// decimal marker number. Plain C++: the fuzz build compiles it without Qt.
// Every reader takes a length and never reads past it; texts from books,
// markers and stored files are hostile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zkbinding {

// A page position: the flow's id, the offset in it and two sub-positions.
struct PagePosition {
  uint32_t flowId = 0;
  uint32_t offset = 0;
  int16_t first = 0;
  int16_t second = -1;
  friend bool operator==(const PagePosition&, const PagePosition&) = default;
};

// What a marker key names: the flow by its index in the section's flow
// table, and the offset.
struct MarkerKey {
  uint32_t flowIndex = 0;
  uint32_t offset = 0;
  friend bool operator==(const MarkerKey&, const MarkerKey&) = default;
};

// What a bookmark key names: a page position too.
using BookmarkKey = PagePosition;

// Units before the first 0 within capacity (capacity when there is none).
size_t boundedLength(const char32_t* text, size_t capacity);

// Eight hexadecimal digits (either case) as a number; any other character,
// or fewer than eight, makes it 0.
uint32_t hexDigits8(const char32_t* text, size_t length);
// Sixteen digits the same way, the first eight in the high half.
uint64_t hexDigits16(const char32_t* text, size_t length);

// A position string of 16 digits (sub-positions 0 and -1) or 32 (digits
// 21-24 and 29-32, counted from 1, are the sub-positions); fewer than 16
// digits give none.
std::optional<PagePosition> parsePositionString(const char32_t* text, size_t length);
// The 32 upper-case digits of a position, sub-positions sign-extended.
std::u32string formatPosition(const PagePosition& position);

// The two numbers of a marker key's first 16 characters; none for a key
// shorter than 16.
std::optional<MarkerKey> parsePositionKey(const char32_t* text, size_t length);
// The 16 upper-case digits of a marker key.
std::u32string formatMarkerKey(const MarkerKey& key);

// A 16- or 32-character bookmark key; none for any other length.
std::optional<BookmarkKey> parseBookmarkKey(const char32_t* text, size_t length);

// The unsigned decimal number at the start of a marker's unique key: 0
// without digits; a number past 2^64 - 1 reads as 2^64 - 1.
uint64_t parseUniqueKey(const char32_t* text, size_t length);
// The number in decimal, at least 8 digits, zero-filled.
std::u32string formatUniqueKey(uint64_t number);

}  // namespace zkbinding
