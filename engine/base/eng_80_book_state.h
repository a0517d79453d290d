// What an open book keeps beside its text: viewer state, bibliographic
// metadata and user-data entries.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"
#include "engine/base/eng_30_open.h"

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
