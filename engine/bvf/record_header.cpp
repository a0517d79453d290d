// The book header record in its two forms, the information block that
// carries the second form, and the descriptor, revision list and further
// block of the record block.
#include "engine/bvf/zkbvf.h"

namespace {

// A bounded cursor over bytes already in memory.
struct Cursor {
  // The position must not pass the size, or left() would wrap round to a huge number. The readers
  // below check left() before they move on, and code that changes pos directly has to do the same.
  const uint8_t* p;
  uint32_t pos;
  uint32_t size;
  uint32_t left() const { return size - pos; }
  int32_t byte(uint8_t* out) {
    if (left() < 1) return ZK_ERR_BVF_MALFORMED;
    *out = p[pos++];
    return ZK_OK;
  }
  // Looks at the next byte without taking it, for an optional part that is announced by its first
  // byte.
  int32_t peek(uint8_t* out) const {
    if (left() < 1) return ZK_ERR_BVF_MALFORMED;
    *out = p[pos];
    return ZK_OK;
  }
  int32_t cstr(BvfCountedString* s) {
    uint32_t used = 0;
    int32_t r = bvf_cstr_read(s, p + pos, left(), &used);
    // The position moves only after a good read, by the number of bytes the string reader reports.
    if (r == ZK_OK) pos += used;
    return r;
  }
  // A length or size with its top bit clear that the bytes left can hold.
  int32_t length(uint32_t* out) {
    // The size itself takes four bytes, and the value is then held against what follows them. With
    // 10 bytes left, a size of 6 passes and 7 is malformed.
    if (left() < 4) return ZK_ERR_BVF_MALFORMED;
    int32_t r = bvf_be32(p + pos, out);
    pos += 4;
    if (r != ZK_OK) return r;
    return *out > left() ? ZK_ERR_BVF_MALFORMED : ZK_OK;
  }
};

// Every counted string of a header record.
template <typename F>
void each_string(BvfHeaderRecord* r, F f) {
  // Init and free both walk this list, so a counted string added to the record must be added here
  // too, or it is neither set up nor released.
  BvfCountedString* all[] = {&r->prefix, &r->value, &r->text1, &r->text2, &r->text3,
                             &r->text4,  &r->format_id, &r->picture_type};
  for (BvfCountedString* s : all) f(s);
  for (BvfCountedString& s : r->ext) f(&s);
}

// Splits one stored string at its first colon, which stays with the prefix: "ab:cde" becomes "ab:"
// and "cde". A name without a colon is refused. There is no early return, so the temporary string
// is freed whatever happens.
int32_t read_prefixed_name(BvfHeaderRecord* r, Cursor& c) {
  BvfCountedString name;
  bvf_cstr_init(&name, r->ctx);
  int32_t rc = c.cstr(&name);
  const char* colon = rc == ZK_OK ? bvf_strchr(name.data, ':') : nullptr;
  if (rc == ZK_OK && !colon) rc = ZK_ERR_BVF_NO_STATE;
  if (rc == ZK_OK) {
    auto head = static_cast<uint32_t>(colon - name.data) + 1;
    rc = bvf_cstr_set_bytes(&r->prefix, name.data, head);
    if (rc == ZK_OK) rc = bvf_cstr_set_bytes(&r->value, name.data + head, name.length - head);
  }
  bvf_cstr_free(&name);
  return rc;
}

// The flag bytes and the texts they select, then the picture.
int32_t read_info_extras(BvfHeaderRecord* r, Cursor& c) {
  // The high byte is stored first, but the strings of the low byte come first. Low bits 0 to 7
  // fill ext[0] to ext[7], high bits 0 and 1 fill ext[8] and ext[9]. High 0x01 with low 0x41 is
  // followed by the strings for ext[0], ext[6] and ext[8], in that order.
  uint8_t high = 0, low = 0;
  int32_t rc = c.byte(&high);
  if (rc == ZK_OK) rc = c.byte(&low);
  if (rc != ZK_OK) return rc;
  if (high || low) {
    for (int bit = 0; bit < 8; ++bit)
      if ((low >> bit & 1) && (rc = c.cstr(&r->ext[bit])) != ZK_OK) return rc;
    for (int bit = 0; bit < 8; ++bit) {
      if (!(high >> bit & 1)) continue;
      if (bit < 2) {
        if ((rc = c.cstr(&r->ext[8 + bit])) != ZK_OK) return rc;
        continue;
      }
      // High bits 2 to 7 have no place in the record, yet their strings must still be read, or the
      // picture marker would be looked for in the middle of a string.
      BvfCountedString dropped;
      bvf_cstr_init(&dropped, r->ctx);
      rc = c.cstr(&dropped);
      bvf_cstr_free(&dropped);
      if (rc != ZK_OK) return rc;
    }
  }
  uint8_t marker = 0;
  if ((rc = c.byte(&marker)) != ZK_OK) return rc;
  // Any marker but 1 means that no picture follows, and the record's picture fields stay as they
  // were.
  if (marker != 1) return ZK_OK;
  if ((rc = c.cstr(&r->picture_type)) != ZK_OK) return rc;
  uint32_t size = 0;
  if ((rc = c.length(&size)) != ZK_OK) return rc;
  // An empty picture still gets one byte, so a null pointer can only mean that memory ran out.
  auto* bytes = static_cast<uint8_t*>(bvf_malloc(size ? size : 1, r->ctx));
  if (!bytes) return ZK_ERR_NO_MEMORY;
  bvf_memcpy(bytes, c.p + c.pos, size);
  c.pos += size;
  // The old picture is released once the new bytes are complete, so a failure above leaves the
  // earlier one in place.
  bvf_free_if(r->picture, r->ctx);
  r->picture = bytes;
  r->picture_size = static_cast<int32_t>(size);
  return ZK_OK;
}

}  // namespace

