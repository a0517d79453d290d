// Node operations: making nodes, line bodies, the per-kind operations, and
// inline objects.
#pragma once

#include <cstdint>

#include "engine/markup/mk_10_nodes.h"
#include "engine/zkengine.h"

// ------------------------------------------------ nodes
// A node of a kind, made on the pool and initialised (null, and -17 in
// last_error when the pool is exhausted; null for a kind outside 2..10).
ContentNode* doc_node_new(ZkEngineContext* ctx, int32_t kind);
// Sets the base to its initial values; -252 for a null node.
int doc_node_base_init(ContentNode* node);
// Releases what the node holds through its kind's destroy operation, clears
// the node from its inline chain, drops the chain and frees the record.
int doc_node_free(ZkEngineContext* ctx, ContentNode* node);
// The style record of a node (null for the kinds without one).
FontRecord* doc_node_style(const ContentNode* node);
// Gives a node a font record: it takes a reference of its own and drops
// the one it held; -255 for a kind without a style.
int doc_run_set_font(ZkEngineContext* ctx, ContentNode* run, FontRecord* font);
// Child at index of a group (kinds 7 and 8), element of a list; null out of range.
ContentNode* doc_record_list_get(const ContentNode* group, int32_t index);
void* doc_list_get(const ZkPtrArray* list, int32_t index);
// The node's text as bytes: per character one byte below 0x100, two (high
// first) below 0x10000, else the surrogate pair as four; appended at
// out[*used], always 0-terminated, stopping when room is short. 0, or -255.
int doc_node_export_text(const ContentNode* node, uint8_t* out, uint32_t capacity, uint32_t* used);
// Byte length of the node's text in that form.
int32_t doc_node_byte_length(const ContentNode* node);
// Text position of glyph or child index; -255 outside.
int doc_node_position_of(const ContentNode* node, int32_t index, int32_t* out);
// Bit 0, 11, 12 or 13 of the style's flags for which 1, 2048, 4096 or 8192;
// 0 for other values and kinds without a style.
int doc_node_style_flag(const ContentNode* node, uint32_t which);
// Start position of a group's first (first 1) or last child; the node's
// own start for other kinds and empty groups.
int32_t doc_group_edge_position(const ContentNode* group, int32_t first);
// Index of the glyph (text runs) or child (groups) under an inline offset
// of the node; -1 when none.
int doc_node_index_at(ZkEngineContext* ctx, const ContentNode* node, int32_t offset, int32_t* out);
// The node's colour, or the style's as 5-6-5 when the node takes it.
int doc_node_colour(const ContentNode* node, uint32_t* out);

// A glyph record of the piece composer (24 bytes).
struct GlyphRecord {
  int16_t advance;
  int16_t cross_advance;
  uint8_t sideways;  // 1: a half-width character turned with the line
  uint8_t spare_a;
  uint16_t code;
  int16_t inline_pos;
  uint8_t spare_b[2];
  int32_t position;
  int16_t width;
  int16_t height;
  uint8_t byte_length;
  uint8_t word_group;  // non-zero: a word that must not be split
  uint8_t spare_c[2];
};
static_assert(sizeof(GlyphRecord) == 24);

// Text runs: a run of glyphs first..last (both null: empty, start -1); a
// split at index (-1 a full copy) gives a new run with the glyphs from index
// on, null at the first glyph, past the end or on failure; the glyph at a
// text position.
int doc_run_create(ZkEngineContext* ctx, TextRunNode* run, const GlyphRecord* first, const GlyphRecord* last);
TextRunNode* doc_run_split(ZkEngineContext* ctx, TextRunNode* run, int32_t index);
int doc_run_find_glyph(const TextRunNode* run, int32_t position, int32_t* out_index);

// Groups: a child appended (style flag 8: the extents add); the ruby
// reading's extent; the base spread under a longer reading (the group takes
// the reading's extent) and the reading centred on the base; a split of a
// ruby group at the given base and ruby offsets into out (only at an
// allowed break).
int doc_group_add(ZkEngineContext* ctx, GroupNode* group, ContentNode* child, FontRecord* style);
int doc_ruby_add(ZkEngineContext* ctx, GroupNode* group, ContentNode* child);
int doc_ruby_text_extent(const GroupNode* group, int32_t* out);
int doc_ruby_spread(ZkEngineContext* ctx, GroupNode* group);
// Moves the readings so that they stand centred on the base (within the
// group's extent); 0, or -255 for anything but a ruby group.
int doc_ruby_centre(GroupNode* group);
int doc_ruby_split(ZkEngineContext* ctx, RunList* line, GroupNode* group, int32_t base_offset, int32_t ruby_offset,
                   GroupNode** out);

// Media objects of the document's media list.
int doc_media_add_frame(ZkEngineContext* ctx, MediaNode* media, int32_t delay_ms);
int doc_media_start(ZkEngineContext* ctx, MediaNode* media);
int doc_media_stop(ZkEngineContext* ctx, MediaNode* media);
int doc_media_end_playing(ZkEngineContext* ctx);
int doc_media_pause(ZkEngineContext* ctx, MediaNode* media);
int doc_media_resume(ZkEngineContext* ctx, MediaNode* media);
int doc_media_reset_ended(ZkEngineContext* ctx, MediaNode* media);
int doc_media_stop_all(ZkEngineContext* ctx);

