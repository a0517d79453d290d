// Opening a database-backed book: its work directory, the two side files
// ("original_size_file_list.csv" and "rotation.tbl") and "kjroot.db".
// The rotation tables belong to the document, so two open books keep
// their own.
#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"

namespace {

constexpr int32_t kGeneral = ZK_ERR_GENERAL;
constexpr uint32_t kTableSize = 65536;

void out_of_memory(ZkEngineContext* ctx) {
  if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
}

char* copy_span(ZkEngineContext* ctx, const uint8_t* from, uint32_t n) {
  auto* out = static_cast<char*>(bvf_malloc(n + 1, ctx));
  if (!out) return nullptr;
  bvf_memcpy(out, from, n);
  out[n] = 0;
  return out;
}

}  // namespace


int32_t bvf_member_read(ZkEngineContext* ctx, uint32_t container, const char* member, uint8_t** out,
                        uint32_t* size) {
  if (!ctx || !member || !out) return kGeneral;
  *out = nullptr;
  if (size) *size = 0;
  int32_t n = eng_resource_size(ctx, container, member);
  if (n < 0) return ZK_OK;
  auto* buffer = static_cast<uint8_t*>(bvf_malloc(static_cast<uint32_t>(n) + 1, ctx));
  if (!buffer) {
    out_of_memory(ctx);
    return ZK_ERR_NO_MEMORY;
  }
  uint32_t at = 0;
  while (at < static_cast<uint32_t>(n)) {
    int32_t got = eng_resource_read(ctx, container, member, at, buffer + at, static_cast<uint32_t>(n) - at);
    if (got <= 0) {
      bvf_free(buffer, ctx);
      return got < 0 ? got : kGeneral;
    }
    at += static_cast<uint32_t>(got);
  }
  buffer[n] = 0;
  *out = buffer;
  if (size) *size = static_cast<uint32_t>(n);
  return ZK_OK;
}

int32_t bvf_sizelist_load(ZkEngineContext* ctx, DocumentRecord* document, const char* member) {
  if (!ctx || !document || !member) return kGeneral;
  DbDocumentState* state = bvf_db_state(ctx, document);
  if (!state) return kGeneral;
  uint8_t* text = nullptr;
  uint32_t size = 0;
  int32_t result = bvf_member_read(ctx, document->content_kind, member, &text, &size);
  if (result != ZK_OK) return result == ZK_ERR_NO_MEMORY ? kGeneral : result;
  if (!text) return ZK_OK;
  uint32_t at = 0;
  while (at < size && result == ZK_OK) {
    while (at < size && (text[at] == '\r' || text[at] == '\n')) ++at;
    uint32_t start = at;
    while (at < size && text[at] != '\r' && text[at] != '\n') ++at;
    if (at == start) break;
    uint32_t comma = start;
    while (comma < at && text[comma] != ',') ++comma;
    if (comma == at) continue;  // a line without a comma names nothing
    char* name = copy_span(ctx, text + start, comma - start);
    char* replacement = copy_span(ctx, text + comma + 1, at - comma - 1);
    if (!name || !replacement || eng_array_append(ctx, &state->size_names, name) != ZK_OK) {
      bvf_free_if(name, ctx);
      bvf_free_if(replacement, ctx);
      out_of_memory(ctx);
      result = kGeneral;
    } else if (eng_array_append(ctx, &state->size_replacements, replacement) != ZK_OK) {
      // Keep the two arrays of equal length.
      --state->size_names.count;
      bvf_free(name, ctx);
      bvf_free(replacement, ctx);
      out_of_memory(ctx);
      result = kGeneral;
    }
  }
  bvf_free(text, ctx);
  return result;
}

