// The user-data file of a book: reading positions, bookmarks, variables
// and notes, per section item. The file is hostile input: every length and
// count is checked against the bytes left before anything is read or
// allocated. A rewrite goes to "<file>.tmp", which replaces the file with
// one rename only once it is written in full.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkhost.h"

namespace {

// Reads and rewrites the data file kept beside a book. Reading goes through a bounded cursor:
// header, views, variables and page index are taken in file order, because each part is found only
// by finishing the one before, and page records and note blocks are then reached by offset.
// Writing counts its own position, so words left as zeros can be patched at the end. A rewrite
// takes views, variables and saved notes from memory and copies stored note details from the old
// file, so the item and document should hold their loaded state by then.
constexpr uint32_t kPathUnits = 260;
constexpr uint32_t kNoBlock = 0xFFFFFFFF;
// The two reading positions and as many bookmarks as the count byte holds:
// a list that kept fewer would drop the rest at the next rewrite.
constexpr uint32_t kMaxViews = 2 + 255;
// The span of start positions that one slot covers when a page has no earlier note block to take
// the unit from: a note starting at 300 falls in slot 300 / 126 = 2.
constexpr uint32_t kSlotUnit = 126;

ZkMemPool* pool(ZkEngineContext* ctx) { return &ctx->globals->pool; }

int no_memory(ZkEngineContext* ctx) {
  ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_NO_MEMORY;
}

// A null context or a missing viewer counts as switched off. The load, create, save and delete
// calls then return ZK_OK without touching a file, so ZK_OK does not prove that anything was read
// or written.
bool enabled(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer && ctx->globals->viewer->udt_enabled;
}

const uint16_t kRb[] = {'r', 'b', 0};
const uint16_t kWb[] = {'w', '+', 'b', 0};

// Appends an ASCII suffix to a 0-terminated path of kPathUnits units.
bool path_with(const uint16_t* path, const char* suffix, uint16_t* out) {
  uint32_t n = eng_wcslen(path), m = eng_strlen(suffix);
  // The terminator counts too: with the four units of ".tmp" a path of 255 units fits and one of
  // 256 is refused, not cut.
  if (n + m + 1 > kPathUnits) return false;
  eng_memcpy(out, path, 2 * n);
  for (uint32_t i = 0; i < m; ++i) out[n + i] = static_cast<uint8_t>(suffix[i]);
  out[n + m] = 0;
  return true;
}

struct Paths {
  uint16_t file[kPathUnits];
  uint16_t tmp[kPathUnits];
};

bool make_paths(ZkEngineContext* ctx, Paths* p) {
  return eng_sidecar_path(ctx, p->file, sizeof p->file, ".udt") == ZK_OK && path_with(p->file, ".tmp", p->tmp);
}

// ------------------------------------------------ reading

struct In {
  XswFile f = 0;
  int64_t end = 0;  // the file's size, or the end of the block being read
  int64_t pos = 0;
};

bool in_start(In& in, XswFile f) {
  in.f = f;
  if (!f || xsw_file_seek(f, 0, 2) != 0) return false;
  int32_t size = xsw_file_tell(f);
  if (size < 0 || xsw_file_seek(f, 0, 0) != 0) return false;
  in.end = size;
  in.pos = 0;
  return true;
}

bool rd(In& in, void* buffer, uint32_t n) {
  // The difference is a signed 64-bit number, so a cursor past a narrowed end gives a negative
  // remainder and the read is refused, where an unsigned one would wrap to a huge value.
  if (n > in.end - in.pos) return false;
  if (n && xsw_file_read(buffer, 1, static_cast<int32_t>(n), in.f) != static_cast<int32_t>(n)) return false;
  in.pos += n;
  return true;
}

bool seek_to(In& in, int64_t offset) {
  if (offset < 0 || offset > in.end || xsw_file_seek(in.f, static_cast<int32_t>(offset), 0) != 0) return false;
  in.pos = offset;
  return true;
}

bool skip(In& in, int64_t n) { return n >= 0 && n <= in.end - in.pos && seek_to(in, in.pos + n); }

bool u8(In& in, uint8_t* v) { return rd(in, v, 1); }
bool u16(In& in, uint16_t* v) {
  uint8_t b[2];
  if (!rd(in, b, 2)) return false;
  *v = static_cast<uint16_t>(b[0] << 8 | b[1]);
  return true;
}
bool u32(In& in, uint32_t* v) {
  uint8_t b[4];
  if (!rd(in, b, 4)) return false;
  *v = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
  return true;
}

// A string cut to the area (cap bytes, terminator included); the rest is skipped.
bool str(In& in, uint8_t* area, uint32_t cap, uint32_t* out_len) {
  uint16_t n = 0;
  if (!u16(in, &n) || n > in.end - in.pos) return false;
  // One byte is held back for the terminator: with cap 20 and a stored length of 25, 19 bytes are
  // kept and 6 skipped. With cap 0 the area is not written and the call just steps over the
  // string.
  uint32_t keep = cap ? (n < cap - 1 ? n : cap - 1) : 0;
  if (!rd(in, area, keep) || !skip(in, n - keep)) return false;
  if (cap) area[keep] = 0;
  if (out_len) *out_len = keep;
  return true;
}

// A string copied whole into the pool (0-terminated); -17 or -255.
int str_dup(ZkEngineContext* ctx, In& in, uint8_t** out, uint32_t* out_len) {
  uint16_t n = 0;
  if (!u16(in, &n) || n > in.end - in.pos) return ZK_ERR_GENERAL;
  auto* s = static_cast<uint8_t*>(eng_pool_alloc(pool(ctx), n + 1u));
  if (!s) return no_memory(ctx);
  if (!rd(in, s, n)) {
    eng_pool_free(pool(ctx), s);
    return ZK_ERR_GENERAL;
  }
  s[n] = 0;
  *out = s;
  if (out_len) *out_len = n;
  return ZK_OK;
}

// A reference takes six bytes in both forms. After a leading 0 the other five are skipped without
// a look at them, which keeps the cursor aligned with the next field.
int page_ref(In& in, uint32_t* id) {
  uint8_t first = 0, second = 0;
  if (!u8(in, &first)) return ZK_ERR_GENERAL;
  if (first == 0) {
    *id = 0;
    return skip(in, 5) ? ZK_OK : ZK_ERR_GENERAL;
  }
  if (first != 'P' || !u8(in, &second) || second != 'G') return ZK_ERR_GENERAL;
  return u32(in, id) ? ZK_OK : ZK_ERR_GENERAL;
}

// A block's tag and length; the block must lie inside what is left.
bool block(In& in, uint16_t* tag, uint32_t* length) {
  return u16(in, tag) && u32(in, length) && *length <= in.end - in.pos;
}

// A positive size is measured once and cached in the record. A book that cannot be opened gives
// -1; an empty one gives 0 and is measured again on each call.
int64_t book_size(ZkEngineContext*, DocumentRecord* d) {
  if (d->udt_book_size > 0) return d->udt_book_size;
  if (!d->path) return -1;
  XswFile f = xsw_file_open(d->path, kRb);
  if (!f) return -1;
  int64_t size = xsw_file_seek(f, 0, 2) == 0 ? xsw_file_tell(f) : -1;
  xsw_file_close(f);
  if (size > 0) d->udt_book_size = size;
  return size;
}

const uint8_t* book_name(const DocumentRecord* d, uint8_t* area, uint32_t cap, uint32_t* out_len) {
  *out_len = 0;
  if (!d->path) return area;
  uint32_t n = eng_wcslen(d->path), start = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (d->path[i] == '/') start = i + 1;
  *out_len = eng_utf16_to_utf8(d->path + start, n - start, area, cap);
  return area;
}

// Returns major * 100 + minor or ZK_ERR_NOTHING. From version 400 on, a given document must also
// match the stored book size; a version below 400 is returned before that check, and index_in
// accepts it only without a document.
int header_in(ZkEngineContext* ctx, In& in, DocumentRecord* d) {
  char magic[6];
  char version[4];
  if (!rd(in, magic, 6) || eng_memcmp(magic, "RUZURO", 6) != 0 || !rd(in, version, 4)) return ZK_ERR_NOTHING;
  int32_t i = 0, major = 0, minor = 0, digits = 0;
  while (i < 4 && version[i] >= '0' && version[i] <= '9') major = major * 10 + (version[i++] - '0');
  // Digits, a dot and one or two more digits must fit in four characters: "4.00" gives 400, "4.1x"
  // gives 401 because a lone minor digit is not scaled, and "12.3" gives 1203 and fails the range
  // test.
  if (i == 0 || i >= 4 || version[i] != '.') return ZK_ERR_NOTHING;
  for (++i; i < 4 && digits < 2 && version[i] >= '0' && version[i] <= '9'; ++i, ++digits)
    minor = minor * 10 + (version[i] - '0');
  if (!digits) return ZK_ERR_NOTHING;
  int32_t v = major * 100 + minor;
  if (v < 100 || v > 499) return ZK_ERR_NOTHING;
  if (v < 400) return v;
  uint16_t tag = 0;
  uint32_t length = 0;
  uint8_t area[24];
  if (!u16(in, &tag) || tag != 0xFF00 || !u32(in, &length)) return ZK_ERR_NOTHING;
  for (int k = 0; k < 3; ++k)
    if (!str(in, area, sizeof area, nullptr)) return ZK_ERR_NOTHING;
  if (!block(in, &tag, &length) || (d && tag != 0xFF01)) return ZK_ERR_NOTHING;
  // The length word does not count the announced strings: the fields are walked instead.
  uint32_t size = 0;
  // Each of the four high bits announces one more string, so 0xC0 means two to step over.
  // write_header writes 0, which announces none.
  uint8_t flags = 0;
  if (!str(in, area, 0, nullptr) || !u32(in, &size) || !u8(in, &flags)) return ZK_ERR_NOTHING;
  for (uint8_t bit = 0x80; bit >= 0x10; bit >>= 1)
    if ((flags & bit) && !str(in, area, 0, nullptr)) return ZK_ERR_NOTHING;
  if (d && (book_size(ctx, d) < 0 || size != book_size(ctx, d))) return ZK_ERR_NOTHING;
  return v;
}

// A view list with room for the two reading positions.
int views_ready(ZkEngineContext* ctx, ZkPtrArray* views) {
  if (!views->capacity && eng_ptrarray_init(ctx, views, 4, 4) != ZK_OK) return no_memory(ctx);
  while (views->count < 2) {
    BookmarkEntry* e = eng_bookmark_entry_new(ctx);
    if (!e) return ZK_ERR_NO_MEMORY;
    if (eng_array_append(ctx, views, e) != ZK_OK) {
      eng_pool_free(pool(ctx), e);
      return no_memory(ctx);
    }
  }
  return ZK_OK;
}

// The layout depends on the version and on the old flag: a title from version 200 on, then the
// page, then a flags byte that says whether position and label follow. An old record has no flags
// byte, so flags stays 1 and the position is read.
int read_view(ZkEngineContext* ctx, In& in, int32_t version, bool old, BookmarkEntry* e) {
  uint8_t area[256];
  uint32_t n = 0;
  if (version >= 200) {
    if (!str(in, area, sizeof area, &n)) return ZK_ERR_GENERAL;
    uint16_t title[65];
    doc_view_set_title(e, title, eng_utf8_to_utf16(area, n, title, 64));
  }
  if (page_ref(in, &e->page_id) != ZK_OK) return ZK_ERR_GENERAL;
  uint8_t flags = 1;
  if (!old && !u8(in, &flags)) return ZK_ERR_GENERAL;
  if ((flags & 1) && !u32(in, &e->position)) return ZK_ERR_GENERAL;
  if (!old && (flags & 2)) {
    uint8_t* label = nullptr;
    uint32_t length = 0;
    if (int r = str_dup(ctx, in, &label, &length); r != ZK_OK) return r;
    // The view may be a reused one, so its former label is freed before the new string takes its
    // place.
    eng_pool_free(pool(ctx), e->comment);
    e->comment = reinterpret_cast<char*>(label);
  }
  if (!old && version == 400 && !(u16(in, &e->values[0]) && u16(in, &e->values[1]))) return ZK_ERR_GENERAL;
  if (!str(in, area, 20, &n)) return ZK_ERR_GENERAL;
  eng_memcpy(e->time_stamp, area, n + 1);
  return ZK_OK;
}

// Reads a views block into the list: records 0 and 1, then the bookmarks,
// reusing views already there; the list stops at its limit.
int read_views(ZkEngineContext* ctx, In& in, int32_t version, ZkPtrArray* views) {
  uint16_t tag = 0;
  uint32_t length = 0;
  if (!block(in, &tag, &length)) return ZK_ERR_GENERAL;
  if (tag != 0xFF04 && tag != 0xFF03) return ZK_ERR_UDT_TAG;
  // An empty block is valid, as doc_udt_create writes one. The list may then still lack its two
  // reading positions, so code that needs them calls views_ready itself.
  if (!length) return ZK_OK;
  int64_t end = in.pos + length, outer = in.end;
  // Holds all reads inside the block while its records are parsed. The outer end must be put back
  // afterwards, or the variables block behind it could not be read.
  in.end = end;
  int r = views_ready(ctx, views);
  uint8_t count = 0;
  BookmarkEntry scratch{};
  for (uint32_t i = 0; r == ZK_OK; ++i) {
    // The count byte lies between record 1 and the first bookmark, so it is read on the third
    // pass. Until then count is 0; a count of 3 makes the loop stop at i = 5.
    if (i == 2 && !u8(in, &count)) r = ZK_ERR_GENERAL;
    if (r != ZK_OK || i >= 2u + count) break;
    BookmarkEntry* e = i < views->count ? static_cast<BookmarkEntry*>(views->items[i]) : nullptr;
    if (!e && views->count < kMaxViews) {
      if (!(e = eng_bookmark_entry_new(ctx))) r = ZK_ERR_NO_MEMORY;
      else if (eng_array_append(ctx, views, e) != ZK_OK) {
        eng_pool_free(pool(ctx), e);
        r = no_memory(ctx);
      }
    }
    if (r == ZK_OK) r = read_view(ctx, in, version, tag == 0xFF03, e ? e : &scratch);
    eng_pool_free(pool(ctx), scratch.comment);
    scratch = BookmarkEntry{};
  }
  in.end = outer;
  if (r == ZK_OK && !seek_to(in, end)) r = ZK_ERR_GENERAL;
  return r;
}

int parse_value(const uint8_t* s, uint32_t n, int32_t* out) {
  uint32_t i = 0;
  bool negative = n && s[0] == '-';
  if (negative || (n && s[0] == '+')) ++i;
  if (i == n) return ZK_ERR_GENERAL;
  int64_t v = 0;
  for (; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return ZK_ERR_GENERAL;
    v = v * 10 + (s[i] - '0');
    // Stopping here keeps the 64-bit sum from overflowing however long the string is, and still
    // lets "-2147483648" through. The same digits without the sign are refused after the loop.
    if (v > 0x80000000ll) return ZK_ERR_GENERAL;
  }
  v = negative ? -v : v;
  if (v > 0x7FFFFFFF) return ZK_ERR_GENERAL;
  *out = static_cast<int32_t>(v);
  return ZK_OK;
}

// Reads a variables block into a set flagged as loaded and merges it into
// *live (or makes it the live set when there is none).
int read_variables(ZkEngineContext* ctx, In& in, NamedValueList** live) {
  uint16_t tag = 0;
  uint32_t length = 0, count = 0;
  if (!block(in, &tag, &length)) return ZK_ERR_GENERAL;
  if (tag != 0xFF41) return ZK_ERR_UDT_TAG;
  int64_t end = in.pos + length, outer = in.end;
  in.end = end;
  NamedValueList* set = nullptr;
  int r = ZK_OK;
  // An entry takes at least five bytes: two lengths and its trailing byte.
  if (!u32(in, &count) || count > (in.end - in.pos) / 5) r = ZK_ERR_GENERAL;
  if (r == ZK_OK && !(set = obj_named_list_alloc(ctx))) r = ZK_ERR_NO_MEMORY;
  if (r == ZK_OK && obj_named_list_init(ctx, set, 8, 0, 1) != ZK_OK) r = no_memory(ctx);
  for (uint32_t i = 0; r == ZK_OK && i < count; ++i) {
    uint8_t* name = nullptr;
    uint8_t value[32];
    uint32_t vn = 0;
    uint8_t trail = 1;
    if ((r = str_dup(ctx, in, &name, nullptr)) != ZK_OK) break;
    int32_t parsed = 0;
    if (!str(in, value, sizeof value, &vn) || !u8(in, &trail)) r = ZK_ERR_GENERAL;
    NamedValueEntry* e = nullptr;
    // An entry with a non-zero trailing byte or a value that is no 32-bit number is skipped
    // without an error; its name is freed at the foot of the loop.
    if (r == ZK_OK && trail == 0 && parse_value(value, vn, &parsed) == ZK_OK) {
      if (!(e = obj_named_entry_alloc(ctx)) || obj_named_entry_init(ctx, e) != ZK_OK) {
        r = e ? no_memory(ctx) : ZK_ERR_NO_MEMORY;
      } else {
        // From here the entry owns the name, so the local pointer is cleared to keep the loop's
        // last line from freeing it. e is cleared likewise once the set owns the entry.
        e->name = reinterpret_cast<char*>(name);
        name = nullptr;
        e->value32 = parsed;
        if (eng_array_append(ctx, &set->entries, e) != ZK_OK) r = no_memory(ctx);
        else e = nullptr;
      }
    }
    if (e) obj_named_entry_free(ctx, e);
    eng_pool_free(pool(ctx), name);
  }
  in.end = outer;
  if (r == ZK_OK && !seek_to(in, end)) r = ZK_ERR_GENERAL;
  // After a merge the set read here is freed whether the merge succeeded or not. If reading failed
  // earlier, *live is not touched.
  if (r == ZK_OK && *live && !((*live)->flags & 0x02)) {
    r = obj_named_list_merge(ctx, *live, set);
    obj_named_list_free(ctx, set);
  } else if (r == ZK_OK) {
    // A set loaded before is no live set to merge into: the new one replaces it.
    obj_named_list_free(ctx, *live);
    *live = set;
  } else {
    obj_named_list_free(ctx, set);
  }
  return r;
}

// A plain-text section has no entries but one flow: it keeps one page
// (id 0) for its notes.
uint32_t page_count(const SectionItem* item) {
  if (item->entry_count < 0) return item->document && item->document->content_kind == 2 ? 1 : 0;
  return uint32_t(item->entry_count);
}
uint32_t page_id(const SectionItem* item, uint32_t j) {
  return item->entries && item->entry_count > 0 && j < uint32_t(item->entry_count) ? item->entries[j].id : 0;
}

// Where the page index of the views-and-pages block lies, after the views,
// the document variables and the string (which are read into the item and
// document when given); 0, -195 or -255.
struct Index {
  int32_t version = 0;
  uint32_t pages = 0;
  int64_t at = 0;  // the first entry
  uint32_t entry_size = 16;
  uint8_t string[kPathUnits] = {};  // the string before the count, cut to its area
  uint32_t string_len = 0;
};

int index_in(ZkEngineContext* ctx, In& in, DocumentRecord* d, ZkPtrArray* views, NamedValueList** variables,
             Index* ix) {
  ix->version = header_in(ctx, in, d);
  // An open book's file of an older version is not migrated.
  if (ix->version < 0 || (d && ix->version < 400)) return ZK_ERR_NOTHING;
  uint16_t tag = 0;
  uint32_t length = 0;
  if (!u16(in, &tag) || !u32(in, &length)) return ZK_ERR_GENERAL;
  if (tag != 0xFF05 && tag != 0xFF02) return ZK_ERR_UDT_TAG;
  ix->entry_size = tag == 0xFF05 ? 16 : 4;
  ZkPtrArray scratch_views{};
  NamedValueList* scratch_vars = nullptr;
  // Views and variables must be parsed even when the caller does not want them, because the string
  // and the page count begin where they end. Unwanted ones go to scratch lists, freed here on
  // success and failure alike.
  int r = read_views(ctx, in, ix->version, views ? views : &scratch_views);
  if (!views) {
    for (uint32_t i = 0; i < scratch_views.count; ++i) {
      auto* e = static_cast<BookmarkEntry*>(scratch_views.items[i]);
      eng_pool_free(pool(ctx), e->comment);
      eng_pool_free(pool(ctx), e);
    }
    eng_ptrarray_free(ctx, &scratch_views);
  }
  if (r == ZK_OK) r = read_variables(ctx, in, variables ? variables : &scratch_vars);
  obj_named_list_free(ctx, scratch_vars);
  if (r != ZK_OK) return r;
  if (tag == 0xFF05 && !str(in, ix->string, sizeof ix->string, &ix->string_len)) return ZK_ERR_GENERAL;
  // Dividing the bytes left avoids the overflow that multiplying the page count could cause, and
  // shows that the whole index lies in the file.
  if (!u32(in, &ix->pages) || ix->pages > (in.end - in.pos) / ix->entry_size) return ZK_ERR_GENERAL;
  ix->at = in.pos;
  return ZK_OK;
}

// The page's index entry (offset, size, notes, note block).
bool index_entry(In& in, const Index& ix, uint32_t page, uint32_t out[4]) {
  // Defaults for the short index, whose entries hold only an offset. Such a page reports no notes,
  // so callers can test the same words for both layouts.
  out[1] = out[2] = 0;
  out[3] = kNoBlock;
  if (page >= ix.pages || !seek_to(in, ix.at + int64_t{page} * ix.entry_size) || !u32(in, &out[0])) return false;
  return ix.entry_size == 4 || (u32(in, &out[1]) && u32(in, &out[2]) && u32(in, &out[3]));
}

// A note block's entries, read after its header.
struct NoteEntry {
  uint8_t kind;
  uint32_t start;
  uint32_t end;
  uint32_t offset;  // of the detail from the block's tag
};
struct NoteBlock {
  int64_t at = 0;  // the tag
  int64_t end = 0;
  uint16_t tag = 0;
  uint32_t unit = 0;
  uint16_t slots = 0;
  uint16_t count = 0;
  int64_t entries = 0;  // the first entry
};

bool note_block_in(In& in, int64_t at, NoteBlock* b) {
  uint32_t length = 0;
  b->at = at;
  if (!seek_to(in, at) || !block(in, &b->tag, &length)) return false;
  b->end = in.pos + length;
  int64_t outer = in.end;
  in.end = b->end;
  // The slot pairs are stepped over, since readers walk the entries in order. The last test makes
  // sure that count entries of 13 bytes, one kind byte and three 32-bit words, fit in the block.
  bool ok = u32(in, &b->unit) && u16(in, &b->slots) && skip(in, 4ll * b->slots) && u16(in, &b->count) &&
            13ll * b->count <= in.end - in.pos;
  b->entries = in.pos;
  in.end = outer;
  return ok;
}

bool note_entry_in(In& in, const NoteBlock& b, uint32_t k, NoteEntry* e) {
  return k < b.count && seek_to(in, b.entries + 13ll * k) && u8(in, &e->kind) && u32(in, &e->start) &&
         u32(in, &e->end) && u32(in, &e->offset);
}

// A kind-0 note's colour and text (UTF-8 into the area, cut to cap - 1).
bool note_detail_in(In& in, const NoteBlock& b, const NoteEntry& e, uint8_t colour[3], uint8_t* text, uint32_t cap,
                    uint32_t* text_len) {
  uint16_t tag = 0;
  uint32_t length = 0;
  uint8_t fixed[16];
  int64_t outer = in.end;
  // The offset counts from the block's tag, not from the start of the file. b.end is tested here
  // because seek_to still checks against the outer limit.
  if (!seek_to(in, b.at + e.offset) || in.pos >= b.end) return false;
  in.end = b.end;
  bool ok = block(in, &tag, &length) && rd(in, fixed, 16) && str(in, text, cap, text_len);
  in.end = outer;
  if (ok) eng_memcpy(colour, fixed + 10, 3);
  return ok;
}

// A kind-0 note as a range entry: its positions, colour and text (the text
// buffer holds 65,536 bytes); 0, -17 or -255.
int note_make(ZkEngineContext* ctx, In& in, const NoteBlock& b, const NoteEntry& e, uint8_t* text,
              EngineRangeEntry** out) {
  uint8_t colour[3];
  uint32_t n = 0;
  // One caller's buffer serves a whole run of notes. 65,536 bytes hold the longest string a 16-bit
  // length can give and its terminator, so no text is cut.
  if (!note_detail_in(in, b, e, colour, text, 65536, &n)) return ZK_ERR_GENERAL;
  EngineRangeEntry* note = cmd_range_entry_alloc(ctx);
  if (!note) return ZK_ERR_NO_MEMORY;
  *note = EngineRangeEntry{e.start, e.end, colour[0], colour[1], colour[2], nullptr};
  uint32_t units = 0;
  if (n && !(note->text = eng_utf8_dup_utf16(ctx, text, &units))) {
    cmd_range_entry_free(ctx, note);
    return no_memory(ctx);
  }
  *out = note;
  return ZK_OK;
}

// Opens the book's file and reads up to its page index. The views and the
// variables go to the current item and document only when asked.
int open_index(ZkEngineContext* ctx, XswFile given, bool apply, In& in, Index* ix, XswFile* opened) {
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!d || !item) return ZK_ERR_GENERAL;
  *opened = 0;
  XswFile f = given;
  if (!f) {
    Paths p;
    if (!make_paths(ctx, &p)) return ZK_ERR_GENERAL;
    // The handle goes to *opened at once, so that the caller can close it after any later error.
    // For a file passed in, *opened stays 0 and the file is left to its owner.
    if (!(f = *opened = xsw_file_open(p.file, kRb))) return ZK_ERR_FILE_OPEN;
  }
  if (!in_start(in, f)) return ZK_ERR_GENERAL;
  int r = index_in(ctx, in, d, apply ? &item->udt_views : nullptr, apply ? &d->udt_variables : nullptr, ix);
  if (r != ZK_OK) return r;
  // Pages are matched to the item's entries by number, so an index of another length cannot be
  // used even if it is well formed.
  return ix->pages == page_count(item) ? ZK_OK : ZK_ERR_UDT_TAG;
}

