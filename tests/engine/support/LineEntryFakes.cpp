// Stand-ins for the line builder's text entries and line finishing until
// that layer builds them: each character becomes a character node of the
// fixed pitch (20, 10 below 0x80) in the top style's container (or its ruby
// reading); a group is appended to the current line; finishing a line
// changes nothing.
#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

enum class Into { kChildren, kReading };

int add_chars(ZkEngineContext* ctx, ZkFlowRecord* flow, const uint8_t* data, int32_t length, int32_t base_pos,
              Into into) {
  if (!ctx || !flow || !flow->comp_state || !data || length < 0) return ZK_ERR_GENERAL;
  // Characters go to the container of the top style, so a style with a container must have been
  // pushed before text is added.
  StyleState* top = lay_style_top(flow->comp_state);
  if (!top || !top->container) return ZK_ERR_GENERAL;
  auto* group = reinterpret_cast<GroupNode*>(top->container);
  // Only a ruby node has a reading list to fill.
  if (into == Into::kReading && top->container->kind != NODE_RUBY) return ZK_ERR_GENERAL;
  for (int32_t at = 0; at < length;) {
    // Bytes past the end read as 0, so a character cut off by the end of the data never makes the
    // decoder read beyond it.
    uint8_t cell[4] = {data[at], uint8_t(at + 1 < length ? data[at + 1] : 0),
                       uint8_t(at + 2 < length ? data[at + 2] : 0), 0};
    uint16_t code = 0;
    uint32_t used =
        flow->header.seven == ENC_SHIFT_JIS ? eng_sjis_get_char(cell, &code) : eng_utf8_get_char(cell, &code);
    // Counting an undecodable byte as one keeps the loop moving; with 0 it would never end.
    if (used == 0) used = 1;
    // Line breaks make no node but still count in the source position: "a\nb" at base_pos 100
    // gives starts 100 and 102.
    if (code == '\r' || code == '\n') {
      at += static_cast<int32_t>(used);
      continue;
    }
    auto* node = reinterpret_cast<CharNode*>(doc_node_new(ctx, NODE_CHAR));
    if (!node) return ZK_ERR_GENERAL;
    node->code = code;
    node->base.start = base_pos + at;
    node->base.length = static_cast<int32_t>(used);
    node->base.inline_extent = code < 0x80 ? 10 : 20;
    if (top->font) doc_run_set_font(ctx, &node->base, top->font);
    ZkPtrArray& list = into == Into::kReading ? group->ruby : group->children;
    int16_t pen = 0;
    // The pen continues from the last node already in the list, so text added by several calls
    // runs on. Three nodes of widths 10, 20 and 20 sit at 0, 10 and 30. Children and reading each
    // have their own pen, both starting at 0.
    if (list.count) {
      auto* last = static_cast<ContentNode*>(list.items[list.count - 1]);
      pen = static_cast<int16_t>(last->inline_offset + last->inline_extent);
    }
    node->base.inline_offset = pen;
    // The list did not take the node, so it is freed here; nodes appended earlier in the call stay
    // in the list.
    if (eng_array_append(ctx, &list, node) != ZK_OK) {
      doc_node_free(ctx, &node->base);
      return ZK_ERR_GENERAL;
    }
    at += static_cast<int32_t>(used);
  }
  return ZK_OK;
}

}  // namespace

int lay_text_add_chars(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray*, const uint8_t* data,
                       int32_t length, int32_t, int32_t base_pos) {
  return add_chars(ctx, flow, data, length, base_pos, Into::kChildren);
}

int lay_text_add_scanned(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray*, const uint8_t* data,
                         int32_t length, int32_t, int32_t base_pos) {
  return add_chars(ctx, flow, data, length, base_pos, Into::kChildren);
}

// Unlike the two entries above, this one fills the ruby reading, and it fails when the top
// container is not a ruby node.
int lay_text_add_collapsed(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray*, const uint8_t* data,
                           int32_t length, int32_t, int32_t base_pos) {
  return add_chars(ctx, flow, data, length, base_pos, Into::kReading);
}

int lay_node_close_child(ZkEngineContext*, ContentNode* run, StyleState* style, int32_t, int32_t) {
  return run && style ? ZK_OK : ZK_ERR_GENERAL;
}

int lay_group_min_block(ZkEngineContext* ctx, ZkFlowRecord*, ZkPtrArray*, StyleState* style,
                        ContentNode* group, int32_t) {
  // The group can only be placed while the style has a current line.
  if (!style || !style->line || !group) return ZK_ERR_GENERAL;
  return doc_runlist_add_node(ctx, &style->line->runs, group);
}

int lay_line_finish(ZkEngineContext*, ZkFlowRecord* flow, LineRecord* line, RunList* runs, ZkPtrArray* lines,
                    uint32_t) {
  // Only the arguments are checked: the line is not added to lines here.
  return flow && line && runs && lines ? ZK_OK : ZK_ERR_GENERAL;
}
