// Engine base layer: memory pool, pointer arrays and element stacks,
// null-safe string functions, byte buffers, encoding conversion and the
// markup scanner. Every function that may allocate takes the engine
// context first.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZkEngineContext;
struct ZkEngineGlobals;
struct DocumentStyle;

// ---------------------------------------------------------------- pool

using ZkPoolAllocFn = void* (*)(size_t size);
using ZkPoolFreeFn = void (*)(void* pointer);

inline constexpr uint32_t kZkPoolLists = 62;
inline constexpr uint32_t kZkPoolHeaderSize = 864;     // header in front of every extra chunk
inline constexpr uint32_t kZkPoolBlockHeader = 8;
inline constexpr uint32_t kZkPoolMinBlock = 24;
inline constexpr uint32_t kZkPoolAlign = 8;            // payloads hold pointers
inline constexpr uint32_t kZkPoolLimit = 0xF000000;    // root pool budget
inline constexpr uint32_t kZkPoolChunkSize = 12347928; // one extra chunk, header included
inline constexpr uint32_t kZkPoolMaxRegion = 0xFFFFFF; // block sizes are 24-bit

// Chunk header of a pool; the first chunk's header is embedded in the
// globals, extra chunks carry it in their first kZkPoolHeaderSize bytes.
struct ZkMemPool {
  uint8_t* region;
  uint8_t* first_block;
  uint32_t region_size;
  uint8_t* last_block;
  uint8_t* free_lists[kZkPoolLists];
  uint32_t used;
  uint32_t failed;
  uint32_t limit;
  ZkPoolAllocFn alloc_cb;
  ZkPoolFreeFn free_cb;
  uint32_t growable;
  ZkMemPool* prev_chunk;
  ZkMemPool* next_chunk;
  uint32_t chunk_size;
  void* served_object;
  ZkMemPool* parent;
  // Kept for the header's layout; the root's process-wide state follows the
  // header in EngineGlobalState, because its tables do not fit here.
  alignas(8) uint8_t reserved[240];
  ZkMemPool* next_child;
};
static_assert(sizeof(ZkMemPool) <= kZkPoolHeaderSize, "chunk header must fit its slot");

struct EngineContentObject;

// One entry of the table of open contents: a registration serial (0 = free)
// and the content object it belongs to.
struct EngineOpenContent {
  uint32_t serial;
  EngineContentObject* object;
};
inline constexpr uint32_t kZkOpenContents = 20;

// The process-wide root pool, from which extra chunks are drawn, and the
// command layer's state: its served_object is the content object whose
// command is running (its engine context is the object's second word).
struct EngineGlobalState : ZkMemPool {
  uint32_t serial_counter;
  EngineOpenContent open_contents[kZkOpenContents];
};

void* eng_pool_alloc(ZkMemPool* pool, uint32_t size);
void* eng_pool_calloc(ZkMemPool* pool, uint32_t count, uint32_t size);
void* eng_pool_realloc(ZkMemPool* pool, void* pointer, uint32_t size);
void eng_pool_free(ZkMemPool* pool, void* pointer);
int eng_pool_setup(ZkMemPool* pool, ZkMemPool* parent, void* served_object, ZkMemPool* prev_chunk,
                   uint32_t chunk_size, ZkPoolAllocFn alloc_cb, ZkPoolFreeFn free_cb,
                   uint32_t growable);
int eng_pool_chunk_init(ZkMemPool* pool, void* region, uint32_t region_size);
int eng_pool_chunk_reset(ZkMemPool* pool);
int eng_pool_attach(ZkMemPool* pool);
int eng_pool_detach(ZkMemPool* pool);
int eng_pool_release_chunks(ZkMemPool* pool);
EngineGlobalState* eng_root_pool_create(void* ignored, int create);
EngineGlobalState* eng_root_pool_get();
int eng_root_pool_destroy();
uint32_t eng_root_pool_default_size(EngineGlobalState* root);

// A record's block from the context pool; null, with -17 in last_error,
// when the pool is exhausted.
void* eng_record_alloc(ZkEngineContext* ctx, uint32_t size);
// Typed records begin with their kind and the operation that releases what
// they hold; the setter stores both (-252 for a null record).
using ZkRecordRelease = int (*)(ZkEngineContext* ctx, void* record);
struct ZkTypedHead {
  int32_t kind;
  ZkRecordRelease release;
};
int eng_record_set_type(void* record, int32_t kind, ZkRecordRelease release);

// The same operations for code handed the context as a trailing argument.
void* eng_ctx_alloc(uint32_t size, ZkEngineContext* ctx);
void* eng_ctx_calloc(uint32_t count, uint32_t size, ZkEngineContext* ctx);
void eng_ctx_free(void* pointer, ZkEngineContext* ctx);
void* eng_ctx_realloc(void* pointer, uint32_t size, ZkEngineContext* ctx);

// ------------------------------------------------- arrays and stacks

struct ZkPtrArray {
  void** items;
  uint32_t count;
  uint32_t capacity;
  uint16_t step;
};

struct ZkElemStack {
  uint8_t* data;
  uint32_t count;
  uint32_t used;
  uint16_t elem_size;
  uint32_t capacity;
  uint16_t step;
};

int eng_ptrarray_init(ZkEngineContext* ctx, ZkPtrArray* array, uint32_t capacity, uint16_t step);
int eng_ptrarray_free(ZkEngineContext* ctx, ZkPtrArray* array);
uint32_t eng_ptrarray_count(const ZkPtrArray* array);
void* eng_ptrarray_get(const ZkPtrArray* array, uint32_t index);
int eng_array_append(ZkEngineContext* ctx, ZkPtrArray* array, void* element);
int eng_array_append_unique(ZkEngineContext* ctx, ZkPtrArray* array, void* element);
int eng_array_insert_at(ZkEngineContext* ctx, ZkPtrArray* array, uint32_t index, void* element);
int eng_array_reserve(ZkEngineContext* ctx, ZkPtrArray* array, uint32_t n);
int eng_array_insert_array(ZkEngineContext* ctx, ZkPtrArray* array, uint32_t index,
                           const ZkPtrArray* other);
void* eng_array_last(const ZkPtrArray* array);
void* eng_array_pop(ZkPtrArray* array);
void* eng_array_remove_at(ZkPtrArray* array, uint32_t index);
int eng_array_remove_range(ZkPtrArray* array, uint32_t start, uint32_t n);
int eng_array_assign(ZkEngineContext* ctx, ZkPtrArray* array, const ZkPtrArray* other);

int eng_elemstack_init(ZkEngineContext* ctx, ZkElemStack* stack, uint32_t capacity, uint16_t step,
                       uint16_t elem_size);
int eng_elemstack_clear(ZkElemStack* stack);
int eng_elemstack_free(ZkEngineContext* ctx, ZkElemStack* stack);
int eng_elemstack_push(ZkEngineContext* ctx, ZkElemStack* stack, const void* element);
void* eng_elemstack_pop(ZkElemStack* stack);

// A doubly linked list of nodes that carry a pointer each; the nodes come
// from the context pool, the data belong to the caller.
struct ZkListNode {
  ZkListNode* next;
  ZkListNode* prev;
  void* data;
};
struct ZkList {
  ZkListNode* head;
  ZkListNode* tail;
};

int eng_list_init(ZkList* list);
// Frees the nodes, not their data; -255 when head and tail disagree.
int eng_list_free(ZkEngineContext* ctx, ZkList* list);
// -17 in last_error and -255 when out of memory.
int eng_list_append(ZkEngineContext* ctx, ZkList* list, void* data);
int eng_list_unlink(ZkList* list, ZkListNode* node);
int eng_list_node_free(ZkEngineContext* ctx, ZkListNode* node);
// The node holding the pointer, or null; polls the abort check before each
// node (a stop stores -253 in the viewer's abort_status).
ZkListNode* eng_list_find_data(ZkEngineContext* ctx, ZkList* list, const void* data);

// ------------------------------------------- string and memory functions

void* eng_memcpy(void* dst, const void* src, uint32_t size);
void* eng_memmove(void* dst, const void* src, int size);
void* eng_memset(void* buf, int byte, uint32_t size);
int eng_memcmp(const void* a, const void* b, uint32_t n);
int eng_memcasecmp(const void* a, const void* b, uint32_t n);
uint32_t eng_strlen(const char* s);
uint32_t eng_wcslen(const uint16_t* s);
char* eng_strcpy(char* dst, const char* src);
uint16_t* eng_wcscpy(uint16_t* dst, const uint16_t* src);
char* eng_strncpy(char* dst, const char* src, uint32_t n);
uint16_t* eng_wcsncpy(uint16_t* dst, const uint16_t* src, uint32_t n);
uint16_t* eng_wcsncpy_term(uint16_t* dst, const uint16_t* src, uint32_t n);
int eng_strcmp(const char* a, const char* b);
int eng_wcscmp(const uint16_t* a, const uint16_t* b);
int eng_strncmp(const char* a, const char* b, uint32_t n);
int eng_strcasecmp(const char* a, const char* b);
int eng_wcscasecmp(const uint16_t* a, const uint16_t* b);
char* eng_strchr(const char* s, int c);
uint16_t* eng_wcschr(const uint16_t* s, uint16_t c);
char* eng_strrchr(const char* s, int c);
uint16_t* eng_wcsrchr(const uint16_t* s, uint16_t c);
char* eng_strcat(char* dst, const char* src);
uint16_t* eng_wcscat(uint16_t* dst, const uint16_t* src);
char* eng_strncat(char* dst, const char* src, uint32_t n);
char* eng_strstr(const char* haystack, const char* needle);
uint16_t* eng_wcsstr(const uint16_t* haystack, const uint16_t* needle);
char* eng_strdup(ZkEngineContext* ctx, const char* s);
char* eng_strtok(ZkEngineContext* ctx, char* s, const char* delimiters);
uint16_t* eng_wcstok(ZkEngineContext* ctx, uint16_t* s, const uint16_t* delimiters);
int eng_atoi(const char* s);
int eng_parse_int(const char* s, int* out);
char* eng_itoa(int value, char* buf, int radix);
int eng_digit_or_zero(int c);
int eng_fold_byte(int c);
int eng_abs(int v);
int eng_wcs_truncate(uint16_t* s, uint16_t n);

// ------------------------------------------------------- byte buffers

struct ByteBuffer {
  uint8_t* data;
  int32_t length;
  int32_t capacity;
  int32_t step;
};

int eng_bytebuf_init(ZkEngineContext* ctx, ByteBuffer* buffer, int32_t capacity, int32_t step);
int eng_bytebuf_reserve(ZkEngineContext* ctx, ByteBuffer* buffer, int32_t capacity,
                        int32_t current_capacity, int32_t step);
int eng_bytebuf_release(ZkEngineContext* ctx, ByteBuffer* buffer);
int eng_bytebuf_clear(ZkEngineContext* ctx, ByteBuffer* buffer, int32_t keep_limit);
int eng_bytebuf_append_byte(ZkEngineContext* ctx, ByteBuffer* buffer, uint8_t byte);
int eng_bytebuf_append_str(ZkEngineContext* ctx, ByteBuffer* buffer, const char* text);

// ------------------------------------------------ encoding conversion

// Encoding of a byte stream.
enum EncodingCode : uint8_t {
  ENC_SHIFT_JIS = 6,
  ENC_UTF8 = 7,
};