void close_if(XswFile f) {
  if (f) xsw_file_close(f);
}

void release_pages(ZkEngineContext* ctx, SectionItem* item) {
  for (uint32_t j = 0; item->udt_pages && j < item->udt_page_count; ++j) {
    UdtPage& p = item->udt_pages[j];
    obj_named_list_free(ctx, p.variables);
    doc_text_block_release(ctx, &p.notes);
    eng_ptrarray_free(ctx, &p.notes);
    eng_pool_free(pool(ctx), p.state_text);
    eng_pool_free(pool(ctx), p.option_c);
    eng_pool_free(pool(ctx), p.option_d);
  }
  eng_pool_free(pool(ctx), item->udt_pages);
  item->udt_pages = nullptr;
  item->udt_page_count = 0;
}

}  // namespace

// ------------------------------------------------ view records

int doc_view_is_valid(const DocumentRecord* document, const BookmarkEntry* view) {
  // A page id of 0 normally marks an empty view. With a document of kind 2 it is accepted, so
  // there any non-null view counts as valid.
  return view && (view->page_id != 0 || (document && document->kind == 2));
}

int doc_view_set_title(BookmarkEntry* view, const uint16_t* title, uint32_t units) {
  if (!view || (units && !title)) return ZK_ERR_GENERAL;
  if (units > 63) units = 63;
  eng_memcpy(view->name, title, 2 * units);
  view->name[units] = 0;
  return ZK_OK;
}

