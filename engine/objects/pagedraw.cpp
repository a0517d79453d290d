// The page draw of text flows: records the drawn range in the section item
// and paints the background, the flow's shape and border, the text regions'
// backgrounds and the lines.
#include <algorithm>
#include <climits>
#include <iterator>

#include "engine/objects/drawing.h"
#include "engine/objects/zkobjects.h"

namespace {

// The item's drawing area and margins, put back on every path.
struct SavedArea {
  // Borrowed, and it must outlive the guard, because the destructor writes through it.
  SectionItem* item;
  int16_t area[4];
  int16_t margins[4];
  explicit SavedArea(SectionItem* i) : item(i) {
    std::copy(std::begin(i->area), std::end(i->area), area);
    std::copy(std::begin(i->margins), std::end(i->margins), margins);
  }
  // Runs at every scope exit, early error returns included, which is why the painters below can
  // change the area and return from anywhere.
  ~SavedArea() {
    std::copy(std::begin(area), std::end(area), item->area);
    std::copy(std::begin(margins), std::end(margins), item->margins);
  }
  // A copy would write the saved values back a second time, perhaps over changes made since.
  SavedArea(const SavedArea&) = delete;
  SavedArea& operator=(const SavedArea&) = delete;
};

// The order is inline origin, block origin, inline size, block size. Callers compute in 32 bits,
// and the values are saturated rather than cut when stored.
void set_area(SectionItem* item, int32_t i, int32_t b, int32_t w, int32_t h) {
  item->area[0] = eng_saturate16(i);
  item->area[1] = eng_saturate16(b);
  item->area[2] = eng_saturate16(w);
  item->area[3] = eng_saturate16(h);
}

// The whole view of a writing mode (the per-mode logical sizes).
void set_view_area(SectionItem* item, uint32_t mode) {
  // The array holds ten inline sizes followed by ten block sizes: mode 3 reads entries 3 and 13. A
  // mode outside 0 to 9 is treated as 0.
  mode = mode < 10 ? mode : 0;
  set_area(item, 0, 0, item->page_sizes[mode], item->page_sizes[10 + mode]);
}

// Both edges are inclusive, hence the added 1: i0 = 10 and i1 = 12 make a band 3 wide. The clear
// takes no rectangle of its own, so the band is handed over through the item's area.
int fill_band(ZkEngineContext* ctx, SectionItem* item, int32_t i0, int32_t i1, int32_t b0, int32_t b1, uint16_t colour) {
  SavedArea saved(item);
  set_area(item, i0, b0, i1 - i0 + 1, b1 - b0 + 1);
  return eng_view_clear(ctx, colour);
}

// The flow's shape: the whole view blacked first in fixed-view mode, the
// shape box in the document background, then the border bands around the
// outline's bounding box.
int paint_shape(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, ZkFlowRecord* flow, const RegionTable* table) {
  if (table->outline_count == 0) return ZK_OK;
  // No outline means nothing to paint, but an outline with some other number of corners than four
  // is an error.
  if (table->outline_count != 4) return ZK_ERR_GENERAL;
  if (d->fixed_view == 1) {
    SavedArea saved(item);
    set_view_area(item, d->writing_mode);
    if (eng_view_clear(ctx, 0) != ZK_OK) return ZK_ERR_GENERAL;
  }
  // The outline holds inline and block values in turn. Starting from the extreme values lets the
  // first corner set all four bounds, whatever order the corners come in.
  int32_t i0 = INT32_MAX, i1 = INT32_MIN, b0 = INT32_MAX, b1 = INT32_MIN;
  for (int k = 0; k < 4; ++k) {
    i0 = std::min<int32_t>(i0, table->outline[2 * k]);
    i1 = std::max<int32_t>(i1, table->outline[2 * k]);
    b0 = std::min<int32_t>(b0, table->outline[2 * k + 1]);
    b1 = std::max<int32_t>(b1, table->outline[2 * k + 1]);
  }
  {
    SavedArea saved(item);
    const int16_t* box = table->shape_box;
    set_area(item, box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1);
    if (eng_flow_paint_background(ctx, flow, d->style->colour_2) != ZK_OK) return ZK_ERR_GENERAL;
  }
  const int32_t w = table->border_width;
  // A border is drawn only if one of the two low flag bits is set and the width is not 0.
  if (!(table->border_flags & 0x03) || w == 0) return ZK_OK;
  const uint16_t colour = objdraw::colour565(table->border_rgb);
  // With inline 0 to 99, block 0 to 49 and w = 2, the bands cover block 0 to 1, inline 98 to 99,
  // block 48 to 49 and inline 0 to 1. They overlap at the corners, which does no harm as they
  // share one colour.
  const int32_t bands[4][4] = {{i0, i1, b0, b0 + w - 1},
                               {i1 + 1 - w, i1, b0, b1},
                               {i0, i1, b1 + 1 - w, b1},
                               {i0, i0 - 1 + w, b0, b1}};
  for (const auto& band : bands)
    if (fill_band(ctx, item, band[0], band[1], band[2], band[3], colour) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}

// Text regions get their own background (or the document's); region
// objects are drawn, and the page is marked animated when one of them shows
// a picture still to come.
int paint_regions(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, ZkFlowRecord* flow,
                  const RegionTable* table) {
  bool animated = false;
  for (uint32_t k = 0; k < eng_ptrarray_count(&table->records); ++k) {
    auto* record = static_cast<RegionRecord*>(eng_ptrarray_get(&table->records, k));
    if (!record) continue;
    if (record->kind == 3) {
      // The cast relies on the object record starting with the common region record, as the text
      // region cast further down does too.
      auto* object = reinterpret_cast<RegionObjectRecord*>(record);
      if (int rc = lay_region_object_draw(ctx, object); rc != ZK_OK) return rc;
      if (object->activation == 1 && object->image && object->image->state != 2) animated = true;
      continue;
    }
    if (record->kind != 1) continue;
    // Objects above are drawn regardless of this test; only the text backgrounds depend on the
    // redraw flag and the state bit.
    if ((d->redraw_flags & OBJ_REDRAW_NO_BACKGROUND) || !(flow->background_state & 0x01)) continue;
    const auto* text = reinterpret_cast<TextRegionRecord*>(record);
    SavedArea saved(item);
    set_area(item, record->box[0], record->box[1], record->box[2] - record->box[0] + 1,
             record->box[3] - record->box[1] + 1);
    if (eng_flow_paint_background(ctx, flow, text->background ? text->background : d->style->colour_2) != ZK_OK)
      return ZK_ERR_GENERAL;
  }
  // The bit is set or cleared afresh at each pass. Clearing it turns state 7 into 3, and
  // paint_backgrounds then skips the flow until the state is 7 again.
  if (animated)
    flow->background_state |= 0x04;
  else
    flow->background_state &= static_cast<uint8_t>(~0x04);
  return ZK_OK;
}

int paint_backgrounds(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, ZkFlowRecord* flow,
                      uint32_t writing_mode) {
  // Only the full state 7 asks for a repaint; a partly set state leaves what is on the view.
  if ((d->redraw_flags & OBJ_REDRAW_NO_BACKGROUND) || flow->background_state != 7) return ZK_OK;
  auto* table = static_cast<RegionTable*>(flow->region_table);
  if (!table) {
    SavedArea saved(item);
    set_view_area(item, writing_mode);
    return eng_view_clear(ctx, objdraw::colour565(d->style->colour_2)) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  }
  return paint_shape(ctx, d, item, flow, table);
}

using objdraw::entry_at;
using objdraw::unset;

// Each entry of the page into its region box, margins off; the start keeps
// backward-filled boxes on the line grid when the document asks for it.
int draw_placed(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, ZkFlowRecord* flow, ZkPtrArray* lines,
                const ObjectPlacement* p, uint32_t start, uint32_t count, int16_t clip_start, uint32_t mode) {
  SavedArea saved(item);
  std::fill(std::begin(item->margins), std::end(item->margins), int16_t{0});
  for (uint32_t k = start; k < start + count; ++k) {
    const PlacementEntry* e = entry_at(p, k);
    // Entries without a valid box are passed over, whereas a valid index whose box is missing is
    // an error.
    if (!e || unset(e) || e->box < 0 || e->box >= p->box_count) continue;
    const auto* box = static_cast<RegionBox*>(eng_ptrarray_get(&p->boxes, static_cast<uint32_t>(e->box)));
    if (!box) return ZK_ERR_GENERAL;
    set_area(item, box->inline_origin, box->block_origin, box->inline_size, box->block_size);
    // Entries hold line numbers, while the line array is read by index, so both ends are
    // translated first.
    uint32_t fi = 0, li = 0;
    if (lay_lines_index_of_number(lines, e->first_line, &fi) != ZK_OK ||
        lay_lines_index_of_number(lines, e->last_line, &li) != ZK_OK)
      return ZK_ERR_GENERAL;
    int32_t pos = box->block_origin + box->phase;
    const auto* head = static_cast<LineRecord*>(eng_ptrarray_get(lines, fi));
    // Pushes the lines down by the whole pitches that fit into the free room: room 50 and pitch 20
    // give 50 - 10 = 40. The pitch is tested for being positive before it divides.
    if (d->grid_snap == 1 && e->direction == 0 && head && (head->page_flags & (0x01 | 0x40)) && p->line_pitch > 0 &&
        e->room >= p->line_pitch)
      pos += e->room - e->room % p->line_pitch;
    const int16_t block_end = eng_saturate16(int64_t{box->block_origin} + box->block_size);
    // The end index is exclusive, hence li + 1.
    if (int rc = obj_draw_region_lines(ctx, flow, lines, fi, li + 1, eng_saturate16(pos), clip_start, block_end, mode);
        rc != ZK_OK)
      return rc;
  }
  return ZK_OK;
}

// An image rule: the picture centred across the gap and repeated along it
// from the rule's start, cut to the gap; a picture that cannot be had shows
// the placeholder box over the rule's rectangle.
int draw_image_rule(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, const ColumnRule* rule,
                    int32_t gap_start, int32_t gap, int32_t box_block, int32_t column, int32_t y, int32_t length) {
  uint32_t size = 0;
  if (lay_resource_size(ctx, nullptr, rule->image, &size) != ZK_OK) size = 0;
  // The size is packed with width in the low half and height in the high half: 0x00100008 is 8
  // wide and 16 high.
  const int64_t width = static_cast<int16_t>(size & 0xFFFF), height = static_cast<int16_t>(size >> 16);
  const bool horizontal = d->writing_mode & 1;
  const int64_t across = horizontal ? height : width;
  // At least 1, because the tile count below divides by it and an unknown size arrives as 0.
  const int64_t along = std::max<int64_t>(horizontal ? width : height, 1);
  // With gap_start 100, gap 20 and a picture 8 across, the start is 106. A picture wider than the
  // gap would start before it, so the start is held at gap_start and the width at the gap.
  const int64_t ri = std::max<int64_t>(gap_start, gap_start + (gap - across) / 2);
  const int64_t rw = std::min<int64_t>(across, gap);
  const int64_t rb = std::max<int64_t>(y, box_block);
  const int64_t rh = std::min<int64_t>(column, length);
  ZkPoint16 tl{}, br{};
  if (eng_rect_to_device(ctx, objdraw::pack(ri, rb), eng_saturate16(rw), eng_saturate16(rh), &tl, &br) != ZK_OK)
    return ZK_ERR_GENERAL;
  BlendBuffer* image = lay_resource_load(ctx, rule->image, nullptr);
  if (!image) {
    const int16_t clip[4] = {eng_saturate16(tl.x), eng_saturate16(tl.y), eng_saturate16(br.x), eng_saturate16(br.y)};
    return obj_draw_placeholder_box(ctx, d, tl, br, clip) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  }
  ZkPoint16 gtl{}, gbr{};
  // The clip comes from the item's area, which the caller must have set to the gap. The device
  // corners are inclusive, so 1 is added to get sizes.
  if (eng_rect_to_device(ctx, objdraw::pack(item->area[0], item->area[1]), item->area[2], item->area[3], &gtl, &gbr) !=
      ZK_OK)
    return ZK_ERR_GENERAL;
  const ZkRect16 clip{gtl.x, gtl.y, gbr.x - gtl.x + 1, gbr.y - gtl.y + 1};
  const uint32_t image_size = objdraw::pack(image->width, image->height);
  ObjImageParams params{};
  if (obj_image_params_init(&params, d, &image_size) != ZK_OK) return ZK_ERR_GENERAL;
  // Rounds up so that the tail is covered: 100 along with a picture of 30 gives 129 / 30 = 4
  // tiles.
  const int64_t tiles = (rh + along - 1) / along;
  for (int64_t j = 0; j < tiles; ++j) {
    ZkPoint16 at{}, end{};
    if (eng_rect_to_device(ctx, objdraw::pack(ri, int64_t{y} + j * along), eng_saturate16(rw),
                           eng_saturate16(along), &at, &end) != ZK_OK ||
        obj_draw_image(ctx, image, &clip, objdraw::pack(at.x, at.y), &params) != ZK_OK)
      return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

// Rules in the gaps between the page's columns: a coloured band, or an
// image repeated along the gap.
int draw_column_rules(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, const ObjectPlacement* p,
                      uint32_t count, int32_t first_box) {
  const ColumnRule* rule = p->rule;
  if (p->kind != 1 || p->box_count < 2 || !rule || !rule->enabled) return ZK_OK;
  const auto* box0 = static_cast<RegionBox*>(eng_ptrarray_get(&p->boxes, 0));
  if (!box0) return ZK_ERR_GENERAL;
  SavedArea saved(item);
  std::fill(std::begin(item->margins), std::end(item->margins), int16_t{0});
  const int32_t column = box0->block_size;
  // A length below 1 or beyond the column falls back to the whole column.
  const int32_t length = rule->length >= 1 && rule->length <= column ? rule->length : column;
  int32_t y = box0->block_origin;
  // Places a short rule at the end for '@', at the start for a space and in the middle otherwise.
  // With a column of 400 and a length of 300 the shift is 100, 0 or 50.
  if (rule->alignment == '@')
    y += column - length;
  else if (rule->alignment != ' ' && column > length)
    y += (column - length) / 2;
  const uint16_t colour = rule->colour ? objdraw::colour565(rule->colour) : 0;
  // There is one gap fewer than there are boxes, so the last box has no rule after it.
  for (int32_t k = 0; k + 1 < p->box_count; ++k) {
    const auto* box = static_cast<RegionBox*>(eng_ptrarray_get(&p->boxes, static_cast<uint32_t>(k)));
    if (!box) return ZK_ERR_GENERAL;
    const int32_t gap_start = box->inline_origin + box->inline_size;
    // Set for each gap before drawing, since draw_image_rule takes its clip from this area.
    set_area(item, gap_start, box->block_origin, p->gap, column);
    // A page with a single entry has no rules, and gaps before the box of its first entry are left
    // empty.
    if (count < 2 || k < first_box) continue;
    if (rule->image) {
      if (int rc = draw_image_rule(ctx, d, item, rule, gap_start, p->gap, box->block_origin, column, y, length);
          rc != ZK_OK)
        return rc;
      continue;
    }
    // The thickness is kept within the gap, and an unset one becomes 1. With gap 20 and thickness
    // 2 the band starts (20 - 2) / 2 = 9 into the gap.
    const int32_t thickness = rule->thickness > 0 ? std::min<int32_t>(rule->thickness, p->gap) : 1;
    const ZkRect16 band{gap_start + (p->gap - thickness) / 2, y, thickness, length};
    if (eng_fill_device_rect(ctx, &band, colour) != ZK_OK) return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

}  // namespace

// Skips lists that have none of the masked flags without looking at the runs. As it returns
// nothing, a broken list is reported through the context's list_error and the remaining runs stay
// unmarked.
void obj_line_mark_objects_shown(ZkEngineContext* ctx, RunList* runs) {
  if (!runs || !(runs->flags & 0xEC1)) return;
  for (uint32_t i = 0; i < eng_ptrarray_count(&runs->items); ++i) {
    auto* run = static_cast<ContentNode*>(eng_ptrarray_get(&runs->items, i));
    if (!run) {
      if (ctx && ctx->globals) ctx->globals->list_error = ZK_ERR_GENERAL;
      return;
    }
    if (run->kind != NODE_OBJECT) continue;
    // Its to-be-drawn mark, cleared once drawn.
    auto* object = reinterpret_cast<ObjectNode*>(run);
    if (!object->resource) {
      if (ctx && ctx->globals) ctx->globals->list_error = ZK_ERR_GENERAL;
      return;
    }
    object->to_draw = 1;
  }
}

// Works in two stages: it first settles the line range and clips and records them in the item,
// then paints backgrounds, regions, lines and column rules in that order, each over the one
// before. Uncomposed flows and other even kinds end early with ZK_OK.
int obj_textflow_draw(ZkEngineContext* ctx, ZkContentHeader* header, SectionItem* item, DrawRequest* request) {
  if (!header || !item || !request) return ZK_ERR_ARGUMENT;
  int32_t first = request->first_line;
  int32_t last = request->last_line;
  const int16_t block_start = eng_saturate16(int64_t{item->margins[2]} + request->block_shift);
  if ((header->op_kind & 1) && last < first) return ZK_OK;
  // Kind 2 has its own drawing and needs neither the document nor the composed lines checked
  // below.
  if (header->op_kind == 2)
    return obj_search_page_draw(ctx, item, header, first, 0, last, request->clip_end, block_start,
                                request->writing_mode, request->paint) == ZK_OK
               ? ZK_OK
               : ZK_ERR_GENERAL;
  DocumentRecord* d = item->document;
  if (!d || !d->style) return ZK_ERR_GENERAL;
  if (!(header->op_kind & 1)) return ZK_OK;
  auto* flow = reinterpret_cast<ZkFlowRecord*>(header);
  if (!flow->comp_state) return ZK_OK;
  ZkPtrArray* lines = flow->comp_state->lines;
  if (!lines) return ZK_ERR_GENERAL;

  // With a placement the page is made of whole entries, so the requested range is replaced by the
  // first line of its first entry and the last line of its last. A page without entries keeps the
  // request.
  auto* placement = static_cast<ObjectPlacement*>(flow->object_place);
  uint32_t page_start = 0, page_count = 0;
  if (placement) {
    uint32_t index = 0;
    if (lay_lines_index_of_number(lines, first, &index) != ZK_OK ||
        obj_placement_page(lines, placement, first, &page_start, &page_count) != ZK_OK)
      return ZK_ERR_GENERAL;
    if (page_count > 0) {
      const PlacementEntry* head = entry_at(placement, page_start);
      const PlacementEntry* tail = entry_at(placement, page_start + page_count - 1);
      item->first_sequence = eng_saturate16(head->sequence);
      item->last_sequence = eng_saturate16(tail->sequence);
      first = head->first_line;
      last = tail->last_line;
    }
  }
  uint32_t first_index = 0, last_index = 0;
  if (lay_lines_index_of_number(lines, first, &first_index) != ZK_OK ||
      lay_lines_index_of_number(lines, last, &last_index) != ZK_OK)
    return ZK_ERR_GENERAL;
  int16_t clip_start = request->clip_start;
  int16_t clip_end = request->clip_end;
  // Block alignment once per composed page: the first line takes the shift,
  // and a one-line page shows that much more of it.
  if (flow->align_mode != 0 && !(flow->flag_word & 0x02)) {
    int32_t shift = 0;
    if (eng_flow_align_page(ctx, flow, &shift) != ZK_OK) return ZK_ERR_GENERAL;
    if (first == last) clip_end = eng_saturate16(int64_t{clip_end} + shift);
  }
  // These pages show their lines whole, so the requested clips are dropped. The end is inclusive:
  // a last line with an extent of 30 ends at 29.
  if (placement || flow->no_margins) {
    auto* last_line = static_cast<LineRecord*>(eng_ptrarray_get(lines, last_index));
    clip_start = 0;
    clip_end = eng_saturate16(lay_line_extent(ctx, last_line) - 1);
  }
  // Stored before the test for painting, so the item knows its range even when nothing is drawn.
  item->first_line = first;
  item->last_line = last;
  item->clip_start = clip_start;
  item->clip_end = clip_end;
  // A page turned while the view page was still to be found finds it again
  // for the range drawn now.
  if (request->refetch && header->op_kind != 2 && item->saved_paging_mode != 0) {
    int32_t composed = 0;
    if (lay_page_fetch(ctx, d, first, last, 0, &composed) != ZK_OK) return ZK_ERR_GENERAL;
  }
  const uint32_t end_index = last_index + 1;

  if (!(d->display_flags & 1) || request->paint == 0 || d->painting_suspended == 1) return ZK_OK;
  // Must come before any drawing: objects are marked here and unmarked as they are drawn, so a
  // mark still set afterwards tells that the object was not drawn.
  for (uint32_t i = first_index; i < end_index; ++i)
    if (auto* line = static_cast<LineRecord*>(eng_ptrarray_get(lines, i))) obj_line_mark_objects_shown(ctx, &line->runs);

  if (paint_backgrounds(ctx, d, item, flow, static_cast<uint32_t>(request->writing_mode)) != ZK_OK)
    return ZK_ERR_GENERAL;
  auto* table = static_cast<RegionTable*>(flow->region_table);
  if (table) {
    if (int rc = paint_regions(ctx, d, item, flow, table); rc != ZK_OK) return rc;
  }
  // A full draw stops the page's media that are no longer on it; when that
  // fails the page is left as it stands.
  if (d->redraw_flags == 0) {
    const uint32_t shown = end_index - first_index;
    // A view onto the drawn part of the line array, sharing its storage. It must not be grown or
    // freed.
    const ZkPtrArray page{lines->items + first_index, shown, shown, 0};
    if (doc_media_stop_unseen(ctx, &page) != ZK_OK) return ZK_OK;
  }

  // A region table's line colour stands in for the backgrounds behind the
  // lines while they are drawn.
  uint8_t saved_background[3];
  // The document's own style is changed for a while, so there must be no return between here and
  // the copy that puts the colour back.
  std::copy(d->style->colour_2, d->style->colour_2 + 3, saved_background);
  if (table && table->line_background) std::copy(table->line_background, table->line_background + 3, d->style->colour_2);

  int rc = ZK_OK;
  if (placement) {
    rc = draw_placed(ctx, d, item, flow, lines, placement, page_start, page_count, clip_start,
                     static_cast<uint32_t>(request->writing_mode));
  } else {
    SavedArea saved(item);
    int16_t start = 0;
    if (flow->no_margins) {
      std::fill(std::begin(item->margins), std::end(item->margins), int16_t{0});
    } else {
      // Moves the start back by the hidden part of the first line: block_start 10, clip_start 4
      // and area[1] 20 give 26.
      start = eng_saturate16(int64_t{block_start} - clip_start + item->area[1]);
    }
    rc = obj_draw_region_lines(ctx, flow, lines, first_index, end_index, start, clip_start, clip_end,
                               static_cast<uint32_t>(request->writing_mode));
  }
  std::copy(saved_background, saved_background + 3, d->style->colour_2);
  // What the full draw did not draw does not play on.
  if (d->redraw_flags == 0 && doc_media_stop_undrawn(ctx) != ZK_OK) return ZK_ERR_GENERAL;
  // The drawing result is held back until here so that the style colour is restored and undrawn
  // media are stopped even when the lines failed.
  if (rc != ZK_OK) return rc;
  if (placement && (flow->header.op_kind & 1) && table) {
    const PlacementEntry* head = page_count ? entry_at(placement, page_start) : nullptr;
    // Passes the box of the page's first entry, so that columns before it get no rule.
    if (draw_column_rules(ctx, d, item, placement, page_count, head ? head->box : 0) != ZK_OK) return ZK_ERR_GENERAL;
  }
  // While the flow's picture is not in state 2, the full state is set again, so the next draw
  // repaints the background.
  if (flow->image_ref && flow->image_ref->state != 2) flow->background_state = 7;
  return ZK_OK;
}
