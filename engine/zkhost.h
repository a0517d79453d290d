// Host services that the binding layer provides to the engine: file handles
// by 16-bit path, the kind of a path, font names. The engine only calls
// them; their implementations live with the binding (tests use stand-ins).
#pragma once

#include <cstdint>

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
