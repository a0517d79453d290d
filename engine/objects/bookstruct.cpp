// Opening a binary book: the root file (separate or embedded page list),
// the page table of the current item, named values, the style record, the
// contents and the kind-4 string table. Every count read from the book is
// checked against what is left of its record before anything is allocated.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/bookrecords.h"
#include "engine/objects/zkobjects.h"

namespace {

using namespace objrec;

// Null when the context has no globals or no viewer; ctx itself must not be null.
ViewerRecord* viewer_of(ZkEngineContext* ctx) { return ctx->globals ? ctx->globals->viewer : nullptr; }

// Each byte passes through uint8_t, so 0xE9 becomes 0x00E9 rather than a sign-extended 0xFFE9. The
// extra element stays zero from pool_array and ends the text. The caller owns the result.
uint16_t* widen(ZkEngineContext* ctx, const char* text, uint32_t n) {
  auto* w = pool_array<uint16_t>(ctx, uint64_t(n) + 1);
  if (!w) return nullptr;
  for (uint32_t i = 0; i < n; ++i) w[i] = static_cast<uint8_t>(text[i]);
  return w;
}

// The 16-bit counterpart of widen: a separate zero-terminated copy, so that each holder can free
// its own.
uint16_t* widen_units(ZkEngineContext* ctx, const uint16_t* text, uint32_t n) {
  auto* w = pool_array<uint16_t>(ctx, uint64_t(n) + 1);
  if (!w) return nullptr;
  for (uint32_t i = 0; i < n; ++i) w[i] = text[i];
  return w;
}

// Null when there are no items or the index lies outside 0 to item_count - 1; callers have to test
// for it.
SectionItem* current_item(DocumentRecord* d) {
  if (!d->items || d->current_index < 0 || d->current_index >= d->item_count) return nullptr;
  return d->items[d->current_index];
}

// Also takes a table whose arrays were allocated in part, as page_table_make passes after a
// failure. The file records that the entries point to are not released here.
void page_table_free(ZkEngineContext* ctx, ObjPageTable* t) {
  if (!t) return;
  ZkMemPool* p = pool_of(ctx);
  eng_pool_free(p, t->entries);
  eng_pool_free(p, t->kinds);
  eng_pool_free(p, t->lengths);
  eng_pool_free(p, t->initial_lengths);
  eng_pool_free(p, t->extra);
  eng_pool_free(p, t);
}

// A fresh page table of count pages on the item (the old one goes).
int page_table_make(ZkEngineContext* ctx, SectionItem* item, uint32_t count, ObjPageTable** out) {
  auto* t = pool_array<ObjPageTable>(ctx, 1);
  if (!t) return ZK_ERR_NO_MEMORY;
  t->count = count;
  t->entries = pool_array<ObjPageEntry>(ctx, count);
  t->kinds = pool_array<uint8_t>(ctx, count);
  t->lengths = pool_array<uint16_t>(ctx, count);
  t->initial_lengths = pool_array<uint16_t>(ctx, count);
  t->extra = pool_array<uint16_t>(ctx, count);
  // pool_array gives room for one element when count is 0, so a null array here means a failed
  // allocation, not an empty list.
  if (!t->entries || !t->kinds || !t->lengths || !t->initial_lengths || !t->extra) {
    page_table_free(ctx, t);
    return no_memory(ctx);
  }
  for (uint32_t i = 0; i < count; ++i) {
    t->entries[i].owner = item;
    t->entries[i].index = i;
  }
  // The old table goes after all the new arrays exist, so running out of memory leaves the item as
  // it was. From here the item owns the new table: a caller that fails while filling it returns
  // without freeing it, and obj_book_data_free releases it.
  page_table_free(ctx, item->page_table);
  item->page_table = t;
  *out = t;
  return ZK_OK;
}


// Lengths count 16-bit units, hence the doubling for the byte comparison. They are compared first,
// so neither name is read past its end.
bool same_name(const ObjNamedValue& a, const ObjNamedValue& b) {
  return a.name_length == b.name_length && eng_memcmp(a.name, b.name, a.name_length * 2) == 0;
}

// The byte of a setting; values above max are malformed.
int read_setting(ZkEngineContext* ctx, ObjCursor* c, uint8_t max, uint8_t* out) {
  // The byte is stored before it is checked, so a refused value is left in *out.
  if (obj_read_u8(ctx, c, out) != ZK_OK || *out > max) return kBad;
  return ZK_OK;
}

// The engine's size words: the five-step and the three-step list.
const char* const* five_sizes(const ZkEngineContext* ctx) {
  // Falls back to the built-in words when the globals carry no list of their own.
  return ctx && ctx->globals && ctx->globals->size_words5 ? ctx->globals->size_words5 : kSizeWords5;
}
const char* const* three_sizes(const ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->size_words3 ? ctx->globals->size_words3 : kSizeWords3;
}
// Indexed by the position of a word in the five-step list; used when the book data lacks either of
// its two size tables.
constexpr int32_t kWordPixels[] = {10, 15, 20, 30, 50};

// Turns a size text into pixels: a size word is looked up in a table, anything else is parsed as a
// number with a unit. Without size tables the third word gives 20.
int text_size(ZkEngineContext* ctx, ObjBookData* b, const char* text, int32_t* out) {
  int word = obj_size_word_index(text, five_sizes(ctx));
  if (word >= 0) {
    if (!b->sizes[0] || !b->sizes[1]) {
      *out = kWordPixels[word];
      return ZK_OK;
    }
    // With both tables present the word must have the same size in each; a short table or a
    // disagreement is an error, not a reason to use the defaults.
    if (b->size_count < 5 || b->sizes[0][word] != b->sizes[1][word]) return ZK_ERR_GENERAL;
    *out = b->sizes[0][word];
    return ZK_OK;
  }
  int32_t pixels = 0;
  // Sizes given with a unit are clamped to 0 to 255, so a result of 300 is stored as 255.
  int r = obj_unit_to_pixels(ctx, text, b->pt_scale, b->ratio, &pixels);
  if (r != ZK_OK) return r;
  *out = pixels > 255 ? 255 : pixels < 0 ? 0 : pixels;
  return ZK_OK;
}

// Bit 0x80 says that a colour follows. Without it nothing more is read, and has and rgb keep what
// an earlier style record put there.
int read_colour_flag(ZkEngineContext* ctx, ObjCursor* c, uint8_t* has, uint8_t rgb[3]) {
  uint8_t flags = 0;
  if (obj_read_u8(ctx, c, &flags) != ZK_OK) return kBad;
  if (!(flags & 0x80)) return ZK_OK;
  if (obj_read_colour(ctx, c, rgb) != ZK_OK) return kBad;
  *has = 1;
  return ZK_OK;
}

// The book's own style in the document's settings: the effective values
// where the record sets the default style, the book's values where it sets
// the override styles (the host's later settings yield to a fixed one).
int apply_style(ZkEngineContext* ctx, DocumentRecord* d, const ObjStyleSettings& s) {
  DocumentStyle* style = d ? d->style : nullptr;
  if (!style) return ZK_OK;
  if (s.direction) {
    // Settings 1 and 2 give bit 1, settings 3 and 4 give bit 0; the even ones also mark the
    // direction as fixed. Just the lowest bit is replaced: a direction of 7 with setting 3 becomes
    // 6.
    const int16_t bit = s.direction <= 2 ? 1 : 0;
    style->direction = static_cast<int16_t>((style->direction & ~1) | bit);
    style->book_direction = bit;
    if (s.direction == 2 || s.direction == 4) style->book_fixed |= 0x04;
  }
  // mode_byte was derived from second_switch in obj_read_doc_style: 16 for 1 and 2, 1 for 3 and 4.
  // Here too the even values fix the setting.
  if (s.second_switch) {
    style->progression = s.mode_byte;
    style->book_progression = s.mode_byte == 16 ? 1 : 0;
    if (s.second_switch == 2 || s.second_switch == 4) style->book_fixed |= 0x400;
  }
  // 0 leaves the switch alone, 1 turns it off and 2 turns it on.
  if (s.two_state) {
    const uint8_t on = s.two_state == 2 ? 1 : 0;
    style->switch_h = on;
    style->book_switch_h = on;
    style->book_settings |= 0x02;
  }
  if (s.has_colour_a) {
    for (int i = 0; i < 3; ++i) style->book_colour_1[i] = s.colour_a[i];
    style->book_has_colour_1 = 1;
  }
  if (s.has_colour_b) {
    for (int i = 0; i < 3; ++i) style->book_colour_2[i] = s.colour_b[i];
    style->book_has_colour_2 = 1;
  }
  if (s.font_name && s.font_name_length) {
    // Both copies first, so that a failure changes nothing.
    uint16_t* shown = widen_units(ctx, s.font_name, s.font_name_length);
    // The second copy is tried after the first succeeds, so testing book alone covers both
    // failures.
    uint16_t* book = shown ? widen_units(ctx, s.font_name, s.font_name_length) : nullptr;
    if (!book) {
      eng_pool_free(pool_of(ctx), shown);
      return ZK_ERR_NO_MEMORY;
    }
    eng_pool_free(pool_of(ctx), style->face_name);
    eng_pool_free(pool_of(ctx), style->book_face);
    style->face_name = shown;
    style->book_face = book;
    style->book_settings |= 0x01;
  }
  return ZK_OK;
}

// The style record that may follow a page list (flag byte first).
int optional_style(ZkEngineContext* ctx, ObjCursor* c, DocumentRecord* d) {
  // A zero byte means that no style record follows, and the cursor stays just behind that byte.
  uint8_t present = 0;
  if (obj_read_u8(ctx, c, &present) != ZK_OK) return kBad;
  return present ? obj_read_doc_style(ctx, c, d) : ZK_OK;
}

// The separate page list of a 256 root (records 385 and 386).
int read_separate_list(ZkEngineContext* ctx, DocumentRecord* d, ObjCursor* c) {
  // Reads the list at the cursor that obj_book_open took from the root: record 386 inside 385
  // holds the named values, the pages and an optional style, and the contents record comes after
  // 386.
  SectionItem* item = current_item(d);
  if (!item || obj_file_load_whole(ctx, c->file) != ZK_OK) return kBad;
  uint64_t end385 = 0;
  uint64_t end386 = 0;
  uint32_t count = 0;
  if (record_open(ctx, c, 385, &end385) != ZK_OK || record_open(ctx, c, 386, &end386) != ZK_OK ||
      obj_read_bytes(ctx, c, 1, nullptr) != ZK_OK || obj_skip_record(ctx, c) != ZK_OK ||
      obj_read_item_table(ctx, c, nullptr, 1) != ZK_OK || obj_read_u32(ctx, c, &count) != ZK_OK)
    return kBad;
  // A page is at least a reference, a record head, a block count, a
  // location and another record head.
  if (!fits(c, end386, count, 6 + 6 + 2 + 6 + 6)) return kBad;
  ObjPageTable* t = nullptr;
  // The table is on the item before its pages are read, so a malformed page leaves it there partly
  // filled.
  if (page_table_make(ctx, item, count, &t) != ZK_OK) return kBad;
  for (uint32_t i = 0; i < count; ++i) {
    ObjPageEntry& e = t->entries[i];
    ObjCursor at{};
    if (obj_read_ref(ctx, c, "PG", &e.id) != ZK_OK || obj_skip_record(ctx, c) != ZK_OK ||
        obj_skip_block16(ctx, c) != ZK_OK || obj_read_location(ctx, c, &d->book_files, &at) != ZK_OK ||
        obj_skip_record(ctx, c) != ZK_OK)
      return kBad;
    // Each page names its own file, unlike the embedded list where one file serves all. Kinds,
    // lengths and starts are not set in this form and keep the zeros of the allocation.
    e.file = at.file;
    e.offset = at.offset;
  }
  // Closing 386 moves the cursor over any bytes left in it; the contents record is expected right
  // there.
  if (optional_style(ctx, c, d) != ZK_OK || record_close(c, end386) != ZK_OK) return kBad;
  return obj_read_contents(ctx, c, d);
}

// Resets pointer and count after freeing, so the book data can take new entries or be freed later
// without touching the old ones.
void kind4_free(ZkEngineContext* ctx, ObjBookData* b) {
  for (uint32_t i = 0; i < b->kind4_count; ++i)
    for (char* s : b->kind4[i].strings) eng_pool_free(pool_of(ctx), s);
  eng_pool_free(pool_of(ctx), b->kind4);
  b->kind4 = nullptr;
  b->kind4_count = 0;
}

// Takes ownership of charsets. A null text, which is how read_text gives an empty string, leaves
// the earlier list in place. Book data and document then share one buffer that the book data owns.
void keep_charsets(ZkEngineContext* ctx, DocumentRecord* d, ObjBookData* b, char* charsets) {
  if (!charsets) return;
  // The document's pointer is dropped before the shared buffer is freed, so it does not dangle.
  if (d->charsets == b->charsets) d->charsets = nullptr;
  eng_pool_free(pool_of(ctx), b->charsets);
  b->charsets = d->charsets = charsets;
}

// The slot takes over text; a null text empties it.
void replace_text(ZkEngineContext* ctx, char** slot, char* text) {
  eng_pool_free(pool_of(ctx), *slot);
  *slot = text;
}

// A null table counts as not using the file.
bool file_in_use(const ObjPageTable* t, const ObjFileRecord* f) {
  for (uint32_t i = 0; t && i < t->count; ++i)
    if (t->entries[i].file == f) return true;
  return false;
}

}  // namespace

