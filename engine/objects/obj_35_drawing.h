// The page draw walk (regions, lines, runs), glyphs, images, rules,
// placeholders, external characters and groups.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// ------------------------------------------ page draw walk: regions, lines, runs

struct ZkDrawTarget;
struct ZkFlowRecord;
struct LineRecord;
struct RunList;
struct ContentNode;
struct RefNode168;
struct ZkRect16;

// The drawing target of every host call: the document's drawing handle.
int obj_draw_target_init(ZkEngineContext* ctx, ZkDrawTarget* out);
// Draws lines [first, end) of a flow's line array into the item's drawing
// area: block element boxes first (the boxes collected last painted first),
// then line by line. start_pos is the block coordinate of the first line's
// extent; clip_start / clip_end the visible block offsets inside the first
// and the last line; dir_flags the request's writing mode.
int obj_draw_region_lines(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, uint32_t first, uint32_t end,
                          int16_t start_pos, int16_t clip_start, int16_t clip_end, uint32_t dir_flags);
// Draws one line whose extent starts at *pos and moves *pos past it;
// clip_end -1 is the line's end.
int obj_draw_line(ZkEngineContext* ctx, LineRecord* line, uint32_t index, int16_t clip_start, int16_t clip_end,
                  int16_t* pos, uint32_t dir_flags);
// A scrolling line's runs (the ticker walk).
int obj_draw_scroll_line(ZkEngineContext* ctx, RunList* runs, int16_t clip_start, int16_t clip_end, int16_t* pos,
                         uint32_t dir_flags, LineRecord* line);
// The runs of one line in drawing order; *pos is the body's top.
int obj_draw_line_runs(ZkEngineContext* ctx, RunList* runs, int16_t clip_start, int16_t clip_end, int16_t* pos,
                       uint32_t dir_flags);
// One chain of inline element boxes for the run at index (nested first).
int obj_draw_inline_box(ZkEngineContext* ctx, uint32_t host_value, RunList* runs, RefNode168* box, uint32_t index,
                        ContentNode* run, ContentNode* previous, int16_t block_start, int16_t block_end,
                        int16_t area_inline, int16_t area_block);

// Per-run-type drawing: (measure start, run, run point, clip box, writing
// mode, host value, previous run, previous point).
using ObjRunDrawFn = int(ZkEngineContext* ctx, int16_t measure_start, ContentNode* run, uint32_t point,
                         const ZkRect16* clip, uint32_t dir_flags, uint32_t host_value, ContentNode* previous,
                         uint32_t previous_point);
using ObjRunDrawHandler = ObjRunDrawFn*;
ObjRunDrawFn obj_draw_char_run, eng_text_run_draw, eng_inline_object_draw, obj_draw_gaiji_run, obj_draw_rule_run,
    obj_draw_group_run, obj_draw_ruby_group, obj_draw_object_run;

// Join rules of run spans: 1 when the run's span reaches back to the
// previous run's end.
using ObjRunJoin = int (*)(const ContentNode* run, const ContentNode* previous);
// Span bounds meaning "none".
inline constexpr int32_t kSpanNoStart = 0x7FFF;
inline constexpr int32_t kSpanNoEnd = 0x8000;

// What lies under a run: its background box (a highlighted run's goes to
// the focus list), the reverse-video box of a highlighted run, the gap to
// the previous run, clipped fills, focus rectangles and frames.
int obj_draw_run_background(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, uint16_t colour,
                            ContentNode* run, uint32_t point, ContentNode* previous, uint32_t previous_point,
                            int32_t start_bound, int32_t end_bound, ObjRunJoin join, ZkPtrArray* focus);
int obj_draw_run_highlight(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, ContentNode* run,
                           uint32_t point, int32_t start_bound, int32_t end_bound, ContentNode* previous,
                           uint32_t previous_point, ObjRunJoin join);
int obj_draw_highlight_gap(ZkEngineContext* ctx, uint32_t host_value, ContentNode* run, uint32_t point,
                           ContentNode* previous, uint32_t previous_point, int32_t start_bound, int32_t end_bound,
                           ObjRunJoin join);