struct CountedString {
  uint32_t length;
  uint8_t* bytes;
};

uint32_t eng_utf8_put_char(const uint16_t* unit, uint8_t* out, uint32_t room);
uint32_t eng_utf8_get_char(const uint8_t* bytes, uint16_t* out);
uint32_t eng_sjis_put_char(const uint16_t* unit, uint8_t* out, uint32_t room);
uint32_t eng_sjis_get_char(const uint8_t* bytes, uint16_t* out);
uint32_t eng_utf8_char_to_sjis(const uint8_t* utf8, uint8_t* out);
uint32_t eng_utf8_char_sjis_code(const uint8_t* utf8, uint32_t* utf8_length, uint32_t* code);
uint32_t eng_surrogates_combine(uint32_t value);

uint32_t eng_utf16_utf8_size(const uint16_t* s, uint32_t count);
uint32_t eng_utf16_sjis_size(const uint16_t* s, uint32_t count);
uint32_t eng_utf8_char_count(const uint8_t* bytes, uint32_t count);
uint32_t eng_sjis_char_count(const uint8_t* bytes, uint32_t count);
uint32_t eng_utf8_sizes(const uint8_t* bytes, uint32_t n, uint32_t* out_count);
int32_t eng_wcs_byte_size(const uint16_t* s);
int eng_utf8_measure(const uint8_t* s, uint32_t limit, uint32_t* out_bytes, uint32_t* out_chars,
                     uint32_t* out_sjis_bytes);

uint32_t eng_utf16_to_utf8(const uint16_t* in, uint32_t count, uint8_t* out, uint32_t capacity);
uint32_t eng_utf16_to_sjis(const uint16_t* in, uint32_t count, uint8_t* out, uint32_t capacity);
uint32_t eng_utf8_to_utf16(const uint8_t* in, uint32_t count, uint16_t* out, uint32_t capacity);
uint32_t eng_sjis_to_utf16(const uint8_t* in, uint32_t count, uint16_t* out, uint32_t capacity);
uint32_t eng_utf8_to_sjis(const uint8_t* in, uint32_t count, uint8_t* out, uint32_t capacity);
uint32_t eng_sjis_to_utf8(const uint8_t* in, uint32_t count, uint8_t* out, uint32_t capacity);

uint32_t eng_sjis_to_utf8_unbounded(const uint8_t* in, uint32_t* out_consumed, uint32_t n,
                                    uint8_t* out);
uint32_t eng_utf8_to_sjis_unbounded(ZkEngineContext* ctx, const uint8_t* in,
                                    uint32_t* out_input_length, uint32_t n, uint8_t* out,
                                    uint32_t* out_unit_count);

uint16_t* eng_bytes_dup_utf16(ZkEngineContext* ctx, const uint8_t* bytes, uint32_t length,
                              uint8_t encoding, uint32_t* out_units);
uint16_t* eng_utf8_dup_utf16(ZkEngineContext* ctx, const uint8_t* utf8, uint32_t* out_units);
uint16_t* eng_utf8_dup_utf16(ZkEngineGlobals* globals, const uint8_t* utf8, uint32_t* out_units);
uint8_t* eng_utf16_dup_utf8(ZkEngineContext* ctx, const uint16_t* s, uint32_t* out_bytes);
uint8_t* eng_utf16_dup_utf8(ZkEngineGlobals* globals, const uint16_t* s, uint32_t* out_bytes);
uint16_t* eng_cstr_dup_utf16(ZkEngineContext* ctx, const CountedString* s);

uint8_t* eng_utf16_to_sjis_scratch(ZkEngineContext* ctx, const uint16_t* s);
uint8_t* eng_utf16_to_utf8_scratch(ZkEngineContext* ctx, const uint16_t* s);
uint16_t* eng_sjis_to_utf16_scratch(ZkEngineContext* ctx, const uint8_t* s);
uint8_t* eng_sjis_to_utf8_scratch(ZkEngineContext* ctx, const uint8_t* s);

int eng_cstr_set(ZkEngineContext* ctx, CountedString* s, const char* source);
char* eng_cstr_dup(ZkEngineContext* ctx, const CountedString* s);
// Sorts the characters of a UTF-8 string by the current viewer's
// availability pages: the bytes of the available ones, the 16-bit codes of
// the others (both pool blocks, null when empty).
int eng_cstr_split_available(ZkEngineContext* ctx, const CountedString* s, uint8_t** available,
                             uint32_t* available_length, uint16_t** unavailable,
                             uint32_t* unavailable_length);
int eng_pool_free_bytes(ZkEngineContext* ctx, uint32_t* out);

// Whether a 16-bit code is ordinary (drawn from fonts) in a table of
// availability pages: its page is present and its byte is 0.
bool eng_char_pages_available(uint8_t* const* char_pages, uint16_t code);

// ------------------------------ character classes and availability pages

// Layout class of a code by the built-in rule: 1 half width and upright in
// vertical writing, 0x10 small kana, 0x09 prolonged-sound and wave marks,
// 0x30 ideographic comma and full stop, 0x50 / 0x94 opening / closing quotes.
uint8_t eng_char_class(uint32_t code);
// The class from a book's own 65,536-byte table, which belongs to the
// document (null: no table); 0 above 0xFFFF.
uint8_t eng_char_class_book(const uint8_t* book_table, uint32_t code);
// out = 1 when the code is available in the current viewer's pages (also
// when there is no viewer, as no page marks it); -255 when out is null.
int eng_char_available(ZkEngineContext* ctx, uint32_t code, uint32_t* out);
// 1 and the byte offset of the first unavailable character in out; 0 and the
// whole length when all are available.
int eng_utf8_first_unavailable(ZkEngineContext* ctx, const uint8_t* bytes, uint32_t length,
                               uint32_t* out_length);
// The bytes of the available characters (NUL-terminated) and the codes of
// the others (0-terminated, count in bytes, 2 per code); empty parts are null.
int eng_utf8_split_available(ZkEngineContext* ctx, const uint8_t* bytes, uint32_t length,
                             uint8_t** out_bytes, uint32_t* out_byte_count, uint16_t** out_units,
                             uint32_t* out_unit_bytes);
void eng_char_pages_clear(uint8_t** table);
void eng_char_pages_free(ZkEngineContext* ctx, uint8_t** table);
// Copies each present page of the globals' default pages into a fresh pool
// block (absent pages stay null); -17 when the pool fails, nothing kept.
int eng_char_pages_copy_default(ZkEngineContext* ctx, uint8_t** table);
// The class pages derived from the encoding tables: class 0 for every
// character the Shift_JIS conversion holds, 2 for control characters, 1 for
// the rest; 256 page pointers, null where no page exists.
uint8_t* const* eng_char_class_pages();

// ------------------------------------------ markup scanner and parser

using MarkupStartHandler = void (*)(ZkEngineContext* ctx, void* user, const char* name,
                                    const char** attributes);
using MarkupEndHandler = void (*)(ZkEngineContext* ctx, void* user, const char* name);
using MarkupTextHandler = void (*)(ZkEngineContext* ctx, void* user, const char* bytes,
                                   uint32_t count);
using MarkupReader = int (*)(ZkEngineContext* ctx, void* user, uint8_t* buffer, uint32_t maximum);

struct MarkupParser {
  MarkupStartHandler start_handler;
  MarkupEndHandler end_handler;
  MarkupTextHandler text_handler;
  MarkupReader reader;
  void* user_data;
  uint8_t encoding;
  ZkPtrArray buffers;     // ByteBuffers reused for names, values and text
  ZkPtrArray attr_bufs;   // name and value buffers of the tag being read
  ZkPtrArray attr_list;   // name, value, ..., null as handed to the start handler
  uint32_t text_length;
};

MarkupParser* eng_markup_parser_create(ZkEngineContext* ctx);
void eng_markup_set_element_handlers(ZkEngineContext* ctx, MarkupParser* parser,
                                     MarkupStartHandler start, MarkupEndHandler end);
void eng_markup_set_text_handler(ZkEngineContext* ctx, MarkupParser* parser, MarkupTextHandler text);
void eng_markup_set_reader(ZkEngineContext* ctx, MarkupParser* parser, MarkupReader reader);
void eng_markup_set_user_data(MarkupParser* parser, void* data);
void eng_markup_set_encoding(ZkEngineContext* ctx, MarkupParser* parser, uint8_t encoding);
uint8_t eng_markup_get_encoding(const MarkupParser* parser);
int eng_markup_parse(ZkEngineContext* ctx, MarkupParser* parser);
uint32_t eng_markup_event_offset(ZkEngineContext* ctx, MarkupParser* parser);
uint32_t eng_markup_tag_length(ZkEngineContext* ctx, MarkupParser* parser);
void eng_markup_parser_free(ZkEngineContext* ctx, MarkupParser* parser);
// Reports one external character (start and end of "external_char").
int eng_markup_emit_external_char(ZkEngineContext* ctx, MarkupParser* parser, const char* code);

// ------------------------------------------------ external characters

inline constexpr const char* kZkEcharSet = "XMDF-ECHAR";
// Glyph name "%s#%04x#%02x#%04x" (set, code, variant, size) into out.
int eng_echar_glyph_name(const char* set, uint32_t code, uint32_t variant, uint32_t size, char* out,
                         uint32_t capacity);

// ------------------------------------------------ markup vocabulary

struct DocumentRecord;
struct LineRecord;
struct ResourceRef;
struct SectionItem;

// A content-file suffix (16-bit) and its kind; the table ends with a null
// suffix and kind 0.
struct ContentSuffixEntry {
  const uint16_t* suffix;
  int32_t kind;
};

// One element of the markup vocabulary. Entries are sorted by bucket (the
// hash of the name); the terminator carries bucket 65.
struct MarkupElementEntry {
  int8_t bucket;
  uint16_t name_length;
  const char* name;
  MarkupStartHandler start;
  MarkupEndHandler end;
};

// One element of a search page: long name, short code and handlers (the
// handlers of search_page are null).
struct SearchElementEntry {
  const char* name;
  const char* short_code;
  MarkupStartHandler start;
  MarkupEndHandler end;
};

using PageRecordReader = int (*)(ZkEngineContext* ctx, void* record);
struct PageRecordReaderEntry {
  int32_t code;
  PageRecordReader reader;
};

using EngineMediaCallback = int (*)(ZkEngineContext* ctx, DocumentRecord* document, int32_t value);
using PageEventHandler = int (*)(ZkEngineContext* ctx, void* event_record);

inline constexpr uint32_t kMarkupElementCount = 62;
inline constexpr uint32_t kSearchElementCount = 9;
inline constexpr int8_t kMarkupBucketEnd = 65;
// Bit b is set exactly when bucket b holds no element.
inline constexpr uint64_t kMarkupEmptyBuckets = 0x28000000fa1258b3ull;
// Index of each bucket's first entry, -1 for an empty bucket.
extern const int32_t MarkupBucketStart[64];
extern const MarkupElementEntry kMarkupElements[kMarkupElementCount + 1];
extern const SearchElementEntry kSearchElements[kSearchElementCount + 1];
extern const ContentSuffixEntry kContentSuffixes[6];
extern const char* const kSizeWords5[6];  // "minimum" ... "maximum", null
extern const char* const kSizeWords3[4];  // "small", "medium", "big", null

