// Character entries of the markup: characters placed one after another or
// stacked inside a container run, ruby readings, characters given by code,
// finished children attached by the style's entry flags, and the placement
// of runs into the current line, opening lines as they fill.
#include <algorithm>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

#include "engine/compose/lineaccess.h"

namespace {

using zkline::run_at;

constexpr int64_t kMaxExtent = 32767;

bool is_group(const ContentNode* r) { return r && (r->kind == NODE_GROUP || r->kind == NODE_RUBY); }

bool narrow_code(uint32_t c) { return c <= 126 || c == 165 || c == 8254 || (c >= 0xFF61 && c <= 0xFF9F); }

// Everything an entry needs: the current document, item and the top style
// of a composed-text flow.
struct Entry {
  ZkEngineContext* ctx;
  DocumentRecord* doc;
  SectionItem* item;
  StyleState* style;
};

bool entry_begin(ZkEngineContext* ctx, ZkFlowRecord* flow, Entry* e) {
  if (!ctx || !ctx->globals || !ctx->globals->viewer || !flow || !(flow->header.kind_flags & 0x01) ||
      !flow->comp_state)
    return false;
  e->ctx = ctx;
  e->doc = eng_current_document(ctx);
  e->item = eng_current_item(ctx);
  e->style = lay_style_top(flow->comp_state);
  return e->doc && e->item && e->style && e->style->font;
}

bool sjis_source(const DocumentRecord* doc, const ZkFlowRecord* flow) {
  return doc->content_kind == 2 || flow->header.seven == ENC_SHIFT_JIS;
}

// The metric pair of a character: advance-like extent low, the other high.
bool metrics(ZkEngineContext* ctx, const FontRecord* font, uint32_t mode, uint16_t code, int32_t* lo, int32_t* hi) {
  if (font->name_kind == 2) {
    const uint32_t box = obj_char_box(ctx, font, mode, code);
    if (!box) return false;
    *lo = static_cast<int16_t>(box & 0xFFFF);
    *hi = static_cast<int16_t>(box >> 16);
    return true;
  }
  // The host draws a narrow character in its proportional face even when the
  // font was never resolved, so its advance comes from the host too: a fixed
  // half cell clips a wide letter. The table stays for a host that cannot say.
  if (narrow_code(code)) {
    if (const uint32_t box = obj_char_box(ctx, font, mode, code)) {
      *lo = static_cast<int16_t>(box & 0xFFFF);
      *hi = static_cast<int16_t>(box >> 16);
      return true;
    }
  }
  *lo = narrow_code(code) ? font->metrics[1] : font->metrics[0];
  *hi = font->metrics[0];
  return true;
}

bool narrow_class(const DocumentRecord* doc, uint16_t c) {
  if (doc->class_table_mode == 1 && doc->class_table) return (doc->class_table[c] & 0x01) != 0;
  return narrow_code(c);
}

// Advance, height and nominal height of an entered character by the
// writing mode and the font's orientation flags.
bool char_extents(const Entry& e, const FontRecord* font, uint32_t mode, uint16_t code, ContentNode* run) {
  int32_t lo = 0, hi = 0;
  if (!metrics(e.ctx, font, mode, code, &lo, &hi)) return false;
  int32_t advance = lo, height = hi, nominal = hi;
  if (!(mode & 0x01)) {
    const bool cls = narrow_class(e.doc, code);
    if (font->flags & 0x200) {
      // The orientation table's bit: the character is laid on its side.
      const bool turned = (bvf_rotation_flags_of(e.doc)[code] & 0x01) != 0;
      if (cls) {
        advance = turned ? lo : hi;
        height = turned ? hi : std::max(lo, hi);
        nominal = turned ? hi : lo;
      } else {
        advance = turned ? hi : lo;
        height = turned ? lo : std::max(lo, hi);
        nominal = turned ? lo : hi;
      }
    } else if (font->flags & 0x100) {
      advance = cls ? lo : hi;
      height = nominal = cls ? hi : lo;
    } else {
      height = (code < 0x80 || (code >= 0xFF60 && code <= 0xFF9F)) ? hi : std::max(lo, hi);
    }
  }
  run->inline_extent = eng_saturate16(advance);
  run->cross_extent = eng_saturate16(height);
  run->extent_c = eng_saturate16(nominal);
  return true;
}

ContentNode* last_child(const ContentNode* container) {
  const auto* g = reinterpret_cast<const GroupNode*>(container);
  return run_at(&g->children, int64_t{g->children.count} - 1);
}

// Inline position behind the previous child, with its gap when the new run
// takes room.
int32_t next_pos(const Entry& e, ContentNode* prev, const ContentNode* run) {
  if (!prev) return 0;
  int64_t pos = int64_t{prev->inline_offset} + prev->extra + prev->inline_extent;
  if (run->inline_extent > 0) {
    const int16_t gap = lay_run_gap(e.item, prev, 0);
    if (gap & 0x8000) return -1;
    pos += gap;
  }
  return static_cast<int32_t>(std::min<int64_t>(pos, kMaxExtent));
}

// A container without a box chain takes the style's (one counted reference).
void take_boxes(ContentNode* container, RefNode168* boxes) {
  if (!boxes || container->chain) return;
  ++boxes->count;
  container->chain = boxes;
}

// Which character a scan found.
struct Scanned {
  ContentNode* run = nullptr;
  uint16_t code = 0;
  int64_t used = 0;  // bytes consumed
};

}  // namespace

