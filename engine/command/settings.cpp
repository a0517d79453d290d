// Setters and getters of the viewer's and its document's settings, under
// the view result convention: the abort flag and error word are cleared on
// entry and the result ends in both result words. New copies are made
// before old ones are given up, so that a failed call leaves every field as
// it was.
#include <cstring>
#include <initializer_list>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// Record types 2 and 3 count as views. Null is accepted and answers false, so callers can pass a
// viewer unchecked.
bool is_view(const ViewerRecord* viewer) {
  return viewer && (viewer->type == 2 || viewer->type == 3);
}

// Has to run before the write: finish turns a set abort flag into ZK_ERR_ABORTED, so a flag left
// from an earlier call would spoil this call's result.
void begin(ViewerRecord* viewer) {
  viewer->abort_flag = 0;
  viewer->abort_status = 0;
}

// An abort raised during the write wins over the code the write returned, even over ZK_OK.
int32_t finish(ViewerRecord* viewer, int32_t code) {
  if (viewer->abort_flag == 1) code = ZK_ERR_ABORTED;
  viewer->abort_status = code;
  viewer->last_result = code;
  return code;
}

ZkMemPool* pool_of(ZkEngineContext* ctx) {
  return &ctx->globals->pool;
}

bool has_pool(const ZkEngineContext* ctx) {
  return ctx && ctx->globals;
}

// Null blocks and a context without globals are passed over, so the setters can hand in the old
// field value without testing it first.
void release(ZkEngineContext* ctx, void* block) {
  if (block && has_pool(ctx)) eng_pool_free(pool_of(ctx), block);
}

// A pool block of size bytes; null with -17 in the context's error word.
void* take(ZkEngineContext* ctx, uint64_t size) {
  // Without globals there is no error word to write to, so this case returns null and leaves no
  // trace in the context.
  if (!has_pool(ctx)) return nullptr;
  // The pool takes a 32-bit size. A larger request is refused, not cut: 4294967298 bytes would
  // otherwise shrink to an allocation of 2.
  void* block = size <= UINT32_MAX ? eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(size)) : nullptr;
  if (!block) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return block;
}

// Size is the whole block to copy, so the source must be readable for that many bytes.
uint8_t* copy_bytes(ZkEngineContext* ctx, const uint8_t* bytes, uint32_t size) {
  auto* copy = static_cast<uint8_t*>(take(ctx, size));
  if (copy) std::memcpy(copy, bytes, size);
  return copy;
}

// A pool copy of a 16-bit string; null for null (ok stays true) or when the
// pool runs out (ok false).
uint16_t* copy_string(ZkEngineContext* ctx, const uint16_t* s, bool& ok) {
  ok = true;
  if (!s) return nullptr;
  // Counted in 64 bits so that adding the terminator and doubling cannot wrap before take checks
  // the size. A string of 3 units needs 4 units, which is 8 bytes.
  uint64_t units = uint64_t{eng_wcslen(s)} + 1;
  auto* copy = static_cast<uint16_t*>(take(ctx, units * 2));
  if (!copy) {
    ok = false;
    return nullptr;
  }
  std::memcpy(copy, s, units * 2);
  return copy;
}

// Null covers no document, no item list and an index outside 0 to item_count - 1. The returned
// pointer can itself be null if the slot is empty, so callers test the result.
SectionItem* current_item(DocumentRecord* d) {
  if (!d || !d->items || d->current_index < 0 || d->current_index >= d->item_count) return nullptr;
  return d->items[d->current_index];
}

// Index counts 16-bit values, not bytes: index 0 is the table's count and index 3 starts at byte
// 6. The copy through memcpy allows a table that is not aligned for 16-bit reads.
uint16_t value_at(const uint8_t* table, uint32_t index) {
  uint16_t v;
  std::memcpy(&v, table + 2 * index, sizeof v);
  return v;
}

// A table of count entries of width values each, all at most limit; the
// entries must lie within the block of size bytes.
bool table_fits(const uint8_t* table, uint32_t size, uint32_t width, uint16_t limit) {
  uint32_t count = value_at(table, 0);
  // The size test comes before the loop, so the loop cannot read past the block. With width 4 and
  // count 2, it needs 2 * 4 * 2 + 2 = 18 bytes. A count of 0 passes with no values to check.
  if (uint64_t{count} * width * 2 + 2 > size) return false;
  for (uint32_t i = 1; i <= count * width; ++i)
    if (value_at(table, i) > limit) return false;
  return true;
}

