// BVF and database-backed content. Added to as the layer is built.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct BvfContainer;   // one open BVF container
struct BvfStateBlock;  // per-context BVF state

struct DocumentRecord;
struct EngineContentObject;

// Serves a command of a database-backed content object (mode word 1).
int32_t bvf_cmd_dispatch(EngineContentObject* object, uint16_t command, void* argument, void* out,
                         void* second_argument);

// Redraw of a database-kind section; object_variant for a record whose
// object flag is set.
int bvf_db_redraw(ZkEngineContext* ctx, DocumentRecord* document, int object_variant);
// Opens the database part (flag 1) or the EPUB part (flag 0) of a book; 0 ok.
int bvf_part_open(ZkEngineContext* ctx, DocumentRecord* document, int database);
struct BookmarkEntry;
// Fills a bookmark entry of a database book; 0 ok.
int bvf_bookmark_fill(ZkEngineContext* ctx, DocumentRecord* document, BookmarkEntry* entry);
// The direction member of a database-backed document's first part (0 when
// none is set); has_parts 0 when the part list is missing or empty. 0, or
// -255 when the list has entries but the first is missing.
int bvf_db_part_direction(ZkEngineContext* ctx, DocumentRecord* document, uint32_t* has_parts, uint16_t* direction);

// ---------------------------------------------------------------------------
// Box styles and reference-counted node chains, as far as the composition
// layer holds them (lines and style states keep counted references).

// One side of a box.
struct BoxEdge {
  int16_t margin;
  int16_t padding;
  int16_t border_width;
  int32_t border_style;       // 0x2001 "none" to 0x2005 "dotted", 0 unset
  int32_t border_colour_kind; // 0x1101, 0x1102, 0x1103, 0 unset
  uint8_t border_colour[3];
  int32_t extra;
};

struct BoxStyle {
  BoxEdge edges[4];
  int16_t radii[8];
  int32_t background_kind;
  uint8_t background[3];
  int16_t values[4];
  int32_t value_a;  // 1
  int32_t value_b;  // 1
  int32_t value_c;
};

// A block element's box node, owned by its flow's node register: the lines
// it starts and ends on, and the enclosing box.
struct RefNode200 {
  BoxStyle box;
  uint64_t slots[3];
  int32_t refcount;
  void* start_line;
  void* end_line;
  uint64_t word;
  RefNode200* next;
};

// An inline element's box node, freed at its last reference.
struct RefNode168 {
  BoxStyle box;
  int32_t refcount;
  void* start_run;
  void* end_run;
  RefNode168* next;
};

// Drops one reference; at the last the next node is released the same
// way. An attribute node's storage stays with its flow; a chain node is
// freed (out_freed 1). -255 for a missing node (or an attribute node whose
// count is already 0).
int bvf_attr_node_release(ZkEngineContext* ctx, RefNode200* node, uint32_t* out_freed);
int bvf_chain_node_release(ZkEngineContext* ctx, RefNode168* node, uint32_t* out_freed);

// Navigation entries of an open book: the count, and one entry's type byte
// and three texts (64 bytes each).
int32_t bvf_revision_count(int32_t handle, ZkEngineContext* ctx);
int32_t bvf_revision_item(int32_t handle, int32_t index, uint8_t* type, char* text_a, char* text_b, char* text_c,
                          ZkEngineContext* ctx);
