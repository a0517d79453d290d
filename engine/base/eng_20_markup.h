// The markup scanner and parser, external character names, the markup
// vocabulary and the process-wide engine set-up that builds it.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"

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
