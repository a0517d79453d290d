// The document style a view's settings change, its settings record and setters.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"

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
