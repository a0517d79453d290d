// The key-input search index of a book: its blocks, hits and search state.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"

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
