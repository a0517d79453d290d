// Box styles and the reference-counted node chains of nested boxes.
#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"

namespace {

// A context without globals yields a null pool, which is passed to the pool functions unchecked.
ZkMemPool* pool_of(ZkEngineContext* ctx) { return ctx && ctx->globals ? &ctx->globals->pool : nullptr; }

void no_memory(ZkEngineContext* ctx) {
  if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
}

// Both families count alike; free_node disposes of a node whose last
// reference went (true when it freed it). The walk along the next links is
// a loop, so a deep nesting of boxes needs no stack.
template <typename Node, typename Free>
int32_t release(ZkEngineContext* ctx, Node* node, int32_t* freed, Free free_node) {
  if (freed) *freed = 0;
  if (!node || node->count <= 0) return ZK_ERR_GENERAL;
  for (bool first = true; node; first = false) {
    if (node->count <= 0) return ZK_ERR_GENERAL;
    // Each link owns one reference, so a node that dies gives up the one it held on its successor,
    // and the walk stops at the first node still held. With A(1) -> B(2) -> C(1), releasing A
    // disposes of A, leaves B at 1 and never reaches C.
    if (--node->count > 0) break;
    Node* next = node->next;
    // The successor is saved and unlinked first, because free_node may give the node's memory
    // back.
    node->next = nullptr;
    // Only the node passed in is reported through freed, not the successors that go with it.
    if (free_node(ctx, node) && first && freed) *freed = 1;
    node = next;
  }
  return ZK_OK;
}

template <typename Node, typename Free>
int32_t set_next(ZkEngineContext* ctx, Node* node, Node* next, Free free_node) {
  if (!node) return ZK_ERR_GENERAL;
  int32_t rc = ZK_OK;
  // The old link's reference is released before the new one is taken. A failure there is still
  // returned, but the new link is made all the same.
  if (Node* old = node->next) {
    node->next = nullptr;
    rc = release(ctx, old, nullptr, free_node);
  }
  if (next) {
    node->next = next;
    // The link takes a reference of its own; the caller keeps the one it had and must still
    // release it.
    ++next->count;
  }
  return rc;
}

template <typename Node>
int32_t count(const Node* node) {
  // A null chain is an error here, not a length of 0.
  if (!node) return ZK_ERR_GENERAL;
  int32_t n = 0;
  for (; node; node = node->next) ++n;
  return n;
}

// Attribute nodes keep their storage when the count reaches 0, so their release always reports
// freed as 0.
bool keep_attr(ZkEngineContext*, RefNode200*) { return false; }

bool free_chain(ZkEngineContext* ctx, RefNode168* node) {
  eng_pool_free(pool_of(ctx), node);
  return true;
}

}  // namespace

int32_t bvf_boxedge_init(BoxEdge* edge) {
  if (!edge) return ZK_ERR_GENERAL;
  *edge = BoxEdge{};
  return ZK_OK;
}

int32_t bvf_boxstyle_init(BoxStyle* style) {
  if (!style) return ZK_ERR_GENERAL;
  *style = BoxStyle{};
  // Both ends start closed, set after the assignment that would overwrite them.
  style->closed_start = 1;
  style->closed_end = 1;
  return ZK_OK;
}

int32_t bvf_boxedge_copy(BoxEdge* target, const BoxEdge* source) {
  if (!target || !source) return ZK_ERR_GENERAL;
  target->margin = source->margin;
  target->padding = source->padding;
  target->border_width = source->border_width;
  target->border_style = source->border_style;
  target->colour_kind = source->colour_kind;
  std::memcpy(target->colour, source->colour, 3);
  target->word = source->word;
  return ZK_OK;
}

int32_t bvf_boxstyle_copy(BoxStyle* target, const BoxStyle* source) {
  if (!target || !source) return ZK_ERR_GENERAL;
  for (int i = 0; i < 4; ++i) bvf_boxedge_copy(&target->edges[i], &source->edges[i]);
  std::memcpy(target->radii, source->radii, sizeof target->radii);
  target->background_kind = source->background_kind;
  std::memcpy(target->background, source->background, 3);
  target->inline_start = source->inline_start;
  target->block_start = source->block_start;
  target->inline_end = source->inline_end;
  target->block_end = source->block_end;
  target->closed_start = source->closed_start;
  target->closed_end = source->closed_end;
  target->word = source->word;
  return ZK_OK;
}

