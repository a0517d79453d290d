// Page transitions and stepping of image-object flows.
#pragma once

#include <cstdint>

#include "engine/objects/obj_20_layered.h"
#include "engine/objects/obj_25_draw_requests.h"
#include "engine/zkengine.h"

// ------------------------------------------------ page transitions of image-object flows
// Transition codes 1..31 (0: none). The three operation tables are indexed
// by the code: the step count, the request of the current step (geometry
// only) and whether a step shows anything new.
using ObjTransitionCountFn = int(ZkEngineContext*, DocumentRecord*, uint32_t*);
using ObjTransitionFrameFn = int(ZkEngineContext*, DocumentRecord*, DrawRequest*);
using ObjTransitionStepFn = int(ZkEngineContext*, int32_t, int32_t, uint32_t*);
inline constexpr uint32_t kTransitionCodes = 32;
extern ObjTransitionCountFn* const TransitionFrameCountTable[kTransitionCodes];
extern ObjTransitionFrameFn* const TransitionFrameTable[kTransitionCodes];
extern ObjTransitionStepFn* const TransitionStepFilterTable[kTransitionCodes];
// Request flags of a transition frame (the draw-request flags).
enum : uint8_t {
  OBJ_FRAME_NOTHING = 0,
  OBJ_FRAME_NEW = 0x02,
  OBJ_FRAME_OLD_ALONE = 0x06,
  OBJ_FRAME_OLD_AND_NEW = 0x07,
};
// Animation bits of SectionItem::anim_kind.
enum : uint16_t {
  OBJ_ANIM_LAYER_MOVE = 0x01,
  OBJ_ANIM_TRANSITION = 0x02,
  OBJ_ANIM_SHAKE = 0x04,
  OBJ_ANIM_LAYER_HIDDEN = 0x20,
};
// Fills an image request: absent points and clips become unset (-32768).
int obj_drawreq_init_image(DrawRequest* request, const int16_t* from_point, const int16_t* from_clip,
                           const int16_t* to_point, const int16_t* to_clip, uint8_t flags);
// Frames = parameter x 150 / tick period, at least 2.
int obj_transition_frame_count(ZkEngineContext* ctx, DocumentRecord* document, uint32_t* out);
int obj_transition_step_always(ZkEngineContext* ctx, int32_t step, int32_t count, uint32_t* out);
int obj_transition_step_fade(ZkEngineContext* ctx, int32_t step, int32_t count, uint32_t* out);
// The blend level of a step (one per 150 ms, at most 10): step becomes the
// level, count the number of levels, out 0 when the level did not change.
int obj_transition_level_changes(ZkEngineContext* ctx, int32_t* step, int32_t* count, uint32_t* out);
// The last step below count that shows a new level (1 and -255: none).
int obj_transition_last_level_step(ZkEngineContext* ctx, int32_t count, int32_t* out);
ObjTransitionFrameFn obj_transition_frame_fadein, obj_transition_frame_dissolve, obj_transition_frame_slide,
    obj_transition_frame_overwrite, obj_transition_frame_box, obj_transition_frame_pushout, obj_transition_frame_wipe;
// Starts the transition of the current page on the current item; the
// frames then come from obj_anim_transition_tick.
int obj_transition_start(ZkEngineContext* ctx, DocumentRecord* document);
int32_t obj_anim_transition_tick(void* document);
// Stops the item's animation timer and sets it back to idle.
int obj_item_stop_timer(ZkEngineContext* ctx, SectionItem* item);

// Effect frames: what the view shows at the item's step, drawn from the
// previous picture and the current one.
using ObjEffectFrameFn = int(ZkEngineContext*, DocumentRecord*, DrawRequest*);
extern ObjEffectFrameFn* const EffectFrameTable[kTransitionCodes];
ObjEffectFrameFn obj_fx_fade_in, obj_fx_dissolve, obj_fx_two_images, obj_fx_overwrite, obj_fx_pushout, obj_fx_wipe,
    obj_fx_wipe_two_bands, obj_fx_wipe_center_in, obj_fx_randomblock;
// The fade patterns of n blend steps (1..10), step 1 first; null outside.
const uint16_t* obj_fx_fade_patterns(int32_t n);
// One pattern step of a fade into the buffer: pixels of the image (placed
// at the logical point) inside the view, the colour outside it.
int obj_fx_blend_fill(ZkEngineContext* ctx, int32_t step, int32_t count, BlendBuffer* buffer, ZkImageHandle* image,
                      const uint8_t* rgb, const int16_t* point);
