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
  SectionItem* item;
  int16_t area[4];
  int16_t margins[4];
  explicit SavedArea(SectionItem* i) : item(i) {
    std::copy(std::begin(i->area), std::end(i->area), area);
    std::copy(std::begin(i->margins), std::end(i->margins), margins);
  }
  ~SavedArea() {
    std::copy(std::begin(area), std::end(area), item->area);
    std::copy(std::begin(margins), std::end(margins), item->margins);
  }
  SavedArea(const SavedArea&) = delete;
  SavedArea& operator=(const SavedArea&) = delete;
};

void set_area(SectionItem* item, int32_t i, int32_t b, int32_t w, int32_t h) {
  item->area[0] = eng_saturate16(i);
  item->area[1] = eng_saturate16(b);
  item->area[2] = eng_saturate16(w);
  item->area[3] = eng_saturate16(h);
}

// The whole view of a writing mode (the per-mode logical sizes).
void set_view_area(SectionItem* item, uint32_t mode) {
  mode = mode < 10 ? mode : 0;
  set_area(item, 0, 0, item->page_sizes[mode], item->page_sizes[10 + mode]);
}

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
  if (table->outline_count != 4) return ZK_ERR_GENERAL;
  if (d->fixed_view == 1) {
    SavedArea saved(item);
    set_view_area(item, d->writing_mode);
    if (eng_view_clear(ctx, 0) != ZK_OK) return ZK_ERR_GENERAL;
  }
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
  if (!(table->border_flags & 0x03) || w == 0) return ZK_OK;
  const uint16_t colour = objdraw::colour565(table->border_rgb);
  const int32_t bands[4][4] = {{i0, i1, b0, b0 + w - 1},
                               {i1 + 1 - w, i1, b0, b1},
                               {i0, i1, b1 + 1 - w, b1},
                               {i0, i0 - 1 + w, b0, b1}};
  for (const auto& band : bands)
    if (fill_band(ctx, item, band[0], band[1], band[2], band[3], colour) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}

// Text regions get their own background (or the document's).
int paint_regions(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, ZkFlowRecord* flow,
                  const RegionTable* table) {
  for (uint32_t k = 0; k < eng_ptrarray_count(&table->records); ++k) {
    auto* record = static_cast<RegionRecord*>(eng_ptrarray_get(&table->records, k));
    if (!record || record->kind != 1) continue;
    if ((d->redraw_flags & OBJ_REDRAW_NO_BACKGROUND) || !(flow->background_state & 0x01)) continue;
    const auto* text = reinterpret_cast<TextRegionRecord*>(record);
    SavedArea saved(item);
    set_area(item, record->box[0], record->box[1], record->box[2] - record->box[0] + 1,
             record->box[3] - record->box[1] + 1);
    if (eng_flow_paint_background(ctx, flow, text->background ? text->background : d->style->colour_2) != ZK_OK)
      return ZK_ERR_GENERAL;
  }
  flow->background_state &= static_cast<uint8_t>(~0x04);
  return ZK_OK;
}

int paint_backgrounds(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, ZkFlowRecord* flow,
                      uint32_t writing_mode) {
  if ((d->redraw_flags & OBJ_REDRAW_NO_BACKGROUND) || flow->background_state != 7) return ZK_OK;
  auto* table = static_cast<RegionTable*>(flow->region_table);
  if (!table) {
    SavedArea saved(item);
    set_view_area(item, writing_mode);
    return eng_view_clear(ctx, objdraw::colour565(d->style->colour_2)) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  }
  if (paint_shape(ctx, d, item, flow, table) != ZK_OK) return ZK_ERR_GENERAL;
  return paint_regions(ctx, d, item, flow, table);
}

}  // namespace

void obj_line_mark_objects_shown(ZkEngineContext* ctx, RunList* runs) {
  if (!runs || !(runs->flags & 0xEC1)) return;
  for (uint32_t i = 0; i < eng_ptrarray_count(&runs->items); ++i) {
    auto* run = static_cast<ContentNode*>(eng_ptrarray_get(&runs->items, i));
    if (!run) {
      if (ctx && ctx->globals) ctx->globals->list_error = ZK_ERR_GENERAL;
      return;
    }
    if (run->kind != NODE_OBJECT) continue;
    // The object's word is its to-be-drawn mark, cleared once drawn.
    auto* object = reinterpret_cast<ObjectNode*>(run);
    if (!object->resource) {
      if (ctx && ctx->globals) ctx->globals->list_error = ZK_ERR_GENERAL;
      return;
    }
    object->word = 1;
  }
}

int obj_textflow_draw(ZkEngineContext* ctx, ZkContentHeader* header, SectionItem* item, DrawRequest* request) {
  if (!header || !item || !request) return ZK_ERR_ARGUMENT;
  int32_t first = request->first_line;
  int32_t last = request->last_line;
  const int16_t block_start = eng_saturate16(int64_t{item->margins[2]} + request->block_shift);
  if ((header->op_kind & 1) && last < first) return ZK_OK;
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

  uint32_t first_index = 0, last_index = 0;
  if (lay_lines_index_of_number(lines, first, &first_index) != ZK_OK ||
      lay_lines_index_of_number(lines, last, &last_index) != ZK_OK)
    return ZK_ERR_GENERAL;
  int16_t clip_start = request->clip_start;
  int16_t clip_end = request->clip_end;
  if (flow->no_margins) {
    auto* last_line = static_cast<LineRecord*>(eng_ptrarray_get(lines, last_index));
    clip_start = 0;
    clip_end = eng_saturate16(lay_line_extent(ctx, last_line) - 1);
  }
  item->first_line = first;
  item->last_line = last;
  item->clip_start = clip_start;
  item->clip_end = clip_end;
  const uint32_t end_index = last_index + 1;

  if (!(d->display_flags & 1) || request->paint == 0 || d->painting_suspended == 1) return ZK_OK;
  for (uint32_t i = first_index; i < end_index; ++i)
    if (auto* line = static_cast<LineRecord*>(eng_ptrarray_get(lines, i))) obj_line_mark_objects_shown(ctx, &line->runs);

  if (paint_backgrounds(ctx, d, item, flow, static_cast<uint32_t>(request->writing_mode)) != ZK_OK)
    return ZK_ERR_GENERAL;

  // A region table's line colour stands in for the backgrounds behind the
  // lines while they are drawn.
  auto* table = static_cast<RegionTable*>(flow->region_table);
  uint8_t saved_background[3];
  std::copy(d->style->colour_2, d->style->colour_2 + 3, saved_background);
  if (table && table->line_background) std::copy(table->line_background, table->line_background + 3, d->style->colour_2);

  int rc = ZK_OK;
  {
    SavedArea saved(item);
    int16_t start = 0;
    if (flow->no_margins) {
      std::fill(std::begin(item->margins), std::end(item->margins), int16_t{0});
    } else {
      start = eng_saturate16(int64_t{block_start} - clip_start + item->area[1]);
    }
    rc = obj_draw_region_lines(ctx, flow, lines, first_index, end_index, start, clip_start, clip_end,
                               static_cast<uint32_t>(request->writing_mode));
  }
  std::copy(saved_background, saved_background + 3, d->style->colour_2);
  if (rc != ZK_OK) return rc;
  if (flow->image_ref && flow->image_ref->state != 2) flow->background_state = 7;
  return ZK_OK;
}