int32_t bvf_line_style_visible(const BoxEdge* edge) {
  if (!edge) return 0;
  // Both 0 and the NONE constant count as absent, for style and colour alike. A width of 2 with
  // border_style 0 therefore gives 0.
  return edge->border_style != 0 && edge->border_style != STYLE_BORDER_NONE && edge->colour_kind != 0 &&
                 edge->colour_kind != STYLE_COLOUR_NONE && edge->border_width != 0
             ? 1
             : 0;
}

int32_t bvf_fill_style_visible(const BoxStyle* style) {
  if (!style) return 0;
  return style->background_kind != 0 && style->background_kind != STYLE_COLOUR_NONE ? 1 : 0;
}

RefNode200* bvf_attr_node_new(ZkEngineContext* ctx, ZkFlowRecord* flow) {
  auto* node = static_cast<RefNode200*>(eng_pool_alloc(pool_of(ctx), sizeof(RefNode200)));
  if (!node) {
    no_memory(ctx);
    return nullptr;
  }
  // Initialised before it is appended, since init overwrites the whole node, links included.
  bvf_attr_node_init(node);
  lay_chain_append(ctx, flow, node);
  return node;
}

int32_t bvf_attr_node_init(RefNode200* node) {
  if (!node) return ZK_ERR_GENERAL;
  *node = RefNode200{};
  bvf_boxstyle_init(&node->style);
  node->count = 1;
  return ZK_OK;
}

int32_t bvf_attr_node_release(ZkEngineContext* ctx, RefNode200* node, int32_t* freed) {
  return release(ctx, node, freed, keep_attr);
}

int32_t bvf_attr_node_set_next(ZkEngineContext* ctx, RefNode200* node, RefNode200* next) {
  return set_next(ctx, node, next, keep_attr);
}

int32_t bvf_attr_node_count(const RefNode200* node) { return count(node); }

RefNode168* bvf_chain_node_alloc(ZkEngineContext* ctx) {
  // The count becomes 1 only in bvf_chain_node_init, which the caller must run before using the
  // node.
  auto* node = static_cast<RefNode168*>(eng_pool_calloc(pool_of(ctx), 1, sizeof(RefNode168)));
  if (!node) no_memory(ctx);
  return node;
}

int32_t bvf_chain_node_init(RefNode168* node) {
  if (!node) return ZK_ERR_GENERAL;
  *node = RefNode168{};
  bvf_boxstyle_init(&node->style);
  node->count = 1;
  return ZK_OK;
}

int32_t bvf_chain_node_release(ZkEngineContext* ctx, RefNode168* node, int32_t* freed) {
  return release(ctx, node, freed, free_chain);
}

int32_t bvf_chain_node_set_next(ZkEngineContext* ctx, RefNode168* node, RefNode168* next) {
  return set_next(ctx, node, next, free_chain);
}

int32_t bvf_chain_node_count(const RefNode168* node) { return count(node); }

int32_t bvf_chain_node_sum(const RefNode168* a, const RefNode168* b) {
  if (!a || !b) return ZK_ERR_GENERAL;
  int16_t sum = 0;
  for (const RefNode168* x = a; x; x = x->next) {
    for (const RefNode168* y = b; y; y = y->next) {
      // Nodes are matched by address, so only boxes shared by both chains add to the sum. If A ->
      // C and B -> C share C, with margin 2, border 1 and padding 3 on edge 1, the result is 6.
      if (y != x) continue;
      const BoxEdge& e = x->style.edges[1];
      // The total is narrowed to 16 bits at each step, and the border width counts even when its
      // style is not visible.
      sum = static_cast<int16_t>(sum + e.margin + e.border_width + e.padding);
    }
  }
  return sum;
}
