// What the host hears after a command changed the page: the reading
// percent, the page pair, the step and edge flags, the kinds of the pages
// around the current one and the item's view rectangle.
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

// Collects view state for the host, from single readers up to a call that joins several of them.
// This reader needs out->type set to 6 or 7 beforehand and writes each of the item's four numbers
// to two places; cmd_view_state_values builds on it. The combined calls stop at the first error
// and return it.
int32_t cmd_view_geometry_read(ZkEngineContext*, ViewerRecord* viewer, ViewGeometry* out) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  zkcmd::view_begin(viewer);
  int32_t r = ZK_OK;
  const SectionItem* item = zkcmd::current_item(viewer);
  if (!out || (out->type != 6 && out->type != 7)) {
    r = ZK_ERR_ARGUMENT;
  } else if (!item) {
    r = ZK_ERR_GENERAL;
  } else {
    const int16_t v[4] = {item->x, item->y, item->width, item->height};
    static constexpr int kFirst[4] = {1, 2, 4, 5};
    static constexpr int kSecond[4] = {7, 8, 10, 11};
    // With x 10, y 20, width 300 and height 400, slots 1, 2, 4, 5 and again 7, 8, 10, 11 receive
    // those numbers. Slots 0, 3, 6 and 9 keep what the caller had in them.
    for (int i = 0; i < 4; ++i) out->values[kFirst[i]] = out->values[kSecond[i]] = v[i];
  }
  viewer->last_result = viewer->abort_status = r;
  return r;
}

int32_t cmd_view_page_values(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* page, int32_t* current,
                             int32_t* count) {
  if (!page || !current || !count) return ZK_ERR_ARGUMENT;
  // The percent is fetched first, so page may already be written when reading the pair fails.
  if (int32_t r = cmd_view_position_percent(ctx, viewer, page); r != ZK_OK) return r;
  return cmd_view_get_pair(ctx, viewer, current, count);
}

int32_t cmd_view_state_values(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* value, int16_t* flags,
                              int32_t position[2], int16_t rect[4]) {
  if (!value || !flags || !position || !rect) return ZK_ERR_ARGUMENT;
  // Everything is gathered in locals first, so the caller's outputs change only when all four
  // reads have succeeded.
  uint16_t step = 0, edges = 0;
  if (int32_t r = cmd_view_step_flags(ctx, viewer, &step); r != ZK_OK) return r;
  if (int32_t r = cmd_view_edge_flags(ctx, viewer, &edges); r != ZK_OK) return r;
  uint32_t previous = 0, next = 0;
  if (int32_t r = cmd_neighbour_page_kinds(ctx, viewer, &previous, &next); r != ZK_OK) return r;
  ViewGeometry geometry{};
  // Required: the geometry reader refuses a record of type 0.
  geometry.type = 6;
  if (int32_t r = cmd_view_geometry_read(ctx, viewer, &geometry); r != ZK_OK) return r;
  *value = step;
  *flags = static_cast<int16_t>(edges);
  position[0] = static_cast<int32_t>(previous);
  position[1] = static_cast<int32_t>(next);
  // Takes the second copy of the rectangle; the reader has just filled it with the same numbers as
  // the first.
  rect[0] = geometry.values[7];
  rect[1] = geometry.values[8];
  rect[2] = geometry.values[10];
  rect[3] = geometry.values[11];
  return ZK_OK;
}

int32_t cmd_view_item_state(ZkEngineContext*, ViewerRecord* viewer, uint16_t* out) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!out) return ZK_ERR_ARGUMENT;
    if (!viewer->document) return ZK_ERR_GENERAL;
    return lay_item_state_bits(viewer->document, out);
  });
}

int32_t cmd_view_playback_state(ZkEngineContext*, ViewerRecord* viewer, int32_t* state, int32_t* second) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!state || !second) return ZK_ERR_ARGUMENT;
    DocumentRecord* d = viewer->document;
    if (!d) return ZK_ERR_GENERAL;
    // 1 while the host plays a medium, else 2 while one runs its own frames.
    int32_t playing = 0;
    for (uint32_t i = 0; i < d->media_list.count; ++i) {
      const auto* m = static_cast<const MediaNode*>(d->media_list.items[i]);
      // The list may hold empty slots; they are passed over.
      if (!m) continue;
      if (m->playing) {
        playing = 1;
        break;
      }
      // Does not end the scan, because a later medium with playing set outranks it: state 2
      // followed by a playing one gives 1.
      if (m->state == 2) playing = 2;
    }
    *state = playing;
    *second = 0;
    return ZK_OK;
  });
}
