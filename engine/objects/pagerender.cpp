// Renders of the page that begins or ends at a line: the other end comes
// from the page-boundary searches, the page from obj_flow_render.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// Turns one known line into a full page range, a first and last line with an offset in each, and
// draws it through a DrawRequest. The entry points share one path: check the flow's op_kind,
// measure the page extent, search for the missing end, then settle the offsets and render. A
// search page has no such range and takes its own request, except in obj_render_page_to, which
// accepts text flows only. Nothing is kept here between calls, but the flow's composed lines and
// the item's displayed first line steer the result.
constexpr uint8_t kTextFlow = 1;
constexpr uint8_t kSearchPage = 2;

// The sizes are judged by their low 16 bits: 40000 reads as -25536 and is refused, while 70000
// reads as 4464 and passes. They serve only for this check; the page extent is taken from the item
// or its boxes.
bool negative(int32_t inline_size, int32_t block_size) {
  return static_cast<int16_t>(inline_size) < 0 || static_cast<int16_t>(block_size) < 0;
}

// For example, area[3] of 800 with margins 40 and 60 leaves 700.
int32_t page_extent(const SectionItem* item) { return item->area[3] - item->margins[2] - item->margins[3]; }

int32_t item_index(const SectionItem* item) {
  return item->document ? item->document->current_index : 0;
}

// The last block offset of a line: what an end offset of -1 stands for.
int line_end(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t number, int32_t* io_offset) {
  // Any offset other than -1 is already a real one and passes through unchanged.
  if (*io_offset != -1) return ZK_OK;
  CompositionState* state = flow->comp_state;
  uint32_t index = 0;
  if (!state || !state->lines || lay_lines_find_number(state->lines, number, &index) != ZK_OK) return ZK_ERR_GENERAL;
  const int32_t extent = lay_line_extent(ctx, static_cast<const LineRecord*>(eng_ptrarray_get(state->lines, index)));
  // An extent of 20 gives the offset 19. Below 1 there is no last offset, and an extent of 0 would
  // give -1 again, so the call fails.
  if (extent < 1) return ZK_ERR_GENERAL;
  *io_offset = extent - 1;
  return ZK_OK;
}

int render(ZkEngineContext* ctx, SectionItem* item, int32_t first, int32_t start, int32_t last, int32_t end,
           int16_t block_shift, int32_t writing_mode) {
  DrawRequest request{};
  // Only the offsets go through eng_saturate16; the line numbers are passed on at full width.
  obj_region_init(&request, first, eng_saturate16(start), last, eng_saturate16(end), block_shift, writing_mode, 1, 0);
  auto* flow = static_cast<ZkContentHeader*>(item->flow);
  return obj_flow_render(ctx, flow, item, &request) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// A search page is one fixed page: its own request.
int render_search_page(ZkEngineContext* ctx, SectionItem* item, int16_t block_shift, int32_t writing_mode) {
  DrawRequest request{};
  // The line and offset the caller was given play no part here.
  if (flow_op_default_request(ctx, item, &request, block_shift, writing_mode) != ZK_OK) return ZK_ERR_GENERAL;
  return obj_flow_render(ctx, static_cast<ZkContentHeader*>(item->flow), item, &request) == ZK_OK ? ZK_OK
                                                                                                  : ZK_ERR_GENERAL;
}

// A flow laid out in region boxes measures its page by the boxes from the
// line's (forwards to the last box, backwards to the first).
int extent_of(ZkEngineContext* ctx, SectionItem* item, ZkFlowRecord* flow, int32_t line, bool forwards,
              int32_t* out) {
  const auto* placement = static_cast<const ObjectPlacement*>(flow->object_place);
  // Without region boxes the extent is the same for every line; with them it depends on the line
  // and the direction.
  if (!placement) {
    *out = page_extent(item);
    return ZK_OK;
  }
  int32_t inline_size = 0;
  return lay_objplace_measure(ctx, flow, placement, line, &inline_size, out, forwards ? 1 : 0) == ZK_OK
             ? ZK_OK
             : ZK_ERR_GENERAL;
}

// A page drawn backwards in a flow of region boxes starts with its
// placement page, at offset 0.
int placement_start(ZkEngineContext* ctx, SectionItem* item, ZkFlowRecord* flow, int32_t line, int32_t* io_line,
                    int32_t* io_offset) {
  auto* placement = static_cast<ObjectPlacement*>(flow->object_place);
  // A flow without region boxes keeps the start that the boundary search found.
  if (!placement) return ZK_OK;
  // The -1 marks "no line found": the caller's line is then kept, though the offset is still set
  // to 0.
  int32_t first = -1;
  if (lay_objplace_line_of(ctx, item->document, flow, placement, &first, line) != ZK_OK) return ZK_ERR_GENERAL;
  if (first >= 0) *io_line = first;
  *io_offset = 0;
  return ZK_OK;
}

ZkFlowRecord* text_flow(SectionItem* item) {
  auto* header = static_cast<ZkContentHeader*>(item->flow);
  return header && header->op_kind == kTextFlow ? reinterpret_cast<ZkFlowRecord*>(header) : nullptr;
}

}  // namespace

