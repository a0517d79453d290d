// The container file: fixed header, directory block, header check,
// extension block and record block, and the record that keeps them.
#include "engine/bvf/zkbvf.h"

namespace {

// Mode text "rb" in 16-bit units with its closing 0, matching the 16-bit path passed beside it to
// bvf_fopen.
constexpr uint16_t kRead[] = {'r', 'b', 0};
constexpr const char* kDefaultCharset = "JIS X 0201,JIS X 0208:1997";
constexpr uint32_t kRecordTail = 21 + 7;  // digest block and reserved bytes

bool kind_is(const char* kind, const char* id) { return bvf_strncmp(kind, id, 4) == 0; }

bool kind_in(const char* kind, const char* const* ids, int n) {
  for (int i = 0; i < n; ++i)
    if (kind_is(kind, ids[i])) return true;
  return false;
}

bool starts_with(const char* text, const char* head) { return bvf_strncmp(text, head, bvf_strlen(head)) == 0; }

// An opaque string: a length byte and that many bytes, kept with a 0.
int32_t read_opaque(BvfFile file, uint8_t* length, char** data, ZkEngineContext* ctx) {
  // A count of 0 is valid and yields an allocated empty string; a negative result means no byte
  // could be read. The extra byte holds the closing 0, so a count of 255 takes 256 bytes.
  int32_t n = bvf_fgetc(file);
  if (n < 0) return ZK_ERR_BVF_MALFORMED;
  auto* copy = static_cast<char*>(bvf_malloc(static_cast<uint32_t>(n) + 1, ctx));
  if (!copy) return ZK_ERR_NO_MEMORY;
  if (n && bvf_fread(copy, 1, n, file) != n) {
    bvf_free(copy, ctx);
    return ZK_ERR_BVF_MALFORMED;
  }
  copy[n] = 0;
  // The earlier string is released only once the new one is complete, so a failed read leaves
  // *data and *length as they were.
  bvf_free_if(*data, ctx);
  *data = copy;
  *length = static_cast<uint8_t>(n);
  return ZK_OK;
}

// Confirms the fixed header by rebuilding 17 bytes from the parsed fields and comparing their
// check value with the stored one. Kind, version, sub-version and both offsets must therefore be
// filled in first, as bvf_container_read does.
int32_t header_check(BvfContainer* c, BvfFile file) {
  int32_t flag = bvf_fgetc(file);
  if (flag <= 0) return ZK_ERR_BVF_MALFORMED;  // missing, or 0
  if (flag != 1) return ZK_OK;
  uint8_t image[17];
  bvf_memcpy(image, c->kind, 4);
  // The version goes back to its text form: 215 gives 2, the dot, 1 from 215 / 10 % 10 and 5 from
  // 215 % 10, that is "2.15".
  image[4] = static_cast<uint8_t>('0' + c->version / 100 % 10);
  image[5] = '.';
  image[6] = static_cast<uint8_t>('0' + c->version / 10 % 10);
  image[7] = static_cast<uint8_t>('0' + c->version % 10);
  image[8] = c->sub_version;
  bvf_put_be32(c->dir_offset, image + 9);
  bvf_put_be32(static_cast<uint32_t>(c->record_offset), image + 13);
  uint8_t stored[4];
  // Sixteen more bytes follow the check value and are stepped over, so that the position
  // afterwards is where the extension block may begin.
  if (bvf_fread(stored, 1, 4, file) != 4 || bvf_fseek(file, 16, 1) != 0) return ZK_ERR_BVF_MALFORMED;
  uint8_t expected[4];
  bvf_put_be32(bvf_check_value(image, sizeof image), expected);
  return bvf_memcmp(stored, expected, 4) == 0 ? ZK_OK : ZK_ERR_BVF_MALFORMED;
}

// The long extension form: the character-set name and the string list.
int32_t read_long_extension(BvfContainer* c, BvfFile file, uint32_t room) {
  uint32_t length = 0;
  int32_t rc = bvf_read_be32(file, &length);
  if (rc != ZK_OK) return rc;
  // room counts from the form byte, already consumed; that byte and the four length bytes make the
  // 5. With room 25 the body may have up to 20 bytes. Testing room < 5 first keeps the subtraction
  // from wrapping.
  if (room < 5 || length > room - 5) return ZK_ERR_BVF_MALFORMED;
  auto* body = static_cast<uint8_t*>(bvf_malloc(length ? length : 1, c->ctx));
  if (!body) return ZK_ERR_NO_MEMORY;
  uint32_t a = 0, b = 0;
  if (length && bvf_fread(body, 1, static_cast<int32_t>(length), file) != static_cast<int32_t>(length))
    rc = ZK_ERR_BVF_MALFORMED;
  // The parts lie back to back: a is the size of the name, b that of the list behind it, and
  // together they must fill the body exactly. A step runs only while rc is still good, so body is
  // released in one place.
  if (rc == ZK_OK) rc = bvf_cstr_read(&c->ext.charset, body, length, &a);
  if (rc == ZK_OK) rc = bvf_strlist_read(&c->ext.list, body + a, length - a, &b);
  if (rc == ZK_OK && a + b != length) rc = ZK_ERR_BVF_MALFORMED;
  bvf_free(body, c->ctx);
  return rc;
}

// The block is optional and sits between from and the record block. Equal offsets mean it is
// absent, and c->ext stays as it is.
int32_t read_extension(BvfContainer* c, BvfFile file, int32_t from) {
  if (from > c->record_offset) return ZK_ERR_BVF_MALFORMED;
  if (from == c->record_offset) return ZK_OK;
  int32_t byte = bvf_fgetc(file);
  if (byte < 0) return ZK_ERR_BVF_MALFORMED;
  // The low four bits choose the form: 0x30 has them clear and is itself the stored value, while
  // 0x31 announces the long form, which needs version 220 or later.
  if ((byte & 0x0F) == 0) return bvf_ext_value_set(&c->ext, static_cast<uint8_t>(byte));
  if (c->version < 220) return ZK_ERR_BVF_MALFORMED;
  return read_long_extension(c, file, static_cast<uint32_t>(c->record_offset - from));
}

}  // namespace

