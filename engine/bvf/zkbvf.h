// BVF and database-backed content. Added to as the layer is built.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "engine/zkengine.h"
#include "engine/zkhost.h"

struct BvfContainer;   // one open BVF container
struct BvfStateBlock;  // per-context BVF state

struct DocumentRecord;
struct EngineContentObject;

// The command tables of image-book objects of kinds 1 and 3.
int32_t bvf_cmd_kind1(EngineContentObject* object, uint16_t command, void* argument, void* out,
                      void* second_argument);
int32_t bvf_cmd_kind3(EngineContentObject* object, uint16_t command, void* argument, void* out,
                      void* second_argument);
// Serves a command of a database-backed content object (mode word 1).
int32_t bvf_cmd_dispatch(EngineContentObject* object, uint16_t command, void* argument, void* out,
                         void* second_argument);
// The page-state notification of database-backed content, in place of
// the ordinary follow-up.
int32_t bvf_cmd_notify(EngineContentObject* object);
// Redraw of a database-kind section; object_variant for a record whose
// object flag is set.
int bvf_db_redraw(ZkEngineContext* ctx, DocumentRecord* document, int object_variant);
struct BookmarkEntry;
// Fills a bookmark entry of a database book; 0 ok.
int bvf_bookmark_fill(ZkEngineContext* ctx, DocumentRecord* document, BookmarkEntry* entry);
// The direction member of a database-backed document's first part (0 when
// none is set); has_parts 0 when the part list is missing or empty. 0, or
// -255 when the list has entries but the first is missing.
int bvf_db_part_direction(ZkEngineContext* ctx, DocumentRecord* document, uint32_t* has_parts, uint16_t* direction);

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

// ---------------------------------------------------------------- member directory

struct BvfDirEntry {
  BvfCountedString name;  // the text lies in its group's (or the directory's) name buffer
  uint8_t hash;
  int32_t size;
  uint32_t offset;
  ZkEngineContext* ctx;
};

// Filled when a member is first read: the loaded flag is all this dialect keeps.
struct BvfEntryState {
  uint8_t loaded;
  uint8_t read_state;
  uint8_t attribute;
  uint8_t spare[13];
};

struct BvfDirGroup {
  uint8_t extension;  // index into the extension list; 255 initialised
  int32_t first;      // -1
  uint8_t count;
  int16_t low_hash;   // 256
  int16_t high_hash;  // -1
  uint32_t offset;    // file offset of its entry records
  uint8_t loaded;
  char* names;        // the group's name buffer once loaded
};

struct BvfDirectory {
  int32_t count;
  BvfDirEntry* entries;
  BvfEntryState* states;
  int32_t version;
  uint8_t sub_version;
  int32_t group_count;
  BvfDirGroup* groups;
  BvfStringList extensions;
  uint8_t hash_switch;
  BvfDigestBlock digest;
  BvfFile file;
  uint32_t limit;  // the file's size: no size or offset reaches past it
  char* names;     // the flat directory's name buffer
  const char* cache_name;
  int32_t cache_index;
  int32_t cache_length;
  uint8_t cache_hash;
  int32_t chunk_member;
  int32_t chunk_offset;
  int32_t chunk_size;
  uint8_t chunk_head[6];
  ZkEngineContext* ctx;
};

uint8_t bvf_name_hash(const char* name, uint32_t length);
void bvf_dir_init(BvfDirectory* directory, ZkEngineContext* ctx);
void bvf_dir_free(BvfDirectory* directory);
int32_t bvf_dir_entries_alloc(BvfDirectory* directory, int32_t count, ZkEngineContext* ctx);
// Reads the directory block body of `length` bytes at the file's position.
int32_t bvf_dir_read(BvfDirectory* directory, BvfFile file, uint32_t length, int32_t version, uint8_t sub_version);
int32_t bvf_dir_parse_entry(BvfDirEntry* entry, const uint8_t* bytes, const uint8_t* end, uint32_t* name_offset,
                            uint32_t limit, int32_t version);
int32_t bvf_dir_parse_group(BvfDirGroup* group, const uint8_t* bytes, uint32_t available, uint32_t* consumed);
void bvf_dir_group_init(BvfDirGroup* group, ZkEngineContext* ctx);
void bvf_dir_group_reset(BvfDirGroup* group);
int32_t bvf_dir_group_load(BvfDirectory* directory, int32_t group);
int32_t bvf_dir_find(BvfDirectory* directory, const char* name);
int32_t bvf_dir_member_size(BvfDirectory* directory, const char* name);
int32_t bvf_dir_member_index(BvfDirectory* directory, const char* name);
int32_t bvf_dir_group_of(const BvfDirectory* directory, int32_t position);
int32_t bvf_dir_group_by_extension(const BvfDirectory* directory, uint8_t extension);
int32_t bvf_dir_first_bvf(BvfDirectory* directory, const char** name);
// Name arrays end with a null entry and are pool blocks the caller frees.
int32_t bvf_dir_list_by_extension(BvfDirectory* directory, const char* extension, const char*** names);
int32_t bvf_dir_list_by_suffix(BvfDirectory* directory, const char* extension, const char*** names);
// The member reads take the buffer's size: a member that does not fit is
// -18. The flag argument is not used.
int32_t bvf_dir_read_member(BvfDirectory* directory, const char* name, uint8_t* buffer, uint32_t size,
                            BvfFile file, ZkEngineContext* ctx, int32_t flag);