// The random-block orders: variant 0..2, entry 0..29, 16 row masks each.
inline constexpr uint32_t kRandomBlockEntries = 30;
const uint16_t* obj_fx_block_order(ZkEngineContext* ctx, uint32_t variant, uint32_t entry);
int obj_fx_random_blocks(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, AnimatedImage* page,
                         LayerSet* set, DrawRequest* request);
// Half-resolution images start on even device pixels.
int obj_image_origin_adjust(ZkEngineContext* ctx, DocumentRecord* document, ZkImageHandle* image, int16_t* point);
int obj_image_even_clip(ZkEngineContext* ctx, const BlendBuffer* image, int16_t* point, int16_t* rect);
// Draws an image handle at a logical point, clipped to a clip in the
// image's own coordinates.
int obj_image_draw_at(ZkEngineContext* ctx, ZkImageHandle* image, DocumentRecord* document, const int16_t* point,
                      const int16_t* clip);
// Frame k of a layer set at a logical point, clipped to a clip of the
// frame's own coordinates: on the set's colour once one was applied (the
// part of the frame inside the clip is filled with it first).
int obj_layer_frame_draw(ZkEngineContext* ctx, const LayerSet* set, uint32_t k, DocumentRecord* document,
                         const int16_t* at, const int16_t* clip);
// Drawing a page of an image-object flow at a point: its base image cut
// to a clip of the image's coordinates; its layer set (given the page's
// colour) cut to a clip of page coordinates, the abort poll before each
// layer; a rectangle filled with the page's colour with the base image and,
// given a layer clip, the layer set in it. -252 null argument.
int eng_draw_page_image_at(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, AnimatedImage* page,
                           const int16_t* point, const int16_t* clip);
int eng_draw_layerset_at(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, AnimatedImage* page,
                         LayerSet* set, const int16_t* point, const int16_t* clip);
int eng_draw_page_in_rect(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, AnimatedImage* page,
                          LayerSet* set, const int16_t* point, const int16_t* image_clip, const int16_t* layer_clip,
                          const int16_t* rect);