// ------------------------------------------------ line bodies
// The run list of a line or paragraph: made, set to its initial values (15
// slots each for the runs and the overflow), cleared (every node of both
// lists freed; an abort stop gives -253 in the viewer and -255), freed.
RunList* doc_runlist_alloc(ZkEngineContext* ctx);
int doc_runlist_init(ZkEngineContext* ctx, RunList* runs);
int doc_runlist_clear(ZkEngineContext* ctx, RunList* runs);
int doc_runlist_free(ZkEngineContext* ctx, RunList* runs);
// Appends a node at the pen with the run spacing and the chain's margins;
// a node that would take the line past 0x7FFF goes to the overflow list.
int doc_runlist_add_node(ZkEngineContext* ctx, RunList* runs, ContentNode* node);
// Inserts at index and shifts the following nodes by its extent.
int doc_runlist_insert_node(ZkEngineContext* ctx, RunList* runs, ContentNode* node, uint32_t index);
// 1 when every node of the list is an object placed outside the text.
int doc_runs_only_placed_objects(const RunList* runs);
// Per-kind operations of justification: the character class of a node
// (bit 0x02 a Latin letter), and the share of a justified line's free room
// for one node: count opportunities, the quotient and remainder of the room,
// whether the node starts after the range start; it moves the node by the
// running offset (in and out) and adds its share, counting the remainder
// units handed out.
int doc_node_char_class(ZkEngineContext* ctx, const ContentNode* node, uint32_t* out_class);
// The room a run keeps back at a justified line's end (0 or negative); no
// run of this model reaches past its advance, so it is 0 for every kind.
int32_t doc_run_trailing(const ContentNode* run, uint8_t align);
int doc_node_justify(ZkEngineContext* ctx, int32_t count, int32_t after_start, ContentNode* node, int32_t* io_offset,
                     int32_t quotient, int32_t remainder, int32_t* io_handed);

// ------------------------------------------------ per-kind node operations
// Eleven tables indexed by kind - 2 (nine kinds and a null terminator); a
// null entry: the kind has no such operation and the dispatcher skips it.
using DocJustifyOp = int (*)(ZkEngineContext* ctx, int32_t count, int32_t after_start, ContentNode* node,
                             int32_t* io_offset, int32_t quotient, int32_t remainder, int32_t* io_handed);
// Hit: 1 when the point (inline, cross, relative to the line) falls on the
// node, with the glyph or child index under it in out_index (-1 none).
using DocHitOp = int (*)(ZkEngineContext* ctx, const ContentNode* node, int32_t inline_pos, int32_t cross_pos,
                         int32_t* out_index);
using DocExportOp = void (*)(const ContentNode* node, uint8_t* out, uint32_t capacity, uint32_t* used,
                             bool* stopped);
using DocLengthOp = int32_t (*)(const ContentNode* node);
using DocStyleOp = FontRecord* (*)(const ContentNode* node);
using DocReloadOp = int (*)(ZkEngineContext* ctx, ContentNode* node);
// Fits at line end: 1 when the node may stand last on the line body.
using DocFitsOp = int (*)(ZkEngineContext* ctx, const RunList* runs, const ContentNode* node);
// Character class of the node's first or last character (bit 0x02 a Latin letter).
using DocClassOp = int (*)(ZkEngineContext* ctx, const ContentNode* node, uint32_t* out_class);
// Caret search: the glyph or child index at a text position (0 or -255).
using DocCaretOp = int (*)(ZkEngineContext* ctx, const ContentNode* node, int32_t position, int32_t* out_index);
extern const DocJustifyOp kDocJustifyOps[10];
extern const DocHitOp kDocHitOps[10];
extern const DocExportOp kDocExportOps[10];
extern const DocLengthOp kDocLengthOps[10];
extern const DocStyleOp kDocTextStyleOps[10];
extern const DocReloadOp kDocReloadOps[10];
extern const DocFitsOp kDocFitsOps[10];
extern const DocClassOp kDocLeadClassOps[10];
extern const DocClassOp kDocClassOps[10];
extern const DocCaretOp kDocCaretOps[10];
extern const DocStyleOp kDocStyleOps[10];
// Dispatchers over the tables: a kind without the operation answers 0 (not
// hit, nothing marked, does not fit, class 0) or -255 for the caret search.
int doc_node_hit(ZkEngineContext* ctx, const ContentNode* node, int32_t inline_pos, int32_t cross_pos,
                 int32_t* out_index);
