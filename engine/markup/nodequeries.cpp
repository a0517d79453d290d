// Node queries over the composed text: baselines, measures, boxes and their
// searches, flag bits, run isolation and the offsets of a line body.
#include <cstring>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// Marks an offset that has not been assigned yet. It equals the value that doc_node_base_init
// stores, so the two must change together. Readers here take it as 0 or skip the node, because
// used as a number it would be -32768.
constexpr int16_t kUnplaced = static_cast<int16_t>(0x8000);

// Extents start out as -1 for "not measured", so sizes handed to callers are clamped to 0 here.
int32_t positive(int32_t v) {
  return v > 0 ? v : 0;
}

bool is_group(const ContentNode* n) {
  return n && (n->kind == NODE_GROUP || n->kind == NODE_RUBY);
}

// A plain cast without a check. Callers must have tested for NODE_TEXT_RUN first, and the cast
// relies on the base node lying at the start of the record.
const TextRunNode* run_of(const ContentNode* n) {
  return reinterpret_cast<const TextRunNode*>(n);
}

int32_t own_cross(const ContentNode* n) {
  return n->cross_offset == kUnplaced ? 0 : n->cross_offset;
}

void own_box(const ContentNode* n, NodeBox* out) {
  *out = NodeBox{n->inline_offset == kUnplaced ? 0 : n->inline_offset, own_cross(n), positive(n->inline_extent),
                 positive(n->cross_extent)};
}

bool empty(const NodeBox& b) {
  return b.inline_size <= 0 || b.cross_size <= 0;
}

// The range of valid indexes for doc_node_box: glyphs of a run, children of a group, and a single
// item for other kinds. A run without a glyph array counts as 0, whatever its glyph_count says.
int32_t item_count(const ContentNode* n) {
  if (n->kind == NODE_TEXT_RUN) return run_of(n)->glyphs ? run_of(n)->glyph_count : 0;
  if (is_group(n)) return static_cast<int32_t>(reinterpret_cast<const GroupNode*>(n)->children.count);
  return 1;
}

// True for an object or media node with either of the low two placement bits set. These are the
// nodes that doc_node_set_baseline gives a shift of 0.
bool placed_object(const ContentNode* node) {
  return node && (node->kind == NODE_OBJECT || node->kind == NODE_MEDIA) &&
         (reinterpret_cast<const ObjectNode*>(node)->placement & 0x03);
}

ContentNode* node_at(const ZkPtrArray* list, uint32_t i) {
  return static_cast<ContentNode*>(list->items[i]);
}

// Touches bit 0 of the chosen byte and keeps the other seven bits. A null record is ignored.
void set_bit(void* record, int byte, bool on) {
  if (!record) return;
  auto* b = static_cast<uint8_t*>(record) + byte;
  *b = static_cast<uint8_t>(on ? (*b | 0x01) : (*b & ~0x01));
}

// Splits the run at list[index] before glyph cut (no change at 0 or past
// the end); the piece goes in after it. 1 when a split was made.
int split_into(ZkEngineContext* ctx, ZkPtrArray* list, uint32_t index, int32_t cut) {
  auto* run = reinterpret_cast<TextRunNode*>(node_at(list, index));
  if (cut <= 0 || cut >= run->glyph_count) return 0;
  TextRunNode* piece = doc_run_split(ctx, run, cut);
  if (!piece) return ZK_ERR_GENERAL;
  // The piece is owned by nobody until the list takes it, so it has to be freed here when the
  // insertion fails.
  if (eng_array_insert_at(ctx, list, index + 1, piece) != ZK_OK) {
    doc_node_free(ctx, &piece->base);
    return ZK_ERR_GENERAL;
  }
  return 1;
}

bool text_run_at(const ZkPtrArray* list, uint32_t index) {
  return list && list->items && index < list->count && node_at(list, index) &&
         node_at(list, index)->kind == NODE_TEXT_RUN && run_of(node_at(list, index))->glyphs;
}

}  // namespace