int doc_view_set_label(ZkEngineContext* ctx, BookmarkEntry* view, const uint8_t* label, uint32_t length) {
  if (!ctx || !ctx->globals || !view || (length && !label)) return ZK_ERR_GENERAL;
  // The copy is made before the old label is freed, so a failed allocation leaves the view
  // unchanged and label may point into the view's present comment.
  auto* copy = static_cast<char*>(eng_pool_alloc(pool(ctx), length + 1));
  if (!copy) return no_memory(ctx);
  eng_memcpy(copy, label, length);
  copy[length] = 0;
  eng_pool_free(pool(ctx), view->comment);
  view->comment = copy;
  return ZK_OK;
}

// The records are made on first use. Null can mean that the item has no pages or that the
// allocation failed; doc_udt_load tells the two apart by the page count.
UdtPage* doc_udt_pages(ZkEngineContext* ctx, SectionItem* item) {
  if (!ctx || !ctx->globals || !item) return nullptr;
  if (item->udt_pages && item->udt_page_count == page_count(item)) return item->udt_pages;
  // The entries changed under the records: they go with their data.
  release_pages(ctx, item);
  if (!page_count(item)) return nullptr;
  item->udt_pages = static_cast<UdtPage*>(eng_pool_calloc(pool(ctx), page_count(item), sizeof(UdtPage)));
  if (!item->udt_pages) no_memory(ctx);
  else item->udt_page_count = page_count(item);
  return item->udt_pages;
}

