// Engine base layer: memory pool, pointer arrays and element stacks,
// null-safe string functions, byte buffers, encoding conversion and the
// markup scanner. Every function that may allocate takes the engine
// context first.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZkEngineContext;
struct ZkEngineGlobals;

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
  // Process-wide state of the command layer, used in the root pool only.
  alignas(8) uint8_t reserved[240];
  ZkMemPool* next_child;
};
static_assert(sizeof(ZkMemPool) <= kZkPoolHeaderSize, "chunk header must fit its slot");

// The process-wide root pool, from which extra chunks are drawn.
using EngineGlobalState = ZkMemPool;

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

// Whether a 16-bit code is drawn from fonts in the current viewer.
bool eng_char_available(uint8_t* const* char_pages, uint16_t code);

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