// Creates the book data on first use and returns the same record afterwards. Null means bad
// arguments or no memory; in the latter case the next call tries again.
ObjBookData* obj_book_data(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !d) return nullptr;
  if (!d->book_data) {
    d->book_data = pool_array<ObjBookData>(ctx, 1);
    if (d->book_data) {
      d->book_data->pt_scale = 96;
      d->book_data->ratio[0] = d->book_data->ratio[1] = 1;
      // -1 stands for not set, since 0 is a valid index into the size words.
      d->book_data->style.size_first = d->book_data->style.size_second = d->book_data->style.size_third = -1;
      d->book_data->style.text_size = -1;
    }
  }
  return d->book_data;
}

// Frees the names of the first count entries, so a half-built table must have its count kept up to
// date. A table without entries is accepted while count is 0.
void obj_named_values_free(ZkEngineContext* ctx, ObjNamedValues* t) {
  if (!ctx || !t) return;
  for (uint32_t i = 0; i < t->count; ++i) eng_pool_free(pool_of(ctx), t->entries[i].name);
  eng_pool_free(pool_of(ctx), t->entries);
  eng_pool_free(pool_of(ctx), t);
}

// The table ends at a null pointer and the match is exact. A null string gives -1, which lets
// callers pass the result of an empty read_text directly.
int obj_size_word_index(const char* string, const char* const* table) {
  if (!string || !table) return -1;
  for (int i = 0; table[i]; ++i)
    if (eng_strcmp(table[i], string) == 0) return i;
  return -1;
}

