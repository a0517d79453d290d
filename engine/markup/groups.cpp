// Inline groups and ruby groups: children, the bases spread under a longer
// reading and a shorter reading centred on them, and splitting a ruby group
// at an allowed break.
#include <algorithm>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

int32_t extent_of(const ContentNode* n) {
  return n && n->inline_extent > 0 ? n->inline_extent : 0;
}

int32_t sum_extents(const ZkPtrArray& list) {
  int64_t sum = 0;
  for (uint32_t i = 0; i < list.count; ++i) sum += extent_of(static_cast<const ContentNode*>(list.items[i]));
  return sum > 0x7FFF ? 0x7FFF : static_cast<int32_t>(sum);
}

bool is_group(const ContentNode* n) {
  return n && (n->kind == NODE_GROUP || n->kind == NODE_RUBY);
}

void reach(ContentNode* group, const ContentNode* child) {
  if (child->start < 0) return;
  if (group->start < 0) group->start = child->start;
  int64_t end = int64_t(child->start) + child->length;
  if (end - group->start > group->length) group->length = static_cast<int32_t>(end - group->start);
}

void refit(GroupNode* g) {
  int32_t base = sum_extents(g->children);
  int32_t ruby = g->base.kind == NODE_RUBY ? sum_extents(g->ruby) : 0;
  g->base.inline_extent = static_cast<int16_t>(base > ruby ? base : ruby);
  g->base.start = -1;
  g->base.length = 0;
  for (uint32_t i = 0; i < g->children.count; ++i)
    reach(&g->base, static_cast<ContentNode*>(g->children.items[i]));
}

// Moves the tail of a list from index on to another list.
int move_tail(ZkEngineContext* ctx, ZkPtrArray* from, uint32_t index, ZkPtrArray* to) {
  for (uint32_t i = index; i < from->count; ++i)
    if (eng_array_append(ctx, to, from->items[i]) != ZK_OK) {
      to->count = 0;
      return ZK_ERR_GENERAL;
    }
  from->count = index;
  return ZK_OK;
}

}  // namespace

int doc_group_add(ZkEngineContext* ctx, GroupNode* group, ContentNode* child, FontRecord* style) {
  if (!ctx || !ctx->globals || !is_group(&group->base) || !child) return ZK_ERR_GENERAL;
  if (eng_array_append(ctx, &group->children, child) != ZK_OK) return ZK_ERR_GENERAL;
  int32_t own = extent_of(&group->base);
  int32_t add = extent_of(child);
  int64_t extent;
  if (style && (style->flags & 0x08)) {
    extent = int64_t(own) + add;
  } else if (is_group(child)) {
    extent = own > add ? own : add;
  } else {
    int16_t gap = lay_run_gap(eng_current_item(ctx), child, 0);
    if (gap & 0x8000) return ZK_ERR_GENERAL;
    extent = int64_t(own) + add + gap;
  }
  group->base.inline_extent = eng_saturate16(extent);
  if (child->cross_extent > group->base.cross_extent) group->base.cross_extent = child->cross_extent;
  reach(&group->base, child);
  return ZK_OK;
}