int lay_piece_scan(ZkEngineContext* ctx, ZkFlowRecord* flow, StyleState* style, uint8_t* data, int64_t length,
                   int64_t* io_offset, int32_t base_pos, ContentNode** out_run, uint16_t* out_code, int32_t* out_len,
                   int32_t apostrophe_rule) {
  if (!ctx || !flow || !style || !data || !io_offset || !out_run || !out_code || !out_len) return ZK_ERR_GENERAL;
  *out_run = nullptr;
  *out_len = 0;
  const DocumentRecord* doc = eng_current_document(ctx);
  const int64_t at = *io_offset;
  if (!doc || at < 0 || at >= length) return ZK_ERR_GENERAL;
  uint8_t* p = data + at;
  if (*p == '\t') *p = ' ';
  if (*p == '\r' || *p == '\n') {
    ++*io_offset;
    return ZK_OK;
  }
  if (doc->content_kind != 1 && doc->content_kind != 2) return ZK_ERR_GENERAL;
  uint16_t code = 0;
  int64_t used = 1;
  uint8_t cell[4] = {p[0], 0, 0, 0};
  if (sjis_source(doc, flow)) {
    if (((p[0] >= 0x81 && p[0] <= 0x9F) || (p[0] >= 0xE0 && p[0] <= 0xFC)) && length - at >= 2) cell[1] = p[1];
    used = eng_sjis_get_char(cell, &code);
  } else {
    const int64_t want = p[0] < 0x80 ? 1 : (p[0] & 0xE0) == 0xC0 ? 2 : (p[0] & 0xF0) == 0xE0 ? 3 : 1;
    bool valid = length - at >= want;
    for (int64_t k = 1; valid && k < want; ++k) valid = (p[k] & 0xC0) == 0x80;
    if (valid) std::copy_n(p, want, cell);
    used = valid ? eng_utf8_get_char(cell, &code) : 0;
  }
  // A lead byte at the very end stands for itself.
  if (used <= 0 || used > length - at) {
    code = p[0];
    used = 1;
  }
  if (apostrophe_rule && code == '\'' && at + used < length) {
    // An apostrophe before a digit is the closing quote of an elision.
    const uint8_t d = data[at + used];
    bool digit = d >= '0' && d <= '9';
    if (!digit && length - at - used >= 3 && d == 0xEF && data[at + used + 1] == 0xBC)
      digit = data[at + used + 2] >= 0x90 && data[at + used + 2] <= 0x99;  // U+FF10..U+FF19 in UTF-8
    if (!digit && length - at - used >= 2 && d == 0x82 && sjis_source(doc, flow))
      digit = data[at + used + 1] >= 0x4F && data[at + used + 1] <= 0x58;  // the same in Shift_JIS
    if (digit) code = 0x2019;
  }
  ContentNode* run = doc_node_new(ctx, NODE_CHAR);
  if (!run) return ZK_ERR_NO_MEMORY;
  reinterpret_cast<CharNode*>(run)->code = code;
  run->owner = style->owner;
  run->start = static_cast<int32_t>(std::min<int64_t>(int64_t{base_pos} + at, INT32_MAX));
  run->length = 1;
  FontRecord scratch{};
  const FontRecord* container_font = style->container ? doc_node_style(style->container) : nullptr;
  if (lay_font_assign(ctx, const_cast<DocumentRecord*>(doc), &scratch, style->font, container_font, run) != ZK_OK) {
    doc_node_free(ctx, run);
    return ZK_ERR_GENERAL;
  }
  *io_offset = at + used;
  *out_run = run;
  *out_code = code;
  *out_len = static_cast<int32_t>(used);
  return ZK_OK;
}