int32_t bvf_path_check(const uint16_t* path) { return path && path[0] ? ZK_OK : ZK_ERR_BVF_ARGUMENT; }

// Measures by seeking to the end, then returns to the position found on entry, so it can be called
// in the middle of reading. *out is written only on success.
int32_t bvf_file_size(BvfFile file, uint32_t* out) {
  int32_t at = bvf_ftell(file);
  if (at < 0 || bvf_fseek(file, 0, 2) != 0) return ZK_ERR_BVF_MALFORMED;
  int32_t end = bvf_ftell(file);
  if (bvf_fseek(file, at, 0) != 0 || end < 0) return ZK_ERR_BVF_MALFORMED;
  *out = static_cast<uint32_t>(end);
  return ZK_OK;
}

// "KVFA" and "EPFA" pass by name, "SVFA" and "NVFA" are refused by name, and the rest must be one
// nonzero character followed by "VFA". So "ZVFA" and "RVFA" pass and "SDFA" does not.
int32_t bvf_kind_is_valid(const char* kind) {
  if (!kind) return ZK_ERR_BVF_NO_STATE;
  if (kind_is(kind, "KVFA") || kind_is(kind, "EPFA")) return ZK_OK;
  if (kind_is(kind, "SVFA") || kind_is(kind, "NVFA")) return ZK_ERR_BVF_MALFORMED;
  for (int i = 0; i < 4; ++i)
    if (!kind[i]) return ZK_ERR_BVF_MALFORMED;
  return bvf_strncmp(kind + 1, "VFA", 3) == 0 ? ZK_OK : ZK_ERR_BVF_MALFORMED;
}

