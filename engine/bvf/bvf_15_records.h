// BVF containers: the wrappers over the host's files, the record primitives
// and the header record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/zkengine.h"
#include "engine/zkhost.h"

// ================================================================ BVF containers
// Wrappers, record primitives, header record, book information, member
// directory, container and handle table. Results are 0 (or a count or size)
// or a negative ZK_ERR_BVF_* code; the engine context comes last. Every
// length read from a file is checked against the bytes at hand before use.

// ---------------------------------------------------------------- wrappers

using BvfFile = XswFile;  // a handle of the host's file table; 0 none

void* bvf_malloc(uint32_t size, ZkEngineContext* ctx);
void* bvf_calloc(uint32_t count, uint32_t size, ZkEngineContext* ctx);
void bvf_free(void* block, ZkEngineContext* ctx);
void* bvf_realloc(void* block, uint32_t size, ZkEngineContext* ctx);
void bvf_free_if(void* block, ZkEngineContext* ctx);

BvfFile bvf_fopen(const uint16_t* path, const uint16_t* mode);
int32_t bvf_fclose(BvfFile file);
int32_t bvf_fgetc(BvfFile file);
int32_t bvf_fseek(BvfFile file, int32_t offset, int32_t whence);
int32_t bvf_ftell(BvfFile file);
// Whole elements read (0 for a bad handle).
int32_t bvf_fread(void* buffer, int32_t size, int32_t count, BvfFile file);

void* bvf_memcpy(void* dst, const void* src, uint32_t n);
void* bvf_memset(void* p, int byte, uint32_t n);
int bvf_memcmp(const void* a, const void* b, uint32_t n);
int bvf_atoi(const char* text);
uint32_t bvf_strlen(const char* text);
char* bvf_strcpy(char* dst, const char* src);
char* bvf_strncpy(char* dst, const char* src, uint32_t n);
char* bvf_strcat(char* dst, const char* src);
int bvf_strcmp(const char* a, const char* b);
int bvf_strncmp(const char* a, const char* b, uint32_t n);
int bvf_stricmp(const char* a, const char* b);
char* bvf_strchr(const char* text, int c);
char* bvf_strrchr(const char* text, int c);
char* bvf_strstr(const char* text, const char* part);
char* bvf_strdup(ZkEngineContext* ctx, const char* text);
int bvf_tolower(int c);
int bvf_isdigit(int c);
// Formats into a buffer of size bytes, never past it: the host's result.
template <typename... Values>
int32_t bvf_sprintf(char* buffer, size_t size, const char* format, Values... values) {
  static_assert(sizeof...(Values) <= 10, "at most ten values");
  return xsw_sprintf(buffer, size, format, values...);
}
// Free physical memory in bytes (at most 0xFFFFFFFF).
uint32_t bvf_free_memory();
int32_t bvf_trace(const char* format, ...);
int32_t bvf_zero();

// ---------------------------------------------------------------- primitives

struct BvfCountedString {
  uint16_t length;
  char* data;  // length + 1 bytes, 0-terminated; null when empty
  ZkEngineContext* ctx;
};

struct BvfStringList {
  uint16_t count;
  BvfCountedString* items;
  ZkEngineContext* ctx;
};

struct BvfDateTime {
  uint8_t flags;
  uint16_t year;
  uint8_t month, day, hour, minute, second;
  int8_t zone_hours;
  uint8_t zone_minutes;
};

// Kind 0: SHA-1 of the covered bytes; kind 1: CRC-32 (big-endian) in the
// first four digest bytes.
struct BvfDigestBlock {
  uint8_t kind;
  uint8_t digest[20];
  ZkEngineContext* ctx;
};

struct BvfSha1State {
  uint32_t h[5];
  uint64_t length;  // bytes fed
  uint8_t block[64];
  uint32_t fill;
};

