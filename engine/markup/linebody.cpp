// Line bodies: the nodes of one line in reading order, and the nodes that
// did not fit within the 16-bit extent of a line.
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Marks an inline_offset that holds no position. Inserting a node neither shifts such an offset
// nor measures from it.
constexpr int16_t kUnplaced = static_cast<int16_t>(0x8000);

bool spaced_kind(int32_t kind) {
  switch (kind) {
    case NODE_CHAR:
    case NODE_IMAGE:
    case NODE_GROUP:
    case NODE_RUBY:
    case NODE_IMAGE_STATE:
      return true;
    default:
      // A text run carries its spacing in its glyph advances.
      return false;
  }
}

// Tells objects and media with either of the two low placement bits set. They sit in the line's
// items without taking room along it. The kind is tested first because the cast is only valid for
// those nodes.
bool placed_object(const ContentNode* node) {
  return node && (node->kind == NODE_OBJECT || node->kind == NODE_MEDIA) &&
         (reinterpret_cast<const ObjectNode*>(node)->placement & 0x03);
}

// Empties the list from its end and carries on after a failed free, so one bad node doesn't keep
// the others alive; the failure is still reported.
int free_nodes(ZkEngineContext* ctx, ZkPtrArray* list) {
  int r = ZK_OK;
  while (list->items && list->count) {
    auto* node = static_cast<ContentNode*>(eng_array_pop(list));
    if (doc_node_free(ctx, node) != ZK_OK) r = ZK_ERR_GENERAL;
  }
  return r;
}

// Returns the gap after a node, or -1 on failure. A 16-bit gap with its top bit set is the failure
// sign, so valid gaps run from 0 to 32767.
int32_t gap_of(ZkEngineContext* ctx, ContentNode* node) {
  if (!spaced_kind(node->kind)) return 0;
  int16_t gap = lay_run_gap(eng_current_item(ctx), node, 0);
  return (gap & 0x8000) ? -1 : gap;
}

// Sums margin, border and padding of one side, counting negative parts as 0: -5, 1 and 3 give 4.
int32_t edge_of(const BoxEdge& e) {
  return int32_t{e.margin > 0 ? e.margin : 0} + (e.border_width > 0 ? e.border_width : 0) +
         (e.padding > 0 ? e.padding : 0);
}

bool in_chain(const RefNode168* chain, const RefNode168* element) {
  for (const RefNode168* c = chain; c; c = c->next)
    if (c == element) return true;
  return false;
}

// The kind's spacing rule: the style's own spacing next to a space.
int32_t rule_spacing(const ContentNode* prev, const ContentNode* node) {
  switch (node->kind) {
    case NODE_CHAR:
    case NODE_TEXT_RUN:
    case NODE_IMAGE:
    case NODE_GROUP:
    case NODE_RUBY:
    case NODE_IMAGE_STATE:
      break;
    default:
      return 0;
  }
  if (node->char_flags & 0x02) return 0;
  const FontRecord* style = doc_node_style(node);
  if (!style || style->spacing <= 0) return 0;
  return doc_node_edge_code(node, 0) == 0x20 || doc_node_edge_code(prev, 1) == 0x20 ? style->spacing : 0;
}

}  // namespace

// The record still needs doc_runlist_init before nodes can be added.
RunList* doc_runlist_alloc(ZkEngineContext* ctx) {
  return static_cast<RunList*>(eng_record_alloc(ctx, sizeof(RunList)));
}