// Stored names are 16-bit units made by widen, so the bytes of name are compared as unsigned
// values. The result is an index into entries, or -1.
int obj_named_value_find(const ObjNamedValues* table, const char* name, uint32_t length) {
  if (!table || !name) return -1;
  for (uint32_t i = 0; i < table->count; ++i) {
    const ObjNamedValue& v = table->entries[i];
    if (v.name_length != length) continue;
    uint32_t k = 0;
    while (k < length && v.name[k] == static_cast<uint8_t>(name[k])) ++k;
    if (k == length) return static_cast<int>(i);
  }
  return -1;
}

// Accepts texts containing "dot" or "pt" and refuses others. A null ratio means 1 to 1, and a zero
// denominator is an error.
int obj_unit_to_pixels(void*, const char* text, uint16_t scale, const uint16_t* ratio, int32_t* out) {
  if (!text || !out) return kBad;
  if (eng_strstr(text, "dot")) {
    // Half the denominator is added so that the division rounds: 5 dots at a ratio of 3 to 2 give
    // (15 + 1) / 2 = 8.
    int64_t numerator = ratio ? ratio[0] : 1;
    int64_t denominator = ratio ? ratio[1] : 1;
    if (denominator == 0) return kBad;
    *out = static_cast<int32_t>((numerator * eng_atoi(text) + denominator / 2) / denominator);
    return ZK_OK;
  }
  if (eng_strstr(text, "pt")) {
    // All integer steps, rounded at the end: if doc_parse_em gives 12000 and scale is 96, then
    // 12000 / 72 = 166, 96 * 166 + 500 = 16436, and the result is 16.
    int64_t thousandths = doc_parse_em(text);
    *out = static_cast<int32_t>((int64_t(scale) * (thousandths / 72) + 500) / 1000);
    return ZK_OK;
  }
  return kBad;
}