// Bucket of an element name: h = (3h + c) mod 256 over its bytes, mod 64.
uint32_t eng_markup_bucket(const char* name);
// The entry of an element name in an element table (null: the built-in
// one), or null when the element is unknown.
const MarkupElementEntry* eng_markup_element_lookup(const MarkupElementEntry* table, const char* name);
// Index of the search-page element of a table (null: the built-in one)
// whose long name or short code equals the name, or -1.
int eng_search_element_lookup(const SearchElementEntry* table, const char* name);

// Builds the process-wide engine context with its vocabulary; 0 or -17
// (nothing kept). A second call while it exists changes nothing.
int eng_globals_create();
int eng_globals_free(ZkEngineContext* ctx);
// The process-wide engine context, or null before the first start.
ZkEngineContext* eng_engine_context();
// Bytes the process-wide tables hold from the system allocator.
uint64_t eng_engine_bytes();
// Replaces the system allocator of the process-wide tables (null: malloc
// and free); lets tests run out of memory at each step.
void eng_engine_set_allocator(ZkPoolAllocFn alloc, ZkPoolFreeFn release);
// Creates the root pool and clears the command layer's process-wide tables;
// 0, or -255 when the root pool cannot be made.
int eng_root_pool_start();
// Points a content's engine globals at the process-wide vocabulary (suffix
// table, element tables, size words, page-record readers, the defaults),
// which must have been built; the callback slots already set are kept.
void eng_globals_take_vocabulary(ZkEngineGlobals* into);

// ------------------------------------------ file access and resource names

using XswFile = int32_t;

// A text file read whole or through a sliding window.
struct ZkFileReader {
  uint16_t* path;        // pool copy
  uint32_t size;         // bytes in the file
  uint8_t* buffer;
  uint32_t buffer_size;
  uint32_t fill;         // bytes of the window held
  int32_t window_pos;    // -1 nothing loaded, 0 whole file (or the window's offset)
  // The plain-text composer's cursor: the read offset, the segment measured
  // last and whether it ends its source line, then the ruby notation's marks
  // as file offsets (-1 unset), since the window moves and grows under them.
  int32_t pos;
  int32_t seg_len;
  int32_t seg_ended;
  int32_t ruby_text;      // behind the opening mark
  int32_t ruby_end;       // the closing mark
  int32_t base_explicit;  // behind the base mark
  int32_t base_implicit;  // the kanji run taken as base
  int32_t kanji_run;
  int32_t spare;
  uint32_t grow_step;     // window growth for a long line; 0 when the file is held whole
  ZkPtrArray items;      // line or piece records of the reader's users
  // The open handle while the file is read through a window, 0 otherwise.
  // Kept here rather than in the document, so that two readers never share it.
  XswFile file;
};

// How resources inside the open book are reached; installed by the layer
// that reads the book container. Names handed to it have passed
// eng_book_name_check.
struct ZkBookResourceOps {
  // Size in bytes, or a negative code (-23: no such resource).
  int32_t (*size)(ZkEngineContext* ctx, void* user, uint32_t document_kind, const char* name);
  // Reads up to count bytes from offset; bytes read, or a negative code.
  int32_t (*read)(ZkEngineContext* ctx, void* user, uint32_t document_kind, const char* name,
                  uint32_t offset, uint8_t* buffer, uint32_t count);
};

XswFile eng_fopen16(const uint16_t* path, const uint16_t* mode);
ZkFileReader* eng_filereader_alloc(ZkEngineContext* ctx);
int eng_filereader_open(ZkEngineContext* ctx, ZkFileReader* reader, uint32_t window,
                        const uint16_t* path, int32_t path_length);
// Loads the window at a file offset; bytes now held, or a negative code.
int32_t eng_filereader_load(ZkEngineContext* ctx, ZkFileReader* reader, uint32_t offset);
// Closes the file and returns the path, buffer, array and record to the pool.
void eng_filereader_free(ZkEngineContext* ctx, ZkFileReader* reader);

int eng_name_is_local(const char* name, uint32_t* out);
int eng_local_path(ZkEngineContext* ctx, const char* name, uint16_t** out);
// Marks a ":LOCAL" name as made by the host or the engine; only such names
// are opened as local files (a book cannot reach outside itself).
int eng_local_name_register(ZkEngineContext* ctx, const char* name);
bool eng_local_name_trusted(ZkEngineContext* ctx, const char* name);
// 0 when a book-supplied name stays inside the book: relative, no ".."
// component, no control characters; -255 otherwise.
int eng_book_name_check(const char* name);
int eng_name_has_cdi(const char* name, uint32_t* out);
// The buffers of these two need room for the name itself.
int eng_name_strip_cdi(const char* name, char* buffer);
int eng_name_has_div(const char* name, uint32_t* out);
int eng_name_split_div(const char* name, char* base, uint16_t* out_part);
int eng_name_make_div(ZkEngineContext* ctx, const char* base, uint16_t part, char** out);
int eng_name_is_mig(const char* name, uint32_t* out);
int eng_div_part_info(ZkEngineContext* ctx, uint32_t document_kind, const char* base, uint16_t part,
                      uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d);
int32_t eng_resource_size(ZkEngineContext* ctx, uint32_t document_kind, const char* name);

// The part table of a divided resource that the document already knows
// (from a tiled image's header, say): four values per part.
struct ZkPartTable {
  char* base;  // pool copy
  uint32_t count;
  uint32_t* values;  // 4 x count, pool block
};
// Registers a part table with the current document (a copy); 0, -255, -17.
int eng_div_part_table_add(ZkEngineContext* ctx, const char* base, uint32_t count, const uint32_t* values);
// Frees the current document's part tables.
int eng_div_part_tables_free(ZkEngineContext* ctx);
// Reads bytes of a named resource (book or trusted local file) at an offset;
// bytes read or a negative code.
int32_t eng_resource_read(ZkEngineContext* ctx, uint32_t document_kind, const char* name,
                          uint32_t offset, uint8_t* buffer, uint32_t count);

// ------------------------------------------------ set-up and profile

struct BookProfile {
  char* tool_name;  // pool copy of tool_info, or null
  int32_t reserved;
  int32_t use_ms_windows;
  int32_t epub_content;
  // Line settings the book fixes: lines of the start alignment (and codes
  // past the justified ones) are justified too; a space at a line's end
  // between two tied text runs takes no room.
  int32_t justify_default;
  int32_t trim_spaces;
  int32_t object_placement;  // object_placement: lay flows out in region boxes
  int32_t columns;           // columns: 1..63, -1 "auto"; 0 not given
};

// A bookmark of the reader, filled when it is set.
struct BookmarkEntry {
  uint8_t type;
  uint16_t section_flags;
  char time_stamp[20];
  uint16_t name[65];  // at most 63 units and a terminator
  uint8_t cleared;
  uint32_t position;
  uint16_t line_attribute;
  char* comment;  // pool copy
  // The user-data file's view fields: the page's identifier (0 none) and
  // two attributes kept as they stand. The comment is the view's label.
  uint32_t page_id;
  uint16_t values[2];
};

int eng_profile_init(BookProfile* profile);
// Parses "key=value" lines (split at CR or LF) of a book's profile text; a
// length below 1 keeps the defaults. 0, -255 or -17.
int eng_profile_read(ZkEngineContext* ctx, BookProfile* profile, const char* text, int32_t length);
int eng_profile_free(ZkEngineContext* ctx, BookProfile* profile);
int32_t eng_profile_yes_no(const char* text, int32_t fallback);
// out = 1 when every name of the comma-separated list is an accepted
// character set. The one list of accepted sets serves the opener too.
int eng_charsets_supported(const char* list, uint32_t* out);
// The opener's check of the character sets a book declares: 0 or -130.
int eng_book_charsets_check(const char* list);
// Local time as "YYYY-MM-DDTHH:MM:SS"; the buffer's last byte is 0.
int eng_iso_timestamp(char* buffer, uint32_t length);
// Replaces the clock (seconds since the epoch; null: the system clock).
void eng_clock_set(int64_t (*now)());
// The 16-bit path of the book's side file with the suffix (".udt" or
// ".cop"): in the viewer's location for it when one is set (a directory, as
// the file system says, or the file itself), else beside the book.
int eng_sidecar_path(ZkEngineContext* ctx, uint16_t* out, uint32_t out_size_bytes, const char* suffix);
BookmarkEntry* eng_bookmark_entry_new(ZkEngineContext* ctx);
// Names must be shorter than 64 units; -255 otherwise.
int eng_bookmark_entry_name(BookmarkEntry* entry, const uint16_t* name);
int eng_bookmark_comment_set(ZkEngineContext* ctx, BookmarkEntry* entry, const char* text);
int eng_bookmark_comment_free(ZkEngineContext* ctx, BookmarkEntry* entry);

// What the book-format check tells of a flow book.
struct ZkBookType {
  uint16_t type;
  uint8_t sub_type;
  uint8_t flags;  // bit 0: the book has a database part; bit 1: it is of type 2 (database-backed)
};
// The check of a book container's tags and format version, installed by the
// layer that reads the container: 0 and the type, -128 not a book of a known
// format, -20 an unrecognised version.
using ZkBookFormatCheck = int32_t (*)(ZkEngineContext* ctx, void* user, const uint16_t* path, ZkBookType* out);

// Opens the book of the current viewer's document: profile, format check,
// declared character sets, user-data file and the section's index. The
// result is also kept in the viewer's last_result.
int eng_book_open(ZkEngineContext* ctx, DocumentRecord* document, uint32_t options);
// The same for a book opened only for its header: no user data, no index.
int eng_book_open_plain(ZkEngineContext* ctx, DocumentRecord* document, uint32_t options);
// After the open: 0 when the document is of a served kind (markup or plain
// text), else the opener's format failure.
int eng_book_kind_check(ZkEngineContext* ctx, DocumentRecord* document);
// Hands the document's open-flag word to the host; the host's result.
int eng_book_host_step(ZkEngineContext* ctx, DocumentRecord* document);
// The kind of a book file as the host reports it: 1 with a header, 2
// without one, anything else not a book.
int eng_book_kind_of_file(ZkEngineContext* ctx, const uint16_t* path);
// kind 0 in fixed-layout or whole-page state or without a selection, else 1
// when the item's first line has runs, else 2; small when that line's kind
// is 2 or less.
int eng_selection_state(ZkEngineContext* ctx, DocumentRecord* document, uint32_t* out_kind, uint32_t* out_small);
// Sets bookmark entry index (count appends one) from the current position,
// with the time stamp and the name (shorter than 64 units); nothing changes
// on failure.
int eng_bookmark_entry_set(ZkEngineContext* ctx, ZkPtrArray* list, uint32_t index, const uint16_t* name);
// The operations of a content type (filled by the content layers).
struct ZkContentTypeOps {
  int (*prepare)(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item);
  int (*attach)(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item, int32_t flag);
  int (*measure)(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item);
  int (*refresh)(ZkEngineContext* ctx, DocumentRecord* document, uint32_t* out_count);
  int (*release_line)(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item, LineRecord* line);
  // variant 1 is the alternative drawing of the line.
  int (*draw)(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item, LineRecord* line,
              int32_t variant);
};
using ZkTextOp = int (*)(ZkEngineContext* ctx, void* argument);

