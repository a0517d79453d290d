// Resource references and their cache, run-type handler tables and tiled
// images.
#pragma once

#include <cstdint>

#include "engine/compose/lay_10_shared.h"
#include "engine/zkengine.h"

// ------------------------------------------------ resource references and the cache

// Kinds whose references have no natural size and no data of their own.
inline bool lay_kind_is_sizeless(uint8_t kind) { return (kind & 0x10) || (kind >= 9 && kind <= 14); }
// Packs a size: width low, height high.
inline uint32_t lay_pack_size(int32_t width, int32_t height) {
  return (static_cast<uint32_t>(width) & 0xFFFFu) | (static_cast<uint32_t>(height) & 0xFFFFu) << 16;
}

ResourceRef* lay_imageref_alloc(ZkEngineContext* ctx);
// The name pointer is stored, not copied; -255 for a null ref or name or a
// given ratio with a zero member.
int lay_imageref_init(ZkEngineContext* ctx, ResourceRef* ref, const char* name, uint8_t kind, const ZkRatio* ratio_a,
                      const ZkRatio* ratio_b, uint8_t flags, int32_t key_b);
// Null ratios mean 1:1.
ResourceRef* lay_imageref_create_scaled(ZkEngineContext* ctx, ZkList* list, const char* name, uint8_t kind,
                                        const ZkRatio* ratio_a, const ZkRatio* ratio_b, int32_t key_a, uint8_t flags,
                                        int32_t key_b);
// A packed display size over a packed natural size; out_new = 0 when made, 1 when reused.
ResourceRef* lay_imageref_create_sized(ZkEngineContext* ctx, ZkList* list, const char* name, uint8_t kind,
                                       uint32_t size, uint32_t natural_size, uint8_t info_a, uint8_t info_b,
                                       int32_t key_a, uint8_t flags, const ZkRatio* ratio_a, const ZkRatio* ratio_b,
                                       int32_t key_b, int search_first, int32_t* out_new);
int lay_imageref_create_fitted(ZkEngineContext* ctx, DocumentRecord* document, const char* name, uint8_t kind,
                               uint32_t size, int fit_mode, ResourceRef** out);
int lay_imageref_find_prefix(ZkEngineContext* ctx, ZkList* list, const char* name, ResourceRef** out);
// List-search comparisons (0 = equal).
int lay_imageref_equal(ZkEngineContext* ctx, const void* key, const void* entry);
int lay_imageref_equal_size(ZkEngineContext* ctx, const void* key, const void* entry);
int lay_imageref_equal_stored(ZkEngineContext* ctx, const void* key, const void* entry);
int lay_resource_retain(ResourceRef* ref);
int lay_resource_unref(ZkEngineContext* ctx, ResourceRef* ref, int32_t* out_freed);
// The natural (or stored) size, packed; -255 for kinds 3 and 5..8.
int lay_resource_size(ZkEngineContext* ctx, void* handle, ResourceRef* ref, uint32_t* out);
int lay_resource_age(ZkList* list);
int lay_resource_evict_upto(ZkEngineContext* ctx, ZkList* list, int32_t level, uint32_t* out);
int lay_resource_levels_reset(ZkEngineContext* ctx, SectionItem* item, ZkList* list, void* arg);
// Sets the level of a reference and of its base.
void lay_resource_mark(ResourceRef* ref, int16_t level);
int lay_fit_scale(uint32_t mode, uint32_t size, uint32_t box, int32_t* out_w, int32_t* out_h, int allow_enlarge);
int lay_scale_size(ZkEngineContext* ctx, uint32_t mode, uint32_t size, uint32_t ratio_word, int32_t* out_w,
                   int32_t* out_h, ZkRatio* out_ratio, int doubled);
// A scaled copy of a 16-bit bitmap (smooth = area averaging), or null.
BlendBuffer* lay_bitmap_scaled(ZkEngineContext* ctx, const BlendBuffer* source, int32_t width, int32_t height,
                               int smooth);
// The tRNS colour key of a PNG resource as a 5-6-5 value; -194 for a bad stream.
int lay_png_color_key(ZkEngineContext* ctx, ResourceRef* source, void* handle, uint32_t* out_found,
                      uint16_t* out_key);