int doc_ruby_add(ZkEngineContext* ctx, GroupNode* group, ContentNode* child) {
  if (!ctx || !ctx->globals || !group || group->base.kind != NODE_RUBY || !child) return ZK_ERR_GENERAL;
  return eng_array_append(ctx, &group->ruby, child) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int doc_ruby_text_extent(const GroupNode* group, int32_t* out) {
  if (!group || group->base.kind != NODE_RUBY || !out) return ZK_ERR_GENERAL;
  *out = sum_extents(group->ruby);
  return ZK_OK;
}

int doc_ruby_spread(ZkEngineContext* ctx, GroupNode* group) {
  int32_t ruby = 0;
  if (!ctx || doc_ruby_text_extent(group, &ruby) != ZK_OK) return ZK_ERR_GENERAL;
  // Base children sit at offsets inside the group; a longer reading opens
  // count + 1 equal gaps around them, the remainder going to the first gaps,
  // and widens the group to its own extent. The reading is then centred.
  const uint32_t count = group->children.count;
  int32_t base = sum_extents(group->children);
  int32_t spare = ruby > base ? ruby - base : 0;
  int32_t step = count ? spare / int32_t(count + 1) : 0;
  int32_t rest = count ? spare % int32_t(count + 1) : 0;
  int32_t pen = 0;
  for (uint32_t i = 0; i < count; ++i) {
    auto* child = static_cast<ContentNode*>(group->children.items[i]);
    pen += step + (int32_t(i) < rest ? 1 : 0);
    child->inline_offset = static_cast<int16_t>(pen);
    pen += extent_of(child);
  }
  if (ruby > base) group->base.inline_extent = static_cast<int16_t>(ruby);
  return doc_ruby_centre(group);
}

int doc_ruby_centre(GroupNode* group) {
  if (!group || group->base.kind != NODE_RUBY) return ZK_ERR_GENERAL;
  if (!group->ruby.count || !group->ruby.items) return ZK_OK;
  // The base's span: from its first child's start to its last child's end.
  int64_t low = INT32_MAX, high = INT32_MIN;
  for (uint32_t i = 0; i < group->children.count; ++i) {
    const auto* c = static_cast<const ContentNode*>(group->children.items[i]);
    if (!c || c->inline_offset == static_cast<int16_t>(0x8000)) continue;
    low = std::min<int64_t>(low, c->inline_offset);
    high = std::max<int64_t>(high, int64_t{c->inline_offset} + extent_of(c));
  }
  if (low > high) low = 0, high = extent_of(&group->base);
  const int64_t reading = sum_extents(group->ruby);
  // Centred on the base, and never out of the group's own extent, which is
  // the room the line gave it.
  int64_t pen = low + (high - low - reading) / 2;
  pen = std::min<int64_t>(pen, int64_t{extent_of(&group->base)} - reading);
  pen = std::max<int64_t>(pen, 0);
  // The readings follow each other as they were entered.
  for (uint32_t i = 0; i < group->ruby.count; ++i)
    if (auto* r = static_cast<ContentNode*>(group->ruby.items[i])) {
      r->inline_offset = eng_saturate16(pen);
      pen += int64_t{r->extra} + extent_of(r);
    }
  return ZK_OK;
}

int doc_ruby_split(ZkEngineContext* ctx, RunList* line, GroupNode* group, int32_t base_offset,
                   int32_t ruby_offset, GroupNode** out) {
  if (out) *out = nullptr;
  if (!ctx || !ctx->globals || !group || group->base.kind != NODE_RUBY || !out || base_offset <= 0 ||
      static_cast<uint32_t>(base_offset) >= group->children.count || ruby_offset < 0 ||
      static_cast<uint32_t>(ruby_offset) > group->ruby.count)
    return ZK_ERR_GENERAL;
  // Only between two characters that do not belong to one word.
  int32_t before = doc_node_edge_code(static_cast<ContentNode*>(group->children.items[base_offset - 1]), 1);
  int32_t after = doc_node_edge_code(static_cast<ContentNode*>(group->children.items[base_offset]), 0);
  if (before < 0 || after < 0) return ZK_ERR_GENERAL;
  uint8_t cb = obj_break_class(ctx, static_cast<uint32_t>(before), 0);
  uint8_t ca = obj_break_class(ctx, static_cast<uint32_t>(after), 0);
  if (cb && cb == ca) return ZK_ERR_GENERAL;
  auto* piece = reinterpret_cast<GroupNode*>(doc_node_new(ctx, NODE_RUBY));
  if (!piece) return ZK_ERR_GENERAL;
  if ((group->style && doc_run_set_font(ctx, &piece->base, group->style) != ZK_OK) ||
      move_tail(ctx, &group->children, static_cast<uint32_t>(base_offset), &piece->children) != ZK_OK) {
    doc_node_free(ctx, &piece->base);
    return ZK_ERR_GENERAL;
  }
  if (move_tail(ctx, &group->ruby, static_cast<uint32_t>(ruby_offset), &piece->ruby) != ZK_OK) {
    move_tail(ctx, &piece->children, 0, &group->children);
    doc_node_free(ctx, &piece->base);
    return ZK_ERR_GENERAL;
  }
  piece->base.owner = group->base.owner;
  piece->base.cross_extent = group->base.cross_extent;
  if (group->base.chain) {
    ++group->base.chain->count;
    piece->base.chain = group->base.chain;
  }
  refit(group);
  refit(piece);
  doc_ruby_spread(ctx, group);
  doc_ruby_spread(ctx, piece);
  group->base.flags |= 0x20;
  piece->base.flags |= 0x10;
  if (line) {
    for (uint32_t i = 0; i < line->items.count; ++i)
      if (line->items.items[i] == group) {
        if (eng_array_insert_at(ctx, &line->items, i + 1, piece) != ZK_OK) break;
        if (group->base.inline_offset != static_cast<int16_t>(0x8000))
          piece->base.inline_offset =
              static_cast<int16_t>(group->base.inline_offset + extent_of(&group->base));
        break;
      }
  }
  *out = piece;
  return ZK_OK;
}
