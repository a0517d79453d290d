// The abort poll, viewer and paging flags, and draw requests.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// ------------------------------------------ abort poll, viewer and paging flags

struct ViewerRecord;
// Stores the viewer (and, when it is not null, its document) as current.
void obj_set_current_viewer(ZkEngineContext* ctx, ViewerRecord* viewer);
// Stores the document in the current viewer; the viewer's document is the
// engine's current document.
void obj_set_current_document(ZkEngineContext* ctx, DocumentRecord* document);
// The current flow's paging flags (with the screen-direction bits added)
// and edge flags; -255 for a null out or no current item or flow, -252 for
// a kind without a handler.
int obj_paging_flags(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* flags);
int obj_edge_flags(ZkEngineContext* ctx, DocumentRecord* document, int16_t* flags);
// Adds the screen-direction bits for the document's writing direction.
int obj_flags_add_directions(const DocumentRecord* document, uint16_t* flags);
uint16_t obj_flags_direction_bits(uint32_t bit0, uint16_t flags);

// Paging-flag bits.
enum : uint16_t {
  OBJ_PAGE_BACK = 0x0001,
  OBJ_PAGE_FORWARD = 0x0002,
  OBJ_PAGE_BACK_STEP = 0x0004,
  OBJ_PAGE_FORWARD_STEP = 0x0008,
  OBJ_PAGE_BACK_LINK = 0x0010,
  OBJ_PAGE_FORWARD_LINK = 0x0020,
};
// Edge-flag bits.
enum : uint16_t {
  OBJ_EDGE_FIRST_FLOW = 0x0001,
  OBJ_EDGE_LAST_FLOW = 0x0002,
  OBJ_EDGE_FIRST_PAGE = 0x0004,
  OBJ_EDGE_LAST_PAGE = 0x0008,
};

// ------------------------------------------ draw requests

// What to draw of a page. Points and clips of image-object flows and
// transitions are -32768 (unset) after obj_region_init.
struct DrawRequest {
  int32_t first_line;
  int32_t last_line;
  int16_t clip_start;
  int16_t clip_end;
  int16_t block_shift;
  int32_t writing_mode;  // 0..9, bit 0 horizontal
  int32_t paint;         // 0: record the range only
  int32_t refetch;       // non-zero: fetch the page view again
  int16_t from_point[2];
  int16_t from_clip[4];
  int16_t to_point[2];
  int16_t to_clip[4];
  uint8_t flags;  // 0x01 previous picture, 0x02 base image, 0x04 / 0x08 previous / current layer set, 0x10 page image
};
inline constexpr int16_t kDrawUnset = -32768;

int obj_region_init(DrawRequest* request, int32_t first_line, int16_t clip_start, int32_t last_line, int16_t clip_end,
                    int16_t block_shift, int32_t writing_mode, int32_t paint, int32_t refetch);
int obj_textflow_default_request(ZkEngineContext* ctx, SectionItem* item, DrawRequest* out, int16_t block_shift,
                                 int32_t writing_mode);
// Resets the resource levels, preloads and renders the page of a request.
int obj_flow_render(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
int obj_textflow_render(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
// Draws a request, bracketed by the document's page-object stop and start
// and followed by the host objects' notification.
int obj_flow_draw(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
// Redraws the item's recorded range; only the listed runs (ContentNode)
// under the partial-redraw flags.
int obj_item_redraw(ZkEngineContext* ctx, SectionItem* item, int16_t block_shift, int32_t writing_mode);
int obj_redraw_runs(ZkEngineContext* ctx, DocumentRecord* document, int16_t block_shift, int32_t writing_mode,
                    ZkPtrArray* runs);

// Partial-redraw bits of DocumentRecord::redraw_flags.
enum : uint16_t {
  OBJ_REDRAW_NO_RUNS = 0x0002,
  OBJ_REDRAW_DIRTY_RUNS = 0x0004,
  OBJ_REDRAW_ANIMATED = 0x0008,
  OBJ_REDRAW_NO_BACKGROUND = 0x2000,
};