// The prefix of format_id picks the kinds allowed for it: "kvf:" goes with "EPFA" but not with
// "ZVFA". An unknown prefix leaves ok false and gives the same error as a mismatch.
int32_t bvf_kind_matches_format(const char* format_id, const char* kind) {
  if (!format_id || !kind) return ZK_ERR_BVF_NO_STATE;
  static const char* const flow[] = {"ZVFA", "PVFA", "KDFA", "SVFA", "SDFA", "SMFA",
                                     "SJFA", "NVFA", "KVFA", "EPFA", "DOPA"};
  static const char* const database[] = {"KVFA", "EPFA"};
  bool ok = false;
  if (starts_with(format_id, "bvf_flow:")) ok = kind_in(kind, flow, 11);
  else if (starts_with(format_id, "bvf_rvsn:")) ok = kind_is(kind, "RVFA");
  else if (starts_with(format_id, "kvf:")) ok = kind_in(kind, database, 2);
  return ok ? ZK_OK : ZK_ERR_BVF_VERSION;
}

// Turns "2.15" into 100 * 2 + 10 * 1 + 5 = 215 and ignores what follows the fourth character.
// bvf_read_magic_version tells a version from an error by its sign.
int32_t bvf_version_parse(const char* t) {
  if (!t) return ZK_ERR_BVF_ARGUMENT;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The tests run left to right and stop at the first mismatch, so a shorter text is not read past
  // its closing 0.
  if (!digit(t[0]) || t[1] != '.' || !digit(t[2]) || !digit(t[3])) return ZK_ERR_BVF_ARGUMENT;
  return 100 * (t[0] - '0') + 10 * (t[2] - '0') + (t[3] - '0');
}

// Sub-versions count only between equal versions from 250 on: 240 with 9 equals 240 with 1, but
// 250 with 6 ranks above 250 with 5.
int32_t bvf_version_compare(int32_t a, uint8_t sa, int32_t b, uint8_t sb) {
  if (a != b) return a > b ? 1 : -1;
  if (a < 250 || sa == sb) return 0;
  return sa > sb ? 1 : -1;
}

// Consumes nine bytes: kind, version text and sub-version. kind needs room for five characters and
// is already overwritten when a later version test fails; the two version outputs are set only on
// success.
int32_t bvf_read_magic_version(BvfFile file, char* kind, int32_t* version, uint8_t* sub_version) {
  if (file <= 0 || !kind || !version || !sub_version) return ZK_ERR_BVF_NO_STATE;
  char id[5] = {};
  if (bvf_fread(id, 1, 4, file) != 4) return ZK_ERR_BVF_MALFORMED;
  int32_t rc = bvf_kind_is_valid(id);
  if (rc != ZK_OK) return rc;
  bvf_memcpy(kind, id, 5);
  char text[5] = {};
  if (bvf_fread(text, 1, 4, file) != 4) return ZK_ERR_BVF_MALFORMED;
  int32_t v = bvf_version_parse(text);
  if (v < 0) return ZK_ERR_BVF_MALFORMED;
  int32_t sub = bvf_fgetc(file);
  if (sub < 0) return ZK_ERR_BVF_MALFORMED;
  // The accepted range runs from 200 to 250 with sub-version 5, both ends included.
  if (bvf_version_compare(v, static_cast<uint8_t>(sub), 250, 5) == 1 || v < 200) return ZK_ERR_BVF_VERSION;
  *version = v;
  *sub_version = static_cast<uint8_t>(sub);
  return ZK_OK;
}

int32_t bvf_copy_kind(const BvfContainer* c, char* out) {
  if (!out) return ZK_ERR_BVF_ARGUMENT;
  if (!c) return ZK_ERR_BVF_NO_STATE;
  bvf_memcpy(out, c->kind, 4);
  out[4] = 0;
  return ZK_OK;
}

// ---------------------------------------------------------------- extension information

int32_t bvf_ext_info_init(BvfExtensionInfo* info, ZkEngineContext* ctx) {
  *info = BvfExtensionInfo{};
  info->ctx = ctx;
  bvf_strlist_init(&info->list, ctx);
  bvf_cstr_init(&info->charset, ctx);
  return bvf_cstr_set(&info->charset, kDefaultCharset);
}

void bvf_ext_info_free(BvfExtensionInfo* info) {
  if (!info) return;
  bvf_cstr_free(&info->charset);
  bvf_free_if(info->value, info->ctx);
  info->value = nullptr;
  info->value_count = 0;
  bvf_strlist_free(&info->list);
}