// Fills the logical rectangle between two packed corners (inclusive),
// cut to the drawing area inside its margins.
int obj_fill_clipped_rect(ZkEngineContext* ctx, uint32_t host_value, uint32_t top_left, uint32_t bottom_right,
                          uint16_t colour, uint32_t dir_flags);
int obj_add_focus_rect(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, uint16_t colour,
                       ContentNode* run, uint32_t point, ContentNode* previous, uint32_t previous_point,
                       ObjRunJoin join, ZkPtrArray* focus);
// Draws the frames of the list's rectangles and empties it.
int obj_draw_focus_frames(ZkEngineContext* ctx, uint32_t host_value, uint16_t colour, ZkPtrArray* focus,
                          uint32_t dir_flags);
// A focus rectangle (logical, on the pool).
struct ObjFocusRect {
  int16_t inline_start;
  int16_t block_start;
  int16_t inline_size;
  int16_t block_size;
};

// Marks the objects of a line shown for the host (the first word of each
// object run's resource); a missing run or resource sets list_error -255.
void obj_line_mark_objects_shown(ZkEngineContext* ctx, RunList* runs);
// The text area of the current item in its writing mode, inclusive:
// inside the margins, the ends one before the view's size less the end
// margins. 0, or -255 without item or document.
struct ObjTextArea {
  int32_t inline_start;
  int32_t block_start;
  int32_t inline_end;
  int32_t block_end;
};
int obj_text_area_box(ZkEngineContext* ctx, ObjTextArea* out);
// Stores an entry row's device hit rectangle: the logical box at (inline,
// block) reaching the inline-end margin, height + 2 high, plus the page
// origin. With a label the abort poll is asked first (busy: -253 in the
// viewer, -255).
struct KeyInputRegion;
int obj_search_entry_box(ZkEngineContext* ctx, int32_t inline_pos, int32_t block_pos, int32_t height,
                         const uint16_t* label, KeyInputRegion* entry);
// The key-input page of a search page, always drawn horizontally (the
// first and last lines, the block start and the writing mode are the
// page's own); -17 when the template line cannot be had.
int obj_search_page_draw(ZkEngineContext* ctx, SectionItem* item, ZkContentHeader* flow, int32_t first,
                         int16_t clip_start, int32_t last, int16_t clip_end, int16_t block_start,
                         int32_t writing_mode, int32_t paint);

// ------------------------------------------------ glyph drawing
// What a glyph call carries besides its cell: fit 1 when the glyph fills
// the run's box (and may be drawn cut), the host handle, the face list,
// the run (kind 2 or 3) and the character's class, face and size.
struct ObjGlyphParams {
  int32_t fit;
  void* handle;
  const uint16_t* face;
  ContentNode* run;
  uint8_t vclass;
  uint8_t face_index;
  uint16_t size_index;
  uint16_t char_index;
};
// Orientation code (0 none, 1 = 90, 2 = 270, 3 = 180) and class of a
// character; the flags out is left as it is.
int obj_glyph_orientation(ZkEngineContext* ctx, uint32_t dir_flags, ContentNode* run, uint32_t code,
                          int32_t* out_orientation, uint32_t* out_flags, ObjGlyphParams* params);
// One glyph at a device point: cell (height << 16 | width), the logical
// clip box (width 0: the area inside its margins), colours a (text) and b
// (background), flags (1 highlighted, 2 bold, 4 fill, 8 italic), partial =
// the writing mode.
int obj_draw_glyph(ZkEngineContext* ctx, uint32_t device_point, uint32_t cell, const ZkRect16* clip, uint32_t code,
                   uint16_t colour_a, uint16_t colour_b, int32_t orientation, uint32_t flags, uint32_t partial,
                   const ObjGlyphParams* params);
// Decoration kinds: 1 underline, 0x0800 and 0x1000 side lines, 0x2000
// line-through.
int obj_draw_decoration_line(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, uint16_t colour,
                             int32_t length, ContentNode* run, uint32_t point, ContentNode* previous,
                             uint32_t previous_point, uint32_t kind);
int obj_decoration_offset(uint32_t kind, const ContentNode* run, uint32_t dir_flags, uint32_t* point);
// The style a run draws with (characters, text runs, external characters
// and groups); null for other kinds.
FontRecord* obj_run_style(const ContentNode* run);
// The decorations a style asks for along a run, in the given colour.
int obj_draw_decorations(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, const FontRecord* style,
                         uint16_t colour, int32_t length, ContentNode* run, uint32_t point, ContentNode* previous,
                         uint32_t previous_point);