// The shift is negative because it is added to the line's baseline later, in
// doc_runlist_set_cross_offsets. With an extent of 21 it is -21 for vertical and -10 otherwise,
// since the division truncates towards zero.
int doc_node_set_baseline(ContentNode* node, int32_t vertical) {
  if (!node) return ZK_ERR_GENERAL;
  const int32_t extent = node->cross_extent > 0 ? node->cross_extent : 0;
  int32_t shift = vertical ? -extent : -extent / 2;
  if (node->kind == NODE_OBJECT || node->kind == NODE_MEDIA) {
    // The order of the tests is a priority: the low two bits win over 0x10, and 0x10 wins over
    // 0x08. With none of them set, the default from the vertical argument stays.
    const uint8_t flags = reinterpret_cast<const ObjectNode*>(node)->placement;
    if (flags & 0x03)
      shift = 0;
    else if (flags & 0x10)
      shift = -extent;
    else if (flags & 0x08)
      shift = -extent / 2;
  } else if (node->kind == NODE_SPACER) {
    shift = -extent / 2;
  }
  node->baseline_shift = static_cast<int16_t>(shift);
  return ZK_OK;
}

// Finds a character code and its font, then measures that character. Kinds that give no code, such
// as spacers and objects, get the default font's first metric as both width and height.
int doc_node_measure(ZkEngineContext* ctx, const ContentNode* node, int32_t index, int32_t* out_width,
                     int32_t* out_height) {
  if (!node || !out_width || !out_height) return ZK_ERR_GENERAL;
  const DocumentRecord* doc = eng_current_document(ctx);
  // The settings keep bit 0 for horizontal writing; the measure's index
  // has it for vertical.
  const int32_t direction = doc && doc->style && !(doc->style->direction & 0x01) ? 1 : 0;
  int32_t code = -1;
  const FontRecord* font = doc_node_style(node);
  if (node->kind == NODE_CHAR) {
    code = reinterpret_cast<const CharNode*>(node)->code;
  } else if (node->kind == NODE_TEXT_RUN) {
    const TextRunNode* run = run_of(node);
    if (!run->glyphs || index < 0 || index >= run->glyph_count) return ZK_ERR_GENERAL;
    // Glyph codes are stored as signed 16 bits. Without the cast a code of 0x8140 would be
    // negative and be taken for "no code" below.
    code = static_cast<uint16_t>(run->glyphs[index].code);
  } else if (is_group(node)) {
    // A group is measured through one child: a text run by its first glyph, a character node by
    // its own code. Any other child, or a bad index, leaves the code at -1 and ends in the default
    // metric.
    if (const ContentNode* child = doc_record_list_get(node, index);
        child && (child->kind == NODE_CHAR || child->kind == NODE_TEXT_RUN))
      return doc_node_measure(ctx, child, child->kind == NODE_TEXT_RUN ? 0 : -1, out_width, out_height);
  } else if (node->kind == NODE_IMAGE || node->kind == NODE_IMAGE_STATE) {
    *out_width = positive(node->inline_extent);
    *out_height = positive(node->cross_extent);
    return ZK_OK;
  }
  FontRecord fallback;
  if (code < 0 || !font) {
    // The document's default text metric.
    if (eng_font_desc_init(ctx, &fallback) != ZK_OK) return ZK_ERR_GENERAL;
    if (code < 0) {
      *out_width = fallback.metrics[0];
      *out_height = fallback.metrics[0];
      return ZK_OK;
    }
    font = &fallback;
  }
  int16_t w = 0, h = 0;
  if (doc_char_measure(ctx, font, direction, static_cast<uint32_t>(code), &w, &h) != ZK_OK) return ZK_ERR_GENERAL;
  *out_width = w;
  *out_height = h;
  return ZK_OK;
}