// One transition tick on a context (the timer callback's body).
int obj_anim_transition_step(ZkEngineContext* ctx, DocumentRecord* document);
// The draw of an image-object page for a request: the running transition's
// frame, the shaken layer set, the page image or the still picture.
int obj_imgflow_draw_page(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
// Draws only what is decoded; 0 without drawing otherwise.
int obj_imgflow_render_page(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request);
// The end of an animation: code 16 the transition's last frame, 1012 and
// 80 the still page once the animation stopped.
int obj_imgflow_final_state(ZkEngineContext* ctx, DocumentRecord* document, int32_t code);

// ------------------------------------------------ stepping image-object flows
// A place in an image-object flow: page and layer set (255: the page's
// last); positions are page x 256 + layer set.
struct ImagePlace {
  ZkFlowRecord* flow;
  uint16_t page;
  int32_t paragraph;  // -1: derived from the page
  uint8_t layer;
  // Carried with the place, not read by the step engine.
  int32_t value_a;
  int32_t value_b;
  uint8_t sub;        // the paragraph's sub-index
  BlendBuffer* bitmap;
};
// Fills a place (its bitmap cleared); -252 for a null place.
int eng_place_init(ImagePlace* place, ZkFlowRecord* flow, uint16_t page, int32_t paragraph, uint8_t layer,
                   int32_t value_a, int32_t value_b, uint8_t sub);
// Step flags of a move.
enum : uint16_t {
  OBJ_STEP_DECIDES_FRAMES = 0x01,
  OBJ_STEP_TRANSITION = 0x02,
  OBJ_STEP_PARAGRAPH = 0x08,
  OBJ_STEP_TIMED = 0x20,
  OBJ_STEP_ENTER = 0xFFF6,
  OBJ_STEP_BACK = 80,
  OBJ_STEP_NEXT_LAYER = 245,
  OBJ_STEP_NEXT_PAGE = 246,
  OBJ_STEP_TIMER = 980,
  // The part value of a timed layer set shown before its display time ends.
  OBJ_PART_DRAW = 0x0010,
};
// Before the shown place changes or the flow is left: the host's two timed
// effects hear of the change (only while the document's display mode is
// 0; then a viewer is needed, -255), and its own resource stops. A
// callback's non-zero answer is returned (-255 for the resource's).
int obj_imgflow_tell_host(ZkEngineContext* ctx, DocumentRecord* document, uint16_t flags);
// Moves the current item to a place and shows it.
int obj_imgflow_goto(ZkEngineContext* ctx, DocumentRecord* document, const ImagePlace* target, uint16_t flags);
// Shows the item's current place; a show whose images are not decoded
// keeps its flags in the item's pending show.
int obj_imgflow_show(ZkEngineContext* ctx, DocumentRecord* document, uint16_t flags);
// Applies the step flags as the layer set's part value; a timed layer set
// is drawn at once and its display timer started.
int obj_imgflow_after_show(ZkEngineContext* ctx, DocumentRecord* document, uint16_t flags);
int obj_imgflow_resume_show(ZkEngineContext* ctx, DocumentRecord* document, uint16_t flags);
// The display timer: the timed layer set's part value (its effects) is
// applied.
int32_t obj_imgflow_display_tick(void* document);
// The next and previous place of the current item (the page commands).
int obj_imgflow_next(ZkEngineContext* ctx, DocumentRecord* document);
int obj_imgflow_prev(ZkEngineContext* ctx, DocumentRecord* document);
// The current page number (1-based, over the item's page entries) and the
// item's page total; both 0 when the item keeps no per-entry page counts.
int obj_imgflow_progress(ZkEngineContext* ctx, DocumentRecord* document, int32_t* number, int32_t* total);
// The current layer set's two values (its target page and anchor): both 0
// when the first is 0.
int obj_imgflow_layerset_values(ZkEngineContext* ctx, DocumentRecord* document, uint32_t* first, uint32_t* second);
// Page n (1-based, over the item's page entries; an entry marked single
// counts once when single is set): the page and its entry index.
int obj_imgflow_page_by_number(ZkEngineContext* ctx, DocumentRecord* document, uint32_t n, int32_t single,
                               AnimatedImage** out, uint32_t* entry);
// The page an object id names: three base-62 digits in bytes 3, 2, 1;
// -255 for another character.
int obj_imgflow_page_of_id(uint32_t id, uint16_t* out);
// A scroll offset kept so that an image larger than the view covers it and
// a smaller one stays inside it.
int32_t obj_imgflow_clamp_offset(int32_t offset, int32_t image, int32_t view);
// Scrolls the current paragraph image (image size given) by the deltas.
int obj_imgflow_scroll(ZkEngineContext* ctx, DocumentRecord* document, int32_t image_w, int32_t image_h,
                       int32_t inline_delta, int32_t block_delta);
// The shake offset at a step for an amplitude sum.
int32_t obj_shake_offset(int32_t amplitude, int32_t step);
// The item's pending load: registered by an animation that waits for
// images, run (and cleared) once they are decoded.
int eng_frame_record_set(SectionItem* item, int (*callback)(ZkEngineContext*, DocumentRecord*),
                         DocumentRecord* document);
int eng_frame_record_complete(ZkEngineContext* ctx, SectionItem* item);
// One layer-move or shake tick on a context (the timer callbacks' bodies).
int obj_anim_layer_move_step(ZkEngineContext* ctx, DocumentRecord* document);
int obj_anim_shake_step(ZkEngineContext* ctx, DocumentRecord* document);
int32_t obj_anim_shake_tick(void* document);
// The request that shows the current page as it stands: the layer set's
// window (flags 0x0A), or in page-image mode the scrolled page image (0x10).
int obj_imgflow_request(ZkEngineContext* ctx, SectionItem* item, DrawRequest* out);
// (-scroll x, -scroll y, view width, view height) of the current item.
int obj_item_view_box(DocumentRecord* document, ZkFlowRecord* flow, ZkRect16* out);
// Redraws the current image-object item in animation display mode 1: the
// running animation's step again, else the page as it stands.
int obj_anim_redraw(ZkEngineContext* ctx, DocumentRecord* document, void* argument);
// Paging and edge flags of the current image-object place (layer-set mode).
int obj_imgflow_paging(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out);
int obj_imgflow_edges(ZkEngineContext* ctx, DocumentRecord* document, int16_t* out);
// Asks for the images of a request at the displayed page's cache level.
int obj_imgflow_load_request(ZkEngineContext* ctx, SectionItem* item, const DrawRequest* request);
// After a page is drawn: the next layer set's (or the next page's) images
// are asked for at level 2, so the next step finds them decoded.
int obj_imgflow_prefetch_next(ZkEngineContext* ctx, ZkFlowRecord* flow, SectionItem* item);
// Leaving the flow: the timer stopped, the blend picture freed.
int obj_imgflow_release(ZkEngineContext* ctx, SectionItem* item);
// Marks what a request shows as the displayed page's (cache level 3).
int obj_imgflow_mark_request(ZkEngineContext* ctx, SectionItem* item, const DrawRequest* request);
