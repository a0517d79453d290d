// Placed objects, layered-object operations, animated images, frame sets and
// media records.
#pragma once

#include <cstdint>

#include "engine/objects/obj_15_binary_files.h"
#include "engine/objects/obj_20_layered.h"
#include "engine/zkengine.h"

// ------------------------------------------------ placed objects
// A record 1105: an object placed on a page by a style block whose lengths
// carry units ("em", "%", "dot").
struct PlacedObject {
  uint32_t index;       // in the object table
  uint64_t value;       // the caller's
  int16_t width;
  int16_t height;
  uint8_t flag_bits;    // 0xC0 and 0x30 of the block's first flag byte
  uint8_t style_flags;  // 0x01 vertical, 0x02 horizontal, 0x04 second length, 0x08 alignment
  char* lengths[3];     // vertical, horizontal, second; pool texts as read
  uint8_t alignment;    // 0x20 .. 0xE0
  uint8_t number_flags; // 0x01 percentage, 0x02 second percentage, 0x04 pixels
  int32_t numbers[3];
  uint8_t extra_flags;  // 0x01 text, 0x02 dots, 0x04 number, 0x08 sub-record
  char* text;
  int32_t dots;
  int32_t number;
  uint8_t boolean;
  uint8_t kept_bits;    // 0x1C of the fourth flag byte, 0xC0 of the fifth
  uint8_t kept_bits_b;
};
struct PlacedLayout {
  int16_t horizontal;
  int16_t vertical;
  int16_t third;
  int32_t type;
  int32_t placed;
};
// Reads a record 1105 at the cursor into out (zeroed first); the cursor ends
// at the record's end, or stays at its start on a failure (nothing kept).
// ratio {numerator, denominator} for "dot" (null: 1/1). 0, -194, -17.
int obj_read_placed_object(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t index, uint32_t table_count,
                           uint64_t value, const uint16_t* ratio, PlacedObject* out);
void obj_placed_object_clear(ZkEngineContext* ctx, PlacedObject* object);
// The placement type of an alignment byte (1..7), -255 for other values.
int obj_placement_type(uint8_t alignment);
// Offsets of a placed object: size_value e (bit 0x8000: refused), base size
// g, the extent start..end. 0 and the last offset in *last; -255.
int obj_placement_offsets(ZkEngineContext* ctx, const PlacedObject* object, int32_t size_value, int32_t base_size,
                          int32_t start, int32_t end, PlacedLayout* entry, int32_t* last);

// ------------------------------------------------ layered-object operations
inline constexpr int16_t kLayerNoPoint = static_cast<int16_t>(0x8000);
int lay_layerset_init(LayerSet* set);
LayerSet* lay_layerset_alloc(ZkEngineContext* ctx);
int lay_layerset_free(ZkEngineContext* ctx, LayerSet* set);
// Geometry over plain sizes: the position for an alignment mode 0..4 (base
// image wi x hi, item w x h); the window point and the visible region of a
// position; a region moved by a point clipped to the item (all 0 when they
// do not overlap). 0, or -252 for a bad mode or argument.
int lay_layer_align_position(int32_t wi, int32_t hi, int32_t w, int32_t h, int32_t mode, int16_t* out);
int lay_layer_window(int32_t wi, int32_t hi, int32_t w, int32_t h, const int16_t* position, int16_t* out_point,
                     int16_t* out_region);
int lay_layer_clip(int32_t w, int32_t h, const int16_t* point, int16_t* region);
// The move speed for a view size sum and the repeat count, and the steps of
// a move over a distance at a tick period (at least 1).
int32_t lay_layer_move_speed(int32_t view_sum, uint8_t repeat);
int32_t lay_layer_move_steps(int32_t speed, int32_t tick, int32_t distance);
// The same against the current item and an animated image's base image.
int lay_layerset_align(ZkEngineContext* ctx, LayerSet* set, ZkImageHandle* base, int32_t mode);
int lay_layerset_position_at(ZkEngineContext* ctx, SectionItem* item, AnimatedImage* image, const int16_t* point,
                             int16_t* out_point, int16_t* out_region);
int lay_layerset_shift(ZkEngineContext* ctx, SectionItem* item, AnimatedImage* image, const int16_t* point,
                       int16_t* region);
int lay_layerset_clip_to_item(SectionItem* item, const int16_t* point, int16_t* rect);