int32_t bvf_dir_read_range(BvfDirectory* directory, const char* name, uint32_t offset, uint32_t count,
                           uint32_t* copied, uint8_t* buffer, BvfFile file, ZkEngineContext* ctx, int32_t flag);
int32_t bvf_dir_chunk_size(BvfDirectory* directory, const char* name, int32_t chunk_offset, BvfFile file,
                           ZkEngineContext* ctx, int32_t flag);
int32_t bvf_dir_read_chunk(BvfDirectory* directory, const char* name, int32_t chunk_offset, uint8_t* buffer,
                           uint32_t size, BvfFile file, ZkEngineContext* ctx, int32_t flag);

// ---------------------------------------------------------------- container

struct BvfExtensionInfo {
  uint8_t value_count;  // 0 or 1
  uint8_t* value;       // one byte
  BvfStringList list;
  BvfCountedString charset;  // "JIS X 0201,JIS X 0208:1997" until a file says otherwise
  ZkEngineContext* ctx;
};

struct BvfRecordHolder {
  int32_t version;
  uint8_t sub_version;
  BvfHeaderRecord header;
  BvfDescriptor descriptor;
  BvfRevisionList revisions;
  BvfFurtherBlock further;
  BvfDigestBlock digest;
  uint8_t reserved[7];
  ZkEngineContext* ctx;
};

struct BvfContainer {
  char kind[16];
  int32_t version;
  uint8_t sub_version;
  int32_t record_offset;  // B
  uint32_t dir_offset;    // A
  BvfExtensionInfo ext;
  BvfRecordHolder* holder;
  BvfHeaderRecord second_header;
  BvfDirectory directory;
  uint8_t opaque1_length;
  char* opaque1;
  uint8_t opaque2_length;
  char* opaque2;
  BvfFile file;
  uint32_t file_size;
  ZkEngineContext* ctx;
};

int32_t bvf_container_create(BvfContainer** out, ZkEngineContext* ctx);
int32_t bvf_container_init(BvfContainer* container, ZkEngineContext* ctx);
int32_t bvf_container_free(BvfContainer* container);
void bvf_container_reset_opaque(BvfContainer* container);
int32_t bvf_container_open(BvfContainer** out, const uint16_t* path, int32_t argument, ZkEngineContext* ctx);
int32_t bvf_container_read(BvfContainer* container, BvfFile file, int32_t with_directory);
int32_t bvf_container_read_header(const uint16_t* path, BvfContainer* container);
int32_t bvf_read_magic_version(BvfFile file, char* kind, int32_t* version, uint8_t* sub_version);
int32_t bvf_probe_file(const uint16_t* path, BvfRecordHolder* holder, char* kind, ZkEngineContext* ctx);
int32_t bvf_kind_is_valid(const char* kind);
int32_t bvf_kind_matches_format(const char* format_id, const char* kind);
int32_t bvf_version_parse(const char* text);
int32_t bvf_version_compare(int32_t a, uint8_t sa, int32_t b, uint8_t sb);
int32_t bvf_copy_kind(const BvfContainer* container, char* out);
int32_t bvf_record_holder_new(BvfRecordHolder** out, ZkEngineContext* ctx);
int32_t bvf_record_holder_init(BvfRecordHolder* holder, ZkEngineContext* ctx);
int32_t bvf_record_holder_free(BvfRecordHolder* holder);
// Reads the record block (0 byte, length, body) at the file's position.
int32_t bvf_record_block_read(BvfRecordHolder* holder, BvfFile file, uint32_t limit, int32_t version,
                              uint8_t sub_version);
int32_t bvf_ext_info_init(BvfExtensionInfo* info, ZkEngineContext* ctx);
void bvf_ext_info_free(BvfExtensionInfo* info);
int32_t bvf_ext_value_set(BvfExtensionInfo* info, uint8_t byte);
const uint8_t* bvf_ext_value_get(const BvfExtensionInfo* info, uint8_t* count);
int32_t bvf_extension_apply(BvfContainer* container, const uint8_t* block, uint32_t length);
int32_t bvf_path_check(const uint16_t* path);
// The size of an open file (its end), or -4.
int32_t bvf_file_size(BvfFile file, uint32_t* out);

// ---------------------------------------------------------------- book information

struct BvfInfoRecord {
  char* prefix;
  char* value;
  char* text1;
  char* text2;
  char* text3;
  char* text4;
  char* format_id;
  char kind[5];
  char* revision;
  char* e[6];  // E1 to E6
  uint16_t number1, number2;
  char* picture_type;
  int32_t picture_size;
  uint8_t* picture;
  uint16_t e10_length;
  uint8_t* e10;
  char* e9;
  uint8_t has_info_block;
  ZkEngineContext* ctx;
};

