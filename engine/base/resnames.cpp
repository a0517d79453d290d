// The resource-name conventions: ":LOCAL" local files, ":DIV" parts of a
// divided resource, ":CDI" names, ".mig" tiled images; and the rule that
// names from a book stay inside it.
#include <cstdio>

#include "engine/zkengine.h"

namespace {

const char kLocal[] = ":LOCAL";
const char kDiv[] = ":DIV";
const char kCdi[] = ":CDI";

bool ends_with(const char* s, const char* suffix) {
  uint32_t n = eng_strlen(s), m = eng_strlen(suffix);
  return n >= m && eng_memcmp(s + n - m, suffix, m) == 0;
}

// The part of a name after its last ".", where the suffixes live.
const char* after_last_dot(const char* name) {
  const char* dot = eng_strrchr(name, '.');
  return dot ? dot : name;
}

// Position of ":DIV" or ":CDI" after the last ".", or null.
const char* find_suffix(const char* name, const char* suffix) {
  return eng_strstr(after_last_dot(name), suffix);
}

ZkEngineGlobals* globals_of(ZkEngineContext* ctx) { return ctx ? ctx->globals : nullptr; }

void* pool_alloc(ZkEngineGlobals* g, uint64_t size) {
  void* p = size <= UINT32_MAX ? eng_pool_alloc(&g->pool, static_cast<uint32_t>(size)) : nullptr;
  if (!p) g->last_error = ZK_ERR_NO_MEMORY;
  return p;
}

}  // namespace

int eng_name_is_local(const char* name, uint32_t* out) {
  if (out) *out = 0;
  if (!name || !out) return ZK_ERR_GENERAL;
  *out = ends_with(name, kLocal) ? 1 : 0;
  return ZK_OK;
}

int eng_local_name_register(ZkEngineContext* ctx, const char* name) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !name || !ends_with(name, kLocal)) return ZK_ERR_GENERAL;
  if (eng_local_name_trusted(ctx, name)) return ZK_OK;
  char* copy = eng_strdup(ctx, name);
  if (!copy) {
    g->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  if (!g->local_names.step) eng_ptrarray_init(ctx, &g->local_names, 0, 4);
  int r = eng_array_append(ctx, &g->local_names, copy);
  if (r != ZK_OK) eng_pool_free(&g->pool, copy);
  return r;
}

bool eng_local_name_trusted(ZkEngineContext* ctx, const char* name) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !name) return false;
  for (uint32_t i = 0; i < g->local_names.count; ++i)
    if (eng_strcmp(static_cast<const char*>(g->local_names.items[i]), name) == 0) return true;
  return false;
}

int eng_book_name_check(const char* name) {
  if (!name || !*name) return ZK_ERR_GENERAL;
  if (name[0] == '/' || name[0] == '\\' || name[1] == ':') return ZK_ERR_GENERAL;  // absolute or a drive
  if (ends_with(name, kLocal) || eng_strstr(name, "://")) return ZK_ERR_GENERAL;
  const char* component = name;
  for (const char* p = name;; ++p) {
    if (static_cast<uint8_t>(*p) < 0x20 && *p != 0) return ZK_ERR_GENERAL;
    if (*p == '/' || *p == '\\' || *p == ':' || *p == 0) {
      if (p - component == 2 && component[0] == '.' && component[1] == '.') return ZK_ERR_GENERAL;
      if (*p == 0) break;
      component = p + 1;
    }
  }
  return ZK_OK;
}

int eng_name_has_cdi(const char* name, uint32_t* out) {
  if (out) *out = 0;
  if (!name || !out) return ZK_ERR_GENERAL;
  *out = find_suffix(name, kCdi) ? 1 : 0;
  return ZK_OK;
}

int eng_name_strip_cdi(const char* name, char* buffer) {
  if (buffer) buffer[0] = 0;
  if (!name || !buffer) return ZK_ERR_GENERAL;
  const char* cdi = find_suffix(name, kCdi);
  if (!cdi) return ZK_OK;
  uint32_t n = static_cast<uint32_t>(cdi - name);
  eng_memcpy(buffer, name, n);
  buffer[n] = 0;
  // A part number cut off with the suffix is put back.
  if (const char* div = eng_strstr(cdi, kDiv)) {
    const char* end = div + sizeof kDiv - 1;
    while (*end >= '0' && *end <= '9') ++end;
    uint32_t m = static_cast<uint32_t>(end - div);
    eng_memcpy(buffer + n, div, m);
    buffer[n + m] = 0;
  }
  return ZK_OK;
}

int eng_name_has_div(const char* name, uint32_t* out) {
  if (out) *out = 0;
  if (!name || !out) return ZK_ERR_GENERAL;
  *out = find_suffix(name, kDiv) ? 1 : 0;
  return ZK_OK;
}

int eng_name_split_div(const char* name, char* base, uint16_t* out_part) {
  if (base) base[0] = 0;
  if (out_part) *out_part = 0;
  if (!name || !base || !out_part) return ZK_ERR_GENERAL;
  const char* div = find_suffix(name, kDiv);
  if (!div) return ZK_OK;
  uint32_t n = static_cast<uint32_t>(div - name);
  eng_memcpy(base, name, n);
  base[n] = 0;
  *out_part = static_cast<uint16_t>(eng_atoi(div + sizeof kDiv - 1));
  return ZK_OK;
}

int eng_name_make_div(ZkEngineContext* ctx, const char* base, uint16_t part, char** out) {
  if (out) *out = nullptr;
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !base || !out) return ZK_ERR_GENERAL;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%s%d", kDiv, part);
  uint64_t n = eng_strlen(base), m = eng_strlen(suffix);
  auto* s = static_cast<char*>(pool_alloc(g, n + m + 1));
  if (!s) return ZK_ERR_NO_MEMORY;
  eng_memcpy(s, base, static_cast<uint32_t>(n));
  eng_memcpy(s + n, suffix, static_cast<uint32_t>(m) + 1);
  *out = s;
  return ZK_OK;
}

int eng_name_is_mig(const char* name, uint32_t* out) {
  if (out) *out = 0;
  if (!name || !out || eng_strlen(name) < 4) return ZK_ERR_GENERAL;
  *out = ends_with(name, ".mig") ? 1 : 0;
  return ZK_OK;
}
