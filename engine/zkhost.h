// Host services that the binding layer provides to the engine: file handles
// by 16-bit path, the kind of a path, font names. The engine only calls
// them; their implementations live with the binding (tests use stand-ins).
#pragma once

#include <cstddef>
#include <cstdint>

struct EngineContextInit;

// Makes the host object of a new engine context and keeps it in the
// record; releases it again. 0, or a failure code.
int32_t xsw_host_context_start(EngineContextInit* init);
int32_t xsw_host_context_stop(EngineContextInit* init);

struct ZkEngineContext;
// The host tick of a context: once started, the host calls
// cmd_timer_tick_in(context) once per tick until it is stopped. The start
// answers the id the engine keeps (0 is a valid id).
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
// Kind of a book path: 1 flow book, 2 plain-text book, else 0.
int32_t xsw_path_kind(const uint16_t* path);

// Resolves a markup font name into a 2,048-byte buffer; 0 when the host
// knows the font.
int32_t xsw_font_display_name(const uint16_t* name, uint16_t* out);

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

// Formats into a buffer of `size` bytes with the C format rules; never
// writes past it. The length written, or -1 when the buffer or format is
// missing or the result does not fit.
int32_t xsw_sprintf(char* buffer, size_t size, const char* format, ...);

// Draws a canvas script into the page bitmap of the render target that the
// holder points at. The script is split in place. 0, or -255 at the first
// line not understood (earlier lines are drawn) or without a target.
int32_t xsw_run_canvas_script(char* script, void* holder);
