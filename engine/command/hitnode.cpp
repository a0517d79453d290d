// What the node under a point is: the kind bits touch selection reads, the
// link classes and character classes of the hit, and whether the character
// continues into the next.
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

// Works out what a hit on a composed node means and fills a HitResult with kind bits, link detail,
// character classes and the continuation mark. cmd_view_classify_hit packs its arguments into a
// Classify and runs it through cmd_view_run. Its run method takes the base kind from the node
// type, lets group or text_run refine it for the element at index, then adds the link bit and
// finally the marker bit, which gap_marker can still withdraw. On failure the main result fields
// are reset.
constexpr int32_t kPlainHit = 0x1000;
constexpr int32_t kLinkDetailBits = 0x1f0f70;

bool continues(const ContentNode* node) { return node->continues != 0; }
bool marked(const ContentNode* node) { return (node->flags & 0x01) != 0; }
bool glyph_continues(const GlyphEntry& g) { return (g.flags & 0x10) != 0; }
bool glyph_marked(const GlyphEntry& g) { return (g.flags & 0x01) != 0; }

// The index is cast to unsigned, so callers check its range first.
ContentNode* child_at(const GroupNode* group, int32_t index) {
  return static_cast<ContentNode*>(eng_ptrarray_get(&group->children, static_cast<uint32_t>(index)));
}

// A group child's inline start and end, from the group's origin.
int32_t child_start(int16_t origin, const ContentNode* child) {
  // The sum is made in 32 bits. With origin 100, offset 20 and extra 5 a child starts at 125, and
  // an extent of 12 ends it at 137.
  return int32_t{origin} + child->inline_offset + child->extra;
}
int32_t child_end(int16_t origin, const ContentNode* child) { return child_start(origin, child) + child->inline_extent; }

// Holds the inputs and working state of one classification. It is filled by position in
// cmd_view_classify_hit, so the order of the fields matters; document starts null and is set by
// run.
struct Classify {
  ZkEngineContext* ctx;
  ViewerRecord* viewer;
  DocumentRecord* document;
  ContentNode* node;
  int32_t index;
  void* object;
  HitResult* result;
  int32_t x;
  int16_t origin[2]{};
  bool have_origin = false;

  int32_t node_origin(int16_t* out) {
    // The origin is looked up on first use and kept, since many paths need no coordinates. A
    // failed lookup is not kept.
    if (!have_origin) {
      const int32_t r = doc_node_layout_origin(ctx, document, node, origin);
      if (r != ZK_OK) return r;
      have_origin = true;
    }
    *out = origin[0];
    return ZK_OK;
  }

  int32_t char_classes(int32_t code) {
    int32_t out = 0;
    // The view's last_result is tested too, because the call may return ZK_OK and still have left
    // an error there.
    if (lay_char_selectable_sjis(ctx, static_cast<uint32_t>(code), 3, &out) != ZK_OK || viewer->last_result != 0) return ZK_ERR_GENERAL;
    // Bits are added to sub_value, not assigned, so the 1 that text_run may have put there
    // survives: with both classes found the value becomes 0x71.
    if (out == 1) result->sub_value = static_cast<int16_t>(result->sub_value | 0x30);
    out = 0;
    if (lay_char_selectable_sjis(ctx, static_cast<uint32_t>(code), 0xb0b, &out) != ZK_OK || viewer->last_result != 0) return ZK_ERR_GENERAL;
    if (out == 1) result->sub_value = static_cast<int16_t>(result->sub_value | 0x40);
    return ZK_OK;
  }

