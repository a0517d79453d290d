// What the engine serves of an opened book.
#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkhost.h"

int eng_book_kind_check(ZkEngineContext*, DocumentRecord* document) {
  if (!document) return ZK_ERR_GENERAL;
  if (document->content_kind == 2) document->open_flags = 0;
  return document->content_kind == 1 || document->content_kind == 2 ? ZK_OK : ZK_ERR_BOOK_FORMAT;
}

int eng_book_host_step(ZkEngineContext*, DocumentRecord* document) {
  if (!document) return ZK_ERR_GENERAL;
  return xsw_host_open_hook(&document->open_flags);
}

namespace {

uint16_t lower(uint16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c + ('a' - 'A')) : c; }

// Whether the path ends with the suffix, letters compared without case.
bool ends_with(const uint16_t* path, uint32_t length, const uint16_t* suffix) {
  uint32_t n = 0;
  while (suffix[n]) ++n;
  if (n == 0 || n > length) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (lower(path[length - n + i]) != lower(suffix[i])) return false;
  return true;
}

}  // namespace

int eng_book_kind_of_file(ZkEngineContext* ctx, const uint16_t* path) {
  if (!path) return 0;
  // The engine's own suffix table answers first; the host knows the rest.
  if (const ContentSuffixEntry* table = ctx && ctx->globals ? ctx->globals->content_suffixes : nullptr) {
    uint32_t length = 0;
    while (path[length]) ++length;
    for (const ContentSuffixEntry* e = table; e->suffix; ++e)
      if (ends_with(path, length, e->suffix)) return e->kind;
  }
  return xsw_path_kind(path);
}