// ------------------------------------------------ image placement
// The picture's document, its logical size record and an optional scale
// fraction (both 0: none).
struct ObjImageParams {
  DocumentRecord* document;
  const uint32_t* size;
  uint16_t numerator;
  uint16_t denominator;
};
int obj_image_params_init(ObjImageParams* params, DocumentRecord* document, const uint32_t* size);
// Draws an image with its top-left at a device point, clipped to the
// device clip {x, y, w, h} (negative extents count back from x or y) and
// the item's drawing area.
int obj_draw_image(ZkEngineContext* ctx, BlendBuffer* image, const ZkRect16* clip, uint32_t device_point,
                   const ObjImageParams* params);
struct ResourceRef;
// Loads an image resource and draws it with its top-left at a logical
// point, clipped to the logical box taken relative to the point.
int obj_draw_resource_at(ZkEngineContext* ctx, DocumentRecord* document, ResourceRef* resource, uint32_t point,
                         const ZkRect16* box);
struct TiledImage;
// A tiled picture with its top-left at a logical point: every tile meeting
// the box (in the picture's own pixels) is drawn, cut to the box.
int obj_draw_tiled_image(ZkEngineContext* ctx, DocumentRecord* document, TiledImage* image, uint32_t point,
                         const ZkRect16* box);
// One tile: the picture's device top-left plus the tile's origin, clipped
// to the part of the tile inside the box; a tile not decoded gives -255.
int obj_draw_tile(ZkEngineContext* ctx, ResourceRef* tile, DocumentRecord* document, ZkPoint16 picture_origin,
                  uint32_t tile_origin, const ZkRect16* tile_clip);
// Fills logical rectangles: between two corners, and spanned by two points.
int obj_fill_logical_box(ZkEngineContext* ctx, int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint16_t colour);
int obj_fill_between_points(ZkEngineContext* ctx, uint32_t a, uint32_t b, uint16_t colour);
// A block-axis offset as a device offset by orientation mode; sizes holds
// the first and second page size.
void obj_area_offset(uint32_t mode, int32_t offset, const int32_t* sizes, int32_t length, ZkPoint16* out);

// ------------------------------------------------ rules, objects, placeholder
// A one-unit device line (page origin added).
int obj_draw_device_line(ZkEngineContext* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour);
// The box of what cannot be shown: device corners and a device clip
// (left, top, right, bottom); black frame edges inside the clip and red
// hatch lines 8 apart.
int obj_draw_placeholder_box(ZkEngineContext* ctx, DocumentRecord* document, ZkPoint16 top_left,
                             ZkPoint16 bottom_right, const int16_t* clip);
int obj_draw_hatch_line(ZkEngineContext* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left,
                        int32_t top, int32_t right, int32_t bottom);
// Frame timer of an animated object (a MediaNode).
int32_t obj_anim_frame_tick(void* object);
// Draws an object run's current frame; *out_start 1 when the object asks
// to be started.
int eng_draw_object(ZkEngineContext* ctx, int16_t measure_start, ContentNode* run, uint32_t point,
                    const ZkRect16* clip, uint32_t dir_flags, uint32_t host_value, ContentNode* previous,
                    uint32_t previous_point, uint32_t frame, int32_t* out_start);

// ------------------------------------------------ external characters and groups
// The host's glyph-bitmap call, clipped (width 0: the area inside its
// margins); a cut bitmap is drawn only in horizontal writing or with fit.
int obj_draw_gaiji_bitmap(ZkEngineContext* ctx, uint32_t device_point, const ZkRect16* clip, BlendBuffer* glyph,
                          uint16_t colour_a, uint16_t colour_b, int32_t orientation, uint32_t flags, uint32_t dir_flags,
                          const ObjGlyphParams* params);
// A group child's logical point: ruby bases at their offsets, stacked
// children end-aligned and stacked back from *point (the previous child's).
void obj_group_child_point(const ContentNode* group, uint32_t group_point, const ContentNode* child, uint32_t* point);
