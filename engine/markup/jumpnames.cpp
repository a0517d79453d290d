// The names of a book's jump targets as the views show them.
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

int32_t convert(ZkEngineContext* ctx, DocumentRecord* document, const char* name, uint16_t** out) {
  if (!ctx || !ctx->globals || !document || !name || !out) return ZK_ERR_GENERAL;
  const auto* bytes = reinterpret_cast<const uint8_t*>(name);
  const uint64_t length = std::strlen(name);
  if (length >= 0x7FFFFFFF / 2) return ZK_ERR_GENERAL;
  // A UTF-8 name never takes more 16-bit units than bytes.
  const uint32_t capacity = static_cast<uint32_t>(length) + 1;
  auto* text = static_cast<uint16_t*>(eng_record_alloc(ctx, capacity * sizeof(uint16_t)));
  if (!text) return ZK_ERR_NO_MEMORY;
  text[0] = 0;
  if (length) eng_utf8_to_utf16(bytes, static_cast<uint32_t>(length), text, capacity);
  *out = text;
  return ZK_OK;
}

}  // namespace

int32_t doc_jump_name_convert(ZkEngineContext* ctx, DocumentRecord* document, const char* name, uint16_t** out) {
  return convert(ctx, document, name, out);
}

// Database-backed books keep their names in UTF-8 as well.
int32_t doc_jump_name_convert_db(ZkEngineContext* ctx, DocumentRecord* document, const char* name, uint16_t** out) {
  return convert(ctx, document, name, out);
}