enum : uint32_t {
  BVF_INFO_NAME = 0x80000000u,
  BVF_INFO_TEXT1 = 0x40000000u,
  BVF_INFO_TEXT2 = 0x20000000u,
  BVF_INFO_TEXT3 = 0x10000000u,
  BVF_INFO_TEXT4 = 0x08000000u,
  BVF_INFO_FORMAT = 0x02000000u,
  BVF_INFO_KIND = 0x01000000u,
  BVF_INFO_REVISION = 0x00800000u,
  BVF_INFO_E1 = 0x00400000u,
  BVF_INFO_E2_E3 = 0x00200000u,
  BVF_INFO_E4 = 0x00100000u,
  BVF_INFO_E5 = 0x00080000u,
  BVF_INFO_E6 = 0x00040000u,
  BVF_INFO_NUMBERS = 0x00020000u,
  BVF_INFO_PICTURE = 0x00010000u,
  BVF_INFO_E10 = 0x00008000u,
  BVF_INFO_E9 = 0x00004000u,
};

int32_t bvf_info_new(BvfInfoRecord** out, ZkEngineContext* ctx);
int32_t bvf_info_free(BvfInfoRecord* record, ZkEngineContext* ctx);
int32_t bvf_info_by_path(const uint16_t* path, BvfInfoRecord* record, uint32_t flags, ZkEngineContext* ctx);
int32_t bvf_info_by_handle(int32_t handle, BvfInfoRecord* record, uint32_t flags, ZkEngineContext* ctx);
int32_t bvf_info_fill(BvfFile file, BvfInfoRecord* record, uint32_t flags, BvfRecordHolder* holder,
                      ZkEngineContext* ctx);
int32_t bvf_info_block_fill(BvfInfoRecord* record, BvfFile file, uint32_t flags, int32_t version,
                            uint8_t sub_version);
int32_t bvf_header_copy_texts(const BvfHeaderRecord* record, char* prefix, char* value, char* text1, char* text2,
                              char* text3, char* text4);
int32_t bvf_header_copy_page_fields(const BvfHeaderRecord* record, char* text1, char* text2, char* text3,
                                    char* picture_type, uint8_t** picture, int32_t* picture_size, char* e1,
                                    char* e2, char* e3, char* e4, char* e5, char* e6, uint16_t* number1,
                                    uint16_t* number2, ZkEngineContext* ctx);
// Outputs: prefix and value 64 bytes, texts 256, format id 32, kind 5.
int32_t bvf_book_info(int32_t handle, char* prefix, char* value, char* text1, char* text2, char* text3,
                      char* text4, char* format_id, char* kind, ZkEngineContext* ctx);
int32_t bvf_book_info_by_path(const uint16_t* path, char* prefix, char* value, char* text1, char* text2,
                              char* text3, char* text4, char* format_id, char* kind, ZkEngineContext* ctx);

// ---------------------------------------------------------------- handle table

inline constexpr int32_t kBvfSlots = 256;

struct BvfStateBlock {
  BvfContainer* slots[kBvfSlots];
  std::mutex lock;
  std::atomic<int32_t> abort;
  BvfSha1State sha1;
};

// Made with each engine context and freed with it (closing what is open).
int32_t bvf_state_create(ZkEngineContext* ctx);
void bvf_state_free(ZkEngineContext* ctx);
BvfStateBlock* eng_bvf_state(ZkEngineContext* ctx);
// 1 while the abort flag of the context is set (no state block: 0).
int32_t bvf_aborted(ZkEngineContext* ctx);

int32_t bvf_lock(ZkEngineContext* ctx);
void bvf_unlock(ZkEngineContext* ctx);
// Holds the lock for a scope when it could be taken.
class BvfLockGuard {
 public:
  explicit BvfLockGuard(ZkEngineContext* ctx) : ctx_(ctx), result_(bvf_lock(ctx)) {}
  ~BvfLockGuard() {
    if (result_ == 0) bvf_unlock(ctx_);
  }
  BvfLockGuard(const BvfLockGuard&) = delete;
  BvfLockGuard& operator=(const BvfLockGuard&) = delete;
  int32_t result() const { return result_; }

 private:
  ZkEngineContext* ctx_;
  int32_t result_;
};
// The open container of a used slot (the lock held), or null.
BvfContainer* bvf_handle_container(int32_t handle, ZkEngineContext* ctx);
int32_t bvf_handle_free_slot(ZkEngineContext* ctx);
int32_t bvf_handle_check(int32_t handle, ZkEngineContext* ctx);
// stop non-zero sets the abort flag, 0 clears it (resume).
void bvf_abort_set(int32_t stop, ZkEngineContext* ctx);
// Opens a container into the lowest free slot: the handle, or a failure.
int32_t bvf_handle_open(const uint16_t* path, ZkEngineContext* ctx);
int32_t bvf_handle_close(int32_t handle, ZkEngineContext* ctx);
// The whole member into a buffer of size bytes (refused names -18): the
// member's size, or a failure.
int32_t bvf_handle_read_member(int32_t handle, const char* name, uint8_t* buffer, uint32_t size,
                               ZkEngineContext* ctx);
