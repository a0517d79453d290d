// Book information: the record filled by flags from the information block
// and the record block, and fixed-size copies of the header record's texts.
#include "engine/bvf/zkbvf.h"

namespace {

// A flag outside this mask does not make bvf_info_block_fill parse the block; it then only notes
// whether the block is there.
constexpr uint32_t kInfoBlockBits = 0xFA7FC000u;  // fields the information block holds
constexpr uint16_t kRead[] = {'r', 'b', 0};

// Replaces a field by a pool copy of n bytes (and a 0); -17.
int32_t set_field(char** field, const char* bytes, uint32_t n, ZkEngineContext* ctx) {
  // The copy is complete before the old value is freed, so a failed allocation leaves the field as
  // it was. The extra byte holds the terminator, and n = 0 gives an allocated empty string, not
  // null.
  auto* copy = static_cast<char*>(bvf_malloc(n + 1, ctx));
  if (!copy) return ZK_ERR_NO_MEMORY;
  if (n) bvf_memcpy(copy, bytes, n);
  copy[n] = 0;
  bvf_free_if(*field, ctx);
  *field = copy;
  return ZK_OK;
}

// An absent text leaves the field null.
int32_t set_string(char** field, const BvfCountedString& s, ZkEngineContext* ctx) {
  if (s.data) return set_field(field, s.data, s.length, ctx);
  bvf_free_if(*field, ctx);
  *field = nullptr;
  return ZK_OK;
}

// E7 and E8 as numbers when both are present (a value with bit 15 set is
// malformed); 0 and 0 otherwise.
int32_t numbers_of(const BvfHeaderRecord* r, uint16_t* first, uint16_t* second) {
  *first = *second = 0;
  // One of the two alone gives 0 and 0 with ZK_OK, so a caller cannot tell an absent pair from a
  // pair of zeros.
  if (!r->ext[6].data || !r->ext[7].data) return ZK_OK;
  int a = bvf_atoi(r->ext[6].data), b = bvf_atoi(r->ext[7].data);
  // "12" and "40" come out as 12 and 40; "32768" is 0x8000, has bit 15 set and fails with both
  // outputs still 0.
  if ((a & 0x8000) || (b & 0x8000)) return ZK_ERR_BVF_MALFORMED;
  *first = static_cast<uint16_t>(a);
  *second = static_cast<uint16_t>(b);
  return ZK_OK;
}

// Copies the fields the flags select from a parsed information form.
int32_t fill_from_info(BvfInfoRecord* rec, const BvfHeaderRecord& h, uint32_t flags) {
  ZkEngineContext* ctx = rec->ctx;
  // Each row ties a flag bit to a target and its source. BVF_INFO_NAME and BVF_INFO_E2_E3 stand in
  // two rows each, so one flag moves two fields together. The numbers, the picture and E10 are not
  // plain texts and are handled after the loop.
  struct Text {
    uint32_t bit;
    char** field;
    const BvfCountedString* from;
  } texts[] = {
      {BVF_INFO_NAME, &rec->prefix, &h.prefix},  {BVF_INFO_NAME, &rec->value, &h.value},
      {BVF_INFO_TEXT1, &rec->text1, &h.text1},   {BVF_INFO_TEXT2, &rec->text2, &h.text2},
      {BVF_INFO_TEXT3, &rec->text3, &h.text3},   {BVF_INFO_TEXT4, &rec->text4, &h.text4},
      {BVF_INFO_FORMAT, &rec->format_id, &h.format_id},
      {BVF_INFO_E1, &rec->e[0], &h.ext[0]},      {BVF_INFO_E2_E3, &rec->e[1], &h.ext[1]},
      {BVF_INFO_E2_E3, &rec->e[2], &h.ext[2]},   {BVF_INFO_E4, &rec->e[3], &h.ext[3]},
      {BVF_INFO_E5, &rec->e[4], &h.ext[4]},      {BVF_INFO_E6, &rec->e[5], &h.ext[5]},
      {BVF_INFO_E9, &rec->e9, &h.ext[8]},
  };
  int32_t rc = ZK_OK;
  // The first failure ends the fill. Fields replaced before it keep their new values and still
  // belong to the record, so bvf_info_free releases them.
  for (const Text& t : texts)
    if ((flags & t.bit) && (rc = set_string(t.field, *t.from, ctx)) != ZK_OK) return rc;
  if ((flags & BVF_INFO_NUMBERS) && (rc = numbers_of(&h, &rec->number1, &rec->number2)) != ZK_OK) return rc;
  if (flags & BVF_INFO_PICTURE) {
    if ((rc = set_string(&rec->picture_type, h.picture_type, ctx)) != ZK_OK) return rc;
    // The old picture goes first, with pointer and size cleared together. An empty source or a
    // failed allocation therefore leaves null and 0, not a size without bytes.
    bvf_free_if(rec->picture, ctx);
    rec->picture = nullptr;
    rec->picture_size = 0;
    if (h.picture_size > 0) {
      rec->picture = static_cast<uint8_t*>(bvf_malloc(static_cast<uint32_t>(h.picture_size), ctx));
      if (!rec->picture) return ZK_ERR_NO_MEMORY;
      bvf_memcpy(rec->picture, h.picture, static_cast<uint32_t>(h.picture_size));
      rec->picture_size = h.picture_size;
    }
  }
  if (flags & BVF_INFO_E10) {
    bvf_free_if(rec->e10, ctx);
    rec->e10 = nullptr;
    rec->e10_length = 0;
    if (h.ext[9].data) {
      // E10 is copied as raw bytes without a terminator, so its readers must go by e10_length.
      rec->e10 = static_cast<uint8_t*>(bvf_malloc(h.ext[9].length, ctx));
      if (!rec->e10) return ZK_ERR_NO_MEMORY;
      bvf_memcpy(rec->e10, h.ext[9].data, h.ext[9].length);
      rec->e10_length = h.ext[9].length;
    }
  }
  return ZK_OK;
}

// A field that gets its own allocation must also be listed here, or it leaks when bvf_info_free
// lets the record go.
void free_fields(BvfInfoRecord* rec) {
  ZkEngineContext* ctx = rec->ctx;
  char** texts[] = {&rec->prefix, &rec->value,  &rec->text1,        &rec->text2, &rec->text3,
                    &rec->text4,  &rec->format_id, &rec->revision, &rec->picture_type, &rec->e9};
  for (char** t : texts) {
    bvf_free_if(*t, ctx);
    *t = nullptr;
  }
  for (char*& t : rec->e) {
    bvf_free_if(t, ctx);
    t = nullptr;
  }
  bvf_free_if(rec->picture, ctx);
  bvf_free_if(rec->e10, ctx);
  rec->picture = rec->e10 = nullptr;
}

}  // namespace

