// The content databases of a database-backed book: "kjroot.db" (views and
// contents) and one "BigImage.db" per image view. Each database is read
// into memory and opened read-only there, so nothing is written beside the
// book. The statements are fixed texts; the book's schema is not trusted.
#include <sqlite3.h>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

constexpr int32_t kGeneral = ZK_ERR_GENERAL;

// Zeroed pool memory, with a failure noted in last_error. The zeroing lets the free functions
// below work on records that were only partly filled.
void* record(ZkEngineContext* ctx, uint32_t size) {
  void* p = bvf_calloc(1, size, ctx);
  if (!p && ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return p;
}

// UTF-8 to a pool copy of 16-bit text (surrogate pairs above U+FFFF); an
// ill-formed byte becomes U+FFFD. Null when the pool is out.
uint16_t* utf16_copy(ZkEngineContext* ctx, const unsigned char* text) {
  uint64_t n = 0;
  while (text[n]) ++n;
  // Keeps 2 * n + 2 within 31 bits. That many units are enough, because no sequence gives more
  // units than it has bytes: four bytes give at most two.
  if (n >= 0x7FFFFFFF / 2) return nullptr;
  auto* out = static_cast<uint16_t*>(record(ctx, static_cast<uint32_t>(2 * n + 2)));
  if (!out) return nullptr;
  uint32_t w = 0;
  for (uint64_t i = 0; i < n;) {
    uint32_t c = text[i];
    uint32_t extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A stray continuation byte, or a sequence reaching beyond the closing 0, is replaced at once.
    // One that reaches exactly the closing 0 is let through, and fails the continuation test below
    // because 0 is not of the form 10xxxxxx.
    if (c >= 0x80 && (extra == 0 || i + extra >= n + 1)) {
      out[w++] = 0xFFFD;
      ++i;
      continue;
    }
    // The mask strips the length marker from the lead byte: 0x1F, 0x0F or 0x07 for one, two or
    // three further bytes. E3 81 82 gives 3, then 3 << 6 | 1, then 0x3042.
    uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (uint32_t k = 1; k <= extra; ++k) {
      uint32_t b = text[i + k];
      if ((b & 0xC0) != 0x80) ok = false;
      code = (code << 6) | (b & 0x3F);
    }
    if (!ok) {
      out[w++] = 0xFFFD;
      // Only the lead byte is passed over, so a valid character starting right behind it is still
      // found.
      ++i;
      continue;
    }
    i += extra + 1;
    if (code >= 0x10000 && code <= 0x10FFFF) {
      // U+1F600 becomes 0xF600 here; its upper bits 0x3D give D83D and its lower ten bits 0x200
      // give DE00.
      code -= 0x10000;
      out[w++] = static_cast<uint16_t>(0xD800 | (code >> 10));
      out[w++] = static_cast<uint16_t>(0xDC00 | (code & 0x3FF));
    } else {
      out[w++] = static_cast<uint16_t>(code > 0x10FFFF ? 0xFFFD : code);
    }
  }
  out[w] = 0;
  return out;
}

// 16-bit text back to UTF-8 (a pool copy).
char* utf8_copy(ZkEngineContext* ctx, const uint16_t* text) {
  uint32_t n = eng_wcslen(text);
  // Three bytes per unit are enough: a single unit takes at most three, and a surrogate pair takes
  // four for its two units.
  auto* out = static_cast<char*>(record(ctx, 3 * n + 1));
  if (!out) return nullptr;
  uint32_t w = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80. The extra ++i
      // below passes over the second unit.
      uint32_t code = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      out[w++] = static_cast<char>(0xF0 | (code >> 18));
      out[w++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out[w++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out[w++] = static_cast<char>(0x80 | (code & 0x3F));
      ++i;
    } else if (c < 0x80) {
      out[w++] = static_cast<char>(c);
    } else if (c < 0x800) {
      out[w++] = static_cast<char>(0xC0 | (c >> 6));
      out[w++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out[w++] = static_cast<char>(0xE0 | (c >> 12));
      out[w++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[w++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out[w] = 0;
  return out;
}

// A NULL column is copied as an empty string, so a null result here means only that memory ran
// out.
char* text_copy(ZkEngineContext* ctx, const unsigned char* text) {
  const char* t = text ? reinterpret_cast<const char*>(text) : "";
  uint32_t n = eng_strlen(t);
  auto* out = static_cast<char*>(record(ctx, n + 1));
  if (out) bvf_memcpy(out, t, n + 1);
  return out;
}

// A 16-bit text column that must be present and not empty.
uint16_t* required_text(ZkEngineContext* ctx, sqlite3_stmt* st, int column) {
  // SQLite owns this text and may drop it at the next step, so a copy is returned. Null stands for
  // a missing or empty column as well as for lack of memory, and the callers treat these alike.
  const unsigned char* t = sqlite3_column_text(st, column);
  if (!t || !t[0]) return nullptr;
  return utf16_copy(ctx, t);
}

// Names a fixed statement may read: a table of the database, never a view,
// so that no statement text of the book runs.
bool is_table(sqlite3* db, const char* name) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "select type from sqlite_schema where name = ?1", -1, &st, nullptr) != SQLITE_OK)
    return false;
  // SQLITE_STATIC makes SQLite use name in place, which holds because the statement is finalized
  // before this function returns.
  sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
  bool table = false;
  if (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* type = sqlite3_column_text(st, 0);
    table = type && eng_strcmp(reinterpret_cast<const char*>(type), "table") == 0;
  }
  sqlite3_finalize(st);
  return table;
}

// Only the name in table is checked, so it must be the one that statement selects from. The caller
// finalizes the result; null covers both a missing table and a statement that does not compile.
sqlite3_stmt* prepare(sqlite3* db, const char* table, const char* statement) {
  if (!is_table(db, table)) return nullptr;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, statement, static_cast<int>(eng_strlen(statement)) + 1, &st, nullptr) != SQLITE_OK)
    return nullptr;
  sqlite3_reset(st);
  return st;
}

void view_free(ZkEngineContext* ctx, ViewRecord* v) {
  if (!v) return;
  bvf_free_if(v->directory, ctx);
  bvf_free_if(v->column7, ctx);
  bvf_free_if(v->version, ctx);
  bvf_free(v, ctx);
}

void content_free(ZkEngineContext* ctx, ContentListRecord* c) {
  if (!c) return;
  bvf_free_if(c->title, ctx);
  bvf_free_if(c->page_text, ctx);
  bvf_free(c, ctx);
}

// Appends one record per row and adds column 8 into *sum. Columns are taken by position from
// "select *", so the column order of the table matters. On failure the records already appended
// stay in views for the caller to release.
int32_t read_views(ZkEngineContext* ctx, sqlite3* db, ZkPtrArray* views, int32_t* sum) {
  sqlite3_stmt* st = prepare(db, "tbl_viewID", "select * from tbl_viewID order by view_id");
  if (!st) return kGeneral;
  int32_t result = ZK_OK;
  int step;
  while ((step = sqlite3_step(st)) == SQLITE_ROW) {
    ViewRecord* v = bvf_viewrec_new(ctx);
    if (!v) {
      result = kGeneral;
      break;
    }
    v->column0 = sqlite3_column_int(st, 0);
    v->type = sqlite3_column_int(st, 1);
    v->column3 = sqlite3_column_int(st, 3);
    v->column4 = sqlite3_column_int(st, 4);
    v->column5 = sqlite3_column_int(st, 5);
    v->direction = sqlite3_column_int(st, 6);
    v->column8 = sqlite3_column_int(st, 8);
    v->directory = required_text(ctx, st, 2);
    v->column7 = required_text(ctx, st, 7);
    bool ok = v->directory && v->column7;
    // Column 9 may be NULL, which leaves version null, but an empty text there fails the load just
    // as it does in columns 2 and 7.
    if (ok && sqlite3_column_type(st, 9) != SQLITE_NULL) ok = (v->version = required_text(ctx, st, 9)) != nullptr;
    // A record that did not get into the list has no other owner yet, so it is freed here.
    if (!ok || eng_array_append(ctx, views, v) != ZK_OK) {
      view_free(ctx, v);
      result = kGeneral;
      break;
    }
    *sum = static_cast<int32_t>(static_cast<uint32_t>(*sum) + static_cast<uint32_t>(v->column8));
  }
  // The loop also ends when SQLite reports an error; only SQLITE_DONE means that the rows were
  // read to the end.
  if (result == ZK_OK && step != SQLITE_DONE) result = kGeneral;
  sqlite3_finalize(st);
  return result;
}

// Works like read_views, except that missing texts are allowed and become empty strings.
int32_t read_contents(ZkEngineContext* ctx, sqlite3* db, ZkPtrArray* contents) {
  sqlite3_stmt* st = prepare(db, "tbl_contentlist", "select * from tbl_contentlist order by content_list_id");
  if (!st) return kGeneral;
  int32_t result = ZK_OK;
  int step;
  while ((step = sqlite3_step(st)) == SQLITE_ROW) {
    ContentListRecord* c = bvf_contentrec_new(ctx);
    if (!c) {
      result = kGeneral;
      break;
    }
    c->column0 = sqlite3_column_int(st, 0);
    c->column1 = sqlite3_column_int(st, 1);
    c->column4 = sqlite3_column_int(st, 4);
    c->title = text_copy(ctx, sqlite3_column_text(st, 2));
    c->page_text = text_copy(ctx, sqlite3_column_text(st, 3));
    if (!c->title || !c->page_text || eng_array_append(ctx, contents, c) != ZK_OK) {
      content_free(ctx, c);
      result = kGeneral;
      break;
    }
  }
  if (result == ZK_OK && step != SQLITE_DONE) result = kGeneral;
  sqlite3_finalize(st);
  return result;
}

// Moves a working list into a pool array of exactly its count (none when empty).
template <typename T>
int32_t take(ZkEngineContext* ctx, ZkPtrArray* from, T*** to, uint32_t* count) {
  *to = nullptr;
  *count = 0;
  if (from->count == 0) return ZK_OK;
  auto** array = static_cast<T**>(record(ctx, from->count * static_cast<uint32_t>(sizeof(T*))));
  if (!array) return kGeneral;
  for (uint32_t i = 0; i < from->count; ++i) array[i] = static_cast<T*>(from->items[i]);
  *to = array;
  *count = from->count;
  // Ownership has moved to the new array. With the count at 0, the callers' cleanup loops over the
  // working list find nothing to free twice.
  from->count = 0;
  return ZK_OK;
}

// The image-book rows of one page under construction.
struct PageBuild {
  // Null between pages; the levels gathered for the page wait in the list until build_close moves
  // them over.
  ImagePage* page = nullptr;
  ZkPtrArray levels{};
};

// Also serves as the final cleanup of read_pages: after a successful close the list is empty and
// page is null, so nothing happens.
void build_drop(ZkEngineContext* ctx, PageBuild* b) {
  for (uint32_t i = 0; i < b->levels.count; ++i) bvf_level_free(ctx, static_cast<ImageLevel*>(b->levels.items[i]));
  b->levels.count = 0;
  if (b->page) bvf_page_free(ctx, b->page);
  b->page = nullptr;
}

// Closes the page under construction into the page list; a page without
// levels is dropped.
int32_t build_close(ZkEngineContext* ctx, PageBuild* b, ZkPtrArray* pages) {
  if (!b->page) return ZK_OK;
  if (b->levels.count == 0) {
    build_drop(ctx, b);
    return ZK_OK;
  }
  // level_count is a single byte, so 256 levels would be stored as 0. On this and the next failure
  // b keeps the page, and build_drop releases it.
  if (b->levels.count > 255) return kGeneral;
  ImagePage* page = b->page;
  uint32_t count = 0;
  if (take<ImageLevel>(ctx, &b->levels, &page->levels, &count) != ZK_OK) return kGeneral;
  page->level_count = static_cast<uint8_t>(count);
  // The page leaves b before it is appended, so a failed append frees it here and build_drop does
  // not free it again.
  b->page = nullptr;
  if (eng_array_append(ctx, pages, page) != ZK_OK) {
    bvf_page_free(ctx, page);
    return kGeneral;
  }
  return ZK_OK;
}

// Column 9, and the view's directory with it, name a file inside the book:
// the same check as every other book-supplied name, and no backslash.
bool image_name_ok(const char* name) {
  return name && name[0] && eng_book_name_check(name) == ZK_OK && !bvf_strchr(name, '\\');
}

// Turns rows into pages: successive rows with the same column 2 are levels of one page, and a
// change of that value closes the page and opens the next. Closed pages go to the caller's list,
// which keeps them on failure.
int32_t read_pages(ZkEngineContext* ctx, DocumentRecord* document, sqlite3* db, const char* dir,
                   ZkPtrArray* pages) {
  sqlite3_stmt* st = prepare(db, "tbl_bigimage", "select * from tbl_bigimage order by dsp_order, level");
  if (!st) return kGeneral;
  PageBuild b;
  int32_t result = eng_ptrarray_init(ctx, &b.levels, 0, 1) == ZK_OK ? ZK_OK : kGeneral;
  // Wider than the column value and starting at -1. A first row that really holds -1 still opens a
  // page, because b.page is null then.
  int64_t key = -1;
  uint8_t kind = 0;
  uint32_t dir_length = eng_strlen(dir);
  int step = SQLITE_DONE;
  while (result == ZK_OK && (step = sqlite3_step(st)) == SQLITE_ROW) {
    int32_t page_key = sqlite3_column_int(st, 2);
    if (page_key != key || !b.page) {
      if ((result = build_close(ctx, &b, pages)) != ZK_OK) break;
      // page_count is a 16-bit field, so a page after the 65535th fails the load.
      if (pages->count >= 65535) {
        result = kGeneral;
        break;
      }
      key = page_key;
      if (!(b.page = bvf_page_new(ctx))) {
        result = kGeneral;
        break;
      }
      // The background and the spread value come from the first row of a page only. A colour of
      // 0x336699 is stored as the bytes 33, 66, 99; NULL leaves background null.
      if (sqlite3_column_type(st, 6) != SQLITE_NULL) {
        uint32_t colour = static_cast<uint32_t>(sqlite3_column_int(st, 6));
        if (!(b.page->background = static_cast<uint8_t*>(record(ctx, 3)))) {
          result = kGeneral;
          break;
        }
        b.page->background[0] = static_cast<uint8_t>(colour >> 16);
        b.page->background[1] = static_cast<uint8_t>(colour >> 8);
        b.page->background[2] = static_cast<uint8_t>(colour);
      }
      b.page->spread = static_cast<uint8_t>(sqlite3_column_int(st, 7));
    }
    int32_t image_kind = sqlite3_column_int(st, 8);
    // The stored numbers differ from those kept in the reference: 1 becomes kind 0 and 0 becomes
    // kind 2, while 2 ends the load.
    if (image_kind == 2) {
      result = kGeneral;
      break;
    }
    if (image_kind == 1) kind = 0;
    if (image_kind == 0) kind = 2;
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 9));
    if (!image_name_ok(name)) {
      result = kGeneral;
      break;
    }
    uint32_t name_length = eng_strlen(name);
    ImageLevel* level = bvf_level_new(ctx);
    // Room for the directory, a slash, the name and the closing 0: "view1" and "a.jpg" take 5 + 1
    // + 5 + 1 = 12 bytes.
    auto* path = static_cast<char*>(record(ctx, dir_length + 1 + name_length + 1));
    if (!level || !path) {
      bvf_free_if(path, ctx);
      if (level) bvf_level_free(ctx, level);
      result = kGeneral;
      break;
    }
    bvf_memcpy(path, dir, dir_length);
    path[dir_length] = '/';
    bvf_memcpy(path + dir_length + 1, name, name_length + 1);
    // The first check saw the name alone; this one covers the directory and the joined path before
    // anything refers to it.
    if (!image_name_ok(path)) {
      bvf_free(path, ctx);
      bvf_level_free(ctx, level);
      result = kGeneral;
      break;
    }
    level->width = static_cast<int16_t>(sqlite3_column_int(st, 4));
    level->height = static_cast<int16_t>(sqlite3_column_int(st, 5));
    int32_t made = bvf_imageref_new(ctx, document, path, kind, level->width, level->height, &level->ref);
    // The reference holds its own duplicate of the path, so this one can go whether or not it was
    // made.
    bvf_free(path, ctx);
    if (made != ZK_OK || eng_array_append(ctx, &b.levels, level) != ZK_OK) {
      // Releases the reference along with the level if only the append failed.
      bvf_level_free(ctx, level);
      result = kGeneral;
      break;
    }
  }
  if (result == ZK_OK && step != SQLITE_DONE) result = kGeneral;
  // The last page has no following row to close it, so it is closed here, and only after a
  // complete read.
  if (result == ZK_OK) result = build_close(ctx, &b, pages);
  build_drop(ctx, &b);
  eng_ptrarray_free(ctx, &b.levels);
  sqlite3_finalize(st);
  return result;
}

}  // namespace

