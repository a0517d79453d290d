// Queries on the displayed page: a flow's page box, the device rectangle of
// a node or of one of its characters, and the page's text.
#include <climits>
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

using zkview::item_of;
using zkview::line_numbered;
using zkview::lines_of;
using zkview::run_at;

namespace {

uint32_t pack(int64_t a, int64_t b) {
  return uint32_t(uint16_t(eng_saturate16(a))) | uint32_t(uint16_t(eng_saturate16(b))) << 16;
}

bool narrow(int64_t code) { return code >= 0 && (code < 128 || (code >= 0xFF60 && code <= 0xFF9F)); }

// A type-2 run's height: its alternative height when it has one.
int64_t char_height(const ContentNode* n) { return n->extent_c != -1 && n->kind == 2 ? n->extent_c : n->cross_extent; }

// Where a child sits in its group, block-wise: measured up from the group's
// bottom when its bit 1 says so.
int64_t child_block(const ContentNode* group, const ContentNode* child) {
  if (child->char_flags & 0x02) return int64_t{group->cross_extent} - child->cross_offset - char_height(child);
  return child->cross_offset;
}

struct Found {
  const ContentNode* run = nullptr;    // the line's run: the node or its group
  const ContentNode* child = nullptr;  // the node as a group's child
};

Found find_in_line(const LineRecord* l, const ContentNode* node) {
  for (uint32_t k = 0; k < l->runs.items.count; ++k) {
    const ContentNode* r = run_at(l, k);
    if (!r) continue;
    if (r == node) return {r, nullptr};
    if (zksel::is_group(r))
      for (uint32_t c = 0; c < zksel::child_count(r); ++c)
        if (zksel::child_at(r, c) == node) return {r, node};
  }
  return {};
}

// The logical rectangle of one character or child of the node.
void narrow_to_unit(DocumentRecord* d, const ContentNode* node, int32_t index, int64_t* x, int64_t* y, int64_t* w,
                    int64_t* h) {
  if (const TextRunNode* t = zksel::text_of(node)) {
    if (index < 0 || index >= t->glyph_count || !t->glyphs) return;
    const GlyphEntry& g = t->glyphs[index];
    *x += g.inline_pos;
    // The cell width of a run of full-width characters is its advance.
    *w = (d->writing_mode & 1) || narrow(uint16_t(g.code)) ? (g.width > 0 ? g.width : g.advance) : g.advance;
    return;
  }
  if (zksel::is_group(node) && index >= 0 && uint32_t(index) < zksel::child_count(node)) {
    const ContentNode* c = zksel::child_at(node, uint32_t(index));
    if (!c) return;
    *x += int64_t{c->inline_offset} + (node->kind == 7 ? c->extra : 0);
    *y += node->kind == 7 ? child_block(node, c) : c->cross_offset;
    *w = c->inline_extent;
    *h = char_height(c);
    return;
  }
  if (node->kind == 2) *h = char_height(node);
}

int to_device(ZkEngineContext* ctx, DocumentRecord* d, int64_t x, int64_t y, int64_t w, int64_t h, int16_t* rect) {
  ZkPoint16 tl{};
  uint32_t size = 0;
  const int32_t w32 = eng_saturate16(w), h32 = eng_saturate16(h);
  if (eng_rect_to_device(ctx, pack(x, y), w32, h32, &tl, nullptr) != ZK_OK ||
      eng_size_to_device(d->writing_mode, pack(w32, h32), &size) != ZK_OK)
    return ZK_ERR_GENERAL;
  rect[0] = tl.x;
  rect[1] = tl.y;
  rect[2] = int16_t(size & 0xFFFF);
  rect[3] = int16_t(size >> 16);
  return ZK_OK;
}

}  // namespace

int lay_flow_page_box(ZkEngineContext*, ZkFlowRecord* flow, int16_t* box) {
  if (!flow || !box) return ZK_ERR_GENERAL;
  if (flow->header.op_kind != 1) return ZK_OK;
  const auto* table = static_cast<const RegionTable*>(flow->region_table);
  if (!table) return ZK_OK;
  const int16_t* s = table->shape_box;  // inclusive ends
  box[0] = s[0];
  box[1] = s[1];
  box[2] = eng_saturate16(int64_t{s[2]} - s[0] + 1);
  box[3] = eng_saturate16(int64_t{s[3]} - s[1] + 1);
  return ZK_OK;
}