  int32_t group(int32_t* kind, bool* mark) {
    auto* g = reinterpret_cast<GroupNode*>(node);
    // Index -1 on kind 8 means the group itself was hit, so there is no child to look at. For kind
    // 7 the same index fails the range test below.
    if (node->kind == 8 && index == -1) {
      result->extra = continues(node) ? 1 : 0;
      return ZK_OK;
    }
    const int32_t count = static_cast<int32_t>(g->children.count);
    if (index < 0 || index >= count) return ZK_ERR_GENERAL;
    ContentNode* child = child_at(g, index);
    if (!child) return ZK_ERR_GENERAL;
    // Children of kinds 5 and 9 add the bit that nodes of these kinds have in the hit kind table.
    if (child->kind == 5 || child->kind == 9) *kind |= 0x80;
    *mark = *mark || marked(child);
    result->extra = continues(child) ? 1 : 0;
    // A continuing child followed by one that does not continue loses the mark when the point is
    // at or past its end: with an end of 137, x = 136 keeps it and 137 clears it. The last child
    // keeps its mark without this test.
    if (result->extra == 1 && index < count - 1) {
      ContentNode* next = child_at(g, index + 1);
      if (!next) return ZK_ERR_GENERAL;
      if (!continues(next)) {
        int16_t o = 0;
        if (int32_t r = node_origin(&o); r != ZK_OK) return r;
        if (x >= child_end(o, child)) result->extra = 0;
      }
    }
    if (child->kind == 2) return char_classes(reinterpret_cast<CharNode*>(child)->code);
    return ZK_OK;
  }

  int32_t text_run(bool* mark) {
    auto* run = reinterpret_cast<TextRunNode*>(node);
    if (index < 0 || index >= run->glyph_count || !run->glyphs) return ZK_ERR_GENERAL;
    const GlyphEntry& glyph = run->glyphs[index];
    *mark = *mark || glyph_marked(glyph);
    result->extra = glyph_continues(glyph) ? 1 : 0;
    if (result->extra == 1 && index + 1 < run->glyph_count && !glyph_continues(run->glyphs[index + 1])) {
      int16_t o = 0;
      if (int32_t r = node_origin(&o); r != ZK_OK) return r;
      if (x > int32_t{o} + glyph.inline_pos + glyph.advance) result->extra = 0;
    }
    // This is an assignment, so it has to come before char_classes adds its bits.
    result->sub_value = node->glyph_mode == 1 ? 1 : 0;
    return char_classes(static_cast<uint16_t>(glyph.code));
  }

  // In the gap between the hit element and the next, the markers decide.
  int32_t gap_marker(bool* mark) {
    int16_t o = 0;
    int32_t same = 0;
    // Reached only with the mark set. Outside a gap, or for other node kinds, the mark is left as
    // it was.
    if (node->kind == 8 && index >= 0) {
      auto* g = reinterpret_cast<GroupNode*>(node);
      if (index + 1 >= static_cast<int32_t>(g->children.count)) return ZK_OK;
      ContentNode* child = child_at(g, index);
      ContentNode* next = child_at(g, index + 1);
      if (!child || !next) return ZK_ERR_GENERAL;
      if (int32_t r = node_origin(&o); r != ZK_OK) return r;
      // With a child ending at 137 and the next starting at 141, the gap is x = 137 to 140. There
      // the mark stays only if both neighbours lie in the same marker.
      if (x > child_end(o, child) - 1 && x < child_start(o, next)) {
        if (int32_t r = cmd_pos_in_item_ranges(ctx, document, child, next, &same); r != ZK_OK) return r;
        *mark = same == 1;
      }
    } else if (node->kind == 3) {
      auto* run = reinterpret_cast<TextRunNode*>(node);
      // The last glyph has no gap after it. The index itself was already checked by text_run.
      if (index + 1 >= run->glyph_count) return ZK_OK;
      const GlyphEntry& glyph = run->glyphs[index];
      const GlyphEntry& next = run->glyphs[index + 1];
      if (int32_t r = node_origin(&o); r != ZK_OK) return r;
      const int32_t end = int32_t{o} + glyph.inline_pos + glyph.advance;
      if (x > end - 1 && x < int32_t{o} + next.inline_pos) {
        if (int32_t r = cmd_glyphs_same_marker(ctx, document, run, index, index + 1, &same); r != ZK_OK) return r;
        *mark = same == 1;
      }
    }
    return ZK_OK;
  }