int32_t bvf_rotation_load(ZkEngineContext* ctx, DocumentRecord* document, const char* member) {
  if (!ctx || !document || !member) return kGeneral;
  DbDocumentState* state = bvf_db_state(ctx, document);
  if (!state) return kGeneral;
  if (!state->rotation_class) state->rotation_class = static_cast<uint8_t*>(bvf_malloc(kTableSize, ctx));
  if (!state->rotation_flags) state->rotation_flags = static_cast<uint8_t*>(bvf_malloc(kTableSize, ctx));
  if (!state->rotation_class || !state->rotation_flags) {
    out_of_memory(ctx);
    return kGeneral;
  }
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  if (bvf_member_read(ctx, document->content_kind, member, &bytes, &size) != ZK_OK) return kGeneral;
  bvf_rotation_class_default(state->rotation_class);
  bool flags_written = false;
  int32_t result = ZK_OK;
  if (bytes && size > 0) {
    uint32_t sections = bytes[0];
    uint64_t at = 1;
    for (uint32_t s = 0; s < sections && result == ZK_OK; ++s) {
      if (at + 4 > size) {
        result = kGeneral;  // a truncated member stops at its end
        break;
      }
      uint8_t type = bytes[at];
      uint8_t fill_byte = bytes[at + 1];
      uint32_t count = bytes[at + 2] | (static_cast<uint32_t>(bytes[at + 3]) << 8);
      at += 4;
      if (type > 1) {
        result = kGeneral;
        break;
      }
      uint8_t* table = type == 0 ? state->rotation_class : state->rotation_flags;
      if (type == 1) {
        bvf_memset(table, fill_byte, kTableSize);
        flags_written = true;
      }
      for (uint32_t e = 0; e < count; ++e, at += 3) {
        if (at + 3 > size) {
          result = kGeneral;
          break;
        }
        table[bytes[at] | (static_cast<uint32_t>(bytes[at + 1]) << 8)] = bytes[at + 2];
      }
    }
  }
  if (!flags_written) bvf_rotation_flags_default(state->rotation_flags);
  bvf_free_if(bytes, ctx);
  return result;
}

namespace {

int32_t dbpart_open(ZkEngineContext* ctx, DocumentRecord* document, int32_t mode) {
  DbDocumentState* state = bvf_db_state(ctx, document);
  if (!state) return kGeneral;
  if (!state->work_dir && document->path) {
    uint32_t n = eng_wcslen(document->path);
    uint32_t cut = n;
    for (uint32_t i = 0; i < n; ++i)
      if (document->path[i] == '/') cut = i;
    auto* dir = static_cast<uint16_t*>(bvf_malloc(2 * cut + 2, ctx));
    if (!dir) {
      out_of_memory(ctx);
      return kGeneral;
    }
    bvf_memcpy(dir, document->path, 2 * cut);
    dir[cut] = 0;
    state->work_dir = dir;
  }
  int32_t result = bvf_sizelist_load(ctx, document, "original_size_file_list.csv");
  if (result != ZK_OK) return result;
  result = bvf_rotation_load(ctx, document, "rotation.tbl");
  if (mode != 1 || result != ZK_OK) return result;
  ViewList* list = nullptr;
  result = bvf_viewlist_load(ctx, document, &list);
  if (result == ZK_ERR_NOT_FOUND) return ZK_OK;  // a book without a root database has no views
  if (result != ZK_OK) return result;
  if (!list) return ZK_OK;
  bvf_viewlist_free(ctx, state->view_list);
  state->view_list = list;
  int32_t flag = 0;
  result = bvf_db_part_is_type2(ctx, document, &flag);
  state->image_part = flag;
  // Redraws and bookmarks of an image book go to this layer.
  if (flag) document->kind = 1;
  return result;
}

}  // namespace

// A failed open leaves the document without any of this state.
int32_t bvf_dbpart_open(ZkEngineContext* ctx, DocumentRecord* document, int32_t mode) {
  if (!ctx || !document) return kGeneral;
  int32_t result = dbpart_open(ctx, document, mode);
  if (result != ZK_OK) bvf_db_state_free(ctx, document);
  return result;
}

int bvf_db_part_direction(ZkEngineContext* ctx, DocumentRecord* document, uint32_t* has_parts,
                          uint16_t* direction) {
  if (!document || !has_parts || !direction) return kGeneral;
  *has_parts = 0;
  *direction = 0;
  const DbDocumentState* state = document->db_state;
  if (!state || !state->view_list || state->view_list->view_count == 0) return ZK_OK;
  ViewRecord* first = nullptr;
  if (bvf_viewlist_first(ctx, state->view_list, &first) != ZK_OK) return kGeneral;
  *has_parts = 1;
  *direction = first->direction == 1 ? 1 : 2;
  return ZK_OK;
}
