// The text engine's one interface: result codes, command codes, the engine
// context and its globals, and the control entry. Plain C++, no Qt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/zkbase.h"

// Every result an engine function returns. 0 is success, negative values are
// errors, positive values are statuses. Where two layers give one number two
// meanings, both names are listed with the same value.
enum ZkEngineResult : int32_t {
  ZK_OK = 0,

  // -1: nothing to report (an empty or absent array, a resource without a
  // size); in the command layer a null object, argument or out.
  ZK_ERR_NOTHING = -1,
  ZK_ERR_NULL_ARGUMENT = -1,
  ZK_ERR_BVF_OPEN = -1,  // BVF: a file does not open
  // -2: not found, and (file layer) a file that could not be opened; in the
  // command layer a refused command (busy object, halted viewer, code not
  // served by the kind).
  ZK_ERR_NOT_FOUND = -2,
  ZK_ERR_FILE_OPEN = -2,
  ZK_ERR_REFUSED = -2,
  ZK_ERR_BVF_EMPTY_SLOT = -2,  // BVF: the handle's slot is empty
  // -3: a step below the command layer failed; glyph sets: header unreadable.
  ZK_ERR_STEP_FAILED = -3,
  ZK_ERR_GLYPHSET_HEADER = -3,
  ZK_ERR_BVF_FREE = -3,  // BVF: freeing a container's record holder failed
  // -4: file end or size unknown, short whole-file read; glyph sets: out of
  // memory; hit tests: the point lies on neither page.
  ZK_ERR_FILE_SIZE = -4,
  ZK_ERR_GLYPHSET_MEMORY = -4,
  ZK_ERR_POINT_OFF_PAGE = -4,
  ZK_ERR_BVF_MALFORMED = -4,  // BVF: malformed or truncated file, failed seek or read
  // -5: glyph sets: already open under another state; running heads: empty.
  ZK_ERR_GLYPHSET_OPEN = -5,
  ZK_ERR_EMPTY_HEAD = -5,
  ZK_ERR_GLYPHSET_LAYOUT = -6,  // unsupported glyph layout
  ZK_ERR_NOT_PAGING = -9,       // the binding object is not in paging mode
  // Open-command results, mapped from the book opener's codes.
  ZK_ERR_OPEN_VERSION = -10,  // from -20
  ZK_ERR_OPEN_FORMAT = -11,   // from -128
  ZK_ERR_OPEN_PART = -12,     // from -21
  ZK_ERR_OPEN_DATA = -13,     // from -22
  ZK_ERR_KIND_NOT_SERVED = -14,  // content kinds 8 and 10
  ZK_ERR_UNKNOWN_CODE = -14,     // a kind operation given a code it has no step for
  ZK_ERR_POOL_FAILED = -15,      // a command failed while the pool was exhausted
  ZK_ERR_NO_MEMORY = -17,        // engine pool exhausted (also in last_error)
  ZK_ERR_BVF_ARGUMENT = -18,     // BVF: null or empty name, handle out of range
  ZK_ERR_OPEN_CHARSET = -19,     // open command: from -130
  ZK_ERR_BVF_OPEN_KEPT = -19,    // BVF: open result that keeps the container
  ZK_ERR_VERSION = -20,          // unsupported version of a data part
  ZK_ERR_OPEN_OLD_FORMAT = -20,  // open command: from -131
  ZK_ERR_BVF_VERSION = -20,      // BVF: unsupported version, kind and format id differ
  ZK_ERR_BOOK_PART = -21,        // book opener: a part failed
  ZK_ERR_BVF_OPEN_KEPT2 = -21,   // BVF: second open result that keeps it open
  ZK_ERR_BOOK_DATA = -22,        // book opener: bad data
  ZK_ERR_RESOURCE_MISSING = -23,  // named resource missing
  ZK_ERR_BVF_ABORTED = -23,       // BVF: the abort flag is set
  ZK_ERR_BVF_LOCK = -24,          // BVF: lock not taken in time
  ZK_ERR_NAME_TOO_LONG = -99,     // command layer: a read name does not fit
  ZK_ERR_VIEW_FRAME = -99,        // command layer: view frame or style missing
  ZK_ERR_NOT_CREATED = -99,       // command layer: a result record could not be made
  ZK_ERR_OBJECT_ANCHOR = -99,     // command layer: the selection came to rest on an object
  ZK_ERR_SHORT_READ = -127,       // a read delivered fewer bytes than expected
  ZK_ERR_BVF_NO_STATE = -127,     // BVF: no state block, null argument, no slot
  ZK_ERR_BOOK_FORMAT = -128,      // book opener: not a book of a known format
  ZK_ERR_CHARSET = -130,          // unsupported declared character set
  ZK_ERR_BOOK_OLD = -131,         // book opener: outdated format
  ZK_ERR_BUFFER_SMALL = -163,     // caller's buffer smaller than the media file
  ZK_ERR_LAYOUT_STEP = -192,      // a header or layout step failed
  ZK_ERR_ZOOM_REFUSED = -193,     // zoom level not allowed
  ZK_ERR_DATA_PART = -194,        // a data part could not be read
  ZK_ERR_UDT_TAG = -195,          // user-data file: wrong tag or identity
  ZK_ERR_MARKUP_SYNTAX = -196,    // the markup parser refused the section's bytes
  ZK_ERR_IMAGE_MISSING = -198,    // image header missing or not an image
  ZK_ERR_DECODE = -249,           // an image could not be decoded
  ZK_ERR_ARGUMENT = -252,         // required argument null or out of range
  // -253: the abort poll asked to stop (also in the viewer's abort_status);
  // in the image layer the host's "busy" answer.
  ZK_ERR_ABORTED = -253,
  ZK_ERR_BUSY = -253,
  ZK_ERR_WRONG_TYPE = -254,  // a record of the wrong type
  ZK_ERR_GENERAL = -255,     // no viewer, document or section item; bad state