// The same over bytes in memory.
int lay_png_color_key_bytes(const uint8_t* data, uint64_t size, uint32_t* out_found, uint16_t* out_key);
// Width and height of a kind-4 resource from its first 23 bytes.
int lay_header23_size(const uint8_t* data, uint64_t size, int32_t* out_w, int32_t* out_h);
// A glyph name "source#code[#variant#size]": 1 when it is one.
struct LayGlyphName {
  char source[257];
  uint32_t code;
  int32_t variant;  // -1 when not given
  int32_t size;     // -1 when not given
};
int lay_glyph_name_parse(const char* name, LayGlyphName* out);
int lay_hex_digit(int ch);
int lay_stub_zero(const void* any, int32_t* out);

// ------------------------------------------------ run-type handler tables

// Colour overrides of a run (1 = the style's colour) and of the base
// children (types 2, 5, 9) of a group or ruby group (-255 for other runs).
int lay_run_set_text_colour(void* run, int32_t colour);
int lay_run_set_back_colour(void* run, int32_t colour);
int lay_group_set_text_colour(void* group, int32_t colour);
int lay_group_set_back_colour(void* group, int32_t colour);
// Table A (text colour) and table B (background) over a run list's items.
int lay_runs_apply_table_a(ZkEngineContext* ctx, ZkPtrArray* runs, int32_t colour);
int lay_runs_apply_table_b(ZkEngineContext* ctx, ZkPtrArray* runs, int32_t colour);
// Level 3 for the resources a run shows (descending into groups).
int lay_run_mark_resources(const void* run);
// The displayed lines {first, last} of an item's composed flow.
int lay_lines_mark_resources(ZkEngineContext* ctx, void* reserved, SectionItem* item, const int32_t* range);
// The content handler of the item's kind: marks what the item displays.
int lay_item_content_mark(ZkEngineContext* ctx, SectionItem* item, void* arg);

// ------------------------------------------------ tiled images

// A tiled image read from its MIG header: the picture, its tiles and their
// scaled sizes, the grid of tile resources (built on first use) and the
// four values of every tile (its own two, then those of its shared entry).
struct TiledImage {
  char* name;
  int16_t width;
  int16_t height;
  int16_t scaled_width;
  int16_t scaled_height;
  int16_t tile_width;
  int16_t tile_height;
  int16_t scaled_tile_width;
  int16_t scaled_tile_height;
  ResourceRef*** grid;  // [column][row], null until built
  uint16_t columns;
  uint16_t rows;
  uint8_t mode;
  int32_t built;
  uint32_t** tiles;     // columns x rows records of four values, row-major
};

// Bounds of what a header may describe: tile numbers are 16-bit.
inline constexpr uint32_t kMigMaxTiles = 65535;

// Reads a MIG header from bytes (no document: the scale is given); the
// record is the caller's to free with lay_mig_free. Same results as lay_mig_read.
int lay_mig_parse(ZkEngineContext* ctx, const uint8_t* bytes, uint64_t size, const char* name, int32_t permille,
                  const int16_t* box, int fit, TiledImage** out);
int lay_tile_grid_build(ZkEngineContext* ctx, DocumentRecord* document, TiledImage* image);
int lay_tiles_load_retry(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* document, const ZkRect16* rect);
int lay_tiles_all_ready(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* document, const ZkRect16* rect,
                        uint32_t* out);
// A buffer of the box's size holding every tile of the box.
int lay_tiles_compose(ZkEngineContext* ctx, TiledImage* image, const ZkRect16* box, DocumentRecord* document,
                      void* data, BlendBuffer** out);
// Draws the tiles of the area into the target box (device top-left at
// target's origin) through the host.
int lay_tiles_draw(ZkEngineContext* ctx, DocumentRecord* document, TiledImage* image, const ZkRect16* target,
                   const ZkRect16* area, const void* target_record);
// The scaled rectangle of tile (column, row).
ZkRect16 lay_tile_rect(const TiledImage* image, uint32_t column, uint32_t row);
