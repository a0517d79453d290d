// Stand-in for the markup layer's inline-object maker until that layer
// builds it: an object run of a given size, recording what it was asked.
#pragma once

#include <cstdint>
#include <string>

namespace zktest {

struct GlyphObjectStandIn {
  int calls = 0;
  bool fail = false;
  int16_t advance = 20;
  int16_t height = 20;
  std::string name;
  std::string code;  // the attribute list's "alt_code"
  int32_t kind = 0;
  uint8_t encoding = 0;
};
extern GlyphObjectStandIn glyph_object_stand_in;
void reset_glyph_object_stand_in();

}  // namespace zktest