// Forwarders into the current flow's content-type operations: -255 for a
// missing argument or document, -252 when the type has no such operation.
int eng_item_prepare_type(ZkEngineContext* ctx, DocumentRecord* document);
int eng_item_attach_type(ZkEngineContext* ctx, DocumentRecord* document, int32_t flag);
int eng_item_kind_op(ZkEngineContext* ctx, DocumentRecord* document);
// Releases every composed line of the current flow through the type, frees
// the item's images and resets its position window.
int eng_item_release_records(ZkEngineContext* ctx, DocumentRecord* document);
// Rebuilds a line, draws it through the type (the alternative drawing for
// _alt), lays it out again; the item's draw state is kept.
int eng_item_redraw(ZkEngineContext* ctx, DocumentRecord* document, LineRecord* line);
int eng_item_redraw_alt(ZkEngineContext* ctx, DocumentRecord* document, LineRecord* line);
// Stores the type's count in the document.
int eng_flow_refresh(ZkEngineContext* ctx, DocumentRecord* document);
// Runs the operations of a null-terminated list in turn until one fails.
int eng_text_ops_run(ZkEngineContext* ctx, const ZkTextOp* ops, void* argument);
// Saves the viewer state when the viewer keeps a history.
int eng_history_save(ZkEngineContext* ctx, DocumentRecord* document);
int eng_sel_clear(DocumentRecord* document);
int eng_sel_get(const DocumentRecord* document, int32_t* out);
// The book-format check of a flow book (-128 without a container reader).
int eng_book_format_check(ZkEngineContext* ctx, DocumentRecord* document, ZkBookType* out);

// ------------------------------------------------ key-input search index

inline constexpr uint16_t kKeyIndexPlain = 368;
inline constexpr uint16_t kKeyIndexLabelled = 370;
inline constexpr uint16_t kKeyIndexWide = 4464;
inline constexpr uint32_t kKeyIndexLabelledBlock = 2048;  // block size of kind 370

// A read position in a byte range: start, current, end.
struct KeySearchCursor {
  const uint8_t* start;
  const uint8_t* current;
  const uint8_t* end;
};

// One loaded block of entries.
struct KeySearchBlock {
  uint32_t number;  // counted from 1
  uint32_t size;
  uint32_t entries;
  uint8_t* bytes;
};

// One hit: where its entry lies and its data.
struct KeySearchHit {
  uint32_t block;
  uint32_t entry;
  uint8_t* data;
  uint32_t size;
};

// The search state of one key-input region.
struct KeySearch {
  char* file_name;
  uint8_t* file;
  uint32_t file_size;
  uint16_t kind;
  uint32_t count;
  uint16_t* labels[2];       // kind 370 only
  uint8_t mode;
  uint8_t mode_extra;        // kind 370 only
  uint8_t options[5];        // [2] character folding, [3] kana folding
  char* key_encoding;        // "Shift_JIS" or "UTF-8"
  char* data_encoding;
  uint8_t field_count;
  char** field_names;
  char* block_file;
  char* data_file;           // empty: the data follow in the block file
  uint32_t block_size;
  uint32_t block_count;
  uint32_t* block_key_offsets;  // offset in file of each block's first key
  uint32_t* block_values;       // kind 370: entries before the block
  uint32_t* block_hits;         // hits counted per block by the last walk
  uint16_t* key;
  uint8_t* norm_key;
  uint32_t norm_key_length;
  ZkPtrArray blocks;         // KeySearchBlock cache
  uint32_t first_block;
  uint32_t last_block;
  uint32_t first_hit;
  uint32_t hit_count;
  int32_t search_mode;
  ZkPtrArray hits;           // KeySearchHit
};

int eng_keysearch_cursor_init(KeySearchCursor* cursor, const uint8_t* start, const uint8_t* current,
                              const uint8_t* end);
int eng_keysearch_read_u8(KeySearchCursor* cursor, uint8_t* out);
int eng_keysearch_read_u16(KeySearchCursor* cursor, uint16_t* out);
int eng_keysearch_read_u32(KeySearchCursor* cursor, uint32_t* out);
// A u16 length and that many bytes; the string points into the range.
int eng_keysearch_read_string(KeySearchCursor* cursor, const uint8_t** out, uint16_t* out_length);
int eng_keysearch_skip_string(KeySearchCursor* cursor);

int eng_keysearch_clear(KeySearch* search);
// Reads the index file of the book (name from the book's markup) and its
// header; nothing is done when the record already holds that file.
int eng_keysearch_open(ZkEngineContext* ctx, void* index, const char* file_name, KeySearch* search);
int eng_keysearch_close(ZkEngineContext* ctx, KeySearch* search);
// The key as the index compares it: folded by the option bytes, reversed
// in mode 5 (pool string, 0-terminated; null when empty).
uint16_t* eng_keysearch_normalise(ZkEngineContext* ctx, const uint16_t* key, uint8_t fold, uint8_t kana,
                                  int32_t mode, uint32_t* out_units);
// Collects at most maximum hits; out_data is a pool array of the hits' data
// (the data stay with the record), out_first the first hit's entry within
// its block (first_block).
int eng_keysearch_find(ZkEngineContext* ctx, void* index, const uint16_t* key, KeySearch* search,
                       uint32_t maximum, uint32_t* out_count, uint8_t*** out_data, uint32_t* out_total,
                       uint32_t* out_first, int32_t mode);
// Compares a key with an entry (both in the index's key encoding): -1 the
// entry is shorter than the key, 0 the key is a prefix of the entry,
// 1 the entry sorts after the key, 2 before it, 3 the primary weights agree
// but not the characters (no match, no order).
int eng_keysearch_compare(const uint8_t* key, uint32_t key_length, const uint8_t* entry,
                          uint32_t entry_length, bool sjis);

// ------------------------------------------------ 16-bit pixel buffers


// A picture of width x height RGB 5-6-5 pixels, row-major, each stored low
// byte first. half: the buffer holds a picture at half resolution, so
// coordinates given to it are halved; for a decode it is the transparency
// flag (1: fully transparent pixels become transparent white), for a
// character bitmap the mode (1 grey mask, else colour pixels).
struct BlendBuffer {
  int32_t width;
  int32_t height;
  uint8_t depth;  // bits per pixel; only 16 is handled by the engine
  uint8_t half;
  int32_t key;    // -1: no picture yet
  uint8_t double_size;     // shown at twice its size
  uint16_t scale_percent;  // 100: as is
  uint8_t* pixels;
};

