// The handlers of the pointer tables: each takes the hit (its node and
// character index) and answers under the viewer result convention.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/notesaccess.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

using namespace zknotes;

namespace {

// Implements the actions and follow-ups that the pointer tables name, mostly as thin steps around
// selection and highlight services. A handler that works on the document goes through on_hit,
// which checks the view, the hit and the document, runs the step and maps its result to the few
// codes cmd_pointer_walk understands. The marker handlers first collect the anchor note's nodes
// and compare their highlight bit with where the pointer is, so that they redraw only on a change.
// The last parameter, a class word or flag, is not used by the handlers here.
ContentNode* node_of(const HitResult* hit) { return hit ? static_cast<ContentNode*>(hit->target) : nullptr; }

// The convention: status and result words cleared, -254 for another record,
// -255 stored without the hit or document (or the node, where it is read
// here; the selection services refuse a missing node themselves), a
// callee's -253 reported as 0.
template <class Step>
int32_t on_hit(ViewerRecord* v, HitResult* hit, bool need_node, Step step) {
  // A record of another type is turned away before view_begin, so its fields are not written.
  if (!v || (v->type != 2 && v->type != 3)) return ZK_ERR_WRONG_TYPE;
  zkcmd::view_begin(v);
  DocumentRecord* d = v->document;
  // The step runs only with a hit and a document present, so the lambdas may read hit->index
  // without a check. With need_node false, node_of can still hand them null.
  int32_t r = !hit || !d || (need_node && !node_of(hit)) ? ZK_ERR_GENERAL : step(d);
  // Other codes, such as ZK_ERR_STEP_FAILED from a service, are folded into ZK_ERR_GENERAL. The
  // stop code must pass through, or a walk could not be ended early.
  if (r != ZK_OK && r != kPointerStopWalk && r != ZK_ERR_ABORTED) r = ZK_ERR_GENERAL;
  if (r == ZK_ERR_GENERAL) v->abort_status = v->last_result = r;
  return r == ZK_ERR_ABORTED ? ZK_OK : r;
}

// The anchor note's nodes, for the marker handlers.
struct NoteNodes {
  ZkEngineContext* ctx;
  ZkPtrArray list{};
  explicit NoteNodes(ZkEngineContext* c) : ctx(c) { eng_ptrarray_init(c, &list, 5, 5); }
  ~NoteNodes() { eng_ptrarray_free(ctx, &list); }
  // Gives null past the end. Together with lit(), which takes null as not lit, this lets at(0) be
  // asked of an empty list.
  ContentNode* at(uint32_t i) const { return i < list.count ? static_cast<ContentNode*>(list.items[i]) : nullptr; }
};
bool lit(const ContentNode* n) { return n && (n->flags & 0x01); }

}  // namespace

// Unlike the idle handlers this one insists on a hit, but it leaves the view's status words alone.
int32_t cmd_ptr_noop(ZkEngineContext*, ViewerRecord*, HitResult* hit, int32_t) {
  return hit ? ZK_OK : ZK_ERR_GENERAL;
}
int32_t cmd_ptr_idle(ZkEngineContext*, ViewerRecord*, HitResult*, int32_t) { return ZK_OK; }
int32_t cmd_ptr_idle_kind9(ZkEngineContext*, ViewerRecord*, HitResult*, int32_t) { return ZK_OK; }
// Its code ends the walk over the selection's elements without counting as a failure.
int32_t cmd_ptr_stop_walk(ZkEngineContext*, ViewerRecord*, HitResult* hit, int32_t) {
  return hit ? kPointerStopWalk : ZK_ERR_GENERAL;
}

int32_t cmd_ptr_select_start(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, false, [&](DocumentRecord* d) { return obj_selection_set_start_node(ctx, d, node_of(hit), hit->index); });
}
// Selects by node alone; the hit's character index plays no part.
int32_t cmd_ptr_select_word(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, false, [&](DocumentRecord* d) { return obj_select_node(ctx, d, node_of(hit)); });
}
int32_t cmd_ptr_select_extend(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, false, [&](DocumentRecord* d) { return obj_extend_selection_to(ctx, d, node_of(hit), hit->index); });
}
int32_t cmd_ptr_select_extend_alt(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, false,
                [&](DocumentRecord* d) { return obj_extend_selection_to_b(ctx, d, node_of(hit), hit->index); });
}
// The hit serves only as a guard here: the range comes from the document's own selection.
// cmd_pointer_walk also calls this directly once the flagged elements are done.
int32_t cmd_ptr_select_mark_range(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, false, [&](DocumentRecord* d) { return cmd_selection_highlight(ctx, d); });
}
int32_t cmd_ptr_select_fill_range(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, false, [&](DocumentRecord* d) { return obj_highlight_selection(ctx, d); });
}
// Works on the anchor kept by the document, not on the element passed in, so repeated calls during
// one walk address the same unit.
int32_t cmd_ptr_highlight_anchor(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, false, [&](DocumentRecord* d) { return obj_highlight_anchor_unit(ctx, d); });
}
int32_t cmd_ptr_select_rehighlight(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, false, [&](DocumentRecord* d) { return obj_select_anchor_node(ctx, d); });
}