void bvf_put_be32(uint32_t value, uint8_t* out);
int32_t bvf_be32(const uint8_t* bytes, uint32_t* out);
uint16_t bvf_be16(const uint8_t* bytes);
int32_t bvf_read_be32(BvfFile file, uint32_t* out);
int32_t bvf_read_be16(BvfFile file, uint16_t* out);

// The in-memory readers take the bytes available after `in`; running out is
// -4 and leaves the target as it was.
void bvf_cstr_init(BvfCountedString* string, ZkEngineContext* ctx);
int32_t bvf_cstr_set(BvfCountedString* string, const char* text);
// The same for n bytes that need not be terminated.
int32_t bvf_cstr_set_bytes(BvfCountedString* string, const char* bytes, uint32_t n);
void bvf_cstr_free(BvfCountedString* string);
const char* bvf_cstr_data(const BvfCountedString* string);
void bvf_cstr_write(const BvfCountedString* string, uint8_t* out, uint32_t* written);
void bvf_cstr_size(const BvfCountedString* string, uint32_t* size);
int32_t bvf_cstr_read(BvfCountedString* string, const uint8_t* in, uint32_t available, uint32_t* consumed);

void bvf_strlist_init(BvfStringList* list, ZkEngineContext* ctx);
void bvf_strlist_free(BvfStringList* list);
int32_t bvf_strlist_read(BvfStringList* list, const uint8_t* in, uint32_t available, uint32_t* consumed);
int32_t bvf_strlist_find_ext(const BvfStringList* list, const char* name);
const char* bvf_name_extension(const char* name);
int32_t bvf_name_has_suffix(const char* name, const char* extension);
int32_t bvf_all_digits(const uint8_t* bytes, uint32_t count);
// Copies at most room - 1 bytes of a text (null: empty) and a 0 into out.
void bvf_copy_text(char* out, const char* text, uint32_t room);

void bvf_datetime_init(BvfDateTime* record);
int32_t bvf_datetime_read(BvfDateTime* record, const uint8_t* in, uint32_t available, uint32_t* consumed);
int32_t bvf_datetime_format(const BvfDateTime* record, char* buffer, uint32_t size);

void bvf_digest_init(BvfDigestBlock* block, ZkEngineContext* ctx);
void bvf_digest_init_kind1(BvfDigestBlock* block, ZkEngineContext* ctx);
int32_t bvf_digest_read(BvfDigestBlock* block, const uint8_t* in, uint32_t available, uint32_t* consumed);
void bvf_digest_size(const BvfDigestBlock* block, uint32_t* out);
int32_t bvf_digest_compute(const uint8_t* bytes, uint32_t count, BvfDigestBlock* block);
int32_t bvf_digest_equal(const BvfDigestBlock* a, const BvfDigestBlock* b);
// The kind-1 check value: zlib's CRC-32 of the bytes.
uint32_t bvf_check_value(const uint8_t* bytes, uint32_t count);
// Reads the digest block at the end of a framed body (tail bytes after it)
// and compares it with one computed over the bytes before it: 0 or -4.
int32_t bvf_digest_check_tail(const uint8_t* body, uint32_t length, uint32_t tail, ZkEngineContext* ctx);

// SHA-1 over a state of one's own, and the context's state in its block.
void bvf_sha1_state_init(BvfSha1State* state);
void bvf_sha1_state_update(BvfSha1State* state, const uint8_t* bytes, size_t count);
void bvf_sha1_state_final(BvfSha1State* state, uint8_t* out);
int32_t bvf_sha1_init(ZkEngineContext* ctx);
int32_t bvf_sha1_update(const uint8_t* bytes, int32_t count, ZkEngineContext* ctx);
int32_t bvf_sha1_final(uint8_t* out, ZkEngineContext* ctx);
int32_t bvf_sha1(const uint8_t* bytes, int32_t count, uint8_t* out, ZkEngineContext* ctx);

// ---------------------------------------------------------------- header record