// ---------------------------------------------------------------- records

ImageBook* bvf_pageset_new(ZkEngineContext* ctx) { return static_cast<ImageBook*>(record(ctx, sizeof(ImageBook))); }

// Overwrites the record without releasing what it held, so it is for new ones. A zoom of 100 over
// 100 is the ratio 1.
void bvf_pageset_init(ImageBook* book) {
  if (!book) return;
  *book = ImageBook{};
  book->partner = -1;
  book->zoom_num = 100;
  book->zoom_den = 100;
  book->word = 1;
}

ImagePage* bvf_page_new(ZkEngineContext* ctx) {
  auto* page = static_cast<ImagePage*>(record(ctx, sizeof(ImagePage)));
  bvf_page_init(page);
  return page;
}

void bvf_page_init(ImagePage* page) {
  if (page) *page = ImagePage{};
}

ImageLevel* bvf_level_new(ZkEngineContext* ctx) {
  auto* level = static_cast<ImageLevel*>(record(ctx, sizeof(ImageLevel)));
  bvf_level_init(level);
  return level;
}

void bvf_level_init(ImageLevel* level) {
  if (level) *level = ImageLevel{};
}

ViewList* bvf_viewlist_new(ZkEngineContext* ctx) { return static_cast<ViewList*>(record(ctx, sizeof(ViewList))); }
ViewRecord* bvf_viewrec_new(ZkEngineContext* ctx) {
  return static_cast<ViewRecord*>(record(ctx, sizeof(ViewRecord)));
}
ContentListRecord* bvf_contentrec_new(ZkEngineContext* ctx) {
  return static_cast<ContentListRecord*>(record(ctx, sizeof(ContentListRecord)));
}

