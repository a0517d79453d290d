// The object placement of a flow: its records and its region boxes
// (columns of one area, the pages of a two-page view, the text regions of a
// region table).
#include <algorithm>

#include "engine/compose/objplace_internal.h"
#include "engine/objects/zkobjects.h"

namespace zkplace {

// Works out where the text of a flow goes: it keeps an ObjectPlacement with the boxes text is set
// in and the entries that are laid into them. lay_objplace_init comes first, because it picks the
// placement's kind and measures the line pitch. lay_objplace_compose then appends the boxes
// according to that kind: columns of one area, the pages of a view, or one box for each text
// region. Coordinates run along the inline and block axes, so vertical and horizontal writing
// share most of the code. The placement owns its entries, boxes and rule, and lay_objplace_release
// frees them together with it.
int32_t default_font_size(const DocumentRecord* d) {
  // A style that names no size composes at 20, as a composition starts.
  if (!d || !d->style) return 0;
  // The upper limit lets the size fit the uint8_t size_class it is stored in by lay_objplace_init.
  return d->style->size_code ? std::clamp<int32_t>(d->style->size_code, 1, 255) : 20;
}

// An index out of range gives null, so asking for count - 1 of an empty list is allowed;
// lay_objplace_compose relies on that.
RegionBox* box_at(const ObjectPlacement* p, int32_t i) {
  if (!p || i < 0 || static_cast<uint32_t>(i) >= p->boxes.count || !p->boxes.items) return nullptr;
  return static_cast<RegionBox*>(p->boxes.items[i]);
}

PlacementEntry* entry_at(const ObjectPlacement* p, int32_t i) {
  if (!p || i < 0 || static_cast<uint32_t>(i) >= p->entries.count || !p->entries.items) return nullptr;
  return static_cast<PlacementEntry*>(p->entries.items[i]);
}

LineRecord* entry_line(const PlacementEntry* e, uint32_t i) {
  return e && e->lines.items && i < e->lines.count ? static_cast<LineRecord*>(e->lines.items[i]) : nullptr;
}

// Only records of kind 1 are text regions. A null table counts as 0, and null records are skipped
// here, although lay_objplace_compose refuses them.
int32_t text_region_count(const RegionTable* t) {
  int32_t n = 0;
  for (uint32_t i = 0; t && i < t->records.count; ++i) {
    auto* r = static_cast<const RegionRecord*>(t->records.items[i]);
    if (r && r->kind == 1) ++n;
  }
  return n;
}

// The flag is tested first because region_table is read only for flows with bit 0 set.
const RegionTable* table_of(const ZkFlowRecord* f) {
  return f && (f->header.kind_flags & 1) ? static_cast<const RegionTable*>(f->region_table) : nullptr;
}

// INT32_MIN in both fields means the entry has no lines. Otherwise the range comes from the first
// and last line alone, so the lines must be in order and not null.
void refresh_range(PlacementEntry* e) {
  e->first_line = e->last_line = INT32_MIN;
  if (e->lines.count) {
    e->first_line = entry_line(e, 0)->number;
    e->last_line = entry_line(e, e->lines.count - 1)->number;
  }
}

// Only index follows the position in the list; sequence keeps the number the entry was made with.
void renumber(ObjectPlacement* p) {
  for (uint32_t i = 0; i < p->entries.count; ++i) entry_at(p, static_cast<int32_t>(i))->index = static_cast<int32_t>(i);
}

// Shrinks a size to fit a box with its proportions kept, and never enlarges it. For 800 x 600 in
// 400 x 200 the full width would need a height of 300, so the height becomes 200 and the width 800
// * 200 / 600 = 266. A side that rounds down to 0 is raised to 1. The outputs stay untouched when
// false is returned.
bool fit_size(int64_t w, int64_t h, int64_t bw, int64_t bh, int32_t* out_w, int32_t* out_h) {
  if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return false;
  *out_w = static_cast<int32_t>(std::min<int64_t>(w, INT16_MAX));
  *out_h = static_cast<int32_t>(std::min<int64_t>(h, INT16_MAX));
  if (w <= bw && h <= bh) return true;
  // The smaller of the two ratios, in 64-bit products.
  int64_t nw = bw, nh = h * bw / w;
  if (nh > bh) {
    nh = bh;
    nw = w * bh / h;
  }
  *out_w = static_cast<int32_t>(std::clamp<int64_t>(nw, 1, INT16_MAX));
  *out_h = static_cast<int32_t>(std::clamp<int64_t>(nh, 1, INT16_MAX));
  return true;
}

// Gives an image run a resource of another size under the same name and keys. Runs of other kinds,
// or without a resource, are left alone and count as success.
int replace_object_image(ZkEngineContext* ctx, ContentNode* run, int32_t width, int32_t height) {
  if (!run || (run->kind != 4 && run->kind != 10)) return ZK_OK;
  auto* object = reinterpret_cast<ObjectNode*>(run);
  ResourceRef* old = object->resource;
  DocumentRecord* d = eng_current_document(ctx);
  if (!old) return ZK_OK;
  if (!d) return ZK_ERR_GENERAL;
  ResourceRef* made = lay_imageref_create(ctx, &d->resources, old->name, old->kind, eng_saturate16(width),
                                          eng_saturate16(height), old->key_a, old->flags, old->key_b);
  if (!made) return ZK_ERR_NO_MEMORY;
  // The swap happens only once the new reference exists, so a failed creation leaves the run with
  // its old image. The old reference is released last, as its name and keys were needed to make
  // the new one.
  object->resource = made;
  return lay_resource_release(ctx, &d->resources, old);
}

}  // namespace zkplace

