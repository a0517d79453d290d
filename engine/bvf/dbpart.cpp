// Opening a database-backed book: its work directory, the two side files
// ("original_size_file_list.csv" and "rotation.tbl") and "kjroot.db".
// The rotation tables belong to the document, so two open books keep
// their own.
#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"

namespace {

constexpr int32_t kGeneral = ZK_ERR_GENERAL;
constexpr uint32_t kTableSize = 65536;

struct Span {
  uint16_t first, last;
  uint8_t value;
};

constexpr Span kClassSpans[] = {
    {0x0000, 0x00A6, 1}, {0x00A8, 0x00A8, 1}, {0x00AA, 0x00AD, 1}, {0x00AF, 0x00B5, 1},
    {0x00B7, 0x00BB, 1}, {0x00BF, 0x02E4, 1}, {0x02EC, 0x10FF, 1}, {0x1200, 0x1400, 1},
    {0x1680, 0x17FF, 1}, {0x1900, 0x2015, 1}, {0x2017, 0x2017, 1}, {0x201A, 0x201B, 1},
    {0x201E, 0x201F, 1}, {0x2022, 0x202F, 1}, {0x2032, 0x203A, 1}, {0x203E, 0x2041, 1},
    {0x2043, 0x2043, 1}, {0x2045, 0x2046, 1}, {0x204A, 0x2050, 1}, {0x2052, 0x2064, 1},
    {0x206A, 0x20DC, 1}, {0x20E1, 0x20E1, 1}, {0x20E5, 0x20FF, 1}, {0x2118, 0x2118, 1},
    {0x2132, 0x2132, 1}, {0x2140, 0x2144, 1}, {0x214B, 0x214B, 1}, {0x214E, 0x214E, 1},
    {0x2190, 0x22FF, 1}, {0x2308, 0x230B, 1}, {0x2320, 0x2321, 1}, {0x232C, 0x237C, 1},
    {0x239B, 0x23B3, 1}, {0x23B7, 0x23B9, 1}, {0x23D0, 0x23D0, 1}, {0x23DC, 0x23E1, 1},
    {0x2500, 0x259F, 1}, {0x261A, 0x261F, 1}, {0x2768, 0x2775, 1}, {0x2794, 0x2B11, 1},
    {0x2B30, 0x2B4C, 1}, {0x2C00, 0x2E7F, 1}, {0x3008, 0x3011, 1}, {0x3014, 0x301F, 1},
    {0x3030, 0x3030, 1}, {0x30A0, 0x30A0, 1}, {0xA4D0, 0xA83F, 1}, {0xA880, 0xA95F, 1},
    {0xA980, 0xABFF, 1}, {0xD800, 0xDFFF, 1}, {0xFB00, 0xFE0F, 1}, {0xFE20, 0xFE2F, 1},
    {0xFE49, 0xFE4F, 1}, {0xFE58, 0xFE5E, 1}, {0xFE63, 0xFE66, 1}, {0xFE70, 0xFF00, 1},
    {0xFF08, 0xFF09, 1}, {0xFF0D, 0xFF0D, 1}, {0xFF1A, 0xFF1E, 1}, {0xFF3B, 0xFF3B, 1},
    {0xFF3D, 0xFF3D, 1}, {0xFF3F, 0xFF3F, 1}, {0xFF5B, 0xFF5D, 1}, {0xFF5F, 0xFFDF, 1},
    {0xFFE3, 0xFFE3, 1}, {0xFFE8, 0xFFEF, 1}, {0xFFF9, 0xFFFB, 1}, {0xFFFE, 0xFFFF, 1},
    {0x30FC, 0x30FC, 9}, {0xFF5E, 0xFF5E, 9}, {0x3041, 0x3041, 16}, {0x3043, 0x3043, 16},
    {0x3045, 0x3045, 16}, {0x3047, 0x3047, 16}, {0x3049, 0x3049, 16}, {0x3063, 0x3063, 16},
    {0x3083, 0x3083, 16}, {0x3085, 0x3085, 16}, {0x3087, 0x3087, 16}, {0x308E, 0x308E, 16},
    {0x30A1, 0x30A1, 16}, {0x30A3, 0x30A3, 16}, {0x30A5, 0x30A5, 16}, {0x30A7, 0x30A7, 16},
    {0x30A9, 0x30A9, 16}, {0x30C3, 0x30C3, 16}, {0x30E3, 0x30E3, 16}, {0x30E5, 0x30E5, 16},
    {0x30E7, 0x30E7, 16}, {0x30EE, 0x30EE, 16}, {0x30F5, 0x30F6, 16}, {0x3001, 0x3001, 48},
    {0x3002, 0x3002, 48}, {0xFF0C, 0xFF0C, 48}, {0xFF0E, 0xFF0E, 48}, {0x2018, 0x2018, 80},
    {0x201C, 0x201C, 80}, {0x2019, 0x2019, 148}, {0x201D, 0x201D, 148},
};
constexpr Span kFlagSpans[] = {
    {0x0028, 0x0029, 1}, {0x002D, 0x002D, 1}, {0x003C, 0x003E, 1}, {0x005B, 0x005B, 1},
    {0x005D, 0x005D, 1}, {0x007B, 0x007B, 1}, {0x007D, 0x007E, 1}, {0x00AB, 0x00AB, 1},
    {0x00BB, 0x00BB, 1}, {0x2010, 0x2010, 1}, {0x2013, 0x2014, 1}, {0x2025, 0x2026, 1},
    {0x2194, 0x2194, 1}, {0x21C4, 0x21C4, 1}, {0x21D2, 0x21D2, 1}, {0x21D4, 0x21D4, 1},
    {0x2208, 0x2209, 1}, {0x220B, 0x220B, 1}, {0x2211, 0x2212, 1}, {0x2229, 0x222A, 1},
    {0x222C, 0x222C, 1}, {0x2243, 0x2243, 1}, {0x2245, 0x2245, 1}, {0x2248, 0x2248, 1},
    {0x2252, 0x2252, 1}, {0x2260, 0x2262, 1}, {0x2266, 0x2267, 1}, {0x226A, 0x226B, 1},
    {0x2276, 0x2277, 1}, {0x2282, 0x2287, 1}, {0x228A, 0x228B, 1}, {0x22DA, 0x22DB, 1},
    {0x3008, 0x3011, 1}, {0x3014, 0x3019, 1}, {0x301C, 0x301D, 1}, {0x301F, 0x301F, 1},
    {0x30A0, 0x30A0, 1}, {0xFF0D, 0xFF0D, 1}, {0xFF1D, 0xFF1D, 1}, {0xFF5F, 0xFF60, 1},
    {0xFF70, 0xFF70, 1}, {0x30FC, 0x30FC, 9}, {0xFF5E, 0xFF5E, 9}, {0x3041, 0x3041, 16},
    {0x3043, 0x3043, 16}, {0x3045, 0x3045, 16}, {0x3047, 0x3047, 16}, {0x3049, 0x3049, 16},
    {0x3063, 0x3063, 16}, {0x3083, 0x3083, 16}, {0x3085, 0x3085, 16}, {0x3087, 0x3087, 16},
    {0x308E, 0x308E, 16}, {0x30A1, 0x30A1, 16}, {0x30A3, 0x30A3, 16}, {0x30A5, 0x30A5, 16},
    {0x30A7, 0x30A7, 16}, {0x30A9, 0x30A9, 16}, {0x30C3, 0x30C3, 16}, {0x30E3, 0x30E3, 16},
    {0x30E5, 0x30E5, 16}, {0x30E7, 0x30E7, 16}, {0x30EE, 0x30EE, 16}, {0x30F5, 0x30F6, 16},
    {0x3001, 0x3001, 48}, {0x3002, 0x3002, 48}, {0xFF0C, 0xFF0C, 48}, {0xFF0E, 0xFF0E, 48},
    {0x2018, 0x2018, 80}, {0x201C, 0x201C, 80}, {0x2019, 0x2019, 148}, {0x201D, 0x201D, 148},
};

template <size_t N>
void fill(uint8_t* table, const Span (&spans)[N]) {
  bvf_memset(table, 0, kTableSize);
  for (const Span& s : spans)
    for (uint32_t c = s.first; c <= s.last; ++c) table[c] = s.value;
}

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

void bvf_rotation_class_default(uint8_t* table) { fill(table, kClassSpans); }
void bvf_rotation_flags_default(uint8_t* table) { fill(table, kFlagSpans); }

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