struct ZkPoint16 {
  int32_t x;
  int32_t y;
};
struct ZkRect16 {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

// 5-6-5 value of an 8-bit colour.
uint16_t eng_rgb565(uint8_t r, uint8_t g, uint8_t b);
uint16_t eng_pixbuf_get(const BlendBuffer* buffer, int32_t x, int32_t y);
BlendBuffer* eng_pixbuf_from_rgb(ZkEngineContext* ctx, int32_t width, int32_t height, int grey,
                                 const uint8_t* data);
int eng_pixbuf_replace_colour(ZkEngineContext* ctx, BlendBuffer* buffer, ZkRect16 rect, uint16_t key,
                              const BlendBuffer* second, ZkPoint16 origin, uint16_t colour);
int eng_pixbuf_copy_rect(ZkEngineContext* ctx, const BlendBuffer* source, ZkRect16 rect,
                         BlendBuffer* destination, ZkPoint16 origin);

// ------------------------------------------------ content records

// A cell of a singly linked stack whose head is itself a cell (the head's
// payload is unused; its next is the first cell).
struct ZkListCell {
  void* payload;
  ZkListCell* next;
};

// A picture on a page: a tiled image (kind 5) or one image resource.
struct ZkImageHandle {
  uint8_t kind;  // 5 tiled image, 255 once released, else a resource
  void* target;
};
inline constexpr uint8_t kImageTiled = 5;
inline constexpr uint8_t kImageReleased = 255;

struct ZkFlowRecord;
struct ZkImageSlotTable {
  int16_t slot_id;
  uint32_t word;
  uint8_t* buffer;         // owned pool block
  ZkImageHandle** slots;   // slot_count handles
  uint8_t slot_count;
  uint32_t word_b;
  // Where empty slots are read from: the page object's frame-set record
  // (its book file and offset; the file null: nowhere) and the flow that
  // registers the images.
  void* frame_file;
  uint32_t frame_offset;
  ZkFlowRecord* frame_flow;
};

// The cached layout of one paragraph of a flow.
struct ZkParaCacheEntry {
  uint32_t flow_id;
  uint16_t para_index;
  ZkImageSlotTable* slots;
  uint8_t* buffer;  // owned pool block
  uint16_t span;    // text positions the paragraph occupies, 1 or 2
  uint16_t state;   // 3 = filled
};

inline constexpr int32_t kPositionUnset = 0x7FFFFFFF;

struct ZkTextEnd {
  int32_t position;  // kPositionUnset: not set
  void* node;
  int32_t offset;    // -1: none
};
struct ZkTextRange {
  ZkTextEnd start;
  ZkTextEnd end;
};
struct ZkTextRangeEx {
  ZkTextEnd start;
  ZkTextEnd end;
  uint16_t step;
  uint16_t word;
  void* nodes;
  int64_t extra;  // low half -1, high half 0
};

// A position inside a flow's block table.
struct ZkFlowCursor {
  uint32_t block_offset;
  int32_t position;
  int32_t target;
  int32_t block_index;  // also read as a u16 pair: first block, block of target
  uint16_t word;
  uint32_t word_b;
  uint8_t borrowed;     // 1: the first element of entries belongs to someone else
  uint8_t* buffer;
  ZkPtrArray entries;
  void* extra;
};

// A reading cursor over a page-object record.
struct ZkByteReader {
  const uint8_t* data;
  int32_t pos;
  int32_t limit;
  uint16_t tag;
  uint32_t length;
  uint8_t mode;
  uint8_t sub;
  void* extra;
};

// Three {bytes, length} pairs and a kind word; the 16-bit form has no kind.
struct ZkStringTriple {
  struct {
    uint8_t* bytes;
    uint32_t length;
  } parts[3];
  uint32_t kind;
};
struct ZkStringTriple16 {
  struct {
    uint16_t* units;
    uint32_t length;
  } parts[3];
};

// A flow's built-in line-break sets: sorted 16-bit sets with their counts
// (made and freed by the composition layer's lay_strtriple_*).
struct RuleSet16 {
  uint16_t* chars;
  uint32_t count;
};
struct RuleSetRecord {
  int32_t rule_state;     // 0; 2 rules on
  int32_t rules_enabled;  // 1: hanging allowed
  RuleSet16 start_forbidden;
  RuleSet16 end_forbidden;
  RuleSet16 hanging;
};

// What a flow or object was read from in the book container.
struct ZkSourceItem {
  uint32_t id;
  uint16_t flags;       // bit 1: the flow is a single block
  uint16_t align_mode;
  int32_t dirty_first;  // first and last block marked for recomposition
  int32_t dirty_last;
  uint16_t* title;
};

// The common head of flows and objects.
struct ZkContentHeader {
  uint8_t kind_flags;  // bit 0 text flow, bit 1 search page, bit 3 object record
  void* owner;         // the owning document's handle: its first word is the document
  ZkSourceItem* source;
  void* body;          // null until loaded
  void* body_extra;
  ZkPtrArray attrs;
  uint8_t seven;       // 7 after initialisation
  void* page_object;
  void* text_pos;
  // Operation-table kind: 1 text flow, 2 search page, 8 image-object flow
  // (0: takes part in no operation).
  uint8_t op_kind;
};

// One block of a text flow: a paragraph-sized piece of its text.
struct BlockRecord {
  int32_t start;           // first text position; -1 an empty block
  int32_t length;
  uint8_t loaded;          // 1 once composed
  uint8_t mark;            // 3: must be recomposed or redrawn
  int32_t first_line_pos;  // start positions of the block's first and last composed lines
  int32_t last_line_pos;
  int32_t saved_first_line_pos;
  int32_t saved_last_line_pos;
  uint8_t joined;          // 1: continues into its neighbour
  uint16_t flags;          // bit 1 ends a page group, bit 2 starts one
  // The composed line numbers (valid while loaded) and those saved before
  // a refit (INT32_MIN none); level 1 (or 0, unset) a paragraph on its own,
  // 2 and more inside a group that stays composed whole; keep 1: never
  // given up at the edges.
  int32_t first_line = 0;
  int32_t last_line = 0;
  int32_t saved_first_line = INT32_MIN;
  int32_t saved_last_line = INT32_MIN;
  int32_t level = 1;
  uint8_t keep = 0;
};
inline constexpr uint8_t kBlockTouched = 3;

// A region of a fixed-layout table and the table itself.
struct ZkLayoutRegion {
  int16_t state;  // 1 composed, above 1 pending, 3 marked
  int32_t first_pos;
  int32_t last_pos;
};
struct ZkLayoutTable {
  ZkPtrArray regions;  // ZkLayoutRegion
};

struct CompositionState;

// What a flow's markup sets as its defaults and line-breaking settings.
struct FlowTextDefaults {
  // Bit 2 direction given, bits 3-4 direction code, bit 6 default font
  // applied, bit 7 default attribute applied, bit 8 ruby flag given, bit 9
  // the defaults are fixed.
  uint32_t flags;
  uint32_t writing_mode;  // bits 2-3: 1 switchable, 3 fixed
  int32_t horizontal;     // 1 horizontal, 0 vertical
  uint8_t vertical_centre;
  uint16_t* font_name;    // pool copy, or null
  uint8_t colour[3];
  uint8_t colour_set;
  uint32_t ruby_display;  // 0x200 shown
  uint32_t ruby_mode;     // 0x400 switchable, 0xC00 fixed
  int32_t ruby_on;
};

// A text flow's own style. present: 0x01 font name, 0x02 text colour,
// 0x04 background colour, 0x08 mode byte, 0x10 writing mode (flags bit 9
// vertical), 0x20 spacing value, 0x40 setting word.
struct FlowOwnStyle {
  uint32_t present;
  uint32_t flags;
  const uint16_t* font_name;
  uint8_t colour[3];
  uint8_t background[3];
  uint8_t spacing;
  uint8_t size_mode;  // 1: size is the flow's font size
  uint16_t size;
  uint16_t setting_word;
  uint8_t mode_byte;  // bit 7 the switch; the low five bits must be 0
  const uint16_t* const* font_names;  // the style's font list, font_count long
  uint16_t font_count;
};

// One text flow of a section.
struct ZkFlowRecord {
  ZkContentHeader header;
  uint16_t block_count;
  uint16_t flow_kind;  // 786 / 792: blocks load on demand; 785 / 786 / 792: block ends too
  uint16_t flow_word;
  void* region_ptr;
  uint32_t region_word;
  BlockRecord** blocks;  // block_count entries, block k at k - 1
  int32_t* block_ends;   // position after block k at k - 1; 0 = not yet known
  CompositionState* comp_state;
  ZkLayoutTable* layout;
  int16_t refcount;
  ZkStringTriple strings;      // 8-bit copies of the book's rule additions
  ZkStringTriple16 strings16;  // the book's rule additions (RuleAdditions)
  RuleSetRecord rules;         // the built-in line-break sets
  uint8_t byte_a;
  uint16_t align_mode;  // 2: end alignment of a page
  uint8_t flag_word;    // bit 0 cleared when the composition is dropped
  uint32_t word_one;
  uint8_t* bytes;
  uint32_t bytes_length;
  uint8_t byte_b;
  void* pointer_a;
  uint32_t word_a;
  uint16_t* title;
  ResourceRef* image_ref;
  void* region_table;
  void* layer_set;
  void* float_set;
  uint32_t pair[2];
  uint64_t wide_word;  // 0x1FFFFFFFF
  uint32_t word_b;     // 1
  uint32_t word_c;
  uint16_t short_a;
  void* object_place;  // ObjectPlacement: the flow is laid out in region boxes
  uint16_t composed_state;  // 3 once entered, 2 once shown from its start or recomposed
  uint8_t settings[2112];
  uint32_t user_flag;
  uint64_t wide_b;
  ZkListCell pending;  // cells to release with the flow
  uint32_t pending_count;
  // The metrics of the flow's base style, and its colour triple while it
  // is composed.
  int32_t base_metrics[2];
  uint32_t colours[3];
  int16_t page_limit;  // the composed flow's page limit, 0: none
  uint8_t second_flag;  // handed to a page object that starts on the flow
  FlowTextDefaults text_defaults;
  // Placement words: non-zero no_margins lays the flow over the whole view;
  // the flow's copy of the column word (written back with the settings').
  int32_t no_margins;
  uint16_t column_word;
  // Page drawing: 7 when the background must be painted (bit 0x01 text
  // regions get theirs, bit 0x04 a region object of the page is animated),
  // and the flow's own background colour.
  uint8_t background_state;
  uint8_t background_rgb[3];
  uint8_t has_background_rgb;
  // Stepping between entries: low four bits 1 or 3 step forward into the
  // next entry, 1 or 2 backward (set by the flow's header reader).
  uint8_t step_flags;

  // The flow's background music from its markup (first one only): a pool
  // copy of the source name, its kind (1 mp3, 2 3gpp2, 4 mp4, 0 other) and
  // the loop flag; freed with the flow.
  char* music_source;
  uint8_t music_kind;
  uint8_t music_loop;