using namespace zkplace;

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// Values outside the int16_t range are saturated. The box belongs to p->boxes once appended;
// box_count is left to the callers.
int append_box(ZkEngineContext* ctx, ObjectPlacement* p, int32_t in, int32_t bl, int32_t is, int32_t bs,
               int32_t phase) {
  RegionBox* b = lay_region_box_alloc(ctx);
  if (!b) return ZK_ERR_NO_MEMORY;
  lay_region_box_init(b, eng_saturate16(in), eng_saturate16(bl), eng_saturate16(is), eng_saturate16(bs),
                      eng_saturate16(phase));
  if (int r = eng_array_append(ctx, &p->boxes, b); r != ZK_OK) {
    eng_pool_free(pool_of(ctx), b);
    return r;
  }
  return ZK_OK;
}

// The page area inside the margins (or the whole view).
struct Area {
  // Inline and block origin, then inline and block size.
  int32_t in, bl, is, bs;
};

Area page_area(const SectionItem* item, uint32_t mode, bool margins) {
  // page_sizes holds the inline sizes from 0 and the block sizes from 10, both indexed by writing
  // mode, so the mode must not exceed 9.
  Area a{0, 0, item->page_sizes[mode], item->page_sizes[10 + mode]};
  if (margins) {
    a.in = item->inset_box[0];
    a.bl = item->inset_box[1];
    a.is -= item->inset_box[0] + item->inset_box[2];
    a.bs -= item->inset_box[1] + item->inset_box[3];
  }
  return a;
}

// A text region's area; vertical writing turns the right edge into the
// block start, the block axis running right to left.
Area region_area(const SectionItem* item, const RegionRecord* r, uint32_t mode, bool margins) {
  // The region's edges are inclusive, hence the + 1 in the sizes. On a page 600 wide, the box 100,
  // 50, 299, 449 gives origin 100, 50 and size 200 x 400 in horizontal writing; in vertical
  // writing the origin is 50, 600 - 1 - 299 = 300 and the size 400 x 200.
  Area a{};
  const int32_t l = r->box[0], t = r->box[1], rt = r->box[2], b = r->box[3];
  if (mode & 1) {
    a = Area{l, t, rt - l + 1, b - t + 1};
  } else {
    a = Area{t, int32_t{item->page_width} - 1 - rt, b - t + 1, rt - l + 1};
  }
  if (margins) {
    a.in += item->inset_box[0];
    a.bl += item->inset_box[1];
    a.is -= item->inset_box[0] + item->inset_box[2];
    a.bs -= item->inset_box[1] + item->inset_box[3];
  }
  return a;
}

// The column count is automatic when the low 14 bits are all set; the top two bits are ignored.
bool automatic(uint16_t word) { return (word & 0x3FFF) == 0x3FFF; }

// Stores the count in the low six bits of both column words and keeps their other bits: 0x4005
// with 3 columns becomes 0x4003. It must not be used on an automatic word, since 0x3FFF would
// become 0x3FC3 and no longer be recognised as automatic.
void write_columns(DocumentRecord* d, ZkFlowRecord* f, int32_t n) {
  const uint16_t low = static_cast<uint16_t>(std::clamp<int32_t>(n, 1, 63));
  if (d->placement) d->placement->column_word = static_cast<uint16_t>((d->placement->column_word & ~0x3F) | low);
  if (f) f->column_word = static_cast<uint16_t>((f->column_word & ~0x3F) | low);
}

