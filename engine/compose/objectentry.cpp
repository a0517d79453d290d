// Inline objects of the markup (glyphs of external characters and the
// like): the markup layer makes the run from the element's name and
// attributes; here it is attached to the style's container or placed into
// the current line.
#include <algorithm>
#include <string_view>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

bool is_group(const ContentNode* r) { return r && (r->kind == NODE_GROUP || r->kind == NODE_RUBY); }

}  // namespace

int lay_text_add_object(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, int32_t base_pos, int32_t len,
                        const uint8_t* name, int32_t name_len, const char** attributes, int32_t kind) {
  if (!ctx || !ctx->globals || !ctx->globals->viewer || !flow || !(flow->header.kind_flags & 0x01) ||
      !flow->comp_state || !lines || name_len < 0 || (name_len > 0 && !name))
    return ZK_ERR_GENERAL;
  DocumentRecord* doc = eng_current_document(ctx);
  StyleState* style = lay_style_top(flow->comp_state);
  if (!doc || !style || !style->font) return ZK_ERR_GENERAL;
  ContentNode* run = nullptr;
  if (doc_glyph_object_new(ctx, name, name_len, attributes, flow->header.seven, style->font, style, kind, &run) !=
          ZK_OK ||
      !run)
    return ZK_ERR_GENERAL;
  run->start = base_pos;
  run->owner = style->owner;
  // A glyph of the engine's own set is drawn from its glyph sets.
  if (kind == 7 && (run->kind == NODE_OBJECT || run->kind == NODE_MEDIA)) {
    const std::string_view own(kZkEcharSet);
    const bool engine_set = name && static_cast<size_t>(name_len) == own.size() &&
                            std::equal(own.begin(), own.end(), reinterpret_cast<const char*>(name));
    reinterpret_cast<ObjectNode*>(run)->word = engine_set ? 1 : 255;
  }
  const uint8_t flags = style->entry_flags;
  const bool attach = (flags & (0x01 | 0x08)) || ((flags & 0x02) && !(eng_layout_flags(ctx, doc->style) & 0x01));
  int rc = ZK_OK;
  if (attach && is_group(style->container)) {
    rc = lay_node_close_child(ctx, run, style, 0, doc->style ? doc->style->direction : 0);
  } else {
    if (run->baseline_shift == 0) run->baseline_shift = eng_saturate16(-int32_t{run->cross_extent});
    if (!run->chain && style->boxes) {
      ++style->boxes->count;
      run->chain = style->boxes;
    }
    run->length = len;
    rc = lay_run_place(ctx, flow, lines, style, run, doc->style ? doc->style->direction & 0x01 : 0);
  }
  if (rc != ZK_OK) doc_node_free(ctx, run);
  return rc;
}
