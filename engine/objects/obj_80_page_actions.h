// Binary book flows of the base, text search commands, image-object pages of
// binary books and page action objects.
#pragma once

#include <cstdint>

#include "engine/objects/obj_20_layered.h"
#include "engine/objects/obj_50_page_objects.h"
#include "engine/zkengine.h"

// ------------------------------------------------ binary book flows of the base
// obj_page_object_create reads a page object into an ObjFlow that becomes the
// flow record's body (ZkFlowRecord::book_flow); the base's block loaders read
// through it and the text of a flow's blocks is its bytes.
struct StyleState;
// Fits the top style's measure to the first text region of a flow's table
// (its width, its height in vertical writing); *second gets the number of
// text regions. 0, -255 for a missing argument.
int obj_region_style_setup(ZkEngineContext* ctx, const struct RegionTable* table, StyleState* style,
                           DocumentRecord* document, int32_t start, int32_t end, int32_t* second);

// ------------------------------------------------ text search commands
// The key kept by the document from its last search: changed is 1 when key
// differs from it (or none is kept); keep replaces it with a pool copy.
int obj_search_key_changed(ZkEngineContext* ctx, DocumentRecord* document, const uint16_t* key, int32_t* changed);
int obj_search_keep_key(ZkEngineContext* ctx, DocumentRecord* document, const uint16_t* key);
void obj_search_key_free(ZkEngineContext* ctx, DocumentRecord* document);

// ------------------------------------------------ image-object pages of binary books
// A page of an image-object flow is the animated image (1089 / 1093) that
// entry k of its media flow's offset table points at. The document keeps
// the pages read so far sorted by flow, then page; a page's level is 3
// while it is shown and drops by one each time the cache ages, the page
// going at 0.
struct ObjPageCacheEntry {
  ZkFlowRecord* flow;
  uint32_t page;
  uint8_t level;
  AnimatedImage* image;
};
struct ObjPageCache {
  uint32_t count;
  uint32_t capacity;
  ObjPageCacheEntry* entries;
};
// Marks a cached page in use (level 3); -255 when it is not cached.
int eng_object_page_use(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, int32_t page);
int eng_page_cache_age(ZkEngineContext* ctx, ObjPageCache* cache);
// Releases the cached pages of one flow (the flow is going), and the whole
// cache of a document.
int eng_page_cache_drop_flow(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow);
int eng_page_cache_free(ZkEngineContext* ctx, DocumentRecord* document);
// A page index from a three-character base-62 identifier (bytes 3, 2, 1);
// 0 or -255.
int eng_object_id_to_page(uint16_t* out, uint32_t id, DocumentRecord* document);
// An image-object position: page index in the high bits, sub-index in the
// low byte. 0, -252 for a null argument.
int eng_position_split(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, int32_t position,
                       uint16_t* page, uint8_t* sub);

// ------------------------------------------------ page action objects

// An interactive object of a page (area 12, toggle 14, link 15, media or
// hand-off 16). Every kind starts with this header; release frees what the
// object owns and is set by the kind's init. One record holds the fields of
// every kind, so lists keep them in fixed-size slots.
struct PageActionObject;
struct BufferRecord;
struct MediaRecord;
using PageActionRelease = int (*)(ZkEngineContext* ctx, PageActionObject* object);
inline constexpr uint32_t kPageActionArea = 12;
inline constexpr uint32_t kPageActionToggle = 14;
inline constexpr uint32_t kPageActionLink = 15;
inline constexpr uint32_t kPageActionMedia = 16;
// The state word toggles share (0 or 1).
struct PageToggleState {
  int32_t state;
};
struct PageActionObject {
  uint32_t kind;
  PageActionRelease release;
  int32_t number;           // -1 at init
  int32_t number_b;         // area objects: 0 once detached
  // Link fields.
  uint32_t value;
  uint8_t link_type;        // 0 a place in this book, 2 an external document
  char* target_name;        // owned on the engine pool
  char* target_mime;        // owned; the target's MIME type
  int32_t target_position;
  int32_t target_object;    // 0 none
  // Area object: the key lists search is the pair's first word.
  uint64_t area_key;
  uint32_t area_value;      // 2 at init
  uint16_t owns_buffer;
  void* buffer;
  // Toggle: the target object's number is the value's second word.
  uint64_t toggle_value;
  PageToggleState* shared;
  int32_t enabled;
  // Media or hand-off: an animated object, a text for the host, a clip.
  uint32_t animated;        // 0 none
  BufferRecord* text;
  MediaRecord* media;
};
// A list of page objects: count 0 with no array is a list not loaded yet.
struct PageObjectList {
  uint16_t count;
  PageActionObject* objects;
};
// One slot of an object table: the flow it belongs to, its area object and
// its list; the table keeps a first list of its own.
struct ObjectSlot {
  ZkFlowRecord* flow;
  PageActionObject area;
  PageObjectList list;
};
struct ObjectSlotTable {
  PageObjectList* first;
  uint16_t count;
  ObjectSlot* slots;
};