int32_t bvf_ext_value_set(BvfExtensionInfo* info, uint8_t byte) {
  auto* value = static_cast<uint8_t*>(bvf_malloc(1, info->ctx));
  if (!value) return ZK_ERR_NO_MEMORY;
  *value = byte;
  // The new byte was allocated before the old one is released, so running out of memory leaves the
  // previous value in place.
  bvf_free_if(info->value, info->ctx);
  info->value = value;
  info->value_count = 1;
  return ZK_OK;
}

// The pointer still belongs to info and goes stale at the next bvf_ext_value_set. With no value
// the result is null and *count is 0.
const uint8_t* bvf_ext_value_get(const BvfExtensionInfo* info, uint8_t* count) {
  *count = info->value ? info->value_count : 0;
  return info->value;
}

int32_t bvf_extension_apply(BvfContainer* c, const uint8_t* block, uint32_t length) {
  if (!block || length == 0) return ZK_OK;
  if ((block[0] & 0x0F) == 0) return bvf_ext_value_set(&c->ext, block[0]);
  return ZK_OK;
}

// ---------------------------------------------------------------- record holder

int32_t bvf_record_holder_init(BvfRecordHolder* h, ZkEngineContext* ctx) {
  *h = BvfRecordHolder{};
  // The holder has just been overwritten without releasing anything, so this is for a new or
  // already emptied one; the allocations of a filled one would be lost.
  h->ctx = ctx;
  h->version = 200;
  h->sub_version = 1;
  bvf_header_init(&h->header, ctx);
  bvf_descriptor_init(&h->descriptor, ctx);
  bvf_revision_list_init(&h->revisions, ctx);
  bvf_further_init(&h->further, ctx);
  bvf_digest_init(&h->digest, ctx);
  return ZK_OK;
}

int32_t bvf_record_holder_new(BvfRecordHolder** out, ZkEngineContext* ctx) {
  auto* h = static_cast<BvfRecordHolder*>(bvf_calloc(1, sizeof(BvfRecordHolder), ctx));
  if (!h) return ZK_ERR_NO_MEMORY;
  bvf_record_holder_init(h, ctx);
  *out = h;
  return ZK_OK;
}

// Empties the holder but leaves its own memory to the owner, as bvf_container_free shows. The
// further block is released even if the revision list reports an error, and the first error is
// returned.
int32_t bvf_record_holder_free(BvfRecordHolder* h) {
  if (!h) return ZK_OK;
  bvf_header_free(&h->header);
  bvf_descriptor_free(&h->descriptor);
  int32_t rc = bvf_revision_list_free(&h->revisions);
  int32_t rc2 = bvf_further_free(&h->further);
  return rc != ZK_OK ? rc : rc2;
}

