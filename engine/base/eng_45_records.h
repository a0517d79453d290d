// Content records: list cells, image handles and slots, the paragraph cache,
// text ranges, cursors and readers, rule sets, content heads and blocks.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"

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