int obj_render_page_from(ZkEngineContext* ctx, void* layout, SectionItem* item, int32_t line, int32_t offset,
                         int32_t inline_size, int32_t block_size, int16_t block_shift, int32_t writing_mode, uint32_t,
                         int32_t) {
  if (!item || !item->flow || negative(inline_size, block_size)) return ZK_ERR_GENERAL;
  // This test must come before text_flow, which returns null for a search page and would turn it
  // into an error.
  if (static_cast<ZkContentHeader*>(item->flow)->op_kind == kSearchPage)
    return render_search_page(ctx, item, block_shift, writing_mode);
  ZkFlowRecord* flow = text_flow(item);
  if (!flow) return ZK_ERR_GENERAL;
  // start is a copy handed to the search by address, and the render uses whatever value the search
  // leaves in it.
  int32_t start = offset, end_line = 0, end_offset = 0, used = 0, extent = 0;
  if (extent_of(ctx, item, flow, line, true, &extent) != ZK_OK ||
      lay_page_end(ctx, layout, flow, line, &start, nullptr, extent, &end_line, &end_offset, &used,
                   item_index(item), 0) != ZK_OK)
    return ZK_ERR_GENERAL;
  return render(ctx, item, line, start, end_line, end_offset, block_shift, writing_mode);
}

int obj_render_page_to(ZkEngineContext* ctx, void* layout, SectionItem* item, int32_t line, int32_t offset,
                       int32_t inline_size, int32_t block_size, void*, int32_t writing_mode) {
  if (!item || !item->flow || negative(inline_size, block_size)) return ZK_ERR_GENERAL;
  ZkFlowRecord* flow = text_flow(item);
  if (!flow) return ZK_ERR_GENERAL;
  int32_t end = offset, start_line = 0, start_offset = 0, used = 0, extent = 0;
  // The order matters: the search needs the extent, an end of -1 is resolved only after the search
  // has seen it, and placement_start comes last because it replaces the start just found.
  if (extent_of(ctx, item, flow, line, false, &extent) != ZK_OK ||
      lay_page_start_before(ctx, layout, flow, line, &end, nullptr, extent, &start_line, &start_offset, &used,
                            item_index(item)) != ZK_OK ||
      line_end(ctx, flow, line, &end) != ZK_OK || placement_start(ctx, item, flow, line, &start_line, &start_offset) != ZK_OK)
    return ZK_ERR_GENERAL;
  return render(ctx, item, start_line, start_offset, line, end, 0, writing_mode);
}

int obj_render_page_before(ZkEngineContext* ctx, void* layout, SectionItem* item, int32_t line, int32_t offset,
                           int32_t inline_size, int32_t block_size, void*, int32_t writing_mode) {
  if (!item || !item->flow || negative(inline_size, block_size)) return ZK_ERR_GENERAL;
  if (static_cast<ZkContentHeader*>(item->flow)->op_kind == kSearchPage)
    return render_search_page(ctx, item, 0, writing_mode);
  ZkFlowRecord* flow = text_flow(item);
  if (!flow) return ZK_ERR_GENERAL;
  int32_t extent = 0;
  if (extent_of(ctx, item, flow, line, false, &extent) != ZK_OK) return ZK_ERR_GENERAL;
  int32_t start_line = 0, start_offset = 0, end_line = 0, end_offset = 0, used = 0;
  if (lay_page_bounds(ctx, layout, flow, line, offset, nullptr, extent, &start_line, &start_offset, &end_line,
                      &end_offset, &used, item_index(item)) != ZK_OK)
    return ZK_ERR_GENERAL;
  if (start_line < item->first_line || (start_line == item->first_line && start_offset != item->clip_start)) {
    if (line_end(ctx, flow, end_line, &end_offset) != ZK_OK ||
        placement_start(ctx, item, flow, start_line, &start_line, &start_offset) != ZK_OK)
      return ZK_ERR_GENERAL;
    return render(ctx, item, start_line, start_offset, end_line, end_offset, 0, writing_mode);
  }
  // The page that ends just before the displayed first line.
  const int32_t last = item->first_line - 1;
  int32_t end = -1;
  if (lay_page_start_before(ctx, layout, flow, last, &end, nullptr, extent, &start_line, &start_offset, &used,
                            item_index(item)) != ZK_OK ||
      line_end(ctx, flow, last, &end) != ZK_OK)
    return ZK_ERR_GENERAL;
  return render(ctx, item, start_line, start_offset, last, end, 0, writing_mode);
}
