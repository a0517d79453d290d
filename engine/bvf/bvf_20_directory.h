// BVF containers: the member directory, the container, its book information
// and the handle table of open containers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "engine/bvf/bvf_15_records.h"
#include "engine/zkengine.h"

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
