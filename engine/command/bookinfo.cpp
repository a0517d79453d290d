// Book information read from a book file without opening it (command 51),
// the record it is read into and that record's accessors.
#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"

namespace {

constexpr uint32_t kAllFields = 0xFFFFC000u;
constexpr uint16_t kEntryMagic = 0x0175;
// Two lengths, two flag bytes: the least an entry takes.
constexpr uint64_t kEntryMinimum = 6;

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

bool is_info(const void* record) {
  return record && (*static_cast<const uint16_t*>(record) & 0xFFFEu) == 16;
}

uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }

// A UTF-8 text of at most limit bytes into a field of room units; the cut
// of the bytes is separate from the room, so the field is never passed.
void copy_text(uint16_t* field, uint32_t room, const char* text, uint32_t limit) {
  field[0] = 0;
  if (!text) return;
  uint32_t n = 0;
  while (n < limit && text[n]) ++n;
  if (n) eng_utf8_to_utf16(reinterpret_cast<const uint8_t*>(text), n, field, room);
}

void copy_bytes(uint16_t* field, uint32_t room, const uint8_t* bytes, uint32_t n, uint32_t limit) {
  field[0] = 0;
  if (n > limit) n = limit;
  if (n) eng_utf8_to_utf16(bytes, n, field, room);
}

int32_t image_kind(const char* type) {
  if (type && std::strcmp(type, "png") == 0) return 0;
  if (type && std::strcmp(type, "jpg") == 0) return 2;
  return 255;
}

int32_t rotation(const char* text) {
  if (text && std::strcmp(text, "-90") == 0) return 1;
  if (text && std::strcmp(text, "90") == 0) return 2;
  return 0;
}

void free_entries(ZkEngineContext* ctx, TypedRecord168** entries, uint32_t count) {
  if (!entries) return;
  for (uint32_t i = 0; i < count; ++i)
    if (entries[i]) cmd_typed_array_free(ctx, entries[i], nullptr, 1);
  eng_pool_free(pool_of(ctx), entries);
}

// Back to the cleared state the reader starts from.
int32_t clear_record(ZkEngineContext* ctx, BookInfo* record) {
  // Releases what the record holds and initialises it again.
  if (int32_t rc = cmd_typed_init(ctx, record, nullptr); rc != ZK_OK) return rc;
  record->number_a = 1;
  return ZK_OK;
}

// The texts of the reader in the record's fields, each within its byte limit.
void copy_texts(BookInfo* r, const BvfInfoRecord* in) {
  struct Text {
    uint16_t* field;
    uint32_t room;
    const char* from;
    uint32_t limit;
  } texts[] = {
      {r->text_a, 64, in->prefix, 128},     {r->text_b, 64, in->value, 128},
      {r->text_c, 256, in->text1, 512},     {r->text_d, 256, in->text2, 512},
      {r->text_e, 256, in->text3, 512},     {r->text_j, 257, in->e[0], 512},
      {r->text_f, 257, in->text4, 512},     {r->text_g, 32, in->format_id, 64},
      {r->text_h, 5, in->kind[0] ? in->kind : nullptr, 10},
      {r->text_i, 128, in->revision, 256},  {r->text_l, 64, in->e[1], 128},
      {r->text_m, 64, in->e[2], 128},       {r->text_n, 385, in->e[3], 770},
      {r->text_o, 385, in->e[4], 770},      {r->text_p, 385, in->e[5], 770},
  };
  for (const Text& t : texts)
    if (t.from) copy_text(t.field, t.room, t.from, t.limit);
}

int32_t fill_from(ZkEngineContext* ctx, BookInfo* r, const BvfInfoRecord* in) {
  bool texts = true;
  if (in->e[0]) {
    uint32_t ok = 0;
    texts = eng_charsets_supported(in->e[0], &ok) == ZK_OK && ok;
  }
  r->number_a = in->has_info_block;
  r->number_b = image_kind(in->picture_type);
  if (in->picture && in->picture_size > 0) {
    auto size = static_cast<uint32_t>(in->picture_size);
    r->text_k = static_cast<char*>(eng_pool_alloc(pool_of(ctx), size));
    if (!r->text_k) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
    std::memcpy(r->text_k, in->picture, size);
    r->number_c = in->picture_size;
  }
  r->number_f = rotation(in->e9);
  r->number_d = in->number1;
  r->number_e = in->number2;
  if (in->e10 && in->e10_length > 0) {
    if (int32_t rc = cmd_inforec_entry_block_read(ctx, r, in->e10, in->e10_length); rc != ZK_OK) return rc;
  }
  if (texts) copy_texts(r, in);
  return ZK_OK;
}

}  // namespace

