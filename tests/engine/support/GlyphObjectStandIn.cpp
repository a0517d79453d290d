#include "tests/engine/support/GlyphObjectStandIn.h"

#include <cstring>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace zktest {
GlyphObjectStandIn glyph_object_stand_in;
void reset_glyph_object_stand_in() { glyph_object_stand_in = GlyphObjectStandIn{}; }
}  // namespace zktest

using zktest::glyph_object_stand_in;

int doc_glyph_object_new(ZkEngineContext* ctx, const uint8_t* name, int32_t name_len, const char** attributes,
                         uint8_t encoding, FontRecord*, StyleState*, int32_t kind, ContentNode** out) {
  auto& s = glyph_object_stand_in;
  ++s.calls;
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  s.name.assign(reinterpret_cast<const char*>(name), name ? static_cast<size_t>(name_len) : 0);
  s.kind = kind;
  s.encoding = encoding;
  s.code.clear();
  for (const char** a = attributes; a && a[0] && a[1]; a += 2)
    if (std::strcmp(a[0], "alt_code") == 0) s.code = a[1];
  if (s.fail) return ZK_ERR_GENERAL;
  return lay_object_run_new(ctx, NODE_OBJECT, nullptr, 0, s.advance, s.height, 0, out);
}
