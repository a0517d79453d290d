// The BVF layer's only ways to memory, files and text: the context's pool,
// the host's file table and the engine's null-safe text functions.
#include <sys/sysinfo.h>

#include "engine/bvf/zkbvf.h"

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) { return ctx && ctx->globals ? &ctx->globals->pool : nullptr; }

}  // namespace

void* bvf_malloc(uint32_t size, ZkEngineContext* ctx) {
  ZkMemPool* pool = pool_of(ctx);
  return pool ? eng_pool_alloc(pool, size) : nullptr;
}

void* bvf_calloc(uint32_t count, uint32_t size, ZkEngineContext* ctx) {
  ZkMemPool* pool = pool_of(ctx);
  return pool ? eng_pool_calloc(pool, count, size) : nullptr;
}

void bvf_free(void* block, ZkEngineContext* ctx) {
  ZkMemPool* pool = pool_of(ctx);
  if (block && pool) eng_pool_free(pool, block);
}

void* bvf_realloc(void* block, uint32_t size, ZkEngineContext* ctx) {
  ZkMemPool* pool = pool_of(ctx);
  return pool ? eng_pool_realloc(pool, block, size) : nullptr;
}

void bvf_free_if(void* block, ZkEngineContext* ctx) {
  if (block) bvf_free(block, ctx);
}

BvfFile bvf_fopen(const uint16_t* path, const uint16_t* mode) { return eng_fopen16(path, mode); }

int32_t bvf_fclose(BvfFile file) { return file > 0 && xsw_file_close(file) == 0 ? 0 : -1; }

int32_t bvf_fgetc(BvfFile file) { return file > 0 ? xsw_file_getc(file) : -1; }

int32_t bvf_fseek(BvfFile file, int32_t offset, int32_t whence) {
  return file > 0 && xsw_file_seek(file, offset, whence) == 0 ? 0 : -1;
}

int32_t bvf_ftell(BvfFile file) { return file > 0 ? xsw_file_tell(file) : -1; }

int32_t bvf_fread(void* buffer, int32_t size, int32_t count, BvfFile file) {
  if (!buffer || file <= 0 || size <= 0 || count <= 0) return 0;
  int32_t n = xsw_file_read(buffer, size, count, file);
  return n > 0 ? n : 0;
}

void* bvf_memcpy(void* dst, const void* src, uint32_t n) { return eng_memcpy(dst, src, n); }
void* bvf_memset(void* p, int byte, uint32_t n) { return eng_memset(p, byte, n); }
int bvf_memcmp(const void* a, const void* b, uint32_t n) { return eng_memcmp(a, b, n); }
int bvf_atoi(const char* text) { return eng_atoi(text); }
uint32_t bvf_strlen(const char* text) { return eng_strlen(text); }
char* bvf_strcpy(char* dst, const char* src) { return eng_strcpy(dst, src); }
char* bvf_strncpy(char* dst, const char* src, uint32_t n) { return eng_strncpy(dst, src, n); }
char* bvf_strcat(char* dst, const char* src) { return eng_strcat(dst, src); }
int bvf_strcmp(const char* a, const char* b) { return eng_strcmp(a, b); }
int bvf_strncmp(const char* a, const char* b, uint32_t n) { return eng_strncmp(a, b, n); }
int bvf_stricmp(const char* a, const char* b) { return eng_strcasecmp(a, b); }
char* bvf_strchr(const char* text, int c) { return eng_strchr(text, c); }
char* bvf_strrchr(const char* text, int c) { return eng_strrchr(text, c); }
char* bvf_strstr(const char* text, const char* part) { return eng_strstr(text, part); }
char* bvf_strdup(ZkEngineContext* ctx, const char* text) { return eng_strdup(ctx, text); }
int bvf_tolower(int c) { return eng_fold_byte(c); }
int bvf_isdigit(int c) { return eng_digit_or_zero(c); }

uint32_t bvf_free_memory() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  uint64_t bytes = static_cast<uint64_t>(info.freeram) * (info.mem_unit ? info.mem_unit : 1);
  // Saturated, so that a large machine never reads as nearly empty.
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

int32_t bvf_trace(const char*, ...) { return 0; }

int32_t bvf_zero() { return 0; }
