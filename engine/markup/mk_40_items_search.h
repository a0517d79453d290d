// Section items made, finished and freed, and search pages (dictionary
// look-up forms) with their key-input regions and rows.
#pragma once

#include <cstdint>

#include "engine/markup/mk_10_nodes.h"
#include "engine/zkengine.h"

// ------------------------------------------------ section items
// A section item on the pool (null and -17 when exhausted), set to its
// initial values (no entries), finished once it is the document's, freed
// with what it owns (media stopped, notes saved, records released).
struct SearchPage;
SectionItem* doc_item_alloc(ZkEngineContext* ctx);
int doc_item_init(ZkEngineContext* ctx, SectionItem* item);
int doc_item_init_rest(ZkEngineContext* ctx, SectionItem* item);
int doc_item_free(ZkEngineContext* ctx, SectionItem* item);
// Geometry: the four values and the per-mode page sizes from width and height.
int doc_item_set_geometry(SectionItem* item, int16_t x, int16_t y, int16_t width, int16_t height);
// Re-derives the item's four margins (inline start, inline end, block
// start, block end) from the settings' page margins for the document's
// orientation mode; halved for a text flow with object placement when the
// settings ask. 0, or -255 without item, document or settings.
int doc_item_margins_update(ZkEngineContext* ctx, SectionItem* item);
// The page sizes from the item's own geometry and the margins from the
// document's settings, as they stand now; -255 for a null item or one
// without document or settings.
int doc_item_apply_geometry(ZkEngineContext* ctx, SectionItem* item);
// count entries, each holding the placeholder until loaded; -17, -255.
int doc_item_entries_alloc(ZkEngineContext* ctx, SectionItem* item, int32_t count);
// The shared record of entries not loaded.
void* doc_item_placeholder();
// An entry's record, loaded through the page-object layer when the entry
// holds the placeholder (null on failure, its code in the viewer's status
// word); its id (-255 when not loaded); the record of the entry after or
// before a record's (null past the ends); and the trim that frees the
// records no holder keeps once the busiest entry was read 100 times.
ZkContentHeader* doc_item_entry_record(ZkEngineContext* ctx, SectionItem* item, uint32_t index);
int doc_item_entry_id(ZkEngineContext* ctx, SectionItem* item, uint32_t index, uint32_t* out);
int doc_item_next_record(ZkEngineContext* ctx, SectionItem* item, const ZkContentHeader* record,
                         ZkContentHeader** out);
int doc_item_prev_record(ZkEngineContext* ctx, SectionItem* item, const ZkContentHeader* record,
                         ZkContentHeader** out);
int doc_item_trim(ZkEngineContext* ctx, SectionItem* item);
// Writes the live note lists back: mode 1 the given page's, mode 2 every
// page's that holds one.
int doc_udt_save_notes(ZkEngineContext* ctx, void* page, int32_t mode);
// Search pages, made for a new document.
SearchPage* doc_search_page_new(ZkEngineContext* ctx);
int doc_search_page_init(ZkEngineContext* ctx, SearchPage* page);
int doc_search_page_free(ZkEngineContext* ctx, SearchPage* page);
// Gives the page's title picture back (a second title of the page replaces
// the first); nothing without one.
int doc_search_page_release_title(ZkEngineContext* ctx, SearchPage* page);

// ------------------------------------------------ search pages
// "None" of the 32-bit indexes and marks of a search page.
inline constexpr int32_t kSearchNone = 0x7FFFFFFF;

