// Host services that the binding layer provides to the engine: the host
// object, file handles by 16-bit path, path kinds, drawing into the page
// bitmap, fonts and widths, image decoding and small utilities. The engine
// only calls them; they are defined in renderer/host (tests use stand-ins).
#pragma once

#include <cstddef>
#include <cstdint>

struct EngineContextInit;
struct BlendBuffer;

// Makes the host object of a new engine context and keeps it in the
// record; releases it again. 0, or a failure code.
int32_t xsw_host_context_start(EngineContextInit* init);
int32_t xsw_host_context_stop(EngineContextInit* init);

struct ZkEngineContext;
// The host tick of a context. The start answers the id the engine keeps
// (always 0) and starts nothing, so engine timers never fire in this system;
// a host that ticked would call cmd_timer_tick_in(context) once per tick.
uint32_t xsw_host_tick_start(ZkEngineContext* context);
void xsw_host_tick_stop(ZkEngineContext* context, uint32_t tick_id);

// Handles are 1..80; 0 means the open failed.
using XswFile = int32_t;

// Opens by 16-bit path and 16-bit mode ("rb", "wb", "r+b", "w+b").
XswFile xsw_file_open(const uint16_t* path, const uint16_t* mode);
// fread-like: items read, -1 on a bad handle. Never pass a null buffer.
int32_t xsw_file_read(void* buffer, int32_t size, int32_t count, XswFile file);
int32_t xsw_file_write(const void* buffer, int32_t size, int32_t count, XswFile file);
// whence 0 start, 1 current, 2 end; 0 or -1.
int32_t xsw_file_seek(XswFile file, int32_t offset, int32_t whence);
int32_t xsw_file_tell(XswFile file);
int32_t xsw_file_close(XswFile file);
int32_t xsw_file_remove(const uint16_t* path);
int32_t xsw_file_rename(const uint16_t* from, const uint16_t* to);
// Non-zero when the handle is in an error state.
int32_t xsw_file_reader_status(XswFile file);

// What a path names in the file system.
enum XswPathType : int32_t {
  XSW_PATH_MISSING = 0,
  XSW_PATH_FILE = 1,       // a regular file
  XSW_PATH_DIRECTORY = 2,
  XSW_PATH_OTHER = 3,      // a device, socket or pipe: never opened
};
XswPathType xsw_path_type(const uint16_t* path);
// Kind of a book path by its suffix, ignoring ASCII case: 1 flow book
// ("zbf", "lvf", "zknx"), 2 plain-text book ("zbk", "text", "txt"), else 0.
int32_t xsw_path_kind(const uint16_t* path);
// The next byte 0..255, or -1 at the end or for a bad handle.
int32_t xsw_file_getc(XswFile file);

// Resolves a markup font name into a 2,048-byte buffer; 0 when the host
// knows the font.
int32_t xsw_font_display_name(const uint16_t* name, uint16_t* out);

// ------------------------------------------------ packed drawing values
// Points and sizes travel as 32-bit words, x (or width) in the low and y
// (or height) in the high signed 16 bits; rectangles as 64-bit words with
// x, y, width and height in the 16-bit quarters from the lowest up. Engine
// y grows downward; colours are RGB 5-6-5.
using XswPoint = uint32_t;
using XswRect = uint64_t;
inline XswPoint xsw_point(int16_t x, int16_t y) {
  return static_cast<uint16_t>(x) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
}
inline XswRect xsw_rect(int16_t x, int16_t y, int16_t width, int16_t height) {
  return static_cast<uint64_t>(static_cast<uint16_t>(x)) | static_cast<uint64_t>(static_cast<uint16_t>(y)) << 16 |
         static_cast<uint64_t>(static_cast<uint16_t>(width)) << 32 |
         static_cast<uint64_t>(static_cast<uint16_t>(height)) << 48;
}
inline int16_t xsw_point_x(XswPoint p) { return static_cast<int16_t>(p & 0xFFFF); }
inline int16_t xsw_point_y(XswPoint p) { return static_cast<int16_t>(p >> 16); }
inline int16_t xsw_rect_part(XswRect r, int quarter) { return static_cast<int16_t>(r >> (16 * quarter)); }

