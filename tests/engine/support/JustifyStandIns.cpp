#include "tests/engine/support/JustifyStandIns.h"

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace zktest {
JustifyStandIns justify_stand_ins;
void reset_justify_stand_ins() { justify_stand_ins = JustifyStandIns{}; }
}  // namespace zktest

using zktest::justify_stand_ins;

namespace {

// With quotient 2 and remainder 1, three shares come out as 3, 2 and 2.
int32_t share(int32_t quotient, int32_t remainder, int32_t* io_handed) {
  if (*io_handed < remainder) {
    ++*io_handed;
    return quotient + 1;
  }
  return quotient;
}

}  // namespace

int doc_node_char_class(ZkEngineContext*, const ContentNode* node, uint32_t* out_class) {
  if (!node || !out_class) return ZK_ERR_GENERAL;
  *out_class = 0;
  if (node->kind == 2) {
    const int32_t c = reinterpret_cast<const CharNode*>(node)->code;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) *out_class = 0x02;
  }
  return ZK_OK;
}

int doc_node_justify(ZkEngineContext*, int32_t, int32_t after_start, ContentNode* node, int32_t* io_offset,
                     int32_t quotient, int32_t remainder, int32_t* io_handed) {
  // The count is compared before it goes up, so fail_at 0 fails the first call.
  if (justify_stand_ins.justify_calls++ == justify_stand_ins.fail_at) return ZK_ERR_GENERAL;
  if (!node || !io_offset || !io_handed) return ZK_ERR_GENERAL;
  if (after_start && node->no_gap != 1) *io_offset += share(quotient, remainder, io_handed);
  node->inline_offset = static_cast<int16_t>(node->inline_offset + *io_offset);
  if (node->kind == 3 && node->tie != 1) {
    auto* t = reinterpret_cast<TextRunNode*>(node);
    int32_t inside = 0;
    // Glyph 0 stays put; with shares of 2, glyphs 1 and 2 move by 2 and 4, and the run grows by 4.
    for (int32_t g = 1; g < t->glyph_count; ++g) {
      inside += share(quotient, remainder, io_handed);
      t->glyphs[g].inline_pos = static_cast<int16_t>(t->glyphs[g].inline_pos + inside);
    }
    node->inline_extent = static_cast<int16_t>(node->inline_extent + inside);
    *io_offset += inside;
  }
  return ZK_OK;
}