  // Positive statuses.
  ZK_STATUS_ACCEPTED = 1,          // parse accepted the whole stream
  ZK_STATUS_HOST_CANCELLED = 247,  // the host cancelled an image decode
  ZK_STATUS_INDEX_FAILED = 254,    // section index build failed (internal)
  // Node selection: an extension over more units than a selection holds
  // was refused and the selection left as it was.
  ZK_STATUS_SELECTION_REFUSED = 248,
  // Viewer modes: the page end was saved already, nothing new to show.
  ZK_STATUS_NOTHING_SAVED = 246,
};

// Command codes of the control entry.
enum EngineCommandCode : uint16_t {
  CMD_CONTENT_CREATE = 0,
  CMD_CONTENT_CLOSE = 1,
  CMD_GET_KIND_STATUS = 3,
  CMD_QUERY_STATE = 4,
  CMD_OPEN_CHECK = 16,
  CMD_OPEN_CONTENT = 17,
  CMD_POSITION_AND_CLOSE = 18,
  CMD_UPDATE_VIEW = 19,
  CMD_ACTIVATE = 20,
  CMD_DEACTIVATE = 21,
  CMD_IS_ACTIVE = 22,
  CMD_JUMP_LIST_OPEN = 32,
  CMD_JUMP_LIST_CLOSE = 33,
  CMD_JUMP_LIST_AVAILABLE = 34,
  CMD_JUMP_COUNT_GET = 35,
  CMD_JUMP_TARGET_GET = 36,
  CMD_PANEL_SHOW = 48,
  CMD_NAME_LOOKUP = 51,
  CMD_TEXT_LIST = 64,
  CMD_STEP_COMMAND = 96,
  CMD_STEP_ACTION = 97,
  CMD_KIND_FLAGS_GET = 100,
  CMD_GOTO_ITEM_START = 112,
  CMD_GOTO_ITEM_END = 113,
  CMD_KIND_VALUE_SET = 114,
  CMD_PAGE_VALUE_GET = 115,
  CMD_GET_VIEW_INFO = 116,
  CMD_HISTORY_FORWARD = 128,
  CMD_HISTORY_BACK = 130,
  CMD_KIND_ITEM_GET_160 = 160,
  CMD_KIND_ITEM_GET_161 = 161,
  CMD_MARK_USER_ADD = 162,
  CMD_MARK_USER_SET = 163,
  CMD_MARK_GET = 164,
  CMD_MARK_USER_GET = 165,
  CMD_MARK_IS_VALID = 166,
  CMD_MARK_USER_IS_VALID = 167,
  CMD_MARK_USER_REMOVE = 168,
  CMD_MARK_COUNT = 169,
  CMD_SAVE_START_MODE = 176,
  CMD_TEXT_SEARCH = 177,
  CMD_VIEW_PROPS_GET = 193,
  CMD_VIEW_SETTINGS_SET = 194,
  CMD_OPTION_BYTE_GET = 195,
  CMD_GET_NONE_196 = 196,
  CMD_SWITCH_GET_197 = 197,
  CMD_SWITCH_SET_198 = 198,
  CMD_VIEWER_MODE_SET = 208,
  CMD_MARKER_GOTO = 225,
  CMD_MARKER_REMOVE = 227,
  CMD_MARKER_COLOUR_SET = 229,
  CMD_MARKERS_CLEAR = 230,
  CMD_LEAVE_MODE = 256,
  CMD_POINT_SET = 272,
  CMD_POINT_MOVE = 273,
  CMD_POINT_ACT = 274,
  CMD_FOLLOW_SWITCH_SET = 275,
  CMD_FOLLOW_SWITCH_GET = 276,
  CMD_POINT_PROBE = 277,
  CMD_POINT_INFO = 278,
  CMD_OBJECT_GEOMETRY = 279,
  CMD_VIEW_RECT_SET = 512,
  CMD_GET_VIEW_AREA = 513,
  CMD_VIEW_FLAGS_GET = 528,
  CMD_ZOOM_LEVEL_COUNT = 544,
  CMD_ZOOM_LEVEL_GET = 545,
  CMD_ZOOM_LEVEL_SET = 546,
  CMD_ZOOM_MODE_ENTER = 547,
  CMD_VALUES_GET = 576,
  CMD_LINK_STEP = 577,
  CMD_LINK_CLASS_GET = 592,
  CMD_DOC_FILE_READ = 608,
  CMD_MEDIA_FILE = 609,
  CMD_WRITING_FLAGS_GET = 610,
  CMD_RESOURCE_LOOKUP = 768,
  CMD_ECHAR_RENDER = 769,
  CMD_ENGINE_START = 4096,
  CMD_ENGINE_SHUTDOWN = 4097,
  CMD_RELEASE_ITEM_RESOURCES = 4176,
  CMD_LAYOUT_PROPS_GET = 4208,
  CMD_LIST_AREA_SET = 4224,
  CMD_FLAGS_PHASE_GET = 4240,
  CMD_COLLECT_VISIBLE = 4256,
  CMD_BOOK_PROPERTIES_GET = 4304,
  CMD_MARKER_QUERY = 4305,
  CMD_PAGE_RANGE = 4306,
  CMD_MARKER_COLOUR_GET = 4307,
  CMD_MARKER_ADD = 4308,
  CMD_USER_VALUE_SET = 4309,
  CMD_SET_SWITCH = 4339,
  CMD_ITEM_SEARCH = 4353,
  CMD_ITEM_PROPS = 4354,
  CMD_LAYOUT_PROPS = 4355,
  CMD_POSITION_VALUE_4371 = 4371,
  CMD_RANGE_END_POINTS = 4372,
  CMD_USERDATA_LISTS_GET = 4373,
  CMD_POSITION_CONVERT = 4374,
  CMD_POSITION_VALUE_4375 = 4375,
  CMD_RANGE_RECTS = 8192,
};