namespace {

// Scans a piece character by character and appends each run to the
// container the way add wants.
template <typename Add>
int enter_piece(ZkEngineContext* ctx, ZkFlowRecord* flow, const uint8_t* data, int32_t len, int32_t base_pos,
                bool apostrophe, Add add) {
  Entry e{};
  if (!data || len < 0 || !entry_begin(ctx, flow, &e) || !is_group(e.style->container)) return ZK_ERR_GENERAL;
  // The scanner rewrites blanks in place: work on a copy of the caller's bytes.
  if (len == 0) return ZK_OK;
  auto* copy = static_cast<uint8_t*>(eng_pool_alloc(&ctx->globals->pool, static_cast<uint32_t>(len)));
  if (!copy) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_GENERAL;
  }
  std::copy_n(data, len, copy);
  ContentNode* container = e.style->container;
  if (reinterpret_cast<GroupNode*>(container)->children.count == 0) container->start = base_pos;
  int rc = ZK_OK;
  for (int64_t at = 0; at < len && rc == ZK_OK;) {
    Scanned s;
    int32_t used = 0;
    rc = lay_piece_scan(ctx, flow, e.style, copy, len, &at, base_pos, &s.run, &s.code, &used, apostrophe ? 1 : 0);
    if (rc != ZK_OK) {
      if (rc == ZK_ERR_NO_MEMORY) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      rc = ZK_ERR_GENERAL;
      break;
    }
    if (!s.run) continue;
    rc = add(e, container, s.run, s.code);
    if (rc != ZK_OK) doc_node_free(ctx, s.run);
  }
  eng_pool_free(&ctx->globals->pool, copy);
  if (rc == ZK_OK) take_boxes(container, e.style->boxes);
  return rc;
}

// Appends a child whose extents are set; a container past the 16-bit
// extent refuses it.
int append_child(const Entry& e, ContentNode* container, ContentNode* run) {
  if (int64_t{container->inline_extent} + run->inline_extent > kMaxExtent) return ZK_ERR_GENERAL;
  return doc_group_add(e.ctx, reinterpret_cast<GroupNode*>(container), run, e.style->font);
}

}  // namespace

int lay_text_add_chars(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray*, const uint8_t* data, int32_t len,
                       uint32_t mode, int32_t base_pos) {
  return enter_piece(ctx, flow, data, len, base_pos, false,
                     [mode](const Entry& e, ContentNode* container, ContentNode* run, uint16_t code) {
                       const FontRecord* font = doc_node_style(run) ? doc_node_style(run) : e.style->font;
                       if (!char_extents(e, font, mode, code, run)) return int{ZK_ERR_GENERAL};
                       const bool halve = (e.style->entry_flags & 0x01) && !(mode & 0x01);
                       run->baseline_shift = eng_saturate16(halve ? -run->cross_extent / 2 : -run->cross_extent);
                       const int32_t pos = next_pos(e, last_child(container), run);
                       if (pos < 0) return int{ZK_ERR_GENERAL};
                       run->inline_offset = static_cast<int16_t>(pos);
                       return append_child(e, container, run);
                     });
}