// A negative index gives the box of the whole node. Otherwise the item's position is added to the
// node's own, so the result is in the same coordinates as the node's offsets.
int doc_node_box(const ContentNode* node, int32_t index, NodeBox* out) {
  if (!node || !out) return ZK_ERR_GENERAL;
  own_box(node, out);
  if (index < 0) return ZK_OK;
  if (node->kind == NODE_TEXT_RUN) {
    const TextRunNode* run = run_of(node);
    if (!run->glyphs || index >= run->glyph_count) return ZK_ERR_GENERAL;
    const GlyphEntry& g = run->glyphs[index];
    // A glyph reaches to the next glyph that has a code.
    int32_t end = out->inline_size;
    // With glyphs at 0, 12 and 20 in a run 30 wide, and the middle one having code 0, glyph 0
    // reaches to 20 and glyph 2 to the run's end at 30.
    for (int32_t i = index + 1; i < run->glyph_count; ++i)
      if (run->glyphs[i].code) {
        end = run->glyphs[i].inline_pos;
        break;
      }
    out->inline_pos += g.inline_pos;
    out->inline_size = positive(end - g.inline_pos);
    return ZK_OK;
  }
  if (is_group(node)) {
    const ContentNode* child = doc_record_list_get(node, index);
    if (!child) return ZK_ERR_GENERAL;
    out->inline_pos += child->inline_offset == kUnplaced ? 0 : child->inline_offset;
    out->cross_pos += own_cross(child);
    out->inline_size = positive(child->inline_extent);
    out->cross_size = positive(child->cross_extent);
    return ZK_OK;
  }
  // A node without items is its own item 0, matching the count of 1 from item_count.
  return index == 0 ? ZK_OK : ZK_ERR_GENERAL;
}

// Looks for the nearest item with a non-empty box, starting with the given index itself. Bit 0 of
// the flags means found, bit 1 that at least one item was passed over. A search that finds nothing
// still returns ZK_OK, with an index of -1.
int doc_node_box_search(const ContentNode* node, int32_t index, int32_t forward, int32_t* out_index,
                        uint32_t* out_flags) {
  if (!node || !out_index || !out_flags) return ZK_ERR_GENERAL;
  *out_flags = 0;
  *out_index = -1;
  const int32_t count = item_count(node);
  if (index < 0 || index >= count) return ZK_ERR_GENERAL;
  NodeBox from{};
  if (doc_node_box(node, index, &from) != ZK_OK) return ZK_ERR_GENERAL;
  const bool any_band = node->kind == NODE_GROUP;
  for (int32_t i = index; i >= 0 && i < count; i += forward ? 1 : -1) {
    NodeBox b{};
    if (doc_node_box(node, i, &b) != ZK_OK) return ZK_ERR_GENERAL;
    // Half-open overlap in the cross direction: boxes covering 0 to 10 and 10 to 20 only touch,
    // and so are in different bands. The test is dropped for plain groups and when the starting
    // box is empty, as that has no band to compare with.
    const bool same_band = b.cross_pos < from.cross_pos + from.cross_size && from.cross_pos < b.cross_pos + b.cross_size;
    if (!empty(b) && (any_band || same_band || empty(from))) {
      *out_index = i;
      *out_flags |= 1;
      return ZK_OK;
    }
    *out_flags |= 2;
  }
  return ZK_OK;
}

int doc_runlist_node_box(const RunList* runs, const ContentNode* node, NodeBox* out) {
  if (!runs || !node || !out) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; runs->items.items && i < runs->items.count; ++i) {
    // The node is matched by identity, so one that is not directly in this list gives an error,
    // even if it is a child of a listed group.
    if (runs->items.items[i] != node) continue;
    own_box(node, out);
    if (node->kind == NODE_RUBY) {
      // A ruby group split over lines starts where its first base child on
      // this line does.
      const auto* g = reinterpret_cast<const GroupNode*>(node);
      for (uint32_t c = 0; c < g->children.count; ++c) {
        NodeBox b{};
        if (doc_node_box(node, static_cast<int32_t>(c), &b) != ZK_OK || empty(b)) continue;
        // The far edge stays fixed while the start moves. A group at 100 with size 50 whose first
        // fitting child starts at 120 becomes position 120, size 30. Children that end at or
        // before the group's start are passed over.
        if (b.inline_pos + b.inline_size > out->inline_pos) {
          out->inline_size = out->inline_pos + out->inline_size - b.inline_pos;
          out->inline_pos = b.inline_pos;
          break;
        }
      }
    }
    return ZK_OK;
  }
  return ZK_ERR_GENERAL;
}