// ------------------------------------------------ animated-image pieces
// The transition code of a counted name (compared exactly), -194 unknown.
int obj_transition_code(const uint8_t* name, uint32_t length);
// A frame image's registered name: the file name then
// ":CDI_<page id hex>_<image index>_<layer>_<frame>", in a pool block of its
// exact size; 0, -255, -17.
int obj_frame_image_name(ZkEngineContext* ctx, const char* file, uint32_t page_id, uint32_t image_index,
                         uint32_t layer, uint32_t frame, char** out);
// out = 1 while every frame image of the set is loaded in its part of the
// current item's window at the point (the no-point pair: 1 at once). Each
// frame polls the abort test first: on stop the viewer's last result
// becomes -253 and the result -255.
int lay_layerset_frames_ready(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* document, const int16_t* point,
                              uint32_t* out);
// Raises the cache level of each frame's visible part.
int lay_layerset_keep_frames(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* document, const int16_t* point,
                             int32_t level);
// ------------------------------------------------ layer records and frame loading
// Frees everything a layer owns and the record itself; -255 without an open
// document.
int lay_layerset_clear(ZkEngineContext* ctx, LayerSet* set);
// A point scaled by the ratio of the held image's decoded to its declared
// size; -252 null argument, -255 empty holder.
int eng_layer_ref_resolve(ZkEngineContext* ctx, const ZkImageHandle* holder, const int16_t* point, int16_t* out);
// Stores the resolved point as the layer's position; -252 null argument.
int lay_layerset_set_index(ZkEngineContext* ctx, LayerSet* set, const ZkImageHandle* reference, const int16_t* point);

// ------------------------------------------------ animated-image and frame-set readers
// Where an animated image sits: its page's id, its index in the media flow
// and the flow its images are registered for.
struct ObjAnimationPlace {
  uint32_t page_id;
  uint32_t index;
  ZkFlowRecord* flow;
};
// Records 1089 and 1093 (layers in 1094 records) at the cursor into out,
// which receives its parts only on success; on a failure everything read is
// released and the cursor is back at the record's start. 0, -194 (bad
// record, unknown kind, transition or placement), -17, -255 on abort (-253
// in the viewer), -252 for a null cursor or out.
int obj_read_animation(ZkEngineContext* ctx, ObjCursor* cursor, const ObjAnimationPlace* place, AnimatedImage* out);
int obj_read_animation_b(ZkEngineContext* ctx, ObjCursor* cursor, const ObjAnimationPlace* place,
                         AnimatedImage* out);
int obj_animation_release(ZkEngineContext* ctx, AnimatedImage* image);
// A frame image of layer/frame: 0 with out set, or 0 with out null for an
// unknown kind or a size below 1 (its fields are read past); -194, -17.
int obj_read_frame_image(ZkEngineContext* ctx, uint32_t page_id, uint32_t image_index, uint32_t layer,
                         uint32_t frame, ObjCursor* cursor, int option, ZkFlowRecord* flow, ZkImageHandle** out);
// A frame set (record 1091): its head with empty image slots, and image k
// registered into slot k on demand. The cursor is at the record's start
// for both and stays there for the image; a failed head leaves it there.
struct FrameSet {
  uint16_t value;
  uint8_t count;
  ZkImageHandle** images;
  uint8_t colour[3];
  uint8_t has_colour;
};
int obj_read_frame_set_head(ZkEngineContext* ctx, ObjCursor* cursor, FrameSet* out);
int obj_read_frame_set_image(ZkEngineContext* ctx, ObjCursor* cursor, ZkFlowRecord* flow, FrameSet* set, uint32_t k);
int obj_frame_set_release(ZkEngineContext* ctx, FrameSet* set);
// Media records (sounds and videos of a page, a flow's background sound):
// the source name owned on the engine pool and the type code; the MIME
// text of a video code and, separately, of a sound code (the constant
// strings are never freed by callers).
struct MediaRecord {
  char* source;
  uint16_t type;  // 0: not recognised
  uint64_t reserved;
};
int obj_media_init(MediaRecord* record);
int obj_media_release(ZkEngineContext* ctx, MediaRecord* record);
int obj_media_video_mime(ZkEngineContext* ctx, const MediaRecord* record, const char** out);
int obj_media_audio_mime(ZkEngineContext* ctx, const MediaRecord* record, const char** out);