// A key-input region of a search page: the index sources it searches, its
// search type, its prompt and the key types that may be typed.
enum : uint8_t {
  SEARCH_KEY_KANA = 0x01,
  SEARCH_KEY_ALPHABET = 0x02,
  SEARCH_KEY_NUMBER = 0x04,
  SEARCH_KEY_KANJI = 0x08,
};
enum SearchSource : uint8_t {
  SEARCH_SRC = 0,
  SEARCH_SRC_N,
  SEARCH_SRC_NK,
  SEARCH_SRC_W,
  SEARCH_SRC_WK,
  SEARCH_SRC_B,
  SEARCH_SRC_BK,
  SEARCH_SRC_E,
  SEARCH_SRC_EK,
  SEARCH_SOURCE_COUNT,
};
struct KeyInputRegion {
  char* sources[SEARCH_SOURCE_COUNT];  // pool strings, null when absent
  int32_t search_type;                 // 0 narrowing, 1 head-finding
  void* prompt;                        // the prompt paragraph, null until opened
  uint8_t key_types;                   // SEARCH_KEY_* (the prompt's flags byte)
  uint64_t spare;
  uint16_t* key;  // the key typed into the region (pool, terminated), null none
  // What the page draw hits: the row's label and the device rectangle of
  // the row (left, top, right, bottom); the row shows the prompt.
  uint16_t* label;
  int16_t hit_box[4];
  uint16_t prompt_length;  // bytes held in prompt_bytes
  uint8_t prompt_bytes[256];
};

// One row of a search page (a candidate or a result line).
struct SearchLine {
  RunList* runs;
  int32_t key_start;
  int32_t key_end;
};

// The section item's key-input state: mode 1 is single-line key input.
struct SearchKeyInput {
  uint8_t mode;
  int32_t value;
  int16_t value16;
};

// A search page: a dictionary look-up form shown as a flow of kind 2.
// header.owner is the section item; kind flag bit 1 marks the record.
struct SearchPage {
  ZkContentHeader header;
  uint16_t ref_count;  // 100
  uint16_t type_word;  // 65281
  uint32_t flow_id;
  uint32_t entry_index;
  // The title row: its paragraph, flags and image.
  RunList* title;
  uint8_t title_flags;
  void* title_image;
  int16_t title_width;
  int16_t title_height;
  // Scroll state of the candidate list.
  int16_t scroll;
  int16_t scroll_b;
  int16_t scroll_c;
  int32_t paging_mode;     // non-zero: the scrolling regime
  int32_t selected_entry;  // -1 none
  ZkPtrArray regions;      // KeyInputRegion, the entry rows
  int32_t entry_mark_a;    // current first line, -1 none
  int32_t entry_mark_b;    // kSearchNone when none
  int32_t result_page;     // index of the page of results shown
  int32_t candidate;       // current candidate index
  ZkPtrArray candidates;   // SearchLine while the key is being typed
  uint8_t more_candidates; // 1: a further candidate page follows
  uint16_t* key;           // the input key (pool, terminated), null none
  ZkPtrArray results;      // SearchLine: the result lines of the key
  ZkPtrArray links;        // link paragraphs, one per link title
  int32_t marks[4];        // result line marks, kSearchNone unset
  uint8_t stepping;        // 8 a step with a key, 0 one without, 255 at rest
  uint8_t direction;
  // Search state: mode (0 idle, 1 new search, 2 keep position, 4
  // restart), the visible candidates, their total, the previous and current
  // cursor, the position (0 free, 1 first line, 2 end) and flags (bit 2:
  // results changed).
  uint8_t mode;
  int32_t first_visible;
  int32_t last_visible;
  int32_t total;
  int32_t cursor_prev;
  int32_t cursor;
  uint8_t position;
  uint8_t state_flags;
  // Drawing: the first result line to show and the last one drawn, the
  // stop word (non-zero: no result line is drawn), the marked candidate, the
  // complete word (0 once the content did not fit), the indicator's image,
  // run, offset and visible height, and the redraw mark (bit 0 the entry
  // rows, bit 1 the indicator, bit 2 the whole text area; 255 everything).
  int32_t first_result;
  int32_t last_drawn;
  int32_t stop;
  int32_t marked;
  int32_t complete;
  ResourceRef* indicator_image;  // held by the document's resource list
  ContentNode* indicator_run;    // an object run of that image, not owned
  int16_t indicator_offset;
  int16_t indicator_height;
  uint8_t redraw_mark;
  // The parse: which element is open (SEARCH_OPEN_*), and the title image
  // named by the markup (kind 0 PNG, 2 JPEG, 4 the book's own; 255 none).
  uint8_t open_flags;
  uint8_t title_kind;
  char* title_source;  // pool string, null none
  // Held while the page's markup is parsed: the text's font (one counted
  // reference of the document's list), the measure of its paragraphs and
  // the markup's encoding (6 Shift_JIS, 7 UTF-8).
  FontRecord* parse_font;
  int16_t parse_measure;
  uint8_t encoding;
  // The index the layout's searches read (opened on the region's source by
  // the fill, closed with the page).
  KeySearch index;
};
enum : uint8_t {
  SEARCH_OPEN_TITLE = 0x01,
  SEARCH_OPEN_REGION = 0x02,
  SEARCH_OPEN_PROMPT = 0x04,
  SEARCH_OPEN_LINK_ITEM = 0x08,
  SEARCH_OPEN_LINK_TITLE = 0x10,
};
// Text of the search markup: one CR or LF alone is dropped; the prompt's
// bytes are kept in its region's prompt buffer (CR and LF skipped) while
// that holds at most 254 bytes.
void doc_search_text(ZkEngineContext* ctx, void* parse_state, const char* bytes, uint32_t length);
// The element events of a search page's parse: the search element table's
// handler for the name or short code; any other name does nothing.
void doc_search_element_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes);
void doc_search_element_end(ZkEngineContext* ctx, void* parse_state, const char* name);
// Parses a search page's markup into the page: its title, regions, prompts
// and link titles, their text in the document's font on one line each (cut
// with an ellipsis when too long). No text (null, 0) builds nothing and
// answers 0; -194 when the parse fails or a handler reported an error, -17
// when the pool fails, -255 without a page or a current document.
int doc_search_page_build(ZkEngineContext* ctx, SearchPage* page, const uint8_t* bytes, uint32_t length,
                          uint8_t encoding);