// Overwrites the record without releasing anything, so it is meant for a fresh record or one that
// bvf_header_free has emptied.
int32_t bvf_header_init(BvfHeaderRecord* r, ZkEngineContext* ctx) {
  if (!r) return ZK_ERR_BVF_NO_STATE;
  *r = BvfHeaderRecord{};
  r->ctx = ctx;
  r->version = 200;
  r->sub_version = 1;
  each_string(r, [&](BvfCountedString* s) { bvf_cstr_init(s, ctx); });
  return ZK_OK;
}

// Accepts null. The picture pointer is cleared after its release, so a later parse or free does
// not touch the old block.
int32_t bvf_header_free(BvfHeaderRecord* r) {
  if (!r) return ZK_OK;
  each_string(r, [](BvfCountedString* s) { bvf_cstr_free(s); });
  bvf_free_if(r->picture, r->ctx);
  r->picture = nullptr;
  r->picture_size = 0;
  return ZK_OK;
}

// Reads the fields in stored order straight into the record. On an error the fields read so far
// remain and consumed is not written, so the caller still has to free the record.
int32_t bvf_header_parse(BvfHeaderRecord* r, const uint8_t* bytes, uint32_t available, uint32_t* consumed,
                         int32_t version, uint8_t sub_version, int32_t form) {
  if (!r || !bytes || !consumed) return ZK_ERR_BVF_NO_STATE;
  r->version = version;
  r->sub_version = sub_version;
  Cursor c{bytes, 0, available};
  int32_t rc = read_prefixed_name(r, c);
  if (rc == ZK_OK) rc = c.cstr(&r->text1);
  if (rc == ZK_OK) rc = c.cstr(&r->text2);
  if (rc == ZK_OK) rc = c.cstr(&r->text3);
  if (rc != ZK_OK) return rc;
  // From version 200 on the format text is stored in the record. Versions 110 and 100 have none,
  // so a fixed text is set and no bytes are taken. Other versions below 200 are refused.
  if (version >= 200) rc = c.cstr(&r->format_id);
  else if (version == 110) rc = bvf_cstr_set(&r->format_id, "bvf_page:1.10");
  else if (version == 100) rc = bvf_cstr_set(&r->format_id, "bvf_page:1.00");
  else rc = ZK_ERR_BVF_NO_STATE;
  if (rc != ZK_OK) return rc;
  if (form == BVF_FORM_INFO && (rc = read_info_extras(r, c)) != ZK_OK) return rc;
  uint8_t next = 0;
  // Peeked at because the byte has two meanings. A 1 announces text4 and is skipped, and the
  // trailing byte comes after that text. Any other value is the trailing byte itself and must be
  // left for the read below.
  if (version >= 110 && c.peek(&next) == ZK_OK && next == 1) {
    ++c.pos;
    if ((rc = c.cstr(&r->text4)) != ZK_OK) return rc;
  }
  if ((rc = c.byte(&r->trailing)) != ZK_OK) return rc;
  *consumed = c.pos;
  return ZK_OK;
}