int32_t cmd_inforec_entry_block_read(ZkEngineContext* ctx, BookInfo* record, const uint8_t* b, uint32_t n) {
  if (!ctx || !ctx->globals || !record || !b) return ZK_ERR_ARGUMENT;
  if (n < 11 || be16(b) != kEntryMagic || static_cast<uint64_t>(be32(b + 2)) + 6 != n) return ZK_ERR_GENERAL;
  uint32_t count = b[9];
  // Every entry takes some bytes: a count the block cannot hold is refused
  // before anything is taken from the pool.
  if (count == 0 || count * kEntryMinimum > static_cast<uint64_t>(n) - 10) return ZK_ERR_GENERAL;
  auto** entries = static_cast<TypedRecord168**>(eng_pool_calloc(pool_of(ctx), count, sizeof(TypedRecord168*)));
  if (!entries) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  uint64_t at = 10;
  // A field may end at the block's end, not pass it.
  auto fits = [&](uint64_t k) { return at + k <= n; };
  int32_t rc = ZK_OK;
  for (uint32_t i = 0; i < count && rc == ZK_OK; ++i) {
    auto* e = static_cast<TypedRecord168*>(cmd_typed_array_new(ctx, kTypeDesc168, 1));
    if (!e) {
      rc = ZK_ERR_NO_MEMORY;
      break;
    }
    entries[i] = e;
    for (uint16_t* text : {e->name, e->value}) {
      if (!fits(2)) {
        rc = ZK_ERR_GENERAL;
        break;
      }
      uint32_t length = be16(b + at);
      at += 2;
      if (!fits(length)) {
        rc = ZK_ERR_GENERAL;
        break;
      }
      copy_bytes(text, 256, b + at, length, 512);
      at += length;
    }
    if (rc != ZK_OK) break;
    if (!fits(1)) {
      rc = ZK_ERR_GENERAL;
      break;
    }
    e->first_flags = b[at++];
    if (e->first_flags & 0x04) {
      if (!fits(6)) {
        rc = ZK_ERR_GENERAL;
        break;
      }
      e->number = static_cast<int32_t>(be32(b + at + 2));
      at += 6;
    }
    if (!fits(1)) {
      rc = ZK_ERR_GENERAL;
      break;
    }
    e->second_flags = b[at++];
  }
  if (rc != ZK_OK) {
    if (rc == ZK_ERR_NO_MEMORY) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    free_entries(ctx, entries, count);
    return rc;
  }
  free_entries(ctx, record->entries, record->entry_count);
  record->entries = entries;
  record->entry_count = static_cast<uint8_t>(count);
  record->flag_g = b[6];
  return ZK_OK;
}

int32_t cmd_inforec_read_file(ZkEngineContext* ctx, const uint16_t* path, BookInfo* record, uint32_t code,
                              int32_t* out_flag) {
  if (!path || !record || !ctx || !ctx->globals) return ZK_ERR_ARGUMENT;
  if (!is_info(record)) return ZK_ERR_ARGUMENT;
  if (out_flag) *out_flag = 0;
  if (int32_t rc = eng_pending_flush(ctx); rc != ZK_OK) return rc;
  int32_t rc = clear_record(ctx, record);
  if (rc == ZK_OK) {
    int kind = eng_book_kind_of_file(ctx, path);
    if (kind == 2) {
      eng_pending_flush(ctx);
      return ZK_OK;
    }
    if (kind != 1) rc = ZK_ERR_REFUSED;
  }
  BvfInfoRecord* reader = nullptr;
  if (rc == ZK_OK) rc = bvf_info_new(&reader, ctx);
  if (rc == ZK_OK) rc = bvf_info_by_path(path, reader, code, ctx);
  if (rc == ZK_OK) {
    if (out_flag && !reader->has_info_block) *out_flag = 1;
    else rc = fill_from(ctx, record, reader);
    // A record half filled is not handed on.
    if (rc != ZK_OK) clear_record(ctx, record);
  }
  if (reader) bvf_info_free(reader, ctx);
  eng_pending_flush(ctx);
  return rc;
}