// Reads a table of named values. Mode 1 stores it in the document's book data and ignores owner;
// other modes store it through owner, and a null owner there means that the record is passed over.
int obj_read_item_table(ZkEngineContext* ctx, ObjCursor* c, ObjNamedValues** owner, int32_t mode) {
  if (!ctx || !ctx->globals || !c || !c->file) return ZK_ERR_GENERAL;
  ObjNamedValues** target = owner;
  if (mode == 1) {
    DocumentRecord* d = viewer_of(ctx) ? viewer_of(ctx)->document : nullptr;
    ObjBookData* b = obj_book_data(ctx, d);
    if (!b) return kBad;
    target = &b->named;
  }
  uint64_t end = 0;
  if (record_open(ctx, c, 305, &end) != ZK_OK) return kBad;
  ObjNamedValues* old = target ? *target : nullptr;
  // An existing table is replaced only if its flag 0x02 is set. Otherwise the record is skipped,
  // but still closed so that the cursor stands at what follows.
  if (!target || (old && !(old->flags & 0x02))) return record_close(c, end);
  uint32_t count = 0;
  if (obj_read_u32(ctx, c, &count) != ZK_OK || !fits(c, end, count, 2 + 2 + 1 + 1)) return kBad;
  // An empty record keeps the old table instead of clearing it.
  if (count == 0) return record_close(c, end);
  auto* t = pool_array<ObjNamedValues>(ctx, 1);
  // On failure here count is still 0, so obj_named_values_free does not look into the missing
  // entries.
  if (t) t->entries = pool_array<ObjNamedValue>(ctx, count);
  if (!t || !t->entries) {
    obj_named_values_free(ctx, t);
    return ZK_ERR_NO_MEMORY;
  }
  for (uint32_t i = 0; i < count; ++i) {
    ObjNamedValue& v = t->entries[i];
    char* name = nullptr;
    char* value = nullptr;
    uint32_t length = 0;
    int r = read_text(ctx, c, &name, &length);
    if (r == ZK_OK) r = read_text(ctx, c, &value);
    if (r == ZK_OK && (obj_read_bytes(ctx, c, 1, nullptr) != ZK_OK || obj_read_u8(ctx, c, &v.kind) != ZK_OK))
      r = kBad;
    if (r == ZK_OK) {
      // An empty name arrives as null and is stored as an empty text of length 0.
      v.name = widen(ctx, name ? name : "", length);
      v.name_length = length;
      v.value = v.initial = value ? eng_atoi(value) : 0;
      // Raised before the name is checked, so that the clean-up below covers this entry as well.
      t->count = i + 1;
      if (!v.name) r = ZK_ERR_NO_MEMORY;
    }
    // The narrow texts are temporary and are freed on success and failure alike; the table keeps
    // the widened name and the parsed number.
    eng_pool_free(pool_of(ctx), name);
    eng_pool_free(pool_of(ctx), value);
    if (r != ZK_OK) {
      obj_named_values_free(ctx, t);
      return r == ZK_ERR_NO_MEMORY ? r : kBad;
    }
  }
  // The replaced table's values win for the names both hold.
  if (old) {
    // Just value is carried over; initial stays what this record says. If the old table holds 7
    // for a name and the new one 3, value becomes 7 and initial 3. Should the old table hold a
    // name twice, its last entry counts.
    for (uint32_t i = 0; i < t->count; ++i)
      for (uint32_t k = 0; k < old->count; ++k)
        if (same_name(t->entries[i], old->entries[k])) t->entries[i].value = old->entries[k].value;
    obj_named_values_free(ctx, old);
  }
  *target = t;
  return record_close(c, end);
}