// ------------------------------------------------ drawing
// Every drawing function takes a holder: the address of the engine's
// drawing-target record, whose first member is the document's drawing
// handle (the render target the host installed). They answer 0, also
// without drawing while the host skips drawing, and -255 when the holder,
// the handle or a required record is missing.

// Character bitmaps and images are BlendBuffers: width x height 5-6-5
// pixels; for a character bitmap `half` is the mode (1 grey mask, black =
// ink; anything else colour pixels) and `double_size` draws it twice as big.
//
// Draws a character bitmap with its top-left corner at the origin, clipped
// to `clip` (bitmap pixels from its top-left corner). colour_1 is the ink,
// colour_2 the background. Rotation codes 1, 2, 3 turn by 1, 3, 2 quarter
// turns. Flags: 1 recolours a colour bitmap between the two colours, 4
// fills the clipped area with colour_2 first.
int32_t xsw_draw_char_bitmap(XswPoint origin, XswRect clip, const BlendBuffer* bitmap, uint16_t colour_1,
                             uint16_t colour_2, int32_t rotation, uint32_t flags, const void* holder);

// The host record of an image call: the drawing handle, the page origin
// and the item's second host pair (not read by the host), and the zoom
// fraction (both non-zero to apply).
struct XswImageHost {
  void* handle;
  int16_t origin_x;
  int16_t origin_y;
  int16_t pair_b[2];
  uint16_t numerator;
  uint16_t denominator;
};
// Draws an image with its top-left corner at `position`, scaled by the
// host record's fraction, else by 2 for a double-size image, else 1, and
// limited to the visible rectangle. The image record's pixels are needed.
int32_t xsw_draw_image(XswPoint position, XswRect visible, const BlendBuffer* image, const XswImageHost* host);
// Copies the page content whose top-left corner is at (source_x, source_y)
// to (x, y), limited to (x, y, width, height); overlapping areas copy
// correctly. Nothing for a width or height below 1.
int32_t xsw_move_rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t source_x, int32_t source_y,
                      const void* holder);
// A one-pixel line between two points, both end pixels included.
int32_t xsw_draw_line(XswPoint start, XswPoint end, uint16_t colour, const void* holder);
// Fills the rectangle at the origin with the packed size.
int32_t xsw_fill_rect(XswPoint origin, XswPoint size, uint16_t colour, const void* holder);

// The style record of a character: the drawing handle, the font-family
// list (comma-separated, zero-terminated; never null), the class byte
// (orientation: extra turns in its low bits, 8 mirror, 0x10..0x90 position
// adjustments), then what the host passes over.
struct XswCharStyle {
  void* handle;
  const uint16_t* face;
  uint8_t class_byte;
  uint8_t face_index;
  uint8_t clip_box;  // 1: a clip box was given
  int16_t origin_x;
  int16_t origin_y;
  int16_t pair_a[2];
  uint16_t size_index;
  int32_t text_position;  // -1 without a run
  uint32_t glyph_bits;
};
// Draws one character: cell low half the advance, high half the font
// size; clip relative to the origin; rotation as for character bitmaps;
// flags 2 bold, 4 fill the clip with back_colour first, 8 italic;
// horizontal 0 for vertical writing.
int32_t xsw_draw_char(XswPoint origin, uint32_t cell, XswRect clip, int32_t code, uint16_t text_colour,
                      uint16_t back_colour, int32_t rotation, uint32_t flags, int32_t horizontal,
                      const XswCharStyle* style);
// Draws as xsw_draw_char and always answers 0.
int32_t xsw_draw_char_quiet(XswPoint origin, uint32_t cell, XswRect clip, int32_t code, uint16_t text_colour,
                            uint16_t back_colour, int32_t rotation, uint32_t flags, int32_t horizontal,
                            const XswCharStyle* style);

// ------------------------------------------------ measuring
// What a width is asked for: the font-family list, the render target and
// whether the writing is vertical (1).
struct XswWidthRequest {
  const uint16_t* face;
  void* target;
  uint32_t vertical;
};
// The advance of one character in pixels (bold, flag 2, adds 1); 0, or
// -255 when the output, the request or its list is missing or nothing can
// be measured. `target` is the render target itself.
int32_t xsw_char_width(int32_t font_size, int32_t flags, int32_t code, int32_t* width,
                       const XswWidthRequest* request, void* target);