int32_t bvf_info_new(BvfInfoRecord** out, ZkEngineContext* ctx) {
  if (!out) return ZK_ERR_BVF_ARGUMENT;
  if (!eng_bvf_state(ctx)) return ZK_ERR_BVF_NO_STATE;
  BvfLockGuard lock(ctx);
  if (lock.result() != ZK_OK) return lock.result();
  // The zero fill matters: set_field and set_string free the previous pointer before storing a new
  // one, so a new record must start with null pointers.
  auto* rec = static_cast<BvfInfoRecord*>(bvf_calloc(1, sizeof(BvfInfoRecord), ctx));
  if (!rec) return ZK_ERR_NO_MEMORY;
  rec->ctx = ctx;
  *out = rec;
  return ZK_OK;
}

int32_t bvf_info_free(BvfInfoRecord* rec, ZkEngineContext* ctx) {
  if (!rec) return ZK_ERR_BVF_ARGUMENT;
  BvfLockGuard lock(ctx);
  if (lock.result() != ZK_OK) return lock.result();
  // The fields go before the record that leads to them. Both return to the context the record was
  // made with; the ctx argument only supplies the lock.
  free_fields(rec);
  bvf_free(rec, rec->ctx);
  return ZK_OK;
}

// Expects the file to stand at the first byte of the information block, where a value of 1 means
// that the block is present. Any other byte is not an error: the call returns ZK_OK and the caller
// turns to the record block.
int32_t bvf_info_block_fill(BvfInfoRecord* rec, BvfFile file, uint32_t flags, int32_t version,
                            uint8_t sub_version) {
  if (!rec) return ZK_ERR_BVF_NO_STATE;
  int32_t first = bvf_fgetc(file);
  if (first < 0) return ZK_ERR_BVF_MALFORMED;
  // Set even when no flag asks for the block, because bvf_info_fill uses it to choose the source
  // of the texts.
  rec->has_info_block = first == 1;
  if (first != 1 || !(flags & kInfoBlockBits)) return ZK_OK;
  // Steps back over the probed byte so that the block is parsed from its beginning.
  if (bvf_fseek(file, -1, 1) != 0) return ZK_ERR_BVF_MALFORMED;
  BvfHeaderRecord h;
  bvf_header_init(&h, rec->ctx);
  int32_t rc = bvf_info_block_read(&h, file, version, sub_version);
  if (rc == ZK_OK) rc = fill_from_info(rec, h, flags);
  // Runs after a failed read or fill too, since the form may hold some texts by then. The record
  // is not affected, as it has its own copies.
  bvf_header_free(&h);
  return rc;
}