struct ViewerRecord;
struct MarkupParser;
struct EngineContentObject;

// Scanner input buffer of the markup parser: bytes with two spare bytes.
struct ZkMarkupInput {
  uint8_t* data;
  uint32_t size;   // bytes that fit, spare bytes not counted
  uint32_t fill;   // bytes held
  uint32_t pos;    // next byte to scan
  uint32_t owned;  // 1 when data comes from the pool
  uint32_t state;  // 1 once the reader reported the end
};

// Per-context engine state, reached through the context's first field.
struct ZkEngineGlobals {
  ViewerRecord* viewer;
  ZkMemPool pool;
  uint8_t** default_char_pages;  // 256 page pointers, or null
  int32_t last_error;
  uint8_t* tok8_cursor;
  uint16_t* tok16_cursor;
  ZkPtrArray file_cache;
  uint8_t scratch_bytes[1536];
  uint16_t scratch_units[512];
  // Markup scanner and parse state.
  MarkupParser* markup_parser;
  uint32_t markup_sjis;
  ZkMarkupInput markup_input;
  uint32_t markup_start_conditions[2];
  uint8_t markup_pending[4];
  int32_t markup_token_value;
  uint32_t markup_offset;
  uint32_t tag_start;
  uint32_t text_start;
  uint32_t tag_length;
  uint32_t tag_event;
  int32_t markup_lookahead;
  uint32_t markup_syntax_errors;
  int32_t markup_stop;
  // Set to -255 by a failing element handler; handlers do nothing while set.
  int32_t MarkupErrorWord;
  // The list search status word, and the view counters cleared with it.
  int32_t list_error;
  int32_t view_counter_a;
  int32_t view_counter_b;
  uint8_t view_flag_a;
  uint8_t view_flag_b;

