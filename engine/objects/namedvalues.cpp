// Polygon areas, lists of named values and the user-data entry writer.
#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// Tests points against polygons, keeps lists of named values and writes user-data entries. The
// polygon test handles the outline first and then counts crossings, sharing one edge formula.
// Lists and entries live in the engine pool and are allocated, initialised and freed in separate
// calls. A list owns its entries, and an entry owns its name. The entry writer either measures or
// writes, depending on whether it gets a file.
bool between(int64_t v, int64_t a, int64_t b) { return a <= b ? a <= v && v <= b : b <= v && v <= a; }

// The edge's x at y in 8-bit fixed point, as the boundary and the ray test share it.
int64_t edge_x(int64_t xi, int64_t yi, int64_t xp, int64_t yp, int64_t y) {
  // The factor 256 stands above and below the line, so the quotient is a whole number cut toward
  // zero: from (0,0) to (3,10) at y 5 it gives 1. yp must differ from yi; the callers sort out
  // horizontal edges beforehand.
  return xi + (y - yi) * (xp - xi) * 256 / ((yp - yi) * 256);
}

}  // namespace

// Returns 1 for a point inside or on the outline, else 0. Vertices are x, y pairs, and the last
// one joins the first. For the square (0,0) to (10,10) and the point (5,5) the doubled ray is at
// 11. It meets the sides at 0 and 20, of which only 0 lies left of the doubled x of 10, so one
// crossing means inside.
int obj_polygon_contains(const ObjPolygon* polygon, int32_t x, int32_t y) {
  if (!polygon || !polygon->count || !polygon->vertices) return 0;
  const int16_t* v = polygon->vertices;
  int32_t n = polygon->count;
  // The outline is settled first because the crossing count alone would put points on different
  // edges on different sides.
  for (int32_t i = n - 1; i >= 0; --i) {
    int32_t p = i ? i - 1 : n - 1;
    int64_t xi = v[2 * i], yi = v[2 * i + 1], xp = v[2 * p], yp = v[2 * p + 1];
    if ((x == xi && y == yi) || (x == xp && y == yp)) return 1;
    // Vertical and horizontal edges are compared directly; a horizontal one would make edge_x
    // divide by zero.
    if (xi == xp) {
      if (x == xi && between(y, yi, yp)) return 1;
    } else if (yi == yp) {
      if (y == yi && between(x, xi, xp)) return 1;
    } else if (between(y, yi, yp) && edge_x(xi, yi, xp, yp, y) == x) {
      return 1;
    }
  }
  // Even-odd rule on doubled coordinates: the ray at 2y + 1 never meets a vertex.
  int64_t ray = 2 * int64_t{y} + 1;
  int32_t crossings = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t j = (i + 1) % n;
    int64_t yi = 2 * int64_t{v[2 * i + 1]}, yj = 2 * int64_t{v[2 * j + 1]};
    // Two equal ends satisfy neither test, so horizontal edges never reach the division.
    bool spans = yi < yj ? ray >= yi && ray < yj : ray > yj && ray < yi;
    if (!spans) continue;
    int64_t cx = edge_x(2 * int64_t{v[2 * i]}, yi, 2 * int64_t{v[2 * j]}, yj, ray);
    if (cx < 2 * int64_t{x}) ++crossings;
  }
  return crossings & 1;
}

// An absent or empty polygon gives four zeros, and each output pointer may be null.
void obj_polygon_bounds(const ObjPolygon* polygon, int32_t* min_x, int32_t* min_y, int32_t* max_x, int32_t* max_y) {
  int32_t b[4] = {0, 0, 0, 0};
  if (polygon && polygon->count && polygon->vertices) {
    b[0] = b[1] = b[2] = b[3] = -1;
    for (uint32_t i = 0; i < polygon->count; ++i) {
      // k is 0 for x and 1 for y; the lower bounds are in b[0] and b[1], the upper ones in b[2]
      // and b[3].
      for (int k = 0; k < 2; ++k) {
        int32_t c = polygon->vertices[2 * i + k];
        if (b[k] == -1 || c < b[k]) b[k] = c;
        if (b[k + 2] == -1 || c > b[k + 2]) b[k + 2] = c;
      }
    }
  }
  if (min_x) *min_x = b[0];
  if (min_y) *min_y = b[1];
  if (max_x) *max_x = b[2];
  if (max_y) *max_y = b[3];
}

// Zeroed memory only; obj_named_entry_init still has to set up the children array.
NamedValueEntry* obj_named_entry_alloc(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* e = static_cast<NamedValueEntry*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(NamedValueEntry)));
  if (!e) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return e;
}

int obj_named_entry_init(ZkEngineContext* ctx, NamedValueEntry* entry) {
  if (!entry) return ZK_ERR_GENERAL;
  entry->name = nullptr;
  entry->value64 = 0;
  entry->value32 = 0;
  return eng_ptrarray_init(ctx, &entry->children, 1, 1) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// Frees the name, the array of children and the entry, so the name must be a block of the same
// pool.
int obj_named_entry_free(ZkEngineContext* ctx, NamedValueEntry* entry) {
  if (!entry) return ZK_OK;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  eng_pool_free(&ctx->globals->pool, entry->name);
  eng_ptrarray_free(ctx, &entry->children);
  eng_pool_free(&ctx->globals->pool, entry);
  return ZK_OK;
}

NamedValueList* obj_named_list_alloc(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* l = static_cast<NamedValueList*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(NamedValueList)));
  if (!l) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return l;
}