// Reads from the current position, which must be the start of the book. The information block is
// tried first and the record block serves for what is left. With a null holder a temporary one is
// read from the file and released before the return. Both callers here take the lock first.
int32_t bvf_info_fill(BvfFile file, BvfInfoRecord* rec, uint32_t flags, BvfRecordHolder* holder,
                      ZkEngineContext* ctx) {
  if (!rec || file <= 0) return ZK_ERR_BVF_NO_STATE;
  char kind[16] = {};
  int32_t version = 0;
  uint8_t sub = 0;
  int32_t rc = bvf_read_magic_version(file, kind, &version, &sub);
  if (rc != ZK_OK) return rc;
  uint32_t record_offset = 0, file_size = 0;
  int32_t opaque = -1;
  // Skips four bytes, reads the record offset, then a length byte and as many bytes as it says: a
  // length byte of 20 moves the position 21 bytes on, to the information block. bvf_read_be32
  // refuses values with bit 31 set, so the offset stays positive when it is cast for the later
  // seek.
  if (bvf_fseek(file, 4, 1) != 0 || bvf_read_be32(file, &record_offset) != ZK_OK ||
      (opaque = bvf_fgetc(file)) < 0 || bvf_fseek(file, opaque, 1) != 0 || bvf_file_size(file, &file_size) != ZK_OK)
    return ZK_ERR_BVF_MALFORMED;
  if ((rc = bvf_info_block_fill(rec, file, flags, version, sub)) != ZK_OK) return rc;
  // With an information block present, only the kind and the revision lead on to the record block;
  // without one, a flag in bits 14 to 31 does so as well.
  bool need = (flags & (BVF_INFO_KIND | BVF_INFO_REVISION)) || (!rec->has_info_block && (flags & 0xFFFFC000u));
  if (!need) return ZK_OK;
  BvfRecordHolder* made = nullptr;
  if (!holder) {
    if ((rc = bvf_record_holder_new(&made, ctx)) != ZK_OK) return rc;
    holder = made;
    // A failure is kept in rc instead of returned, so that the release of the temporary holder at
    // the end still runs.
    if (bvf_fseek(file, static_cast<int32_t>(record_offset), 0) != 0 ||
        bvf_record_block_read(holder, file, file_size, version, sub) != ZK_OK)
      rc = ZK_ERR_BVF_MALFORMED;
  }
  if (rc == ZK_OK && (flags & BVF_INFO_KIND)) {
    bvf_memcpy(rec->kind, kind, 4);
    rec->kind[4] = 0;
  }
  if (rc == ZK_OK && (flags & BVF_INFO_REVISION)) {
    // An empty list gives an empty string, a first entry with text gives a copy of it, and a first
    // entry without text leaves the field as it was.
    const BvfRevisionList& list = holder->revisions;
    if (list.count == 0) rc = set_field(&rec->revision, "", 0, ctx);
    else if (list.items[0].second.data) rc = set_string(&rec->revision, list.items[0].second, ctx);
  }
  if (rc == ZK_OK && !rec->has_info_block) {
    const BvfHeaderRecord& h = holder->header;
    struct Text {
      uint32_t bit;
      char** field;
      const BvfCountedString* from;
    } texts[] = {{BVF_INFO_NAME, &rec->prefix, &h.prefix}, {BVF_INFO_NAME, &rec->value, &h.value},
                 {BVF_INFO_TEXT1, &rec->text1, &h.text1},  {BVF_INFO_TEXT2, &rec->text2, &h.text2},
                 {BVF_INFO_TEXT3, &rec->text3, &h.text3},  {BVF_INFO_FORMAT, &rec->format_id, &h.format_id},
                 {BVF_INFO_TEXT4, &rec->text4, &h.text4}};
    // Unlike in fill_from_info, an absent text keeps what the record already held.
    for (const Text& t : texts)
      if (rc == ZK_OK && (flags & t.bit) && t.from->data) rc = set_string(t.field, *t.from, ctx);
  }
  // Only a holder made here is released; one passed in stays with its owner.
  if (made) {
    bvf_record_holder_free(made);
    bvf_free(made, ctx);
  }
  return rc;
}

