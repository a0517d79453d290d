// Per-run-type handler tables: recolouring a line's runs, and marking the
// resources of the displayed lines so that the cache keeps them.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

using ColourEntry = int (*)(void* run, int32_t colour);

// The two leaf setters return ZK_OK even for a null run, so only the group entries can make
// apply() fail.
int set_text(void* run, int32_t colour) { return lay_run_set_text_colour(run, colour); }
int set_back(void* run, int32_t colour) { return lay_run_set_back_colour(run, colour); }
int group_text(void* run, int32_t colour) { return lay_group_set_text_colour(run, colour); }
int group_back(void* run, int32_t colour) { return lay_group_set_back_colour(run, colour); }

// Indexed by run type - 2 (types 2 to 10).
constexpr ColourEntry kTableA[9] = {set_text, set_text, nullptr, set_text, nullptr, group_text, group_text, set_text,
                                    nullptr};
// Slots line up with kTableA: types 4, 6 and 10 have no handler in either table, and types 7 and 8
// go to the group handlers.
constexpr ColourEntry kTableB[9] = {set_back, set_back, nullptr, set_back, nullptr, group_back, group_back, set_back,
                                    nullptr};

// Type 8 reads slot 6; a type outside 2 to 10 gives nullptr instead of reading past the table. The
// run must not be null.
ColourEntry entry_of(const ColourEntry* table, const void* run) {
  const int32_t type = static_cast<const ContentNode*>(run)->kind;
  return type >= 2 && type <= 10 ? table[type - 2] : nullptr;
}

// Children of other kinds keep their colours, and group_set does not descend into nested groups.
bool recolourable_child(int32_t type) { return type == NODE_CHAR || type == NODE_IMAGE || type == NODE_IMAGE_STATE; }

int group_set(void* group, int32_t colour, bool text) {
  auto* g = static_cast<GroupNode*>(group);
  // The pointer arrives untyped, so the kind is checked before the child list is read.
  if (!g || (g->base.kind != NODE_GROUP && g->base.kind != NODE_RUBY)) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; i < g->children.count; ++i) {
    auto* child = static_cast<ContentNode*>(g->children.items[i]);
    if (!child || !recolourable_child(child->kind)) continue;
    (text ? child->colour : child->background_colour) = colour;
  }
  return ZK_OK;
}

// Null runs and types without a handler are skipped, not treated as errors. The first failing
// handler ends the walk, and runs before it keep the new colour.
int apply(ZkEngineContext* ctx, ZkPtrArray* runs, int32_t colour, const ColourEntry* table) {
  if (!runs) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; i < runs->count; ++i) {
    void* run = runs->items[i];
    if (!run) continue;
    ColourEntry e = entry_of(table, run);
    if (e && e(run, colour) != ZK_OK) {
      // A handler failure counts as success when the viewer's abort status is ZK_ERR_ABORTED. With
      // no viewer to ask, it stays an error.
      ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
      return v && v->abort_status == ZK_ERR_ABORTED ? ZK_OK : ZK_ERR_GENERAL;
    }
  }
  return ZK_OK;
}

// Declared ahead because mark_run and mark_children call each other to follow groups inside
// groups.
int mark_children(const ZkPtrArray& children);

// The marking entry of one run: its resource and its base go to level 3.
int mark_run(const ContentNode* run) {
  // Unlike in apply(), a null slot is an error here, and it stops the whole walk.
  if (!run) return ZK_ERR_GENERAL;
  switch (run->kind) {
    case NODE_OBJECT:
    case NODE_MEDIA:
      lay_resource_mark(reinterpret_cast<const ObjectNode*>(run)->resource, 3);
      return ZK_OK;
    case NODE_IMAGE:
    case NODE_IMAGE_STATE:
      lay_resource_mark(reinterpret_cast<const ImageNode*>(run)->resource, 3);
      return ZK_OK;
    case NODE_GROUP:
      return mark_children(reinterpret_cast<const GroupNode*>(run)->children);
    case NODE_RUBY: {
      auto* g = reinterpret_cast<const GroupNode*>(run);
      // The base is marked before the ruby; if it fails, the ruby is not visited.
      if (mark_children(g->children) != ZK_OK) return ZK_ERR_GENERAL;
      return mark_children(g->ruby);
    }
    // Kinds that carry no resource succeed, so that the walk goes on past them.
    default:
      return ZK_OK;
  }
}

int mark_children(const ZkPtrArray& children) {
  // An empty list succeeds. Marks set before a failure are not taken back.
  for (uint32_t i = 0; i < children.count; ++i)
    if (mark_run(static_cast<const ContentNode*>(children.items[i])) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}

}  // namespace