// The size also serves as a 16-bit argument of the array, hence the upper limit of 0xFFFF. Bit
// 0x02 decides the direction in obj_named_list_merge.
int obj_named_list_init(ZkEngineContext* ctx, NamedValueList* list, uint32_t size, int32_t flag1, int32_t flag2) {
  if (!list || size == 0 || size > 0xFFFF) return ZK_ERR_GENERAL;
  list->flags = static_cast<uint8_t>((flag1 ? 0x01 : 0) | (flag2 ? 0x02 : 0));
  return eng_ptrarray_init(ctx, &list->entries, size, static_cast<uint16_t>(size)) == ZK_OK ? ZK_OK
                                                                                            : ZK_ERR_GENERAL;
}

int obj_named_list_free(ZkEngineContext* ctx, NamedValueList* list) {
  if (!list) return ZK_OK;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  // Entries go from the back, and the count drops after each one. If freeing fails, the list still
  // names just the entries that are left.
  while (list->entries.count) {
    auto* e = static_cast<NamedValueEntry*>(list->entries.items[list->entries.count - 1]);
    if (obj_named_entry_free(ctx, e) != ZK_OK) return ZK_ERR_GENERAL;
    --list->entries.count;
  }
  eng_ptrarray_free(ctx, &list->entries);
  eng_pool_free(&ctx->globals->pool, list);
  return ZK_OK;
}

// Finds the first entry whose name has exactly this length and content, so a prefix does not
// match. Length 0 means that name is terminated and gets measured. *out_index stays unchanged when
// nothing is found.
int obj_named_list_find(const NamedValueList* list, const char* name, uint32_t length, uint32_t* out_index) {
  if (!list || !name) return ZK_ERR_GENERAL;
  if (length == 0) length = eng_strlen(name);
  for (uint32_t i = 0; i < list->entries.count; ++i) {
    auto* e = static_cast<const NamedValueEntry*>(list->entries.items[i]);
    if (e && e->name && eng_strlen(e->name) == length && eng_memcmp(e->name, name, length) == 0) {
      if (out_index) *out_index = i;
      return ZK_OK;
    }
  }
  return ZK_ERR_GENERAL;
}

int obj_named_list_merge(ZkEngineContext*, NamedValueList* a, NamedValueList* b) {
  // Exactly one of the two lists must carry bit 0x02. That one is the source, whatever the order
  // of the arguments.
  if (!a || !b || ((a->flags ^ b->flags) & 0x02) == 0) return ZK_ERR_GENERAL;
  const NamedValueList* from = (a->flags & 0x02) ? a : b;
  NamedValueList* to = from == a ? b : a;
  // Only value32 of names present in both lists is copied; no entry is added or removed.
  for (uint32_t i = 0; i < from->entries.count; ++i) {
    auto* e = static_cast<const NamedValueEntry*>(from->entries.items[i]);
    uint32_t k = 0;
    if (e && e->name && obj_named_list_find(to, e->name, 0, &k) == ZK_OK)
      static_cast<NamedValueEntry*>(to->entries.items[k])->value32 = e->value32;
  }
  return ZK_OK;
}

// Returns the entry's size in bytes, and 0 on failure. Without a file it only measures, so a
// caller can learn the size before writing.
uint32_t obj_user_entry_write(ZkEngineContext* ctx, XswFile file, const BookmarkEntry* entry) {
  if (!entry) return 0;
  DocumentRecord* d = eng_current_document(ctx);
  // Without a page id, and unless the current document is of kind 2, title and date go out as
  // empty strings.
  bool named = entry->page_id != 0 || (d && d->kind == 2);
  // The title goes out as UTF-8; it holds at most 64 units, so 256 bytes hold it.
  uint8_t title[256];
  uint32_t units = 0;
  while (units < 64 && entry->name[units]) ++units;
  uint32_t title_len = named ? eng_utf16_to_utf8(entry->name, units, title, sizeof title) : 0;
  uint32_t label_len = entry->comment ? eng_strlen(entry->comment) : 0;
  // The size reserves two bytes for a string's length, which cannot express more than 0xFFFF.
  if (label_len > 0xFFFF) label_len = 0xFFFF;
  uint32_t date_len = 0;
  if (named)
    while (date_len < sizeof entry->time_stamp - 1 && entry->time_stamp[date_len]) ++date_len;
  // Must stay in step with the writes below. A title of 5 bytes, a comment of 10 and a date of 8
  // give 2 + 5 + 15 + 12 + 2 + 8 = 44.
  uint32_t size = 2 + title_len + 15 + (entry->comment ? 2 + label_len : 0) + 2 + date_len;
  if (!file) return size;
  bool ok = doc_udt_write_string(file, title, title_len) == ZK_OK && doc_udt_write_page_tag(file, entry->page_id) == ZK_OK &&
            doc_udt_write_u8(file, entry->comment ? 3 : 1) == ZK_OK && doc_udt_write_u32(file, entry->position) == ZK_OK &&
            (!entry->comment || doc_udt_write_string(file, reinterpret_cast<const uint8_t*>(entry->comment), label_len) == ZK_OK) &&
            doc_udt_write_u16(file, entry->values[0]) == ZK_OK && doc_udt_write_u16(file, entry->values[1]) == ZK_OK &&
            doc_udt_write_string(file, reinterpret_cast<const uint8_t*>(entry->time_stamp), date_len) == ZK_OK;
  // The chain stops at the first failed write; fields written before it are not taken back here.
  return ok ? size : 0;
}
