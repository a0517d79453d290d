// The nodes of the composed text: the node base and one record per kind.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct DocumentRecord;
struct FontRecord;
struct ResourceRef;
struct RefNode168;
struct RunList;
struct LineRecord;

// Node kinds of the composed text.
enum ContentNodeKind : int32_t {
  NODE_CHAR = 2,
  NODE_TEXT_RUN = 3,
  NODE_OBJECT = 4,
  NODE_IMAGE = 5,
  NODE_SPACER = 6,
  NODE_GROUP = 7,
  NODE_RUBY = 8,
  NODE_IMAGE_STATE = 9,
  NODE_MEDIA = 10,
};

// The node base of the composed text; every kind's record starts with it.
struct ContentNode {
  int32_t kind;  // 2..10
  ZkRecordRelease destroy;  // set with eng_record_set_type
  int32_t start;   // -1: no text position
  int32_t length;  // in text positions
  int16_t inline_offset;  // 0x8000 not placed
  int16_t cross_offset;
  int16_t baseline_shift;
  int16_t inline_extent;
  int16_t cross_extent;  // the node's height in its line
  int16_t extent_c;
  int16_t extent_d;
  int16_t word_a;
  int16_t word_b;
  int32_t colour;             // 1: the style's colour
  int32_t background_colour;  // 1: none
  int32_t flags;  // bit 0: highlighted
  void* owner;
  int32_t word_d;
  RefNode168* chain;  // open inline elements, one counted reference
  int32_t placement_mode;  // 1: keeps its offset when the line is justified
  uint8_t char_flags;   // 0x02: no spacing from the class handlers
  uint8_t glyph_flags;  // 0x02: upright in vertical writing
  int16_t extra;        // inline offset in front of the run
  int32_t tie;          // 1: no break between it and another tied run
  int32_t doc_rules;    // 1: the document's own break tables apply too
  uint8_t latin;
  int32_t dirty;
  uint16_t glyph_mode;
  int16_t object_offset;  // objects: the block offset of the slice this run shows
  int32_t no_gap;         // 1: justification puts no space in front of it
  int32_t continues;      // 1: the run's decoration continues into the next run
  // Page views: the frame the run is shown in (null for ordinary text).
  RunFrame* frame;
};

// A character node (kind 2).
struct CharNode {
  ContentNode base;
  int32_t code;  // Unicode scalar
  FontRecord* style;
  void* pointer;
};

// A glyph of a text run (24 bytes).
struct GlyphEntry {
  int16_t code;
  int16_t inline_pos;
  int16_t text_offset;
  int16_t advance;
  int16_t flags;  // 0x01 highlighted, 0x02 sideways half-width, 0x08 selected, 0x10 decoration continues
  int16_t width;
  int16_t height;
  int16_t spare;
  int32_t one_a;  // text colour override, 1 none
  int32_t one_b;  // background colour override, 1 none
};
static_assert(sizeof(GlyphEntry) == 24);

// A text run node (kind 3).
struct TextRunNode {
  ContentNode base;
  int32_t first_pos;
  GlyphEntry* glyphs;
  FontRecord* style;
  int32_t glyph_count;
  int16_t first_cross_advance;  // of the first full-width glyph
  int32_t origin_flag;          // 1: does not fit at a line end
};

// The block several object nodes share (kind 4); freed with its last holder.
struct SharedBlock {
  int32_t count;
};

// An object node (kinds 4 and 10) and the child that holds its placed
// entries (ObjectChildEntry).
struct ObjectChildEntry {
  void* linked_object;
};
struct ObjectChild {
  ZkPtrArray entries;
};
struct ObjectNode {
  ContentNode base;
  ResourceRef* resource;
  int32_t word;     // the host's id of the object, 0 before it is listed
  int32_t to_draw;  // 1 while the page being painted still has to draw it
  void* pointer;
  int16_t reserved_pos;
  uint8_t placement;  // bits 0-1: placed outside the text flow
  SharedBlock* shared;
  void* pointer_b;  // the alternative source's run (ObjectNode), owned
  void* pointer_c;
  ObjectChild* child;  // the object's own record
  // Page views: the object run this one stands for (null: itself).
  ContentNode* link;
  uint32_t unicode;  // an external character's picture: the code it stands for (0 none)
  uint8_t centred;   // 1: a line holding only this object centres it along the line
};

// An image node (kinds 5 and 9) and a spacer (kind 6).
struct ImageNode {
  ContentNode base;
  ResourceRef* resource;
  FontRecord* style;
  uint8_t cleared[26];
  int32_t state_a;  // kind 9
  int32_t state_b;
};
struct SpacerNode {
  ContentNode base;
  int16_t box[4];  // 0x8000
  int16_t word;
  ResourceRef* resource;
};

// Inline groups (kind 7) and ruby groups (kind 8): the base children, the
// style, and for ruby the reading's children.
struct GroupNode {
  ContentNode base;
  ZkPtrArray children;
  FontRecord* style;
  ZkPtrArray ruby;  // kind 8
  int32_t ruby_word;
};

// A media (animated) object (kind 10). State 1 stopped, 2 running, 3
// paused, 4 ended.
struct MediaFrame {
  int32_t delay_ms;
};
struct MediaNode {
  ObjectNode object;
  ZkPtrArray frames;  // MediaFrame
  ByteBuffer name;    // UTF-8, no terminator counted
  int32_t playing;
  int32_t frame;
  int32_t word_a;
  int32_t word_b;  // -1
  int32_t seen;
  int32_t state;
  uint16_t timer;  // 0xFFFF none
  ZkEngineContext* context;  // the engine the frame timer runs in
};