// Copies the record's second to fifth 16-bit members into the output's
// four; 0.
int32_t xsw_object_rect(void* context, void* unused, const uint16_t* record, uint16_t* out);
// Line spacing before and after from a host spacing record {unread, a, b}
// and the six view metrics; 0.
int32_t xsw_line_metrics(void* context, const int16_t* view_metrics, const uint16_t* spacing, uint16_t* out);
// The record's second 16-bit member; 0.
int32_t xsw_line_offset(void* context, const int16_t* view_metrics, const uint16_t* record, uint16_t* out);

// Image decoding. The engine-visible record of one job (48 bytes).
struct XswDecodeInfo {
  const uint8_t* data;
  uint32_t size;
  int8_t kind;
  void* spare;
  uint8_t bytes[3];
  uint32_t open_id;  // the engine's decode session
  int32_t result;    // 0 success, else failure
  uint16_t words[2];
  int32_t spare_word;
};
struct BlendBuffer;

// 0 and a new record (data, size, kind) in out; -255 (out null) when data
// or out is missing or memory runs out.
int32_t xsw_image_decode_info_new(uint8_t kind, const uint8_t* data, uint32_t size, XswDecodeInfo** out);
// Queues a job fitted into max_width x max_height, its pixels meant for
// the destination; 0 or -255.
int32_t xsw_image_decode_submit(uint8_t kind, const uint8_t* data, uint32_t size, int16_t max_width,
                                int16_t max_height, BlendBuffer* destination, void* engine_resource,
                                uint32_t open_id, XswDecodeInfo* info, void* decoder);
// Writes a finished job's pixels into the image, which has room for the box
// it was submitted with; its width and height become the fitted size (never
// larger than the box). 0, -17, or -255.
int32_t xsw_image_decode_fetch(void* decoder, BlendBuffer* image, XswDecodeInfo* info);
int32_t xsw_image_decode_job_free(void* decoder, XswDecodeInfo* info);
// A cancelled job is never reported back.
int32_t xsw_image_decode_cancel(void* decoder, XswDecodeInfo* info);

// ------------------------------------------------ utilities
// Plain mutual-exclusion locks (not recursive), owned by the caller.
struct XswLock;
XswLock* xsw_lock_new();
void xsw_lock_acquire(XswLock* lock);
void xsw_lock_release(XswLock* lock);
void xsw_lock_free(XswLock* lock);
// A new zero-terminated UTF-16 copy (surrogate pairs above U+FFFF) of a
// zero-terminated UTF-32 text, freed with std::free; null for null text or
// without memory.
uint16_t* xsw_wstr32_to_utf16(const uint32_t* text);
// Hooks that only answer 0: the view opening, a flag query, and one without
// arguments.
int32_t xsw_host_open_hook(int32_t* value);
int32_t xsw_host_flag_query();
int32_t xsw_host_empty_hook();
// A process-wide work buffer of 12 MiB: its size in out, -255 when out is
// missing or memory runs out.
int32_t xsw_work_buffer_alloc(uint32_t* size);
void* xsw_work_buffer();
int32_t xsw_work_buffer_free();
// The local time of day; -255 (nothing written) when an output is missing.
int32_t xsw_clock_now(uint16_t* hour, uint16_t* minute, uint16_t* second, uint16_t* millisecond);
// An RGB 5-6-5 value as an opaque 0xFFRRGGBB word.
uint32_t xsw_rgb565_to_argb(uint16_t colour);

// Formats into a buffer of `size` bytes with the C format rules; never
// writes past it. The length written, or -1 when the buffer or format is
// missing or the result does not fit.
int32_t xsw_sprintf(char* buffer, size_t size, const char* format, ...);

// Draws a canvas script into the page bitmap of the render target that the
// holder points at. The script is split in place. 0, or -255 at the first
// line not understood (earlier lines are drawn) or without a target.
int32_t xsw_run_canvas_script(char* script, void* holder);