// Reads the style record straight into the book data's settings, so fields that this record leaves
// out keep the values of an earlier one. The settings are applied to the document once the fields
// have been read.
int obj_read_doc_style(ZkEngineContext* ctx, ObjCursor* c, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !c || !c->file) return ZK_ERR_GENERAL;
  ObjBookData* b = obj_book_data(ctx, d);
  if (!b) return ZK_ERR_NO_MEMORY;
  ObjStyleSettings& s = b->style;
  uint64_t end = 0;
  if (record_open(ctx, c, 388, &end) != ZK_OK) return kBad;
  if (read_setting(ctx, c, 4, &s.direction) != ZK_OK || read_setting(ctx, c, 4, &s.second_switch) != ZK_OK ||
      read_setting(ctx, c, 4, &s.five_state) != ZK_OK)
    return kBad;
  // Applied later by apply_style; a switch of 0 keeps the mode byte of an earlier record.
  if (s.second_switch) s.mode_byte = s.second_switch <= 2 ? 16 : 1;
  char* words[6] = {};
  uint32_t font_length = 0;
  int r = ZK_OK;
  // The six texts are read in file order even though words[3] is not used, since skipping it would
  // misplace the rest. The loop stops at the first failure and leaves the remaining pointers null.
  for (int i = 0; i < 6 && r == ZK_OK; ++i) r = read_text(ctx, c, &words[i], i == 4 ? &font_length : nullptr);
  if (r == ZK_OK) {
    // An unknown or empty word leaves the earlier size in place.
    if (int k = obj_size_word_index(words[0], five_sizes(ctx)); k >= 0) s.size_first = static_cast<int8_t>(k);
    if (int k = obj_size_word_index(words[1], five_sizes(ctx)); k >= 0) s.size_second = static_cast<int8_t>(k);
    // Spreads the three steps over the odd numbers 1, 3 and 5: the second word has k = 1 and gives
    // 3. A size that is set is thus above 0, which the margin test below relies on.
    if (int k = obj_size_word_index(words[2], three_sizes(ctx)); k >= 0) s.size_third = static_cast<int8_t>(2 * k + 1);
    if (words[4]) {
      eng_pool_free(pool_of(ctx), s.font_name);
      s.font_name = widen(ctx, words[4], font_length);
      s.font_name_length = font_length;
      if (!s.font_name) r = ZK_ERR_NO_MEMORY;
    }
    if (r == ZK_OK && words[5]) r = text_size(ctx, b, words[5], &s.text_size);
  }
  // Done before the error return, so a failed read does not leak the texts already read.
  for (char* w : words) eng_pool_free(pool_of(ctx), w);
  if (r != ZK_OK) return r;
  uint8_t frame_byte = 0;
  uint8_t ignored = 0;
  // A frame kind of 0 or 2 is accepted and 1 is refused. The last byte is read just to move past
  // it.
  if (read_setting(ctx, c, 2, &s.two_state) != ZK_OK || read_colour_flag(ctx, c, &s.has_colour_a, s.colour_a) ||
      read_colour_flag(ctx, c, &s.has_colour_b, s.colour_b) || read_setting(ctx, c, 2, &s.frame_kind) != ZK_OK ||
      s.frame_kind == 1 || obj_read_u8(ctx, c, &frame_byte) != ZK_OK || obj_read_u8(ctx, c, &ignored) != ZK_OK)
    return kBad;
  s.frame_flag = frame_byte == 0;
  for (char*& text : s.frame_texts) {
    eng_pool_free(pool_of(ctx), text);
    // Cleared before the read, because a failing read would otherwise leave a freed pointer for
    // obj_book_data_free to free again.
    text = nullptr;
    if (read_text(ctx, c, &text) != ZK_OK) return kBad;
  }
  b->has_style = 1;
  if (int rc = apply_style(ctx, d, s); rc != ZK_OK) return rc;
  // The margins follow the third size setting.
  if (s.size_third > 0) {
    // doc_item_insets runs after apply_style, for the current item if there is one.
    SectionItem* item = current_item(d);
    if (item && doc_item_insets(ctx, item) != ZK_OK) return kBad;
  }
  return record_close(c, end);
}

// Appends the record's entries to those already in the book data, so a second record extends the
// contents instead of replacing them.
int obj_read_contents(ZkEngineContext* ctx, ObjCursor* c, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !c || !c->file) return ZK_ERR_GENERAL;
  ObjBookData* b = obj_book_data(ctx, d);
  if (!b) return ZK_ERR_NO_MEMORY;
  uint64_t end = 0;
  uint16_t count = 0;
  if (record_open(ctx, c, 292, &end) != ZK_OK || obj_read_u16(ctx, c, &count) != ZK_OK ||
      !fits(c, end, count, 2 + 2 + 6 + 1))
    return kBad;
  uint64_t total = uint64_t(b->contents_count) + count;
  auto* grown = pool_array<ObjContentsEntry>(ctx, total);
  if (!grown) return ZK_ERR_GENERAL;
  // The entries are copied with their title pointers, so ownership of the titles moves to the new
  // array and just the old array is freed.
  for (uint32_t i = 0; i < b->contents_count; ++i) grown[i] = b->contents[i];
  eng_pool_free(pool_of(ctx), b->contents);
  b->contents = grown;
  for (uint16_t i = 0; i < count; ++i) {
    ObjContentsEntry e{};
    uint8_t flag = 0;
    uint32_t object = 0;
    if (skip_text(ctx, c) != ZK_OK || read_text(ctx, c, &e.title) != ZK_OK) return kBad;
    // The entry is counted as soon as it has its title, so obj_book_data_free finds the title even
    // if one of the references below fails.
    b->contents[b->contents_count++] = e;
    ObjContentsEntry& kept = b->contents[b->contents_count - 1];
    if (obj_read_ref(ctx, c, "PG", &kept.page_id) != ZK_OK || obj_read_u8(ctx, c, &flag) != ZK_OK) return kBad;
    // A flag adds two references; the "OB" one is read and dropped, the "CR" one is kept. Without
    // the flag anchor_id stays 0.
    if (flag && (obj_read_ref(ctx, c, "OB", &object) != ZK_OK || obj_read_ref(ctx, c, "CR", &kept.anchor_id) != ZK_OK))
      return kBad;
  }
  return record_close(c, end);
}

