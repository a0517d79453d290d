// Moves between two adjacent layers of an animated image.
#include <cstdint>
#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Plans a move between two neighbouring layers and computes its single frames. The step count
// comes first, from the distance of the two positions, the page size and the document's tick. Each
// step is then interpolated between the positions and turned into a point and a region by the same
// window code that places a resting layer. This lookup gives null for a bad index, and both
// functions treat that as an error.
LayerSet* layer(const AnimatedImage* image, uint32_t index) {
  return image && image->layers && index < image->layer_count ? image->layers[index] : nullptr;
}

bool adjacent(uint32_t a, uint32_t b) { return a + 1 == b || b + 1 == a; }

}  // namespace

int lay_layerset_move_frames(ZkEngineContext* ctx, DocumentRecord* document, AnimatedImage* image, uint32_t from,
                             uint32_t to, int32_t* out_count) {
  if (!document || !image || !out_count) return ZK_ERR_GENERAL;
  LayerSet* a = layer(image, from);
  LayerSet* b = layer(image, to);
  // The layer with the lower index sets the pace in both directions, so going back takes as many
  // steps as going forward.
  LayerSet* moved = from < to ? a : b;
  // The null tests must precede the read of moved->repeat, as moved is one of the two pointers.
  if (!adjacent(from, to) || !a || !b || moved->repeat == 0) return ZK_ERR_GENERAL;
  int16_t w = 0, h = 0;
  if (eng_item_page_size(ctx, nullptr, &w, &h) != ZK_OK) return ZK_ERR_GENERAL;
  const int32_t speed = lay_layer_move_speed(int32_t(w) + h, moved->repeat);
  const uint16_t tick = cmd_doc_tick_period(document);
  *out_count = lay_layer_move_steps(speed, tick, eng_point_distance(a->position, b->position));
  return ZK_OK;
}

int lay_layerset_interpolate(ZkEngineContext* ctx, SectionItem* item, AnimatedImage* image, uint32_t from,
                             uint32_t to, int32_t step, int32_t count, LayerMoveFrame* out) {
  LayerSet* a = layer(image, from);
  LayerSet* b = layer(image, to);
  if (!item || !out || !adjacent(from, to) || !a || !b || count <= 0) return ZK_ERR_GENERAL;
  // A step past the end is held at count, which lands exactly on the target. From 100 to 40 in 4
  // steps, step 1 gives 100 - 60 * 1 / 4 = 85.
  const int64_t c = step < count ? step : count;
  int16_t point[2];
  for (int k = 0; k < 2; ++k)
    point[k] = static_cast<int16_t>(a->position[k] + (int64_t(b->position[k]) - a->position[k]) * c / count);
  return lay_layerset_position_at(ctx, item, image, point, out->point, out->region);
}