  int32_t run() {
    if (!result) return ZK_ERR_ARGUMENT;
    document = viewer->document;
    if (!document || !document->items || document->current_index < 0 ||
        document->current_index >= document->item_count || !document->items[document->current_index])
      return ZK_ERR_GENERAL;
    // A point with no node under it is a valid plain hit, not an error.
    if (!node) {
      result->kind = kPlainHit;
      result->detail = 0;
      result->target = nullptr;
      result->index = -1;
      result->extra = 0;
      return ZK_OK;
    }
    if (node->kind < 2 || node->kind > 10) return ZK_ERR_GENERAL;
    int32_t kind = node->kind == 8 && index == -1 ? kPlainHit : static_cast<int32_t>(cmd_hit_kind_of(ctx, node->kind));
    bool mark = marked(node);
    result->sub_value = 0;
    result->extra = 0;
    int32_t r = ZK_OK;
    switch (node->kind) {
      case 4: {
        auto* run = reinterpret_cast<ObjectNode*>(node);
        // A placed object is swapped for the node found for it in the item, and the link test and
        // the reported target use that node. The mark was read from the original node before the
        // swap.
        if (run->placement & 0x03) {
          kind = run->child ? 0x800 : 0x400;
          node = lay_object_find_in_item(document, node);
          if (!node) return ZK_ERR_GENERAL;
        }
        break;
      }
      case 10:
        if (reinterpret_cast<ObjectNode*>(node)->placement & 0x03) kind = 0x800;
        break;
      case 7: {
        int32_t counts = 0;
        r = doc_group_node_check(ctx, viewer, node, &counts);
        // The abort flag is tested before r, so an abort is reported as such whatever code the
        // check returned.
        if (viewer->abort_flag == 1) return ZK_ERR_ABORTED;
        if (r != ZK_OK) return r;
        // The base kind becomes a plain hit, but group still runs and may add the child's bits.
        if (counts == 0) kind = kPlainHit;
        r = group(&kind, &mark);
        break;
      }
      case 8:
        r = group(&kind, &mark);
        break;
      case 3:
        r = text_run(&mark);
        break;
      case 2:
        result->extra = continues(node) ? 1 : 0;
        r = char_classes(reinterpret_cast<CharNode*>(node)->code);
        break;
      case 5:
      case 9:
        result->extra = continues(node) ? 1 : 0;
        break;
      default:
        break;
    }
    if (r != ZK_OK) return r;
    int32_t detail = 0;
    if ((r = cmd_link_classify_object(ctx, viewer, object, node, &detail, 0)) != ZK_OK) return r;
    result->detail = detail;
    if (detail & kLinkDetailBits) kind |= 0x10;
    // gap_marker runs only for a marked hit, so it can take the mark away but not add one.
    if (mark && (r = gap_marker(&mark)) != ZK_OK) return r;
    // A marked character node with a link gives 0x01 | 0x10 | 0x02 = 0x13.
    result->kind = kind | (mark ? 0x02 : 0);
    result->target = node;
    result->index = index;
    return ZK_OK;
  }
};

}  // namespace

int32_t cmd_view_classify_hit(ZkEngineContext* ctx, ViewerRecord* viewer, ContentNode* node, int32_t index,
                              void* object, HitResult* result, const int16_t point[2]) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  // Only the x coordinate is used, and a null point counts as x = 0.
  Classify c{ctx, viewer, nullptr, node, index, object, result, point ? point[0] : 0};
  const int32_t r = cmd_view_run(viewer, [](void* data) { return static_cast<Classify*>(data)->run(); }, &c);
  // A missing result is itself one of the failures, hence the test. sub_value and extra are not
  // reset here; cmd_hit_test clears them for its own callers.
  if (r != ZK_OK && result) {
    result->kind = 0;
    result->detail = 0;
    result->target = nullptr;
    result->index = -1;
  }
  return r;
}
