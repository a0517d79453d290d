// The binding layer's flat entry points, the only way the renderer facade
// reaches a book's binding object. Each takes the binding lock (but for
// engine start and shutdown and the two fixed answers), runs one operation
// and answers 0 or the failure's number; no exception leaves them.
#pragma once

#include <cstddef>
#include <cstdint>

class XmdfBinding;

// A cell holding the binding object's address, made by xsw_open.
using XswHandle = XmdfBinding**;

// Five position strings (page start, previous page, next page, page start,
// page end), each 32 digits and a 0, and the page's reading percentage.
struct PositionRecord {
  char32_t positions[5][33];
  int32_t percent;
};

// The fixed answer of xsw_sample_view_settings.
struct SampleViewSettings {
  char32_t fontName[64];
  double fontSize;
  int32_t vertical;
  int32_t showRuby;
};

// Engine start and shutdown: no lock, the engine's result ignored.
int64_t xsw_initialize();
int64_t xsw_finalize();
// A new handle for the book at path (length characters), or null when the
// book cannot be opened. The temporary folder and the two words are unused.
XswHandle xsw_open(const char32_t* path, size_t length, const char32_t* tempPath, int64_t unused1,
                   int64_t unused2);
// Closes the book and releases the handle in every case.
int64_t xsw_close(XswHandle handle);
XswHandle xsw_open_with_engine_start(const char32_t* path, size_t length, const char32_t* tempPath,
                                     int64_t unused1, int64_t unused2);
int64_t xsw_close_with_engine_shutdown(XswHandle handle);

// Answers that need no binding object.
int64_t xsw_interface_version();
// Calls the render host's empty hook; always 0.
int64_t xsw_host_noop();
int64_t xsw_percent_max(int32_t* out);
int64_t xsw_sample_position(XswHandle handle, PositionRecord* record);
int64_t xsw_sample_position_at_percent(XswHandle handle, int32_t percent, PositionRecord* record);
int64_t xsw_sample_view_settings(XswHandle handle, SampleViewSettings* record);

struct PageCountEntry;
struct IndexEntry;
struct _MarkerInfo;

// Layout (each answers 0 or a failure's number).
int64_t xsw_set_view_size(XswHandle handle, int64_t mode, int64_t height, int64_t width);
int64_t xsw_set_font_scale(XswHandle handle, float* scale);
int64_t xsw_set_expansion(XswHandle handle, float* value);
int64_t xsw_set_binding(XswHandle handle, int64_t value);
int64_t xsw_set_margin(XswHandle handle, int64_t top, int64_t bottom, int64_t right, int64_t left);
int64_t xsw_set_show_ruby(XswHandle handle, int64_t value);
int64_t xsw_set_user_font(XswHandle handle, const char32_t* name, int64_t length);
int64_t xsw_set_text_color(XswHandle handle, uint8_t r, uint8_t g, uint8_t b);
int64_t xsw_set_background_color(XswHandle handle, uint8_t r, uint8_t g, uint8_t b);
int64_t xsw_set_marker_color(XswHandle handle, const uint8_t colour[4]);
int64_t xsw_set_background_image(XswHandle handle, const char32_t* path, int64_t length);
int64_t xsw_set_char_pitch_rate(XswHandle handle, uint16_t rate);
int64_t xsw_set_line_pitch_rate(XswHandle handle, uint16_t rate);
int64_t xsw_set_marker_list(XswHandle handle, const _MarkerInfo* bookmarks, int64_t bookmarkCount,
                            const _MarkerInfo* markers, int64_t markerCount);

// Page queries; the buffers follow the two-call protocol (null buffers
// first for the sizes).
int64_t xsw_get_top_page_meta(XswHandle handle, uint8_t* bitmap, uint64_t* bitmapSize, char32_t* xml,
                              uint64_t* xmlLength);
int64_t xsw_get_top_position(XswHandle handle, uint8_t* bitmap, uint64_t* bitmapSize, PositionRecord* record);
int64_t xsw_get_last_page_meta(XswHandle handle, uint8_t* bitmap, uint64_t* bitmapSize, char32_t* xml,
                               uint64_t* xmlLength);
int64_t xsw_get_last_position(XswHandle handle, uint8_t* bitmap, uint64_t* bitmapSize, PositionRecord* record);
int64_t xsw_get_page_meta_at_percent(XswHandle handle, uint8_t stay, int64_t percent, uint8_t* bitmap,
                                     uint64_t* bitmapSize, char32_t* xml, uint64_t* xmlLength);
int64_t xsw_render_page(XswHandle handle, uint8_t side, const char32_t* position, size_t length, uint8_t* bitmap,
                        uint64_t* bitmapSize, char32_t* xml, uint64_t* xmlLength);