void doc_udt_item_release(ZkEngineContext* ctx, SectionItem* item) {
  if (!ctx || !ctx->globals || !item) return;
  release_pages(ctx, item);
  for (uint32_t i = 0; i < item->udt_views.count; ++i) {
    auto* e = static_cast<BookmarkEntry*>(item->udt_views.items[i]);
    if (e) eng_pool_free(pool(ctx), e->comment);
    eng_pool_free(pool(ctx), e);
  }
  eng_ptrarray_free(ctx, &item->udt_views);
  item->udt_views = ZkPtrArray{};
}

// The caller owns the result. page is the page's index and entry the place in its stored note
// block, counting entries of all kinds, because dropped compares both with the loop counters of
// the rewrite.
UdtPending* doc_udt_pending_new(ZkEngineContext* ctx, uint32_t page, uint32_t entry) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* p = static_cast<UdtPending*>(eng_pool_alloc(pool(ctx), sizeof(UdtPending)));
  if (!p) {
    no_memory(ctx);
    return nullptr;
  }
  *p = UdtPending{page, entry};
  return p;
}

void doc_udt_pending_free(ZkEngineContext* ctx, UdtPending* pending) {
  if (ctx && ctx->globals) eng_pool_free(pool(ctx), pending);
}

int doc_udt_check_header(ZkEngineContext* ctx, XswFile file, DocumentRecord* document) {
  In in;
  if (!in_start(in, file)) return ZK_ERR_NOTHING;
  return header_in(ctx, in, document);
}

// ------------------------------------------------ load

int doc_udt_load(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!enabled(ctx)) return ZK_OK;
  if (!document) return ZK_ERR_GENERAL;
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  In in;
  Index ix;
  XswFile f = 0;
  // With true, the stored views and variables reach the item and the document while they are read,
  // so both may have changed already when a later check fails.
  int r = open_index(ctx, 0, true, in, &ix, &f);
  UdtPage* pages = r == ZK_OK ? doc_udt_pages(ctx, item) : nullptr;
  if (r == ZK_OK && ix.pages && !pages) r = ZK_ERR_NO_MEMORY;
  for (uint32_t j = 0; r == ZK_OK && j < ix.pages; ++j) {
    uint32_t entry[4];
    uint16_t tag = 0;
    uint32_t length = 0, id = 0;
    if (!index_entry(in, ix, j, entry) || !seek_to(in, entry[0]) || !block(in, &tag, &length)) {
      r = ZK_ERR_GENERAL;
    } else if (tag != 0xFF40) {
      r = ZK_ERR_UDT_TAG;
    } else if ((r = page_ref(in, &id)) == ZK_OK) {
      // The ids must agree in order with the item's entries, or the variables would go to the
      // wrong page. Pages read before a mismatch keep what they were given.
      if (id != page_id(item, j)) r = ZK_ERR_UDT_TAG;
      else r = read_variables(ctx, in, &pages[j].variables);
    }
  }
  close_if(f);
  if (r == ZK_ERR_NO_MEMORY) return r;
  return r == ZK_OK ? ZK_OK : r;
}

// ------------------------------------------------ writing