// -------------------------------------------------------------- accessors

const uint16_t* cmd_inforec_text_field(const void* record, uint32_t member) {
  if (!is_info(record)) return nullptr;
  const auto* r = static_cast<const BookInfo*>(record);
  const uint16_t* fields[] = {r->text_a, r->text_b, r->text_c, r->text_d, r->text_e,
                              r->text_f, r->text_g, r->text_h, r->text_i, r->text_j,
                              r->text_l, r->text_m, r->text_n, r->text_o, r->text_p};
  return member < sizeof fields / sizeof fields[0] ? fields[member] : nullptr;
}

int32_t cmd_inforec_number_field(const void* record, uint32_t member) {
  static constexpr int32_t kDefaults[] = {-1, 255, 0, 0, 0, 0, 0, 0};
  if (member >= 8) return 0;
  if (!is_info(record)) return kDefaults[member];
  const auto* r = static_cast<const BookInfo*>(record);
  const int32_t values[] = {r->number_a, r->number_b, r->number_c, r->number_d,
                            r->number_e, r->number_f, r->flag_g,   r->entry_count};
  return values[member];
}

const TypedRecord168* cmd_inforec_entry_field(const void* record, uint32_t index) {
  if (!is_info(record)) return nullptr;
  const auto* r = static_cast<const BookInfo*>(record);
  return r->entries && index < r->entry_count ? r->entries[index] : nullptr;
}

int32_t cmd_inforec_release(ZkEngineContext* ctx, void* record) {
  if (!is_info(record)) return ZK_ERR_ARGUMENT;
  return cmd_typed_array_free(ctx, record, kTypeDesc16, 1);
}

// -------------------------------------------------------------- command 51