void doc_flag_a_set(void* record) {
  set_bit(record, 0, true);
}
void doc_flag_a_clear(void* record) {
  set_bit(record, 0, false);
}
void doc_flag_b_set(void* record) {
  set_bit(record, 1, true);
}
void doc_flag_b_clear(void* record) {
  set_bit(record, 1, false);
}

// Both ends of the range are inclusive and are compared with the glyphs' text positions. In a run
// starting at 100 with offsets 0, 2, 4 and 6, the range 102 to 104 picks glyphs 1 and 2. The list
// is then split before glyph 3 and before glyph 1, and the result is index + 1.
int doc_runs_isolate(ZkEngineContext* ctx, ZkPtrArray* list, uint32_t index, int32_t from, int32_t to,
                     uint32_t* out_index) {
  if (!ctx || !ctx->globals || !out_index || !text_run_at(list, index) || from > to) return ZK_ERR_GENERAL;
  const TextRunNode* run = run_of(node_at(list, index));
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < run->glyph_count; ++i) {
    const int64_t pos = int64_t{run->base.start} + run->glyphs[i].text_offset;
    if (pos >= from && pos <= to) {
      if (first < 0) first = i;
      last = i;
    }
  }
  // A range that covers no glyph start is an error, and the list is left unchanged.
  if (first < 0) return ZK_ERR_GENERAL;
  // The tail first, so that the index of the range's piece stays known.
  if (split_into(ctx, list, index, last + 1) < 0) return ZK_ERR_GENERAL;
  int r = split_into(ctx, list, index, first);
  if (r < 0) return ZK_ERR_GENERAL;
  *out_index = index + static_cast<uint32_t>(r);
  return ZK_OK;
}

// Splits the run wherever bit 0 of the glyph flags changes, so that each resulting run is uniform.
// Flags 1, 1, 0, 0, 1 give three runs, and the count is 3.
int doc_runs_isolate_marked(ZkEngineContext* ctx, ZkPtrArray* list, uint32_t index, uint32_t* out_count) {
  if (!ctx || !ctx->globals || !out_count || !text_run_at(list, index)) return ZK_ERR_GENERAL;
  *out_count = 1;
  // Each split leaves the head of the marked or unmarked stretch behind and
  // goes on with the piece.
  for (uint32_t at = index;;) {
    const TextRunNode* run = run_of(node_at(list, at));
    int32_t cut = 1;
    while (cut < run->glyph_count && (run->glyphs[cut].flags & 1) == (run->glyphs[0].flags & 1)) ++cut;
    if (cut >= run->glyph_count) return ZK_OK;
    if (split_into(ctx, list, at, cut) < 0) return ZK_ERR_GENERAL;
    ++at;
    ++*out_count;
  }
}

int doc_runlist_set_cross_offsets(RunList* runs, int32_t baseline) {
  if (!runs) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; runs->items.items && i < runs->items.count; ++i) {
    ContentNode* n = node_at(&runs->items, i);
    // The sum is made in 64 bits so that it cannot overflow before it is narrowed to the 16-bit
    // field. The baseline shifts must have been set before this call.
    if (n) n->cross_offset = eng_saturate16(int64_t{baseline} + n->baseline_shift);
  }
  return ZK_OK;
}

int doc_runlist_shift_inline(RunList* runs, int32_t amount) {
  if (!runs) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; runs->items.items && i < runs->items.count; ++i) {
    ContentNode* n = node_at(&runs->items, i);
    // Spacers and nodes without a position stay as they are. A placed object is left alone only as
    // the first item; further along the list it moves with the rest.
    if (!n || n->kind == NODE_SPACER || n->inline_offset == kUnplaced || (i == 0 && placed_object(n))) continue;
    n->inline_offset = eng_saturate16(int64_t{n->inline_offset} + amount);
  }
  return ZK_OK;
}