// The 42-byte table: count (at most 5), then two rows of five (x, y) pairs;
// both pairs of each of the first count entries at most 1024.
bool table42_fits(const uint8_t* table) {
  // The count is limited first because it drives the indexes below. Row 1, entry 2, second value
  // is word 1 + 10 + 4 + 1 = 16, at byte 32. Words of entries past the count are copied later
  // without being checked.
  uint32_t count = value_at(table, 0);
  if (count > 5) return false;
  for (uint32_t row = 0; row < 2; ++row)
    for (uint32_t i = 0; i < count; ++i)
      for (uint32_t k = 0; k < 2; ++k)
        if (value_at(table, 1 + row * 10 + i * 2 + k) > 1024) return false;
  return true;
}

// Runs a write on the viewer's document: -254 for a record that is no view,
// -255 without a document.
template <class Write>
int32_t on_document(ViewerRecord* viewer, Write write) {
  // A record that is no view is turned away before begin, so its result words are not touched.
  // Past that point each return goes through finish.
  if (!is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  begin(viewer);
  if (!viewer->document) return finish(viewer, ZK_ERR_GENERAL);
  return finish(viewer, write(viewer->document));
}

// The same frame as on_document without the document test, for settings that live on the viewer. A
// write that reads viewer->document has to test it for null itself.
template <class Write>
int32_t on_viewer(ViewerRecord* viewer, Write write) {
  if (!is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  begin(viewer);
  return finish(viewer, write());
}

// Shared by the three tables made of a count and fixed-width entries. The field pointer selects
// which document table is replaced. The full size is copied whatever the count says, so the caller
// must hand in a whole block even for a single entry.
int32_t set_table(ZkEngineContext* ctx, ViewerRecord* viewer, const uint8_t* table,
                  uint8_t* DocumentRecord::*field, uint32_t size, uint32_t width, uint16_t limit) {
  return on_document(viewer, [&](DocumentRecord* d) {
    SectionItem* item = current_item(d);
    if (!item) return ZK_ERR_GENERAL;
    if (!table || !table_fits(table, size, width, limit)) return ZK_ERR_ARGUMENT;
    // The copy is taken before the old table is freed. This keeps the old table when the pool runs
    // out, and also lets the caller pass the document's present table as the source.
    uint8_t* copy = copy_bytes(ctx, table, size);
    if (!copy) return ZK_ERR_NO_MEMORY;
    release(ctx, d->*field);
    d->*field = copy;
    // Marks the current item for a new layout with the new table. Other items of the document are
    // not marked here.
    item->needs_relayout = 1;
    return ZK_OK;
  });
}

// A null name is valid and clears the field, while the value is still stored. If the copy fails,
// both name and value stay as they were.
int32_t set_name(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name, int32_t value,
                 uint16_t* ViewerRecord::*field, int32_t ViewerRecord::*value_field) {
  // These two take any record.
  if (!viewer) return ZK_ERR_ARGUMENT;
  begin(viewer);
  bool ok;
  uint16_t* copy = copy_string(ctx, name, ok);
  if (!ok) return finish(viewer, ZK_ERR_NO_MEMORY);
  release(ctx, viewer->*field);
  viewer->*field = copy;
  viewer->*value_field = value;
  return finish(viewer, ZK_OK);
}

// The slot counts from 0 while the public setters count from 1, so callback 6 lands in slot 5. The
// slot is not range-checked here; callers pass constants.
int32_t set_callback(ViewerRecord* viewer, uint32_t slot, void* callback) {
  return on_viewer(viewer, [&] {
    viewer->host_callbacks[slot] = callback;
    return ZK_OK;
  });
}

// Stores the value as given. Setters that need a restricted range reduce it before the call, as
// cmd_doc_set_mode2 does.
int32_t set_word(ViewerRecord* viewer, int32_t DocumentRecord::*field, int32_t value) {
  return on_document(viewer, [&](DocumentRecord* d) {
    d->*field = value;
    return ZK_OK;
  });
}

// Splits character classes into two groups for cmd_item_text_class_mask: 2, 3 and 5 form the
// first, and every other value the second.
bool first_kind(uint8_t cls) {
  return cls == 2 || cls == 3 || cls == 5;
}

}  // namespace

int32_t cmd_doc_set_draw_mask(ZkEngineContext*, ViewerRecord* viewer, uint8_t mask) {
  return on_document(viewer, [&](DocumentRecord* d) {
    d->display_flags = mask;
    return ZK_OK;
  });
}

int32_t cmd_doc_get_draw_mask(ZkEngineContext*, ViewerRecord* viewer, uint8_t* out) {
  return on_document(viewer, [&](DocumentRecord* d) {
    if (!out) return ZK_ERR_ARGUMENT;
    *out = d->display_flags;
    return ZK_OK;
  });
}

int32_t cmd_doc_set_switch_a(ZkEngineContext*, ViewerRecord* viewer, int32_t value) {
  return set_word(viewer, &DocumentRecord::switch_a, value);
}

int32_t cmd_doc_set_switch_b(ZkEngineContext*, ViewerRecord* viewer, int32_t value) {
  return set_word(viewer, &DocumentRecord::switch_b, value);
}

int32_t cmd_doc_set_defer_layout(ZkEngineContext*, ViewerRecord* viewer, int32_t value) {
  return set_word(viewer, &DocumentRecord::defer_layout, value);
}

int32_t cmd_doc_set_option_b(ZkEngineContext*, ViewerRecord* viewer, int32_t value) {
  return set_word(viewer, &DocumentRecord::option_b, value);
}

int32_t cmd_doc_set_option_c(ZkEngineContext*, ViewerRecord* viewer, int32_t value) {
  // Any nonzero value becomes 1, unlike the neighbouring options, which keep the number they are
  // given.
  return set_word(viewer, &DocumentRecord::option_c, value != 0 ? 1 : 0);
}

int32_t cmd_doc_set_option_d(ZkEngineContext*, ViewerRecord* viewer, int32_t value) {
  return set_word(viewer, &DocumentRecord::option_d, value);
}

int32_t cmd_doc_set_option_e(ZkEngineContext*, ViewerRecord* viewer, int32_t value) {
  return set_word(viewer, &DocumentRecord::option_e, value);
}

int32_t cmd_doc_set_mode2(ZkEngineContext*, ViewerRecord* viewer, int32_t value) {
  // Just the low two bits count, and 3 is treated like 0. A value of 5 gives 5 & 3 = 1 and is
  // stored as 1; 7 gives 3 and is stored as 0.
  int32_t bits = value & 3;
  return set_word(viewer, &DocumentRecord::notify_mode, bits == 1 || bits == 2 ? bits : 0);
}

int32_t cmd_doc_set_tristate(ZkEngineContext*, ViewerRecord* viewer, int32_t value) {
  return on_document(viewer, [&](DocumentRecord* d) {
    if (value != 0 && value != 1) return ZK_ERR_ARGUMENT;
    // The stored form is shifted by one: 0 is kept as 1 and 1 as 2. The getter undoes this, and
    // reads a field holding anything but 1 as 1, including a 0 that this setter does not produce.
    d->tristate = value == 1 ? 2 : 1;
    return ZK_OK;
  });
}

int32_t cmd_doc_get_tristate(ZkEngineContext*, ViewerRecord* viewer, int32_t* out) {
  return on_document(viewer, [&](DocumentRecord* d) {
    if (!out) return ZK_ERR_ARGUMENT;
    *out = d->tristate == 1 ? 0 : 1;
    return ZK_OK;
  });
}

int32_t cmd_doc_set_byte_pair(ZkEngineContext*, ViewerRecord* viewer, uint8_t first, uint8_t second) {
  return on_document(viewer, [&](DocumentRecord* d) {
    d->byte_pair[0] = first;
    d->byte_pair[1] = second;
    return ZK_OK;
  });
}

int32_t cmd_doc_set_option16(ZkEngineContext*, ViewerRecord* viewer, uint16_t value) {
  return on_document(viewer, [&](DocumentRecord* d) {
    d->option16 = value;
    return ZK_OK;
  });
}

int32_t cmd_doc_set_link_mode(ZkEngineContext*, ViewerRecord* viewer, uint16_t flags) {
  return on_document(viewer, [&](DocumentRecord* d) {
    // Bit 0x1 decides whether the mode is on at all. Flags 0x11 give 17, 0x01 gives 1, and 0x10
    // alone gives 0.
    d->link_mode = !(flags & 0x1) ? 0 : (flags & 0x10) ? 17 : 1;
    return ZK_OK;
  });
}

int32_t cmd_doc_set_table10(ZkEngineContext* ctx, ViewerRecord* viewer, const uint8_t* table) {
  // The table is checked and stored first, and the margins are derived from it after success. An
  // OK result also proves that viewer and document are not null, which the lines below depend on.
  const int32_t r = set_table(ctx, viewer, table, &DocumentRecord::table10, kDocTable10Size, 4, 600);
  if (r != ZK_OK) return r;
  // The block holds the page margins (count, left, top, right, bottom); the
  // style keeps them as top, bottom, left, right for the item's margins. A
  // block without an entry has none.
  DocumentStyle* style = viewer->document->style;
  // A document without a style still keeps the table, and the call succeeds with no margins
  // written.
  if (!style) return ZK_OK;
  const bool any = value_at(table, 0) >= 1;
  // Word positions in the table, in the style's order, taken from the first entry alone. Left 10,
  // top 20, right 30, bottom 40 become 20, 40, 10, 30. Values were limited to 600, so they fit in
  // int16_t.
  const uint32_t from[4] = {2, 4, 1, 3};
  for (int i = 0; i < 4; ++i) style->page_margins[i] = any ? static_cast<int16_t>(value_at(table, from[i])) : 0;
  return ZK_OK;
}

int32_t cmd_doc_set_table6(ZkEngineContext* ctx, ViewerRecord* viewer, const uint8_t* table) {
  return set_table(ctx, viewer, table, &DocumentRecord::table6, kDocTable6Size, 2, 200);
}

int32_t cmd_doc_set_table4(ZkEngineContext* ctx, ViewerRecord* viewer, const uint8_t* table) {
  return set_table(ctx, viewer, table, &DocumentRecord::table4, kDocTable4Size, 1, 200);
}

int32_t cmd_doc_set_table42(ZkEngineContext* ctx, ViewerRecord* viewer, const uint8_t* table) {
  // Runs on the viewer because the table may arrive before a document exists; it is then parked in
  // pending_table42.
  return on_viewer(viewer, [&] {
    if (!table || !table42_fits(table)) return ZK_ERR_ARGUMENT;
    uint8_t* copy = copy_bytes(ctx, table, kDocTable42Size);
    if (!copy) return ZK_ERR_NO_MEMORY;
    if (DocumentRecord* d = viewer->document) {
      release(ctx, d->table42);
      d->table42 = copy;
      return ZK_OK;
    }
    // One parked table is allowed. A second one before a document exists is refused, and its fresh
    // copy is freed so that the first stays in place.
    if (viewer->pending_table42) {
      release(ctx, copy);
      return ZK_ERR_GENERAL;
    }
    viewer->pending_table42 = copy;
    return ZK_OK;
  });
}

int32_t cmd_doc_set_table_ptr(ZkEngineContext* ctx, ViewerRecord* viewer, void* block) {
  // The block is the document's once handed in: one it cannot take is freed.
  bool taken = false;
  int32_t rc = on_document(viewer, [&](DocumentRecord* d) {
    SectionItem* item = current_item(d);
    if (!item) return ZK_ERR_GENERAL;
    // Handing in the block the document already holds must not free it, since the same pointer is
    // stored again on the next line.
    if (d->table_ptr != block) release(ctx, d->table_ptr);
    d->table_ptr = block;
    taken = true;
    item->needs_relayout = 1;
    return ZK_OK;
  });
  if (!taken) release(ctx, block);
  return rc;
}

int32_t cmd_viewer_set_option16a(ZkEngineContext*, ViewerRecord* viewer, uint16_t value) {
  return on_viewer(viewer, [&] {
    // Zero is refused here, whereas option16b accepts it.
    if (value == 0) return ZK_ERR_ARGUMENT;
    viewer->option16a = value;
    return ZK_OK;
  });
}

int32_t cmd_viewer_set_option16b(ZkEngineContext*, ViewerRecord* viewer, uint16_t value) {
  return on_viewer(viewer, [&] {
    viewer->option16b = value;
    // The viewer's own field is written in either case; the document's field follows when there is
    // a document.
    if (viewer->document) viewer->document->option16b = value;
    return ZK_OK;
  });
}

int32_t cmd_viewer_set_name_a(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name,
                              int32_t value) {
  return set_name(ctx, viewer, name, value, &ViewerRecord::name_a, &ViewerRecord::name_a_value);
}

int32_t cmd_viewer_set_name_b(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name,
                              int32_t value) {
  return set_name(ctx, viewer, name, value, &ViewerRecord::name_b, &ViewerRecord::name_b_value);
}

int32_t cmd_viewer_set_locator(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* locator) {
  return on_viewer(viewer, [&] {
    uint8_t* copy = nullptr;
    // A null locator skips the conversion and clears the field. For a string, take has already
    // refused sizes above UINT32_MAX, so the cast passed to the converter loses nothing.
    if (locator) {
      uint64_t size = uint64_t{eng_utf16_sjis_size(locator, 0)} + 1;
      copy = static_cast<uint8_t*>(take(ctx, size));
      if (!copy) return ZK_ERR_NO_MEMORY;
      eng_utf16_to_sjis(locator, 0, copy, static_cast<uint32_t>(size));
    }
    release(ctx, viewer->locator);
    viewer->locator = copy;
    return ZK_OK;
  });
}

int32_t cmd_viewer_set_name16(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name) {
  return on_viewer(viewer, [&] {
    bool ok;
    // Viewer and document each get their own copy because each frees its name16 in its own release
    // function. Sharing one block would free it twice.
    uint16_t* mine = copy_string(ctx, name, ok);
    if (!ok) return ZK_ERR_NO_MEMORY;
    DocumentRecord* d = viewer->document;
    uint16_t* theirs = nullptr;
    if (d) {
      theirs = copy_string(ctx, name, ok);
      // The second copy failed before either old name was freed, so dropping the first copy leaves
      // both records with their previous names.
      if (!ok) {
        release(ctx, mine);
        return ZK_ERR_NO_MEMORY;
      }
      release(ctx, d->name16);
      d->name16 = theirs;
    }
    release(ctx, viewer->name16);
    viewer->name16 = mine;
    return ZK_OK;
  });
}

int32_t cmd_viewer_set_callback_1(ZkEngineContext*, ViewerRecord* viewer, void* callback) {
  return set_callback(viewer, 0, callback);
}
int32_t cmd_viewer_set_callback_2(ZkEngineContext*, ViewerRecord* viewer, void* callback) {
  return set_callback(viewer, 1, callback);
}
int32_t cmd_viewer_set_callback_3(ZkEngineContext*, ViewerRecord* viewer, void* callback) {
  return set_callback(viewer, 2, callback);
}
int32_t cmd_viewer_set_callback_4(ZkEngineContext*, ViewerRecord* viewer, void* callback) {
  return set_callback(viewer, 3, callback);
}
int32_t cmd_viewer_set_callback_5(ZkEngineContext*, ViewerRecord* viewer, void* callback) {
  return set_callback(viewer, 4, callback);
}
int32_t cmd_viewer_set_callback_6(ZkEngineContext*, ViewerRecord* viewer, void* callback) {
  return set_callback(viewer, 5, callback);
}

int32_t cmd_viewer_get_status_word(ZkEngineContext*, ViewerRecord* viewer, int32_t* out) {
  // The status word is the viewer's own: no document is needed.
  return on_viewer(viewer, [&] {
    if (!out) return ZK_ERR_ARGUMENT;
    *out = viewer->status_word;
    return ZK_OK;
  });
}

int32_t cmd_item_get_flags(ZkEngineContext*, ViewerRecord* viewer, int32_t* out) {
  return on_document(viewer, [&](DocumentRecord* d) {
    SectionItem* item = current_item(d);
    // A null out pointer answers ZK_ERR_GENERAL here, the same as a missing item, not
    // ZK_ERR_ARGUMENT as in the other getters.
    if (!item || !out) return ZK_ERR_GENERAL;
    *out = item->flags;
    return ZK_OK;
  });
}

int32_t cmd_item_get_page_list(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* count, int32_t* value,
                               uint16_t** list) {
  return on_document(viewer, [&](DocumentRecord* d) {
    SectionItem* item = current_item(d);
    if (!item) return ZK_ERR_GENERAL;
    if (!count || !value || !list) return ZK_ERR_ARGUMENT;
    // Stays null when the item has no counts, and the call still succeeds, so a caller must test
    // the list before reading it. Otherwise the caller gets a separate pool block, 24 bytes for 12
    // entries, and the item keeps its own.
    uint16_t* copy = nullptr;
    if (item->sub_entry_counts && item->entry_count > 0) {
      uint64_t size = uint64_t(item->entry_count) * sizeof(uint16_t);
      copy = static_cast<uint16_t*>(take(ctx, size));
      if (!copy) return ZK_ERR_NO_MEMORY;
      std::memcpy(copy, item->sub_entry_counts, size);
    }
    *count = item->entry_count;
    *value = item->sub_entry_total;
    *list = copy;
    return ZK_OK;
  });
}

// Frees the item's decode queue through the queue's own release. Every failure of that call is
// reported as ZK_ERR_GENERAL.
int32_t cmd_item_release_resources(ZkEngineContext* ctx, ViewerRecord* viewer) {
  return on_document(viewer, [&](DocumentRecord* d) {
    SectionItem* item = current_item(d);
    if (!item) return ZK_ERR_GENERAL;
    return eng_decode_queue_release(ctx, &item->decode_queue) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  });
}

int32_t cmd_item_text_class_mask(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out) {
  return on_document(viewer, [&](DocumentRecord* d) -> int32_t {
    if (!out) return ZK_ERR_ARGUMENT;
    SectionItem* item = current_item(d);
    if (!item) return ZK_ERR_GENERAL;
    bool first = false, second = false;
    for (int32_t i = 0; i < item->entry_count; ++i) {
      // Asked before each entry so that a long item can be interrupted. Setting abort_flag makes
      // finish answer ZK_ERR_ABORTED whatever is returned here, and out is not written.
      if (obj_viewer_busy_check(ctx)) {
        viewer->abort_flag = 1;
        if (viewer->abort_status == 0) viewer->abort_status = ZK_ERR_ABORTED;
        return viewer->abort_status;
      }
      uint8_t cls = 0;
      if (doc_char_class_at(item, i, &cls) != 0) return ZK_ERR_GENERAL;
      (first_kind(cls) ? first : second) = true;
    }
    // First group alone gives 3, both groups give 2, and no entry of the first group gives 0, even
    // if the second was seen. The document's class_flag adds 4, so first group alone with the flag
    // gives 7.
    int32_t mask = first ? (second ? 2 : 3) : 0;
    if (d->class_flag == 1) mask |= 4;
    *out = mask;
    return ZK_OK;
  });
}

// The pointers are nulled after the release, so a second call finds nothing to free. The two name
// values, the numeric options and the callbacks keep their contents.
void cmd_viewer_settings_release(ZkEngineContext* ctx, ViewerRecord* viewer) {
  if (!viewer) return;
  release(ctx, viewer->name_a);
  release(ctx, viewer->name_b);
  release(ctx, viewer->locator);
  release(ctx, viewer->name16);
  release(ctx, viewer->pending_table42);
  viewer->name_a = viewer->name_b = viewer->name16 = nullptr;
  viewer->locator = viewer->pending_table42 = nullptr;
}

// Frees what the setters placed on the document, including the table_ptr block it took over from
// the caller. The fields are nulled so that a repeated call frees nothing twice.
void cmd_doc_settings_release(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!document) return;
  release(ctx, document->name16);
  document->name16 = nullptr;
  for (uint8_t** table : {&document->table10, &document->table6, &document->table4, &document->table42}) {
    release(ctx, *table);
    *table = nullptr;
  }
  release(ctx, document->table_ptr);
  document->table_ptr = nullptr;
}