int one_box(ZkEngineContext* ctx, ObjectPlacement* p, const Area& a) {
  if (int r = append_box(ctx, p, a.in, a.bl, a.is, a.bs, 0); r != ZK_OK) return r;
  p->box_count += 1;
  p->column_size = eng_saturate16(a.is);
  p->column_length = eng_saturate16(a.bs);
  return ZK_OK;
}

}  // namespace

// ------------------------------------------------ records

ObjectPlacement* lay_objplace_alloc(ZkEngineContext* ctx) {
  auto* p = static_cast<ObjectPlacement*>(eng_record_alloc(ctx, sizeof(ObjectPlacement)));
  if (!p) {
    if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  *p = ObjectPlacement{};
  return p;
}

// Expects a cleared placement, as lay_objplace_alloc returns it. On failure the placement is not
// freed here; it stays with the caller.
int lay_objplace_init(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* f, ObjectPlacement* p) {
  if (!ctx || !d || !f || !p || !d->style) return ZK_ERR_GENERAL;
  if (int r = eng_ptrarray_init(ctx, &p->entries, 1, 1); r != ZK_OK) return r;
  const RegionTable* table = table_of(f);
  if (table) {
    // Kind 1 means a single area that lay_objplace_compose may split into columns. Kind 0 means
    // several areas: text regions if there is a table, otherwise the pages of a two-page view.
    p->kind = (d->fixed_view == 1 && text_region_count(table) < 2) ? 1 : 0;
  } else {
    p->kind = (d->placement && d->placement->two_page == 1) ? 0 : 1;
  }
  // The spacing of a default line.
  LineRecord* scratch = lay_line_alloc(ctx);
  if (!scratch) return ZK_ERR_NO_MEMORY;
  int r = lay_line_init(ctx, scratch);
  if (r == ZK_OK) r = lay_line_set_spacing(ctx, scratch, d->style->spacing[0]);
  const int32_t before = int32_t{scratch->spacing_before} + scratch->extra_before;
  const int32_t after = int32_t{scratch->spacing_after} + scratch->extra_after;
  // The sums are taken before the scratch line goes, and it is freed before the error check so
  // that a failure does not leak it.
  lay_line_free(ctx, scratch);
  if (r != ZK_OK) return r;
  // The default character's two extents.
  const FontRecord* font =
      d->fonts.head ? static_cast<const FontRecord*>(d->fonts.head->data) : nullptr;
  // The first listed font wins, then that of the flow's top style, then a default description. The
  // fallback is a local of the whole function because font may point at it until the character is
  // measured.
  if (!font && f->comp_state) {
    const StyleState* s = lay_style_top(f->comp_state);
    font = s ? s->font : nullptr;
  }
  // Before any font is listed the default font is the one a composition
  // starts with: the settings' size.
  FontRecord fallback{};
  if (!font) {
    eng_font_desc_init(ctx, &fallback);
    fallback.size_class = static_cast<uint8_t>(default_font_size(d));
    font = &fallback;
  }
  const uint32_t box = obj_char_box(ctx, font, d->writing_mode, 0x3013);
  // The box packs the width in the low and the height in the high 16 bits: 0x00180014 is 20 wide
  // and 24 high.
  const int32_t w = static_cast<int16_t>(box & 0xFFFF), h = static_cast<int16_t>(box >> 16);
  if (h <= 0) return ZK_ERR_GENERAL;
  const bool horizontal = d->writing_mode & 1;
  // With spacings 4 and 6 and a character 24 wide and 20 high, the pitch is 30 in horizontal
  // writing and 34 in vertical writing, where the larger side counts.
  p->line_pitch = eng_saturate16(int64_t{before} + after + (horizontal ? h : std::max(w, h)));
  p->base_spacing_before = eng_saturate16(before);
  p->base_spacing_after = eng_saturate16(after);
  p->gap = p->column_size = p->column_length = 0;
  p->box_count = 0;
  if (r = eng_ptrarray_init(ctx, &p->boxes, 1, 1); r != ZK_OK) return r;
  p->first_paragraph = p->last_paragraph = kPlaceNone;
  p->rule = nullptr;
  if (p->kind == 1 && table) {
    p->rule = lay_column_rule_alloc(ctx);
    if (!p->rule) return ZK_ERR_NO_MEMORY;
    lay_column_rule_init(p->rule);
  }
  p->first_entry_box = p->last_entry_box = -1;
  p->half_extent = 0;
  p->keep_page_flags = 0;
  return ZK_OK;
}

// Empties the list but keeps the array usable, so that a placement can be filled again; the boxes
// stay as they are.
int lay_objplace_entries_clear(ZkEngineContext* ctx, ObjectPlacement* p) {
  if (!ctx || !p) return ZK_ERR_GENERAL;
  while (p->entries.count) {
    auto* e = static_cast<PlacementEntry*>(eng_array_remove_at(&p->entries, p->entries.count - 1));
    if (e) lay_placement_entry_free(ctx, e);
  }
  p->first_paragraph = p->last_paragraph = kPlaceNone;
  p->first_entry_box = p->last_entry_box = -1;
  return ZK_OK;
}

int lay_objplace_release(ZkEngineContext* ctx, DocumentRecord* d, ObjectPlacement* p) {
  if (!ctx || !ctx->globals || !p) return ZK_ERR_GENERAL;
  lay_objplace_entries_clear(ctx, p);
  eng_ptrarray_free(ctx, &p->entries);
  // The boxes are blocks of their own and must go before the array that holds the only pointers to
  // them.
  for (uint32_t i = 0; i < p->boxes.count; ++i) eng_pool_free(pool_of(ctx), p->boxes.items[i]);
  eng_ptrarray_free(ctx, &p->boxes);
  if (p->rule) lay_column_rule_free(ctx, d, p->rule);
  eng_pool_free(pool_of(ctx), p);
  return ZK_OK;
}

PlacementEntry* lay_placement_entry_alloc(ZkEngineContext* ctx) {
  auto* e = static_cast<PlacementEntry*>(eng_record_alloc(ctx, sizeof(PlacementEntry)));
  if (!e) {
    if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  *e = PlacementEntry{};
  return e;
}

int lay_placement_entry_init(ZkEngineContext* ctx, PlacementEntry* e, int32_t sequence, int32_t box,
                             int16_t inline_size, int16_t block_size, int16_t phase) {
  if (!e) return ZK_ERR_GENERAL;
  e->index = e->sequence = sequence;
  e->box = box;
  e->inline_size = inline_size;
  e->block_size = block_size;
  // The phase is space skipped at the start of the box: 600 with a phase of 15 leaves room for
  // 585.
  e->room = eng_saturate16(int32_t{block_size} - phase);
  e->first_line = e->last_line = INT32_MIN;
  e->closed = e->no_more_objects = 0;
  e->direction = 0;
  e->fill_flag = 0;
  return eng_ptrarray_init(ctx, &e->lines, 1, 1);
}

int lay_placement_entry_free(ZkEngineContext* ctx, PlacementEntry* e) {
  if (!ctx || !ctx->globals || !e) return ZK_ERR_GENERAL;
  // Only the array goes; the line records it points to are not freed with the entry.
  eng_ptrarray_free(ctx, &e->lines);
  eng_pool_free(pool_of(ctx), e);
  return ZK_OK;
}

RegionBox* lay_region_box_alloc(ZkEngineContext* ctx) {
  auto* b = static_cast<RegionBox*>(eng_record_alloc(ctx, sizeof(RegionBox)));
  if (!b && ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return b;
}

int lay_region_box_init(RegionBox* b, int16_t inline_origin, int16_t block_origin, int16_t inline_size,
                        int16_t block_size, int16_t phase) {
  if (!b) return ZK_ERR_GENERAL;
  *b = RegionBox{inline_origin, block_origin, inline_size, block_size, phase};
  return ZK_OK;
}

ColumnRule* lay_column_rule_alloc(ZkEngineContext* ctx) {
  auto* r = static_cast<ColumnRule*>(eng_record_alloc(ctx, sizeof(ColumnRule)));
  if (!r && ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return r;
}

int lay_column_rule_init(ColumnRule* rule) {
  if (!rule) return ZK_ERR_GENERAL;
  *rule = ColumnRule{};
  return ZK_OK;
}

int lay_column_rule_free(ZkEngineContext* ctx, DocumentRecord* d, ColumnRule* rule) {
  if (!ctx || !ctx->globals || !rule) return ZK_ERR_GENERAL;
  int result = ZK_OK;
  eng_pool_free(pool_of(ctx), rule->colour);
  // An image can be released only through the document's resource list. Without a document the
  // result is an error, though the rule itself is still freed.
  if (rule->image) result = d ? lay_resource_release(ctx, &d->resources, rule->image) : ZK_ERR_GENERAL;
  eng_pool_free(pool_of(ctx), rule);
  return result;
}

// ------------------------------------------------ region boxes

int lay_objplace_columns(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* f, ObjectPlacement* p, int32_t x,
                         int32_t y, int32_t W, int32_t H) {
  if (!ctx || !d || !f || !p || !d->style) return ZK_ERR_GENERAL;
  const int64_t fs = default_font_size(d);
  const SectionItem* item = eng_current_item(ctx);
  const int64_t t = item ? std::max<int16_t>(item->char_spacing, 0) : 0;
  // The column gap is counted in thousandths of the character size, so the default is two
  // characters. A region table replaces the gap and the character limits one by one, each only
  // when its flag is set.
  int64_t cmin = d->region_default_a, cmax = d->region_default_b, gpm = 2000;
  if (const RegionTable* table = table_of(f)) {
    if (table->column_flags & 0x08) gpm = table->column_gap / 100;
    if (table->column_flags & 0x02) cmax = table->column_max_chars;
    if (table->column_flags & 0x04) cmin = table->column_min_chars;
  }
  const int64_t g = (gpm * fs + 500) / 1000;
  const uint16_t word = d->placement ? d->placement->column_word : 1;
  const bool automatic_mode = automatic(word);
  int64_t n = 1;
  if (d->simple_layout) {
    // An automatic word is left alone here, so that it is still automatic once the simple layout
    // is switched off.
    if (!automatic_mode) write_columns(d, f, 1);
  } else if (!automatic_mode) {
    n = word & 0x3F;
    // u is the width left for text after the gaps. While a column would be narrower than one
    // character, a column is dropped and its gap returned: 100 wide, 3 columns, gap 40 and size 20
    // gives 20 / 3 = 6, then 60 / 2 = 30, so 2 columns remain.
    int64_t u = W - g * (n - 1);
    while (n > 1 && u / n < fs) {
      u += g;
      --n;
    }
    n = std::max<int64_t>(n, 1);
    write_columns(d, f, static_cast<int32_t>(n));
  } else {
    // The width of a column of cmin characters plus one gap. The last column needs no gap, so one
    // is added to W: size 20, gap 40, no spacing and 15 characters make 340, and a width of 700
    // holds 740 / 340 = 2 columns.
    const int64_t divisor = g + fs * cmin + t * (cmin - 1);
    if (divisor == 0) return ZK_ERR_GENERAL;
    n = std::max<int64_t>((W + g) / divisor, 1);
  }
  // Characters per line.
  const bool capped = automatic_mode && !d->simple_layout;
  // Counts up to the most characters that fit in each of the n columns. The maximum per line
  // applies only when the column count is automatic; otherwise 32767 ends the loop.
  int64_t c = 0;
  while (g * (n - 1) + n * ((c + 1) * fs + c * t) <= W && (!capped || c + 1 <= cmax) && c < 32767) ++c;
  const int64_t B = c * fs + (c - 1) * t;
  const int64_t m = W - g * (n - 1);
  const int64_t D = (m - n * B) / n;
  // Each column gets its share of the leftover width, but less than one more character with its
  // spacing would need. At 700 wide with 2 columns, gap 40 and size 20, 16 characters take 320,
  // the leftover is 10 each, and E is 330.
  const int64_t E = B + std::min(fs + t - 1, D);
  const int64_t P = g + E;
  // What is still left is split evenly before and after the columns. If 12 characters were the
  // maximum in that example, E would be 240 + 19 = 259 and G (660 - 518) / 2 = 71, with the boxes
  // starting at 71 and 71 + 299 = 370.
  const int64_t G = (m - n * E) / 2;
  p->gap = eng_saturate16(g);
  p->column_size = eng_saturate16(E);
  p->column_length = eng_saturate16(H);
  // Set rather than added to, so after a call for a second page it still holds the columns of one
  // page.
  p->box_count = static_cast<int32_t>(n);
  for (int64_t i = 0; i < n; ++i) {
    if (int r = append_box(ctx, p, static_cast<int32_t>(std::clamp<int64_t>(x + G + i * P, INT32_MIN, INT32_MAX)), y,
                           static_cast<int32_t>(E), H, 0);
        r != ZK_OK)
      return r;
  }
  return ZK_OK;
}

// Appends to p->boxes without emptying it first, so it expects a placement that has no boxes yet.
int lay_objplace_compose(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* f, ObjectPlacement* p) {
  if (!ctx || !d || !f || !p || !d->style || d->writing_mode > 9) return ZK_ERR_GENERAL;
  const SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  const uint32_t mode = d->writing_mode;
  const bool margins = f->no_margins == 0;
  const bool horizontal = mode & 1;
  const RegionTable* table = table_of(f);
  if (table && !table->records.items && table->records.count) return ZK_ERR_GENERAL;
  if (p->kind == 1) {
    Area a = page_area(item, mode, margins);
    if (table) {
      int32_t seen = 0;
      for (uint32_t i = 0; i < table->records.count; ++i) {
        auto* r = static_cast<const RegionRecord*>(table->records.items[i]);
        if (!r) return ZK_ERR_GENERAL;
        if (r->kind != 1) continue;
        // This kind has one area, so a second text region is an error; with none the page area is
        // kept.
        if (++seen > 1) return ZK_ERR_GENERAL;
        a = region_area(item, r, mode, margins);
      }
    }
    if (margins) return lay_objplace_columns(ctx, d, f, p, a.in, a.bl, a.is, a.bs);
    return one_box(ctx, p, a);
  }
  if (!table) {
    const Area a = page_area(item, mode, margins);
    // The insets along the axis on which the two pages follow each other.
    const int32_t s = !margins ? 0
                      : horizontal ? item->inset_box[0] + item->inset_box[2]
                                   : item->inset_box[1] + item->inset_box[3];
    const int32_t two = d->placement && d->placement->two_page == 1 ? 1 : 0;
    // A page 1000 wide with insets of 20 has an area of 960 and s = 40, so each half gets (960 -
    // 40) / 2 = 460. The second starts at 20 + 460 + 40 = 520, which gives both halves their own
    // margins. With one page nothing changes.
    const int32_t bs = (a.bs - two * s) >> two, is = (a.is - two * s) >> two;
    for (int32_t page = 0; page <= two; ++page) {
      Area pa = a;
      if (horizontal) {
        pa.in += page * (is + s);
        pa.is = is;
      } else {
        pa.bl += page * (bs + s);
        pa.bs = bs;
      }
      int r = margins ? lay_objplace_columns(ctx, d, f, p, pa.in, pa.bl, pa.is, pa.bs) : one_box(ctx, p, pa);
      if (r != ZK_OK) return r;
      // box_count holds one page's boxes; doubled below.
      if (!margins) p->box_count = 1;
    }
    if (two) p->half_extent = eng_saturate16(horizontal ? is : bs);
    p->box_count *= two + 1;
    return ZK_OK;
  }
  bool first = true;
  int32_t y0 = 0;
  const int32_t pitch = p->line_pitch;
  for (uint32_t i = 0; i < table->records.count; ++i) {
    auto* r = static_cast<const RegionRecord*>(table->records.items[i]);
    if (!r) return ZK_ERR_GENERAL;
    if (r->kind != 1) continue;
    const Area a = region_area(item, r, mode, margins);
    int32_t phase = 0;
    if (first) {
      // The first text region sets the line grid; the phase of later ones moves their first line
      // onto it.
      y0 = a.bl;
      first = false;
    } else if (pitch > 0 && a.bl > y0) {
      // Below the grid's start: with pitch 30 and y0 at 100, a region at 145 is 15 past a line, so
      // a phase of 15 puts its text at 160.
      phase = pitch - (a.bl - y0) % pitch;
    } else if (pitch > 0 && a.bl < y0) {
      // Above the grid's start the distance counts the other way: a region at 50 gets 50 % 30 = 20
      // and its text starts at 70, one pitch before 100.
      phase = (y0 - a.bl) % pitch;
    }
    if (int rc = append_box(ctx, p, a.in, a.bl, a.is, a.bs, phase); rc != ZK_OK) return rc;
  }
  // Null when the table has no text region, which leaves the column size at 0. Otherwise the last
  // region's inline size stands for all of them.
  const RegionBox* last = box_at(p, static_cast<int32_t>(p->boxes.count) - 1);
  p->column_size = last ? last->inline_size : 0;
  p->column_length = 0;
  p->box_count = static_cast<int32_t>(p->boxes.count);
  return ZK_OK;
}