int32_t cmd_ptr_highlight_hit(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, true, [&](DocumentRecord* d) -> int32_t {
    ContentNode* n = node_of(hit);
    int32_t index = hit->index;
    // Valid glyph indexes end at glyph_count - 1: with 5 glyphs, 4 passes and 5 is refused. A
    // negative index passes and goes on to the highlight call.
    if (const TextRunNode* t = text_of(n); t && (index >= t->glyph_count)) return ZK_ERR_GENERAL;
    // For a group the index names a child, not a character. Once the child has become the node,
    // the index is set to -1 because it says nothing about a place inside that child.
    if (is_group(n) && child_count(n) && index >= 0) {
      ContentNode* c = child_at(n, uint32_t(index));
      if (!c) return ZK_ERR_GENERAL;
      n = c;
      index = -1;
    }
    if (lay_node_set_highlight(n, index, 1) != ZK_OK) return ZK_ERR_GENERAL;
    void* one[1] = {n};
    // Wraps the one node in an array over stack storage, which spares an allocation; it must not
    // be given to eng_ptrarray_free.
    ZkPtrArray runs{one, 1, 1, 1};
    return obj_redraw_runs(ctx, d, 0, d->writing_mode, &runs);
  });
}

int32_t cmd_ptr_release_unavailable(ZkEngineContext*, ViewerRecord*, HitResult*, int32_t) { return ZK_ERR_GENERAL; }
int32_t cmd_ptr_release_unavailable_2(ZkEngineContext*, ViewerRecord*, HitResult*, int32_t) { return ZK_ERR_GENERAL; }

// The index goes along with the node, since the selection is built from the marker at that place
// in it.
int32_t cmd_ptr_marker_pick(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, false,
                [&](DocumentRecord* d) { return cmd_selection_from_marker(ctx, d, node_of(hit), hit->index); });
}
int32_t cmd_ptr_selection_clear(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, false, [&](DocumentRecord* d) { return cmd_selection_clear_redraw(ctx, d); });
}
int32_t cmd_ptr_selection_highlight(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, false, [&](DocumentRecord* d) { return cmd_selection_highlight(ctx, d); });
}

int32_t cmd_ptr_marker_unhighlight(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, false, [&](DocumentRecord* d) -> int32_t {
    NoteNodes nodes(ctx);
    if (cmd_anchor_marker_nodes(ctx, d, &nodes.list) != ZK_OK) return ZK_ERR_GENERAL;
    // The first node stands for the whole note, so an unlit or empty list costs no redraw.
    return lit(nodes.at(0)) ? obj_unhighlight_list(ctx, d, &nodes.list) : ZK_OK;
  });
}

int32_t cmd_ptr_marker_track(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, false, [&](DocumentRecord* d) -> int32_t {
    NoteNodes nodes(ctx);
    if (cmd_anchor_marker_nodes(ctx, d, &nodes.list) != ZK_OK) return ZK_ERR_GENERAL;
    // One pass learns whether the pointer is on the note and whether any of its nodes still lacks
    // the highlight.
    bool among = false, dark = false;
    for (uint32_t i = 0; i < nodes.list.count; ++i) {
      if (nodes.at(i) == node_of(hit)) among = true;
      if (!lit(nodes.at(i))) dark = true;
    }
    // One dark node is enough to light the whole list: with nodes lit, lit, dark and the pointer
    // on the first, all three are handed over. When all are lit already, nothing is redrawn.
    if (among && dark) return obj_highlight_list(ctx, d, &nodes.list);
    // Off the note, only the first node is tested, as in cmd_ptr_marker_unhighlight.
    if (!among && lit(nodes.at(0))) return obj_unhighlight_list(ctx, d, &nodes.list);
    return ZK_OK;
  });
}

int32_t cmd_ptr_marker_release(ZkEngineContext* ctx, ViewerRecord* v, HitResult* hit, int32_t) {
  return on_hit(v, hit, true, [&](DocumentRecord* d) -> int32_t {
    int32_t on = 0;
    if (obj_unit_is_highlighted(node_of(hit), hit->index, &on) != ZK_OK) return ZK_ERR_GENERAL;
    // The selection is reset only when the unit under the pointer is highlighted at release;
    // otherwise it is left alone and the handler still succeeds.
    return on ? cmd_selection_unhighlight_reset(ctx, d) : ZK_OK;
  });
}

// Changes nothing and only confirms that hit, view and document exist. It does not pass through
// on_hit, so a failure is returned but not stored in the view.
int32_t cmd_ptr_release_done(ZkEngineContext*, ViewerRecord* v, HitResult* hit, int32_t) {
  return hit && v && v->document ? ZK_OK : ZK_ERR_GENERAL;
}