// Tells whether the next byte is the block's marker, returning 1, 0 or an error code. Callers
// should compare with 1 and not just test for nonzero.
int32_t bvf_info_block_present(BvfFile file) {
  if (file <= 0) return ZK_ERR_BVF_NO_STATE;
  int32_t at = bvf_ftell(file);
  if (at < 0) return ZK_ERR_BVF_MALFORMED;
  int32_t byte = bvf_fgetc(file);
  // The seek comes first in the condition, so the file is put back where it stood even when the
  // read hit the end.
  if (bvf_fseek(file, at, 0) != 0 || byte < 0) return ZK_ERR_BVF_MALFORMED;
  return byte == 1 ? 1 : 0;
}

// Reads the marker, a four-byte size and that many bytes. On success the caller owns the body and
// must free it with the same context; on failure body stays null and length 0.
int32_t bvf_info_block_load(BvfFile file, uint8_t** body, uint32_t* length, ZkEngineContext* ctx) {
  *body = nullptr;
  *length = 0;
  if (bvf_fgetc(file) != 1) return ZK_ERR_BVF_MALFORMED;
  uint32_t size = 0, file_size = 0;
  int32_t rc = bvf_read_be32(file, &size);
  if (rc != ZK_OK) return rc;
  int32_t at = bvf_ftell(file);
  if (at < 0 || bvf_file_size(file, &file_size) != ZK_OK) return ZK_ERR_BVF_MALFORMED;
  // The size is held against the rest of the file before memory is taken, so a damaged size cannot
  // ask for more than the file contains.
  if (size > file_size - static_cast<uint32_t>(at)) return ZK_ERR_BVF_MALFORMED;
  auto* bytes = static_cast<uint8_t*>(bvf_malloc(size ? size : 1, ctx));
  if (!bytes) return ZK_ERR_NO_MEMORY;
  auto fail = [&](int32_t code) {
    bvf_free(bytes, ctx);
    bvf_trace("");
    return code;
  };
  if (bvf_fread(bytes, 1, static_cast<int32_t>(size), file) != static_cast<int32_t>(size) && size)
    return fail(ZK_ERR_BVF_MALFORMED);
  if (bvf_aborted(ctx)) return fail(ZK_ERR_BVF_ABORTED);
  // The last 22 bytes are the tail that the digest check covers, not part of the record. A block
  // of 100 bytes gives a body length of 78, and one shorter than 22 is refused before the
  // subtraction could wrap.
  if (size < 22 || bvf_digest_check_tail(bytes, size, 1, ctx) != ZK_OK) return fail(ZK_ERR_BVF_MALFORMED);
  if (bvf_aborted(ctx)) return fail(ZK_ERR_BVF_ABORTED);
  *body = bytes;
  *length = size - 22;
  return ZK_OK;
}

int32_t bvf_info_block_read(BvfHeaderRecord* r, BvfFile file, int32_t version, uint8_t sub_version) {
  if (!r || file <= 0) return ZK_ERR_BVF_NO_STATE;
  uint8_t* body = nullptr;
  uint32_t length = 0;
  int32_t rc = bvf_info_block_load(file, &body, &length, r->ctx);
  if (rc != ZK_OK) return rc;
  uint32_t used = 0;
  rc = bvf_header_parse(r, body, length, &used, version, sub_version, BVF_FORM_INFO);
  if (rc == ZK_OK && used != length) rc = ZK_ERR_BVF_MALFORMED;  // the record fills the block
  // The body goes away here, so the record must not point into it. This is why the picture is
  // copied during the parse.
  bvf_free(body, r->ctx);
  return rc;
}

