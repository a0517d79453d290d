// The per-kind operation tables of content nodes and their dispatchers:
// justification, hit tests, text export and length, styles, reload marks,
// the line-end fit, character classes and the caret search.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// Dispatches content-node operations by kind: each public doc_node_ function picks a handler from
// a ten-entry table and calls it, and a null entry gives that function's own fallback. Groups and
// ruby recurse into their children, mostly back through the same dispatchers. Justification passes
// a running offset and a count of handed-out leftovers from node to node, so nodes have to be
// visited in line order. The text length operations follow the same width rule as the export, and
// the class operations and ruby justification both read edge characters through
// doc_node_edge_code.
bool is_kind(const ContentNode* node) {
  return node && node->kind >= NODE_CHAR && node->kind <= NODE_MEDIA;
}

// The index is the kind less NODE_CHAR, so the entries of every table must stay in the order of
// the node kinds. A null node or a kind outside the range gives a null operation, just as an empty
// entry does. The array reference accepts only tables of exactly ten entries.
template <typename Op>
Op op_of(const Op (&table)[10], const ContentNode* node) {
  return is_kind(node) ? table[node->kind - NODE_CHAR] : nullptr;
}

// An unchecked cast: the kind has to be known before calling. In the handlers that knowledge comes
// from the table entry that led there, so putting a handler under a kind with another layout would
// read wrong fields.
const GroupNode* group_of(const ContentNode* n) {
  return reinterpret_cast<const GroupNode*>(n);
}
const TextRunNode* run_of(const ContentNode* n) {
  return reinterpret_cast<const TextRunNode*>(n);
}

ContentNode* child_at(const ZkPtrArray& list, uint32_t i) {
  return static_cast<ContentNode*>(list.items[i]);
}

// Hands out one gap's part of the extra space; the first gaps take one unit more until the
// remainder is used up. With 17 units over 5 gaps, quotient 3 and remainder 2 give 4, 4, 3, 3, 3.
// The counter has to run on across the nodes of a line, or the leftover units would be handed out
// again.
int32_t share(int32_t quotient, int32_t remainder, int32_t* io_handed) {
  if (*io_handed < remainder) {
    ++*io_handed;
    return quotient + 1;
  }
  return quotient;
}

// Dash and leader characters: a repeated one is one unit and takes no share.
bool dash_like(int32_t c) {
  return c == 0x2014 || c == 0x2015 || c == 0x2026 || c == 0x2500 || c == 0x2501;
}


// ---------------------------------------------------------------- justify

// The share in front of the node, then the node moved by the running offset
// (unless it keeps its place).
void step_in(ContentNode* node, int32_t after_start, int32_t* io_offset, int32_t q, int32_t m, int32_t* handed) {
  // The first node of a line gets no share in front, nor does one with no_gap 1, yet both still
  // move by the offset gathered so far. A node that keeps its place still adds its share, so the
  // nodes after it shift.
  if (after_start && node->no_gap != 1) *io_offset += share(q, m, handed);
  if (node->placement_mode != 1) node->inline_offset = eng_saturate16(int64_t{node->inline_offset} + *io_offset);
}

int justify_step(ZkEngineContext*, int32_t, int32_t after_start, ContentNode* node, int32_t* io_offset, int32_t q,
                 int32_t m, int32_t* handed) {
  step_in(node, after_start, io_offset, q, m, handed);
  return ZK_OK;
}