// The region record on the pool (null, -17 in last_error), set to its
// empty state, and freed with its sources and key.
KeyInputRegion* doc_region_new(ZkEngineContext* ctx);
int doc_region_init(KeyInputRegion* region);
int doc_region_free(ZkEngineContext* ctx, KeyInputRegion* region);
// Clears the search state and the rows found but keeps the parsed regions;
// the restart also clears the mode.
int doc_search_page_reset(ZkEngineContext* ctx, SearchPage* page);
int doc_search_page_restart(ZkEngineContext* ctx, SearchPage* page);
// The page has a key: a key with result lines, or one holding a character
// other than U+30FC.
bool doc_search_is_active(const SearchPage* page);
// No key, the cursor on the last candidate and no further candidate page.
bool doc_search_at_end(const SearchPage* page);
int doc_search_get_first(const SearchPage* page, int32_t* out);
int doc_search_set_first(SearchPage* page, int32_t first);
int doc_search_get_total(const SearchPage* page, int32_t* out);
// The key page for a page of the given extents. When the page must search
// again (`doc_search_needs_refill` for its first line) the key is looked up
// in the page's own index and the result lines that fit the block extent
// are filled, with the document turned horizontal for the time of the fill.
// Then: its first line (0 when none is marked), the lines it holds (result
// lines with a key, else the candidates) and the candidate list's scroll
// offset. The fill's failure is answered; the extents and bound only have
// to be sane.
int doc_search_page_layout(ZkEngineContext* ctx, SearchPage* page, int32_t inline_extent, int32_t block_extent,
                           uint32_t direction, int32_t bound, int32_t* first_line, int32_t* line_count,
                           int32_t* offset);
// The search type of a typed key: 5 for a leading tilde, 3 or 4 for a
// later question mark or tilde (the first one wins), else `type`.
int32_t doc_search_key_type(const uint16_t* key, int32_t type);
// Frees the result lines and candidates and clears the search state (the
// key stays); keep_regions 0 also frees the parsed regions.
int doc_search_page_clear(ZkEngineContext* ctx, SearchPage* page, int keep_regions);
// Lays the page out again for new extents from its first line: each
// region's typed key is kept, the page is cleared with its regions kept and
// searched again, and the keys are put back.
int doc_search_page_relayout(ZkEngineContext* ctx, SearchPage* page, int32_t inline_extent, int32_t block_extent);
// The source a key type searches (the k flavour when asked), null none.
const char* doc_search_source_for(const KeyInputRegion* region, int32_t type, bool kana_flavour);
