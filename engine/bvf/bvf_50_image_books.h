// Image books: layout, images and content.
#pragma once

#include <cstdint>

#include "engine/bvf/bvf_40_database.h"
#include "engine/zkengine.h"

// ---------------------------------------------- image-book layout and images

struct ReqRect;
// The request records are used here through pointers alone, so a declaration is enough; code that
// fills or reads one needs its full definition.
struct ReqViewSettings;

// The image book of the document's current section item, or null.
ImageBook* bvf_ib_of(DocumentRecord* document);
// The answer has its own out parameter, so the return value must not be taken as the yes or no.
int32_t bvf_ib_is_landscape(const ImageBook* book, int32_t* out);
// Two results come back separately: whether the page belongs to a spread, and its partner. Page 0
// is a valid index and ImageBook::partner uses -1 for none, so a partner must not be tested by
// being nonzero.
int32_t bvf_ib_partner(const ImageBook* book, int32_t index, int32_t* in_spread, int32_t* partner);
// The page is const, so this call does not record the choice in ImagePage::chosen. The result has
// the same 8-bit type as that field and as level_count.
int32_t bvf_level_choose(const ImagePage* page, int32_t tw, int32_t th, uint8_t* out);
int32_t bvf_level_for_page(const ImageBook* book, int32_t index, uint8_t* out);
int32_t bvf_ib_update(ZkEngineContext* ctx, ImageBook* book, int32_t show, int32_t level_check);
int32_t bvf_ib_extent(const ImageBook* book, int32_t* width, int32_t* height, int32_t* x, int32_t* y);
int32_t bvf_ib_pan(ZkEngineContext* ctx, ImageBook* book, int32_t dx, int32_t dy);
// Percent and multiplier are two separate inputs, while the book keeps its zoom as a fraction of
// two 16-bit numbers, zoom_num over zoom_den.
int32_t bvf_ib_zoom(ZkEngineContext* ctx, ImageBook* book, int32_t percent, int32_t multiplier, int32_t fx,
                    int32_t fy);
int32_t bvf_ib_set_view(ZkEngineContext* ctx, DocumentRecord* document, const ReqRect* rect);
int32_t bvf_ib_reset_view(ZkEngineContext* ctx, DocumentRecord* document, const ReqRect* rect,
                          const ReqViewSettings* settings);
int32_t bvf_ib_drag(ZkEngineContext* ctx, DocumentRecord* document, int32_t dx, int32_t dy);
int32_t bvf_ib_set_zoom(ZkEngineContext* ctx, DocumentRecord* document, int32_t percent, int32_t multiplier,
                        int32_t fx, int32_t fy);
int32_t bvf_ib_refresh(ZkEngineContext* ctx, DocumentRecord* document);
// The settings record's single-page value (its 0x8000000 switch).
int32_t bvf_settings_single_page(const ReqViewSettings* settings);

// Gets neither context nor document and a const reference, so it can report the state of an image
// but has nothing to load one with; raise and load take those arguments.
int32_t bvf_imageref_ready(const ImageRef* ref, int32_t* out);
int32_t bvf_imageref_raise(ZkEngineContext* ctx, ImageRef* ref, DocumentRecord* document, int16_t level);
int32_t bvf_imageref_load(ZkEngineContext* ctx, ImageRef* ref, DocumentRecord* document, int16_t level);
// A level holds no pixels of its own: it reaches its image through ImageLevel::ref, which is why
// the document has to come along with the level.
int32_t bvf_level_request(ZkEngineContext* ctx, ImageLevel* level, DocumentRecord* document, int16_t cache_level);
int32_t bvf_level_ready(const ImageLevel* level, int32_t* out);
int32_t bvf_ib_images_ready(ZkEngineContext* ctx, const ImageBook* book, int32_t* out);
int32_t bvf_ib_show(ZkEngineContext* ctx, ImageBook* book, SectionItem* item);
int32_t bvf_ib_draw_background(ZkEngineContext* ctx, const ImagePage* page, DocumentRecord* document);
int32_t bvf_ib_draw_page(ZkEngineContext* ctx, const ImagePage* page, const ImageBook* book,
                         DocumentRecord* document);
int32_t bvf_ib_paint_background(ZkEngineContext* ctx, ImageBook* book, SectionItem* item);
int32_t bvf_ib_keep_page(ZkEngineContext* ctx, ImageBook* book, int32_t index);
int32_t bvf_ib_prefetch_page(ZkEngineContext* ctx, ImageBook* book, int32_t index, int32_t* ready);
int32_t bvf_ib_has_next(ZkEngineContext* ctx, const ImageBook* book, int32_t* out);
// A page's background as 5-6-5 (light grey without one).
uint16_t bvf_page_colour(const ImagePage* page);

// ---------------------------------------------- image-book content

struct EngineValueRecord;
struct ViewerRecord;

// The position answer of an image book.
struct ImagePosition {
  // The same 16-bit width as ImageBook::page_count and current, so every page index the book can
  // hold fits.
  uint16_t page;
  // Its 4-byte alignment normally leaves two bytes of padding after page, so compare positions
  // field by field and not as raw memory.
  uint32_t tag;  // kBimgTag
};

int32_t bvf_ib_open(ZkEngineContext* ctx, ViewerRecord* viewer, const ReqRect* rect,
                    const ReqViewSettings* settings, const EngineValueRecord* start);
// Frees the item's image book.
void bvf_ib_close(ZkEngineContext* ctx, SectionItem* item);
// The index is 32 bits wide, but the book stores its current page in 16, so a value outside 0 to
// page_count - 1 names no page.
int32_t bvf_ib_set_page(ImageBook* book, int32_t index);
int32_t bvf_ib_current(const ImageBook* book, int32_t* out);
int32_t bvf_ib_goto_position(ZkEngineContext* ctx, ImageBook* book, const EngineValueRecord* position);
int32_t bvf_ib_page_of_position(ZkEngineContext* ctx, const ImageBook* book, const EngineValueRecord* position,
                                int32_t* out);
int32_t bvf_ib_prev(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t bvf_ib_next(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t bvf_ib_first(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t bvf_ib_last(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t bvf_ib_jump_percent(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t percent);
int32_t bvf_ib_nav_flags(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t* out);
int32_t bvf_ib_progress_of(ZkEngineContext* ctx, DocumentRecord* document, int32_t page, int32_t* out);
int32_t bvf_ib_progress(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out);
int32_t bvf_ib_progress_at(ZkEngineContext* ctx, DocumentRecord* document, const EngineValueRecord* position,
                           int32_t* out);
// Writes a general EngineValueRecord, the type that the goto, page-of-position and progress-at
// calls read, whereas bvf_ib_get_position fills the smaller ImagePosition.
int32_t bvf_ib_make_position(ZkEngineContext* ctx, ViewerRecord* viewer, EngineValueRecord* position);
int32_t bvf_ib_make_range(ZkEngineContext* ctx, DocumentRecord* document, EngineValueRecord* start,
                          EngineValueRecord* end);
int32_t bvf_ib_get_position(ZkEngineContext* ctx, DocumentRecord* document, ImagePosition* out);
int32_t bvf_ib_single_page_switch(DocumentRecord* document, int32_t* out);
int32_t bvf_ib_dir_is_ltr(DocumentRecord* document, int32_t* out);
// Numerator and denominator are returned apart, so the caller can scale in integers without a
// rounded quotient.
int32_t bvf_ib_get_zoom(DocumentRecord* document, uint16_t* numerator, uint16_t* denominator);
int32_t bvf_ib_state_flags(DocumentRecord* document, uint32_t* out);