// Sets up both arrays or neither: if the second fails, the first is released. The old contents are
// overwritten without being freed, so a filled list must be cleared first.
int doc_runlist_init(ZkEngineContext* ctx, RunList* runs) {
  if (!runs) return ZK_ERR_GENERAL;
  *runs = RunList{};
  runs->text_min = -1;
  runs->empty_scale = -1;
  runs->measure_start = -1;
  runs->measure_end = -1;
  if (eng_ptrarray_init(ctx, &runs->items, 15, 5) != ZK_OK) return ZK_ERR_GENERAL;
  if (eng_ptrarray_init(ctx, &runs->marks, 15, 5) != ZK_OK) {
    eng_ptrarray_free(ctx, &runs->items);
    return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

// Frees the nodes of both lists, including those that didn't fit, and then the arrays. While the
// viewer is busy it frees nothing, records the abort and fails. Pen and height are not reset, so
// reuse needs doc_runlist_init.
int doc_runlist_clear(ZkEngineContext* ctx, RunList* runs) {
  if (!ctx || !ctx->globals || !runs) return ZK_ERR_GENERAL;
  if (obj_viewer_busy_check(ctx)) {
    if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
    return ZK_ERR_GENERAL;
  }
  int r = free_nodes(ctx, &runs->items);
  if (free_nodes(ctx, &runs->marks) != ZK_OK) r = ZK_ERR_GENERAL;
  eng_ptrarray_free(ctx, &runs->items);
  eng_ptrarray_free(ctx, &runs->marks);
  return r;
}

// Releases the record only after a clean clear; on an error the record stays allocated. A null
// list counts as done.
int doc_runlist_free(ZkEngineContext* ctx, RunList* runs) {
  if (!runs) return ZK_OK;
  int r = doc_runlist_clear(ctx, runs);
  if (r == ZK_OK) eng_pool_free(&ctx->globals->pool, runs);
  return r;
}

// Adds up the start edges of the elements that open at this node. Elements also in the previous
// chain are skipped, as are those whose start_run names another node. The sum is capped at 0x7FFF
// to suit 16-bit line positions.
int32_t doc_chain_lead_extra(const RefNode168* chain, const RefNode168* previous, const void* node) {
  int64_t sum = 0;
  for (const RefNode168* c = chain; c; c = c->next)
    if (!in_chain(previous, c) && (!c->start_run || c->start_run == node)) sum += edge_of(c->style.edges[0]);
  return sum > 0x7FFF ? 0x7FFF : static_cast<int32_t>(sum);
}

int32_t doc_chain_end_extra(const RefNode168* chain) {
  int64_t sum = 0;
  for (const RefNode168* c = chain; c; c = c->next) sum += edge_of(c->style.edges[1]);
  return sum > 0x7FFF ? 0x7FFF : static_cast<int32_t>(sum);
}

// Appends a node at the pen. One that would pass 0x7FFF goes to marks instead and the call still
// returns ZK_OK, so callers must look at marks to learn of it. With the pen at 100, a lead of 4,
// an extent of 20 and a gap of 2, the node stands at 104 and the pen moves to 126.
int doc_runlist_add_node(ZkEngineContext* ctx, RunList* runs, ContentNode* node) {
  if (!ctx || !ctx->globals || !runs || !node) return ZK_ERR_GENERAL;
  int32_t gap = gap_of(ctx, node);
  if (gap < 0) return ZK_ERR_GENERAL;
  const ContentNode* prev =
      runs->items.items && runs->items.count ? static_cast<ContentNode*>(runs->items.items[runs->items.count - 1])
                                             : nullptr;
  // Room in front: the spacing rule and the start edges of the inline
  // elements that open at this node (those the previous node shares are open already).
  const int32_t lead = rule_spacing(prev, node) + doc_chain_lead_extra(node->chain, prev ? prev->chain : nullptr, node);
  // A reading longer than its base widens the group before it takes room,
  // so that the next node stands behind the reading too.
  if (node->kind == NODE_RUBY) doc_ruby_spread(ctx, reinterpret_cast<GroupNode*>(node));
  int32_t extent = node->inline_extent > 0 ? node->inline_extent : 0;
  // The end edges count once for the elements it shares with the previous node.
  int64_t trail = doc_chain_end_extra(node->chain);
  if (node->chain && prev && prev->chain) trail -= bvf_chain_node_sum(node->chain, prev->chain);
  // The end edges are only reserved in this test and never added to the pen, because the elements
  // may continue into the next node.
  if (int64_t(runs->pen) + lead + extent + gap + (trail > 0 ? trail : 0) > 0x7FFF)
    return eng_array_append(ctx, &runs->marks, node) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  if (eng_array_append(ctx, &runs->items, node) != ZK_OK) return ZK_ERR_GENERAL;
  if (node->kind == NODE_RUBY) {
    auto* g = reinterpret_cast<GroupNode*>(node);
    int32_t ruby = 0;
    if (doc_ruby_text_extent(g, &ruby) == ZK_OK) runs->justify_total += ruby;
  }
  // Placed objects keep their own offset and leave the pen alone, but still count towards the line
  // height below.
  if (!placed_object(node)) {
    node->inline_offset = static_cast<int16_t>(runs->pen + lead);
    runs->pen = static_cast<int16_t>(runs->pen + lead + extent + gap);
  }
  if (node->cross_extent > runs->height) runs->height = node->cross_extent;
  return ZK_OK;
}

// Inserts before index, or at the end when index equals the count. Unlike doc_runlist_add_node it
// adds no lead and refuses a node that doesn't fit instead of moving it to marks.
int doc_runlist_insert_node(ZkEngineContext* ctx, RunList* runs, ContentNode* node, uint32_t index) {
  if (!ctx || !ctx->globals || !runs || !node || index > runs->items.count) return ZK_ERR_GENERAL;
  int32_t gap = gap_of(ctx, node);
  if (gap < 0) return ZK_ERR_GENERAL;
  int32_t extent = node->inline_extent > 0 ? node->inline_extent : 0;
  // When this is 0 nothing moves and the node keeps the offset it came with.
  int32_t shift = placed_object(node) ? 0 : extent + gap;
  if (int64_t(runs->pen) + shift > 0x7FFF) return ZK_ERR_GENERAL;
  if (eng_array_insert_at(ctx, &runs->items, index, node) != ZK_OK) return ZK_ERR_GENERAL;
  if (shift) {
    // The node stands right behind its predecessor, else where its successor stood, else at the
    // pen. This must be read before the loop below moves the successors. Inserting an extent of 5
    // with a gap of 1 behind a node at 0 of extent 10 puts it at 10, and a follower at 10 moves to
    // 16.
    const auto* prev = index ? static_cast<ContentNode*>(runs->items.items[index - 1]) : nullptr;
    node->inline_offset =
        prev && prev->inline_offset != kUnplaced
            ? static_cast<int16_t>(prev->inline_offset + (prev->inline_extent > 0 ? prev->inline_extent : 0))
            : (index + 1 < runs->items.count
                   ? static_cast<ContentNode*>(runs->items.items[index + 1])->inline_offset
                   : runs->pen);
    for (uint32_t i = index + 1; i < runs->items.count; ++i) {
      auto* n = static_cast<ContentNode*>(runs->items.items[i]);
      if (n->kind != NODE_SPACER && n->inline_offset != kUnplaced)
        n->inline_offset = static_cast<int16_t>(n->inline_offset + shift);
    }
    runs->pen = static_cast<int16_t>(runs->pen + shift);
  }
  if (node->cross_extent > runs->height) runs->height = node->cross_extent;
  return ZK_OK;
}

// An empty or null list answers 0, and nodes in marks are not considered.
int doc_runs_only_placed_objects(const RunList* runs) {
  if (!runs || !runs->items.count) return 0;
  for (uint32_t i = 0; i < runs->items.count; ++i)
    if (!placed_object(static_cast<const ContentNode*>(runs->items.items[i]))) return 0;
  return 1;
}