int32_t bvf_header_copy_format(const BvfHeaderRecord* r, char* out) {
  if (!r) return ZK_ERR_BVF_NO_STATE;
  // Without a target buffer the call fails only if there is a text to copy.
  if (!out) return r->format_id.data ? ZK_ERR_BVF_ARGUMENT : ZK_OK;
  bvf_copy_text(out, r->format_id.data, 32);
  return ZK_OK;
}

// Stores the numbers as decimal text in ext[6], ext[7] and ext[8]. A zero in the first two is
// written as "0", while a third of zero leaves ext[8] untouched. The largest value, 65535, needs
// five digits and fits the buffer easily.
int32_t bvf_header_set_numbers(BvfHeaderRecord* r, uint16_t first, uint16_t second, uint16_t third) {
  if (!r) return ZK_ERR_BVF_NO_STATE;
  char text[16];
  bvf_sprintf(text, sizeof text, "%d", int(first));
  int32_t rc = bvf_cstr_set(&r->ext[6], text);
  if (rc != ZK_OK) return rc;
  bvf_sprintf(text, sizeof text, "%d", int(second));
  if ((rc = bvf_cstr_set(&r->ext[7], text)) != ZK_OK) return rc;
  if (third != 0) {
    bvf_sprintf(text, sizeof text, "%d", int(third));
    rc = bvf_cstr_set(&r->ext[8], text);
  }
  return rc;
}

// ---------------------------------------------------------------- descriptor

void bvf_descriptor_init(BvfDescriptor* d, ZkEngineContext* ctx) {
  *d = BvfDescriptor{};
  // With 255 neither field matches a value that bvf_descriptor_read treats specially, which are 1
  // and 2 for a and 0 for m.
  d->a = 255;
  d->m = 255;
  d->ctx = ctx;
}

void bvf_descriptor_free(BvfDescriptor* d) {
  if (!d) return;
  bvf_free_if(d->bytes, d->ctx);
  d->bytes = nullptr;
  d->n = 0;
}

// The length depends on the values met: the counted bytes exist only when a is 1 or 2, and the
// further byte only when m is 0. The bytes 1, 3, x, y, z, 5, 0 give a = 1, three bytes and m = 5,
// with 7 consumed.
int32_t bvf_descriptor_read(BvfDescriptor* d, const uint8_t* bytes, uint32_t available, uint32_t* consumed) {
  if (!d || !bytes || !consumed) return ZK_ERR_BVF_NO_STATE;
  Cursor c{bytes, 0, available};
  int32_t rc = c.byte(&d->a);
  if (rc != ZK_OK) return rc;
  if (d->a == 1 || d->a == 2) {
    uint8_t n = 0;
    if ((rc = c.byte(&n)) != ZK_OK) return rc;
    // An empty run is malformed here, as is one that is longer than the bytes left.
    if (n == 0 || n > c.left()) return ZK_ERR_BVF_MALFORMED;
    // One byte more than the count, for the closing zero. The stored n does not include it.
    auto* copy = static_cast<char*>(bvf_malloc(n + 1u, d->ctx));
    if (!copy) return ZK_ERR_NO_MEMORY;
    bvf_memcpy(copy, bytes + c.pos, n);
    copy[n] = 0;
    c.pos += n;
    bvf_free_if(d->bytes, d->ctx);
    d->bytes = copy;
    d->n = n;
  }
  if ((rc = c.byte(&d->m)) != ZK_OK) return rc;
  if (d->m == 0 && (rc = c.byte(&d->further)) != ZK_OK) return rc;
  // The last byte has to be present and counts as consumed, but its value is not kept.
  uint8_t last = 0;
  if ((rc = c.byte(&last)) != ZK_OK) return rc;
  *consumed = c.pos;
  return ZK_OK;
}

// ---------------------------------------------------------------- revision list