// Reads a 0 byte, a four-byte length and the body, whose last 28 bytes are digest and reserved
// bytes. With length 128 the parsers get 100 bytes, the digest starts at 100 and the reserved
// bytes at 121. After a failure h may be partly filled and is still the caller's to free.
int32_t bvf_record_block_read(BvfRecordHolder* h, BvfFile file, uint32_t limit, int32_t version,
                              uint8_t sub_version) {
  if (!h) return ZK_ERR_BVF_NO_STATE;
  if (bvf_fgetc(file) != 0) return ZK_ERR_BVF_MALFORMED;
  uint32_t length = 0;
  int32_t rc = bvf_read_be32(file, &length);
  if (rc != ZK_OK) return rc;
  int32_t at = bvf_ftell(file);
  // at is known to be within limit before it is subtracted, so the remainder cannot wrap. The
  // lower bound on length does the same for size further down.
  if (at < 0 || static_cast<uint32_t>(at) > limit || length > limit - static_cast<uint32_t>(at) ||
      length < kRecordTail)
    return ZK_ERR_BVF_MALFORMED;
  auto* body = static_cast<uint8_t*>(bvf_malloc(length, h->ctx));
  if (!body) return ZK_ERR_NO_MEMORY;
  auto done = [&](int32_t code) {
    bvf_free(body, h->ctx);
    if (code != ZK_OK) bvf_trace("");
    return code;
  };
  if (bvf_fread(body, 1, static_cast<int32_t>(length), file) != static_cast<int32_t>(length))
    return done(ZK_ERR_BVF_MALFORMED);
  if (bvf_aborted(h->ctx)) return done(ZK_ERR_BVF_ABORTED);
  if (bvf_digest_check_tail(body, length, 7, h->ctx) != ZK_OK) return done(ZK_ERR_BVF_MALFORMED);
  uint32_t used = 0;
  bvf_digest_read(&h->digest, body + length - kRecordTail, 21, &used);
  bvf_memcpy(h->reserved, body + length - 7, 7);
  uint32_t size = length - kRecordTail, pos = 0;
  h->version = version;
  h->sub_version = sub_version;
  // used is set anew by each parser and counts from the start it was given, so pos adds the steps
  // up. The order is fixed, because a part begins where the one before it ended.
  rc = bvf_header_parse(&h->header, body, size, &used, version, sub_version, BVF_FORM_CONTAINER);
  if (rc != ZK_OK) return done(rc);
  pos += used;
  if ((rc = bvf_descriptor_read(&h->descriptor, body + pos, size - pos, &used)) != ZK_OK) return done(rc);
  pos += used;
  if ((rc = bvf_revision_list_read(&h->revisions, body + pos, size - pos, &used)) != ZK_OK) return done(rc);
  pos += used;
  if ((rc = bvf_further_read(&h->further, body + pos, size - pos, &used)) != ZK_OK) return done(rc);
  pos += used;
  // Nothing may lie between the further block and the digest.
  return done(pos == size ? ZK_OK : ZK_ERR_BVF_MALFORMED);
}

// ---------------------------------------------------------------- container record

int32_t bvf_container_init(BvfContainer* c, ZkEngineContext* ctx) {
  bvf_memset(c->kind, 0, sizeof c->kind);
  bvf_memcpy(c->kind, "ZVFA", 4);
  c->version = 200;
  c->sub_version = 1;
  c->record_offset = 0;
  c->dir_offset = 0;
  // Set before the steps that can fail, because bvf_container_free takes the context from here
  // when it cleans up.
  c->ctx = ctx;
  int32_t rc = bvf_ext_info_init(&c->ext, ctx);
  if (rc != ZK_OK) return rc;
  // The holder must already be attached, which bvf_container_create does before calling.
  if ((rc = bvf_record_holder_init(c->holder, ctx)) != ZK_OK) return rc;
  if ((rc = bvf_header_init(&c->second_header, ctx)) != ZK_OK) return rc;
  bvf_dir_init(&c->directory, ctx);
  bvf_container_reset_opaque(c);
  c->file = 0;
  c->file_size = 0;
  return ZK_OK;
}

// *out must be null on entry, so a container still held there is not overwritten. The caller owns
// the result and releases it with bvf_container_free.
int32_t bvf_container_create(BvfContainer** out, ZkEngineContext* ctx) {
  if (!out || *out) return ZK_ERR_BVF_NO_STATE;
  auto* c = static_cast<BvfContainer*>(bvf_calloc(1, sizeof(BvfContainer), ctx));
  auto* h = static_cast<BvfRecordHolder*>(bvf_calloc(1, sizeof(BvfRecordHolder), ctx));
  if (!c || !h) {
    bvf_free_if(c, ctx);
    bvf_free_if(h, ctx);
    return ZK_ERR_NO_MEMORY;
  }
  c->holder = h;
  int32_t rc = bvf_container_init(c, ctx);
  if (rc != ZK_OK) {
    // The zeroed allocation matters here: members that the initialisation did not reach are still
    // 0 when the container is freed.
    bvf_container_free(c);
    return rc;
  }
  *out = c;
  return ZK_OK;
}

// Forgets both strings without releasing them, so it fits a new container only.
void bvf_container_reset_opaque(BvfContainer* c) {
  c->opaque1_length = c->opaque2_length = 0;
  c->opaque1 = c->opaque2 = nullptr;
}