int lay_text_add_scanned(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray*, const uint8_t* data, int32_t len,
                         uint32_t mode, int32_t base_pos) {
  return enter_piece(ctx, flow, data, len, base_pos, true,
                     [mode](const Entry& e, ContentNode* container, ContentNode* run, uint16_t code) {
                       int32_t lo = 0, hi = 0;
                       const FontRecord* font = doc_node_style(run) ? doc_node_style(run) : e.style->font;
                       if (!metrics(e.ctx, font, mode | 0x01, code, &lo, &hi)) return int{ZK_ERR_GENERAL};
                       run->char_flags |= 0x02;
                       run->inline_extent = eng_saturate16(hi);
                       run->cross_extent = run->extent_c = eng_saturate16(lo);
                       run->baseline_shift = eng_saturate16(-int64_t{hi});
                       const ContentNode* prev = last_child(container);
                       const int64_t block = prev ? int64_t{prev->cross_offset} + prev->cross_extent : 0;
                       if (block > kMaxExtent) return int{ZK_ERR_GENERAL};
                       run->cross_offset = static_cast<int16_t>(block);
                       return doc_group_add(e.ctx, reinterpret_cast<GroupNode*>(container), run, e.style->font);
                     });
}

int lay_text_add_collapsed(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray*, const uint8_t* data, int32_t len,
                           uint32_t mode, int32_t base_pos) {
  Entry e{};
  if (!data || len < 0 || !entry_begin(ctx, flow, &e)) return ZK_ERR_GENERAL;
  auto* group = reinterpret_cast<GroupNode*>(e.style->container);
  if (!group || group->base.kind != NODE_RUBY) return ZK_ERR_GENERAL;
  const bool sjis = sjis_source(e.doc, flow);
  // Readings go after the group only where the layout keeps room after the
  // line alone; otherwise they stand on the block-start side, where ruby
  // belongs and where the finisher makes their room.
  const uint32_t layout = eng_layout_flags(ctx, e.doc->style);
  const uint32_t above = (layout & (0x02 | 0x10)) || !(layout & zkline::kRubySides) ? 0x02 : 0;
  int64_t total = 0;
  for (uint32_t i = 0; i < group->ruby.count; ++i) total += run_at(&group->ruby, i)->inline_extent;
  for (int64_t at = 0; at < len;) {
    uint16_t code = 0;
    uint8_t cell[4] = {data[at], 0, 0, 0};
    int64_t used = 1;
    if (sjis) {
      if (((data[at] >= 0x81 && data[at] <= 0x9F) || (data[at] >= 0xE0 && data[at] <= 0xFC)) && len - at >= 2)
        cell[1] = data[at + 1];
      used = eng_sjis_get_char(cell, &code);
    } else {
      const int64_t want = data[at] < 0x80 ? 1 : (data[at] & 0xE0) == 0xC0 ? 2 : (data[at] & 0xF0) == 0xE0 ? 3 : 1;
      bool valid = len - at >= want;
      for (int64_t k = 1; valid && k < want; ++k) valid = (data[at + k] & 0xC0) == 0x80;
      if (valid) std::copy_n(data + at, want, cell);
      used = valid ? eng_utf8_get_char(cell, &code) : 0;
    }
    if (used <= 0 || used > len - at) {
      code = data[at];
      used = 1;
    }
    const int64_t here = at;
    at += used;
    if (code == '\r' || code == '\n') continue;
    if (code == '\t') code = ' ';
    ContentNode* run = doc_node_new(ctx, NODE_CHAR);
    if (!run) return ZK_ERR_NO_MEMORY;
    reinterpret_cast<CharNode*>(run)->code = code;
    run->owner = e.style->owner;
    run->start = static_cast<int32_t>(std::min<int64_t>(int64_t{base_pos} + here, INT32_MAX));
    run->length = static_cast<int32_t>(used);
    int32_t lo = 0, hi = 0;
    if (doc_run_set_font(ctx, run, e.style->font) != ZK_OK || !metrics(ctx, e.style->font, mode, code, &lo, &hi)) {
      doc_node_free(ctx, run);
      return ZK_ERR_GENERAL;
    }
    run->inline_extent = eng_saturate16(lo);
    run->extent_c = eng_saturate16(hi);
    run->cross_extent = eng_saturate16(!(mode & 0x01) && code >= 0x80 && !(code >= 0xFF60 && code <= 0xFF9F)
                                           ? std::max(lo, hi)
                                           : hi);
    // A reading past the 16-bit extent is refused rather than cut silently.
    if (total + run->inline_extent > kMaxExtent || doc_ruby_add(ctx, group, run) != ZK_OK) {
      doc_node_free(ctx, run);
      return ZK_ERR_GENERAL;
    }
    // Each reading behind the one before it, on the side chosen above.
    if (lay_member_offsets(ctx, run, above, &group->base, static_cast<int32_t>(group->ruby.count) - 1) != ZK_OK)
      return ZK_ERR_GENERAL;
    total += run->inline_extent;
  }
  return ZK_OK;
}

