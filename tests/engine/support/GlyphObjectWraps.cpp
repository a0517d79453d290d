#include "tests/engine/support/GlyphObjectWraps.h"

#include <cstring>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace zktest {
GlyphObjectCalls glyph_object_calls;
void reset_glyph_object_calls() { glyph_object_calls = GlyphObjectCalls{}; }
}  // namespace zktest

#define ZK_GLYPH_OBJECT _Z20doc_glyph_object_newP15ZkEngineContextPKhiPPKchP10FontRecordP10StyleStateiPP11ContentNode
#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)

extern "C" {
int ZK_CAT(__real_, ZK_GLYPH_OBJECT)(ZkEngineContext*, const uint8_t*, int32_t, const char**, uint8_t, FontRecord*,
                                     StyleState*, int32_t, ContentNode**);
int ZK_CAT(__wrap_, ZK_GLYPH_OBJECT)(ZkEngineContext* ctx, const uint8_t* name, int32_t name_len,
                                     const char** attributes, uint8_t encoding, FontRecord* font, StyleState* style,
                                     int32_t kind, ContentNode** out) {
  auto& s = zktest::glyph_object_calls;
  ++s.calls;
  s.name.assign(reinterpret_cast<const char*>(name), name && name_len > 0 ? static_cast<size_t>(name_len) : 0);
  s.kind = kind;
  s.encoding = encoding;
  s.code.clear();
  for (const char** a = attributes; a && a[0] && a[1]; a += 2)
    if (std::strcmp(a[0], "alt_code") == 0) s.code = a[1];
  if (s.fail) {
    if (out) *out = nullptr;
    return ZK_ERR_GENERAL;
  }
  return ZK_CAT(__real_, ZK_GLYPH_OBJECT)(ctx, name, name_len, attributes, encoding, font, style, kind, out);
}
}
