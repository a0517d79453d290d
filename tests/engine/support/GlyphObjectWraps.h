// The markup layer's glyph-object maker behind a link wrap (compose and
// markup tests): it records what it was asked and makes the real object
// unless told to fail.
#pragma once

#include <cstdint>
#include <string>

namespace zktest {

struct GlyphObjectCalls {
  int calls = 0;
  bool fail = false;  // answer -255 without making anything
  std::string name;
  std::string code;  // the attribute list's "alt_code"
  int32_t kind = 0;
  uint8_t encoding = 0;
};
extern GlyphObjectCalls glyph_object_calls;
void reset_glyph_object_calls();

}  // namespace zktest