// Closes the file too if the container holds one. An error from the holder does not stop the rest
// from being released; it is reported at the end as ZK_ERR_BVF_FREE.
int32_t bvf_container_free(BvfContainer* c) {
  if (!c) return ZK_OK;
  ZkEngineContext* ctx = c->ctx;
  int32_t held = bvf_record_holder_free(c->holder);
  bvf_free_if(c->holder, ctx);
  bvf_header_free(&c->second_header);
  bvf_dir_free(&c->directory);
  bvf_ext_info_free(&c->ext);
  bvf_free_if(c->opaque1, ctx);
  bvf_free_if(c->opaque2, ctx);
  if (c->file > 0) bvf_fclose(c->file);
  bvf_free(c, ctx);
  return held != ZK_OK ? ZK_ERR_BVF_FREE : ZK_OK;
}

// file must stand at its start, since the header is read from the current position while the
// stored offsets are absolute. With with_directory 0 the directory is still checked against the
// file size, but its content is skipped.
int32_t bvf_container_read(BvfContainer* c, BvfFile file, int32_t with_directory) {
  if (!c || file <= 0) return ZK_ERR_BVF_NO_STATE;
  ZkEngineContext* ctx = c->ctx;
  // Measured only while the size is 0, so a container serves one file; another would be checked
  // against the old size.
  if (c->file_size == 0 && bvf_file_size(file, &c->file_size) != ZK_OK) return ZK_ERR_BVF_MALFORMED;
  int32_t rc = bvf_read_magic_version(file, c->kind, &c->version, &c->sub_version);
  if (rc != ZK_OK) return rc;
  uint32_t a = 0, b = 0;
  if ((rc = bvf_read_be32(file, &a)) != ZK_OK || (rc = bvf_read_be32(file, &b)) != ZK_OK) return rc;
  c->dir_offset = a;
  // An offset above 0x7FFFFFFF turns negative here and is refused below, where it is compared with
  // f.
  c->record_offset = static_cast<int32_t>(b);
  if ((rc = read_opaque(file, &c->opaque1_length, &c->opaque1, ctx)) != ZK_OK) return rc;
  if (a > c->file_size || bvf_fseek(file, static_cast<int32_t>(a), 0) != 0) return ZK_ERR_BVF_MALFORMED;
  if (bvf_aborted(ctx)) return ZK_ERR_BVF_ABORTED;
  // The directory block: a tag byte, a length and the body.
  uint32_t length = 0;
  if (bvf_fgetc(file) < 0) return ZK_ERR_BVF_MALFORMED;
  if ((rc = bvf_read_be32(file, &length)) != ZK_OK) return rc;
  // Summed in 64 bits: with a = 100 and length 0xFFFFFFFF a 32-bit sum would wrap to 104 and pass
  // the size test.
  uint64_t dir_end = uint64_t(a) + 5 + length;
  if (dir_end > c->file_size) return ZK_ERR_BVF_MALFORMED;
  if (with_directory) {
    c->directory.limit = c->file_size;
    if ((rc = bvf_dir_read(&c->directory, file, length, c->version, c->sub_version)) != ZK_OK) return rc;
  }
  // The position comes from the stored length, so the second string is found whether the directory
  // was read or skipped.
  if (bvf_fseek(file, static_cast<int32_t>(dir_end), 0) != 0) return ZK_ERR_BVF_MALFORMED;
  if ((rc = read_opaque(file, &c->opaque2_length, &c->opaque2, ctx)) != ZK_OK) return rc;
  if (c->version >= 210 && (rc = header_check(c, file)) != ZK_OK) return rc;
  if (bvf_aborted(ctx)) return ZK_ERR_BVF_ABORTED;
  // f is where the header part ends. The record block may start right there, which leaves no
  // extension, but not before it. The record is read first, and the position then returns to f.
  int32_t f = bvf_ftell(file);
  if (f < 0 || c->record_offset < f || b > c->file_size) return ZK_ERR_BVF_MALFORMED;
  if (bvf_fseek(file, c->record_offset, 0) != 0) return ZK_ERR_BVF_MALFORMED;
  if ((rc = bvf_record_block_read(c->holder, file, c->file_size, c->version, c->sub_version)) != ZK_OK) return rc;
  if (bvf_aborted(ctx)) return ZK_ERR_BVF_ABORTED;
  if (bvf_fseek(file, f, 0) != 0) return ZK_ERR_BVF_MALFORMED;
  if ((rc = read_extension(c, file, f)) != ZK_OK) return rc;
  // Needs the format name from the record block, so it can only run after that block is read.
  rc = bvf_kind_matches_format(c->holder->header.format_id.data, c->kind);
  return rc < 0 ? rc : ZK_OK;
}

