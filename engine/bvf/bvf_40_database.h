// Database-backed content: the views and contents of its database and the
// per-document state.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// ------------------------------------------------ database-backed content

struct ResourceRef;
struct SectionItem;

// The views and contents of "kjroot.db".
struct ViewRecord {
  int32_t column0;
  int32_t type;        // 0 text view, 2 image-book view
  uint16_t* directory; // the view's directory inside the book
  int32_t column3, column4, column5;
  int32_t direction;   // 1: pages advance to the left
  uint16_t* column7;
  int32_t column8;
  uint16_t* version;   // null for a NULL column
};

struct ContentListRecord {
  int32_t column0, column1;
  char* title;
  char* page_text;  // decimal, counted from 1
  int32_t column4;
};

struct ViewList {
  ViewRecord** views;
  uint32_t view_count;
  int32_t column8_sum;
  ContentListRecord** contents;
  uint32_t content_count;
};

struct ImageRef {
  uint8_t kind;  // 0 or 2 from the loader; 5 a level without an image
  char* path;
  int16_t width, height;
  ResourceRef* resource;
};

struct ImageLevel {
  int16_t width, height;
  ImageRef* ref;
};

struct ImagePage {
  uint8_t* background;  // red, green, blue; null none
  uint8_t spread;       // 0 alone, 1 first of a spread, 2 second
  uint8_t level_count;
  ImageLevel** levels;
  int16_t shown_width, shown_height;
  uint16_t scale_num, scale_den;
  uint8_t chosen;
  int16_t x, y;
};

// The layout works in the item's view size (its width and height).
struct ImageBook {
  SectionItem* item;
  uint16_t page_count;
  uint16_t current;
  int32_t partner;  // -1 none
  uint8_t direction;
  ImagePage** pages;
  int32_t single_page;
  uint16_t zoom_num, zoom_den;
  int32_t word;  // 1
  uint8_t last_move;  // 0 none, 1 to the page on the left, 2 to the right
  // The pending image request: active, page and level.
  int32_t pending_active;
  int32_t pending_page;
  int32_t pending_level;
  // The drag origin of the command layer.
  int16_t drag_x, drag_y;
};

// The per-document state of a database-backed book, kept in the document.
struct DbDocumentState {
  uint16_t* work_dir;
  ZkPtrArray size_names;         // original-size names (8-bit texts)
  ZkPtrArray size_replacements;  // their replacements
  ViewList* view_list;
  int32_t image_part;            // 1 when the first view is an image book
  uint8_t* rotation_class;       // 65,536 bytes, the document's pool
  uint8_t* rotation_flags;
  // The content object's view rectangle and settings (pool copies, null
  // until a command gives them).
  struct ReqRect* view_rect;
  struct ReqViewSettings* settings;
  // A text view's flow member ("<view directory>/bvmrf.bvf", 8-bit), the
  // one markup flow the book shows; null for other books.
  char* text_flow;
};

inline constexpr uint32_t kBimgTag = 0x42494D47;      // "BIMG"
inline constexpr uint32_t kDbMemberLimit = 256u << 20;  // a database read into memory

// The document's state block, made on first use (null when the pool is out).
DbDocumentState* bvf_db_state(ZkEngineContext* ctx, DocumentRecord* document);
// A database-backed book whose first view is a text view with a directory
// and a version text: the view's flow member is kept as the book's flow
// and its version text checked as a flow version (-20 when unknown, -255
// for a name that leaves the book). 0, also for any other book.
int32_t bvf_db_text_flow(ZkEngineContext* ctx, DocumentRecord* document);
void bvf_db_state_free(ZkEngineContext* ctx, DocumentRecord* document);

int32_t bvf_viewlist_load(ZkEngineContext* ctx, DocumentRecord* document, ViewList** out);
int32_t bvf_pageset_load(ZkEngineContext* ctx, DocumentRecord* document, const ViewRecord* view, ImageBook** out);
int32_t bvf_viewlist_first(ZkEngineContext* ctx, const ViewList* list, ViewRecord** out);
void bvf_viewlist_free(ZkEngineContext* ctx, ViewList* list);
void bvf_viewlist_clear(ZkEngineContext* ctx, ViewList* list);
int32_t bvf_pageset_free(ZkEngineContext* ctx, ImageBook* book);
void bvf_page_free(ZkEngineContext* ctx, ImagePage* page);
void bvf_level_free(ZkEngineContext* ctx, ImageLevel* level);
int32_t bvf_imageref_new(ZkEngineContext* ctx, DocumentRecord* document, const char* path, uint8_t kind,
                         int16_t width, int16_t height, ImageRef** out);
int32_t bvf_imageref_free(ZkEngineContext* ctx, ImageRef* ref);
ImageBook* bvf_pageset_new(ZkEngineContext* ctx);
void bvf_pageset_init(ImageBook* book);
ImagePage* bvf_page_new(ZkEngineContext* ctx);
void bvf_page_init(ImagePage* page);
ImageLevel* bvf_level_new(ZkEngineContext* ctx);
void bvf_level_init(ImageLevel* level);
ViewList* bvf_viewlist_new(ZkEngineContext* ctx);
ViewRecord* bvf_viewrec_new(ZkEngineContext* ctx);
ContentListRecord* bvf_contentrec_new(ZkEngineContext* ctx);
// A whole member into memory for SQLite (at most kDbMemberLimit bytes),
// opened read-only from there; 0, -2 for a missing member, else -255.
struct sqlite3;
int32_t bvf_db_open_member(ZkEngineContext* ctx, DocumentRecord* document, const char* member, sqlite3** out);

// Opens the side files (and with mode 1 "kjroot.db") of a book.
int32_t bvf_dbpart_open(ZkEngineContext* ctx, DocumentRecord* document, int32_t mode);
// Out 1 when the first view of the document's view list has type 2; no view
// list: 0 with out 0; a list without views or a null argument: -255.
int32_t bvf_db_part_is_type2(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out);
int32_t bvf_sizelist_load(ZkEngineContext* ctx, DocumentRecord* document, const char* member);
int32_t bvf_rotation_load(ZkEngineContext* ctx, DocumentRecord* document, const char* member);
// A whole member, 0-terminated, a pool block; absent: 0 and no buffer.
int32_t bvf_member_read(ZkEngineContext* ctx, uint32_t container, const char* member, uint8_t** out,
                        uint32_t* size);
// The built-in rotation tables.
void bvf_rotation_class_default(uint8_t* table);
void bvf_rotation_flags_default(uint8_t* table);
// The per-character orientation table a document's characters follow (bit
// 0: turned in vertical writing): the one its book loaded, else the
// built-in one (made once, never freed).
const uint8_t* bvf_rotation_flags_of(const DocumentRecord* document);