int32_t bvf_member_count(int32_t handle, ZkEngineContext* ctx);
int32_t bvf_member_name(int32_t handle, int32_t position, const char** name, ZkEngineContext* ctx);
int32_t bvf_first_bvf_member(int32_t handle, const char** name, ZkEngineContext* ctx);
int32_t bvf_revision_count(int32_t handle, ZkEngineContext* ctx);
// Texts A (64 bytes): the item's first string; B (64): its date and time;
// C (256): its second string.
int32_t bvf_revision_item(int32_t handle, int32_t index, uint8_t* type, char* text_a, char* text_b, char* text_c,
                          ZkEngineContext* ctx);
int32_t bvf_format_and_kind(int32_t handle, char* format_id, char* kind, ZkEngineContext* ctx);
int32_t bvf_extension_value(int32_t handle, uint8_t* byte, ZkEngineContext* ctx);
// out holds 256 bytes.
int32_t bvf_charset_name(int32_t handle, char* out, ZkEngineContext* ctx);
int32_t bvf_member_name_allowed(const char* name);

// ---------------------------------------------------------------- the engine's reader

// The format check and resource operations of a flow book held in a BVF
// container; installed by the book open.
int32_t bvf_book_format_check(ZkEngineContext* ctx, void* user, const uint16_t* path, ZkBookType* out);
extern const ZkBookResourceOps kBvfBookResources;
// 1 when the file at the path begins with a known container kind.
int32_t bvf_path_is_container(const uint16_t* path);
// Opens the container at the path and installs it as the context's book
// reader (replacing one it installed before); 0 or a failure.
int32_t bvf_book_reader_install(ZkEngineContext* ctx, const uint16_t* path);
// Closes the installed container and clears the globals' reader.
void bvf_book_reader_remove(ZkEngineContext* ctx);
// The container handle of the installed flow-book reader, -1 without one.
int32_t bvf_book_reader_handle(ZkEngineContext* ctx);
// The character sets the installed container declares (out holds 256
// bytes); 0, or a failure with out empty.
int32_t bvf_book_reader_charsets(ZkEngineContext* ctx, char* out);

// ------------------------------------------------ style property lists

// One declaration of a style attribute.
struct StyleProperty {
  uint32_t code;        // 1..51, the position of the name in the property table
  uint32_t value_code;  // keyword code, unit code, colour kind, 2 for a pair; 0 when unread
  int32_t number;       // length or percentage in thousandths
  char* text;           // the value as written (font family: the cleaned list)
  // A colour: uint8_t[3] red, green, blue. A pair: StyleProperty[2]. Else null.
  void* extra;
};

// The parsed style attribute of an element: StyleProperty pointers in the
// order of the declarations.
struct StylePropertyList {
  ZkPtrArray items;
};

// Unit codes of lengths (value codes when a number was read).
enum : uint32_t {
  STYLE_UNIT_PERCENT = 0x1001,
  STYLE_UNIT_EM = 0x1002,
  STYLE_UNIT_PX = 0x1003,
  STYLE_UNIT_NUMBER = 0x1004,
  STYLE_UNIT_EX = 0x1005,
  STYLE_UNIT_CM = 0x1006,
  STYLE_UNIT_MM = 0x1007,
  STYLE_UNIT_IN = 0x1008,
  STYLE_UNIT_PT = 0x1009,
  STYLE_UNIT_PC = 0x100A,
};
// Colour kinds.
enum : uint32_t {
  STYLE_COLOUR_HEX = 0x1101,
  STYLE_COLOUR_NAME = 0x1102,
  STYLE_COLOUR_NONE = 0x1103,  // transparent or unreadable
};
// Border-style keyword codes.
enum : uint32_t {
  STYLE_BORDER_NONE = 0x2001,
  STYLE_BORDER_SOLID = 0x2002,
  STYLE_BORDER_DOUBLE = 0x2003,
  STYLE_BORDER_DASHED = 0x2004,
  STYLE_BORDER_DOTTED = 0x2005,
};
inline constexpr uint32_t kStylePairValue = 2;

int32_t bvf_style_list_init(ZkEngineContext* ctx, StylePropertyList* list);
// Appends one property per declaration read. Text that cannot be read is no
// failure: unknown names are skipped, bad values kept with value code 0.
// 0; -255 for a missing list or text; -17 when the pool runs out.
int32_t bvf_style_parse(ZkEngineContext* ctx, StylePropertyList* list, const char* text);
// out: the first property of the code, or null. 0, or -255.
int32_t bvf_style_list_find(const StylePropertyList* list, uint32_t code, StyleProperty** out);
int32_t bvf_style_list_free(ZkEngineContext* ctx, StylePropertyList* list);
StyleProperty* bvf_style_property_new(ZkEngineContext* ctx);
int32_t bvf_style_property_free(ZkEngineContext* ctx, StyleProperty* property);
// Value code first + k for the k-th keyword matching the whole text, else
// 0; the table has end - first + 1 entries.
int32_t bvf_style_keyword(StyleProperty* property, uint32_t first, uint32_t end, const char* const* keywords);
// Reads the text as one length of the unit set (bits 0x001 % .. 0x200 pc).
int32_t bvf_style_length(StyleProperty* property, uint32_t unit_set);