// Releases the records and arrays and resets the list to empty, so it can be filled again; the
// list record itself is left to bvf_viewlist_free.
void bvf_viewlist_clear(ZkEngineContext* ctx, ViewList* list) {
  if (!list) return;
  for (uint32_t i = 0; i < list->view_count && list->views; ++i) view_free(ctx, list->views[i]);
  for (uint32_t i = 0; i < list->content_count && list->contents; ++i) content_free(ctx, list->contents[i]);
  bvf_free_if(list->views, ctx);
  bvf_free_if(list->contents, ctx);
  *list = ViewList{};
}

void bvf_viewlist_free(ZkEngineContext* ctx, ViewList* list) {
  if (!list) return;
  bvf_viewlist_clear(ctx, list);
  bvf_free(list, ctx);
}

// The record still belongs to the list and must not be freed by the caller. After
// bvf_viewlist_load it is the view with the lowest view_id, since the rows were read in that
// order.
int32_t bvf_viewlist_first(ZkEngineContext*, const ViewList* list, ViewRecord** out) {
  if (!list || !out || list->view_count == 0 || !list->views || !list->views[0]) return kGeneral;
  *out = list->views[0];
  return ZK_OK;
}

// The caller owns the new reference. Kind 5 needs no path: its path stays null, and the width and
// height passed in are not stored.
int32_t bvf_imageref_new(ZkEngineContext* ctx, DocumentRecord* document, const char* path, uint8_t kind,
                         int16_t width, int16_t height, ImageRef** out) {
  if (!ctx || !document || !out || (kind != 5 && !path)) return kGeneral;
  *out = nullptr;
  auto* ref = static_cast<ImageRef*>(record(ctx, sizeof(ImageRef)));
  if (!ref) return kGeneral;
  ref->kind = kind;
  if (kind != 5) {
    if (!(ref->path = bvf_strdup(ctx, path))) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      bvf_free(ref, ctx);
      return ZK_ERR_NO_MEMORY;
    }
    ref->width = width;
    ref->height = height;
  }
  *out = ref;
  return ZK_OK;
}

