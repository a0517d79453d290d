// Text pieces, and the parse of a section's markup with its element dispatch
// and style stack.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// ------------------------------------------------ text pieces
// Composes a piece of book text onto the lines of the flow (the current
// line of its composition state's top style, new lines appended to lines):
// measured glyph runs broken under the flow's line-breaking rules. The
// flow's encoding code decides the decoding (6 Shift_JIS, 7 UTF-8; a
// plain-text document's flows are Shift_JIS). 0 or -255 (-17 in last_error
// when not one glyph fits; -253 in the viewer after an abort stop).
int doc_text_compose(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const uint8_t* bytes,
                     int32_t length, int32_t direction, int32_t base_position);
// Decoders of a piece into 16-bit codes and byte lengths, both 0-ended;
// the number of characters. A Shift_JIS lead byte without its trail byte
// ends the walk; UTF-8 sequences longer than three bytes are skipped.
uint32_t doc_text_decode_sjis(uint16_t* codes, uint8_t* lengths, const uint8_t* bytes, uint32_t length);
uint32_t doc_text_decode_utf8(uint16_t* codes, uint8_t* lengths, const uint8_t* bytes, uint32_t length);
// How a flow's pieces decode: Shift_JIS for a plain-text document and for
// encoding code 6, UTF-8 for 7; -255 for any other code.
int doc_piece_encoding(const DocumentRecord* document, const ZkFlowRecord* flow, bool* out_sjis);
// The decoded codes and byte lengths of bytes in one pool block (codes
// first, then lengths, both 0-ended; the block starts at *out_codes and
// is the caller's to free); characters of four UTF-8 bytes are left out.
// The number of characters, or -255 when none results (-17 in last_error
// when the pool is exhausted).
int32_t doc_text_prepare(ZkEngineContext* ctx, const ZkFlowRecord* flow, uint16_t** out_codes, uint8_t** out_lengths,
                         const uint8_t* bytes, uint32_t count);
// Shift_JIS bytes copied as codes (lead byte high) with their lengths,
// both 0-ended, stopping before a lead byte without its trail; the count.
uint32_t doc_text_split_sjis(uint16_t* codes, uint8_t* lengths, const uint8_t* bytes, uint32_t count);
// Where a piece ends so that its bytes stay within 1,024: the walk stops
// before the character that passes the limit, a single-byte character only
// where the break-class service lets a line break (when honour_words is
// non-zero). 1 when the whole text fits (the ends are the terminators), 0.
int doc_text_scan_limit(ZkEngineContext* ctx, int32_t honour_words, const uint8_t* bytes, const uint8_t* lengths,
                        const uint8_t** out_end, const uint8_t** out_lengths_end);

// User-data file of a book: load (0 or a failure), create a fresh one.
int doc_udt_load(ZkEngineContext* ctx, DocumentRecord* document);
int doc_udt_create(ZkEngineContext* ctx, DocumentRecord* document);
// Applies the viewer-state file.
int doc_state_load(ZkEngineContext* ctx, DocumentRecord* document);
// The sub-entry index of a section; the variant counts first.
int doc_item_build_index(ZkEngineContext* ctx, SectionItem* item);
int doc_item_build_index_counted(ZkEngineContext* ctx, SectionItem* item);
// Readies the current section item of a plain-text book.
int doc_item_prepare_plain(ZkEngineContext* ctx, DocumentRecord* document);
// Writes the viewer-state file of the open book.
int doc_state_save(ZkEngineContext* ctx, DocumentRecord* document);
// Releases every element of a text structure (a list of range entries);
// 0 for null, non-zero on failure (-255 after an abort poll stop).
int doc_text_block_release(ZkEngineContext* ctx, ZkPtrArray* text);
// The class (low six bits of the class byte) of an item's entry; 255 when
// the item keeps no class bytes. 0, or -255 for null arguments or an index
// beyond the entries.
int doc_char_class_at(const SectionItem* item, int32_t index, uint8_t* out);

struct ZkContentHeader;
// Entries of a section item: the record of the first entry with an id (read
// first when not resident; null when none, id 0 only for documents of kind
// 2); the index and start position of the page entry a flow belongs to
// (0, or -255 for a flow without one); the kind byte of a page (0, or -255
// beyond the item's pages); the first pointer of an entry as stored (null
// out of range).
ZkContentHeader* doc_item_find_by_id(ZkEngineContext* ctx, SectionItem* item, uint32_t id);
int doc_flow_entry_index(ZkEngineContext* ctx, SectionItem* item, const ZkContentHeader* flow, uint32_t* out);
int doc_flow_entry_start(ZkEngineContext* ctx, SectionItem* item, const ZkContentHeader* flow, uint32_t* out);
int doc_item_page_kind(ZkEngineContext* ctx, SectionItem* item, uint32_t page, uint8_t* out);
void* doc_item_entry_get(SectionItem* item, uint32_t index);

// The engine's colour reader: "#" and six hexadecimal digits, or a colour
// name of at most 15 characters (any case). 1 with red, green, blue in out;
// 0 when not recognised. The first argument is not used.
int doc_color_parse(void* unused, uint8_t* out, const char* text);

// ------------------------------------------------ markup parse and element dispatch

struct MarkupParser;
struct StyleState;
struct CompositionState;
struct StyleProperty;