int lay_node_close_child(ZkEngineContext* ctx, ContentNode* run, StyleState* style, uint32_t close_mode, uint32_t) {
  if (!ctx || !ctx->globals || !run || !style || !is_group(style->container)) return ZK_ERR_GENERAL;
  Entry e{ctx, eng_current_document(ctx), eng_current_item(ctx), style};
  if (!e.doc || !e.item) return ZK_ERR_GENERAL;
  ContentNode* container = style->container;
  ContentNode* prev = last_child(container);
  int rc = ZK_OK;
  if (style->entry_flags & 0x01) {
    if (run->baseline_shift == 0) run->baseline_shift = eng_saturate16(-int64_t{run->cross_extent});
    const int32_t pos = next_pos(e, prev, run);
    if (pos < 0) return ZK_ERR_GENERAL;
    run->inline_offset = static_cast<int16_t>(pos);
    rc = append_child(e, container, run);
  } else if (style->entry_flags & 0x08) {
    run->baseline_shift = eng_saturate16(-int64_t{run->inline_extent});
    const int64_t block = prev ? int64_t{prev->cross_offset} + prev->cross_extent : 0;
    if (block > kMaxExtent) return ZK_ERR_GENERAL;
    run->cross_offset = static_cast<int16_t>(block);
    run->char_flags |= 0x02;
    rc = doc_group_add(ctx, reinterpret_cast<GroupNode*>(container), run, style->font);
  } else if (!(close_mode & 0x01) && (style->entry_flags & 0x06) && container->kind == NODE_RUBY) {
    if (run->baseline_shift == 0) run->baseline_shift = eng_saturate16(-int64_t{run->cross_extent});
    rc = eng_array_append(ctx, &reinterpret_cast<GroupNode*>(container)->children, run) == ZK_OK ? ZK_OK
                                                                                                  : ZK_ERR_GENERAL;
  } else {
    return ZK_ERR_GENERAL;
  }
  if (rc == ZK_OK) take_boxes(container, style->boxes);
  return rc;
}

int lay_run_place(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, StyleState* style, ContentNode* run,
                  uint32_t writing) {
  if (!ctx || !ctx->globals || !flow || !lines || !style || !run) return ZK_ERR_GENERAL;
  if (!style->line) {
    LineRecord* made = nullptr;
    if (lay_line_new_append(ctx, &made, lines, style->line_counter + 1, style) != ZK_OK) return ZK_ERR_GENERAL;
  }
  const bool placed = run->kind == NODE_OBJECT && (reinterpret_cast<ObjectNode*>(run)->placement & 0x03);
  auto fits = [&](const RunList& list) {
    return placed || list.items.count == 0 || (list.flags & 0x02) ||
           int64_t{list.pen} + run->inline_extent + lay_cell_overhang(run) - 1 <= list.measure_end;
  };
  // A full line is finished and the run carries on in the next. The rules
  // may have moved the finished line's tail (an opening bracket that may
  // not end it) on to a line of its own behind it: the run joins that
  // line rather than leaving the tail alone in it.
  auto line_behind = [lines](const LineRecord* line) -> LineRecord* {
    for (uint32_t i = lines->count; line && i-- > 1;)
      if (lines->items[i - 1] == line) return static_cast<LineRecord*>(lines->items[i]);
    return nullptr;
  };
  for (int round = 0; style->line && !fits(style->line->runs); ++round) {
    LineRecord* full = style->line;
    LineRecord* was_behind = line_behind(full);
    if (lay_line_finish(ctx, flow, full, &full->runs, lines, writing) != ZK_OK) return ZK_ERR_GENERAL;
    LineRecord* behind = round < 4 ? line_behind(style->line) : nullptr;
    if (behind && behind != was_behind) {
      style->line = behind;
      continue;
    }
    LineRecord* made = nullptr;
    if (lay_line_new_append(ctx, &made, lines, style->line_counter + 1, style) != ZK_OK) return ZK_ERR_GENERAL;
    break;
  }
  if (!style->line) return ZK_ERR_GENERAL;
  RunList& target = style->line->runs;
  zkline::set_block_offset(run, target.depth);
  if (doc_runlist_add_node(ctx, &target, run) != ZK_OK) return ZK_ERR_GENERAL;
  target.object_count += lay_node_count_objects(run);
  LineRecord* line = style->line;
  if (run->start >= 0) {
    if (line->text_first < 0 || run->start < line->text_first) line->text_first = run->start;
    line->text_last = std::max<int32_t>(line->text_last, run->start + std::max(run->length, 1) - 1);
  }
  return lay_line_update_object_flags(line);
}