int32_t bvf_info_by_path(const uint16_t* path, BvfInfoRecord* rec, uint32_t flags, ZkEngineContext* ctx) {
  if (bvf_path_check(path) != ZK_OK || !rec) return ZK_ERR_BVF_ARGUMENT;
  if (!eng_bvf_state(ctx)) return ZK_ERR_BVF_NO_STATE;
  BvfLockGuard lock(ctx);
  if (lock.result() != ZK_OK) return lock.result();
  BvfFile file = bvf_fopen(path, kRead);
  if (!file) return ZK_ERR_BVF_OPEN;
  int32_t rc = bvf_info_fill(file, rec, flags, nullptr, ctx);
  bvf_fclose(file);
  return rc;
}

int32_t bvf_info_by_handle(int32_t handle, BvfInfoRecord* rec, uint32_t flags, ZkEngineContext* ctx) {
  if (!eng_bvf_state(ctx)) return ZK_ERR_BVF_NO_STATE;
  // The cast turns a handle of -1 into 0xFFFFFFFF, so one comparison rejects both negative and too
  // large handles.
  if (!rec || static_cast<uint32_t>(handle) >= kBvfSlots) return ZK_ERR_BVF_ARGUMENT;
  BvfLockGuard lock(ctx);
  if (lock.result() != ZK_OK) return lock.result();
  BvfContainer* c = bvf_handle_container(handle, ctx);
  if (!c) return ZK_ERR_BVF_EMPTY_SLOT;
  // Earlier reads may have left the container's file anywhere, while bvf_info_fill begins with the
  // magic at offset 0. The old position is not restored afterwards.
  if (c->file <= 0 || bvf_fseek(c->file, 0, 0) != 0) return ZK_ERR_BVF_MALFORMED;
  return bvf_info_fill(c->file, rec, flags, c->holder, ctx);
}

// The first two buffers need 64 bytes and the others 256. A null buffer is skipped, a missing text
// gives an empty string, and a long one is cut: a prefix of 70 characters arrives as 63 and the
// terminator.
int32_t bvf_header_copy_texts(const BvfHeaderRecord* r, char* prefix, char* value, char* text1, char* text2,
                              char* text3, char* text4) {
  if (!r) return ZK_ERR_BVF_NO_STATE;
  bvf_copy_text(prefix, r->prefix.data, 64);
  bvf_copy_text(value, r->value.data, 64);
  bvf_copy_text(text1, r->text1.data, 256);
  bvf_copy_text(text2, r->text2.data, 256);
  bvf_copy_text(text3, r->text3.data, 256);
  bvf_copy_text(text4, r->version >= 110 ? r->text4.data : nullptr, 256);
  return ZK_OK;
}