// ---------------------------------------------- box styles and node chains

// One side of a box.
struct BoxEdge {
  int16_t margin;
  int16_t padding;
  int16_t border_width;
  uint32_t border_style;  // STYLE_BORDER_*, 0 unset
  uint32_t colour_kind;   // STYLE_COLOUR_*, 0 unset
  uint8_t colour[3];
  uint32_t word;
};

// The style of one box. Edges are stored in logical order: inline start,
// inline end, block start, block end. Radii are pairs per corner in page
// order: top right, bottom right, bottom left, top left.
struct BoxStyle {
  BoxEdge edges[4];
  int16_t radii[8];
  uint32_t background_kind;
  uint8_t background[3];
  // The box on its page in logical coordinates (inclusive), set by the
  // drawing before the box is painted.
  int16_t inline_start;
  int16_t block_start;
  int16_t inline_end;
  int16_t block_end;
  // 1: the box's start (end) edge lies on this page; 0: it continues.
  int32_t closed_start;
  int32_t closed_end;
  int32_t word;
};

// Attribute node: owned by the node register of its flow.
struct RefNode200 {
  BoxStyle style;
  uint64_t slots[3];
  int32_t count;
  void* start_line;
  void* end_line;
  uint64_t markup_slot;
  RefNode200* next;
};

// Chain node: freed when its last reference goes.
struct RefNode168 {
  BoxStyle style;
  int32_t count;
  void* start_run;
  void* end_run;
  RefNode168* next;
};

int32_t bvf_boxstyle_init(BoxStyle* style);
int32_t bvf_boxedge_init(BoxEdge* edge);
int32_t bvf_boxedge_copy(BoxEdge* target, const BoxEdge* source);
int32_t bvf_boxstyle_copy(BoxStyle* target, const BoxStyle* source);
// 1 when the edge has a border style other than none, a colour other than
// transparent and a width; else 0.
int32_t bvf_line_style_visible(const BoxEdge* edge);
int32_t bvf_fill_style_visible(const BoxStyle* style);

RefNode200* bvf_attr_node_new(ZkEngineContext* ctx, ZkFlowRecord* flow);
int32_t bvf_attr_node_init(RefNode200* node);
// Drops one reference; the last one releases the next node. The storage
// stays with the flow. -255 for a node whose count is already 0 or less.
int32_t bvf_attr_node_release(ZkEngineContext* ctx, RefNode200* node, int32_t* freed);
int32_t bvf_attr_node_set_next(ZkEngineContext* ctx, RefNode200* node, RefNode200* next);
int32_t bvf_attr_node_count(const RefNode200* node);
RefNode168* bvf_chain_node_alloc(ZkEngineContext* ctx);
int32_t bvf_chain_node_init(RefNode168* node);
// Drops one reference; the last one releases the next node and frees this
// one (freed 1). -255 for a node whose count is already 0 or less.
int32_t bvf_chain_node_release(ZkEngineContext* ctx, RefNode168* node, int32_t* freed);
int32_t bvf_chain_node_set_next(ZkEngineContext* ctx, RefNode168* node, RefNode168* next);
int32_t bvf_chain_node_count(const RefNode168* node);
// Sum of the second edge's margin, border width and padding of every node
// of a for each time it occurs in b, wrapped to 16 bits; -255 for a missing chain.
int32_t bvf_chain_node_sum(const RefNode168* a, const RefNode168* b);

// ------------------------------------------------ canvas drawing script