int doc_node_mark_reload(ZkEngineContext* ctx, ContentNode* node);
int doc_node_fits_line_end(ZkEngineContext* ctx, const RunList* runs, const ContentNode* node);
int doc_node_lead_class(ZkEngineContext* ctx, const ContentNode* node, uint32_t* out_class);
int doc_node_caret_search(ZkEngineContext* ctx, const ContentNode* node, int32_t position, int32_t* out_index);
// The style record as the text-side table gives it (none for inline groups).
FontRecord* doc_node_text_style(const ContentNode* node);
// The code of a node's first (last 0) or last (last 1) character, through a
// group's edge children; -1 for a node without characters.
int32_t doc_node_edge_code(const ContentNode* node, int32_t last);
// Baseline shift from the writing direction (vertical non-zero).
int doc_node_set_baseline(ContentNode* node, int32_t vertical);
// Width and height of glyph or child index of a node (0, or -255).
int doc_node_measure(ZkEngineContext* ctx, const ContentNode* node, int32_t index, int32_t* out_width,
                     int32_t* out_height);
// A box: inline and cross offset, inline and cross size.
struct NodeBox {
  int32_t inline_pos;
  int32_t cross_pos;
  int32_t inline_size;
  int32_t cross_size;
};
// The box of glyph or child index (-1: the node's own box); the search from
// index towards the end (forward non-zero) or the start for the first
// non-empty box on the same cross band (any band inside inline groups):
// out_flags 1 found, 2 empty boxes skipped; the box of a node in a line
// body (ruby: from the first base child that overlaps the line).
int doc_node_box(const ContentNode* node, int32_t index, NodeBox* out);
int doc_node_box_search(const ContentNode* node, int32_t index, int32_t forward, int32_t* out_index,
                        uint32_t* out_flags);
int doc_runlist_node_box(const RunList* runs, const ContentNode* node, NodeBox* out);
// Bit 0 of a record's first or second flag byte, set or cleared; null ignored.
void doc_flag_a_set(void* record);
void doc_flag_a_clear(void* record);
void doc_flag_b_set(void* record);
void doc_flag_b_clear(void* record);
// Splits the text run at index so that its glyphs at text positions
// from..to make one whole run, the pieces inserted after it; out_index the
// run now holding the range. The variant splits wherever glyph flag bit 0
// changes; out_count the runs the one became.
int doc_runs_isolate(ZkEngineContext* ctx, ZkPtrArray* list, uint32_t index, int32_t from, int32_t to,
                     uint32_t* out_index);
int doc_runs_isolate_marked(ZkEngineContext* ctx, ZkPtrArray* list, uint32_t index, uint32_t* out_count);
// Offset helpers of a line body: every node's cross offset from the baseline;
// every node's inline offset shifted (spacers and a leading placed object kept).
int doc_runlist_set_cross_offsets(RunList* runs, int32_t baseline);
int doc_runlist_shift_inline(RunList* runs, int32_t amount);
// Inline-element edges (margin, border and padding) around a node: the
// start edges of the elements of a chain that open at the node (not in the
// previous node's chain, and no other node starts them), and the end edges
// of a chain.
int32_t doc_chain_lead_extra(const RefNode168* chain, const RefNode168* previous, const void* node);
int32_t doc_chain_end_extra(const RefNode168* chain);
// Media of the shown lines: those not seen stopped; the last seen named one
// started again.
int doc_media_stop_unseen(ZkEngineContext* ctx, const ZkPtrArray* lines);
int doc_media_restart_last_seen(ZkEngineContext* ctx, const ZkPtrArray* lines);
// After a full page draw: stops every listed media object that the draw did
// not mark as drawn, then clears the marks. -255 when a stop fails.
int doc_media_stop_undrawn(ZkEngineContext* ctx);
// Lists a started media object in the document's media list (once).
int doc_media_list_add(ZkEngineContext* ctx, MediaNode* media);
// One character's box in a font (bit 0 of direction: horizontal): the
// inline extent and the cross extent. 0, or -255 when measuring fails.
int doc_char_measure(ZkEngineContext* ctx, const FontRecord* font, int32_t direction, uint32_t code, int16_t* w,
                     int16_t* h);
// Tells the host's media callback to stop and end what it plays (codes 1
// and 7).
int doc_media_host_stop(ZkEngineContext* ctx);

// ------------------------------------------------ section items (further)
// Stops the host's media and frees every loaded record of the item that no
// holder keeps (its entry takes the placeholder again).
int doc_item_release_all(ZkEngineContext* ctx, SectionItem* item);
// The item's four insets (inline start, inline end, block start, block
// end): the default text metric on every side.
int doc_item_insets(ZkEngineContext* ctx, SectionItem* item);
// The size of a page: of writing mode page (0..9) for a section of fixed
// pages (its flow is no text flow), else the item's page width and height;
// the height less the two block insets.
int doc_item_page_size(const SectionItem* item, int32_t page, int32_t* out_width, int32_t* out_height);

// ------------------------------------------------ inline objects
// The run of an inline object from its element name (name_len bytes), the
// attribute list (name and value pairs, null-ended; a glyph object carries
// its code and alternative text there), the flow's encoding code, the
// style's font and the style; kind as the external-character resolution
// gives it. 0 with the run, or an error and no run.
struct StyleState;
int doc_glyph_object_new(ZkEngineContext* ctx, const uint8_t* name, int32_t name_len, const char** attributes,
                         uint8_t encoding, FontRecord* font, StyleState* style, int32_t kind, ContentNode** out);
