// Shared resource references: found by content in the document's list,
// reference counted, sized through the content layer and decoded through
// the host; the cache levels decide which decoded bitmaps are dropped.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"

namespace {

constexpr int16_t kMissingSide = 64;
constexpr uint8_t kPrefixKind = 255;

// Null when there is no context or no globals; lay_imageref_alloc tests for this before it
// allocates.
ZkMemPool* pool_of(ZkEngineContext* ctx) { return ctx && ctx->globals ? &ctx->globals->pool : nullptr; }

void out_of_memory(ZkEngineContext* ctx) {
  if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
}

// A list search reports failure through this word, because its null result alone cannot tell "not
// found" from "could not compare".
int32_t* list_status(ZkEngineContext* ctx) { return ctx && ctx->globals ? &ctx->globals->list_error : nullptr; }

// To be asked right after a search that returned null: with the status at 0 the entry is simply
// absent and may be made, otherwise the caller has to give up, or it could append a duplicate.
bool list_failed(ZkEngineContext* ctx) {
  int32_t* s = list_status(ctx);
  return s && *s != 0;
}

// Starts a comparison: clears the status word; false (and -255 stored) for a null record.
bool compare_begin(ZkEngineContext* ctx, const void* key, const void* entry) {
  int32_t* s = list_status(ctx);
  if (s) *s = 0;
  if (key && entry) return true;
  if (s) *s = ZK_ERR_GENERAL;
  return false;
}

int sign64(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Ratios compared by cross product, in 64 bits so that large members do not wrap.
int ratio_compare(const ZkRatio& key, const ZkRatio& entry) {
  // Ratios need not be reduced to be equal: 100/200 against 1/2 gives 100 * 2 - 1 * 200 = 0.
  return sign64(int64_t(key.num) * entry.den - int64_t(entry.num) * key.den);
}

bool ratio_one(const ZkRatio& r) { return r.num == r.den; }

// A missing name sorts before a present one, and two missing names are equal, so strcmp never sees
// a null.
int name_compare(const char* a, const char* b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  return std::strcmp(a, b);
}

// A bitmap whose key is -1 has been handed out but not filled yet; it does not count as loaded, so
// the two level-based evictions pass it over.
bool loaded(const ResourceRef* r) { return r->data && r->data->key != -1 && r->data->pixels; }

bool pending(const BlendBuffer* b) { return b && b->key == -1; }

// Shared pixels belong to someone else, so just the pointer is dropped. The flag is cleared with
// it, otherwise the next bitmap stored here would be taken for shared and not be freed.
void free_bitmap(ZkEngineContext* ctx, ResourceRef* r) {
  if (r->data && !r->shared_pixels) obj_pixbuf_free(ctx, r->data);
  r->data = nullptr;
  r->shared_pixels = 0;
}

bool writing_horizontal(const DocumentRecord* d) { return d && d->style && (d->style->direction & 0x01); }

// Adding half the divisor rounds positive values to the nearest: 75 / 2 becomes (75 + 1) / 2 = 38.
// A zero divisor gives 0 instead of trapping.
int64_t round_div(int64_t num, int64_t den) { return den ? (num + den / 2) / den : 0; }

int16_t side16(int64_t v) { return eng_saturate16(v < 1 ? 1 : v); }

// A name is a glyph reference only in its full form; anything else keeps
// the kind asked for.
uint8_t effective_kind(const char* name, uint8_t kind) {
  LayGlyphName g;
  return lay_glyph_name_parse(name, &g) ? 1 : kind;
}

// Builds a reference that owns a pool copy of its name, with a count of 0 and no place in a list
// yet; the caller appends and retains it. On failure whatever was already allocated is given back.
// Note the parameter order: key_b comes before key_a, unlike in key_of, and as both are int32_t
// the compiler will not notice a swap.
ResourceRef* make_ref(ZkEngineContext* ctx, const char* name, uint8_t kind, const ZkRatio* ra, const ZkRatio* rb,
                      uint8_t flags, int32_t key_b, int32_t key_a) {
  ResourceRef* r = lay_imageref_alloc(ctx);
  if (!r) return nullptr;
  char* copy = eng_strdup(ctx, name);
  if (!copy) {
    eng_pool_free(pool_of(ctx), r);
    out_of_memory(ctx);
    return nullptr;
  }
  if (lay_imageref_init(ctx, r, copy, kind, ra, rb, flags, key_b) != ZK_OK) {
    eng_pool_free(pool_of(ctx), copy);
    eng_pool_free(pool_of(ctx), r);
    return nullptr;
  }
  // Set after lay_imageref_init, which resets the whole record and takes no key_a.
  r->key_a = key_a;
  return r;
}

// For references that did not make it into the list. The last argument of 1 tells
// lay_resource_free to leave the base alone, since a reference at this stage has not retained its
// base yet.
void drop_new(ZkEngineContext* ctx, ResourceRef* r) {
  if (!r) return;
  r->refcount = 0;
  lay_resource_free(ctx, r, 1);
}

ResourceRef* search(ZkEngineContext* ctx, ZkList* list, const ResourceRef* key, ZkListCompare compare) {
  ZkListNode* n = eng_list_find(ctx, list, key, compare);
  return n ? static_cast<ResourceRef*>(n->data) : nullptr;
}

// A search key on the stack that borrows the caller's name; it must not go through
// lay_resource_free, which would free that name.
ResourceRef key_of(const char* name, uint8_t kind, ZkRatio a, ZkRatio b, uint8_t flags, int32_t key_a,
                   int32_t key_b) {
  ResourceRef key{};
  key.name = const_cast<char*>(name);
  key.kind = kind;
  key.ratio_a = a;
  key.ratio_b = b;
  key.flags = flags;
  key.key_a = key_a;
  key.key_b = key_b;
  return key;
}

int append(ZkEngineContext* ctx, ZkList* list, ResourceRef* r);

// A new base goes into the list, which holds it once; false (and the base
// freed) when it cannot.
bool keep_new_base(ZkEngineContext* ctx, ZkList* list, ResourceRef* base, bool made) {
  // A base that was found is already in the list and held by it, so it gets no second hold here.
  if (!made) return true;
  if (append(ctx, list, base) != ZK_OK) {
    drop_new(ctx, base);
    return false;
  }
  // This count belongs to the list. A base that every user has released therefore stays at 1 and
  // remains in the list with its size and bitmap, ready for the next request. The caller's own
  // hold is added separately.
  lay_resource_retain(base);
  return true;
}

// Finds the base of natural size, or makes one and appends it (not yet
// retained by the list's caller). made = 1 when it is new.
ResourceRef* find_base(ZkEngineContext* ctx, ZkList* list, const char* name, uint8_t kind, uint8_t flags,
                       int32_t key_a, int32_t key_b, bool* made, bool* failed) {
  *made = false;
  *failed = false;
  // Ratios of 1/1 mark the base; derived references of the same name differ from it in at least
  // one ratio.
  ResourceRef key = key_of(name, kind, ZkRatio{1, 1}, ZkRatio{1, 1}, flags, key_a, key_b);
  ResourceRef* base = search(ctx, list, &key, lay_imageref_equal);
  if (list_failed(ctx)) {
    *failed = true;
    return nullptr;
  }
  // A found base is returned without being retained; the callers add their hold once nothing more
  // can fail.
  if (base) return base;
  base = make_ref(ctx, name, kind, nullptr, nullptr, flags, key_b, key_a);
  if (!base) *failed = true;
  *made = base != nullptr;
  return base;
}

int append(ZkEngineContext* ctx, ZkList* list, ResourceRef* r) {
  if (eng_list_append(ctx, list, r) == ZK_OK) return ZK_OK;
  out_of_memory(ctx);
  return ZK_ERR_NO_MEMORY;
}

// Makes a scaled reference that points to its base. It ends with a count of 1, which is the
// caller's, and with one more hold on the base, which lay_resource_free gives back when the
// derived reference goes. Unlike a base it gets no hold for the list, so it disappears with its
// last user.
ResourceRef* make_derived(ZkEngineContext* ctx, ZkList* list, ResourceRef* base, const char* name, uint8_t kind,
                          const ZkRatio& ra, const ZkRatio& rb, uint8_t flags, int32_t key_a, int32_t key_b) {
  ResourceRef* d = make_ref(ctx, name, kind, &ra, &rb, flags, key_b, key_a);
  if (!d) return nullptr;
  d->base = base;
  d->status = base->status;
  d->info_a = base->info_a;
  d->info_b = base->info_b;
  d->opaque = base->opaque;
  // The base is retained after the append has succeeded, so the failure path has no count to undo.
  if (append(ctx, list, d) != ZK_OK) {
    d->base = nullptr;
    drop_new(ctx, d);
    return nullptr;
  }
  lay_resource_retain(base);
  lay_resource_retain(d);
  return d;
}

DocumentRecord* document_of(ZkEngineContext* ctx) { return eng_current_document(ctx); }

// Serves two requests: with bitmap given it fetches the glyph's picture and leaves w and h alone,
// so these may be null; without it, it asks for the size.
int glyph_lookup(ZkEngineContext* ctx, ResourceRef* r, int16_t* w, int16_t* h, BlendBuffer** bitmap) {
  LayGlyphName g;
  if (!lay_glyph_name_parse(r->name, &g)) return ZK_ERR_GENERAL;
  DocumentRecord* d = document_of(ctx);
  const int horizontal = writing_horizontal(d) ? 1 : 0;
  // Size from the name when given, else the requested one (the stored height).
  const int32_t size = g.size >= 0 ? g.size : r->height;
  // The special source name stands for the document's own glyph source, which replaces it before
  // the book functions are called; other names are passed on as written.
  const bool book = std::strcmp(g.source, kZkEcharSet) == 0;
  const char* source = book ? (d ? d->echar_source : "") : g.source;
  if (bitmap) {
    *bitmap = book ? doc_glyph_bitmap_book(ctx, source, size, g.code, horizontal)
                   : doc_glyph_bitmap_named(ctx, source, size, g.code, horizontal);
    return *bitmap ? ZK_OK : ZK_ERR_GENERAL;
  }
  int found = book ? doc_glyph_size_book(ctx, source, size, g.code, w, h, horizontal)
                   : doc_glyph_size_named(ctx, source, size, g.code, w, h, horizontal);
  return found ? ZK_OK : ZK_ERR_GENERAL;
}

// Reads exactly count bytes from the start of a resource. The read results -23 and -1 become
// ZK_ERR_IMAGE_MISSING, which lay_resource_size answers with a placeholder size; other negative
// results pass through, and a short read is ZK_ERR_DATA_PART.
int read_head(ZkEngineContext* ctx, const char* name, uint8_t* buffer, uint32_t count) {
  if (eng_book_name_check(name) != ZK_OK) return ZK_ERR_GENERAL;
  DocumentRecord* d = document_of(ctx);
  int32_t got = eng_resource_read(ctx, d ? d->book_file : 0, name, 0, buffer, count);
  if (got < 0) return got == -23 || got == -1 ? ZK_ERR_IMAGE_MISSING : got;
  return got == static_cast<int32_t>(count) ? ZK_OK : ZK_ERR_DATA_PART;
}

// The half-scale case: a derived reference shown at exactly twice its
// base keeps the base's pixels and lets the drawing double them.
bool half_scale(ZkEngineContext* ctx, const ResourceRef* r) {
  if (r->flags == 1 || !r->base) return false;
  // Both ratios must be exactly 2, reduced or not: a 64 x 64 base shown at 128 x 128 has 128/64
  // twice, and 128 == 2 * 64. The product is taken in 64 bits so a large denominator cannot wrap.
  if (r->ratio_a.num != 2 * int64_t(r->ratio_a.den) || r->ratio_b.num != 2 * int64_t(r->ratio_b.den)) return false;
  SectionItem* item = eng_current_item(ctx);
  auto* flow = item ? static_cast<ZkFlowRecord*>(item->flow) : nullptr;
  if (!flow) return false;
  // The first flag admits any reference drawn in the flow, the second just the flow's own image.
  // Without a current item or flow the reference is scaled in the ordinary way.
  if (flow->header.kind_flags & 0x08) return true;
  return (flow->header.kind_flags & 0x01) && flow->image_ref == r;
}

// Turns a decoded bitmap into the one r shows and stores it in r->data. decoded_is_base says that
// the bitmap belongs to the base: it is then copied even at natural size and is not freed here, as
// two references owning one bitmap would free it twice.
BlendBuffer* scale_into(ZkEngineContext* ctx, ResourceRef* r, BlendBuffer* decoded, bool decoded_is_base) {
  if (ratio_one(r->ratio_a) && ratio_one(r->ratio_b) && !(decoded_is_base && decoded != r->data)) {
    if (decoded != r->data) {
      free_bitmap(ctx, r);
      r->data = decoded;
    }
    return decoded;
  }
  // An unfilled bitmap has no picture to scale yet, so r keeps what it has, which may be null; a
  // later load tries again.
  if (pending(decoded)) return r->data;
  BlendBuffer* copy = nullptr;
  if (half_scale(ctx, r)) {
    // The copy keeps the base's size and is marked half, which leaves the doubling to the drawing.
    copy = lay_bitmap_scaled(ctx, decoded, decoded->width, decoded->height, 0);
    if (copy) copy->half = 1;
  } else if (ratio_one(r->ratio_a) && ratio_one(r->ratio_b)) {
    // The base keeps its own bitmap.
    copy = lay_bitmap_scaled(ctx, decoded, decoded->width, decoded->height, 0);
  } else {
    const bool horizontal = writing_horizontal(document_of(ctx));
    const ZkRatio& wr = horizontal ? r->ratio_a : r->ratio_b;
    const ZkRatio& hr = horizontal ? r->ratio_b : r->ratio_a;
    const int64_t w = round_div(int64_t(decoded->width) * wr.num, wr.den);
    const int64_t h = round_div(int64_t(decoded->height) * hr.num, hr.den);
    // A side that rounds to 0 is raised to 1, because lay_bitmap_scaled refuses an empty size.
    // Flag value 1 asks for averaging instead of picking single pixels.
    copy = lay_bitmap_scaled(ctx, decoded, w < 1 ? 1 : w, h < 1 ? 1 : h, r->flags == 1);
  }
  // A bitmap that belongs to neither the base nor r is a temporary one and goes now, whether or
  // not the copy was made.
  if (!decoded_is_base && decoded != r->data) obj_pixbuf_free(ctx, decoded);
  if (!copy) return nullptr;
  // Must follow the copying: decoded may be r's present bitmap, which this frees. If the copy
  // failed, r has been left with its old bitmap.
  free_bitmap(ctx, r);
  r->data = copy;
  return copy;
}

// Decodes through the base's host decoding; the bitmap (possibly still
// pending) or null.
BlendBuffer* host_decode(ZkEngineContext* ctx, ResourceRef* target, int16_t w, int16_t h) {
  // Zero means that no maximum has been recorded; one recorded earlier stands, even if this
  // request is for another size.
  if (!target->max_width) target->max_width = static_cast<uint16_t>(w);
  if (!target->max_height) target->max_height = static_cast<uint16_t>(h);
  return eng_image_request(ctx, target, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
}

}  // namespace

// Anything that is not a hexadecimal digit yields 0 just like '0', so callers must test the
// character first, as lay_glyph_name_parse does.
int lay_hex_digit(int ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return 0;
}

int lay_stub_zero(const void*, int32_t* out) {
  if (out) *out = 0;
  return ZK_OK;
}

// Splits "source#code" or "source#code#variant#size", all numbers hexadecimal. "abc#8140" gives
// code 0x8140 with variant and size -1; "abc#8140#01#0018" gives variant 1 and size 24. Returns 1
// for a full match and 0 otherwise. The output is written after the last check, so a failed parse
// leaves it untouched.
int lay_glyph_name_parse(const char* name, LayGlyphName* out) {
  if (!name || !out) return 0;
  const char* hash = std::strchr(name, '#');
  // The source part must not be empty and must leave room for its terminator in out->source.
  if (!hash || hash == name || static_cast<size_t>(hash - name) >= sizeof out->source) return 0;
  // Fields of at most 4, 2 and 4 hexadecimal digits.
  uint32_t fields[3] = {0, 0, 0};
  const int limits[3] = {4, 2, 4};
  int count = 0;
  const char* p = hash;
  while (*p == '#' && count < 3) {
    ++p;
    int digits = 0;
    uint32_t v = 0;
    while (std::isxdigit(static_cast<unsigned char>(*p))) {
      // A digit too many rejects the whole name; it is not cut off, so an ordinary file name that
      // contains '#' is not taken for a glyph by accident.
      if (++digits > limits[count]) return 0;
      v = v * 16 + static_cast<uint32_t>(lay_hex_digit(*p));
      ++p;
    }
    if (digits == 0) return 0;
    fields[count++] = v;
  }
  // Refuses leftover text, which includes a fourth '#', and the two-field form, which could not
  // say whether the second number is a variant or a size.
  if (*p != '\0' || count == 2) return 0;
  std::memcpy(out->source, name, static_cast<size_t>(hash - name));
  out->source[hash - name] = '\0';
  out->code = fields[0];
  out->variant = count == 3 ? static_cast<int32_t>(fields[1]) : -1;
  out->size = count == 3 ? static_cast<int32_t>(fields[2]) : -1;
  return 1;
}

// The record is not usable until lay_imageref_init has given its fields their values.
ResourceRef* lay_imageref_alloc(ZkEngineContext* ctx) {
  ZkMemPool* pool = pool_of(ctx);
  if (!pool) return nullptr;
  auto* r = static_cast<ResourceRef*>(eng_pool_alloc(pool, sizeof(ResourceRef)));
  if (!r) out_of_memory(ctx);
  return r;
}

// Stores the name pointer without copying it. lay_resource_free later returns that pointer to the
// pool, so it has to be a pool string that nobody else frees. On failure the record is untouched
// and the name stays with the caller.
int lay_imageref_init(ZkEngineContext*, ResourceRef* r, const char* name, uint8_t kind, const ZkRatio* ra,
                      const ZkRatio* rb, uint8_t flags, int32_t key_b) {
  if (!r || !name) return ZK_ERR_GENERAL;
  // A zero numerator would mean an empty image and a zero denominator no ratio at all; both are
  // refused here so that later scaling need not expect them.
  if ((ra && (int64_t(ra->num) * ra->den == 0)) || (rb && (int64_t(rb->num) * rb->den == 0)))
    return ZK_ERR_GENERAL;
  *r = ResourceRef{};
  r->name = const_cast<char*>(name);
  r->kind = effective_kind(name, kind);
  r->ratio_a = ra ? *ra : ZkRatio{1, 1};
  r->ratio_b = rb ? *rb : ZkRatio{1, 1};
  r->key_b = key_b;
  r->flags = flags;
  r->opaque = 1;
  return ZK_OK;
}

// Identity by name, both ratios, flags and both keys; 0 means the same reference. Kind and stored
// size take no part, so an entry can be matched before its size is known.
int lay_imageref_equal(ZkEngineContext* ctx, const void* k, const void* e) {
  if (!compare_begin(ctx, k, e)) return 1;
  auto* key = static_cast<const ResourceRef*>(k);
  auto* entry = static_cast<const ResourceRef*>(e);
  if (int c = name_compare(key->name, entry->name)) return c;
  if (int c = ratio_compare(key->ratio_b, entry->ratio_b)) return c;
  if (key->flags != entry->flags) return key->flags < entry->flags ? -1 : 1;
  if (key->key_a != entry->key_a) return key->key_a < entry->key_a ? -1 : 1;
  if (key->key_b != entry->key_b) return key->key_b < entry->key_b ? -1 : 1;
  return ratio_compare(key->ratio_a, entry->ratio_a);
}

// Matches by shown size. This comparison has a side effect: an entry whose size is still unknown
// has it looked up and stored, which may read the image's header. Names and flags are compared
// first, so entries of other images do not cost a read.
int lay_imageref_equal_size(ZkEngineContext* ctx, const void* k, const void* e) {
  if (!compare_begin(ctx, k, e)) return 1;
  auto* key = const_cast<ResourceRef*>(static_cast<const ResourceRef*>(k));
  auto* entry = const_cast<ResourceRef*>(static_cast<const ResourceRef*>(e));
  if (int c = name_compare(key->name, entry->name)) return c;
  if (key->flags != entry->flags) return key->flags < entry->flags ? -1 : 1;
  uint32_t ks = 0, es = 0;
  if (lay_resource_size(ctx, nullptr, key, &ks) != ZK_OK || lay_resource_size(ctx, nullptr, entry, &es) != ZK_OK) {
    // Without the status a failed lookup would pass for a plain mismatch, and the caller would go
    // on to create a reference.
    if (int32_t* s = list_status(ctx)) *s = ZK_ERR_GENERAL;
    return 1;
  }
  // Packed sizes hold the width in the low 16 bits and the height in the high 16.
  if ((ks & 0xFFFF) != (es & 0xFFFF)) return (ks & 0xFFFF) < (es & 0xFFFF) ? -1 : 1;
  if (key->key_b != entry->key_b) return key->key_b < entry->key_b ? -1 : 1;
  if (key->key_a != entry->key_a) return key->key_a < entry->key_a ? -1 : 1;
  if ((ks >> 16) != (es >> 16)) return (ks >> 16) < (es >> 16) ? -1 : 1;
  return 0;
}

// Like the comparison by size, but takes width and height as they stand and reads no image. An
// entry whose size has not been looked up has width 0 and does not match a key with a real width.
int lay_imageref_equal_stored(ZkEngineContext* ctx, const void* k, const void* e) {
  if (!compare_begin(ctx, k, e)) return 1;
  auto* key = static_cast<const ResourceRef*>(k);
  auto* entry = static_cast<const ResourceRef*>(e);
  if (int c = name_compare(key->name, entry->name)) return c;
  if (key->flags != entry->flags) return key->flags < entry->flags ? -1 : 1;
  if (key->width != entry->width) return key->width < entry->width ? -1 : 1;
  if (key->key_b != entry->key_b) return key->key_b < entry->key_b ? -1 : 1;
  if (key->key_a != entry->key_a) return key->key_a < entry->key_a ? -1 : 1;
  if (key->height != entry->height) return key->height < entry->height ? -1 : 1;
  return 0;
}

namespace {

int prefix_compare(ZkEngineContext* ctx, const void* k, const void* e) {
  if (!compare_begin(ctx, k, e)) return 1;
  auto* key = static_cast<const ResourceRef*>(k);
  auto* entry = static_cast<const ResourceRef*>(e);
  if (!key->name || !entry->name) return 1;
  // The key's name is the prefix: "img/" finds "img/a.png". A mismatch is always 1, so this gives
  // no sort order and suits a linear search only.
  return std::strncmp(entry->name, key->name, std::strlen(key->name)) == 0 ? 0 : 1;
}

}  // namespace

// Returns a reference shown at the given size, retained for the caller, who gives it back with
// lay_resource_release. It tries an entry of that shown size first, then the base, and derives a
// scaled reference if the base's natural size differs. Both sides 0 ask for the base itself; a
// single 0 is refused.
ResourceRef* lay_imageref_create(ZkEngineContext* ctx, ZkList* list, const char* name, uint8_t kind, int16_t width,
                                 int16_t height, int32_t key_a, uint8_t flags, int32_t key_b) {
  if (!ctx || !list || !name || (width == 0) != (height == 0)) return nullptr;
  kind = effective_kind(name, kind);
  // No size asked: the base, its natural size looked up when first needed.
  if (width == 0) {
    bool made = false, failed = false;
    ResourceRef* base = find_base(ctx, list, name, kind, flags, key_a, key_b, &made, &failed);
    if (!base || !keep_new_base(ctx, list, base, made)) return nullptr;
    // A new base now stands at 2, one hold for the list and one for the caller; a found one has
    // gained 1.
    lay_resource_retain(base);
    return base;
  }
  ResourceRef key = key_of(name, kind, ZkRatio{1, 1}, ZkRatio{1, 1}, flags, key_a, key_b);
  key.width = width;
  key.height = height;
  if (ResourceRef* found = search(ctx, list, &key, lay_imageref_equal_size)) {
    lay_resource_retain(found);
    return found;
  }
  if (list_failed(ctx)) return nullptr;

  bool made = false, failed = false;
  ResourceRef* base = find_base(ctx, list, name, kind, flags, key_a, key_b, &made, &failed);
  if (!base) return nullptr;
  uint32_t natural = 0;
  // No natural size can be looked up for these kinds, so the first size asked for becomes the
  // natural one and the base itself is returned below. Later requests for other sizes are scaled
  // against it.
  if (made && lay_kind_is_sizeless(kind)) {
    base->width = width;
    base->height = height;
    natural = lay_pack_size(width, height);
  } else {
    // A glyph base is asked at the requested size.
    if (made && kind == 1) base->height = height;
    // The height set above is what glyph_lookup falls back on when the name carries no size. On
    // success the glyph's real width and height replace it.
    int rs = lay_resource_size(ctx, nullptr, base, &natural);
    if (made && kind == 1 && rs != ZK_OK) base->height = 0;
    if (rs != ZK_OK) natural = 0;
  }
  const int32_t nw = int16_t(natural & 0xFFFF), nh = int16_t(natural >> 16);
  // The natural sides become the denominators of the ratios and must not be 0. A new base is not
  // in the list yet and can be dropped directly; a found one stays.
  if (nw == 0 || nh == 0) {
    if (made) drop_new(ctx, base);
    return nullptr;
  }
  const bool same = nw == width && nh == height;
  // The base enters the list before anything is derived from it. If deriving then fails, the base
  // simply remains there, held by the list.
  if (!keep_new_base(ctx, list, base, made)) return nullptr;
  if (same) {
    lay_resource_retain(base);
    return base;
  }
  // A 200 x 100 image asked for at 100 x 50 gets the ratios 100/200 and 50/100, left unreduced
  // since ratio_compare does not mind.
  ResourceRef* d = make_derived(ctx, list, base, name, kind, ZkRatio{width, nw}, ZkRatio{height, nh}, flags, key_a,
                                key_b);
  if (!d) return nullptr;
  // The size asked for is stored as it is, not worked out again from the ratio, so the comparisons
  // by size find it exactly.
  d->width = width;
  d->height = height;
  return d;
}

// Like lay_imageref_create, but the caller gives ratios instead of a size; a null ratio means 1/1.
// The search needs no sizes, so a repeated request is answered without looking at the image.
ResourceRef* lay_imageref_create_scaled(ZkEngineContext* ctx, ZkList* list, const char* name, uint8_t kind,
                                        const ZkRatio* ra, const ZkRatio* rb, int32_t key_a, uint8_t flags,
                                        int32_t key_b) {
  if (!ctx || !list || !name) return nullptr;
  if ((ra && (ra->num == 0 || ra->den == 0)) || (rb && (rb->num == 0 || rb->den == 0))) return nullptr;
  kind = effective_kind(name, kind);
  const ZkRatio a = ra ? *ra : ZkRatio{1, 1};
  const ZkRatio b = rb ? *rb : ZkRatio{1, 1};
  ResourceRef key = key_of(name, kind, a, b, flags, key_a, key_b);
  if (ResourceRef* found = search(ctx, list, &key, lay_imageref_equal)) {
    lay_resource_retain(found);
    return found;
  }
  if (list_failed(ctx)) return nullptr;
  bool made = false, failed = false;
  ResourceRef* base = find_base(ctx, list, name, kind, flags, key_a, key_b, &made, &failed);
  if (!base) return nullptr;
  if (base->kind != 1 && !lay_kind_is_sizeless(base->kind)) {
    uint32_t natural = 0;
    // The result is not checked: on failure the base's width stays 0, meaning unknown, and the
    // derived size is left at 0 as well.
    lay_resource_size(ctx, nullptr, base, &natural);
  }
  if (!keep_new_base(ctx, list, base, made)) return nullptr;
  if (ratio_one(a) && ratio_one(b)) {
    lay_resource_retain(base);
    return base;
  }
  ResourceRef* d = make_derived(ctx, list, base, name, kind, a, b, flags, key_a, key_b);
  if (!d) return nullptr;
  // A base 75 wide at 1/2 becomes 38. side16 raises the result to at least 1.
  d->width = side16(round_div(int64_t(base->width) * a.num, a.den));
  d->height = side16(round_div(int64_t(b.num) * base->height, b.den));
  // Undoes side16's minimum for an unknown side: 0 has to remain 0, or lay_resource_size would
  // take the 1 for a known width.
  if (base->width == 0) d->width = 0;
  if (base->height == 0) d->height = 0;
  return d;
}

// For callers that already know the size: no image is read and no base is made, so the reference
// decodes for itself. It starts with the caller's hold alone and leaves the list when that is
// released.
ResourceRef* lay_imageref_create_sized(ZkEngineContext* ctx, ZkList* list, const char* name, uint8_t kind,
                                       uint32_t size, uint32_t natural_size, uint8_t info_a, uint8_t info_b,
                                       int32_t key_a, uint8_t flags, const ZkRatio* ra, const ZkRatio* rb,
                                       int32_t key_b, int search_first, int32_t* out_new) {
  if (!ctx || !list || !name) return nullptr;
  if (out_new) *out_new = 0;
  kind = effective_kind(name, kind);
  const int16_t w = int16_t(size & 0xFFFF), h = int16_t(size >> 16);
  const int16_t nw = int16_t(natural_size & 0xFFFF), nh = int16_t(natural_size >> 16);
  if (search_first) {
    ResourceRef key{};
    key.name = const_cast<char*>(name);
    key.kind = kind;
    key.flags = flags;
    key.key_a = key_a;
    key.key_b = key_b;
    key.width = w;
    key.height = h;
    if (ResourceRef* found = search(ctx, list, &key, lay_imageref_equal_stored)) {
      lay_resource_retain(found);
      // The flag is 1 when an entry of the list was reused and 0 when a record was made or the
      // call failed.
      if (out_new) *out_new = 1;
      return found;
    }
    if (list_failed(ctx)) return nullptr;
  }
  ResourceRef* r = make_ref(ctx, name, kind, ra, rb, flags, key_b, key_a);
  if (!r) return nullptr;
  r->width = w;
  r->height = h;
  r->info_a = info_a;
  r->info_b = info_b;
  // The same rule as for a looked-up PNG, where an info_b of 0 means opaque.
  r->opaque = info_b ? 0 : 1;
  (void)nw;
  (void)nh;
  if (append(ctx, list, r) != ZK_OK) {
    drop_new(ctx, r);
    return nullptr;
  }
  lay_resource_retain(r);
  return r;
}

// With fit_mode 1 the size first goes through lay_doc_fit_size; other modes use it unchanged. The
// reference goes into the document's own list, with keys and flags 0, and is retained for the
// caller.
int lay_imageref_create_fitted(ZkEngineContext* ctx, DocumentRecord* d, const char* name, uint8_t kind,
                               uint32_t size, int fit_mode, ResourceRef** out) {
  if (!ctx || !d || !name || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (fit_mode == 1) {
    const int32_t in[2] = {int16_t(size & 0xFFFF), int16_t(size >> 16)};
    int32_t fitted[2] = {0, 0};
    if (lay_doc_fit_size(d, in, 0, fitted) != ZK_OK) return ZK_ERR_GENERAL;
    size = lay_pack_size(fitted[0], fitted[1]);
  }
  *out = lay_imageref_create(ctx, &d->resources, name, kind, int16_t(size & 0xFFFF), int16_t(size >> 16), 0, 0, 0);
  return *out ? ZK_OK : ZK_ERR_GENERAL;
}

// Finding nothing is a success with a null result. A found reference is not retained, so it must
// not be released by the caller unless retained first.
int lay_imageref_find_prefix(ZkEngineContext* ctx, ZkList* list, const char* name, ResourceRef** out) {
  if (!ctx || !list || !name || !out) return ZK_ERR_GENERAL;
  ResourceRef key{};
  key.name = const_cast<char*>(name);
  key.kind = kPrefixKind;
  *out = search(ctx, list, &key, prefix_compare);
  return list_failed(ctx) ? ZK_ERR_GENERAL : ZK_OK;
}

int lay_resource_retain(ResourceRef* r) {
  if (r) ++r->refcount;
  return ZK_OK;
}

// Gives back one hold and frees the record at 0, but leaves its list node alone; references that
// are in a list go through lay_resource_release. A count that is already 0 is refused and not
// taken below zero.
int lay_resource_unref(ZkEngineContext* ctx, ResourceRef* r, int32_t* out_freed) {
  if (out_freed) *out_freed = 0;
  if (!r || r->refcount <= 0) return ZK_ERR_GENERAL;
  if (--r->refcount > 0) return ZK_OK;
  if (out_freed) *out_freed = 1;
  return lay_resource_free(ctx, r, 0);
}

int lay_resource_release(ZkEngineContext* ctx, ZkList* list, ResourceRef* r) {
  if (!ctx || !list || !r) return ZK_ERR_GENERAL;
  // Found without the abort poll: a release asked to stop would otherwise
  // free the reference and leave its node in the list.
  ZkListNode* node = nullptr;
  // The list is walked just when this release is the last one, since otherwise the node stays.
  for (ZkListNode* n = r->refcount == 1 ? list->head : nullptr; n && !node; n = n->next)
    if (n->data == r) node = n;
  int32_t freed = 0;
  int result = lay_resource_unref(ctx, r, &freed);
  // Without this the list would keep a node pointing to a freed record, and the next search would
  // read it.
  if (freed && node) {
    eng_list_unlink(list, node);
    eng_list_node_free(ctx, node);
  }
  return result;
}

// Frees the bitmap, the name and the record, and gives back the hold on the base, which may free
// the base in turn. With keep set, the count is not checked and the base is left alone, as
// drop_new needs.
int lay_resource_free(ZkEngineContext* ctx, ResourceRef* r, int keep) {
  if (!ctx || !r) return ZK_ERR_GENERAL;
  if (!keep && r->refcount > 0) return ZK_ERR_GENERAL;
  int result = lay_resource_detach(ctx, r);
  eng_pool_free(pool_of(ctx), r->name);
  r->name = nullptr;
  if (!keep && r->base) {
    DocumentRecord* d = document_of(ctx);
    ResourceRef* base = r->base;
    r->base = nullptr;
    if (d) {
      // The base is released through the current document's list, so the document that owns the
      // reference must be the current one.
      int rb = lay_resource_release(ctx, &d->resources, base);
      if (result == ZK_OK) result = rb;
    }
  }
  eng_pool_free(pool_of(ctx), r);
  return result;
}

// Drops the decoded bitmap but keeps the record, its size and its place in the list;
// lay_resource_load can decode it again later.
int lay_resource_detach(ZkEngineContext* ctx, ResourceRef* r) {
  if (!ctx || !r) return ZK_ERR_GENERAL;
  r->user_data = nullptr;
  if (r->data) {
    r->kept = 0;
    free_bitmap(ctx, r);
  }
  return ZK_OK;
}

int lay_resource_unload(ZkEngineContext* ctx, ResourceRef* r) {
  if (!ctx || !r) return ZK_ERR_GENERAL;
  DocumentRecord* d = document_of(ctx);
  void* decoder = d ? d->image_decoder : nullptr;
  if (r->job) {
    // Cancelling needs the job record, so it has to come before the job is freed.
    if (r->kept == 1) xsw_image_decode_cancel(decoder, static_cast<XswDecodeInfo*>(r->job));
    xsw_image_decode_job_free(decoder, static_cast<XswDecodeInfo*>(r->job));
    r->job = nullptr;
  }
  // A bitmap the cancelled job never filled stays marked unfilled (-1), so
  // that nothing shows its empty pixels as a picture.
  r->kept = 0;
  // This buffer belongs to the C heap, unlike the name and the record, which come from the pool.
  std::free(r->pixels);
  r->pixels = nullptr;
  r->data_size = 0;
  r->job_word = 0;
  return ZK_OK;
}

// Natural size, packed, and remembered in the record: a width other than 0 counts as known and is
// returned without reading anything. Kinds without a size succeed with 0.
int lay_resource_size(ZkEngineContext* ctx, void*, ResourceRef* r, uint32_t* out) {
  if (!ctx || !r || !out) return ZK_ERR_GENERAL;
  if (r->width != 0) {
    *out = lay_pack_size(r->width, r->height);
    return ZK_OK;
  }
  *out = 0;
  if (lay_kind_is_sizeless(r->kind)) return ZK_OK;
  int32_t w = 0, h = 0;
  int result = ZK_OK;
  switch (r->kind) {
    case 0: {
      uint8_t depth = 0, type = 0;
      result = eng_book_name_check(r->name) == ZK_OK ? obj_png_size(ctx, r->name, &w, &h, &depth, &type)
                                                       : ZK_ERR_IMAGE_MISSING;
      if (result == ZK_OK) {
        r->info_a = depth;
        r->info_b = type;
        r->opaque = type == 0 ? 1 : 0;
      }
      break;
    }
    case 1: {
      int16_t gw = 0, gh = 0;
      // A glyph that cannot be found is an error here and gets no placeholder, unlike a missing
      // image file.
      if (glyph_lookup(ctx, r, &gw, &gh, nullptr) != ZK_OK) return ZK_ERR_GENERAL;
      w = gw;
      h = gh;
      break;
    }
    case 2: {
      uint8_t transparent = 0;
      result = eng_book_name_check(r->name) == ZK_OK ? obj_jpeg_size(ctx, r->name, &w, &h, &transparent)
                                                       : ZK_ERR_IMAGE_MISSING;
      if (result == ZK_OK) r->opaque = transparent ? 0 : 1;
      break;
    }
    case 4: {
      uint8_t head[23];
      result = read_head(ctx, r->name, head, sizeof head);
      if (result == ZK_OK) lay_header23_size(head, sizeof head, &w, &h);
      break;
    }
    default:
      return ZK_ERR_GENERAL;
  }
  // A missing image still takes up 64 x 64, so layout can go on. The status set here makes
  // lay_resource_load return null at once, so it is not asked for again.
  if (result == ZK_ERR_IMAGE_MISSING) {
    r->status = ZK_ERR_DECODE;
    w = h = kMissingSide;
    result = ZK_OK;
  }
  if (result != ZK_OK) return result;
  r->width = eng_saturate16(w);
  r->height = eng_saturate16(h);
  *out = lay_pack_size(r->width, r->height);
  return ZK_OK;
}

// Both sides are stored high byte first: 0x01 0x40 at bytes 17 and 18 is a width of 320. Bytes 21
// and 22 hold the height.
int lay_header23_size(const uint8_t* p, uint64_t size, int32_t* out_w, int32_t* out_h) {
  if (!p || size < 23 || !out_w || !out_h) return ZK_ERR_DATA_PART;
  *out_w = p[17] << 8 | p[18];
  *out_h = p[21] << 8 | p[22];
  return ZK_OK;
}

// Returns the bitmap to draw, which may still be unfilled, or null. It uses, in this order, the
// reference's own bitmap, a direct decoding at the shown size, the base's bitmap scaled, and
// finally a fresh decoding. An unfilled bitmap does not end the search, so the host is asked again
// on the next call.
BlendBuffer* lay_resource_load(ZkEngineContext* ctx, ResourceRef* r, void*) {
  DocumentRecord* d = document_of(ctx);
  if (!r || !d || (d->display_mode == 2 && d->display_mode_aux == 1) || d->loading_suspended == 1) return nullptr;
  if (r->data && !pending(r->data)) return r->data;
  if (r->status == ZK_ERR_DECODE || lay_kind_is_sizeless(r->kind)) return nullptr;
  ResourceRef* base = r->base;
  // With nothing decoded for the base, a scaled PNG or JPEG is decoded for itself and the base
  // stays without a bitmap. Once the base has one, scaling that is used instead.
  const bool direct = (r->kind == 0 || r->kind == 2) && base && !base->data;
  if (direct) {
    // Decoded straight at the shown size; the host is told it is scaled.
    if (!base->max_width) base->max_width = static_cast<uint16_t>(base->width);
    if (!base->max_height) base->max_height = static_cast<uint16_t>(base->height);
    BlendBuffer* b = host_decode(ctx, r, r->width, r->height);
    if (!b && r->status == ZK_ERR_DECODE) return nullptr;
    return b;
  }
  if (base && base->data && !pending(base->data)) return scale_into(ctx, r, base->data, true);
  ResourceRef* target = base ? base : r;
  BlendBuffer* decoded = nullptr;
  switch (target->kind) {
    case 0:
    case 2:
      decoded = host_decode(ctx, target, target->width, target->height);
      if (!decoded) {
        // The derived reference takes over the base's failure, so its next load stops at the
        // status check above.
        if (target->status == ZK_ERR_DECODE) r->status = ZK_ERR_DECODE;
        return nullptr;
      }
      break;
    case 1:
      if (glyph_lookup(ctx, target, nullptr, nullptr, &decoded) != ZK_OK) {
        target->status = r->status = ZK_ERR_DECODE;
        return nullptr;
      }
      // The glyph is stored with the base, where other sizes of it can use it too. That makes the
      // base its owner, which is why scale_into is told so at the end.
      if (target != r) {
        free_bitmap(ctx, target);
        target->data = decoded;
      }
      break;
    case 4:
      free_bitmap(ctx, r);
      r->status = ZK_ERR_DECODE;
      return nullptr;
    default:
      return nullptr;
  }
  if (target == r) {
    // Stored before scaling, so that scale_into sees the reference's own bitmap and frees it once
    // the scaled copy exists.
    if (decoded != r->data) {
      free_bitmap(ctx, r);
      r->data = decoded;
    }
    return scale_into(ctx, r, decoded, false);
  }
  return scale_into(ctx, r, decoded, true);
}

// The base gets the same level, so that it is not dropped as stale while a reference derived from
// it is in use.
void lay_resource_mark(ResourceRef* r, int16_t level) {
  if (!r) return;
  r->level = level;
  if (r->base) r->base->level = level;
}

// One step of ageing. Level 3 and above fall to 1 together with their base. Below that a reference
// loses one level and its base is put one lower still: 2 becomes 1 with the base at 0, then 0 with
// the base at -1. Levels of 0 and below are left as they are.
int lay_resource_age(ZkList* list) {
  if (!list) return ZK_ERR_GENERAL;
  for (ZkListNode* n = list->head; n; n = n->next) {
    auto* r = static_cast<ResourceRef*>(n->data);
    if (!r || r->level <= 0) continue;
    if (r->level >= 3) {
      lay_resource_mark(r, 1);
    } else {
      const int16_t l = r->level;
      r->level = static_cast<int16_t>(l - 1);
      if (r->base) r->base->level = static_cast<int16_t>(l - 2);
    }
  }
  return ZK_OK;
}

// Drops just the lowest level found among loaded bitmaps, and nothing if that is not below the
// given level. With levels 0, 1 and 2 and a limit of 2, the first call drops the 0s, the second
// the 1s, and the third nothing. out tells whether memory was freed, so a caller can repeat the
// call step by step.
int lay_resource_min_level(ZkEngineContext* ctx, ZkList* list, int32_t level, uint32_t* out) {
  if (!ctx || !list || !out || level > 3) return ZK_ERR_GENERAL;
  *out = 0;
  // Starting at the highest limit allowed means that a list with nothing loaded ends at the test
  // below.
  int32_t minimum = 3;
  for (ZkListNode* n = list->head; n; n = n->next) {
    auto* r = static_cast<ResourceRef*>(n->data);
    if (r && loaded(r) && r->level < minimum) minimum = r->level;
  }
  if (minimum >= level) return ZK_OK;
  for (ZkListNode* n = list->head; n; n = n->next) {
    auto* r = static_cast<ResourceRef*>(n->data);
    if (!r || !loaded(r) || r->level > minimum) continue;
    if (lay_resource_detach(ctx, r) != ZK_OK) return ZK_ERR_GENERAL;
    *out = 1;
  }
  return ZK_OK;
}

// Drops all loaded bitmaps up to and including the level in one pass, whereas
// lay_resource_min_level takes one level at a time and stops short of its limit.
int lay_resource_evict_upto(ZkEngineContext* ctx, ZkList* list, int32_t level, uint32_t* out) {
  if (!ctx || !list || !out || level > 3) return ZK_ERR_GENERAL;
  *out = 0;
  for (ZkListNode* n = list->head; n; n = n->next) {
    auto* r = static_cast<ResourceRef*>(n->data);
    if (!r || !loaded(r) || r->level > level) continue;
    if (lay_resource_detach(ctx, r) != ZK_OK) return ZK_ERR_GENERAL;
    *out = 1;
  }
  return ZK_OK;
}

int lay_resource_levels_reset(ZkEngineContext* ctx, SectionItem* item, ZkList* list, void* arg) {
  if (!ctx || !item || !list) return ZK_ERR_GENERAL;
  for (ZkListNode* n = list->head; n; n = n->next) {
    auto* r = static_cast<ResourceRef*>(n->data);
    if (r && r->level >= 3) lay_resource_mark(r, 1);
  }
  // Runs between the two passes on purpose: the old marks are lowered before it and the levels are
  // read after it, so what it marks is spared by the second pass.
  if (lay_item_content_mark(ctx, item, arg) != ZK_OK) return ZK_ERR_GENERAL;
  for (ZkListNode* n = list->head; n; n = n->next) {
    auto* r = static_cast<ResourceRef*>(n->data);
    // Unfilled bitmaps and those with kept set stay, whatever their level.
    if (r && r->level < 1 && r->data && !pending(r->data) && !r->kept && lay_resource_detach(ctx, r) != ZK_OK)
      return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

// Fits a size into a box with its proportions kept. 400 x 300 into 200 x 200: 300 * 200 is less
// than 400 * 200, so the width decides and the result is 200 x 150. Returns 1 if the size changed
// and 0 if not; unusable input gives 64 x 64 and 1.
int lay_fit_scale(uint32_t mode, uint32_t size, uint32_t box, int32_t* out_w, int32_t* out_h, int allow_enlarge) {
  if (!out_w || !out_h) return 1;
  const int64_t w = int16_t(size & 0xFFFF), h = int16_t(size >> 16);
  int64_t bw = int16_t(box & 0xFFFF), bh = int16_t(box >> 16);
  // With the low bit of mode clear, the box is given with its sides exchanged.
  if (!(mode & 1)) std::swap(bw, bh);
  if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) {
    *out_w = *out_h = kMissingSide;
    return 1;
  }
  const bool by_width = h * bw < w * bh;
  const int64_t side = by_width ? w : h;
  const int64_t target = by_width ? bw : bh;
  if (!allow_enlarge && target >= side) {
    *out_w = static_cast<int32_t>(w);
    *out_h = static_cast<int32_t>(h);
    return 0;
  }
  // A thin image keeps at least one pixel: 1000 x 1 fitted to a width of 100 would round to a
  // height of 0.
  const int64_t nw = round_div(w * target, side), nh = round_div(h * target, side);
  *out_w = static_cast<int32_t>(nw < 1 ? 1 : nw);
  *out_h = static_cast<int32_t>(nh < 1 ? 1 : nh);
  return *out_w != w || *out_h != h ? 1 : 0;
}

// Scales so that one side, the height if the low bit of mode is set and otherwise the width,
// reaches the length in the low half of ratio_word. 200 x 100 to a width of 100 gives 100 x 50 and
// the ratio 100/200; with doubled the side counts as 400 and the result is 50 x 25. out_ratio is
// not written when the input is unusable.
int lay_scale_size(ZkEngineContext*, uint32_t mode, uint32_t size, uint32_t ratio_word, int32_t* out_w,
                   int32_t* out_h, ZkRatio* out_ratio, int doubled) {
  if (!out_w || !out_h) return 1;
  const int64_t w = int16_t(size & 0xFFFF), h = int16_t(size >> 16);
  const int64_t d = ratio_word & 0xFFFF;
  int64_t f = (mode & 1) ? h : w;
  if (doubled) f *= 2;
  if (w <= 0 || h <= 0 || f <= 0) {
    *out_w = *out_h = kMissingSide;
    return 1;
  }
  if (out_ratio) *out_ratio = ZkRatio{static_cast<int32_t>(d), static_cast<int32_t>(f)};
  const int64_t nw = round_div(w * d, f), nh = round_div(h * d, f);
  *out_w = static_cast<int32_t>(nw < 1 ? 1 : nw);
  *out_h = static_cast<int32_t>(nh < 1 ? 1 : nh);
  return d != f || d == 0 ? 1 : 0;
}

// Makes a new 16-bit bitmap that the caller owns; the source is not changed. Without smooth a
// target pixel copies one source pixel, with it the pixel averages the source area it covers. Null
// for an empty or missing source or size.
BlendBuffer* lay_bitmap_scaled(ZkEngineContext* ctx, const BlendBuffer* s, int32_t width, int32_t height,
                               int smooth) {
  if (!ctx || !s || !s->pixels || s->width <= 0 || s->height <= 0 || width <= 0 || height <= 0) return nullptr;
  PixbufDescriptor desc{width, height, 16, 3, 0};
  BlendBuffer* b = obj_pixbuf_create(ctx, &desc);
  if (!b) return nullptr;
  // The copy is complete, so it must not inherit the -1 that marks an unfilled bitmap.
  b->key = s->key == -1 ? 0 : s->key;
  for (int32_t y = 0; y < height; ++y) {
    const int64_t y0 = int64_t(y) * s->height / height;
    int64_t y1 = int64_t(y + 1) * s->height / height;
    // When enlarging, start and end can fall on the same source row; one row is then used so that
    // the area is never empty. When shrinking 5 rows to 2, the areas are rows 0 to 1 and 2 to 4,
    // so no row is lost or counted twice.
    if (!smooth || y1 <= y0) y1 = y0 + 1;
    for (int32_t x = 0; x < width; ++x) {
      const int64_t x0 = int64_t(x) * s->width / width;
      int64_t x1 = int64_t(x + 1) * s->width / width;
      if (!smooth || x1 <= x0) x1 = x0 + 1;
      uint16_t v;
      if (x1 - x0 == 1 && y1 - y0 == 1) {
        v = eng_pixbuf_get(s, static_cast<int32_t>(x0), static_cast<int32_t>(y0));
      } else {
        // Area average per channel.
        uint64_t r = 0, g = 0, bl = 0, n = 0;
        for (int64_t sy = y0; sy < y1; ++sy)
          for (int64_t sx = x0; sx < x1; ++sx) {
            const uint16_t p = eng_pixbuf_get(s, static_cast<int32_t>(sx), static_cast<int32_t>(sy));
            r += p >> 11;
            g += (p >> 5) & 0x3F;
            bl += p & 0x1F;
            ++n;
          }
        // Red, green and blue have 5, 6 and 5 bits and are averaged apart, since a sum over packed
        // values would carry from one channel into the next.
        v = static_cast<uint16_t>((r / n) << 11 | (g / n) << 5 | (bl / n));
      }
      // Rows follow each other without padding, two bytes a pixel, low byte first.
      uint8_t* p = b->pixels + 2 * (int64_t(y) * width + x);
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
    }
  }
  return b;
}

// Walks the chunks of a PNG for its transparent colour and returns it as a 16-bit 5-6-5 value. A
// file without one is a success with out_found at 0; a damaged one is ZK_ERR_DATA_PART.
int lay_png_color_key_bytes(const uint8_t* p, uint64_t size, uint32_t* out_found, uint16_t* out_key) {
  if (!p || !out_found || !out_key) return ZK_ERR_GENERAL;
  *out_found = 0;
  *out_key = 0;
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // 33 bytes are the signature (8) and the whole IHDR chunk (25), which makes the reads of depth
  // and colour type below valid.
  if (size < 33 || std::memcmp(p, kSig, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return ZK_ERR_DATA_PART;
  const uint8_t depth = p[24], type = p[25];
  // Types 3, 4 and 6 end here with nothing found: a palette image has no single key colour, and
  // the other two carry an alpha channel.
  if (!(type <= 2 || type == 5 || type > 6)) return ZK_OK;
  auto be32 = [p](uint64_t at) {
    return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
  };
  uint64_t at = 8;
  while (at + 8 <= size) {
    const uint64_t length = be32(at);
    const uint8_t* tag = p + at + 4;
    const uint64_t body = at + 8;
    // Compared by subtraction, which cannot wrap because the loop condition keeps body within
    // size. A chunk that claims more than is left ends the walk.
    if (length > size - body) return ZK_ERR_DATA_PART;
    if (std::memcmp(tag, "tRNS", 4) == 0) {
      // 16-bit samples keep their high byte.
      auto sample = [&](uint64_t i) -> int64_t {
        // Samples take two bytes, high byte first, so for depths up to 8 the value is in the
        // second. -1 reports a chunk too short for the sample.
        return body + 2 * i + 1 < body + length ? (depth == 16 ? p[body + 2 * i] : p[body + 2 * i + 1]) : -1;
      };
      if (type == 0) {
        // Gray is spread over all three channels: 2049 is 2048 + 1 and puts five bits into red and
        // blue at once, 32 shifts six bits into green. 255 gives 63 * 32 + 31 * 2049 = 65535,
        // which is white.
        const int64_t g = sample(0);
        if (g < 0) return ZK_ERR_DATA_PART;
        *out_key = static_cast<uint16_t>(g / 4 * 32 + g / 8 * 2049);
        *out_found = 1;
      } else if (type == 2) {
        // The low bits of the channels are cut off: 255, 0, 255 becomes 0xF81F.
        const int64_t r = sample(0), g = sample(1), b = sample(2);
        if (r < 0 || g < 0 || b < 0) return ZK_ERR_DATA_PART;
        *out_key = static_cast<uint16_t>(((r << 8) & 0xF800) | ((g << 3) & 0x07E0) | (b >> 3));
        *out_found = 1;
      }
      return ZK_OK;
    }
    if (std::memcmp(tag, "IEND", 4) == 0) return ZK_OK;
    at = body + length + 4;  // data and CRC
  }
  return ZK_OK;
}

int lay_png_color_key(ZkEngineContext* ctx, ResourceRef* source, void*, uint32_t* out_found, uint16_t* out_key) {
  if (!ctx || !source || !out_found || !out_key) return ZK_ERR_GENERAL;
  *out_found = 0;
  *out_key = 0;
  // With a bitmap already present the file is not read, and the answer is that no key was found.
  if (source->data) return ZK_OK;
  if (eng_book_name_check(source->name) != ZK_OK) return ZK_ERR_DATA_PART;
  DocumentRecord* d = document_of(ctx);
  const uint32_t file = d ? d->book_file : 0;
  const int32_t size = eng_resource_size(ctx, file, source->name);
  if (size <= 0) return ZK_ERR_DATA_PART;
  auto* bytes = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(size)));
  if (!bytes) {
    out_of_memory(ctx);
    return ZK_ERR_NO_MEMORY;
  }
  const int32_t got = eng_resource_read(ctx, file, source->name, 0, bytes, static_cast<uint32_t>(size));
  // A short read is refused as a whole, so the parser does not see bytes that were never filled.
  // The buffer is freed on both outcomes.
  int result = got == size ? lay_png_color_key_bytes(bytes, static_cast<uint64_t>(size), out_found, out_key)
                           : ZK_ERR_DATA_PART;
  eng_pool_free(pool_of(ctx), bytes);
  return result;
}