// Points and sizes are packed 32-bit words: x (or width) in the low 16
// bits, y (or height) in the high 16 bits, both signed.
inline constexpr uint32_t bvf_pack16(int32_t low, int32_t high) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) | static_cast<uint16_t>(low);
}
inline constexpr int16_t bvf_low16(uint32_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
inline constexpr int16_t bvf_high16(uint32_t packed) { return static_cast<int16_t>(packed >> 16); }

inline constexpr uint32_t kCanvasLineBufferSize = 4096;

// One border side in drawing order (0 right, 1 bottom, 2 left, 3 top),
// running from corner i to corner i + 1.
struct CanvasSide {
  int16_t base[2];     // the corner the side starts at
  int16_t length;
  int16_t radius[2];   // at its start and end corners
};

struct CanvasCorner {
  int16_t point[2];
  int16_t radius;
};

// The builder of one script.
struct CanvasScriptWriter {
  BoxStyle* shape;
  BoxEdge* edges[4];  // sides in drawing order
  ByteBuffer text;
  char* line;         // kCanvasLineBufferSize bytes
  uint16_t writing_flags;  // bit 0 set: horizontal writing
  void* target;
  int16_t view_offset[2];
  int16_t area[4];    // x, y, width, height
  int16_t box[4];     // left, top, right, bottom (pixel edges)
  CanvasSide sides[4];
  CanvasCorner corners[4];  // 0 top right, 1 bottom right, 2 bottom left, 3 top left
};

enum : int32_t {
  CANVAS_PATH_CLIP = 1,
  CANVAS_PATH_STROKE = 2,
  CANVAS_PATH_FILL = 3,
};

// Fills the writer from the current view; the shape may be null (the quad).
// -255 without writer or current view; -17 when the pool runs out.
int32_t bvf_canvas_begin(ZkEngineContext* ctx, CanvasScriptWriter* writer, BoxStyle* shape);
int32_t bvf_canvas_end(ZkEngineContext* ctx, CanvasScriptWriter* writer);
// Appends a path group over four packed points.
int32_t bvf_canvas_path(ZkEngineContext* ctx, CanvasScriptWriter* writer, int32_t kind, const uint8_t* colour,
                        const uint32_t* points);
// The slanted background of a character cell at a device top-left origin;
// colour is 5-6-5.
int32_t bvf_canvas_draw_quad(ZkEngineContext* ctx, uint32_t origin, uint32_t size, uint16_t colour, int32_t slant);
// The background and borders of a box at a logical origin (inline low,
// block high), limited to the block range start..end.
int32_t bvf_canvas_draw_path(ZkEngineContext* ctx, void* any, BoxStyle* shape, uint32_t origin, int16_t start,
                             int16_t end);
int32_t bvf_canvas_draw_side(ZkEngineContext* ctx, CanvasScriptWriter* writer, int32_t side);
// The point offset from a page corner toward the inside of the box by the
// packed offsets (h high, l low).
int32_t bvf_canvas_corner_point(uint32_t offsets, int32_t corner, uint32_t point, uint32_t* out);

// ------------------------------------------------ navigation entries

// Navigation entries of an open book: the count, and one entry's type byte
// and three texts (64 bytes each).
int32_t bvf_revision_count(int32_t handle, ZkEngineContext* ctx);
int32_t bvf_revision_item(int32_t handle, int32_t index, uint8_t* type, char* text_a, char* text_b, char* text_c,
                          ZkEngineContext* ctx);

// ------------------------------------------------ database-backed content

struct ResourceRef;
struct SectionItem;

// The views and contents of "kjroot.db".
struct ViewRecord {
  int32_t column0;
  int32_t type;        // 0 text view, 2 image-book view
  uint16_t* directory; // the view's directory inside the book
  int32_t column3, column4, column5;
  int32_t direction;   // 1: pages advance to the left
  uint16_t* column7;
  int32_t column8;
  uint16_t* version;   // null for a NULL column
};

struct ContentListRecord {
  int32_t column0, column1;
  char* title;
  char* page_text;  // decimal, counted from 1
  int32_t column4;
};

struct ViewList {
  ViewRecord** views;
  uint32_t view_count;
  int32_t column8_sum;
  ContentListRecord** contents;
  uint32_t content_count;
};

struct ImageRef {
  uint8_t kind;  // 0 or 2 from the loader; 5 a level without an image
  char* path;
  int16_t width, height;
  ResourceRef* resource;
};

struct ImageLevel {
  int16_t width, height;
  ImageRef* ref;
};

struct ImagePage {
  uint8_t* background;  // red, green, blue; null none
  uint8_t spread;       // 0 alone, 1 first of a spread, 2 second
  uint8_t level_count;
  ImageLevel** levels;
  int16_t shown_width, shown_height;
  uint16_t scale_num, scale_den;
  uint8_t chosen;
  int16_t x, y;
};

// The layout works in the item's view size (its width and height).
struct ImageBook {
  SectionItem* item;
  uint16_t page_count;
  uint16_t current;
  int32_t partner;  // -1 none
  uint8_t direction;
  ImagePage** pages;
  int32_t single_page;
  uint16_t zoom_num, zoom_den;
  int32_t word;  // 1
  uint8_t last_move;  // 0 none, 1 to the page on the left, 2 to the right
  // The pending image request: active, page and level.
  int32_t pending_active;
  int32_t pending_page;
  int32_t pending_level;
  // The drag origin of the command layer.
  int16_t drag_x, drag_y;
};

// The per-document state of a database-backed book, kept in the document.
struct DbDocumentState {
  uint16_t* work_dir;
  ZkPtrArray size_names;         // original-size names (8-bit texts)
  ZkPtrArray size_replacements;  // their replacements
  ViewList* view_list;
  int32_t image_part;            // 1 when the first view is an image book
  uint8_t* rotation_class;       // 65,536 bytes, the document's pool
  uint8_t* rotation_flags;
  // The content object's view rectangle and settings (pool copies, null
  // until a command gives them).
  struct ReqRect* view_rect;
  struct ReqViewSettings* settings;
  // A text view's flow member ("<view directory>/bvmrf.bvf", 8-bit), the
  // one markup flow the book shows; null for other books.
  char* text_flow;
};

inline constexpr uint32_t kBimgTag = 0x42494D47;      // "BIMG"
inline constexpr uint32_t kDbMemberLimit = 256u << 20;  // a database read into memory

// The document's state block, made on first use (null when the pool is out).
DbDocumentState* bvf_db_state(ZkEngineContext* ctx, DocumentRecord* document);
// A database-backed book whose first view is a text view with a directory
// and a version text: the view's flow member is kept as the book's flow
// and its version text checked as a flow version (-20 when unknown, -255
// for a name that leaves the book). 0, also for any other book.
int32_t bvf_db_text_flow(ZkEngineContext* ctx, DocumentRecord* document);
void bvf_db_state_free(ZkEngineContext* ctx, DocumentRecord* document);

int32_t bvf_viewlist_load(ZkEngineContext* ctx, DocumentRecord* document, ViewList** out);
int32_t bvf_pageset_load(ZkEngineContext* ctx, DocumentRecord* document, const ViewRecord* view, ImageBook** out);
int32_t bvf_viewlist_first(ZkEngineContext* ctx, const ViewList* list, ViewRecord** out);
void bvf_viewlist_free(ZkEngineContext* ctx, ViewList* list);
void bvf_viewlist_clear(ZkEngineContext* ctx, ViewList* list);
int32_t bvf_pageset_free(ZkEngineContext* ctx, ImageBook* book);
void bvf_page_free(ZkEngineContext* ctx, ImagePage* page);
void bvf_level_free(ZkEngineContext* ctx, ImageLevel* level);
int32_t bvf_imageref_new(ZkEngineContext* ctx, DocumentRecord* document, const char* path, uint8_t kind,
                         int16_t width, int16_t height, ImageRef** out);
int32_t bvf_imageref_free(ZkEngineContext* ctx, ImageRef* ref);
ImageBook* bvf_pageset_new(ZkEngineContext* ctx);
void bvf_pageset_init(ImageBook* book);
ImagePage* bvf_page_new(ZkEngineContext* ctx);
void bvf_page_init(ImagePage* page);
ImageLevel* bvf_level_new(ZkEngineContext* ctx);
void bvf_level_init(ImageLevel* level);
ViewList* bvf_viewlist_new(ZkEngineContext* ctx);
ViewRecord* bvf_viewrec_new(ZkEngineContext* ctx);
ContentListRecord* bvf_contentrec_new(ZkEngineContext* ctx);
// A whole member into memory for SQLite (at most kDbMemberLimit bytes),
// opened read-only from there; 0, -2 for a missing member, else -255.
struct sqlite3;
int32_t bvf_db_open_member(ZkEngineContext* ctx, DocumentRecord* document, const char* member, sqlite3** out);

// Opens the side files (and with mode 1 "kjroot.db") of a book.
int32_t bvf_dbpart_open(ZkEngineContext* ctx, DocumentRecord* document, int32_t mode);
// Out 1 when the first view of the document's view list has type 2; no view
// list: 0 with out 0; a list without views or a null argument: -255.
int32_t bvf_db_part_is_type2(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out);
int32_t bvf_sizelist_load(ZkEngineContext* ctx, DocumentRecord* document, const char* member);
int32_t bvf_rotation_load(ZkEngineContext* ctx, DocumentRecord* document, const char* member);
// A whole member, 0-terminated, a pool block; absent: 0 and no buffer.
int32_t bvf_member_read(ZkEngineContext* ctx, uint32_t container, const char* member, uint8_t** out,
                        uint32_t* size);
// The built-in rotation tables.
void bvf_rotation_class_default(uint8_t* table);
void bvf_rotation_flags_default(uint8_t* table);
// The per-character orientation table a document's characters follow (bit
// 0: turned in vertical writing): the one its book loaded, else the
// built-in one (made once, never freed).
const uint8_t* bvf_rotation_flags_of(const DocumentRecord* document);

// ---------------------------------------------- image-book layout and images

struct ReqRect;
struct ReqViewSettings;

// The image book of the document's current section item, or null.
ImageBook* bvf_ib_of(DocumentRecord* document);
int32_t bvf_ib_is_landscape(const ImageBook* book, int32_t* out);
int32_t bvf_ib_partner(const ImageBook* book, int32_t index, int32_t* in_spread, int32_t* partner);
int32_t bvf_level_choose(const ImagePage* page, int32_t tw, int32_t th, uint8_t* out);
int32_t bvf_level_for_page(const ImageBook* book, int32_t index, uint8_t* out);
int32_t bvf_ib_update(ZkEngineContext* ctx, ImageBook* book, int32_t show, int32_t level_check);
int32_t bvf_ib_extent(const ImageBook* book, int32_t* width, int32_t* height, int32_t* x, int32_t* y);
int32_t bvf_ib_pan(ZkEngineContext* ctx, ImageBook* book, int32_t dx, int32_t dy);
int32_t bvf_ib_zoom(ZkEngineContext* ctx, ImageBook* book, int32_t percent, int32_t multiplier, int32_t fx,
                    int32_t fy);
int32_t bvf_ib_set_view(ZkEngineContext* ctx, DocumentRecord* document, const ReqRect* rect);
int32_t bvf_ib_reset_view(ZkEngineContext* ctx, DocumentRecord* document, const ReqRect* rect,
                          const ReqViewSettings* settings);
int32_t bvf_ib_drag(ZkEngineContext* ctx, DocumentRecord* document, int32_t dx, int32_t dy);
int32_t bvf_ib_set_zoom(ZkEngineContext* ctx, DocumentRecord* document, int32_t percent, int32_t multiplier,
                        int32_t fx, int32_t fy);
int32_t bvf_ib_refresh(ZkEngineContext* ctx, DocumentRecord* document);
// The settings record's single-page value (its 0x8000000 switch).
int32_t bvf_settings_single_page(const ReqViewSettings* settings);

int32_t bvf_imageref_ready(const ImageRef* ref, int32_t* out);
int32_t bvf_imageref_raise(ZkEngineContext* ctx, ImageRef* ref, DocumentRecord* document, int16_t level);
int32_t bvf_imageref_load(ZkEngineContext* ctx, ImageRef* ref, DocumentRecord* document, int16_t level);
int32_t bvf_level_request(ZkEngineContext* ctx, ImageLevel* level, DocumentRecord* document, int16_t cache_level);
int32_t bvf_level_ready(const ImageLevel* level, int32_t* out);
int32_t bvf_ib_images_ready(ZkEngineContext* ctx, const ImageBook* book, int32_t* out);
int32_t bvf_ib_show(ZkEngineContext* ctx, ImageBook* book, SectionItem* item);
int32_t bvf_ib_draw_background(ZkEngineContext* ctx, const ImagePage* page, DocumentRecord* document);
int32_t bvf_ib_draw_page(ZkEngineContext* ctx, const ImagePage* page, const ImageBook* book,
                         DocumentRecord* document);
int32_t bvf_ib_paint_background(ZkEngineContext* ctx, ImageBook* book, SectionItem* item);
int32_t bvf_ib_keep_page(ZkEngineContext* ctx, ImageBook* book, int32_t index);
int32_t bvf_ib_prefetch_page(ZkEngineContext* ctx, ImageBook* book, int32_t index, int32_t* ready);
int32_t bvf_ib_has_next(ZkEngineContext* ctx, const ImageBook* book, int32_t* out);
// A page's background as 5-6-5 (light grey without one).
uint16_t bvf_page_colour(const ImagePage* page);

// ---------------------------------------------- image-book content

struct EngineValueRecord;
struct ViewerRecord;

// The position answer of an image book.
struct ImagePosition {
  uint16_t page;
  uint32_t tag;  // kBimgTag
};

int32_t bvf_ib_open(ZkEngineContext* ctx, ViewerRecord* viewer, const ReqRect* rect,
                    const ReqViewSettings* settings, const EngineValueRecord* start);
// Frees the item's image book.
void bvf_ib_close(ZkEngineContext* ctx, SectionItem* item);
int32_t bvf_ib_set_page(ImageBook* book, int32_t index);
int32_t bvf_ib_current(const ImageBook* book, int32_t* out);
int32_t bvf_ib_goto_position(ZkEngineContext* ctx, ImageBook* book, const EngineValueRecord* position);
int32_t bvf_ib_page_of_position(ZkEngineContext* ctx, const ImageBook* book, const EngineValueRecord* position,
                                int32_t* out);
int32_t bvf_ib_prev(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t bvf_ib_next(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t bvf_ib_first(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t bvf_ib_last(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t bvf_ib_jump_percent(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t percent);
int32_t bvf_ib_nav_flags(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t* out);
int32_t bvf_ib_progress_of(ZkEngineContext* ctx, DocumentRecord* document, int32_t page, int32_t* out);
int32_t bvf_ib_progress(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out);
int32_t bvf_ib_progress_at(ZkEngineContext* ctx, DocumentRecord* document, const EngineValueRecord* position,
                           int32_t* out);
int32_t bvf_ib_make_position(ZkEngineContext* ctx, ViewerRecord* viewer, EngineValueRecord* position);
int32_t bvf_ib_make_range(ZkEngineContext* ctx, DocumentRecord* document, EngineValueRecord* start,
                          EngineValueRecord* end);
int32_t bvf_ib_get_position(ZkEngineContext* ctx, DocumentRecord* document, ImagePosition* out);
int32_t bvf_ib_single_page_switch(DocumentRecord* document, int32_t* out);
int32_t bvf_ib_dir_is_ltr(DocumentRecord* document, int32_t* out);
int32_t bvf_ib_get_zoom(DocumentRecord* document, uint16_t* numerator, uint16_t* denominator);
int32_t bvf_ib_state_flags(DocumentRecord* document, uint32_t* out);