int32_t bvf_imageref_free(ZkEngineContext* ctx, ImageRef* ref) {
  if (!ref) return ZK_OK;
  // A loaded resource has to be handed back to the current document's resources. Without a
  // document the function returns before freeing anything, so ref stays allocated.
  if (ref->kind != 5 && ref->resource) {
    ViewerRecord* viewer = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
    DocumentRecord* document = viewer ? viewer->document : nullptr;
    if (!document) return kGeneral;
    lay_resource_release(ctx, &document->resources, ref->resource);
    ref->resource = nullptr;
  }
  ref->kind = 255;
  bvf_free_if(ref->path, ctx);
  bvf_free(ref, ctx);
  return ZK_OK;
}

void bvf_level_free(ZkEngineContext* ctx, ImageLevel* level) {
  if (!level) return;
  if (level->ref) bvf_imageref_free(ctx, level->ref);
  bvf_free(level, ctx);
}

// Expects level_count to match the levels array. A page still under construction has neither, as
// its levels are in PageBuild.
void bvf_page_free(ZkEngineContext* ctx, ImagePage* page) {
  if (!page) return;
  bvf_free_if(page->background, ctx);
  for (uint32_t i = 0; i < page->level_count && page->levels; ++i) bvf_level_free(ctx, page->levels[i]);
  bvf_free_if(page->levels, ctx);
  bvf_free(page, ctx);
}

