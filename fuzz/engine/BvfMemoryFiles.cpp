/*
 * Implements the engine's host file calls over byte buffers that a fuzz target registers with
 * serve. Opening looks the narrowed path up in the served map and takes a slot in a fixed handle
 * table; reads and seeks then move that slot's position. The bytes are not copied, so a buffer
 * must outlive its use. The map and the table are global and last from one input to the next,
 * which is why a target can count open handles at its end.
 */
#include "fuzz/engine/BvfMemoryFiles.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "engine/zkhost.h"

namespace {

struct Served {
  const uint8_t* data = nullptr;
  size_t size = 0;
};
struct Handle {
  const Served* file = nullptr;
  int64_t at = 0;
};

// Handles point at the map's values, which stay in place when other names are added.
std::map<std::string, Served> g_served;
// Slot 0 stays unused because 0 is the answer of a failed open, which leaves eight files at a
// time.
Handle g_handles[9];

// Keeps the low seven bits of each unit, so 0x0141 becomes 0x41, the letter A. A null path gives
// an empty name.
std::string narrow(const uint16_t* p) {
  std::string s;
  for (; p && *p; ++p) s += static_cast<char>(*p & 0x7F);
  return s;
}

Handle* handle_of(XswFile f) { return f >= 1 && f <= 8 && g_handles[f].file ? &g_handles[f] : nullptr; }

}  // namespace

namespace zkfuzz {

void serve(const char* name, const uint8_t* data, size_t size) { g_served[name] = Served{data, size}; }

const uint16_t* path16(const char* name) {
  static uint16_t paths[4][64];
  static int next = 0;
  uint16_t* p = paths[next++ % 4];
  size_t i = 0;
  for (; name[i] && i < 63; ++i) p[i] = static_cast<uint8_t>(name[i]);
  p[i] = 0;
  return p;
}

int open_handles() {
  int n = 0;
  for (const Handle& h : g_handles) n += h.file != nullptr;
  return n;
}

}  // namespace zkfuzz

XswFile xsw_file_open(const uint16_t* path, const uint16_t* mode) {
  auto it = g_served.find(narrow(path));
  if (it == g_served.end() || narrow(mode).find_first_of("wa+") != std::string::npos) return 0;
  for (XswFile f = 1; f <= 8; ++f)
    if (!g_handles[f].file) {
      g_handles[f] = Handle{&it->second, 0};
      return f;
    }
  return 0;
}

int32_t xsw_file_read(void* buffer, int32_t size, int32_t count, XswFile f) {
  Handle* h = handle_of(f);
  if (!h || !buffer || size <= 0 || count < 0) return -1;
  // Only whole items are read: with 10 bytes left, size 4 and count 5, two items are copied and
  // the position moves by 8.
  int64_t left = h->at < int64_t(h->file->size) ? int64_t(h->file->size) - h->at : 0;
  int64_t items = std::min<int64_t>(count, left / size);
  std::memcpy(buffer, h->file->data + h->at, size_t(items * size));
  h->at += items * size;
  return static_cast<int32_t>(items);
}

int32_t xsw_file_getc(XswFile f) {
  Handle* h = handle_of(f);
  if (!h || h->at < 0 || h->at >= int64_t(h->file->size)) return -1;
  return h->file->data[h->at++];
}

// Any whence other than 1 or 2 counts from the start. A position past the end is accepted, one
// before the start is refused and leaves the old position.
int32_t xsw_file_seek(XswFile f, int32_t offset, int32_t whence) {
  Handle* h = handle_of(f);
  if (!h) return -1;
  int64_t base = whence == 1 ? h->at : whence == 2 ? int64_t(h->file->size) : 0;
  if (base + offset < 0) return -1;
  h->at = base + offset;
  return 0;
}

int32_t xsw_file_tell(XswFile f) {
  Handle* h = handle_of(f);
  return h ? static_cast<int32_t>(h->at) : -1;
}

int32_t xsw_file_close(XswFile f) {
  if (f == 0) return 0;
  Handle* h = handle_of(f);
  if (!h) return -1;
  *h = Handle{};
  return 0;
}

int32_t xsw_sprintf(char* buffer, size_t size, const char* format, ...) {
  if (!buffer || !format || size == 0) return -1;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  // vsnprintf returns the full length, so 8 characters into a buffer of 8 give -1 although the cut
  // text is in the buffer.
  return n < 0 || size_t(n) >= size ? -1 : n;
}

XswPathType xsw_path_type(const uint16_t* path) {
  return g_served.count(narrow(path)) ? XSW_PATH_FILE : XSW_PATH_MISSING;
}
