// The document's bibliographic record: six lists of text pieces.
#include "engine/base/zkbase.h"
#include "engine/zkengine.h"

namespace {

void free_piece(ZkMemPool* pool, MetaPiece* p) {
  if (!p) return;
  if (p->text) eng_pool_free(pool, p->text);
  if (p->echar_name) eng_pool_free(pool, p->echar_name);
  eng_pool_free(pool, p);
}

}  // namespace

MetadataRecord* eng_meta_create(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  ZkMemPool* pool = &ctx->globals->pool;
  auto* r = static_cast<MetadataRecord*>(eng_pool_calloc(pool, 1, sizeof(MetadataRecord)));
  if (!r) return nullptr;
  for (uint32_t i = 0; i < kMetaListCount; ++i) {
    if (eng_ptrarray_init(ctx, &r->lists[i], 4, 4) != ZK_OK) {
      eng_meta_free(ctx, r);
      return nullptr;
    }
  }
  r->encoding = ENC_UTF8;
  return r;
}

int eng_meta_list_reset(ZkEngineContext* ctx, MetadataRecord* record, uint32_t list) {
  if (!ctx || !ctx->globals || !record || list >= kMetaListCount) return ZK_ERR_GENERAL;
  ZkPtrArray& a = record->lists[list];
  for (uint32_t i = 0; i < a.count; ++i) free_piece(&ctx->globals->pool, static_cast<MetaPiece*>(a.items[i]));
  a.count = 0;
  return ZK_OK;
}

void eng_meta_free(ZkEngineContext* ctx, MetadataRecord* record) {
  if (!ctx || !ctx->globals || !record) return;
  for (uint32_t i = 0; i < kMetaListCount; ++i) {
    eng_meta_list_reset(ctx, record, i);
    eng_ptrarray_free(ctx, &record->lists[i]);
  }
  eng_pool_free(&ctx->globals->pool, record);
}

int eng_meta_append(ZkEngineContext* ctx, MetadataRecord* record, uint32_t list, const char* echar_name,
                    uint32_t code, const uint8_t* text, uint32_t length, int32_t is_external,
                    int32_t keep_line_feeds) {
  if (!ctx || !ctx->globals || !record || list >= kMetaListCount || (!text && length > 0))
    return ZK_ERR_GENERAL;
  if (!keep_line_feeds && !is_external) {
    if (length > 0 && text[0] == '\n') {
      ++text;
      --length;
    }
    if (length == 0) return ZK_OK;
  }
  ZkMemPool* pool = &ctx->globals->pool;
  auto* p = static_cast<MetaPiece*>(eng_pool_calloc(pool, 1, sizeof(MetaPiece)));
  if (!p) return ZK_ERR_NO_MEMORY;
  p->text = static_cast<uint8_t*>(eng_pool_alloc(pool, length + 1));
  if (!p->text) {
    free_piece(pool, p);
    return ZK_ERR_NO_MEMORY;
  }
  for (uint32_t i = 0; i < length; ++i) p->text[i] = text[i] == '\t' ? ' ' : text[i];
  p->text[length] = 0;
  p->length = length;
  p->is_external = is_external ? 1 : 0;
  p->code = code;
  if (is_external && echar_name) {
    uint32_t n = eng_strlen(echar_name);
    p->echar_name = static_cast<char*>(eng_pool_alloc(pool, n + 1));
    if (!p->echar_name) {
      free_piece(pool, p);
      return ZK_ERR_NO_MEMORY;
    }
    eng_memcpy(p->echar_name, echar_name, n + 1);
  }
  if (eng_array_append(ctx, &record->lists[list], p) != ZK_OK) {
    free_piece(pool, p);
    return ZK_ERR_NO_MEMORY;
  }
  return ZK_OK;
}

int eng_meta_parse_init(MetadataParseState* state, MetadataRecord* record) {
  if (!state || !record) return ZK_ERR_GENERAL;
  *state = MetadataParseState{};
  state->record = record;
  return ZK_OK;
}

int eng_resource_read_whole(ZkEngineContext* ctx, uint32_t document_kind, const char* name, uint32_t limit,
                            uint8_t** out, uint32_t* out_length) {
  if (!ctx || !ctx->globals || !name || !out || !out_length) return ZK_ERR_GENERAL;
  *out = nullptr;
  *out_length = 0;
  int32_t size = eng_resource_size(ctx, document_kind, name);
  if (size < 0) return ZK_ERR_SHORT_READ;
  if (static_cast<uint64_t>(size) > limit) return ZK_ERR_DATA_PART;
  auto* bytes = static_cast<uint8_t*>(eng_pool_alloc(&ctx->globals->pool, static_cast<uint32_t>(size) + 1));
  if (!bytes) return ZK_ERR_NO_MEMORY;
  int32_t got = size > 0 ? eng_resource_read(ctx, document_kind, name, 0, bytes, static_cast<uint32_t>(size)) : 0;
  if (got != size) {
    eng_pool_free(&ctx->globals->pool, bytes);
    return ZK_ERR_SHORT_READ;
  }
  bytes[size] = 0;
  *out = bytes;
  *out_length = static_cast<uint32_t>(size);
  return ZK_OK;
}