uint16_t* cmd_wcs_dup(EngineContentObject* object, const uint16_t* text) {
  if (!object || !object->context || !object->context->globals || !text) return nullptr;
  uint64_t n = 0;
  while (text[n]) ++n;
  auto* copy = static_cast<uint16_t*>(eng_pool_calloc(pool_of(object->context), static_cast<uint32_t>(n + 1), 2));
  if (!copy) {
    object->context->globals->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  std::memcpy(copy, text, n * 2);
  return copy;
}

int32_t cmd_name_check(const uint16_t* name) { return cmd_name_length_check(nullptr, name); }

int32_t cmd_subcode_check_96(uint32_t code) {
  uint32_t low = code & 0x7FFF;
  return low > 15 || low == 12 || low == 13 ? ZK_ERR_NULL_ARGUMENT : ZK_OK;
}

namespace {

// A fresh copy into a string member of the caller's record, the old one freed.
bool put_text(EngineContentObject* object, uint16_t*& member, const uint16_t* text) {
  uint16_t* copy = cmd_wcs_dup(object, text);
  if (!copy) return false;
  eng_pool_free(pool_of(object->context), member);
  member = copy;
  return true;
}

// The option list of the caller's record from the record's entries.
int32_t make_flag_list(EngineContentObject* object, const BookInfo* info, ReqFlagList** out) {
  ZkEngineContext* ctx = object->context;
  auto* list = static_cast<ReqFlagList*>(cmd_record_new_by_type(object, REQ_FLAG_LIST));
  if (!list) return ZK_ERR_NO_MEMORY;
  static constexpr uint8_t kListBits[5] = {0x80, 0x40, 0x20, 0x10, 0x08};
  for (int i = 0; i < 5; ++i) list->flags[i] = (info->flag_g & kListBits[i]) ? 1 : 0;
  list->entries = static_cast<ReqFlagEntry**>(eng_pool_calloc(pool_of(ctx), info->entry_count, sizeof(void*)));
  if (!list->entries) {
    cmd_record_free_by_type(object, list);
    return ZK_ERR_NO_MEMORY;
  }
  list->count = info->entry_count;
  bool failed = false;
  for (uint32_t i = 0; i < info->entry_count; ++i) {
    const TypedRecord168* from = info->entries[i];
    auto* e = static_cast<ReqFlagEntry*>(cmd_record_new_by_type(object, REQ_FLAG_ENTRY));
    if (!e) {
      failed = true;
      break;
    }
    list->entries[i] = e;
    if (!from) continue;
    e->flags = from->first_flags & 0xFC;
    if (from->first_flags & 0x04) e->value = from->number;
    uint8_t s = from->second_flags;
    e->second_flags = static_cast<uint16_t>(((s & 0x20) ? 1 : 0) | ((s & 0x80) ? 2 : 0) | ((s & 0x40) ? 4 : 0) |
                                            ((s & 0x10) ? 8 : 0));
    if (!put_text(object, e->name, from->name) || !put_text(object, e->second_string, from->value)) {
      failed = true;
      break;
    }
  }
  if (failed) {
    cmd_record_free_by_type(object, list);
    return ZK_ERR_NO_MEMORY;
  }
  *out = list;
  return ZK_OK;
}

int32_t copy_to_request(EngineContentObject* object, const BookInfo* info, ReqBookInfo* req) {
  if (info->text_c[0]) {
    const uint16_t* nine[9] = {info->text_a, info->text_b, info->text_c, info->text_d, info->text_e,
                               info->text_f, info->text_g, info->text_h, info->text_i};
    for (int i = 0; i < 9; ++i)
      if (!put_text(object, req->texts[i], nine[i])) return ZK_ERR_POOL_FAILED;
  }
  int32_t kind = info->number_a;
  req->kind = kind == 1 || kind == 2 || kind == 3 || kind == 5 ? kind : 0;
  const uint16_t* six[6] = {info->text_j, info->text_l, info->text_m, info->text_n, info->text_o, info->text_p};
  for (int i = 0; i < 6; ++i) {
    if (!put_text(object, req->further[i], six[i])) return ZK_ERR_POOL_FAILED;
    if (i > 0 && !req->further[i][0]) {
      eng_pool_free(pool_of(object->context), req->further[i]);
      req->further[i] = nullptr;
    }
  }
  req->values[0] = info->number_d;
  req->values[1] = info->number_e;
  req->code = info->number_f == 2 ? 2 : info->number_f == 0 ? 1 : 0;
  req->data_size = static_cast<uint32_t>(info->number_c);
  if (info->number_c > 0 && info->text_k) {
    auto* data = static_cast<uint8_t*>(eng_pool_alloc(pool_of(object->context), req->data_size));
    if (!data) {
      object->context->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_POOL_FAILED;
    }
    std::memcpy(data, info->text_k, req->data_size);
    eng_pool_free(pool_of(object->context), req->data);
    req->data = data;
  }
  cmd_record_free_by_type(object, req->flags);
  req->flags = nullptr;
  if (info->entry_count && info->entries) {
    ReqFlagList* list = nullptr;
    if (make_flag_list(object, info, &list) != ZK_OK) {
      // The data block goes with the list; the strings stay the caller's.
      eng_pool_free(pool_of(object->context), req->data);
      req->data = nullptr;
      req->data_size = 0;
      return ZK_ERR_POOL_FAILED;
    }
    req->flags = list;
  }
  return ZK_OK;
}

}  // namespace

int32_t cmd_name_lookup_51(EngObj* object, void* argument, void* out) {
  auto* name = static_cast<const uint16_t*>(argument);
  auto* req = static_cast<ReqBookInfo*>(out);
  if (!name || !req || req->type != REQ_BOOK_INFO || cmd_name_check(name) != ZK_OK) return ZK_ERR_NULL_ARGUMENT;
  if (!object || !object->context || !object->context->globals) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  auto* info = static_cast<BookInfo*>(cmd_typed_array_new(ctx, kTypeDesc16, 1));
  if (!info) return ZK_ERR_STEP_FAILED;
  int32_t rc = cmd_inforec_read_file(ctx, name, info, kAllFields, nullptr);
  int32_t result = ZK_OK;
  if (rc == ZK_ERR_NULL_ARGUMENT || rc == ZK_ERR_REFUSED) result = ZK_ERR_NULL_ARGUMENT;
  else if (rc != ZK_OK) result = ZK_ERR_STEP_FAILED;
  else result = copy_to_request(object, info, req);
  if (cmd_inforec_release(ctx, info) != ZK_OK) result = ZK_ERR_STEP_FAILED;
  return result;
}