int obj_read_type353(ZkEngineContext* ctx, ObjCursor* c, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !c || !c->file) return ZK_ERR_GENERAL;
  ObjBookData* b = obj_book_data(ctx, d);
  if (!b) return ZK_ERR_NO_MEMORY;
  // has_kind4 is set by obj_read_page_list, so the page list must be read first. Without such a
  // page the call succeeds and leaves the cursor where it is.
  if (!b->has_kind4) return ZK_OK;
  // The entry offsets count from the start of the record head, so the position is saved before
  // record_open moves past it.
  uint32_t record_start = c->offset;
  uint64_t end = 0;
  uint8_t flags = 0;
  uint8_t named = 0;
  uint8_t count = 0;
  if (record_open(ctx, c, 353, &end) != ZK_OK || obj_read_u8(ctx, c, &flags) != ZK_OK ||
      obj_read_bytes(ctx, c, 1, nullptr) != ZK_OK || obj_read_u8(ctx, c, &named) != ZK_OK)
    return kBad;
  char* file = nullptr;
  if (named == 1 && read_name(ctx, c, &file) != ZK_OK) return kBad;
  if (file) replace_text(ctx, &b->kind4_file, file);
  if (obj_read_u8(ctx, c, &count) != ZK_OK || !fits(c, end, count, 4)) return kBad;
  auto* entries = pool_array<ObjKind4Entry>(ctx, count);
  if (!entries) return ZK_ERR_NO_MEMORY;
  // Frees the strings of the first n entries and the array itself. Callers pass i while entry i is
  // still untouched, and i + 1 once it may hold strings.
  auto drop = [&](uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
      for (char* s : entries[i].strings) eng_pool_free(pool_of(ctx), s);
    eng_pool_free(pool_of(ctx), entries);
  };
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t relative = 0;
    // An entry must begin inside the record: with a record at 100 that ends at 160, an offset of
    // 60 is refused.
    if (obj_read_u32(ctx, c, &relative) != ZK_OK || uint64_t(record_start) + relative >= end) {
      drop(i);
      return kBad;
    }
    // A cursor of its own, so that c stays in the offset table for the next round.
    ObjCursor at{c->file, record_start + relative};
    ObjKind4Entry& e = entries[i];
    int r = obj_read_u8(ctx, &at, &e.flags) == ZK_OK ? ZK_OK : kBad;
    // Pairs of strings by 0x40 and 0x80; the second to fourth pairs only
    // under their own bits.
    const uint8_t pair_bits[4] = {0xFF, 0x20, 0x10, 0x08};
    // Flags of 0xE0 read two strings each for the first and second pair, filling strings 0 to 3;
    // flags of 0x60 fill strings 0 and 2. The strings lie in this order, so the pairs must be read
    // in turn.
    for (int pair = 0; pair < 4 && r == ZK_OK; ++pair) {
      if (!(e.flags & pair_bits[pair])) continue;
      if ((e.flags & 0x40) && read_name(ctx, &at, &e.strings[2 * pair]) != ZK_OK) r = kBad;
      if (r == ZK_OK && (e.flags & 0x80) && read_name(ctx, &at, &e.strings[2 * pair + 1]) != ZK_OK) r = kBad;
    }
    if (r == ZK_OK && (e.flags & 0x04) && obj_read_bytes(ctx, &at, 6, nullptr) != ZK_OK) r = kBad;
    if (r != ZK_OK) {
      drop(i + 1);
      return r;
    }
  }
  // The old entries go only after all the new ones have been read, so a malformed record keeps the
  // earlier table.
  kind4_free(ctx, b);
  b->kind4 = entries;
  b->kind4_count = count;
  return record_close(c, end);
}