int lay_node_device_rect(ZkEngineContext* ctx, DocumentRecord* d, int32_t number, const ContentNode* node,
                         int32_t index, int16_t* rect) {
  SectionItem* item = item_of(d);
  ZkPtrArray* lines = lines_of(item);
  if (!lines || !node || !rect) return ZK_ERR_GENERAL;
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  int64_t block = item->inset_box[2];
  const int64_t start_offset = item->clip_start, end_offset = item->clip_end;
  for (int64_t n = item->first_line; n <= item->last_line; ++n) {
    const LineRecord* l = line_numbered(lines, n);
    if (!l) return ZK_ERR_GENERAL;
    const bool first_shown = n == item->first_line;
    if (number == INT_MAX || n == number) {
      const Found f = find_in_line(l, node);
      if (f.run) {
        const int64_t lead = int64_t{l->spacing_before} + l->offset + l->extra_before;
        const int64_t top = lead + f.run->cross_offset + (f.child ? child_block(f.run, f.child) : 0);
        if (n == item->last_line && top > end_offset) return ZK_OK;
        int64_t y = block + top - (first_shown ? start_offset : 0);
        int64_t x = f.child ? int64_t{f.run->inline_offset} + f.child->inline_offset + f.child->extra
                            : int64_t{f.run->inline_offset};
        int64_t w = node->inline_extent, h = f.child ? char_height(node) : node->cross_extent;
        narrow_to_unit(d, node, index, &x, &y, &w, &h);
        return to_device(ctx, d, x, y, w, h, rect);
      }
      if (number != INT_MAX) return ZK_OK;
    }
    int64_t e = zkview::line_extent(l);
    if (first_shown) {
      e -= start_offset;
      if (zkview::only_objects(l) && !zkview::is_float_line(l) && start_offset == 0)
        e -= int64_t(l->spacing_before) + l->extra_before;
    }
    block += e;
  }
  return ZK_OK;
}

int lay_page_text(ZkEngineContext*, DocumentRecord* d, uint16_t* buffer, uint32_t capacity) {
  SectionItem* item = item_of(d);
  if (!item || !buffer || capacity == 0) return ZK_ERR_GENERAL;
  const ZkPtrArray& runs = item->view.runs;
  if (!runs.items && runs.count) return ZK_ERR_GENERAL;
  buffer[0] = 0;
  uint32_t length = 0;
  // Whole characters only: a surrogate pair goes in whole or stops the text.
  auto put = [&](int64_t code) {
    if (code < 0 || code > 0x10FFFF) return true;
    const uint32_t need = code >= 0x10000 ? 2 : 1;
    if (uint64_t{length} + need + 1 > capacity) return false;
    if (need == 2) {
      buffer[length++] = uint16_t(0xD800 | (((code - 0x10000) >> 10) & 0x3FF));
      buffer[length++] = uint16_t(0xDC00 | (code & 0x3FF));
    } else {
      buffer[length++] = uint16_t(code);
    }
    buffer[length] = 0;
    return true;
  };
  for (uint32_t i = 0; i < runs.count; ++i) {
    const ContentNode* r = zkview::list_at(runs, i);
    if (!r) continue;
    bool fits = true;
    if (r->kind == 2) {
      fits = put(zksel::char_code(r));
    } else if (const TextRunNode* t = zksel::text_of(r)) {
      for (int32_t g = 0; fits && t->glyphs && g < t->glyph_count; ++g) fits = put(uint16_t(t->glyphs[g].code));
    } else if (zksel::is_group(r)) {
      // A group's base characters; a ruby's reading is not the page's text.
      for (uint32_t c = 0; fits && c < zksel::child_count(r); ++c) {
        const ContentNode* ch = zksel::child_at(r, c);
        if (ch && ch->kind == 2) fits = put(zksel::char_code(ch));
      }
    }
    if (!fits) break;
  }
  return ZK_OK;
}
