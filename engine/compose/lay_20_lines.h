// Run lists, composed lines, the style in effect while text is composed and
// the composition state of a flow.
#pragma once

#include <cstdint>

#include "engine/compose/lay_10_shared.h"
#include "engine/zkengine.h"

// The run container of a line or of a paragraph.
struct RunList {
  ZkPtrArray items;  // ContentNode runs in inline order; 15 slots, step 5
  int32_t text_max;  // 0
  int32_t text_min;  // -1
  int16_t pen;       // inline coordinate of the next run
  int16_t height;
  int16_t depth;
  int32_t flags;     // 0x02 scrolling, 0x40 / 0x80 first run floated, 0x8000 last of its paragraph
  uint8_t align;
  int32_t empty_scale;  // per mille, -1 none
  int32_t truncated;
  int16_t measure_start;
  int16_t measure_end;
  uint8_t kind;  // low four bits non-zero: not a text line of the paragraph
  ZkPtrArray marks;
  void* owner;   // the line holding the list
  int16_t hang_room;
  int32_t no_start_rule;
  int32_t object_count;
  int16_t scroll_offset;  // a scrolling line's ticker offset
  int32_t justify_total;  // ruby reading extent beyond the bases, shared when justified
};

struct RefNode200;
struct RefNode168;

// One composed line.
struct LineRecord {
  int16_t offset;
  RunList runs;
  int16_t spacing_before;
  int16_t spacing_after;
  int32_t number;      // INT32_MIN: not numbered yet
  uint8_t page_flags;  // 0x80: a page must end after this line (kept even when empty)
  int32_t text_last;   // 0: none
  int32_t text_first;  // the line's start position; -1 none
  int16_t rule_passes;
  int16_t ink_low;     // 0x7FFF: no ink
  int16_t ink_high;
  int16_t share_count; // holders besides the array
  int16_t extra_before;
  int16_t extra_after;
  int32_t spare_number;
  uint8_t spare_byte;
  RefNode200* element;  // one counted reference
  int32_t group;
  uint8_t break_end;    // 1: the line was ended by a break
  // Set by the markup for drawing the page: the width of the break that
  // ended the line (thousandths of an em, 0 none), and the paragraph box
  // the line opens (0x01) or closes (0x02) with the box's inline start and
  // end (its border edges).
  int32_t break_width;
  uint8_t box_edges;
  int16_t box_start;
  int16_t box_end;
  uint8_t keep_with_next;  // 1: a page may not end after this line
};

// The style in effect while text is composed; stored by value on the
// composition state's stack.
struct StyleState {
  int16_t measure;
  int16_t start_margin;
  int16_t end_margin;
  int16_t first_indent;
  int16_t metric_e;
  int16_t reserved_a;
  int16_t reserved_b;
  int32_t line_counter;
  LineRecord* line;
  FontRecord* font;     // one counted reference
  uint8_t mode_a;
  uint8_t mode_b;
  uint8_t entry_flags;
  ContentNode* container;
  void* owner;
  // The markup fields: which element pushed the entry (17 paragraph, 18 a
  // paragraph kept as a span, 33 a suppressed ruby, 49 generated content, 2
  // a span that closes its paragraph too), how ruby shows, where text goes
  // (2 the open ruby's reading, 0 the base), its text mode (0 plain, 1
  // character entry, 2 the piece scanner, 16 an inline ruby's base), the
  // mode bits (0x01 text body, 0x02 external character, 0x04 key item, 0x08
  // nested external character, 0x10 object, 0x80 key entry) and the
  // variable-baseline byte of select.
  uint8_t element_kind;
  uint8_t ruby_mode;
  uint8_t text_target;
  uint8_t text_mode;
  uint8_t mode_flags;
  uint8_t variable_baseline;
  void* para_style;     // the paragraph's attribute node (RefNode200), not counted
  uint8_t attr_on;      // 1
  int32_t hide_content;  // 1: an unknown element hides what it holds
  uint8_t org_ruby;      // 1: the ruby came from converted markup
  int16_t p_skip_depth;  // non-zero while a paragraph's content is dropped
  int16_t page_index;    // the page record breaks are recorded on
  RefNode200* attributes;
  RefNode168* boxes;
  uint8_t text_flags;    // 0x80 a ruby is open
  int32_t group;
  int32_t select_only;   // 1: only the end of select_item is honoured
  int32_t carry_a;      // 1
  int32_t carry_b;
  uint16_t para_align;   // the paragraph's alignment code
  int32_t selected;      // 1: a select_item matched the baseline
  uint16_t para_bottom;  // space after the paragraph
  uint8_t gen_role;      // what a gen element became (0 a plain push)
  uint8_t container_owned;  // 1: this entry made the container and frees it unless placed
  // The emphasis mark a generated ruby base adds as its reading (0 none)
  // and its colour.
  uint16_t emphasis_mark;
  uint8_t emphasis_colour[3];
  uint8_t emphasis_coloured;
  // The line-height rule's values beside its mode in mode_a: per mille of
  // the font's or the content's height, or a fixed height.
  int16_t line_height_per_mille;
  int16_t line_height_fixed;
  // A paragraph's own rules from its style: its lines kept on one page
  // (page-break-inside: avoid), and whether it sets a width or height of
  // its own, with the sizes in pixels (0 none) for the placement.
  uint8_t para_keep;
  uint8_t para_sized;
  int16_t para_width;
  int16_t para_height;
  int16_t para_max_width;
  int16_t para_max_height;
  // The character range a char_id element opened (null none).
  CharRange* char_range;
};

// The composition state of a flow while it is composed.
struct CompositionState {
  ZkFlowRecord* flow;
  ZkPtrArray* lines;  // LineRecord, in order; null until attached
  int32_t first_para; // first and last block covered; -2 not started
  int32_t last_para;
  int32_t text_low;   // plain text: source bytes composed
  int32_t text_high;
  ZkElemStack styles; // StyleState by value, 20 reserved, step 5
  int32_t spare;
  uint16_t current_block;  // the next block to compose
  // Object placement: 1 while a flow alignment waits for paragraphs that
  // are not composed yet; a placement reset clears it.
  int32_t alignment_applied;
};
