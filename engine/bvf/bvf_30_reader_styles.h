// The engine's flow-book reader over a container, style property lists, box
// styles and node chains, the canvas drawing script and navigation entries.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// ---------------------------------------------------------------- the engine's reader

// The format check and resource operations of a flow book held in a BVF
// container; installed by the book open.
int32_t bvf_book_format_check(ZkEngineContext* ctx, void* user, const uint16_t* path, ZkBookType* out);
extern const ZkBookResourceOps kBvfBookResources;
// 1 when the file at the path begins with a known container kind.
int32_t bvf_path_is_container(const uint16_t* path);
// Opens the container at the path and installs it as the context's book
// reader (replacing one it installed before); 0 or a failure.
int32_t bvf_book_reader_install(ZkEngineContext* ctx, const uint16_t* path);
// Closes the installed container and clears the globals' reader.
void bvf_book_reader_remove(ZkEngineContext* ctx);
// The container handle of the installed flow-book reader, -1 without one.
int32_t bvf_book_reader_handle(ZkEngineContext* ctx);
// The character sets the installed container declares (out holds 256
// bytes); 0, or a failure with out empty.
int32_t bvf_book_reader_charsets(ZkEngineContext* ctx, char* out);

// ------------------------------------------------ style property lists

// One declaration of a style attribute.
struct StyleProperty {
  uint32_t code;        // 1..51, the position of the name in the property table
  uint32_t value_code;  // keyword code, unit code, colour kind, 2 for a pair; 0 when unread
  int32_t number;       // length or percentage in thousandths
  char* text;           // the value as written (font family: the cleaned list)
  // A colour: uint8_t[3] red, green, blue. A pair: StyleProperty[2]. Else null.
  void* extra;
};

// The parsed style attribute of an element: StyleProperty pointers in the
// order of the declarations.
struct StylePropertyList {
  ZkPtrArray items;
};

// Unit codes of lengths (value codes when a number was read).
enum : uint32_t {
  STYLE_UNIT_PERCENT = 0x1001,
  STYLE_UNIT_EM = 0x1002,
  STYLE_UNIT_PX = 0x1003,
  STYLE_UNIT_NUMBER = 0x1004,
  STYLE_UNIT_EX = 0x1005,
  STYLE_UNIT_CM = 0x1006,
  STYLE_UNIT_MM = 0x1007,
  STYLE_UNIT_IN = 0x1008,
  STYLE_UNIT_PT = 0x1009,
  STYLE_UNIT_PC = 0x100A,
};
// Colour kinds.
enum : uint32_t {
  STYLE_COLOUR_HEX = 0x1101,
  STYLE_COLOUR_NAME = 0x1102,
  STYLE_COLOUR_NONE = 0x1103,  // transparent or unreadable
};
// Border-style keyword codes.
enum : uint32_t {
  STYLE_BORDER_NONE = 0x2001,
  STYLE_BORDER_SOLID = 0x2002,
  STYLE_BORDER_DOUBLE = 0x2003,
  STYLE_BORDER_DASHED = 0x2004,
  STYLE_BORDER_DOTTED = 0x2005,
};
inline constexpr uint32_t kStylePairValue = 2;

int32_t bvf_style_list_init(ZkEngineContext* ctx, StylePropertyList* list);
// Appends one property per declaration read. Text that cannot be read is no
// failure: unknown names are skipped, bad values kept with value code 0.
// 0; -255 for a missing list or text; -17 when the pool runs out.
int32_t bvf_style_parse(ZkEngineContext* ctx, StylePropertyList* list, const char* text);
// out: the first property of the code, or null. 0, or -255.
int32_t bvf_style_list_find(const StylePropertyList* list, uint32_t code, StyleProperty** out);
int32_t bvf_style_list_free(ZkEngineContext* ctx, StylePropertyList* list);
StyleProperty* bvf_style_property_new(ZkEngineContext* ctx);
int32_t bvf_style_property_free(ZkEngineContext* ctx, StyleProperty* property);
// Value code first + k for the k-th keyword matching the whole text, else
// 0; the table has end - first + 1 entries.
int32_t bvf_style_keyword(StyleProperty* property, uint32_t first, uint32_t end, const char* const* keywords);
// Reads the text as one length of the unit set (bits 0x001 % .. 0x200 pc).
int32_t bvf_style_length(StyleProperty* property, uint32_t unit_set);

// ---------------------------------------------- box styles and node chains

// One side of a box.
struct BoxEdge {
  int16_t margin;
  int16_t padding;
  int16_t border_width;
  uint32_t border_style;  // STYLE_BORDER_*, 0 unset
  uint32_t colour_kind;   // STYLE_COLOUR_*, 0 unset
  uint8_t colour[3];
  uint32_t word;
};

// The style of one box. Edges are stored in logical order: inline start,
// inline end, block start, block end. Radii are pairs per corner in page
// order: top right, bottom right, bottom left, top left.
struct BoxStyle {
  BoxEdge edges[4];
  int16_t radii[8];
  uint32_t background_kind;
  uint8_t background[3];
  // The box on its page in logical coordinates (inclusive), set by the
  // drawing before the box is painted.
  int16_t inline_start;
  int16_t block_start;
  int16_t inline_end;
  int16_t block_end;
  // 1: the box's start (end) edge lies on this page; 0: it continues.
  int32_t closed_start;
  int32_t closed_end;
  int32_t word;
};

// Attribute node: owned by the node register of its flow.
struct RefNode200 {
  BoxStyle style;
  uint64_t slots[3];
  int32_t count;
  void* start_line;
  void* end_line;
  uint64_t markup_slot;
  RefNode200* next;
};