struct BvfHeaderRecord {
  int32_t version;
  uint8_t sub_version;
  BvfCountedString prefix;  // up to and including the first ":"
  BvfCountedString value;   // after it
  BvfCountedString text1, text2, text3, text4;
  BvfCountedString format_id;
  BvfCountedString picture_type;
  int32_t picture_size;
  uint8_t* picture;
  BvfCountedString ext[10];  // E1 to E10
  uint8_t trailing;
  ZkEngineContext* ctx;
};

struct BvfDescriptor {
  uint8_t a;  // 255 when initialised
  uint8_t n;
  char* bytes;  // n bytes and a 0
  uint8_t m;    // 255 when initialised
  uint8_t further;
  ZkEngineContext* ctx;
};

struct BvfRevisionItem {
  uint8_t type;  // 255 when initialised
  BvfCountedString first;
  BvfDateTime date;
  BvfCountedString second;
  uint32_t value;
  ZkEngineContext* ctx;
};

struct BvfRevisionList {
  uint8_t count;
  BvfRevisionItem* items;
  ZkEngineContext* ctx;
};

// The block after the revision list, kept whole.
struct BvfFurtherBlock {
  uint32_t length;
  uint8_t* bytes;
  ZkEngineContext* ctx;
};

enum : int32_t { BVF_FORM_CONTAINER = 0, BVF_FORM_INFO = 1 };

int32_t bvf_header_init(BvfHeaderRecord* record, ZkEngineContext* ctx);
int32_t bvf_header_free(BvfHeaderRecord* record);
int32_t bvf_header_parse(BvfHeaderRecord* record, const uint8_t* bytes, uint32_t available, uint32_t* consumed,
                         int32_t version, uint8_t sub_version, int32_t form);
int32_t bvf_info_block_present(BvfFile file);
int32_t bvf_info_block_read(BvfHeaderRecord* record, BvfFile file, int32_t version, uint8_t sub_version);
// Reads an information block (byte 1, length, body) at the file's position
// and checks its digest: 0 with the body (a pool block) and its length
// before the digest, or a failure.
int32_t bvf_info_block_load(BvfFile file, uint8_t** body, uint32_t* length, ZkEngineContext* ctx);
int32_t bvf_header_copy_format(const BvfHeaderRecord* record, char* out);
int32_t bvf_header_set_numbers(BvfHeaderRecord* record, uint16_t first, uint16_t second, uint16_t third);
// Texts 1 to 3 (256 bytes each), E1 (256), the picture bytes (a pool copy,
// null without a picture), its size and its type (4 bytes).
int32_t bvf_page_info_by_path(const uint16_t* path, char* text1, char* text2, char* text3, char* e1,
                              uint8_t** picture, int32_t* picture_size, char* picture_type,
                              ZkEngineContext* ctx);

void bvf_descriptor_init(BvfDescriptor* descriptor, ZkEngineContext* ctx);
void bvf_descriptor_free(BvfDescriptor* descriptor);
int32_t bvf_descriptor_read(BvfDescriptor* descriptor, const uint8_t* bytes, uint32_t available,
                            uint32_t* consumed);
void bvf_revision_list_init(BvfRevisionList* list, ZkEngineContext* ctx);
int32_t bvf_revision_list_free(BvfRevisionList* list);
int32_t bvf_revision_list_read(BvfRevisionList* list, const uint8_t* bytes, uint32_t available,
                               uint32_t* consumed);
int32_t bvf_revision_item_init(BvfRevisionItem* item, ZkEngineContext* ctx);
void bvf_revision_item_free(BvfRevisionItem* item);
void bvf_further_init(BvfFurtherBlock* block, ZkEngineContext* ctx);
int32_t bvf_further_free(BvfFurtherBlock* block);
int32_t bvf_further_read(BvfFurtherBlock* block, const uint8_t* bytes, uint32_t available, uint32_t* consumed);