  // The flow's own style as the book gives it (borrowed from the book's
  // style records, not freed with the flow); empty when present, size_mode
  // and font_count are 0.
  FlowOwnStyle own_style;
  // Image-object flows: the pages and paragraph images the flow holds.
  uint16_t img_page_count;
  uint16_t img_para_count;
  // Binary books: the page object's flow the record's blocks are read from;
  // it is also the body and goes with it.
  struct ObjFlow* book_flow;
  // Image-object flows of binary books: the PG value of the flow's page,
  // which names the frame images of its pages.
  uint32_t img_page_id;
  // The flow's option record, which the view capabilities read (null none;
  // no reader of this system makes one yet).
  struct FlowOptionRecord* options;
};

// A flow's options: a count, two option bytes and a flag byte (0x01, 0x02,
// 0x04 each take a page-turn capability away).
struct FlowOptionRecord {
  uint16_t count;
  uint8_t first;
  uint8_t second;
  uint8_t flags;
};

struct ContentNode;
// The shape of a frame's display area: kind 12 an outline polygon, the
// points x/y pairs (null: the area has no outline of its own).
struct AreaShape {
  int32_t kind;
  int32_t selected;
  uint16_t point_count;
  int16_t* points;
};

// One display area of a frame: its identity, its shape and the action
// list run when the area is activated.
struct FrameArea {
  int32_t id;
  AreaShape shape;
  void* actions;
};

// The frame an object run is shown in: its display areas (FrameArea).
struct RunFrame {
  ZkPtrArray areas;
};

// The page view of a section item: the runs onto which the reader is
// stepped, and where they came from.
struct ZkSelection {
  ZkPtrArray runs;     // display list, scan order; each run carries the on-page mark
  AreaShape* area;     // the display area shown, or null; unselected on reset
  int32_t first_line;  // INT_MAX: none
  int32_t last_line;
  int16_t origin_x;    // first run's inline position plus offset; -1 none
  int16_t origin_y;
  int16_t area_x;      // smallest x and y of the area's points
  int16_t area_y;
  uint32_t pending;    // pending paging mode 0..9
  void* frame;         // the start run's frame
  ContentNode* start;  // the run the page was composed from
  void* object;        // a current object record (first byte 3), or null
  void* object_area;
};
using PageView = ZkSelection;

int eng_selection_init(ZkEngineContext* ctx, ZkSelection* selection);
// Clears every highlight of the selection's nodes and its positions.
int eng_selection_reset(ZkEngineContext* ctx, ZkSelection* selection);
// Highlights the nodes of an array (when the document marks selections)
// and keeps a copy of it.
int eng_selection_apply(ZkEngineContext* ctx, ZkSelection* selection, const ZkPtrArray* nodes);

ZkListCell* eng_cell_alloc(ZkEngineContext* ctx);
int eng_cell_init(ZkListCell* cell);
int eng_cell_push(ZkEngineContext* ctx, ZkListCell* head, void* payload);
int eng_cell_pop(ZkEngineContext* ctx, ZkListCell* head, void** out);
int eng_cell_free_chain(ZkEngineContext* ctx, ZkListCell* first);

ZkParaCacheEntry* eng_para_entry_alloc(ZkEngineContext* ctx);
int eng_para_entry_init(ZkParaCacheEntry* entry);
int eng_para_entry_free(ZkEngineContext* ctx, ZkParaCacheEntry* entry);
ZkImageSlotTable* eng_slots_alloc(ZkEngineContext* ctx);
int eng_slots_init(ZkImageSlotTable* table);
// Releases the handle of one slot and clears it; -255 for a slot outside
// the table.
int eng_slots_drop(ZkEngineContext* ctx, ZkImageSlotTable* table, uint32_t slot);
int eng_slots_free(ZkEngineContext* ctx, ZkImageSlotTable* table);
// Releases a handle: the tiled image is freed or the resource released
// through the current document's list; the handle is marked and freed,
// also while the abort poll says stop.
int eng_image_release(ZkEngineContext* ctx, ZkImageHandle* handle);

int eng_range_init(ZkTextRange* range);
// The range of a list with the smallest start position (ties: the later
// one); null for an empty list.
ZkTextRange* eng_range_list_min(const ZkPtrArray* ranges);
int eng_range_init_ex(ZkTextRangeEx* range);
ZkFlowCursor* eng_cursor_alloc(ZkEngineContext* ctx);
int eng_cursor_init(ZkFlowCursor* cursor);
int eng_cursor_free(ZkEngineContext* ctx, ZkFlowCursor* cursor);
int eng_byte_reader_init(ZkByteReader* reader, const uint8_t* data, uint16_t tag, uint32_t length,
                         uint8_t mode, int32_t pos, int32_t limit, uint8_t sub);

// An inline or floating object: image, media or embedded block.
struct ZkObjectRecord {
  ZkContentHeader header;
  uint16_t word_a;
  uint16_t word_b;
  void* page_object;
  uint32_t word_c;
  char* name;  // owned pool block
  uint16_t word_d;
  uint16_t word_e;
  char* alt_text;  // owned
  ResourceRef* resource;
  uint32_t word_f;
  uint8_t byte_a;
  void* second_page_object;
  uint32_t word_g;
  uint8_t* data;  // owned
  uint16_t word_h;
  uint16_t word_i;
  char* mime;  // owned
  void* buffer_a;  // owned pool blocks
  void* buffer_b;
  uint32_t word_j;
  void* pointer_a;
  uint32_t word_k;
  void* extra_a;  // owned
  void* extra_b;
  void** files;  // file_count file records, closed with the object
  uint8_t file_count;
  int16_t refcount;
  uint16_t para_count;  // paragraphs of its page-object record
};

// A shared reference to one entry of a flow or object; the document keeps
// them in one list ordered by owner, then index.
struct ZkEntryRef {
  uint32_t owner_id;
  uint16_t index;
  int16_t refcount;
  void* resolved;
};

ZkFlowRecord* eng_flow_alloc(ZkEngineContext* ctx);
int eng_flow_init(ZkFlowRecord* flow);
int eng_flow_reset(ZkFlowRecord* flow);
// Drops everything the flow owns and applies the defaults again.
int eng_flow_release(ZkEngineContext* ctx, ZkFlowRecord* flow);
int eng_flow_unref(ZkEngineContext* ctx, ZkFlowRecord* flow);
// Hands the title, strings and alignment back to the source item and frees
// the rest.
int eng_flow_clear(ZkEngineContext* ctx, ZkFlowRecord* flow);
int eng_flow_free(ZkEngineContext* ctx, ZkFlowRecord* flow);
int eng_flow_set_title(ZkEngineContext* ctx, ZkFlowRecord* flow, const uint16_t* title);
// A text flow not yet composed (or marked for refresh) takes copies of the
// document's default strings; a failure stores -255 in last_error.
int eng_flow_default_strings(ZkEngineContext* ctx, ZkFlowRecord* flow, int refresh);

ZkObjectRecord* eng_object_alloc(ZkEngineContext* ctx);
int eng_object_init(ZkObjectRecord* object);
int eng_object_release(ZkEngineContext* ctx, ZkObjectRecord* object);
int eng_object_free(ZkEngineContext* ctx, ZkObjectRecord* object);
int eng_object_unref(ZkEngineContext* ctx, ZkObjectRecord* object);

// The shared reference of (owner, index), created and read when absent.
ZkEntryRef* eng_entry_ref_get(ZkEngineContext* ctx, ZkContentHeader* owner, uint16_t index);
int eng_entry_ref_exists(ZkEngineContext* ctx, ZkContentHeader* owner, uint16_t index, uint32_t* out);
// Frees the references of an owner's entries 0..count - 1.
int eng_entry_refs_release_all(ZkEngineContext* ctx, ZkContentHeader* owner, uint16_t count);
// One reference less for each of a list; those at 0 are freed.
int eng_entry_refs_unref_list(ZkEngineContext* ctx, ZkPtrArray* refs);
// Every entry reference of a document with what it resolved to, at its
// teardown (no abort poll: nothing may stay behind).
int eng_entry_refs_free_all(ZkEngineContext* ctx, DocumentRecord* document);

// ------------------------------------------------ flow blocks and lines

// The block entry k (1..block_count), loaded on demand for flow kinds 786
// and 792; null otherwise, for a failed load or a non-text record.
BlockRecord* eng_flow_block_at(ZkEngineContext* ctx, ZkFlowRecord* flow, uint16_t index);
// out = 0 when the position lies in block k (its start included, its end
// not), -1 before it, 1 after it; -255 when the block cannot be had.
int eng_flow_compare_position(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t position, uint16_t index,
                              int32_t* out);
// The block in [first, end - 1] that holds the position, by bisection; -1.
int32_t eng_flow_find_block(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t position, uint16_t first,
                            uint16_t end);
// The block of a position; when none and the document allows it, block 1
// with the position moved to its start.
int eng_flow_block_of_position(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t* position, int32_t* out_index);
int eng_flow_mark_blocks(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t a, int32_t b);
int eng_layout_mark_regions(ZkLayoutTable* layout, int32_t a, int32_t b);
int eng_layout_drop_regions(ZkEngineContext* ctx, ZkLayoutTable* layout);
int eng_flow_blocks_reinit(ZkEngineContext* ctx, ZkFlowRecord* flow);
int eng_flow_last_line_pos(const ZkFlowRecord* flow, int32_t* out);
int eng_flow_first_line_pos(const ZkFlowRecord* flow, int32_t* out);
int eng_flow_position_composed(const ZkFlowRecord* flow, int32_t position, uint32_t* out);
LineRecord* eng_flow_line_at_position(const ZkFlowRecord* flow, int32_t position);
int eng_flow_lines_have_flag(const ZkFlowRecord* flow, int32_t a, int32_t b, uint8_t mask, uint32_t* out);

// A node of a flow's anchor tree, ordered by anchor id.
struct AnchorNode {
  int32_t id;
  int32_t position;
  int32_t value;  // inline anchors only
  uint8_t colour[3];
  uint8_t has_colour;
  uint8_t display_state = 0;  // set by toggles: 2 while their shared state is on, else 1; 0 untouched
};
// Reads a part's page-object record when its document loads parts lazily
// and the part has no data yet; else 0.
int eng_part_ensure_header(ZkEngineContext* ctx, ZkContentHeader* part);
// The writing-direction flags (0x04: a direction of its own) and value
// (bit 0 set: vertical) of the document style (the direction the book fixes)
// and of a text flow (the direction its markup defaults give); 0, or -255
// when the style or the text flow is missing.
int eng_doc_style_direction(ZkEngineContext* ctx, DocumentRecord* document, uint8_t* flags, uint8_t* value);
int eng_flow_style_direction(ZkEngineContext* ctx, ZkContentHeader* flow, uint8_t* flags, uint8_t* value);
int eng_flow_line_ends_at(ZkEngineContext* ctx, const ZkFlowRecord* flow, int32_t a, int32_t b, int32_t offset);
int eng_flow_line_full_at(ZkEngineContext* ctx, const ZkFlowRecord* flow, int32_t a, int32_t b, int32_t offset);
// Page of composed lines: its current line and last position.
struct ZkLinePage {
  uint32_t current;  // index of the page's current line
  int32_t last_pos;
};
int eng_lines_drop_trailing_empty(ZkEngineContext* ctx, ZkPtrArray* lines, ZkLinePage* page);
// Aligns a composed page in the block direction (end or centre); out the
// offset given to the first line.
int eng_flow_align_page(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t* out_offset);
int eng_record_set_body_name(ZkEngineContext* ctx, ZkContentHeader* record, const char* name, uint32_t limit);
// Finds the blocks of the cursor's position and target: block_index holds
// the first in its low half, the target's in its high half.
int eng_cursor_locate(ZkEngineContext* ctx, ZkFlowCursor* cursor, ZkFlowRecord* flow);
// Queries over a cursor's entries (ObjCursorEntry): the index of the entry
// whose part is the pointer (-1 none), the part of entry i (null outside),
// the first entry whose part holds (a, b) or is empty: its part / its data.
int32_t eng_cursor_find_entry(const ZkFlowCursor* cursor, const void* part);
void* eng_cursor_entry_at(const ZkFlowCursor* cursor, uint32_t index);
void* eng_cursor_first_hit(ZkEngineContext* ctx, const ZkFlowCursor* cursor, int32_t a, int32_t b);
void* eng_cursor_first_hit_data(ZkEngineContext* ctx, const ZkFlowCursor* cursor, int32_t a, int32_t b);
// 1 when an object node (kinds 4 and 10) has a child with an entry that
// links an object; else 0.
struct ContentNode;
int eng_node_has_child_objects(const ContentNode* node);

// The shared attribute record of a style. Two records are equal when the
// fields from flags to back_colour are; the metrics are not compared.
inline constexpr uint32_t kFontNameUnits = 1024;  // 1023 units and the terminator
struct FontRecord {
  uint16_t flags;
  uint16_t size_class;  // 0..255, the font size step
  uint16_t name[kFontNameUnits];  // the resolved font name, 0-terminated
  uint8_t name_kind;    // 2 once resolved by the host
  uint32_t attr_word_1;
  int16_t spacing;
  uint32_t weight_word;  // 400
  uint32_t attr_word_2;
  uint32_t attr_word_3;
  uint8_t text_colour[3];
  uint8_t back_colour[3];
  int16_t metrics[4];   // derived from size_class
  int32_t refcount;
  // Character drawing: the face byte passed to the host, and 1 when the
  // style paints a background box behind its characters.
  uint8_t face_index;
  uint8_t background_box;
};

// Font records on the context pool: made (null and -17 in last_error),
// set to the defaults (the size class of the current document, 9 without
// one), copied whole from another record (metrics derived again), and one
// reference dropped (freed at 0, out_freed 1; -255 for a count already 0).
FontRecord* eng_font_alloc(ZkEngineContext* ctx);
int eng_font_desc_init(ZkEngineContext* ctx, FontRecord* font);
// Gives a base style's font record the page's text and background
// colours of the document settings (those the reader chose, or the book's).
void eng_font_take_page_colours(const DocumentRecord* document, FontRecord* font);
int eng_font_desc_copy(FontRecord* destination, const FontRecord* source);
int eng_font_unref(ZkEngineContext* ctx, FontRecord* font, uint32_t* out_freed);

// The document's base character size and its direction flags.
struct ZkBaseSize {
  int32_t size;
  uint8_t direction_flags;  // bit 0 clear: one more unit of spacing
};

// Gap in size units for a spacing mode, from the base size: 1, 2, 4, then
// size-dependent; 0 for other modes. -255 without viewer, document or base
// size; -1 when the clamp fails.
int32_t eng_gap_for_mode(ZkEngineContext* ctx, int32_t mode);
// The built-in line spacing of a mode: before + after is the gap, total is
// before + the half reference height. -255 or -1 as above.
int32_t eng_line_spacing_total(ZkEngineContext* ctx, int32_t mode);
int32_t eng_line_spacing_before(ZkEngineContext* ctx, int32_t mode);
int32_t eng_line_spacing_after(ZkEngineContext* ctx, int32_t mode);
// Resolves a markup font name through the host and stores the result in the
// record (name kind 2); the host's result, -255 for bad arguments, -17.
int eng_font_by_name(ZkEngineContext* ctx, FontRecord* font, const uint8_t* name, uint32_t length, int flag,
                     uint8_t encoding);

// Finds the first node of a list whose data the comparison answers 0 for;
// the context's list status word is cleared first, an abort stops the walk
// (-253 in the viewer and the status word), and a comparison that sets the
// status word ends it with null.
using ZkListCompare = int (*)(ZkEngineContext* ctx, const void* key, const void* data);
ZkListNode* eng_list_find(ZkEngineContext* ctx, ZkList* list, const void* key, ZkListCompare compare);

// The document's layout flags: 16 when the profile's mode word is set, else
// the settings' layout byte; 1 without settings or document.
uint32_t eng_layout_flags(ZkEngineContext* ctx, const DocumentStyle* settings);

// Coordinate conversions by the current document's writing mode (0..9;
// 6 and 7 have no device mapping) over the current item's view. Logical
// points pack the inline coordinate low and the block coordinate high;
// arithmetic is 32-bit and results are saturated to 16 bits.
int eng_point_to_device(ZkEngineContext* ctx, uint32_t logical, ZkPoint16* out);
int eng_device_to_logical_point(ZkEngineContext* ctx, uint32_t device, uint32_t* out);
// The device rectangle of a logical one (origin packed, inline and block
// extents): its top-left and, when wanted, bottom-right corners.
int eng_rect_to_device(ZkEngineContext* ctx, uint32_t origin, int32_t width, int32_t height, ZkPoint16* out_top_left,
                       ZkPoint16* out_bottom_right);
// Device end points of a line along the inline axis.
int eng_logical_line_to_device(ZkEngineContext* ctx, uint32_t point, int32_t length, int32_t height,
                               ZkPoint16* out_start, ZkPoint16* out_end);
// Packed sizes (width low, height high), exchanged for modes 0, 3, 5, 8;
// -255 for a mode above 9 (and for 6 and 7 going to the device).
int eng_size_to_device(uint32_t mode, uint32_t size, uint32_t* out);
int eng_size_to_logical(uint32_t mode, uint32_t size, uint32_t* out);
int16_t eng_saturate16(int64_t value);

// Usable character size of a stored size: 1 for 0, the size up to 255,
// 255 above; -255 for a negative size or without viewer and document.
int eng_size_clamp(ZkEngineContext* ctx, int32_t size, int32_t ignored, int32_t* out_a, int32_t* out_b);
int32_t eng_one();

// ------------------------------------------------ decode queue helpers

// Two pool copies and their sizes.
struct ZkBlobPair {
  uint16_t first_size;
  uint16_t second_size;
  uint8_t* first;
  uint8_t* second;
};

ZkBlobPair* eng_blob_pair_new(ZkEngineContext* ctx);
int eng_blob_pair_init(ZkBlobPair* pair);
int eng_blob_pair_free(ZkEngineContext* ctx, ZkBlobPair* pair);
// Frees the context's pending entries (blob pairs in the globals'
// file_cache list) from the front; the last failure, else 0.
int eng_pending_flush(ZkEngineContext* ctx);
int eng_blob_pair_set_first(ZkEngineContext* ctx, ZkBlobPair* pair, const uint8_t* bytes, uint32_t size);
int eng_blob_pair_set_second(ZkEngineContext* ctx, ZkBlobPair* pair, const uint8_t* bytes, uint32_t size);

struct ResourceRef;
struct SectionItem;

// Called once the last job of a queue has finished.
using DecodeDrainedFn = int (*)(ZkEngineContext* ctx, void* argument);

// The image resources of a section whose pixels are wanted, in order of
// request; embedded in the section item.
struct DecodeQueue {
  ZkListNode* cursor;  // where the next search for work begins (null: the head)
  ZkList entries;      // ResourceRef
  DecodeDrainedFn on_drained;
  void* on_drained_arg;
  uint8_t releasing;   // 1 while the whole queue is being released
  int32_t saved_tag;   // the document's queue_tag when an entry was queued
};

// Bytes that must be free in the pool before a job starts or its pixels
// are taken.
inline constexpr uint32_t kDecodeReserve = 256000;

// The document of the current viewer and its current section item, or null.
DocumentRecord* eng_current_document(ZkEngineContext* ctx);
SectionItem* eng_current_item(ZkEngineContext* ctx);

int eng_decode_queue_init(DecodeQueue* queue);
// Redraws the current section once its images are in (the argument is
// unused); 0 or the redraw's failure.
int eng_decode_redraw_default(ZkEngineContext* ctx, void* argument);
int eng_decode_queue_reset(ZkEngineContext* ctx, DecodeQueue* queue);
// Cancels every job, unloads every entry and empties the queue.
int eng_decode_queue_release(ZkEngineContext* ctx, DecodeQueue* queue);
int eng_decode_cancel(ZkEngineContext* ctx, ResourceRef* resource);
int eng_decode_queue_remove(ZkEngineContext* ctx, DecodeQueue* queue, ResourceRef* resource);
int eng_decode_queue_lookup(ZkEngineContext* ctx, DecodeQueue* queue, ResourceRef* resource,
                            ResourceRef** out);
int eng_decode_queue_add(ZkEngineContext* ctx, DecodeQueue* queue, ResourceRef* resource);
// Hands the next waiting entry to the host decoder; one job per document
// is in flight at a time.
int eng_decode_queue_pump(ZkEngineContext* ctx, DecodeQueue* queue);
// The resource's pixel buffer, its decode started when needed; null while
// none can be given or on failure.
BlendBuffer* eng_image_request(ZkEngineContext* ctx, ResourceRef* resource, uint16_t width,
                               uint16_t height);
// The same with the encoded bytes at hand (copied).
BlendBuffer* eng_image_request_with_data(ZkEngineContext* ctx, ResourceRef* resource, uint16_t width,
                                         uint16_t height, const uint8_t* data, uint32_t size);
// A finished host job. Runs on the engine's thread, in the completion loop
// the binding runs after each command; ctx may be null (the session's
// instance gives it).
int eng_decode_complete(ZkEngineContext* ctx, ResourceRef* resource, int32_t result, uint32_t session);
int eng_decode_complete_entry(void* resource, int32_t result, uint32_t session);
// Callbacks that hand a record, with the current viewer, to the command
// layer (the second with the record's own 32-bit argument).
int eng_cb_forward_viewer(ZkEngineContext* ctx, void* record);
int eng_cb_forward_viewer_style(ZkEngineContext* ctx, void* record);
// Page-object chain callback: gives the layers of the current item's entry
// the colour of the sub-entry after the item's (or the next entry's first);
// nothing at the last one. -255 when the entry is not found.
int eng_cb_next_entry_color(ZkEngineContext* ctx, DocumentRecord* document, void* other);
// The status check of an input for the current instance's viewer, with the
// viewer's stored status folded in; -254 for a viewer that is not a view.
int eng_decode_progress_result(void* in, int32_t* out);
// Hands the current item's pending page object to the page layer's release.
int eng_item_pending_flush(ZkEngineContext* ctx, DocumentRecord* document);

// Makes sure the context pool has at least bytes free, evicting cached
// resources of the current document (at most four rounds); out = 1 when it
// has. 0, -252 for a null out, -255 without viewer or document, or the
// eviction's failure.
int eng_pool_reserve(ZkEngineContext* ctx, int32_t level, uint32_t bytes, uint32_t* out);

// Readies encoded JPEG bytes for the host decoder: walks the marker
// segments (each bounded by the data) to the frame header; baseline,
// extended and progressive frames are accepted, and a single-component
// baseline frame gets 1 x 1 sampling. 0, or -249 for data that cannot be
// decoded.
int eng_jpeg_prepare(uint8_t* data, uint32_t size);

// ------------------------------------------------ image placement arithmetic

// A requested image size scaled by the display per-mille (0 and 1000 leave
// it); computed in 64 bits and kept in 16.
int16_t eng_scale_permille(int16_t size, int32_t permille);
// Image handles: create (kind 5 a tiled image, else a resource), size,
// load, cache level, loaded test, detach, the pixel at a point.
int eng_image_create(ZkEngineContext* ctx, ZkFlowRecord* flow, const char* name, uint8_t kind, int16_t* size,
                     int options, ZkImageHandle** out);
int eng_image_size(ZkEngineContext* ctx, const ZkImageHandle* handle, uint32_t* out_bytes, int32_t* out_width,
                   int32_t* out_height);
int eng_image_load(ZkEngineContext* ctx, ZkImageHandle* handle, DocumentRecord* document, const ZkRect16* rect,
                   int32_t level);
int eng_image_set_level(ZkEngineContext* ctx, ZkImageHandle* handle, DocumentRecord* document,
                        const ZkRect16* rect, int32_t level);
int eng_image_is_loaded(ZkEngineContext* ctx, ZkImageHandle* handle, DocumentRecord* document,
                        const ZkRect16* rect, uint32_t* out);
int eng_image_detach(ZkEngineContext* ctx, ZkImageHandle* handle);
struct ObjTransition;
// Places the layer a transition selects for an object entry that has
// layers: flags 1|4 the first layer, 2|8 the second, each with the first
// image raised to cache level 3; with flag 16 the object's own image from
// the paragraph cache is placed instead of the layer.
int eng_item_apply_transition(ZkEngineContext* ctx, uint32_t flags, ZkEntryRef* entry,
                              const ObjTransition* transition);
// The 16-bit value at (x, y), or colour outside the picture.
int eng_image_pixel_at(ZkEngineContext* ctx, ZkImageHandle* handle, uint16_t colour, int32_t x, int32_t y,
                       uint16_t* out);
// The handle of a slot, filled on demand from the owner's page-object
// record when empty (load flag set); null when there is none.
ZkImageHandle* eng_image_slot_get(ZkEngineContext* ctx, ZkParaCacheEntry* owner, uint32_t slot, int load);
// The paragraph of an object at which the running sum of spans reaches
// count + 1 (wide when its span is 2); count itself for -1 or no spans.
int eng_para_index_of_span(ZkEngineContext* ctx, DocumentRecord* document, ZkObjectRecord* object, int32_t count,
                           int32_t* out_index, uint32_t* out_wide);
// The current item's page size for the document's writing mode.
int eng_item_page_size(ZkEngineContext* ctx, SectionItem* item, int16_t* out_width, int16_t* out_height);

// ------------------------------------------------ document style

// The document's style as the settings of a view change it. Fields keep
// what their setter stored; the layers that compose read them.
struct DocumentStyle {
  int16_t direction;    // bit 0: the writing direction
  uint8_t progression;  // 1, or 16
  uint16_t level_a;     // 0..4
  uint16_t level_b;     // 0..4
  uint16_t level_c;     // 0..5
  uint8_t colour_1[3];
  uint8_t colour_2[3];
  uint8_t colour_3[3];
  uint8_t colour_3_derived[3];
  uint16_t* face_name;  // pool copy, or null
  uint16_t size_code;   // below 256
  int32_t layout_mode;
  int32_t spacing[2];     // two copies
  int32_t companions[2];  // follow the spacing when it changes
  uint8_t value_d;
  int32_t switch_e;
  int32_t switch_f;
  int16_t value_g;
  uint8_t alignment;  // 0..3
  uint8_t switch_h;   // 0 or 1
  int32_t value_i;
  int16_t limit[2];     // two copies; negative: the style keeps no limit
  int32_t switch_j[2];  // two copies
  int32_t value_k;
  uint8_t layout_byte;  // the document's layout flags without a profile mode
  int32_t effect_switch[2];  // the two timed effects of image-object pages: 1 on
  // What the host asked for, and what the book fixes itself.
  uint32_t host_set;    // 0x04 orientation, 0x10 level A, 0x20 level C, 0x40 level B, 0x80 value D,
                        // 0x200 switch H, 0x400 scale
  uint32_t book_fixed;  // 0x04 orientation, 0x10 level A, 0x20 level C, 0x40 level B, 0x400 scale
  uint8_t book_settings;  // bit 0 the book fixes the face, bit 7 the size
  int16_t host_direction;
  uint8_t host_progression;
  uint16_t host_level_a;
  uint16_t host_level_b;
  uint16_t host_level_c;
  uint8_t host_colour_1[3];
  uint8_t host_colour_2[3];
  uint16_t* host_face;  // pool copy, or null
  uint16_t host_size_code;
  uint8_t host_value_d;
  uint8_t host_switch_h;
  int16_t book_direction;
  uint8_t book_progression;  // 1: scaled
  uint16_t book_level_a;
  uint16_t book_level_b;
  uint16_t book_level_c;
  uint8_t book_colour_1[3];
  uint8_t book_colour_2[3];
  uint8_t book_has_colour_1;
  uint8_t book_has_colour_2;
  uint16_t* book_face;  // pool copy, or null
  uint16_t book_size_code;
  // Bracket ruby of plain-text books: 0 none, 1 parentheses, 2 double angle
  // brackets; ruby_notation_off suspends it (while a line is measured).
  uint8_t ruby_notation;
  uint8_t ruby_notation_off;
  // Page drawing: the default link colour as an index of the colour-name
  // table (4 blue; past the table reads blue too).
  uint16_t link_colour_index;
  // Image placement: the zoom of image-object flows in per mille (0 or
  // 1000: none).
  int32_t zoom_per_mille;
  // View pages: bit 0 frames take part, bit 1 stand-alone pictures count.
  uint8_t object_paging;  // 3