int64_t xsw_get_page_meta(XswHandle handle, char32_t* xml, uint64_t* xmlLength);
int64_t xsw_get_position(XswHandle handle, PositionRecord* record);
int64_t xsw_get_book_meta(XswHandle handle, char32_t* xml, uint64_t* xmlLength);
int64_t xsw_get_index_list(XswHandle handle, IndexEntry* entries, uint64_t* count);
int64_t xsw_get_page_compulsion(XswHandle handle, uint8_t out[4]);
// 1 more pages follow, 0 the end, -1 bad arguments in paging mode, or a
// failure's number.
int64_t xsw_total_page(XswHandle handle, PageCountEntry* entries, const PageCountEntry* continuation,
                       uint64_t* count);
int64_t xsw_move_to_position(XswHandle handle, const char32_t* position, int64_t length);
int64_t xsw_compare_positions(XswHandle handle, const char32_t* a, int64_t aLength, const char32_t* b,
                              int64_t bLength, int32_t* out);
int64_t xsw_move_to_first_page(XswHandle handle, int64_t flag);

// The two-page layer: each answers its own code (or a failure's number).
int64_t xsw_zknwrap_move_page(XswHandle handle, int64_t mode, int64_t type, int64_t percent, uint64_t position);
int64_t xsw_zknwrap_get_current_page_percent(XswHandle handle);
uint64_t xsw_zknwrap_get_book_mark(XswHandle handle, int64_t side);
int64_t xsw_zknwrap_confirm_book_mark(XswHandle handle, uint64_t position);
int64_t xsw_zknwrap_get_book_mark_percent(XswHandle handle, uint64_t position);
int64_t xsw_zknwrap_get_book_mark_nombre(XswHandle handle, uint64_t position);
int64_t xsw_zknwrap_get_single_nombre(XswHandle handle);
int64_t xsw_zknwrap_get_right_nombre(XswHandle handle);
int64_t xsw_zknwrap_get_left_nombre(XswHandle handle);
int64_t xsw_zknwrap_get_single_nombre_max(XswHandle handle);
int64_t xsw_zknwrap_get_right_nombre_max(XswHandle handle);
int64_t xsw_zknwrap_get_left_nombre_max(XswHandle handle);
const uint8_t* xsw_zknwrap_get_single_page_image_ptr(XswHandle handle);
const uint8_t* xsw_zknwrap_get_right_page_image_ptr(XswHandle handle);
const uint8_t* xsw_zknwrap_get_left_page_image_ptr(XswHandle handle);
int64_t xsw_zknwrap_get_single_page_image_size(XswHandle handle);
int64_t xsw_zknwrap_get_right_page_image_size(XswHandle handle);
int64_t xsw_zknwrap_get_left_page_image_size(XswHandle handle);
int64_t xsw_zknwrap_get_single_page_image_width(XswHandle handle);
int64_t xsw_zknwrap_get_right_page_image_width(XswHandle handle);
int64_t xsw_zknwrap_get_left_page_image_width(XswHandle handle);
int64_t xsw_zknwrap_get_single_page_image_height(XswHandle handle);
int64_t xsw_zknwrap_get_right_page_image_height(XswHandle handle);
int64_t xsw_zknwrap_get_left_page_image_height(XswHandle handle);
// The running head, valid until the next call; null in the wrong mode.
const char32_t* xsw_zknwrap_get_single_page_hashira(XswHandle handle);
const char32_t* xsw_zknwrap_get_right_page_hashira(XswHandle handle);
const char32_t* xsw_zknwrap_get_left_page_hashira(XswHandle handle);
int64_t xsw_zknwrap_set_single_page_display_region(XswHandle handle, int64_t x, int64_t y, int64_t w, int64_t h);
int64_t xsw_zknwrap_set_right_page_display_region(XswHandle handle, int64_t x, int64_t y, int64_t w, int64_t h);
int64_t xsw_zknwrap_set_left_page_display_region(XswHandle handle, int64_t x, int64_t y, int64_t w, int64_t h);
int64_t xsw_zknwrap_switch_core_engine_to_right_page(XswHandle handle);
int64_t xsw_zknwrap_switch_core_engine_to_left_page(XswHandle handle);
int64_t xsw_zknwrap_switch_core_engine_first_page(XswHandle handle);
int64_t xsw_zknwrap_switch_core_engine_second_page(XswHandle handle);
int64_t xsw_zknwrap_switch_core_engine_use_app_coordinates(XswHandle handle, int64_t x, int64_t y);
int64_t xsw_zknwrap_set_paging_mode(XswHandle handle, int64_t unused);
int64_t xsw_zknwrap_get_paging_mode(XswHandle handle);
int64_t xsw_zknwrap_get_spread_mode(XswHandle handle);
int64_t xsw_zknwrap_get_nombre_at(XswHandle handle, int64_t slot);
int64_t xsw_zknwrap_get_nombre_max_at(XswHandle handle, int64_t slot);
const uint8_t* xsw_zknwrap_get_page_image_ptr_at(XswHandle handle, int64_t slot);
int64_t xsw_zknwrap_get_page_image_size_at(XswHandle handle, int64_t slot);
int64_t xsw_zknwrap_get_page_image_width_at(XswHandle handle, int64_t slot);
int64_t xsw_zknwrap_get_page_image_height_at(XswHandle handle, int64_t slot);
int64_t xsw_zknwrap_is_page_shown(XswHandle handle);