// The handle is closed here and not stored in c->file, so bvf_container_free will not close it a
// second time.
int32_t bvf_container_read_header(const uint16_t* path, BvfContainer* c) {
  if (bvf_path_check(path) != ZK_OK) return ZK_ERR_BVF_ARGUMENT;
  BvfFile file = bvf_fopen(path, kRead);
  if (!file) return ZK_ERR_BVF_OPEN;
  int32_t rc = bvf_container_read(c, file, 0);
  bvf_fclose(file);
  return rc < 0 ? rc : ZK_OK;
}

// Reads just the kind and the record block, without building a container. If the kind or version
// is refused, h is untouched; after that it is reset, and what it holds is the caller's to free
// even on failure.
int32_t bvf_probe_file(const uint16_t* path, BvfRecordHolder* h, char* kind, ZkEngineContext* ctx) {
  if (bvf_path_check(path) != ZK_OK) return ZK_ERR_BVF_ARGUMENT;
  if (!h || !kind) return ZK_ERR_BVF_NO_STATE;
  BvfFile file = bvf_fopen(path, kRead);
  if (!file) return ZK_ERR_BVF_OPEN;
  int32_t version = 0;
  uint8_t sub = 0;
  uint32_t b = 0, size = 0;
  int32_t rc = bvf_read_magic_version(file, kind, &version, &sub);
  if (rc == ZK_OK) {
    bvf_record_holder_init(h, ctx);
    // The four bytes skipped are the directory offset; the next four locate the record block. A
    // failure in this chain, an abort included, comes back as ZK_ERR_BVF_MALFORMED.
    if (bvf_fseek(file, 4, 1) != 0 || bvf_read_be32(file, &b) != ZK_OK || bvf_file_size(file, &size) != ZK_OK ||
        b > size || bvf_fseek(file, static_cast<int32_t>(b), 0) != 0 ||
        bvf_record_block_read(h, file, size, version, sub) != ZK_OK)
      rc = ZK_ERR_BVF_MALFORMED;
  }
  bvf_fclose(file);
  if (rc != ZK_OK) return rc;
  return bvf_kind_matches_format(h->header.format_id.data, kind);
}

int32_t bvf_container_open(BvfContainer** out, const uint16_t* path, int32_t, ZkEngineContext* ctx) {
  if (bvf_path_check(path) != ZK_OK) return ZK_ERR_BVF_ARGUMENT;
  if (!out) return ZK_ERR_BVF_NO_STATE;
  if (bvf_aborted(ctx)) return ZK_ERR_BVF_ABORTED;
  BvfContainer* c = nullptr;
  int32_t rc = bvf_container_create(&c, ctx);
  if (rc != ZK_OK) return rc;
  // From here the container owns the handle, and bvf_container_free closes it.
  c->file = bvf_fopen(path, kRead);
  if (!c->file) {
    bvf_container_free(c);
    return ZK_ERR_BVF_OPEN;
  }
  // Members are stored as they are: reading them needs no preparing step.
  rc = bvf_container_read(c, c->file, 1);
  // The two KEPT codes hand out the container although rc reports an error, so the caller has to
  // release *out then as well. Other failures leave *out unchanged.
  if (rc >= 0 || rc == ZK_ERR_BVF_OPEN_KEPT || rc == ZK_ERR_BVF_OPEN_KEPT2) {
    *out = c;
  } else {
    bvf_container_free(c);
  }
  return rc;
}
