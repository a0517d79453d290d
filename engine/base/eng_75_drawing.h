// Drawing helpers: synthetic elements, tile iteration, page fills, glyph
// sizes and bitmap rotation.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"
#include "engine/base/eng_20_markup.h"
#include "engine/base/eng_40_pixels.h"
#include "engine/base/eng_50_flows.h"
#include "engine/base/eng_60_fonts.h"

// ------------------------------------------------ synthetic elements

// An element record made outside the parser (the plain-text composer's
// ruby and line breaks): name and attributes are the caller's.
struct ZkElement {
  ZkElement* parent;
  const char* name;
  const char* const* attributes;
  void* user_data;
};
ZkElement* eng_element_new(ZkEngineContext* ctx, ZkElement* parent);
int eng_element_set_name(ZkElement* element, const char* name);
int eng_element_set_attrs(ZkElement* element, const char* const* attributes);
int eng_element_set_user_data(ZkElement* element, void* data);
int eng_element_free(ZkEngineContext* ctx, ZkElement* element);
// ------------------------------------------------ tile iteration

struct TiledImage;
// Called for every tile meeting a rectangle: the tile's column and row, its
// scaled rectangle and the part of it inside the rectangle; non-zero stops.
using ZkTileOperation = int (*)(ZkEngineContext* ctx, TiledImage* image, uint32_t column, uint32_t row,
                                const ZkRect16* tile, const ZkRect16* hit, void* data);
// Builds the image's tile grid, then visits the tiles meeting the rectangle
// row by row; the first non-zero result is returned. The abort check is
// polled per tile (-253 in the viewer's status word, -255).
int eng_tiles_for_each(ZkEngineContext* ctx, DocumentRecord* document, TiledImage* image, const ZkRect16* rect,
                       ZkTileOperation operation, void* data);

// ------------------------------------------------ page fills
// The record every host drawing call carries: the document's drawing
// handle (its user_value) and flag 1.
struct ZkDrawTarget {
  void* handle;
  int32_t flag;
};
int eng_draw_target(ZkEngineContext* ctx, ZkDrawTarget* out);
// Cuts a logical rectangle to a clip rectangle; 0 when nothing is left.
int eng_rect_clip(const ZkRect16* clip, ZkRect16* rect);
// Fills a logical rectangle of the current item: turned into a device
// rectangle by the writing mode and offset by the page origin. Nothing for
// an empty rectangle; -255 without document, item or handle, or when the
// host fails.
int eng_fill_device_rect(ZkEngineContext* ctx, const ZkRect16* logical, uint16_t colour);
// Fills a device rectangle of the page (page origin added).
int eng_fill_rect565(ZkEngineContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour);
// A slanted (italic) logical rectangle through the canvas quad.
int eng_fill_slanted_rect(ZkEngineContext* ctx, const ZkRect16* logical, uint16_t colour, int32_t slant);
// Fills the item's drawing area in a colour.
int eng_view_clear(ZkEngineContext* ctx, uint16_t colour);
// The flow's background over the drawing area: its colour (three bytes).
int eng_flow_paint_background(ZkEngineContext* ctx, ZkFlowRecord* flow, const uint8_t* rgb);

// ------------------------------------------------ glyph sizes
// The drawn size of a character in a style: (height << 16 | width) from the
// style's size table, the half-width entry for the narrow codes (up to 126,
// 165, 8254, U+FF61..U+FF9F). The upright flag and the ruby bit do not
// change it: ruby runs carry their own, smaller style.
uint32_t eng_glyph_size(ZkEngineContext* ctx, const FontRecord* style, uint16_t size_index, uint32_t code,
                        uint32_t upright, uint32_t ruby);
// The full glyph size of a size index for the document's writing mode;
// -255 without a document or for a null out.
int eng_style_glyph_size(ZkEngineContext* ctx, uint16_t size_index, int32_t* out_width, int32_t* out_height);

// ------------------------------------------------ bitmap rotation
// A copy of a 16-bit bitmap turned clockwise by quarter turns (0..3) on the
// context pool, in *out; free it with eng_bitmap_free. -252 for a null or
// pixel-less source, -17 without memory.
int eng_bitmap_rotate(ZkEngineContext* ctx, const BlendBuffer* source, int32_t quarter_turns, BlendBuffer** out);
void eng_bitmap_free(ZkEngineContext* ctx, BlendBuffer* bitmap);

// The root file of a binary book: the document's stored name, else (unless
// no_ask) the name the content layer gives every binary book's root. The
// name stays the document's or static; 0, or -255.
int eng_root_file_name(ZkEngineContext* ctx, DocumentRecord* document, const char** out, int32_t no_ask);