  // Flow activation: which host values were given (0x01 face, 0x02 text
  // colour, 0x04 background colour), the book's values that have no
  // effective field of their own, and what the activation resolves: the
  // setting word, the amount, the switch, the composing scale (per mille)
  // and the style block's font kind (2 once a flow set it). The view scale
  // is zoom_per_mille.
  uint8_t host_given;
  uint8_t book_switch_h;
  uint16_t setting_word;
  uint16_t book_setting_word;
  uint32_t amount;
  uint32_t book_amount;
  uint8_t mode_switch;
  uint8_t book_mode_switch;
  int32_t compose_scale;
  int32_t book_view_scale;
  uint8_t font_kind;
  // Line-break rules the host gives: 128 rules on, 64 off, else unchanged;
  // the start- and end-forbidden characters (multi-byte in rule_encoding,
  // null none) and the hanging switch (0 unchanged, 1 allowed, 2 not).
  uint8_t rule_mode;
  const char* rule_start;
  const char* rule_end;
  uint8_t rule_encoding;
  uint8_t rule_hanging;
  // Page margins (top, bottom, left, right) and 1 when text flows with
  // object placement take half of them.
  int16_t page_margins[4];
  uint8_t half_margins;
  // Zoom of image-object pages: the highest level a page may take (levels
  // below it) and the level chosen; level n draws the page n + 1 times.
  uint8_t zoom_max_level;  // 4
  uint8_t zoom_level;
};

// The document's settings record on the context pool: made (null and -17),
// set to its defaults, freed with the names it owns.
DocumentStyle* eng_settings_alloc(ZkEngineContext* ctx);
int eng_settings_init(ZkEngineContext* ctx, DocumentStyle* settings);
int eng_settings_free(ZkEngineContext* ctx, DocumentStyle* settings);

// The setters of the style: each keeps the host's value and makes the
// effective value the book's where the book fixes that setting. 0, or -255
// for a refused value or a missing style (nothing changed then); the colour
// setters give -252 for a missing argument, the face setter -17 when its
// copy cannot be made.
int32_t eng_style_set_direction(ZkEngineContext* ctx, DocumentStyle* style, int32_t direction_bit);
int32_t eng_style_set_progression(ZkEngineContext* ctx, DocumentStyle* style, int32_t value);
int32_t eng_style_set_level_a(ZkEngineContext* ctx, DocumentStyle* style, uint16_t level);
int32_t eng_style_set_level_b(ZkEngineContext* ctx, DocumentStyle* style, uint16_t level);
int32_t eng_style_set_level_c(ZkEngineContext* ctx, DocumentStyle* style, uint16_t level);
int32_t eng_style_set_colour_1(ZkEngineContext* ctx, DocumentStyle* style, const uint8_t* rgb);
int32_t eng_style_set_colour_2(ZkEngineContext* ctx, DocumentStyle* style, const uint8_t* rgb);
int32_t eng_style_set_face(ZkEngineContext* ctx, DocumentStyle* style, const uint16_t* face);
int32_t eng_style_set_size(ZkEngineContext* ctx, DocumentStyle* style, uint16_t size_code);
int32_t eng_style_set_value_d(ZkEngineContext* ctx, DocumentStyle* style, uint8_t value);
int32_t eng_style_set_switch_h(ZkEngineContext* ctx, DocumentStyle* style, uint8_t value);
int32_t eng_style_set_value_k(ZkEngineContext* ctx, DocumentStyle* style, int32_t value);
// The companion colour of r + g * 256 + b * 65536 by the engine's
// luminance rule; 0, or -255 for a null out.
int32_t eng_colour_derive(uint32_t rgb, uint8_t* out);

// ------------------------------------------------ synthetic elements

// An element record made outside the parser (the plain-text composer's
// ruby and line breaks): name and attributes are the caller's.
struct ZkElement {
  ZkElement* parent;
  const char* name;
  const char* const* attributes;
  void* user_data;
};
ZkElement* eng_element_new(ZkEngineContext* ctx, ZkElement* parent);
int eng_element_set_name(ZkElement* element, const char* name);
int eng_element_set_attrs(ZkElement* element, const char* const* attributes);
int eng_element_set_user_data(ZkElement* element, void* data);
int eng_element_free(ZkEngineContext* ctx, ZkElement* element);
// ------------------------------------------------ tile iteration

struct TiledImage;
// Called for every tile meeting a rectangle: the tile's column and row, its
// scaled rectangle and the part of it inside the rectangle; non-zero stops.
using ZkTileOperation = int (*)(ZkEngineContext* ctx, TiledImage* image, uint32_t column, uint32_t row,
                                const ZkRect16* tile, const ZkRect16* hit, void* data);
// Builds the image's tile grid, then visits the tiles meeting the rectangle
// row by row; the first non-zero result is returned. The abort check is
// polled per tile (-253 in the viewer's status word, -255).
int eng_tiles_for_each(ZkEngineContext* ctx, DocumentRecord* document, TiledImage* image, const ZkRect16* rect,
                       ZkTileOperation operation, void* data);

// ------------------------------------------------ page fills
// The record every host drawing call carries: the document's drawing
// handle (its user_value) and flag 1.
struct ZkDrawTarget {
  void* handle;
  int32_t flag;
};
int eng_draw_target(ZkEngineContext* ctx, ZkDrawTarget* out);
// Cuts a logical rectangle to a clip rectangle; 0 when nothing is left.
int eng_rect_clip(const ZkRect16* clip, ZkRect16* rect);
// Fills a logical rectangle of the current item: turned into a device
// rectangle by the writing mode and offset by the page origin. Nothing for
// an empty rectangle; -255 without document, item or handle, or when the
// host fails.
int eng_fill_device_rect(ZkEngineContext* ctx, const ZkRect16* logical, uint16_t colour);
// Fills a device rectangle of the page (page origin added).
int eng_fill_rect565(ZkEngineContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour);
// A slanted (italic) logical rectangle through the canvas quad.
int eng_fill_slanted_rect(ZkEngineContext* ctx, const ZkRect16* logical, uint16_t colour, int32_t slant);
// Fills the item's drawing area in a colour.
int eng_view_clear(ZkEngineContext* ctx, uint16_t colour);
// The flow's background over the drawing area: its colour (three bytes).
int eng_flow_paint_background(ZkEngineContext* ctx, ZkFlowRecord* flow, const uint8_t* rgb);

// ------------------------------------------------ glyph sizes
// The drawn size of a character in a style: (height << 16 | width) from the
// style's size table, the half-width entry for the narrow codes (up to 126,
// 165, 8254, U+FF61..U+FF9F). The upright flag and the ruby bit do not
// change it: ruby runs carry their own, smaller style.
uint32_t eng_glyph_size(ZkEngineContext* ctx, const FontRecord* style, uint16_t size_index, uint32_t code,
                        uint32_t upright, uint32_t ruby);
// The full glyph size of a size index for the document's writing mode;
// -255 without a document or for a null out.
int eng_style_glyph_size(ZkEngineContext* ctx, uint16_t size_index, int32_t* out_width, int32_t* out_height);

// ------------------------------------------------ bitmap rotation
// A copy of a 16-bit bitmap turned clockwise by quarter turns (0..3) on the
// context pool, in *out; free it with eng_bitmap_free. -252 for a null or
// pixel-less source, -17 without memory.
int eng_bitmap_rotate(ZkEngineContext* ctx, const BlendBuffer* source, int32_t quarter_turns, BlendBuffer** out);
void eng_bitmap_free(ZkEngineContext* ctx, BlendBuffer* bitmap);

// The root file of a binary book: the document's stored name, else (unless
// no_ask) the name the content layer gives every binary book's root. The
// name stays the document's or static; 0, or -255.
int eng_root_file_name(ZkEngineContext* ctx, DocumentRecord* document, const char** out, int32_t no_ask);
// ------------------------------------------ viewer state of an open book
// The viewer settings the state file keeps, in the file's order; the two
// optional values are three-byte pool blocks, or null.
struct DocViewerSettings {
  uint16_t word0;
  uint32_t value1;
  uint32_t value2;
  uint16_t words[4];
  uint16_t text[1024];
  uint8_t byte_a;
  uint8_t* option_a;
  uint8_t* option_b;
  uint8_t byte_b;
};

// ------------------------------------------------ bibliographic metadata
// One text piece of a metadata list: plain bytes, or an external character
// (set name, code and the alternate text as its bytes). Pool blocks.
struct MetaPiece {
  uint8_t* text;
  uint32_t length;
  uint8_t is_external;
  char* echar_name;
  uint32_t code;
};
enum MetaListIndex : uint32_t {
  kMetaSeriesTitle = 0,
  kMetaTitle = 1,
  kMetaSubtitle = 2,
  kMetaAuthor = 3,
  kMetaPublisher = 4,
  kMetaAbstract = 5,
  kMetaListCount = 6
};
struct MetadataRecord {
  ZkPtrArray lists[kMetaListCount];  // MetaPiece
  uint32_t publisher_kind;           // 1 publisher name, 0 office organization
  uint8_t encoding;                  // of the parsed file; 7 until parsed
};
struct MarkupParser;
// What the metadata handlers share while a file is parsed.
struct MetadataParseState {
  MetadataRecord* record;
  int32_t state;
  uint32_t done;
  int32_t author_count;
  int32_t name_part;
  int32_t first_result;
  int32_t first_taken;
  MarkupParser* parser;
  const uint8_t* input;
  uint64_t input_length;
  uint64_t input_pos;
};
// A fresh record (empty lists, encoding 7), null without memory.
MetadataRecord* eng_meta_create(ZkEngineContext* ctx);
void eng_meta_free(ZkEngineContext* ctx, MetadataRecord* record);
int eng_meta_list_reset(ZkEngineContext* ctx, MetadataRecord* record, uint32_t list);
// Appends a piece; tabs become spaces and, unless keep_line_feeds, a leading
// line feed is dropped and a text of only a line feed is not appended.
// 0, -255 for bad arguments, -17 without memory (nothing kept).
int eng_meta_append(ZkEngineContext* ctx, MetadataRecord* record, uint32_t list, const char* echar_name,
                    uint32_t code, const uint8_t* text, uint32_t length, int32_t is_external,
                    int32_t keep_line_feeds);
int eng_meta_parse_init(MetadataParseState* state, MetadataRecord* record);
// Reads a whole named resource into a fresh pool block of size + 1 bytes
// (NUL-terminated); -127 when its size or bytes cannot be read, -194 when it
// is larger than limit, -17 without memory.
int eng_resource_read_whole(ZkEngineContext* ctx, uint32_t document_kind, const char* name, uint32_t limit,
                            uint8_t** out, uint32_t* out_length);

// ------------------------------------------------ layer geometry helpers
// The whole-pixel distance between two points (x, y pairs).
int32_t eng_point_distance(const int16_t* a, const int16_t* b);

// ------------------------------------------------ user-data entries
// Frees a position or bookmark entry read from a user-data file (its
// comment first); null allowed.
int eng_userdata_entry_free(ZkEngineContext* ctx, BookmarkEntry* entry);