int obj_area_object_init(PageActionObject* object);
int obj_toggle_init(PageActionObject* object);
int obj_media_object_init(PageActionObject* object);
// Releases: a null object 0, another kind -255.
int obj_area_object_release(ZkEngineContext* ctx, PageActionObject* object);
int obj_toggle_release(ZkEngineContext* ctx, PageActionObject* object);
int obj_media_object_release(ZkEngineContext* ctx, PageActionObject* object);
// Calls the object's release; -255 when it fails.
int obj_object_release(ZkEngineContext* ctx, PageActionObject* object);
// A toggle flips its shared state when enabled; the target object of the
// flow shows the state (display state 2 when on, else 1).
int obj_toggle_action(ZkEngineContext* ctx, PageActionObject* object, ZkFlowRecord* flow);
// A media or hand-off object: its animated object starts, or its clip or
// text goes to the host (what plays stops first).
int obj_media_object_action(ZkEngineContext* ctx, PageActionObject* object, ZkFlowRecord* flow,
                            DocumentRecord* document);
// What a page-event handler of the engine globals is handed: the tapped
// object, the document and its writing-direction code.
struct PageActionEvent {
  PageActionObject* object;
  DocumentRecord* document;
  uint32_t direction;
};
// Fills the globals' page-event handlers 0..2 with the toggle, link and
// media / hand-off actions (kinds 14, 15, 16); done at context set-up.
void obj_page_event_handlers_install(ZkEngineGlobals* g);
// The action of the object's kind through the globals' handlers (-255 for
// another kind or an empty slot), with the document's current flow.
int obj_object_action(ZkEngineContext* ctx, PageActionObject* object, DocumentRecord* document, uint32_t direction);
PageObjectList* obj_list_alloc(ZkEngineContext* ctx);
int obj_list_init(PageObjectList* list);
// Frees every object (count and array must agree, else -255).
int obj_list_free(ZkEngineContext* ctx, PageObjectList* list);
// The first link's target position and object number; none: -255 when it
// must exist, else 0 with both 0.
int obj_list_first_link(ZkEngineContext* ctx, PageObjectList* list, SectionItem* owner, int32_t* position,
                        int32_t* object_number, int must_exist);
// Runs the objects' actions in order; a link ends the run; toggles that ran
// redraw the owner's item unless re-layout is off. An empty list -255.
int obj_list_run(ZkEngineContext* ctx, PageObjectList* list, SectionItem* owner, int no_relayout);
int obj_area_object_detach(ZkEngineContext* ctx, PageActionObject* object);
int obj_slot_init(ObjectSlot* slot);
int obj_slot_release(ZkEngineContext* ctx, ObjectSlot* slot);
ObjectSlotTable* obj_slot_table_alloc(ZkEngineContext* ctx);
int obj_slot_table_init(ObjectSlotTable* table);
int obj_slot_table_fill(ZkEngineContext* ctx, ObjectSlotTable* table, uint16_t count);
int obj_slot_table_free(ZkEngineContext* ctx, ObjectSlotTable* table);
// The first slot after *index whose key is key; none: null and index -1.
// A null table or out, or key 0: null, -255 in *result, index kept.
ObjectSlot* obj_slot_find(const ObjectSlotTable* table, uint32_t key, int32_t* index, int* result);
int obj_slot_table_run(ZkEngineContext* ctx, ObjectSlotTable* table, SectionItem* owner);
// Header and defaults of a link; a null object gives -255.
int obj_link_init(PageActionObject* object);
// Frees the link's two strings; a null object gives 0, another kind -255.
int obj_link_release(ZkEngineContext* ctx, PageActionObject* object);
// A tap on a link: running media stop and the host hears "stop" (1) and
// "ended" (7); a link into this book records the shown page in the history,
// then activates the item's entry whose id is the target object at the
// target position (its anchor), or without a target object shows the target
// position in the current flow. -255 for another kind or a failed step;
// other link types do nothing more.
int obj_link_action(ZkEngineContext* ctx, PageActionObject* object, void* unused, DocumentRecord* document,
                    uint32_t direction);
// The link of a binary book's link area: its target page is the object,
// its anchor the position (0: the page's start). -194 for ids past 31 bits.
int obj_link_from_area(const ObjLinkArea* area, PageActionObject* out);