  // Vocabulary of the process-wide engine context, set at engine start.
  uint8_t class_run[18];
  EngineMediaCallback media_callbacks[7];
  PageEventHandler page_event_handlers[4];
  int32_t engine_defaults[11];
  const uint8_t* bit_rows[90];
  const SearchElementEntry* search_elements;
  const char* const* size_words5;
  const char* const* size_words3;
  const PageRecordReaderEntry* page_record_readers;
  uint32_t engine_word;
  uint32_t engine_flag;  // 1 once set up
  ContentSuffixEntry* content_suffixes;
  MarkupElementEntry* markup_elements;

  // Resources of the open book, and the ":LOCAL" names the host or the
  // engine made.
  const ZkBookResourceOps* book_resources;
  void* book_resources_user;
  ZkBookFormatCheck book_format;
  ZkPtrArray local_names;

  // Glyph sets of external characters (engine/markup/glyphsets.cpp), made
  // on first use.
  struct GlyphSetTable* glyph_sets;

  // Hit kinds by composed node type (index 0..10; types 2..10 are set),
  // filled at context creation.
  uint32_t hit_kinds[11];
};

struct ZkEngineContext;
struct BvfStateBlock;

// What an engine context is made with, and what its host keeps in it.
struct EngineContextInit {
  uint32_t pool_size;        // pool bytes; 0 takes the default block
  ZkEngineContext* context;  // the context made
  void* host_object;         // the host's object of the context, made by its start step
};

// A timer's callback: its argument in, a result out (0 success).
using EngineTimerCallback = int32_t (*)(void* argument);

// Timer slot states.
enum : uint16_t {
  ZK_TIMER_RUNNING = 1,
  ZK_TIMER_PAUSED = 2,
  ZK_TIMER_FINISHED = 3,
  ZK_TIMER_FREE = 0xFFFF,
};
inline constexpr uint16_t kZkTimerSlots = 10;
inline constexpr uint16_t kZkTimerUnlimited = 0xFFFF;  // repeat count without end

// One of a context's timer slots; intervals and counters are in ticks.
struct EngineTimerSlot {
  uint16_t interval;
  uint16_t counter;  // ticks since the last firing
  uint16_t state;
  uint16_t repeat;   // firings still due
  void* argument;
  EngineTimerCallback callback;
};

// One per open content object; its first field points to its globals.
struct ZkEngineContext {
  ZkEngineGlobals* globals;
  // The command layer's: the pool's memory, and the initialisation record
  // the host's stop step is handed.
  uint8_t* block;
  uint32_t block_size;
  uint32_t owns_block;
  EngineContextInit init;
  // Timers: slots 1..10 at index 0..9, driven by one host tick that runs
  // while any slot is started.
  uint32_t tick_id;
  uint16_t timers_running;
  EngineTimerSlot timers[kZkTimerSlots];
  // The BVF layer's handle table, lock and abort flag (made with the context).
  BvfStateBlock* bvf_state;
};

// The control entry: the only engine function the binding calls.
int32_t cmd_control(EngineContentObject* object, uint16_t command, void* argument, void* out,
                    void* second_argument);