// Spreads the glyphs inside a run as well as moving the run. Glyph positions take only the inner
// shares, since the run's own offset already carries the rest. With quotient 3, remainder 1 and
// nothing handed out yet, glyphs at 0, 10, 20 go to 0, 14, 27; an extent of 30 becomes 37, and the
// running offset grows by 7 for the nodes behind.
int justify_glyphs(ZkEngineContext*, int32_t, int32_t after_start, ContentNode* node, int32_t* io_offset, int32_t q,
                   int32_t m, int32_t* handed) {
  auto* run = reinterpret_cast<TextRunNode*>(node);
  // Checked before step_in, so a failing run leaves the running offset and the leftover count
  // untouched.
  if (run->glyph_count > 0 && !run->glyphs) return ZK_ERR_GENERAL;
  step_in(node, after_start, io_offset, q, m, handed);
  if (node->tie == 1) return ZK_OK;  // a tied run is one unit
  int32_t inside = 0;
  for (int32_t g = 1; g < run->glyph_count; ++g) {
    const int32_t c = static_cast<uint16_t>(run->glyphs[g].code);
    const int32_t p = static_cast<uint16_t>(run->glyphs[g - 1].code);
    // Two equal dashes in a row get no gap between them, which keeps a long dash unbroken; the
    // second one still moves by the shares gathered earlier in the run. Two different dash
    // characters do take a share.
    if (!(c == p && dash_like(c))) inside += share(q, m, handed);
    run->glyphs[g].inline_pos = eng_saturate16(int64_t{run->glyphs[g].inline_pos} + inside);
  }
  node->inline_extent = eng_saturate16(int64_t{node->inline_extent} + inside);
  *io_offset += inside;
  return ZK_OK;
}

// Treats the base children as justify_glyphs treats glyphs, with gaps between children only:
// glyphs inside one child are not spread. The group's extent and the running offset both grow by
// the inner shares, so the following nodes clear the widened base.
int justify_ruby(ZkEngineContext*, int32_t, int32_t after_start, ContentNode* node, int32_t* io_offset, int32_t q,
                 int32_t m, int32_t* handed) {
  auto* g = reinterpret_cast<GroupNode*>(node);
  if (g->children.count && !g->children.items) return ZK_ERR_GENERAL;
  step_in(node, after_start, io_offset, q, m, handed);
  if (node->tie == 1) return ZK_OK;
  int32_t inside = 0;
  for (uint32_t i = 1; i < g->children.count; ++i) {
    ContentNode* c = child_at(g->children, i);
    // The gap lies between the last character of the previous child and the first of this one, so
    // those two are compared. A child without text yields -1, which is no dash, so its gap takes a
    // share.
    const int32_t code = doc_node_edge_code(c, 0);
    if (!(code == doc_node_edge_code(child_at(g->children, i - 1), 1) && dash_like(code)))
      inside += share(q, m, handed);
    c->inline_offset = eng_saturate16(int64_t{c->inline_offset} + inside);
  }
  node->inline_extent = eng_saturate16(int64_t{node->inline_extent} + inside);
  *io_offset += inside;
  // The reading stays centred on the base it was stretched with.
  return inside ? doc_ruby_centre(g) : ZK_OK;
}

// ---------------------------------------------------------------- hit

bool in_box(const ContentNode* n, int32_t x, int32_t y) {
  // An inline offset of 0x8000 (-32768 as a signed value) marks a node not yet placed, which can't
  // be hit. The same value in the cross offset only means 0.
  if (n->inline_offset == static_cast<int16_t>(0x8000) || n->inline_extent <= 0) return false;
  const int64_t x0 = n->inline_offset, y0 = n->cross_offset == static_cast<int16_t>(0x8000) ? 0 : n->cross_offset;
  const int64_t h = n->cross_extent > 0 ? n->cross_extent : 0;
  // The far edges are exclusive, so offset 10 with extent 20 covers 10 to 29 and neighbouring
  // nodes never both claim a point. Without a cross extent only the inline position decides.
  return x >= x0 && x < x0 + n->inline_extent && (h == 0 || (y >= y0 && y < y0 + h));
}