int lay_text_add_code(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, uint32_t mode, int32_t base_pos,
                      int32_t len, uint16_t code, int32_t mark) {
  Entry e{};
  if (!entry_begin(ctx, flow, &e) || !lines) return ZK_ERR_GENERAL;
  ContentNode* run = doc_node_new(ctx, NODE_CHAR);
  if (!run) return ZK_ERR_NO_MEMORY;
  reinterpret_cast<CharNode*>(run)->code = code;
  run->start = base_pos;
  run->length = len;
  run->flags = mark;
  run->latin = code < 0x250 ? 1 : 0;
  run->owner = e.style->owner;
  if (doc_run_set_font(ctx, run, e.style->font) != ZK_OK || !char_extents(e, e.style->font, mode, code, run)) {
    doc_node_free(ctx, run);
    return ZK_ERR_GENERAL;
  }
  const bool halve = (e.style->entry_flags & 0x01) && !(mode & 0x01);
  run->baseline_shift = eng_saturate16(halve ? -run->cross_extent / 2 : -run->cross_extent);
  // Inline and stacked entry always go to the container; member entry only
  // while the layout does not take ruby members inline.
  const uint8_t flags = e.style->entry_flags;
  const bool attach = (flags & (0x01 | 0x08)) || ((flags & 0x02) && !(eng_layout_flags(ctx, e.doc->style) & 0x01));
  const int rc = attach && is_group(e.style->container) ? lay_node_close_child(ctx, run, e.style, 0, mode)
                                                        : lay_run_place(ctx, flow, lines, e.style, run, mode & 0x01);
  if (rc != ZK_OK) doc_node_free(ctx, run);
  return rc;
}

namespace {

int32_t extent_sum(const ZkPtrArray* list, uint32_t count) {
  int64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (const ContentNode* n = run_at(list, i); n && n->inline_extent > 0) sum += n->inline_extent;
  return static_cast<int32_t>(std::min<int64_t>(sum, kMaxExtent));
}

// A ruby group longer than a whole line is cut between two base characters
// (where the break classes allow it) so that its first part fits the room
// left on the current line, or a whole line when that room holds none of
// it; the readings go with the base characters they stand beside. The rest
// is left in out, null when the group is not cut.
int cut_to_line(ZkEngineContext* ctx, const StyleState* style, GroupNode* g, GroupNode** out) {
  *out = nullptr;
  if (!style->line || g->children.count < 2) return ZK_OK;
  const RunList& list = style->line->runs;
  if (list.flags & 0x02) return ZK_OK;
  const int64_t measure = int64_t{list.measure_end} - list.measure_start + 1;
  if (measure <= 0 || g->base.inline_extent <= measure) return ZK_OK;
  const int64_t left = list.items.count ? int64_t{list.measure_end} - list.pen + 1 : measure;
  for (int64_t room : {left, measure}) {
    for (uint32_t k = g->children.count - 1; k > 0; --k) {
      const ContentNode* at = run_at(&g->children, k);
      if (!at) return ZK_ERR_GENERAL;
      uint32_t r = 0;
      while (r < g->ruby.count) {
        const ContentNode* t = run_at(&g->ruby, r);
        if (!t || int64_t{t->inline_offset} + t->inline_extent / 2 >= at->inline_offset) break;
        ++r;
      }
      if (std::max(extent_sum(&g->children, k), extent_sum(&g->ruby, r)) > room) continue;
      if (doc_ruby_split(ctx, nullptr, g, static_cast<int32_t>(k), static_cast<int32_t>(r), out) == ZK_OK) {
        (*out)->base.colour = g->base.colour;
        (*out)->base.flags |= g->base.flags & 0x02;
        return ZK_OK;
      }
    }
  }
  return ZK_OK;
}

}  // namespace