// Chain node: freed when its last reference goes.
struct RefNode168 {
  BoxStyle style;
  int32_t count;
  void* start_run;
  void* end_run;
  RefNode168* next;
};

int32_t bvf_boxstyle_init(BoxStyle* style);
int32_t bvf_boxedge_init(BoxEdge* edge);
int32_t bvf_boxedge_copy(BoxEdge* target, const BoxEdge* source);
int32_t bvf_boxstyle_copy(BoxStyle* target, const BoxStyle* source);
// 1 when the edge has a border style other than none, a colour other than
// transparent and a width; else 0.
int32_t bvf_line_style_visible(const BoxEdge* edge);
int32_t bvf_fill_style_visible(const BoxStyle* style);

RefNode200* bvf_attr_node_new(ZkEngineContext* ctx, ZkFlowRecord* flow);
int32_t bvf_attr_node_init(RefNode200* node);
// Drops one reference; the last one releases the next node. The storage
// stays with the flow. -255 for a node whose count is already 0 or less.
int32_t bvf_attr_node_release(ZkEngineContext* ctx, RefNode200* node, int32_t* freed);
int32_t bvf_attr_node_set_next(ZkEngineContext* ctx, RefNode200* node, RefNode200* next);
int32_t bvf_attr_node_count(const RefNode200* node);
RefNode168* bvf_chain_node_alloc(ZkEngineContext* ctx);
int32_t bvf_chain_node_init(RefNode168* node);
// Drops one reference; the last one releases the next node and frees this
// one (freed 1). -255 for a node whose count is already 0 or less.
int32_t bvf_chain_node_release(ZkEngineContext* ctx, RefNode168* node, int32_t* freed);
int32_t bvf_chain_node_set_next(ZkEngineContext* ctx, RefNode168* node, RefNode168* next);
int32_t bvf_chain_node_count(const RefNode168* node);
// Sum of the second edge's margin, border width and padding of every node
// of a for each time it occurs in b, wrapped to 16 bits; -255 for a missing chain.
int32_t bvf_chain_node_sum(const RefNode168* a, const RefNode168* b);

// ------------------------------------------------ canvas drawing script

// Points and sizes are packed 32-bit words: x (or width) in the low 16
// bits, y (or height) in the high 16 bits, both signed.
inline constexpr uint32_t bvf_pack16(int32_t low, int32_t high) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) | static_cast<uint16_t>(low);
}
inline constexpr int16_t bvf_low16(uint32_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
inline constexpr int16_t bvf_high16(uint32_t packed) { return static_cast<int16_t>(packed >> 16); }

inline constexpr uint32_t kCanvasLineBufferSize = 4096;

// One border side in drawing order (0 right, 1 bottom, 2 left, 3 top),
// running from corner i to corner i + 1.
struct CanvasSide {
  int16_t base[2];     // the corner the side starts at
  int16_t length;
  int16_t radius[2];   // at its start and end corners
};

struct CanvasCorner {
  int16_t point[2];
  int16_t radius;
};

// The builder of one script.
struct CanvasScriptWriter {
  BoxStyle* shape;
  BoxEdge* edges[4];  // sides in drawing order
  ByteBuffer text;
  char* line;         // kCanvasLineBufferSize bytes
  uint16_t writing_flags;  // bit 0 set: horizontal writing
  void* target;
  int16_t view_offset[2];
  int16_t area[4];    // x, y, width, height
  int16_t box[4];     // left, top, right, bottom (pixel edges)
  CanvasSide sides[4];
  CanvasCorner corners[4];  // 0 top right, 1 bottom right, 2 bottom left, 3 top left
};

enum : int32_t {
  CANVAS_PATH_CLIP = 1,
  CANVAS_PATH_STROKE = 2,
  CANVAS_PATH_FILL = 3,
};

// Fills the writer from the current view; the shape may be null (the quad).
// -255 without writer or current view; -17 when the pool runs out.
int32_t bvf_canvas_begin(ZkEngineContext* ctx, CanvasScriptWriter* writer, BoxStyle* shape);
int32_t bvf_canvas_end(ZkEngineContext* ctx, CanvasScriptWriter* writer);
// Appends a path group over four packed points.
int32_t bvf_canvas_path(ZkEngineContext* ctx, CanvasScriptWriter* writer, int32_t kind, const uint8_t* colour,
                        const uint32_t* points);
// The slanted background of a character cell at a device top-left origin;
// colour is 5-6-5.
int32_t bvf_canvas_draw_quad(ZkEngineContext* ctx, uint32_t origin, uint32_t size, uint16_t colour, int32_t slant);
// The background and borders of a box at a logical origin (inline low,
// block high), limited to the block range start..end.
int32_t bvf_canvas_draw_path(ZkEngineContext* ctx, void* any, BoxStyle* shape, uint32_t origin, int16_t start,
                             int16_t end);
int32_t bvf_canvas_draw_side(ZkEngineContext* ctx, CanvasScriptWriter* writer, int32_t side);
// The point offset from a page corner toward the inside of the box by the
// packed offsets (h high, l low).
int32_t bvf_canvas_corner_point(uint32_t offsets, int32_t corner, uint32_t point, uint32_t* out);

// ------------------------------------------------ navigation entries

// Navigation entries of an open book: the count, and one entry's type byte
// and three texts (64 bytes each).
int32_t bvf_revision_count(int32_t handle, ZkEngineContext* ctx);
int32_t bvf_revision_item(int32_t handle, int32_t index, uint8_t* type, char* text_a, char* text_b, char* text_c,
                          ZkEngineContext* ctx);
