/*
 * Each wrapper here stands in front of a layer operation and either passes the call on or answers
 * from the values in LayerFakes. The layer_real flag makes that choice for loading, readiness,
 * background, move count and move frame together, so a test cannot mix real and scripted ones.
 * Load and readiness calls are logged on both paths, before the real operation runs. Applying a
 * colour is different: it reaches the real function whatever the flag says.
 */
#include <string>

#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/LayerFakes.h"

// Frame loading, readiness and the background colour behind linker wraps:
// the tests see every call; the real ones run where a test asks for them.
#define ZK_LOAD _Z24lay_layerset_load_framesP15ZkEngineContextP8LayerSetP14DocumentRecordPKsi
#define ZK_READY _Z28lay_layerset_ready_with_baseP15ZkEngineContextP8LayerSetP14DocumentRecordPKsS6_Pj
#define ZK_BACKGROUND _Z25eng_anim_background_colorP14DocumentRecordP12ZkFlowRecordP13AnimatedImagePh
#define ZK_MOVE _Z24lay_layerset_move_framesP15ZkEngineContextP14DocumentRecordP13AnimatedImagejjPi
#define ZK_STEP _Z24lay_layerset_interpolateP15ZkEngineContextP11SectionItemP13AnimatedImagejjiiP14LayerMoveFrame
#define ZK_CAT2(a, b) a##b
// The extra level lets ZK_LOAD and the others expand before they are joined; pasting directly
// would give the symbol __wrap_ZK_LOAD, which the linker never looks for.
#define ZK_CAT(a, b) ZK_CAT2(a, b)

extern "C" int ZK_CAT(__real_, ZK_LOAD)(ZkEngineContext*, LayerSet*, DocumentRecord*, const int16_t*, int32_t);
extern "C" int ZK_CAT(__real_, ZK_READY)(ZkEngineContext*, LayerSet*, DocumentRecord*, const int16_t*,
                                         const int16_t*, uint32_t*);
extern "C" int ZK_CAT(__real_, ZK_BACKGROUND)(DocumentRecord*, ZkFlowRecord*, AnimatedImage*, uint8_t*);

extern "C" int ZK_CAT(__wrap_, ZK_LOAD)(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* d, const int16_t* point,
                                        int32_t level) {
  // Level 2 is logged as "load:2".
  zktest::layer_calls.push_back("load:" + std::to_string(level));
  return zktest::layer_real ? ZK_CAT(__real_, ZK_LOAD)(ctx, set, d, point, level) : 0;
}
extern "C" int ZK_CAT(__wrap_, ZK_READY)(ZkEngineContext* ctx, LayerSet* set, DocumentRecord* d, const int16_t* point,
                                         const int16_t* region, uint32_t* out) {
  zktest::layer_calls.push_back("ready");
  if (zktest::layer_real) return ZK_CAT(__real_, ZK_READY)(ctx, set, d, point, region, out);
  *out = zktest::layer_frames_ready ? 1 : 0;
  return 0;
}
extern "C" int ZK_CAT(__wrap_, ZK_BACKGROUND)(DocumentRecord* d, ZkFlowRecord* part, AnimatedImage* image,
                                              uint8_t* out) {
  if (zktest::layer_real) return ZK_CAT(__real_, ZK_BACKGROUND)(d, part, image, out);
  // Scripted, the background is always these three bytes, so out must have room for three.
  out[0] = 255, out[1] = 0, out[2] = 0;
  return 0;
}

// Colours applied to layer sets are recorded, then applied for real.
#define ZK_APPLY _Z24lay_layerset_apply_colorP15ZkEngineContextPvt
extern "C" int ZK_CAT(__real_, ZK_APPLY)(ZkEngineContext*, void*, uint16_t);
extern "C" int ZK_CAT(__wrap_, ZK_APPLY)(ZkEngineContext* ctx, void* layers, uint16_t colour) {
  // A call with null layers leaves no record but is still passed on.
  if (layers) zktest::applied_colours.push_back(colour);
  return ZK_CAT(__real_, ZK_APPLY)(ctx, layers, colour);
}

// Layer moves: a scripted step count and frames that step along x, unless
// a test asks for the real ones.
extern "C" int ZK_CAT(__real_, ZK_MOVE)(ZkEngineContext*, DocumentRecord*, AnimatedImage*, uint32_t, uint32_t,
                                        int32_t*);
extern "C" int ZK_CAT(__real_, ZK_STEP)(ZkEngineContext*, SectionItem*, AnimatedImage*, uint32_t, uint32_t, int32_t,
                                        int32_t, LayerMoveFrame*);
extern "C" int ZK_CAT(__wrap_, ZK_MOVE)(ZkEngineContext* ctx, DocumentRecord* d, AnimatedImage* image, uint32_t from,
                                        uint32_t to, int32_t* out) {
  // The step count and the frames below depend on the same flag, so a real count is never paired
  // with scripted frames.
  if (zktest::layer_real) return ZK_CAT(__real_, ZK_MOVE)(ctx, d, image, from, to, out);
  *out = zktest::layer_move_steps;
  return 0;
}
extern "C" int ZK_CAT(__wrap_, ZK_STEP)(ZkEngineContext* ctx, SectionItem* item, AnimatedImage* image, uint32_t from,
                                        uint32_t to, int32_t step, int32_t count, LayerMoveFrame* out) {
  // Scripted, only step matters: step 2 gives {2, 0} with the fixed {0, 0, 10, 10}, whatever from,
  // to and count are.
  if (zktest::layer_real) return ZK_CAT(__real_, ZK_STEP)(ctx, item, image, from, to, step, count, out);
  *out = LayerMoveFrame{{static_cast<int16_t>(step), 0}, {0, 0, 10, 10}};
  return 0;
}