// Frees the pages with their levels. The item it points to belongs to the document and is left
// alone.
int32_t bvf_pageset_free(ZkEngineContext* ctx, ImageBook* book) {
  if (!book) return kGeneral;
  for (uint32_t i = 0; i < book->page_count && book->pages; ++i) bvf_page_free(ctx, book->pages[i]);
  bvf_free_if(book->pages, ctx);
  bvf_free(book, ctx);
  return ZK_OK;
}

// ---------------------------------------------------------------- databases

int32_t bvf_db_open_member(ZkEngineContext* ctx, DocumentRecord* document, const char* member, sqlite3** out) {
  // The caller closes *out with sqlite3_close, which also releases the copy of the file.
  // ZK_ERR_NOT_FOUND means the member could not be sized or read; other failures give kGeneral.
  if (!ctx || !document || !member || !out) return kGeneral;
  *out = nullptr;
  int32_t size = eng_resource_size(ctx, document->content_kind, member);
  if (size < 0) return ZK_ERR_NOT_FOUND;
  if (static_cast<uint32_t>(size) > kDbMemberLimit || size == 0) return kGeneral;
  // Must come from SQLite's allocator, because SQLite itself frees this block when the database is
  // closed.
  auto* bytes = static_cast<uint8_t*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(size)));
  if (!bytes) return kGeneral;
  uint32_t at = 0;
  // A read may deliver less than asked for, so at moves on by what arrived. A result of 0 before
  // the full size is reached would loop forever and is taken as a failure.
  while (at < static_cast<uint32_t>(size)) {
    int32_t n = eng_resource_read(ctx, document->content_kind, member, at, bytes + at,
                                  static_cast<uint32_t>(size) - at);
    if (n <= 0) {
      sqlite3_free(bytes);
      return n < 0 ? ZK_ERR_NOT_FOUND : kGeneral;
    }
    at += static_cast<uint32_t>(n);
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails, so it is closed here too.
    sqlite3_close(db);
    sqlite3_free(bytes);
    return kGeneral;
  }
  // The schema comes from the book: its triggers, views and functions are
  // not trusted.
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // These settings come before the book's bytes are attached, so they already apply when its
  // schema is first read.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  // The size is given twice, as content and as buffer length, because a read-only database needs
  // no room to grow.
  if (sqlite3_deserialize(db, "main", bytes, size, size,
                          SQLITE_DESERIALIZE_READONLY | SQLITE_DESERIALIZE_FREEONCLOSE) != SQLITE_OK) {
    sqlite3_close(db);  // the bytes went with the failed call
    return kGeneral;
  }
  *out = db;
  return ZK_OK;
}