// Reads the embedded page list onto the current item. Every page lies in the one file named at the
// head of the record; the named values and an optional style follow the pages.
int obj_read_page_list(ZkEngineContext* ctx, ObjCursor* c, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !c || !c->file || !d) return ZK_ERR_GENERAL;
  SectionItem* item = current_item(d);
  ObjBookData* b = obj_book_data(ctx, d);
  if (!item || !b) return ZK_ERR_GENERAL;
  uint64_t end = 0;
  char* page_file_name = nullptr;
  uint32_t count = 0;
  if (record_open(ctx, c, 389, &end) != ZK_OK || read_text(ctx, c, &page_file_name) != ZK_OK) return kBad;
  ObjFileRecord* page_file = nullptr;
  // The name is checked before it is used to open a file, and an empty name is refused.
  int r = page_file_name && eng_book_name_check(page_file_name) == ZK_OK
              ? obj_file_find_or_open(ctx, &d->book_files, page_file_name, static_cast<int32_t>(d->book_file),
                                      &page_file)
              : kBad;
  eng_pool_free(pool_of(ctx), page_file_name);
  // A page is at least kind, reference, offset, 4 bytes, length and flags.
  if (r != ZK_OK || obj_read_u32(ctx, c, &count) != ZK_OK || !fits(c, end, count, 1 + 6 + 4 + 4 + 4 + 1))
    return kBad;
  ObjPageTable* t = nullptr;
  if (page_table_make(ctx, item, count, &t) != ZK_OK) return kBad;
  for (uint32_t i = 0; i < count; ++i) {
    // Checked before each page so that a long list can be broken off. The viewer's last_result
    // keeps the reason, as the return value is just a general error.
    if (obj_viewer_busy_check(ctx)) {
      if (ViewerRecord* v = viewer_of(ctx)) v->last_result = ZK_ERR_ABORTED;
      return ZK_ERR_GENERAL;
    }
    ObjPageEntry& e = t->entries[i];
    uint8_t kind = 0;
    uint32_t length = 0;
    if (obj_read_u8(ctx, c, &kind) != ZK_OK || obj_read_ref(ctx, c, "PG", &e.id) != ZK_OK ||
        obj_read_u32(ctx, c, &e.offset) != ZK_OK || obj_read_bytes(ctx, c, 4, nullptr) != ZK_OK ||
        obj_read_u32(ctx, c, &length) != ZK_OK)
      return kBad;
    t->kinds[i] = kind;
    if (kind == 4) b->has_kind4 = 1;
    e.file = page_file;
    // Starts are 32-bit positions: a book whose pages pass that is malformed.
    if (t->total > UINT32_MAX) return kBad;
    // Starts are running sums of the lengths: pages of 300 and 200 start at 0 and 300, and total
    // becomes 500.
    e.start = static_cast<uint32_t>(t->total);
    t->total += length;
    // The 16-bit length is capped at 65535, while total takes the full length, so later starts are
    // not affected by the cap.
    t->lengths[i] = t->initial_lengths[i] = length > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(length);
    // The two top bits are masked off for this test: a kind of 0x83 counts as 3 and has the extra
    // field.
    uint8_t low = kind & 0x3F;
    if (low == 3 || low == 5) {
      uint32_t extra = 0;
      if (obj_read_u32(ctx, c, &extra) != ZK_OK) return kBad;
      t->extra[i] = static_cast<uint16_t>(extra);
    }
    // The flags come after the extra field, so they can be found only once that field has been
    // read where the kind has one.
    if (obj_read_u8(ctx, c, &e.flags) != ZK_OK) return kBad;
  }
  if (obj_read_item_table(ctx, c, nullptr, 1) != ZK_OK || optional_style(ctx, c, d) != ZK_OK) return kBad;
  return record_close(c, end);
}

// Reads a 257 root: header fields first, then the page list, the contents and record 353, which
// follow one another in the file. Failures past the header leave what was read so far in the book
// data.
int obj_read_book_header(ZkEngineContext* ctx, DocumentRecord* d, ObjCursor* c) {
  if (!ctx || !ctx->globals || !c || !c->file || !d) return ZK_ERR_GENERAL;
  ObjBookData* b = obj_book_data(ctx, d);
  if (!b) return ZK_ERR_NO_MEMORY;
  uint64_t end = 0;
  char* charsets = nullptr;
  uint32_t charsets_length = 0;
  uint8_t flags = 0;
  if (record_open(ctx, c, 257, &end) != ZK_OK || read_text(ctx, c, &charsets, &charsets_length) != ZK_OK)
    return kBad;
  // A list too long to keep is refused rather than passed over, so that a
  // set the engine does not know cannot slip past the check.
  if (charsets_length > 255) {
    eng_pool_free(pool_of(ctx), charsets);
    return kBad;
  }
  keep_charsets(ctx, d, b, charsets);
  if (obj_read_u8(ctx, c, &flags) != ZK_OK) return kBad;
  // 0x40 outranks 0x20, so a byte with both gives mode 2.
  b->header_mode = (flags & 0x40) ? 2 : (flags & 0x20) ? 1 : 0;
  if (flags & 0x80) {
    uint16_t w = 0;
    uint16_t h = 0;
    if (obj_read_u16(ctx, c, &w) != ZK_OK || obj_read_u16(ctx, c, &h) != ZK_OK) return kBad;
    auto sw = static_cast<int16_t>(w);
    auto sh = static_cast<int16_t>(h);
    // Read as signed, so values from 0x8000 up turn negative and are refused along with 0.
    if (sw < 1 || sh < 1) return kBad;
    b->page_size[0] = b->initial_page_size[0] = sw;
    b->page_size[1] = b->initial_page_size[1] = sh;
  }
  if (flags & 0x10) {
    uint8_t n = 0;
    if (obj_read_u8(ctx, c, &n) != ZK_OK) return kBad;
    // The blocks are skipped one by one because each carries its own length.
    for (uint8_t i = 0; i < n; ++i)
      if (obj_skip_block16(ctx, c) != ZK_OK) return kBad;
  }
  // Bits 2 and 3 as a number from 0 to 3: flags of 0x08 give 2.
  b->header_option = (flags >> 2) & 3;
  char* bib = nullptr;
  if (read_name(ctx, c, &bib) != ZK_OK) return kBad;
  replace_text(ctx, &b->bib_name, bib);
  // The order follows the file, and it also lets the page list set has_kind4 before
  // obj_read_type353 tests it.
  if (obj_read_page_list(ctx, c, d) != ZK_OK || obj_read_contents(ctx, c, d) != ZK_OK ||
      obj_read_type353(ctx, c, d) != ZK_OK)
    return kBad;
  return ZK_OK;
}

