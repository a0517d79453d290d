// Layered objects: layer sets, animated images and layer moves (records only).
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// ------------------------------------------------ layered objects (records only)

// One layer of an animated image: frame images at offsets shown in the
// item's window over the base image. The readers and operations belong to
// the layered-object layer; the byte fields keep the names of the layer
// record they are read from.
struct AnimatedImage;
struct LayerSet {
  uint8_t kind;
  AnimatedImage* owner;
  int16_t position[2];     // the point of the base image the window centres on
  uint8_t index;           // 255 none
  uint8_t repeat;          // repeat count; also the move speed byte (flag 0x04)
  BlendBuffer* pixels;     // released with the record
  uint8_t frame_count;     // more than one: a frame animation
  ZkImageHandle** frames;  // one registered image per frame
  int16_t* offsets;        // two values per frame
  uint16_t* text;
  void* block_a;
  void* block_b;
  uint8_t flags;
  // Read from the layer record, by its flag bits.
  uint8_t placement;       // placement mode; alignment byte for mode 1
  uint8_t alignment;
  uint8_t byte_a;          // 0x40: first effect kind
  uint8_t byte_b;          // 0x02: shake direction (0xFF when absent)
  uint8_t byte_c;          // 0x02: shake duration
  uint8_t byte_d;          // 0x80: display time, 500 ms units
  void* audio;             // 0x20: media reference, null none
  uint8_t pair[2];         // 0x08: second effect kind and strength index
  uint32_t target_page;    // 0x01
  uint32_t anchor_id;
  // The colour (5-6-5) the frames show on, once one was applied.
  uint16_t colour;
  uint8_t has_colour;
};

// An animated image: base image, optional transition, layers.
struct AnimatedImage {
  ZkImageHandle* base;     // the one-slot holder of the registered base image
  uint8_t colour[3];
  uint8_t has_colour;
  uint8_t layer_count;
  LayerSet** layers;
  uint8_t image_option;
  uint16_t transition;
  uint8_t transition_param;
  int16_t origin[2];       // box-free origin, scaled to the image
  char* transition_name;
  uint32_t transition_name_length;
  uint16_t value_10;       // read under flag 0x10
};

// A frame of a move between two layer sets: the window point and the
// visible region of the base image.
struct LayerMoveFrame {
  int16_t point[2];
  int16_t region[4];
};
// Layered-object operations the layer move uses (the layered-object layer
// builds them): the animated image of a page of an image-object flow, the
// move's step count, one interpolated frame, loading the frame images of a
// set at a point and testing them (with the base image) decoded, the
// background colour, and the timer step of a move.
int eng_object_page_get(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, int32_t page,
                        AnimatedImage** out);
int lay_layerset_move_frames(ZkEngineContext* ctx, DocumentRecord* document, AnimatedImage* image, uint32_t from,
                             uint32_t to, int32_t* out_count);
int lay_layerset_interpolate(ZkEngineContext* ctx, SectionItem* item, AnimatedImage* image, uint32_t from,
                             uint32_t to, int32_t step, int32_t count, LayerMoveFrame* out);
int lay_layerset_load_frames(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* document, const int16_t* point,
                             int32_t level);
int lay_layerset_ready_with_base(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* document,
                                 const int16_t* point, const int16_t* region, uint32_t* out);
int eng_anim_background_color(DocumentRecord* document, ZkFlowRecord* part, AnimatedImage* image, uint8_t* out);
int32_t obj_anim_layer_move_tick(void* argument);