// Loads "kjroot.db" into a new list that the caller frees with bvf_viewlist_free. The document's
// database state must already have its work_dir.
int32_t bvf_viewlist_load(ZkEngineContext* ctx, DocumentRecord* document, ViewList** out) {
  if (!ctx || !document || !out) return kGeneral;
  *out = nullptr;
  DbDocumentState* state = bvf_db_state(ctx, document);
  if (!state || !state->work_dir) return kGeneral;
  sqlite3* db = nullptr;
  int32_t result = bvf_db_open_member(ctx, document, "kjroot.db", &db);
  if (result != ZK_OK) return result;
  ZkPtrArray views{}, contents{};
  int32_t sum = 0;
  result = eng_ptrarray_init(ctx, &views, 0, 1) == ZK_OK && eng_ptrarray_init(ctx, &contents, 0, 1) == ZK_OK
               ? ZK_OK
               : kGeneral;
  if (result == ZK_OK) result = read_views(ctx, db, &views, &sum);
  if (result == ZK_OK) result = read_contents(ctx, db, &contents);
  // The database can be closed before the list is built, since the records hold copies of their
  // texts.
  sqlite3_close(db);
  ViewList* list = result == ZK_OK ? bvf_viewlist_new(ctx) : nullptr;
  // If the views were moved but the contents were not, the list frees the views and the loops
  // below free the contents.
  if (list && take<ViewRecord>(ctx, &views, &list->views, &list->view_count) == ZK_OK &&
      take<ContentListRecord>(ctx, &contents, &list->contents, &list->content_count) == ZK_OK) {
    list->column8_sum = sum;
    *out = list;
  } else {
    result = kGeneral;
    bvf_viewlist_free(ctx, list);
  }
  // On success both counts are 0 by now, so these loops release records only after a failure.
  for (uint32_t i = 0; i < views.count; ++i) view_free(ctx, static_cast<ViewRecord*>(views.items[i]));
  for (uint32_t i = 0; i < contents.count; ++i) content_free(ctx, static_cast<ContentListRecord*>(contents.items[i]));
  eng_ptrarray_free(ctx, &views);
  eng_ptrarray_free(ctx, &contents);
  return result;
}