// Opens the root file and goes by its first record type: 257 holds the page list itself, 256
// points to a list elsewhere. The current item must be set beforehand, since the page table is put
// on it.
int obj_book_open(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !d) return kBad;
  ViewerRecord* v = viewer_of(ctx);
  if (!d->book_files.items && eng_ptrarray_init(ctx, &d->book_files, 4, 4) != ZK_OK) return kBad;
  const char* root_name = nullptr;
  ObjFileRecord* root = nullptr;
  int r = eng_root_file_name(ctx, d, &root_name, 0);
  if (r == ZK_OK) r = obj_file_new(ctx, &root, static_cast<int32_t>(d->book_file), root_name);
  if (r != ZK_OK) {
    // The file layer reports a missing root in the viewer's error word.
    if (v && (r == ZK_ERR_RESOURCE_MISSING || v->abort_status == ZK_ERR_RESOURCE_MISSING)) v->abort_flag = 1;
    return kBad;
  }
  ObjCursor c{root, 0};
  uint16_t type = 0;
  // Peeking leaves the cursor at 0, because record_open reads the type again.
  r = peek_u16(ctx, &c, &type);
  if (r == ZK_OK && type == 257) {
    r = obj_read_book_header(ctx, d, &c);
    // The root record was made with obj_file_new and is released here on each way out.
    obj_file_release(ctx, root);
    return r == ZK_OK ? ZK_OK : kBad;
  }
  ObjBookData* b = obj_book_data(ctx, d);
  uint64_t end = 0;
  uint64_t end288 = 0;
  uint8_t one = 0;
  char* charsets = nullptr;
  uint32_t charsets_length = 0;
  ObjCursor list{};
  if (r != ZK_OK || type != 256 || !b || record_open(ctx, &c, 256, &end) != ZK_OK ||
      obj_skip_block16(ctx, &c) != ZK_OK || obj_read_bytes(ctx, &c, 1, nullptr) != ZK_OK ||
      obj_skip_block16(ctx, &c) != ZK_OK || read_text(ctx, &c, &charsets, &charsets_length) != ZK_OK) {
    obj_file_release(ctx, root);
    return kBad;
  }
  if (charsets_length > 255) {
    eng_pool_free(pool_of(ctx), charsets);
    obj_file_release(ctx, root);
    return kBad;
  }
  keep_charsets(ctx, d, b, charsets);
  char* bib = nullptr;
  r = read_name(ctx, &c, &bib) == ZK_OK && obj_skip_record(ctx, &c) == ZK_OK &&
              record_open(ctx, &c, 288, &end288) == ZK_OK && obj_read_u8(ctx, &c, &one) == ZK_OK && one == 1 &&
              obj_read_location(ctx, &c, &d->book_files, &list) == ZK_OK
          ? ZK_OK
          : kBad;
  // Done before r is tested, so a name read ahead of a later failure still gets an owner.
  replace_text(ctx, &b->bib_name, bib);
  obj_file_release(ctx, root);
  if (r != ZK_OK) return kBad;
  r = read_separate_list(ctx, d, &list);
  // The list's record goes unless a page lies in the same file.
  SectionItem* item = current_item(d);
  obj_file_drop_window(ctx, list.file);
  // Page entries hold plain pointers to file records, so removing a file they use would leave them
  // dangling. The item's table is checked even when the list failed part way.
  if (!file_in_use(item ? item->page_table : nullptr, list.file)) obj_file_remove(ctx, &d->book_files, list.file);
  return r == ZK_OK ? ZK_OK : kBad;
}

// Gives the current item one entry per page, in page order, and makes the first page its flow.
// Needs the page table that obj_book_open builds.
int obj_book_item_entries(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !d) return kBad;
  SectionItem* item = current_item(d);
  const ObjPageTable* t = item ? item->page_table : nullptr;
  // The entry allocation takes a signed 32-bit count, so a larger table is refused along with an
  // empty one.
  if (!t || !t->entries || t->count == 0 || t->count > INT32_MAX) return kBad;
  if (int r = doc_item_entries_alloc(ctx, item, static_cast<int32_t>(t->count)); r != ZK_OK) return r;
  for (uint32_t i = 0; i < t->count; ++i) item->entries[i].id = t->entries[i].id;
  item->flow = doc_item_entry_record(ctx, item, 0);
  if (!item->flow) return kBad;
  item->flow_id = item->entries[0].id;  // marks name their page by it
  return ZK_OK;
}

// Releases what the parsers above put on the document and its items. The page tables hang on the
// items, so they are freed even when there is no book data.
void obj_book_data_free(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !d) return;
  ZkMemPool* p = pool_of(ctx);
  eng_page_cache_free(ctx, d);
  for (int32_t i = 0; d->items && i < d->item_count; ++i) {
    if (SectionItem* item = d->items[i]) {
      page_table_free(ctx, item->page_table);
      item->page_table = nullptr;
    }
  }
  ObjBookData* b = d->book_data;
  if (!b) return;
  // The document may share the list that is freed next; a list of its own is left alone.
  if (d->charsets == b->charsets) d->charsets = nullptr;
  eng_pool_free(p, b->charsets);
  eng_pool_free(p, b->root_name);
  eng_pool_free(p, b->bib_name);
  obj_named_values_free(ctx, b->named);
  for (uint32_t i = 0; i < b->contents_count; ++i) eng_pool_free(p, b->contents[i].title);
  eng_pool_free(p, b->contents);
  eng_pool_free(p, b->kind4_file);
  kind4_free(ctx, b);
  eng_pool_free(p, b->style.font_name);
  for (char* t : b->style.frame_texts) eng_pool_free(p, t);
  eng_pool_free(p, b);
  // Lets obj_book_data start afresh with its defaults if the document is opened again.
  d->book_data = nullptr;
}