// On ZK_OK with a picture, *picture is a new allocation from ctx that the caller must release.
// Without a picture it is null, the size is 0 and the type is empty.
int32_t bvf_header_copy_page_fields(const BvfHeaderRecord* r, char* text1, char* text2, char* text3,
                                    char* picture_type, uint8_t** picture, int32_t* picture_size, char* e1,
                                    char* e2, char* e3, char* e4, char* e5, char* e6, uint16_t* number1,
                                    uint16_t* number2, ZkEngineContext* ctx) {
  if (!r || !picture || !picture_size || !number1 || !number2) return ZK_ERR_BVF_NO_STATE;
  bvf_copy_text(text1, r->text1.data, 256);
  bvf_copy_text(text2, r->text2.data, 256);
  bvf_copy_text(text3, r->text3.data, 256);
  // E1 to E3 whole or not at all.
  auto whole = [](char* out, const BvfCountedString& s, uint32_t room) {
    // With room for 64, a text of 63 bytes is copied, while one of 64 gives an empty string
    // instead of a cut one.
    bvf_copy_text(out, s.data && s.length < room ? s.data : nullptr, room);
  };
  whole(e1, r->ext[0], 256);
  whole(e2, r->ext[1], 64);
  whole(e3, r->ext[2], 64);
  bvf_copy_text(e4, r->ext[3].data, 385);
  bvf_copy_text(e5, r->ext[4].data, 385);
  bvf_copy_text(e6, r->ext[5].data, 385);
  // A failure here returns before the picture outputs are written, so callers may read them only
  // after ZK_OK.
  int32_t rc = numbers_of(r, number1, number2);
  if (rc != ZK_OK) return rc;
  *picture_size = r->picture_size;
  *picture = nullptr;
  bvf_copy_text(picture_type, nullptr, 4);
  if (r->picture_size == 0) return ZK_OK;
  if (!r->picture_type.data) return ZK_ERR_BVF_MALFORMED;
  bvf_copy_text(picture_type, r->picture_type.data, 4);
  *picture = static_cast<uint8_t*>(bvf_malloc(static_cast<uint32_t>(r->picture_size), ctx));
  if (!*picture) return ZK_ERR_NO_MEMORY;
  bvf_memcpy(*picture, r->picture, static_cast<uint32_t>(r->picture_size));
  return ZK_OK;
}

int32_t bvf_book_info(int32_t handle, char* prefix, char* value, char* text1, char* text2, char* text3,
                      char* text4, char* format_id, char* kind, ZkEngineContext* ctx) {
  {
    // The container is looked up and read under the lock, which ends with this block. Format and
    // kind are then fetched by handle in a separate call.
    BvfLockGuard lock(ctx);
    if (lock.result() != ZK_OK) return lock.result();
    int32_t rc = bvf_handle_check(handle, ctx);
    if (rc != ZK_OK) return rc;
    BvfContainer* c = bvf_handle_container(handle, ctx);
    bvf_header_copy_texts(&c->holder->header, prefix, value, text1, text2, text3, text4);
  }
  return bvf_format_and_kind(handle, format_id, kind, ctx);
}

int32_t bvf_book_info_by_path(const uint16_t* path, char* prefix, char* value, char* text1, char* text2,
                              char* text3, char* text4, char* format_id, char* kind, ZkEngineContext* ctx) {
  if (bvf_path_check(path) != ZK_OK) return ZK_ERR_BVF_ARGUMENT;
  if (bvf_aborted(ctx)) return ZK_ERR_BVF_ABORTED;
  if (!kind) return ZK_ERR_BVF_ARGUMENT;
  BvfContainer* c = nullptr;
  int32_t rc = bvf_container_create(&c, ctx);
  if (rc != ZK_OK) return rc;
  rc = bvf_container_read_header(path, c);
  if (rc == ZK_OK) {
    bvf_header_copy_texts(&c->holder->header, prefix, value, text1, text2, text3, text4);
    bvf_header_copy_format(&c->holder->header, format_id);
    bvf_copy_kind(c, kind);
    // The caller's buffer therefore needs at least five bytes.
    kind[4] = 0;
    // The mismatch is found after the outputs are filled, so ZK_ERR_BVF_VERSION comes with texts,
    // format and kind already set.
    if (bvf_kind_matches_format(c->holder->header.format_id.data, c->kind) != ZK_OK) rc = ZK_ERR_BVF_VERSION;
  }
  // Reached after success and failure alike; the outputs are copies and outlive the container.
  bvf_container_free(c);
  return rc;
}
