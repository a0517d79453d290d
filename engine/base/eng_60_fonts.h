// Font records, the base character size and line spacing, list search, and the
// coordinate conversions by the document's writing mode.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"
#include "engine/base/eng_20_markup.h"
#include "engine/base/eng_40_pixels.h"

// The shared attribute record of a style. Two records are equal when the
// fields from flags to back_colour are; the metrics are not compared.
inline constexpr uint32_t kFontNameUnits = 1024;  // 1023 units and the terminator
struct FontRecord {
  uint16_t flags;
  uint16_t size_class;  // 0..255, the font size step
  uint16_t name[kFontNameUnits];  // the resolved font name, 0-terminated
  uint8_t name_kind;    // 2 once resolved by the host
  uint32_t attr_word_1;
  int16_t spacing;
  uint32_t weight_word;  // 400
  uint32_t attr_word_2;
  uint32_t attr_word_3;
  uint8_t text_colour[3];
  uint8_t back_colour[3];
  int16_t metrics[4];   // derived from size_class
  int32_t refcount;
  // Character drawing: the face byte passed to the host, and 1 when the
  // style paints a background box behind its characters.
  uint8_t face_index;
  uint8_t background_box;
};

// Font records on the context pool: made (null and -17 in last_error),
// set to the defaults (the size class of the current document, 9 without
// one), copied whole from another record (metrics derived again), and one
// reference dropped (freed at 0, out_freed 1; -255 for a count already 0).
FontRecord* eng_font_alloc(ZkEngineContext* ctx);
int eng_font_desc_init(ZkEngineContext* ctx, FontRecord* font);
// Gives a base style's font record the page's text and background
// colours of the document settings (those the reader chose, or the book's).
void eng_font_take_page_colours(const DocumentRecord* document, FontRecord* font);
int eng_font_desc_copy(FontRecord* destination, const FontRecord* source);
int eng_font_unref(ZkEngineContext* ctx, FontRecord* font, uint32_t* out_freed);

// The document's base character size and its direction flags.
struct ZkBaseSize {
  int32_t size;
  uint8_t direction_flags;  // bit 0 clear: one more unit of spacing
};

// Gap in size units for a spacing mode, from the base size: 1, 2, 4, then
// size-dependent; 0 for other modes. -255 without viewer, document or base
// size; -1 when the clamp fails.
int32_t eng_gap_for_mode(ZkEngineContext* ctx, int32_t mode);
// The built-in line spacing of a mode: before + after is the gap, total is
// before + the half reference height. -255 or -1 as above.
int32_t eng_line_spacing_total(ZkEngineContext* ctx, int32_t mode);
int32_t eng_line_spacing_before(ZkEngineContext* ctx, int32_t mode);
int32_t eng_line_spacing_after(ZkEngineContext* ctx, int32_t mode);
// Resolves a markup font name through the host and stores the result in the
// record (name kind 2); the host's result, -255 for bad arguments, -17.
int eng_font_by_name(ZkEngineContext* ctx, FontRecord* font, const uint8_t* name, uint32_t length, int flag,
                     uint8_t encoding);

// Finds the first node of a list whose data the comparison answers 0 for;
// the context's list status word is cleared first, an abort stops the walk
// (-253 in the viewer and the status word), and a comparison that sets the
// status word ends it with null.
using ZkListCompare = int (*)(ZkEngineContext* ctx, const void* key, const void* data);
ZkListNode* eng_list_find(ZkEngineContext* ctx, ZkList* list, const void* key, ZkListCompare compare);

// The document's layout flags: 16 when the profile's mode word is set, else
// the settings' layout byte; 1 without settings or document.
uint32_t eng_layout_flags(ZkEngineContext* ctx, const DocumentStyle* settings);

// Coordinate conversions by the current document's writing mode (0..9;
// 6 and 7 have no device mapping) over the current item's view. Logical
// points pack the inline coordinate low and the block coordinate high;
// arithmetic is 32-bit and results are saturated to 16 bits.
int eng_point_to_device(ZkEngineContext* ctx, uint32_t logical, ZkPoint16* out);
int eng_device_to_logical_point(ZkEngineContext* ctx, uint32_t device, uint32_t* out);
// The device rectangle of a logical one (origin packed, inline and block
// extents): its top-left and, when wanted, bottom-right corners.
int eng_rect_to_device(ZkEngineContext* ctx, uint32_t origin, int32_t width, int32_t height, ZkPoint16* out_top_left,
                       ZkPoint16* out_bottom_right);
// Device end points of a line along the inline axis.
int eng_logical_line_to_device(ZkEngineContext* ctx, uint32_t point, int32_t length, int32_t height,
                               ZkPoint16* out_start, ZkPoint16* out_end);
// Packed sizes (width low, height high), exchanged for modes 0, 3, 5, 8;
// -255 for a mode above 9 (and for 6 and 7 going to the device).
int eng_size_to_device(uint32_t mode, uint32_t size, uint32_t* out);
int eng_size_to_logical(uint32_t mode, uint32_t size, uint32_t* out);
int16_t eng_saturate16(int64_t value);

// Usable character size of a stored size: 1 for 0, the size up to 255,
// 255 above; -255 for a negative size or without viewer and document.
int eng_size_clamp(ZkEngineContext* ctx, int32_t size, int32_t ignored, int32_t* out_a, int32_t* out_b);
int32_t eng_one();