int lay_run_set_text_colour(void* run, int32_t colour) {
  // Callers cannot tell a null run from a recoloured one by the result.
  if (run) static_cast<ContentNode*>(run)->colour = colour;
  return ZK_OK;
}

int lay_run_set_back_colour(void* run, int32_t colour) {
  if (run) static_cast<ContentNode*>(run)->background_colour = colour;
  return ZK_OK;
}

// Only the children are recoloured; the group node's own colour fields stay unchanged.
int lay_group_set_text_colour(void* group, int32_t colour) { return group_set(group, colour, true); }
int lay_group_set_back_colour(void* group, int32_t colour) { return group_set(group, colour, false); }

int lay_runs_apply_table_a(ZkEngineContext* ctx, ZkPtrArray* runs, int32_t colour) {
  return apply(ctx, runs, colour, kTableA);
}
int lay_runs_apply_table_b(ZkEngineContext* ctx, ZkPtrArray* runs, int32_t colour) {
  return apply(ctx, runs, colour, kTableB);
}

// The untyped pointer must refer to a ContentNode, since its kind decides which node type it is
// read as.
int lay_run_mark_resources(const void* run) { return mark_run(static_cast<const ContentNode*>(run)); }

// The range holds the first and last line numbers, both inclusive. A range whose first exceeds its
// last marks no lines but still reaches the background below.
int lay_lines_mark_resources(ZkEngineContext*, void*, SectionItem* item, const int32_t* range) {
  if (!item || !range) return ZK_ERR_GENERAL;
  DocumentRecord* d = item->document;
  auto* flow = static_cast<ZkFlowRecord*>(item->flow);
  if (!d || !flow || !flow->comp_state || !flow->comp_state->lines) return ZK_ERR_GENERAL;
  ZkPtrArray* lines = flow->comp_state->lines;
  // The 64-bit counter lets the loop end even when the last number is the largest 32-bit value.
  for (int64_t n = range[0]; n <= range[1]; ++n) {
    uint32_t index = 0;
    // Numbers are not array indices, so each is looked up. One missing line fails the call before
    // the background is marked.
    if (lay_lines_find_number(lines, static_cast<int32_t>(n), &index) != ZK_OK) return ZK_ERR_GENERAL;
    auto* line = static_cast<LineRecord*>(lines->items[index]);
    if (!line) return ZK_ERR_GENERAL;
    for (uint32_t i = 0; i < line->runs.items.count; ++i)
      if (mark_run(static_cast<const ContentNode*>(line->runs.items.items[i])) != ZK_OK) return ZK_ERR_GENERAL;
  }
  const bool text = flow->header.kind_flags & 0x01;
  // A text flow's own image takes the place of the document background. Any other flow marks the
  // document background and is then done.
  lay_resource_mark(text && flow->image_ref ? flow->image_ref : d->background_resource, 3);
  if (!text) return ZK_OK;
  auto* table = static_cast<RegionTable*>(flow->region_table);
  if (!table) return ZK_OK;
  for (uint32_t i = 0; i < table->records.count; ++i) {
    auto* region = static_cast<RegionRecord*>(table->records.items[i]);
    // Only kind 3 is read as a RegionObjectRecord, so the kind test has to come before the cast.
    if (region && region->kind == 3) lay_resource_mark(reinterpret_cast<RegionObjectRecord*>(region)->image, 3);
  }
  // A single-area placement's column rule may tile an image.
  auto* placement = static_cast<ObjectPlacement*>(flow->object_place);
  if (placement && placement->kind == 1 && placement->rule) lay_resource_mark(placement->rule->image, 3);
  return ZK_OK;
}

int lay_item_content_mark(ZkEngineContext* ctx, SectionItem* item, void* arg) {
  if (!item) return ZK_ERR_GENERAL;
  // Only composed text has a marking walk here; the other content kinds
  // keep what their own layers marked.
  auto* flow = static_cast<ZkFlowRecord*>(item->flow);
  // Items of other kinds, or without a text flow, return success; only a null item is an error.
  if (item->item_kind != 0 || !flow || !(flow->header.kind_flags & 0x01)) return ZK_OK;
  // Lines are numbered from 1: an item that shows none yet has nothing to keep.
  if (item->first_line < 1 || item->last_line < item->first_line) return ZK_OK;
  const int32_t range[2] = {item->first_line, item->last_line};
  return lay_lines_mark_resources(ctx, arg, item, range);
}