// The answer is 1 for any point in the box; the index is a finer result for runs and ruby only,
// and stays -1 for other kinds. The lookup gets the position relative to the node's start.
int hit_box(ZkEngineContext* ctx, const ContentNode* node, int32_t x, int32_t y, int32_t* out_index) {
  *out_index = -1;
  if (!in_box(node, x, y)) return 0;
  if (node->kind == NODE_TEXT_RUN || node->kind == NODE_RUBY)
    doc_node_index_at(ctx, node, x - node->inline_offset, out_index);
  return 1;
}

// Objects answer wherever they are placed on the line.
int hit_present(ZkEngineContext*, const ContentNode* node, int32_t, int32_t, int32_t* out_index) {
  *out_index = -1;
  return node->inline_offset != static_cast<int16_t>(0x8000) ? 1 : 0;
}

// The group's own extent is not tested, only its children, and the first one hit wins. Child
// offsets count from the group's start, so the inline position is shifted while the cross position
// passes unchanged. The index names the direct child; the index found inside it is dropped.
int hit_group(ZkEngineContext* ctx, const ContentNode* node, int32_t x, int32_t y, int32_t* out_index) {
  *out_index = -1;
  if (node->inline_offset == static_cast<int16_t>(0x8000)) return 0;
  const ZkPtrArray& c = group_of(node)->children;
  for (uint32_t i = 0; i < c.count; ++i) {
    int32_t inner = -1;
    if (doc_node_hit(ctx, child_at(c, i), x - node->inline_offset, y, &inner) == 1) {
      *out_index = static_cast<int32_t>(i);
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------- text

void put_code(uint32_t code, uint8_t* out, uint32_t capacity, uint32_t* used, bool* stopped) {
  // Once one character did not fit, nothing more is written. Otherwise a shorter character later
  // on could slip into the remaining space and the text would have a hole.
  if (*stopped) return;
  uint32_t n = code < 0x100 ? 1 : code < 0x10000 ? 2 : 4;
  // The extra byte is for the terminator, which is rewritten after each character but not counted
  // in used. With capacity 4 and 2 bytes used, a two-byte code would need 5 and stops the export.
  if (uint64_t(*used) + n + 1 > capacity) {
    *stopped = true;
    return;
  }
  uint8_t* p = out + *used;
  if (n == 1) {
    p[0] = static_cast<uint8_t>(code);
  } else if (n == 2) {
    p[0] = static_cast<uint8_t>(code >> 8);
    p[1] = static_cast<uint8_t>(code);
  } else {
    // Codes from 0x10000 up become a surrogate pair, high byte first. For 0x1F600 the rest is
    // 0xF600, giving 0xD83D and 0xDE00, stored as D8 3D DE 00.
    uint32_t v = code - 0x10000;
    uint32_t hi = 0xD800 | (v >> 10), lo = 0xDC00 | (v & 0x3FF);
    p[0] = static_cast<uint8_t>(hi >> 8);
    p[1] = static_cast<uint8_t>(hi);
    p[2] = static_cast<uint8_t>(lo >> 8);
    p[3] = static_cast<uint8_t>(lo);
  }
  *used += n;
  out[*used] = 0;
}

void export_char(const ContentNode* node, uint8_t* out, uint32_t capacity, uint32_t* used, bool* stopped) {
  put_code(static_cast<uint32_t>(reinterpret_cast<const CharNode*>(node)->code), out, capacity, used, stopped);
}

void export_glyphs(const ContentNode* node, uint8_t* out, uint32_t capacity, uint32_t* used, bool* stopped) {
  const TextRunNode* run = run_of(node);
  for (int32_t i = 0; run->glyphs && i < run->glyph_count; ++i)
    put_code(static_cast<uint16_t>(run->glyphs[i].code), out, capacity, used, stopped);
}

void export_children(const ContentNode* node, uint8_t* out, uint32_t capacity, uint32_t* used, bool* stopped) {
  const ZkPtrArray& c = group_of(node)->children;
  // Calls the children's operations straight from the table instead of through
  // doc_node_export_text, because that function starts with a fresh stop flag. All children have
  // to share one flag so that the export ends at the first character that does not fit.
  for (uint32_t i = 0; i < c.count; ++i)
    if (DocExportOp op = op_of(kDocExportOps, child_at(c, i))) op(child_at(c, i), out, capacity, used, stopped);
}

// Has to give the same widths as put_code. The lengths leave out the terminator, so a buffer for a
// node's whole text needs one byte more than its length.
int32_t width_of(uint32_t c) {
  return c < 0x100 ? 1 : c < 0x10000 ? 2 : 4;
}

int32_t length_char(const ContentNode* node) {
  return width_of(static_cast<uint32_t>(reinterpret_cast<const CharNode*>(node)->code));
}

int32_t length_glyphs(const ContentNode* node) {
  const TextRunNode* run = run_of(node);
  int32_t n = 0;
  for (int32_t i = 0; run->glyphs && i < run->glyph_count; ++i) n += width_of(static_cast<uint16_t>(run->glyphs[i].code));
  return n;
}

int32_t length_none(const ContentNode*) {
  return 0;
}

int32_t length_children(const ContentNode* node) {
  const ZkPtrArray& c = group_of(node)->children;
  // Summed in 64 bits and capped at INT32_MAX, so a very large group can't wrap to a negative
  // length.
  int64_t n = 0;
  for (uint32_t i = 0; i < c.count; ++i) n += doc_node_byte_length(child_at(c, i));
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

// ---------------------------------------------------------------- styles

FontRecord* style_char(const ContentNode* n) {
  return reinterpret_cast<const CharNode*>(n)->style;
}
FontRecord* style_run(const ContentNode* n) {
  return run_of(n)->style;
}
FontRecord* style_image(const ContentNode* n) {
  return reinterpret_cast<const ImageNode*>(n)->style;
}
FontRecord* style_group(const ContentNode* n) {
  return group_of(n)->style;
}

// ---------------------------------------------------------------- reload marks

// A resource marked for reload is due on the shown page again, and a load
// that once ran out of memory may be tried again.
void mark_resource(ResourceRef* r) {
  if (!r) return;
  r->level = 3;
  // Only the out-of-memory status is cleared; any other status stays as it is.
  if (r->status == ZK_ERR_NO_MEMORY) r->status = 0;
}

// Answers 1 even when the node has no resource: the totals of reload_list count nodes visited, not
// resources marked.
int reload_object(ZkEngineContext*, ContentNode* n) {
  mark_resource(reinterpret_cast<ObjectNode*>(n)->resource);
  return 1;
}
int reload_image(ZkEngineContext*, ContentNode* n) {
  mark_resource(reinterpret_cast<ImageNode*>(n)->resource);
  return 1;
}

int reload_list(ZkEngineContext* ctx, const ZkPtrArray& list) {
  int marked = 0;
  for (uint32_t i = 0; i < list.count; ++i) marked += doc_node_mark_reload(ctx, child_at(list, i));
  return marked;
}

int reload_children(ZkEngineContext* ctx, ContentNode* n) {
  return reload_list(ctx, reinterpret_cast<GroupNode*>(n)->children);
}
// Ruby keeps its reading in a second list, so both lists are walked; reload_children alone would
// miss resources in the reading.
int reload_both(ZkEngineContext* ctx, ContentNode* n) {
  return reload_children(ctx, n) + reload_list(ctx, reinterpret_cast<GroupNode*>(n)->ruby);
}

// A media object's frames come from its resource: marked with it, and the
// animation starts over from its first frame.
int reload_frames(ZkEngineContext* ctx, ContentNode* n) {
  auto* m = reinterpret_cast<MediaNode*>(n);
  reload_object(ctx, n);
  m->frame = 0;
  return 1;
}

// ---------------------------------------------------------------- line-end fit

int fits_yes(ZkEngineContext*, const RunList*, const ContentNode*) {
  return 1;
}
int fits_run(ZkEngineContext*, const RunList*, const ContentNode* n) {
  return run_of(n)->origin_flag ? 0 : 1;
}

// Whether the node still ends within the measure behind the pen; a closed
// line takes anything.
int fits_behind_pen(const RunList* runs, int64_t extent) {
  if (!runs) return 1;
  if (runs->flags & 0x02) return 1;
  // One unit beyond the measure is tolerated: with the pen at 90 and the measure ending at 100, an
  // extent of 11 fits and 12 does not. The sums are 64-bit so that large positions can't overflow.
  return int64_t{runs->pen} + extent <= int64_t{runs->measure_end} + 1 ? 1 : 0;
}

int fits_image(ZkEngineContext*, const RunList* runs, const ContentNode* n) {
  return fits_behind_pen(runs, n->inline_extent > 0 ? n->inline_extent : 0);
}

// The wider of the reading and the base decides, since a reading may stick out past a short base.
// A negative base extent counts as 0.
int fits_ruby(ZkEngineContext*, const RunList* runs, const ContentNode* n) {
  int32_t ruby = 0;
  doc_ruby_text_extent(group_of(n), &ruby);
  const int32_t base = n->inline_extent > 0 ? n->inline_extent : 0;
  return fits_behind_pen(runs, ruby > base ? ruby : base);
}

// ---------------------------------------------------------------- classes

uint32_t class_of_code(int32_t c) {
  // Basic Latin letters and the accented range up to 0x24F, without the multiplication and
  // division signs that lie inside it. So 0xE9 gives 0x02, while a digit gives 0.
  const bool latin = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                     (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
  return latin ? 0x02 : 0;
}

int class_at(const ContentNode* n, bool last, uint32_t* out) {
  const int32_t c = doc_node_edge_code(n, last ? 1 : 0);
  *out = c < 0 ? 0 : class_of_code(c);
  return ZK_OK;
}

int lead_class(ZkEngineContext*, const ContentNode* n, uint32_t* out) {
  return class_at(n, false, out);
}
int end_class(ZkEngineContext*, const ContentNode* n, uint32_t* out) {
  return class_at(n, true, out);
}

// ---------------------------------------------------------------- caret search

bool covers(const ContentNode* n, int32_t position) {
  // The end is inclusive, so a caret just behind the last character still belongs to the node:
  // start 10 and length 3 cover 10 to 13. A negative start covers nothing.
  return n->start >= 0 && position >= n->start && int64_t{position} <= int64_t{n->start} + n->length;
}

int caret_char(ZkEngineContext*, const ContentNode* n, int32_t position, int32_t* out) {
  // Matches its start only, unlike the other kinds; a position behind the character is left for
  // the next sibling to claim.
  if (n->start < 0 || position != n->start) return ZK_ERR_GENERAL;
  *out = 0;
  return ZK_OK;
}

// The glyph at the position, else the last glyph before it inside the run.
int caret_glyphs(ZkEngineContext*, const ContentNode* n, int32_t position, int32_t* out) {
  const TextRunNode* r = run_of(n);
  if (!r->glyphs || r->glyph_count <= 0 || !covers(n, position)) return ZK_ERR_GENERAL;
  int32_t found = -1;
  // Runs through to the end so that the last match wins. With start 100 and text offsets 0, 1, 3,
  // position 102 finds index 1, because the glyph at 103 is already past it.
  for (int32_t i = 0; i < r->glyph_count; ++i)
    if (int64_t{n->start} + r->glyphs[i].text_offset <= position) found = i;
  if (found < 0) return ZK_ERR_GENERAL;
  *out = found;
  return ZK_OK;
}

int caret_object(ZkEngineContext*, const ContentNode* n, int32_t position, int32_t* out) {
  if (!covers(n, position)) return ZK_ERR_GENERAL;
  *out = 0;
  return ZK_OK;
}

// Where one child ends at the position at which the next begins, the earlier one is asked first
// and wins if its range includes the end. The result is the child's index in this group, not the
// index inside the child.
int caret_children(ZkEngineContext* ctx, const ContentNode* n, int32_t position, int32_t* out) {
  const ZkPtrArray& c = group_of(n)->children;
  for (uint32_t i = 0; i < c.count; ++i) {
    int32_t inner = 0;
    if (doc_node_caret_search(ctx, child_at(c, i), position, &inner) == ZK_OK) {
      *out = static_cast<int32_t>(i);
      return ZK_OK;
    }
  }
  return ZK_ERR_GENERAL;
}

}  // namespace

// Kinds:                            2             3               4              5              6
//                                   7             8               9              10
const DocJustifyOp kDocJustifyOps[10] = {justify_step, justify_glyphs, justify_step, justify_step, nullptr,
                                         justify_step, justify_ruby,   justify_step, justify_step, nullptr};
const DocHitOp kDocHitOps[10] = {hit_box,   hit_box, hit_present, hit_box,     hit_box,
                                 hit_group, hit_box, hit_box,     hit_present, nullptr};
const DocExportOp kDocExportOps[10] = {export_char,     export_glyphs,   nullptr, nullptr, nullptr,
                                       export_children, export_children, nullptr, nullptr, nullptr};
const DocLengthOp kDocLengthOps[10] = {length_char,     length_glyphs,   length_none, length_none, length_none,
                                       length_children, length_children, length_none, length_none, nullptr};
const DocStyleOp kDocTextStyleOps[10] = {style_char, style_run,   nullptr,     style_image, nullptr,
                                         nullptr,    style_group, style_image, nullptr,     nullptr};
const DocReloadOp kDocReloadOps[10] = {nullptr,         nullptr,     reload_object, reload_image,  nullptr,
                                       reload_children, reload_both, reload_image,  reload_frames, nullptr};
// An empty entry here means that the node does not fit, because doc_node_fits_line_end answers 0
// without an operation.
const DocFitsOp kDocFitsOps[10] = {fits_yes, fits_run,  nullptr,  fits_image, nullptr,
                                   fits_yes, fits_ruby, fits_yes, nullptr,    nullptr};
const DocClassOp kDocLeadClassOps[10] = {lead_class, lead_class, nullptr, nullptr, nullptr,
                                         lead_class, lead_class, nullptr, nullptr, nullptr};
const DocClassOp kDocClassOps[10] = {end_class, end_class, nullptr, nullptr, nullptr,
                                     end_class, end_class, nullptr, nullptr, nullptr};
const DocCaretOp kDocCaretOps[10] = {caret_char,     caret_glyphs,   caret_object, caret_object, caret_object,
                                     caret_children, caret_children, caret_object, caret_object, nullptr};
// Differs from kDocTextStyleOps only in the sixth entry: a plain group has a style here but no
// text style there.
const DocStyleOp kDocStyleOps[10] = {style_char,  style_run,   nullptr,     style_image, nullptr,
                                     style_group, style_group, style_image, nullptr,     nullptr};

int doc_node_justify(ZkEngineContext* ctx, int32_t count, int32_t after_start, ContentNode* node, int32_t* io_offset,
                     int32_t quotient, int32_t remainder, int32_t* io_handed) {
  // A null node or an unknown kind is an error, whereas a known kind with an empty entry succeeds,
  // is not moved and leaves the running offset as it was.
  if (!is_kind(node) || !io_offset || !io_handed) return ZK_ERR_GENERAL;
  DocJustifyOp op = op_of(kDocJustifyOps, node);
  return op ? op(ctx, count, after_start, node, io_offset, quotient, remainder, io_handed) : ZK_OK;
}

int doc_node_hit(ZkEngineContext* ctx, const ContentNode* node, int32_t inline_pos, int32_t cross_pos,
                 int32_t* out_index) {
  if (!node || !out_index) return ZK_ERR_GENERAL;
  *out_index = -1;
  DocHitOp op = op_of(kDocHitOps, node);
  return op ? op(ctx, node, inline_pos, cross_pos, out_index) : 0;
}

// Appends at *used and moves it on, so several nodes can be exported into one buffer in turn. Text
// that does not fit is cut at a whole character and the result is still ZK_OK. The terminator is
// written first, so a kind without text also leaves a valid end.
int doc_node_export_text(const ContentNode* node, uint8_t* out, uint32_t capacity, uint32_t* used) {
  if (!node || !out || !used || *used >= capacity) return ZK_ERR_GENERAL;
  bool stopped = false;
  out[*used] = 0;
  if (DocExportOp op = op_of(kDocExportOps, node)) op(node, out, capacity, used, &stopped);
  return ZK_OK;
}

int32_t doc_node_byte_length(const ContentNode* node) {
  DocLengthOp op = op_of(kDocLengthOps, node);
  return op ? op(node) : 0;
}

FontRecord* doc_node_text_style(const ContentNode* node) {
  DocStyleOp op = op_of(kDocTextStyleOps, node);
  return op ? op(node) : nullptr;
}

FontRecord* doc_node_style(const ContentNode* node) {
  DocStyleOp op = op_of(kDocStyleOps, node);
  return op ? op(node) : nullptr;
}

int doc_node_mark_reload(ZkEngineContext* ctx, ContentNode* node) {
  DocReloadOp op = op_of(kDocReloadOps, node);
  return op ? op(ctx, node) : 0;
}

int doc_node_fits_line_end(ZkEngineContext* ctx, const RunList* runs, const ContentNode* node) {
  DocFitsOp op = op_of(kDocFitsOps, node);
  return op ? op(ctx, runs, node) : 0;
}

int doc_node_lead_class(ZkEngineContext* ctx, const ContentNode* node, uint32_t* out_class) {
  if (!node || !out_class) return ZK_ERR_GENERAL;
  *out_class = 0;
  DocClassOp op = op_of(kDocLeadClassOps, node);
  return op ? op(ctx, node, out_class) : ZK_OK;
}

int doc_node_char_class(ZkEngineContext* ctx, const ContentNode* node, uint32_t* out_class) {
  if (!node || !out_class) return ZK_ERR_GENERAL;
  *out_class = 0;
  DocClassOp op = op_of(kDocClassOps, node);
  return op ? op(ctx, node, out_class) : ZK_OK;
}

int32_t doc_run_trailing(const ContentNode*, uint8_t) { return 0; }

// On failure *out_index is not written, so callers must look at the result before using it. A kind
// without an operation fails rather than matching.
int doc_node_caret_search(ZkEngineContext* ctx, const ContentNode* node, int32_t position, int32_t* out_index) {
  if (!node || !out_index) return ZK_ERR_GENERAL;
  DocCaretOp op = op_of(kDocCaretOps, node);
  return op ? op(ctx, node, position, out_index) : ZK_ERR_GENERAL;
}

// Groups and ruby look only at their outermost child on the asked side, repeated down the nesting.
// If an object or an empty run sits there, the answer is -1 even when text lies further in.
int32_t doc_node_edge_code(const ContentNode* node, int32_t last) {
  if (!node) return -1;
  if (node->kind == NODE_CHAR) return reinterpret_cast<const CharNode*>(node)->code;
  if (node->kind == NODE_TEXT_RUN) {
    const TextRunNode* r = run_of(node);
    if (!r->glyphs || r->glyph_count <= 0) return -1;
    return static_cast<uint16_t>(r->glyphs[last ? r->glyph_count - 1 : 0].code);
  }
  if (node->kind == NODE_GROUP || node->kind == NODE_RUBY) {
    const ZkPtrArray& c = group_of(node)->children;
    if (!c.count || !c.items) return -1;
    return doc_node_edge_code(child_at(c, last ? c.count - 1 : 0), last);
  }
  return -1;
}
