// Saved places, navigation and entry records, the regions of a flow and the
// object placement settings.
#pragma once

#include <cstdint>

#include "engine/compose/lay_10_shared.h"
#include "engine/zkengine.h"

// A saved place of a flow's page view.
struct TextPosition {
  int32_t position;        // -1 none
  int32_t object_offset;
  int32_t region_index;    // -1 no area
  int32_t flow_flags;
  int32_t fixed_list_index;
  int32_t fixed_page;      // -1 none
};

// A navigation entry of the book.
struct NavRecord {
  int32_t kind;  // 3 or 4
  char* text;
  char* name;    // line breaks folded
};

// A 16-byte entry record: its block and a value that holds the page id
// high and the anchor id (or kind) low.
struct Entry16 {
  void* data;
  uint64_t value;
};

// The book's additions to a flow's line-break sets are the flow's 16-bit
// string record: parts 0 to 2 the start-forbidden, end-forbidden and
// hanging characters, each a sorted set.
using RuleAdditions = ZkStringTriple16;

// Regions of a flow.
struct RegionRecord {
  uint8_t kind;    // 1 text region, 3 region object
  void* owner;     // the flow
  int16_t box[4];  // left, top, right, bottom, inclusive
  void* extra;
  ZkRatio scale_a;
  ZkRatio scale_b;
};
struct TextRegionRecord {
  RegionRecord base;
  uint8_t* background;  // three bytes, owned; null none
};
struct RegionTable {
  ZkPtrArray records;  // RegionRecord
  // Column settings: flags 0x08 gap given, 0x02 maximum and 0x04 minimum
  // characters per line given; the gap in hundredths of a per mille of the
  // font size.
  uint8_t column_flags;
  int32_t column_gap;
  uint8_t column_max_chars;
  uint8_t column_min_chars;
  // The rule between columns: flags 0x01 length, 0x02 colour, 0x04
  // thickness, 0x08 horizontal-writing image, 0x10 vertical-writing image;
  // 0 no rule. Texts are pool copies or null.
  uint8_t rule_flags;
  uint8_t rule_alignment;
  uint8_t rule_colour[3];
  char* rule_length;
  int32_t rule_thickness;
  char* rule_image_h;
  char* rule_image_v;
  char* rule_image_type;
  ZkRatio image_scale;
  // The flow's shape on the page: 0 or 4 outline points (inline, block
  // pairs), its border (flags low bits: a border; width; colour), the shape
  // box (inline origin, block origin, inline end, block end) and the
  // colour that replaces the backgrounds behind the lines (null none).
  uint8_t outline_count;
  int16_t outline[8];
  uint8_t border_flags;
  int32_t border_width;
  uint8_t border_rgb[3];
  int16_t shape_box[4];
  uint8_t* line_background;
};

// The document's object placement settings.
struct PlacementSettings {
  int32_t rule_enabled;
  int32_t two_page;      // 1: the view shows two pages
  uint16_t column_word;  // low 6 bits the column count; 0x3FFF in the low 14 bits: automatic
};