int lay_group_min_block(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, StyleState* style,
                        ContentNode* group, uint32_t mode) {
  if (!ctx || !flow || !lines || !style || !is_group(group)) return ZK_ERR_GENERAL;
  const auto* g = reinterpret_cast<const GroupNode*>(group);
  int32_t least = 32767;
  for (uint32_t i = 0; i < g->children.count; ++i)
    if (const ContentNode* c = run_at(&g->children, i)) least = std::min<int32_t>(least, c->baseline_shift);
  group->baseline_shift = static_cast<int16_t>(least);
  if (group->kind != NODE_RUBY) return lay_run_place(ctx, flow, lines, style, group, mode & 0x01);
  // The line must take the group at its widest: a reading longer than its
  // base widens the group, and what passes the line's end is not drawn.
  auto* part = reinterpret_cast<GroupNode*>(group);
  for (bool first = true;; first = false) {
    GroupNode* rest = nullptr;
    if (doc_ruby_spread(ctx, part) != ZK_OK || cut_to_line(ctx, style, part, &rest) != ZK_OK) {
      if (first) return ZK_ERR_GENERAL;
      doc_node_free(ctx, &part->base);
      return ZK_OK;
    }
    part->base.baseline_shift = static_cast<int16_t>(least);
    const int rc = lay_run_place(ctx, flow, lines, style, &part->base, mode & 0x01);
    if (rc != ZK_OK) {
      // The caller frees the group it gave; a part cut from it is ours.
      if (rest) doc_node_free(ctx, &rest->base);
      if (first) return rc;
      doc_node_free(ctx, &part->base);
      return ZK_OK;
    }
    if (!rest) return ZK_OK;
    part = rest;
  }
}

int lay_object_run_new(ZkEngineContext* ctx, int32_t kind, ResourceRef* resource, uint8_t placement, int16_t advance,
                       int16_t height, int32_t text_pos, ContentNode** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (!ctx || !ctx->globals || (kind != NODE_OBJECT && kind != NODE_MEDIA) || advance < 0 || height < 0)
    return ZK_ERR_GENERAL;
  ContentNode* run = doc_node_new(ctx, kind);
  if (!run) return ZK_ERR_NO_MEMORY;
  auto* object = reinterpret_cast<ObjectNode*>(run);
  object->resource = resource;
  if (resource) ++resource->refcount;  // the run's own reference, dropped when it is freed
  object->placement = placement;
  run->inline_extent = advance;
  run->cross_extent = height;
  run->baseline_shift = eng_saturate16(-int32_t{height});
  run->start = text_pos;
  run->length = 1;
  *out = run;
  return ZK_OK;
}

int lay_animation_run_new(ZkEngineContext* ctx, ResourceRef* first_frame, uint8_t placement, int16_t advance,
                          int16_t height, int32_t text_pos, const int32_t* delays_ms, int32_t frames,
                          ContentNode** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (frames < 0 || (frames > 0 && !delays_ms)) return ZK_ERR_GENERAL;
  ContentNode* run = nullptr;
  const int rc = lay_object_run_new(ctx, NODE_MEDIA, first_frame, placement, advance, height, text_pos, &run);
  if (rc != ZK_OK) return rc;
  for (int32_t i = 0; i < frames; ++i)
    if (doc_media_add_frame(ctx, reinterpret_cast<MediaNode*>(run), delays_ms[i]) != ZK_OK) {
      doc_node_free(ctx, run);
      return ZK_ERR_GENERAL;
    }
  *out = run;
  return ZK_OK;
}