// Builds the image book of one view from the "BigImage.db" in its directory; the caller owns the
// result. The document needs a valid current item, because the book keeps a pointer to it.
int32_t bvf_pageset_load(ZkEngineContext* ctx, DocumentRecord* document, const ViewRecord* view, ImageBook** out) {
  if (!ctx || !document || !view || !out || !view->directory) return kGeneral;
  *out = nullptr;
  if (document->current_index < 0 || document->current_index >= document->item_count || !document->items ||
      !document->items[document->current_index])
    return kGeneral;
  char* dir = utf8_copy(ctx, view->directory);
  if (!dir) return kGeneral;
  uint32_t dir_length = eng_strlen(dir);
  // sizeof counts the closing 0 of the literal, 13 bytes in all, so "view1" needs 18 for
  // "view1/BigImage.db".
  auto* member = static_cast<char*>(record(ctx, dir_length + sizeof("/BigImage.db")));
  if (!member) {
    bvf_free(dir, ctx);
    return kGeneral;
  }
  bvf_memcpy(member, dir, dir_length);
  bvf_memcpy(member + dir_length, "/BigImage.db", sizeof("/BigImage.db"));
  sqlite3* db = nullptr;
  int32_t result = bvf_db_open_member(ctx, document, member, &db);
  bvf_free(member, ctx);
  ImageBook* book = nullptr;
  ZkPtrArray pages{};
  if (result == ZK_OK) {
    book = bvf_pageset_new(ctx);
    bvf_pageset_init(book);
    result = book && eng_ptrarray_init(ctx, &pages, 0, 1) == ZK_OK ? ZK_OK : kGeneral;
  }
  if (result == ZK_OK) result = read_pages(ctx, document, db, dir, &pages);
  // Still null if opening failed; otherwise this also frees the file bytes held by SQLite.
  if (db) sqlite3_close(db);
  bvf_free(dir, ctx);
  if (result == ZK_OK) {
    uint32_t count = 0;
    result = take<ImagePage>(ctx, &pages, &book->pages, &count);
    // The narrowing loses nothing, because read_pages stops at 65535 pages.
    book->page_count = static_cast<uint16_t>(count);
    book->direction = static_cast<uint8_t>(view->direction);
    book->item = document->items[document->current_index];
  }
  // Pages are left here only when reading or the move to the book failed; after a successful move
  // the count is 0.
  for (uint32_t i = 0; i < pages.count; ++i) bvf_page_free(ctx, static_cast<ImagePage*>(pages.items[i]));
  eng_ptrarray_free(ctx, &pages);
  if (result != ZK_OK) {
    if (book) bvf_pageset_free(ctx, book);
    return result;
  }
  *out = book;
  return ZK_OK;
}