// The state of one parse of a section's markup. The builder comes first: a
// text flow (header kind bit 0) or a search page (bit 1).
struct MarkupParseState {
  void* builder;
  MarkupParser* parser;
  uint8_t encoding;       // 6 Shift_JIS, 7 UTF-8
  int32_t base_position;  // source position of the first byte
  ZkPtrArray* lines;      // the lines the text goes to
  // The key-entry, key-item and meaning collectors (16-bit, open while set).
  uint16_t* collectors[3];
  uint32_t collector_lengths[3];
  uint8_t collector_open[3];
  // Set while a top-prohibit, end-prohibit or hanging set collects text.
  uint8_t rule_collecting[3];
  // The bytes being parsed and how far the parser's reader has read.
  const uint8_t* input;
  uint32_t input_length;
  uint32_t input_read;
};
// The parser's reader over a parse state's bytes: the next at most maximum
// of them, 0 at the end.
int doc_markup_state_read(ZkEngineContext* ctx, void* state, uint8_t* buffer, uint32_t maximum);

// Mode bits of a style entry.
inline constexpr uint8_t kModeTextBody = 0x01;
inline constexpr uint8_t kModeEchar = 0x02;
inline constexpr uint8_t kModeKeyItem = 0x04;
inline constexpr uint8_t kModeEcharNested = 0x08;
inline constexpr uint8_t kModeObject = 0x10;
inline constexpr uint8_t kModeKeyEntry = 0x80;

// Element kinds of a style entry.
inline constexpr uint8_t kKindCloseParagraph = 2;
inline constexpr uint8_t kKindParagraph = 17;
inline constexpr uint8_t kKindParagraphSpan = 18;
inline constexpr uint8_t kKindSuppressedRuby = 33;
inline constexpr uint8_t kKindGenerated = 49;

// Text modes of a style entry.
inline constexpr uint8_t kTextPlain = 0;
inline constexpr uint8_t kTextChars = 1;
inline constexpr uint8_t kTextScanned = 2;
inline constexpr uint8_t kTextInlineRubyBase = 16;

// Font record flags the handlers set.
inline constexpr uint16_t kFontUnderline = 0x0001;
inline constexpr uint16_t kFontBold = 0x0002;
inline constexpr uint16_t kFontItalic = 0x0004;
inline constexpr uint16_t kFontBoldGiven = 0x0008;
inline constexpr uint16_t kFontEmphasisA = 0x0010;
inline constexpr uint16_t kFontEmphasisB = 0x0020;
inline constexpr uint16_t kFontSideways = 0x0100;
inline constexpr uint16_t kFontUpright = 0x0200;
inline constexpr uint16_t kFontOverline = 0x0800;
inline constexpr uint16_t kFontLineThrough = 0x1000;
// Raised or lowered text of a span's vertical-align.
inline constexpr uint16_t kFontSuperscript = 0x0040;
inline constexpr uint16_t kFontSubscript = 0x0080;

// What every handler unpacks first: the parse state, its flow, the current
// document and item, the flow's composition state and its top style entry.
struct MarkupHandlerContext {
  MarkupParseState* state;
  ZkFlowRecord* flow;
  DocumentRecord* document;
  SectionItem* item;
  CompositionState* composition;
  StyleState* top;
};
// 1 with the context filled; 0 when the markup error word is set already,
// or (after storing -255 there) when a part is missing.
int doc_handler_context(ZkEngineContext* ctx, void* parse_state, MarkupHandlerContext* out);
// Stores -255 in the markup error word (and -17 in last_error for a pool
// failure code).
void doc_markup_fail(ZkEngineContext* ctx, int code);

// The three receivers of the parser's events.
void doc_markup_element_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_markup_element_end(ZkEngineContext* ctx, void* parse_state, const char* name);
void doc_markup_text(ZkEngineContext* ctx, void* parse_state, const char* bytes, uint32_t length);
// Elements the vocabulary does not know: kept balanced on the style stack.
void doc_unknown_element_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_unknown_element_end(ZkEngineContext* ctx, void* parse_state, const char* name);

// Pushes a copy of the top entry (0, or the failure stored as -255) and
// pops the top entry, copying its position fields back into the new top
// and releasing the popped entry's references.
int doc_style_push_copy(ZkEngineContext* ctx, MarkupHandlerContext* hc);
int doc_style_pop(ZkEngineContext* ctx, MarkupHandlerContext* hc);
// The group of a node kind the entry made and owns (null when none); the
// pop that takes it out of the top entry first (out null when there was
// none or the pop failed, which frees it).
ContentNode* doc_style_own_group(const StyleState* entry, int32_t kind);
int doc_style_pop_taking(ZkEngineContext* ctx, MarkupHandlerContext* hc, int32_t kind, ContentNode** out);
// Pops entries down to the given depth, as their end tags would (unplaced
// groups freed); what a parse leaves open is closed so.
void doc_style_unwind(ZkEngineContext* ctx, CompositionState* composition, uint32_t depth);
// The value of an attribute given by its long name or its short code (null
// when absent).
const char* doc_attr_value(const char* const* attributes, const char* long_name, const char* short_code);

// Frees what a parse state holds (its collectors); the state itself is the
// caller's.
void doc_markup_state_release(ZkEngineContext* ctx, MarkupParseState* state);
