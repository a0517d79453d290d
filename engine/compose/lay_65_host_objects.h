// Host objects of the page, the line upkeep of object placement and layer
// moves.
#pragma once

#include <cstdint>

#include "engine/compose/lay_10_shared.h"
#include "engine/compose/lay_25_regions.h"
#include "engine/zkengine.h"

// ------------------------------------------------ host objects of the page

struct ObjectNode;

// What the host is told about one object (its strings are 16-bit).
struct HostObjectReport {
  const uint16_t* source;
  const uint16_t* mime;
  int32_t data_size;
  const uint16_t* alt_source;
  const uint16_t* alt_mime;
  int32_t alt_size;
  int32_t x, y, width, height;
  int32_t clip_left, clip_top, clip_right, clip_bottom;  // right and bottom inclusive
  int32_t state;
  int32_t in_book;
};
// The viewer's object callback: (user, object id, report) -> 0 or an error.
using HostObjectCallback = int32_t (*)(void* user, int32_t id, const HostObjectReport* report);

// Object states: new, newly shown, newly shown starting by itself, shown,
// removed, hidden.
enum : uint8_t {
  kHostObjNew = 0,
  kHostObjShown1 = 1,
  kHostObjAutostart = 7,
  kHostObjShown = 2,
  kHostObjRemoved = 4,
  kHostObjHidden = 255,
};

struct HostObject {
  int32_t id;
  int32_t shown;
  uint16_t* source;
  uint16_t* mime;
  int32_t data_size;
  uint16_t* alt_source;
  uint16_t* alt_mime;
  int32_t alt_size;
  int32_t in_book;
  int16_t position[2];
  int16_t size[2];
  int16_t clip[4];  // origin, width, height
  uint8_t state;
  int32_t renderable;
};

struct HostObjectList {
  int32_t last_id;
  ZkPtrArray entries;  // HostObject
  int32_t notify_enabled;
};

// A region object of a flow's region table (region kind 3).
struct RegionObjectRecord {
  RegionRecord base;
  uint8_t* background;  // three bytes, null none
  char* source;
  char* mime;
  int32_t external;     // 1: the data is outside the book
  char* alt_source;
  char* alt_mime;
  ResourceRef* image;
  int32_t host_id;
  int32_t activation;   // 1: an image the engine draws; 0: a host object
};

HostObjectList* lay_objects_alloc(ZkEngineContext* ctx);
int lay_objects_init(ZkEngineContext* ctx, HostObjectList* list);
int lay_objects_clear(ZkEngineContext* ctx, HostObjectList* list);
int lay_objects_free(ZkEngineContext* ctx, HostObjectList* list);
HostObject* lay_hostobj_alloc(ZkEngineContext* ctx);
int lay_hostobj_init(HostObject* entry);
int lay_hostobj_clear(ZkEngineContext* ctx, HostObject* entry);
int lay_hostobj_free(ZkEngineContext* ctx, HostObject* entry);
int lay_objects_find(ZkEngineContext* ctx, HostObjectList* list, int32_t id, HostObject** out);
int lay_hostobj_record(HostObjectReport* out, const HostObject* entry);
int lay_objects_notify_host(ZkEngineContext* ctx, HostObjectList* list);
int lay_objects_release_all(ZkEngineContext* ctx, HostObjectList* list);
int lay_region_object_register(ZkEngineContext* ctx, HostObjectList* list, RegionObjectRecord* record,
                               uint8_t state);
// Draws a region object of the page being painted: an engine-drawn image
// centred in its box, or a host object registered for the host to show;
// what cannot be shown gets the placeholder box.
int lay_region_object_draw(ZkEngineContext* ctx, RegionObjectRecord* record);
// The node's resource gives source and type (its kind is the object type
// code), `word` its host id, `pointer_b` an alternative ObjectNode; a node
// whose `word_d` is non-zero starts by itself.
int lay_object_run_register(ZkEngineContext* ctx, HostObjectList* list, ObjectNode* node, const int16_t* position,
                            const int16_t* clip);
int lay_object_show(ZkEngineContext* ctx, HostObjectList* list, ObjectNode* node);
// A one-off report (object id 0) of a page's or flow's video that is not
// one of the listed objects: its source and the MIME type of its video
// code, when the host can render that type. The second form also asks the
// list whether reports are on.
struct MediaRecord;
int lay_media_notify(ZkEngineContext* ctx, const MediaRecord* media);
int lay_media_notify_alt(ZkEngineContext* ctx, HostObjectList* list, const MediaRecord* media);
// MIME type of an object type code (low four bits), null for 15; 1 when
// the code is registered at all.
const char* lay_object_type_mime(uint32_t code);
int lay_object_type_registered(uint32_t code);

// ------------------------------------------------ object placement: line upkeep

// Spacing after a line from a float beside it, the line's attribute bit, or
// the rules and fills of the element boxes closing at it.
int lay_line_spacing_from_boxes(ZkEngineContext* ctx, ZkFlowRecord* flow, LineRecord* line, uint32_t writing);
// Finishes again the top style's current line, the next paragraph's first
// line and its own paragraph's first and last lines; an abort is no failure.
int lay_line_refinish_current(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                              ZkPtrArray* lines);

// A record of five values filled in one go.
struct RangeRecord {
  void* data;
  int32_t value;
  int32_t count;
  int32_t width;
  int32_t height;
};
// Clears the record and stores the values; -252 for a null record.
int lay_range_record_init(RangeRecord* record, void* data, int32_t value, int32_t count, int32_t width,
                          int32_t height);
// 1 when the composed lines from the first fill the document's page extent
// (what the base's lay_float_page_full answers), else 0.
int lay_page_full_of(ZkEngineContext* ctx, CompositionState* state);

// ------------------------------------------------ layer moves

// Starts the move between the current item's adjacent layer sets: the frame
// timer runs once every frame's images are decoded (0 with it paused until
// then); -255 for sets that are not adjacent or missing.
int lay_layer_move_start(ZkEngineContext* ctx, DocumentRecord* document);
// Copies the decoded bitmap of an image, clipped to `clip` (bitmap
// coordinates, doubled for half-scale bitmaps), into `area` with its top-left
// at `point`; an empty clip draws nothing and gives 0.
int lay_image_place(ZkEngineContext* ctx, DocumentRecord* document, ResourceRef* image, ZkPoint16 point,
                    const ZkRect16* clip, BlendBuffer* area);
struct LayerSet;
// Places every layer of a group at its offset from `point`, clipped to the
// item's page box: tiled layers through the tile grid, others as images.
int lay_layer_group_place(ZkEngineContext* ctx, void* ctx2, LayerSet* group, ZkPoint16 point, DocumentRecord* document,
                          ZkFlowRecord* flow, BlendBuffer* area);
// The nearest entries after and before a flow's own one that can be stepped
// into (classes 3 and 5; class 2 is passed over), as the flow's step flags
// allow; null when none. -255 for a failed load or an abort (-253 stored).
int lay_item_next_entry(ZkEngineContext* ctx, ZkFlowRecord* flow, DocumentRecord* document,
                        ZkContentHeader** out_next, ZkContentHeader** out_previous);
// Applies a part value to the current layer set of the current image-object
// flow: draws it, shakes it, tells the page-state notifier, and starts the
// timed effects and media it names. -252 for a null document.
int lay_item_apply_part_value(ZkEngineContext* ctx, DocumentRecord* document, uint16_t value);
// The display timer's callback, on the served object's context: the item's
// timer stopped, then part value 980.
int lay_item_apply_part_default(DocumentRecord* document);
