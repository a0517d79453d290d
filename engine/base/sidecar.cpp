// The paths of a book's side files (user data, viewer state).
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"

namespace {

bool is_separator(uint16_t c) { return c == '/' || c == '\\'; }

bool ends_with_suffix(const uint16_t* s, uint32_t n, const char* suffix) {
  uint32_t m = eng_strlen(suffix);
  if (n < m) return false;
  for (uint32_t i = 0; i < m; ++i)
    if (s[n - m + i] != static_cast<uint8_t>(suffix[i])) return false;
  return true;
}

}  // namespace

int eng_sidecar_path(ZkEngineContext* ctx, uint16_t* out, uint32_t out_size_bytes, const char* suffix) {
  if (!out || out_size_bytes < 2 || !suffix) return ZK_ERR_GENERAL;
  eng_memset(out, 0, out_size_bytes);
  ZkEngineGlobals* g = ctx ? ctx->globals : nullptr;
  if (!g || !g->viewer || !g->viewer->document) return ZK_ERR_GENERAL;
  const uint16_t* book = g->viewer->document->path;
  bool udt = eng_strcmp(suffix, ".udt") == 0;
  const uint16_t* location = udt ? g->viewer->udt_location : g->viewer->state_location;
  uint32_t room = out_size_bytes / 2 - 1;  // units before the terminator
  uint32_t n = 0;
  auto append = [&](const uint16_t* s, uint32_t count) {
    if (n + count > room) return false;
    eng_memcpy(out + n, s, 2 * count);
    n += count;
    return true;
  };
  bool fail = false;
  if (location && location[0]) {
    uint32_t len = eng_wcslen(location);
    if (2ull * len >= out_size_bytes - 2 || !append(location, len)) fail = true;
    XswPathType type = fail ? XSW_PATH_MISSING : xsw_path_type(location);
    if (!fail && type != XSW_PATH_DIRECTORY && ends_with_suffix(location, len, suffix)) return ZK_OK;  // the file itself
    if (!fail && type == XSW_PATH_DIRECTORY) {
      if (!book) {
        fail = true;
      } else {
        uint32_t blen = eng_wcslen(book), start = 0;
        for (uint32_t i = 0; i < blen; ++i)
          if (is_separator(book[i])) start = i + 1;
        const uint16_t slash = '/';
        if (n && !is_separator(out[n - 1]) && !append(&slash, 1)) fail = true;
        if (!fail && !append(book + start, blen - start)) fail = true;
      }
    }
  } else if (!book || !append(book, eng_wcslen(book))) {
    fail = true;
  }
  // The book's own extension gives way to the suffix; a "." in a
  // directory name is not an extension.
  if (!fail) {
    uint32_t cut = n;
    for (uint32_t i = n; i > 0; --i) {
      if (is_separator(out[i - 1])) break;
      if (out[i - 1] == '.') {
        cut = i - 1;
        break;
      }
    }
    n = cut;
    uint32_t m = eng_strlen(suffix);
    if (n + m > room) {
      fail = true;
    } else {
      for (uint32_t i = 0; i < m; ++i) out[n++] = static_cast<uint8_t>(suffix[i]);
    }
  }
  if (fail) {
    eng_memset(out, 0, out_size_bytes);
    return ZK_ERR_GENERAL;
  }
  out[n] = 0;
  return ZK_OK;
}
