// Glyph sets and external characters, objects of the text, and the page keys
// of the current item.
#pragma once

#include <cstdint>

#include "engine/markup/mk_70_lengths_paragraphs.h"
#include "engine/zkengine.h"

// ------------------------------------------------ glyph sets and external characters
// Glyph sets of external characters: 100 slots per context and a byte
// budget for glyph data held whole (the rest is read in 1024-byte blocks).
// A set name names a resource of the book (layout in docs/engine-formats.md).
inline constexpr uint32_t kGlyphSetSlots = 100;
inline constexpr uint32_t kGlyphSetBudget = 204800;
struct GlyphSetTable;
// Where a code was found: the slot, the glyph's width and height, and 1
// when the set is of the second (coded records) kind.
struct GlyphFound {
  int32_t slot;
  int16_t width;
  int16_t height;
  uint8_t second_kind;
};
// A glyph expanded to pixels, 0 for ink: 8-bit (layout 1) or 16-bit (255).
struct GlyphBitmap {
  int16_t width;
  int16_t height;
  uint8_t layout;
  uint16_t row_bytes;
  uint8_t* pixels;  // pool block, freed with doc_glyph_bitmap_free
};
// Clears every slot; the budget is whole again.
int doc_glyph_sets_reset(ZkEngineContext* ctx);
// Clears the slots the current document opened, when it closes: the engine
// serves several books, and a set must not outlive its book (the next book
// would meet a set of its name opened under another).
int doc_glyph_sets_close_book(ZkEngineContext* ctx);
// The slot of the named set (opened when new), or -2 no free slot or not
// found, -3 header unreadable, -4 out of memory, -5 open under another
// book, -6 unsupported glyph layout.
int32_t doc_glyph_set_open(ZkEngineContext* ctx, const char* name, int32_t name_len);
// 0 equal, 1 other lengths, else the count of differing bytes; -1 for a
// name over 999 bytes.
int doc_glyph_name_compare(const char* a, int32_t a_len, const char* b, int32_t b_len);
// The first set of a comma-separated list holding the code; 0, or -255.
int doc_glyph_find(ZkEngineContext* ctx, const char* list, int32_t list_len, uint32_t code, GlyphFound* out);
int doc_glyph_offset(ZkEngineContext* ctx, int32_t slot, uint32_t code, int64_t* out);
int doc_glyph_width(ZkEngineContext* ctx, int32_t slot, uint32_t code, int16_t* out);
int doc_glyph_bitmap(ZkEngineContext* ctx, int32_t slot, uint32_t code, uint8_t layout, GlyphBitmap* out);
void doc_glyph_bitmap_free(ZkEngineContext* ctx, GlyphBitmap* bitmap);
int doc_char_is_latin(uint32_t code);

// What an external_char element gives: set list, code, image and its kind
// (0 png, 2 jpeg, 4 x-ccf), alternative text; pointers into the attribute
// list.
struct EcharAttributes {
  const char* set;
  uint32_t code;
  const char* image;
  int32_t image_kind;
  const char* alt;
};
// Resolution kinds of an external character.
inline constexpr int32_t kEcharSetFirst = 2, kEcharImage = 3, kEcharAlt = 4, kEcharNothing = 5,
                         kEcharSetSecond = 7, kEcharUnicode = 8;
// 0, or -255 for an unknown image kind; vertical picks alt_vimg when given.
int doc_echar_attributes(const char* const* attributes, int vertical, EcharAttributes* out);
int32_t doc_echar_resolve(ZkEngineContext* ctx, const EcharAttributes* a, uint8_t encoding);
// Kind 2 or 7 for the first set of the list holding the code, 0 for none.
int32_t doc_echar_find_in_sets(ZkEngineContext* ctx, const char* list, uint8_t encoding, uint32_t code);

// ------------------------------------------------ objects
// What an object's style sizes against: the extents a percentage is of
// (along and across the line), the font size an em is, the resolution, the
// writing direction (1 vertical) and the style entry's element kind.
struct ObjStyleContext {
  int32_t inline_extent;
  int32_t block_extent;
  int32_t font_size;
  int32_t dpi;
  int32_t vertical;
  uint8_t style_type;
};
// The display size from a style text and the intrinsic size (both
// positive), computed in 64 bits; the two centring results (across the
// line, the paragraph). 0, or -255 for a negative length or no size.
int doc_obj_style_size(ZkEngineContext* ctx, const char* style_text, int32_t width, int32_t height,
                       const ObjStyleContext* context, int32_t* out_width, int32_t* out_height,
                       uint8_t* out_centre_across, uint8_t* out_centre_paragraph);
// The unscaled reference of a background image (null for a name that
// leaves the book or when none can be made).
ResourceRef* doc_obj_image_ref_plain(ZkEngineContext* ctx, DocumentRecord* document, const char* name, uint8_t kind);
// The reference of an object source at *io_width x *io_height, which it
// updates: scaled by the flow's region scale (rounded, each side at least
// 1), then fitted into the page less the line margins (layout mode 2, the
// aspect kept) or scaled to the document's design size (layout mode 1). 0
// with one counted reference in *out, or -255.
int doc_obj_image_ref_fit(ZkEngineContext* ctx, const MarkupHandlerContext* hc, const char* name, uint8_t kind,
                          int32_t* io_width, int32_t* io_height, ResourceRef** out);
// Places a top (flags 0x200), middle (0x400) or bottom (0x800) object run:
// a block style entry takes it as its container's child; otherwise it goes
// to the current line (a top object with no baseline offset), its flags
// become flags | 0x100 and the line is marked 0x04. On failure the run is
// not attached.
int doc_obj_place_vertical(ZkEngineContext* ctx, const MarkupHandlerContext* hc, ContentNode* run, uint32_t flags);

// ------------------------------------------------ page keys of the current item
// out 1 when the current item's flow is a search page, else 0; -255
// without a current item or flow.
int doc_item_tag_bit1(DocumentRecord* document, int32_t* out);
// out 1 while the key-input area of a search page takes the keys.
int doc_flow_key_input_active(ZkEngineContext* ctx, const ZkContentHeader* flow, int32_t* out);
