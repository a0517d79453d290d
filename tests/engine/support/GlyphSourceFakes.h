// Stands in for the document model's external-character glyph sources:
// glyphs are registered by source name and code.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace zktest {

struct FakeGlyph {
  int16_t width;
  int16_t height;
};
// (source, code) -> glyph; the book's own source is looked up by the
// document's echar_source text.
extern std::map<std::pair<std::string, uint32_t>, FakeGlyph> glyphs;
// The sizes asked for, in order.
extern std::map<std::pair<std::string, uint32_t>, int32_t> glyph_sizes_asked;
extern int glyph_lookups;

}  // namespace zktest