int32_t bvf_revision_item_init(BvfRevisionItem* item, ZkEngineContext* ctx) {
  if (!item) return ZK_ERR_BVF_NO_STATE;
  item->type = 255;
  bvf_cstr_init(&item->first, ctx);
  bvf_datetime_init(&item->date);
  bvf_cstr_init(&item->second, ctx);
  item->value = 0;
  item->ctx = ctx;
  return ZK_OK;
}

void bvf_revision_item_free(BvfRevisionItem* item) {
  if (!item) return;
  bvf_cstr_free(&item->first);
  bvf_cstr_free(&item->second);
}

void bvf_revision_list_init(BvfRevisionList* list, ZkEngineContext* ctx) {
  list->count = 0;
  list->items = nullptr;
  list->ctx = ctx;
}

// Releases the strings of the items before the array that holds them. The list is empty but usable
// afterwards, and bvf_revision_list_read relies on that.
int32_t bvf_revision_list_free(BvfRevisionList* list) {
  if (!list) return ZK_OK;
  for (uint32_t i = 0; list->items && i < list->count; ++i) bvf_revision_item_free(&list->items[i]);
  bvf_free_if(list->items, list->ctx);
  list->items = nullptr;
  list->count = 0;
  return ZK_OK;
}

int32_t bvf_revision_list_read(BvfRevisionList* list, const uint8_t* bytes, uint32_t available,
                               uint32_t* consumed) {
  if (!list || !bytes || !consumed) return ZK_ERR_BVF_NO_STATE;
  Cursor c{bytes, 0, available};
  uint8_t count = 0;
  int32_t rc = c.byte(&count);
  if (rc != ZK_OK) return rc;
  // type, two empty strings, the smallest date-time record and the value
  constexpr uint32_t kSmallestItem = 1 + 2 + 8 + 2 + 4;
  // Refuses an impossible count before anything is allocated or the old list is dropped. An item
  // takes at least 17 bytes, so a count of 3 needs 51 and fails with 50 left.
  if (uint32_t(count) * kSmallestItem > c.left()) return ZK_ERR_BVF_MALFORMED;
  bvf_revision_list_free(list);
  if (count) {
    list->items = static_cast<BvfRevisionItem*>(bvf_calloc(count, sizeof(BvfRevisionItem), list->ctx));
    if (!list->items) return ZK_ERR_NO_MEMORY;
    list->count = count;
    // The count is set and the items are initialised before the first one is read. If reading
    // stops halfway, bvf_revision_list_free can then release the whole list, including items that
    // were not reached.
    for (uint32_t i = 0; i < count; ++i) bvf_revision_item_init(&list->items[i], list->ctx);
  }
  for (uint32_t i = 0; i < count; ++i) {
    BvfRevisionItem& item = list->items[i];
    uint32_t used = 0;
    if ((rc = c.byte(&item.type)) != ZK_OK || (rc = c.cstr(&item.first)) != ZK_OK) return rc;
    if ((rc = bvf_datetime_read(&item.date, bytes + c.pos, c.left(), &used)) != ZK_OK) return rc;
    c.pos += used;
    if ((rc = c.cstr(&item.second)) != ZK_OK) return rc;
    if (c.left() < 4) return ZK_ERR_BVF_MALFORMED;
    // Put together by hand, highest byte first, because this is a plain value and not a size: it
    // may use the top bit and is not compared with the bytes left. The bytes 0, 0, 1, 2 give 258.
    item.value = uint32_t(bytes[c.pos]) << 24 | uint32_t(bytes[c.pos + 1]) << 16 |
                 uint32_t(bytes[c.pos + 2]) << 8 | bytes[c.pos + 3];
    c.pos += 4;
  }
  *consumed = c.pos;
  return ZK_OK;
}

// ---------------------------------------------------------------- further block

void bvf_further_init(BvfFurtherBlock* b, ZkEngineContext* ctx) {
  b->length = 0;
  b->bytes = nullptr;
  b->ctx = ctx;
}

int32_t bvf_further_free(BvfFurtherBlock* b) {
  if (!b) return ZK_OK;
  bvf_free_if(b->bytes, b->ctx);
  b->bytes = nullptr;
  b->length = 0;
  return ZK_OK;
}

