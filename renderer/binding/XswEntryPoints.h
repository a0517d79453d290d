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
int64_t xsw_percent_max(int32_t* out);
int64_t xsw_sample_position(XswHandle handle, PositionRecord* record);
int64_t xsw_sample_position_at_percent(XswHandle handle, int32_t percent, PositionRecord* record);
int64_t xsw_sample_view_settings(XswHandle handle, SampleViewSettings* record);