namespace {

// The first failed write clears ok and later ones are skipped, so a caller may write a whole block
// and test once. pos goes on counting regardless, and is a true offset only while ok holds.
struct Out {
  XswFile f = 0;
  uint32_t pos = 0;
  bool ok = true;
  void bytes(const void* b, uint32_t n) {
    if (ok && n && xsw_file_write(b, 1, static_cast<int32_t>(n), f) != static_cast<int32_t>(n)) ok = false;
    pos += n;
  }
  void b8(uint8_t v) { bytes(&v, 1); }
  void b16(uint16_t v) {
    if (ok && doc_udt_write_u16(f, v) != ZK_OK) ok = false;
    pos += 2;
  }
  void b32(uint32_t v) {
    if (ok && doc_udt_write_u32(f, v) != ZK_OK) ok = false;
    pos += 4;
  }
  void string(const void* s, uint32_t n) {
    if (ok && doc_udt_write_string(f, static_cast<const uint8_t*>(s), n) != ZK_OK) ok = false;
    pos += 2 + n;
  }
  void page(uint32_t id) {
    if (ok && doc_udt_write_page_tag(f, id) != ZK_OK) ok = false;
    pos += 6;
  }
  // Moves the file but not pos, because it serves to patch words already written. An offset still
  // needed must be taken beforehand, as rewrite does with end.
  void at(uint32_t offset) {
    if (ok && xsw_file_seek(f, static_cast<int32_t>(offset), 0) != 0) ok = false;
  }
};

// An entry without a name, or whose two values agree, is left out of the file. Size, count and
// write loop share this test because their results must match.
bool written(const NamedValueEntry* e) { return e && e->name && int64_t{e->value32} != e->value64; }

// Gives the size of the whole block: 11 bytes for tag, length, count and closing 00, then two
// length words, name, digits and a trailing byte per entry. The name "ab" with value -5 adds 2 + 2
// + 2 + 2 + 1 = 9. When numbers is given, it receives the decimal text.
uint32_t variables_size(const NamedValueList* set, char (*numbers)[16] = nullptr) {
  uint32_t size = 11;
  for (uint32_t i = 0; set && i < set->entries.count; ++i) {
    auto* e = static_cast<const NamedValueEntry*>(set->entries.items[i]);
    if (!written(e)) continue;
    char text[16];
    uint32_t n = 0;
    int64_t v = e->value32;
    bool negative = v < 0;
    uint64_t m = negative ? uint64_t(-v) : uint64_t(v);
    do text[n++] = static_cast<char>('0' + m % 10); while ((m /= 10) != 0);
    if (negative) text[n++] = '-';
    if (numbers) {
      for (uint32_t k = 0; k < n; ++k) numbers[0][k] = text[n - 1 - k];
      numbers[0][n] = 0;
    }
    size += 2 + eng_strlen(e->name) + 2 + n + 1;
  }
  return size;
}

void write_variables(Out& o, const NamedValueList* set) {
  uint32_t count = 0;
  for (uint32_t i = 0; set && i < set->entries.count; ++i) count += written(static_cast<NamedValueEntry*>(set->entries.items[i]));
  o.b16(0xFF41);
  o.b32(variables_size(set) - 6);
  o.b32(count);
  for (uint32_t i = 0; set && i < set->entries.count; ++i) {
    auto* e = static_cast<const NamedValueEntry*>(set->entries.items[i]);
    if (!written(e)) continue;
    char number[1][16];
    // variables_size already turns a value into text, so it is run over a list of just this entry
    // to get the same digits that were counted for the length word.
    NamedValueList one{};
    NamedValueEntry copy = *e;
    void* item = &copy;
    one.entries.items = &item;
    one.entries.count = 1;
    variables_size(&one, number);
    o.string(e->name, eng_strlen(e->name));
    o.string(number[0], eng_strlen(number[0]));
    o.b8(0);
  }
  o.b8(0);
}

uint32_t page_record_size(const NamedValueList* set) { return 6 + 6 + variables_size(set) + 1; }

void write_page_record(Out& o, uint32_t id, const NamedValueList* set) {
  o.b16(0xFF40);
  o.b32(page_record_size(set) - 6);
  o.page(id);
  write_variables(o, set);
  o.b8(0);
}

// Missing views are written as empty records, since a reader expects records 0 and 1 before the
// count byte. rewrite has already refused lists of more than 257, which one byte could not count.
void write_views(ZkEngineContext* ctx, Out& o, const ZkPtrArray* views) {
  BookmarkEntry empty{};
  auto view = [&](uint32_t i) {
    return views && i < views->count ? static_cast<const BookmarkEntry*>(views->items[i]) : &empty;
  };
  uint32_t extra = views && views->count > 2 ? views->count - 2 : 0;
  uint32_t size = 2;  // the count byte and the closing 00
  // With no file the same writer only reports a record's size, so the length is known before the
  // first record goes out.
  for (uint32_t i = 0; i < 2 + extra; ++i) size += obj_user_entry_write(ctx, 0, view(i));
  o.b16(0xFF04);
  o.b32(size);
  for (uint32_t i = 0; i < 2 + extra; ++i) {
    if (i == 2) o.b8(static_cast<uint8_t>(extra));
    uint32_t n = obj_user_entry_write(ctx, o.ok ? o.f : 0, view(i));
    if (!n) o.ok = false;
    o.pos += n;
  }
  if (!extra) o.b8(0);
  o.b8(0);
}

// Header through the identity block; the length word after 0xFF00 is
// patched once the first page record's offset is known.
void write_header(Out& o, DocumentRecord* d, const char version[4], int64_t size) {
  o.bytes("RUZURO", 6);
  o.bytes(version, 4);
  o.b16(0xFF00);
  // Lies at offset 12: 6 bytes of magic, 4 of version and 2 of tag come before it. Both writers
  // patch it by that fixed number, so nothing may be added in front.
  o.b32(0);
  o.string(nullptr, 0);
  o.string(nullptr, 0);
  char date[20];
  eng_iso_timestamp(date, sizeof date);
  o.string(date, eng_strlen(date));
  uint8_t name[4 * kPathUnits];
  uint32_t n = 0;
  book_name(d, name, sizeof name, &n);
  o.b16(0xFF01);
  o.b32(2 + n + 4 + 1);
  o.string(name, n);
  o.b32(static_cast<uint32_t>(size));
  o.b8(0);
}

// Closes and takes the finished temporary file over the file; on any
// failure the temporary file goes and the file stays as it was.
int finish(Out& o, const Paths& p, bool keep_old_as_backup) {
  // Buffered bytes may fail only at the close, so its result counts as part of the write and is
  // tested before the old file is replaced.
  bool closed = xsw_file_close(o.f) == 0;
  o.f = 0;
  if (!o.ok || !closed) {
    xsw_file_remove(p.tmp);
    return ZK_ERR_GENERAL;
  }
  uint16_t bak[kPathUnits];
  bool backed_up = false;
  // doc_udt_create asks for a backup because it may replace a file that could not be loaded. If
  // the backup cannot be made, the old file keeps its name and the new one is dropped.
  if (keep_old_as_backup && xsw_path_type(p.file) == XSW_PATH_FILE) {
    if (!path_with(p.file, ".bak", bak) || xsw_file_rename(p.file, bak) != 0) {
      xsw_file_remove(p.tmp);
      return ZK_ERR_GENERAL;
    }
    backed_up = true;
  }
  if (xsw_file_rename(p.tmp, p.file) != 0) {
    xsw_file_remove(p.tmp);
    if (backed_up) xsw_file_rename(bak, p.file);  // the old file goes back in place
    return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

int fail(Out& o, const Paths& p, int code) {
  if (o.f) xsw_file_close(o.f);
  o.f = 0;
  xsw_file_remove(p.tmp);
  return code;
}

}  // namespace

// Writes empty views and variables and one empty record per page. All sizes are known beforehand,
// so the index goes out complete in one pass and only the word at offset 12 is filled in later.
int doc_udt_create(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!enabled(ctx)) return ZK_OK;
  SectionItem* item = eng_current_item(ctx);
  Paths p;
  if (!document || !item || !make_paths(ctx, &p)) return ZK_ERR_GENERAL;
  int64_t size = book_size(ctx, document);
  if (size < 0) return ZK_ERR_GENERAL;
  Out o;
  if (!(o.f = xsw_file_open(p.tmp, kWb))) return ZK_ERR_FILE_OPEN;
  uint32_t n = page_count(item);
  write_header(o, document, "4.00", size);
  o.b16(0xFF05);
  // The length word is informative: the views, variables, string, count and index.
  o.b32(6 + 11 + 2 + 4 + 16 * n + 2);
  o.b16(0xFF04);
  o.b32(0);
  write_variables(o, nullptr);
  o.string(nullptr, 0);
  o.b32(n);
  // Equal records make the offsets simple: with two pages the index and its two closing bytes take
  // 34 bytes, so the first record lies 34 bytes on and the second 24 after it.
  uint32_t first = o.pos + 16 * n + 2, record = page_record_size(nullptr);
  for (uint32_t j = 0; j < n; ++j) {
    o.b32(first + j * record);
    o.b32(record);
    o.b32(0);
    o.b32(kNoBlock);
  }
  o.b8(0);
  o.b8(0);
  for (uint32_t j = 0; j < n; ++j) write_page_record(o, page_id(item, j), nullptr);
  o.at(12);
  o.b32(first);
  return finish(o, p, true);
}

int doc_udt_open_book(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!enabled(ctx)) return ZK_OK;
  // Any load error, not just a missing file, leads to a new empty file; an old one is then found
  // under the backup name.
  if (doc_udt_load(ctx, document) == ZK_OK) return ZK_OK;
  return doc_udt_create(ctx, document) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// ------------------------------------------------ notes

int doc_udt_load_page_notes(ZkEngineContext* ctx, UdtPage* page, XswFile file) {
  if (!enabled(ctx)) return ZK_OK;
  SectionItem* item = eng_current_item(ctx);
  if (!page || !item || !item->udt_pages || page < item->udt_pages || page >= item->udt_pages + item->udt_page_count)
    return ZK_ERR_GENERAL;
  uint32_t j = static_cast<uint32_t>(page - item->udt_pages);
  In in;
  Index ix;
  XswFile f = 0;
  int r = open_index(ctx, file, false, in, &ix, &f);
  uint32_t entry[4];
  NoteBlock b;
  if (r == ZK_OK && !index_entry(in, ix, j, entry)) r = ZK_ERR_GENERAL;
  // A page without stored notes still goes through the steps below, so that its list is set up and
  // notes_loaded tells a later save that the empty list is complete.
  bool has = r == ZK_OK && entry[2] && entry[3] != kNoBlock;
  if (has && !note_block_in(in, entry[3], &b)) r = ZK_ERR_GENERAL;
  if (r == ZK_OK && !page->notes.capacity && eng_ptrarray_init(ctx, &page->notes, 4, 4) != ZK_OK) r = no_memory(ctx);
  uint8_t* text = has && r == ZK_OK ? static_cast<uint8_t*>(eng_pool_alloc(pool(ctx), 65536)) : nullptr;
  if (has && r == ZK_OK && !text) r = no_memory(ctx);
  for (uint32_t k = 0; has && r == ZK_OK && k < b.count; ++k) {
    NoteEntry e{};
    EngineRangeEntry* note = nullptr;
    if (!note_entry_in(in, b, k, &e)) r = ZK_ERR_GENERAL;
    if (r != ZK_OK || e.kind != 0 || (r = note_make(ctx, in, b, e, text, &note)) != ZK_OK) continue;
    if (eng_array_append(ctx, &page->notes, note) != ZK_OK) {
      r = no_memory(ctx);
      cmd_range_entry_free(ctx, note);
    }
  }
  eng_pool_free(pool(ctx), text);
  close_if(f);
  // Set only after a full read: a save of all loaded pages lets this list replace the stored
  // notes, and half a list would lose the rest.
  if (r == ZK_OK) page->notes_loaded = 1;
  if (r == ZK_ERR_FILE_OPEN || r == ZK_ERR_NO_MEMORY) return r;
  return r == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// Gives one kind-0 note per call and opens the file anew each time. If page 0 holds kinds 0, 1, 0,
// the cursors go from (0, 0) to (0, 1) and (0, 3), and the third call moves on to later pages.
// text_buffer must hold 65,536 bytes. At the end the page cursor becomes kNoBlock and the result
// is still ZK_OK.
int doc_udt_next_note(ZkEngineContext* ctx, uint32_t* page_cursor, uint32_t* entry_cursor, uint8_t* text_buffer,
                      uint32_t* start_out, uint32_t* position_cursor) {
  if (!enabled(ctx)) return ZK_OK;
  if (!page_cursor || !entry_cursor || !text_buffer || !start_out || !position_cursor) return ZK_ERR_ARGUMENT;
  if (*page_cursor == kNoBlock) return ZK_OK;
  In in;
  Index ix;
  XswFile f = 0;
  int r = open_index(ctx, 0, false, in, &ix, &f);
  bool found = false;
  for (uint32_t j = *page_cursor; r == ZK_OK && !found && j < ix.pages; ++j) {
    uint32_t entry[4];
    NoteBlock b;
    if (!index_entry(in, ix, j, entry)) r = ZK_ERR_GENERAL;
    if (r != ZK_OK || !entry[2] || entry[3] == kNoBlock) continue;
    if (!note_block_in(in, entry[3], &b)) r = ZK_ERR_GENERAL;
    for (uint32_t k = j == *page_cursor ? *entry_cursor : 0; r == ZK_OK && k < b.count; ++k) {
      NoteEntry e{};
      uint8_t colour[3];
      if (!note_entry_in(in, b, k, &e)) r = ZK_ERR_GENERAL;
      else if (e.kind != 0) continue;
      else if (!note_detail_in(in, b, e, colour, text_buffer, 65536, nullptr)) r = ZK_ERR_GENERAL;
      else {
        *page_cursor = j;
        *entry_cursor = k + 1;
        *start_out = e.start;
        ++*position_cursor;
        found = true;
        break;
      }
    }
  }
  close_if(f);
  if (r != ZK_OK) return r == ZK_ERR_FILE_OPEN ? r : ZK_ERR_GENERAL;
  if (!found) *page_cursor = kNoBlock;
  return ZK_OK;
}

// ------------------------------------------------ rewrites

namespace {

// kSave puts live lists in the place of stored notes. The other two leave the live lists alone and
// drop stored kind-0 entries, either the listed ones or all.
enum class Rewrite { kSave, kDeletePending, kDeleteAll };

// One entry of a note block as the rewrite writes it: a stored entry with
// its detail copied from the old file, or a live note with a made detail.
struct Planned {
  uint8_t kind;
  uint32_t start;
  uint32_t end;
  uint32_t stored_offset;
  int64_t detail_at;     // in the old file; -1 none
  uint32_t detail_size;  // bytes of the detail without its trailing 00
  const EngineRangeEntry* live;
};

// A note's text in UTF-8 as it is written: cut, at a character, to what a
// string can hold.
uint32_t utf8_size(const uint16_t* text, uint8_t* scratch) {
  if (!text) return 0;
  // The common case only measures. A longer text is converted into scratch, which must hold 65,536
  // bytes, because the conversion tells how many bytes remain after the cut.
  uint32_t n = eng_utf16_utf8_size(text, eng_wcslen(text));
  return n <= 0xFFFF ? n : eng_utf16_to_utf8(text, eng_wcslen(text), scratch, 0x10000);
}

// The stored entry's detail: where it lies and how long it is (kind 0:
// tag, length and what the length counts but the trailing 00; kind 1: 24
// bytes; other kinds none).
bool stored_detail(In& in, const NoteBlock& b, const NoteEntry& e, Planned* p) {
  p->detail_at = -1;
  p->detail_size = 0;
  if (e.kind > 1) return true;
  int64_t at = b.at + e.offset;
  if (at < b.entries || at >= b.end) return false;
  if (e.kind == 1) {
    p->detail_at = at;
    p->detail_size = 24;
    return 24 <= b.end - at;
  }
  uint16_t tag = 0;
  uint32_t length = 0;
  // 19 is the least length: 16 fixed bytes, the length word of an empty string and the trailing
  // 00. A 5-byte text gives length 24 and detail_size 6 + 23 = 29; write_note_block adds the 00
  // itself.
  if (!seek_to(in, at) || !u16(in, &tag) || !u32(in, &length) || length < 19 || length - 1 > b.end - in.pos)
    return false;
  p->detail_at = at;
  p->detail_size = 6 + length - 1;
  return true;
}

bool copy_bytes(In& in, Out& o, int64_t at, uint32_t n) {
  uint8_t buffer[4096];
  if (!seek_to(in, at)) return false;
  while (n) {
    uint32_t step = n < sizeof buffer ? n : sizeof buffer;
    if (!rd(in, buffer, step)) return false;
    o.bytes(buffer, step);
    n -= step;
  }
  return o.ok;
}

struct RewriteJob {
  Rewrite what;
  int32_t save_page = -1;  // kSave: the page, or -1 for every loaded page
  const ZkPtrArray* pending = nullptr;
  uint32_t next_pending = 0;
};

// Tells whether page j's live list replaces its stored notes. A page named in save_page counts
// even if its notes were not loaded, so its list must be complete by then. Pages with no_notes set
// stay as stored.
bool saves(const RewriteJob& job, const UdtPage* pages, uint32_t j) {
  if (job.what != Rewrite::kSave || !pages || pages[j].no_notes) return false;
  return job.save_page >= 0 ? uint32_t(job.save_page) == j : pages[j].notes_loaded != 0;
}

// Must be asked once per stored entry, in file order, because it follows the pending list with a
// single cursor. That list has to be sorted by page and entry: in the order (1, 0), (0, 2) the
// second would hold the cursor, and nothing after it would be dropped.
bool dropped(RewriteJob& job, uint32_t page, uint32_t entry, uint8_t kind) {
  if (kind != 0) return false;
  if (job.what == Rewrite::kDeleteAll) return true;
  if (job.what != Rewrite::kDeletePending || !job.pending || job.next_pending >= job.pending->count) return false;
  auto* p = static_cast<const UdtPending*>(job.pending->items[job.next_pending]);
  if (!p || p->page != page || p->entry != entry) return false;
  ++job.next_pending;
  return true;
}

// Writes one page's note block; 0, -17 or -255.
int write_note_block(ZkEngineContext* ctx, In& in, Out& o, const NoteBlock* old, const Planned* plan, uint32_t m,
                     uint8_t* scratch) {
  uint32_t unit = old && old->unit ? old->unit : kSlotUnit;
  uint32_t slots = old ? old->slots : 0;
  for (uint32_t k = 0; k < m; ++k)
    if (plan[k].start / unit + 1 > slots) slots = plan[k].start / unit + 1;  // grown rather than failed
  if (slots > 0xFFFF || m > 0xFFFF) return ZK_ERR_GENERAL;
  auto* first = static_cast<uint16_t*>(eng_pool_alloc(pool(ctx), 4 * (slots ? slots : 1)));
  if (!first) return no_memory(ctx);
  uint16_t* last = first + (slots ? slots : 1);
  for (uint32_t s = 0; s < slots; ++s) first[s] = last[s] = 0xFFFF;
  for (uint32_t k = 0; k < m; ++k) {
    uint32_t s = plan[k].start / unit;
    uint32_t index = 0;
    // Finds the nearest filled slot at or below s and numbers the new entry after its last one;
    // filled slots above then move up by one. With unit 126, starts 10, 20 and 300 give slot 0 the
    // range 0 to 1, leave slot 1 at 0xFFFF and give slot 2 the range 2 to 2.
    for (uint32_t t = s + 1; t-- > 0;)
      if (first[t] != 0xFFFF) {
        index = last[t] + 1u;
        break;
      }
    if (first[s] == 0xFFFF) first[s] = static_cast<uint16_t>(index);
    last[s] = static_cast<uint16_t>(index);
    for (uint32_t t = s + 1; t < slots; ++t)
      if (first[t] != 0xFFFF) ++first[t], ++last[t];
  }
  // head is the distance from the tag to the first detail. One slot and one note with 5 bytes of
  // text give head 31 and details 30, so the length word is 31 - 6 + 30 + 1 = 56.
  uint32_t head = 2 + 4 + 4 + 2 + 4 * slots + 2 + 13 * m, details = 0;
  for (uint32_t k = 0; k < m; ++k) details += plan[k].detail_size + 1;
  o.b16(old ? old->tag : 0xFF42);
  o.b32(head - 6 + details + 1);
  o.b32(unit);
  o.b16(static_cast<uint16_t>(slots));
  for (uint32_t s = 0; s < slots; ++s) {
    // The slot words go out low byte first, unlike the other numbers written here, so b16 must not
    // be used for them.
    uint8_t w[4] = {uint8_t(first[s]), uint8_t(first[s] >> 8), uint8_t(last[s]), uint8_t(last[s] >> 8)};
    o.bytes(w, 4);
  }
  eng_pool_free(pool(ctx), first);
  o.b16(static_cast<uint16_t>(m));
  uint32_t at = head;
  for (uint32_t k = 0; k < m; ++k) {
    o.b8(plan[k].kind);
    o.b32(plan[k].start);
    o.b32(plan[k].end);
    o.b32(plan[k].kind > 1 ? plan[k].stored_offset : at);
    // Must grow by exactly what the loop below writes for the entry: its detail and one 00, the
    // latter also for an entry without a detail.
    at += plan[k].detail_size + 1;
  }
  for (uint32_t k = 0; k < m && o.ok; ++k) {
    const Planned& p = plan[k];
    if (p.live) {
      uint32_t n = p.detail_size - 6 - 16 - 2;
      uint8_t fixed[16] = {0, 0, 0, 0, 10, 0, 0, 0, 64, 100, p.live->red, p.live->green, p.live->blue, 0, 0, 0};
      o.b16(0xFF43);
      o.b32(n + 19);
      o.bytes(fixed, 16);
      if (n) eng_utf16_to_utf8(p.live->text, eng_wcslen(p.live->text), scratch, n + 1);
      o.string(scratch, n);
    } else if (p.detail_at >= 0 && !copy_bytes(in, o, p.detail_at, p.detail_size)) {
      return ZK_ERR_GENERAL;
    }
    o.b8(0);
  }
  o.b8(0);
  return o.ok ? ZK_OK : ZK_ERR_GENERAL;
}

// Builds the new file while the old one stays open, since stored details are copied straight from
// it. Sizes of note blocks come out only while writing, so the index, the block length and the
// first record's offset start as zeros and are patched last.
int rewrite(ZkEngineContext* ctx, RewriteJob& job) {
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  Paths p;
  if (!d || !item || !make_paths(ctx, &p)) return ZK_ERR_GENERAL;
  if (item->udt_views.count > 2 + 255) return ZK_ERR_GENERAL;  // the count is one byte
  XswFile old = xsw_file_open(p.file, kRb);
  if (!old && job.what == Rewrite::kSave) {
    if (doc_udt_create(ctx, d) != ZK_OK) return ZK_ERR_GENERAL;
    old = xsw_file_open(p.file, kRb);
  }
  if (!old) return ZK_ERR_GENERAL;
  In in;
  Index ix;
  XswFile unused = 0;
  // The stored views and variables must not be applied here: the live ones are about to be written
  // and would be overwritten. The call also checks that the page counts agree.
  int r = open_index(ctx, old, false, in, &ix, &unused);
  char version[4] = {'4', '.', '0', '0'};
  if (r == ZK_OK && (!seek_to(in, 6) || !rd(in, version, 4))) r = ZK_ERR_GENERAL;
  uint32_t n = page_count(item);
  auto* stored = r == ZK_OK ? static_cast<uint32_t*>(eng_pool_calloc(pool(ctx), n ? n : 1, 16)) : nullptr;
  if (r == ZK_OK && !stored) r = no_memory(ctx);
  for (uint32_t j = 0; r == ZK_OK && j < n; ++j)
    if (!index_entry(in, ix, j, stored + 4 * j)) r = ZK_ERR_GENERAL;
  if (r != ZK_OK) {
    eng_pool_free(pool(ctx), stored);
    xsw_file_close(old);
    return r == ZK_ERR_NO_MEMORY ? r : ZK_ERR_GENERAL;
  }
  if (d->udt_save_mode == 1) {
    if (views_ready(ctx, &item->udt_views) == ZK_OK) {
      auto** v = reinterpret_cast<BookmarkEntry**>(item->udt_views.items);
      if (doc_view_is_valid(d, v[0])) {
        eng_pool_free(pool(ctx), v[1]->comment);
        *v[1] = *v[0];
        // The struct copy took over the comment pointer of view 0. Clearing it and making a fresh
        // copy gives each view its own label, so neither is freed twice.
        v[1]->comment = nullptr;
        if (v[0]->comment) eng_bookmark_comment_set(ctx, v[1], v[0]->comment);
      }
      eng_bookmark_entry_set(ctx, &item->udt_views, 0, nullptr);
    }
  }
  UdtPage* pages = item->udt_page_count == n ? item->udt_pages : nullptr;
  Out o;
  if (!(o.f = xsw_file_open(p.tmp, kWb))) {
    eng_pool_free(pool(ctx), stored);
    xsw_file_close(old);
    return ZK_ERR_GENERAL;
  }
  write_header(o, d, version, book_size(ctx, d));
  o.b16(0xFF05);
  uint32_t block_start = o.pos;
  o.b32(0);
  write_views(ctx, o, &item->udt_views);
  write_variables(o, d->udt_variables);
  o.string(ix.string, ix.string_len);
  o.b32(n);
  uint32_t index_at = o.pos;
  for (uint32_t j = 0; j < 4 * n; ++j) o.b32(0);
  o.b8(0);
  o.b8(0);
  uint32_t first_record = o.pos;
  auto* written_index = static_cast<uint32_t*>(eng_pool_calloc(pool(ctx), n ? n : 1, 16));
  auto* scratch = static_cast<uint8_t*>(eng_pool_alloc(pool(ctx), 65536));
  if (!written_index || !scratch) r = no_memory(ctx);
  for (uint32_t j = 0; r == ZK_OK && o.ok && j < n; ++j) {
    const NamedValueList* vars = pages ? pages[j].variables : nullptr;
    uint32_t* w = written_index + 4 * j;
    w[0] = o.pos;
    w[1] = page_record_size(vars);
    w[2] = 0;
    w[3] = kNoBlock;
    write_page_record(o, page_id(item, j), vars);
    const uint32_t* s = stored + 4 * j;
    bool had = s[2] && s[3] != kNoBlock;
    bool save = saves(job, pages, j);
    const ZkPtrArray* live = save ? &pages[j].notes : nullptr;
    if (!had && !(live && live->count)) continue;
    NoteBlock b;
    if (had && !note_block_in(in, s[3], &b)) {
      r = ZK_ERR_GENERAL;
      break;
    }
    uint32_t m = (had ? b.count : 0) + (live ? live->count : 0);
    auto* plan = static_cast<Planned*>(eng_pool_calloc(pool(ctx), m ? m : 1, sizeof(Planned)));
    if (!plan) {
      r = no_memory(ctx);
      break;
    }
    uint32_t count = 0;
    for (uint32_t k = 0; r == ZK_OK && had && k < b.count; ++k) {
      NoteEntry e{};
      if (!note_entry_in(in, b, k, &e)) {
        r = ZK_ERR_GENERAL;
        break;
      }
      // A saved page's stored notes give way to its live list; entries of
      // other kinds stay on every page.
      if ((save && e.kind == 0) || dropped(job, j, k, e.kind)) continue;
      Planned& pl = plan[count];
      pl = Planned{e.kind, e.start, e.end, e.offset, -1, 0, nullptr};
      if (!stored_detail(in, b, e, &pl)) r = ZK_ERR_GENERAL;
      ++count;
    }
    for (uint32_t k = 0; r == ZK_OK && live && k < live->count; ++k) {
      auto* note = static_cast<const EngineRangeEntry*>(live->items[k]);
      if (!note) continue;
      plan[count++] = Planned{0, note->start, note->end, 0, -1, 6 + 16 + 2 + utf8_size(note->text, scratch), note};
    }
    if (r == ZK_OK) {
      // count includes kept entries of other kinds. If it falls to 0, the block is still written
      // with its slots, but readers see a page without notes and a later rewrite does not carry
      // the block over.
      w[2] = count;
      w[3] = o.pos;
      r = write_note_block(ctx, in, o, had ? &b : nullptr, plan, count, scratch);
    }
    eng_pool_free(pool(ctx), plan);
  }
  eng_pool_free(pool(ctx), scratch);
  if (r == ZK_OK && o.ok) {
    uint32_t end = o.pos;
    o.at(12);
    o.b32(first_record);
    o.at(block_start);
    // The length runs from behind its own word to the end of the file, hence the 4 taken off.
    o.b32(end - block_start - 4);
    o.at(index_at);
    for (uint32_t j = 0; j < 4 * n; ++j) o.b32(written_index[j]);
  }
  eng_pool_free(pool(ctx), written_index);
  eng_pool_free(pool(ctx), stored);
  // Closed only after the last detail has been copied, and before finish renames the new file over
  // this one.
  xsw_file_close(old);
  if (r != ZK_OK) return fail(o, p, r == ZK_ERR_NO_MEMORY ? r : ZK_ERR_GENERAL);
  return finish(o, p, false);
}

}  // namespace

// Mode 1 saves the given page, which must lie inside the current item's array because its index is
// worked out from the pointer. Mode 2 ignores page and saves the pages whose notes are loaded.
int doc_udt_save_notes(ZkEngineContext* ctx, void* page, int32_t mode) {
  if (!enabled(ctx)) return ZK_OK;
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  RewriteJob job{Rewrite::kSave};
  if (mode == 1) {
    auto* p = static_cast<UdtPage*>(page);
    if (!p || !item->udt_pages || p < item->udt_pages || p >= item->udt_pages + item->udt_page_count)
      return ZK_ERR_GENERAL;
    job.save_page = static_cast<int32_t>(p - item->udt_pages);
  } else if (mode != 2) {
    return ZK_ERR_GENERAL;
  }
  int r = rewrite(ctx, job);
  // The page just saved counts as used: the entry trim keeps it a while.
  if (r == ZK_OK && mode == 1 && item->entries && job.save_page < item->entry_count) {
    ItemEntry& e = item->entries[job.save_page];
    if (e.record && e.age < UINT32_MAX) ++e.age;
  }
  return r;
}

// The items must be in file order, as dropped needs. On success all of them are freed, matched or
// not, and the list is emptied; on failure it stays as it was, so the call can be repeated.
int doc_udt_delete_notes(ZkEngineContext* ctx, ZkPtrArray* pending) {
  if (!enabled(ctx)) return ZK_OK;
  if (!pending) return ZK_ERR_ARGUMENT;
  RewriteJob job{Rewrite::kDeletePending};
  job.pending = pending;
  int r = rewrite(ctx, job);
  if (r == ZK_OK) {
    for (uint32_t i = 0; i < pending->count; ++i) doc_udt_pending_free(ctx, static_cast<UdtPending*>(pending->items[i]));
    pending->count = 0;
  }
  return r;
}

// document is only tested for null: the rewrite works on the engine's current document and drops
// the kind-0 entries of all its pages.
int doc_udt_delete_all_notes(ZkEngineContext* ctx, DocumentRecord* document, int32_t kind) {
  if (!enabled(ctx)) return ZK_OK;
  if (!document || kind != 0) return ZK_ERR_GENERAL;
  RewriteJob job{Rewrite::kDeleteAll};
  return rewrite(ctx, job);
}

// ------------------------------------------------ the file of a closed book

namespace {

void drop_views(ZkEngineContext* ctx, ZkPtrArray* list) {
  for (uint32_t i = 0; list && i < list->count; ++i) {
    auto* e = static_cast<BookmarkEntry*>(list->items[i]);
    if (e) eng_pool_free(pool(ctx), e->comment);
    eng_pool_free(pool(ctx), e);
  }
  if (list) list->count = 0;
}

// Sets up a list at its first element, so callers may pass zeroed lists. On failure the element
// still belongs to the caller.
int keep(ZkEngineContext* ctx, ZkPtrArray* list, void* element) {
  if (!list->capacity && eng_ptrarray_init(ctx, list, 4, 4) != ZK_OK) return no_memory(ctx);
  return eng_array_append(ctx, list, element) == ZK_OK ? ZK_OK : no_memory(ctx);
}

// Flag 1 asks for the reading positions, 2 for bookmarks and 4 for notes. The limits count what
// the lists already hold, so a caller who wants the full number passes them empty.
int read_closed(ZkEngineContext* ctx, In& in, uint32_t flags, uint32_t first_bookmark, uint32_t max_bookmarks,
                uint32_t first_note, uint32_t max_notes, ZkPtrArray* positions, ZkPtrArray* bookmarks,
                ZkPtrArray* note_pages, ZkPtrArray* notes) {
  Index ix;
  ZkPtrArray views{};
  NamedValueList* vars = nullptr;
  int r = index_in(ctx, in, nullptr, &views, &vars, &ix);
  obj_named_list_free(ctx, vars);
  for (uint32_t i = 0; r == ZK_OK && i < views.count; ++i) {
    auto* e = static_cast<BookmarkEntry*>(views.items[i]);
    bool taken = false;
    if (i < 2 && (flags & 1) && e->page_id) {
      r = keep(ctx, positions, e);
      taken = r == ZK_OK;
    } else if (i >= 2 && (flags & 2) && i - 1 >= first_bookmark && bookmarks->count < max_bookmarks) {
      // Item 2 is bookmark number 1, hence i - 1. With first_bookmark 2, max_bookmarks 3 and an
      // empty list, items 3, 4 and 5 are taken.
      r = keep(ctx, bookmarks, e);
      taken = r == ZK_OK;
    }
    // The view now belongs to the other list; the null keeps drop_views from freeing it.
    if (taken) views.items[i] = nullptr;
  }
  drop_views(ctx, &views);
  eng_ptrarray_free(ctx, &views);
  uint32_t number = 0;
  uint8_t* text = (flags & 4) && r == ZK_OK ? static_cast<uint8_t*>(eng_pool_alloc(pool(ctx), 65536)) : nullptr;
  if ((flags & 4) && r == ZK_OK && !text) r = no_memory(ctx);
  for (uint32_t j = 0; text && r == ZK_OK && j < ix.pages && notes->count < max_notes; ++j) {
    uint32_t entry[4];
    NoteBlock b;
    if (!index_entry(in, ix, j, entry)) r = ZK_ERR_GENERAL;
    if (r != ZK_OK || !entry[2] || entry[3] == kNoBlock) continue;
    if (!note_block_in(in, entry[3], &b)) r = ZK_ERR_GENERAL;
    for (uint32_t k = 0; r == ZK_OK && k < b.count && notes->count < max_notes; ++k) {
      NoteEntry e{};
      EngineRangeEntry* note = nullptr;
      if (!note_entry_in(in, b, k, &e)) r = ZK_ERR_GENERAL;
      // number counts kind-0 notes across all pages, so its increment comes after the tests for
      // errors and other kinds. With first_note 3 the first two are passed over.
      if (r != ZK_OK || e.kind != 0 || ++number < first_note) continue;
      if ((r = note_make(ctx, in, b, e, text, &note)) != ZK_OK) break;
      if ((r = keep(ctx, notes, note)) != ZK_OK) {
        cmd_range_entry_free(ctx, note);
        break;
      }
      // The page's index itself is stored in the pointer, so nothing in this list may be freed.
      // One is added per note, which keeps the two lists parallel.
      r = keep(ctx, note_pages, reinterpret_cast<void*>(uintptr_t{j}));
    }
  }
  eng_pool_free(pool(ctx), text);
  return r;
}

}  // namespace

// Reads a file by path, without comparing it with any open book. First numbers start at 1, and 0
// is taken as 1. On success the caller owns the views and notes in the lists.
int doc_udt_read_file(ZkEngineContext* ctx, const uint16_t* path, uint32_t flags, uint32_t first_bookmark,
                      uint32_t max_bookmarks, uint32_t first_note, uint32_t max_notes, ZkPtrArray* positions,
                      ZkPtrArray* bookmarks, ZkPtrArray* note_pages, ZkPtrArray* notes) {
  // A closed book has no viewer to switch the file off; an open one may.
  if (ctx && ctx->globals && ctx->globals->viewer && !enabled(ctx)) return ZK_OK;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (!path || !positions || !bookmarks || !note_pages || !notes) return ZK_ERR_ARGUMENT;
  XswFile f = xsw_file_open(path, kRb);
  if (!f) return ZK_ERR_FILE_OPEN;
  In in;
  int r = in_start(in, f) ? read_closed(ctx, in, flags, first_bookmark ? first_bookmark : 1, max_bookmarks,
                                        first_note ? first_note : 1, max_notes, positions, bookmarks, note_pages, notes)
                          : ZK_ERR_GENERAL;
  xsw_file_close(f);
  if (r != ZK_OK) {
    // After an error no half result is left for the caller. This also drops views that were in the
    // lists before the call.
    drop_views(ctx, positions);
    drop_views(ctx, bookmarks);
    doc_text_block_release(ctx, notes);
    note_pages->count = 0;
  }
  return r == ZK_ERR_NO_MEMORY ? r : (r == ZK_OK ? ZK_OK : ZK_ERR_GENERAL);
}