// A four-byte size followed by that many bytes. A size of zero is valid and leaves a null pointer
// with length 0; a size of 5 consumes 9 bytes.
int32_t bvf_further_read(BvfFurtherBlock* b, const uint8_t* bytes, uint32_t available, uint32_t* consumed) {
  if (!b || !bytes || !consumed) return ZK_ERR_BVF_NO_STATE;
  Cursor c{bytes, 0, available};
  uint32_t n = 0;
  int32_t rc = c.length(&n);
  if (rc != ZK_OK) return rc;
  uint8_t* copy = nullptr;
  if (n) {
    copy = static_cast<uint8_t*>(bvf_malloc(n, b->ctx));
    if (!copy) return ZK_ERR_NO_MEMORY;
    bvf_memcpy(copy, bytes + c.pos, n);
  }
  // The old bytes are dropped after the new copy exists, so a bad size or a lack of memory leaves
  // the block unchanged.
  bvf_further_free(b);
  b->bytes = copy;
  b->length = n;
  *consumed = c.pos + n;
  return ZK_OK;
}

// ---------------------------------------------------------------- page files

int32_t bvf_page_info_by_path(const uint16_t* path, char* text1, char* text2, char* text3, char* e1,
                              uint8_t** picture, int32_t* picture_size, char* picture_type,
                              ZkEngineContext* ctx) {
  // Opens a page file, reads its information block and copies out the fields asked for. The text,
  // picture and size pointers may be null, but buffers that are given stand in for the scratch
  // arrays below and should be at least as large: 256 characters for a text, 4 for the picture
  // type.
  if (bvf_path_check(path) != ZK_OK) return ZK_ERR_BVF_ARGUMENT;
  static const uint16_t kRead[] = {'r', 'b', 0};
  BvfFile file = bvf_fopen(path, kRead);
  if (!file) return ZK_ERR_BVF_OPEN;
  char kind[5] = {};
  int32_t version = 0;
  uint8_t sub = 0;
  uint32_t record_offset = 0;
  int32_t rc = bvf_read_magic_version(file, kind, &version, &sub);
  // Holds the length byte of the string that is skipped. A length of 5 moves the file on by five
  // bytes, to the place where the marker of the information block is expected. The record offset
  // is read just to get past it.
  int32_t opaque = -1;
  if (rc == ZK_OK) {
    // Directory offset, record offset, then opaque string 1.
    if (bvf_fseek(file, 4, 1) != 0 || bvf_read_be32(file, &record_offset) != ZK_OK ||
        (opaque = bvf_fgetc(file)) < 0 || bvf_fseek(file, opaque, 1) != 0)
      rc = ZK_ERR_BVF_MALFORMED;
  }
  BvfHeaderRecord record;
  // Initialised even if the start of the file was bad, because the free at the end runs on every
  // path from here.
  bvf_header_init(&record, ctx);
  if (rc == ZK_OK) rc = bvf_info_block_read(&record, file, version, sub);
  if (rc == ZK_OK) {
    // What the caller does not take is read into scratch space.
    char e2[64], e3[64], e4[385], e5[385], e6[385];
    uint16_t n1 = 0, n2 = 0;
    char scratch1[256], scratch2[256], scratch3[256], scratch_e1[256], scratch_type[4];
    uint8_t* bytes = nullptr;
    int32_t size = 0;
    rc = bvf_header_copy_page_fields(&record, text1 ? text1 : scratch1, text2 ? text2 : scratch2,
                                     text3 ? text3 : scratch3, picture_type ? picture_type : scratch_type,
                                     &bytes, &size, e1 ? e1 : scratch_e1, e2, e3, e4, e5, e6, &n1, &n2, ctx);
    // The caller takes over the picture bytes if it passed a pointer for them; otherwise they are
    // released at once. If an earlier step failed, picture and picture_size are not written.
    if (picture) *picture = bytes;
    else bvf_free_if(bytes, ctx);
    if (picture_size) *picture_size = size;
  }
  bvf_header_free(&record);
  bvf_fclose(file);
  return rc;
}
