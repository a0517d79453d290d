// Commands 272, 274 and 277 outside the selection kind: a press keeps its
// point, a release acts on what lies under it (a page's link runs 97's
// action), a probe reports the page hit value.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"

namespace {

ContentObjectRecord* record_of(EngObj* object) {
  return object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
}

// The classes a release or probe hands on: the lowest of these set in the
// hit's detail, in this order.
constexpr uint32_t kActClasses[] = {0x8,   0x10,    0x20,    0x40,    0x80,    0x100,   0x200,
                                    0x400, 0x800,   0x10000, 0x20000, 0x40000, 0x80000, 0x100000};

uint32_t lowest_class(uint32_t detail) {
  for (uint32_t c : kActClasses)
    if (detail & c) return c;
  return 0;
}

// The hit's detail bits at a view point.
int32_t detail_at(ZkEngineContext* ctx, ViewerRecord* v, int16_t x, int16_t y, uint32_t* detail) {
  HitResult* hit = cmd_hit_result_new(ctx);
  if (!hit) return ZK_ERR_STEP_FAILED;
  int32_t r = cmd_hit_test(ctx, v, hit, x, y);
  *detail = r == ZK_OK ? uint32_t(cmd_hit_result_detail(ctx, hit)) : 0;
  if (cmd_hit_result_free(ctx, hit) != ZK_OK) r = ZK_ERR_STEP_FAILED;
  return r == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

// The page hit value of a kind-1 object at the point; act picks the
// lowest action class, a press only the image-target bit.
int32_t page_value(EngObj* object, const ReqPoint* point, bool act, int32_t* value, uint32_t* handed = nullptr) {
  ContentObjectRecord* rec = record_of(object);
  ViewerRecord* v = rec ? rec->viewer : nullptr;
  if (!v) return ZK_ERR_STEP_FAILED;
  uint32_t detail = 0;
  if (detail_at(object->context, v, point->x, point->y, &detail) != ZK_OK) return ZK_ERR_STEP_FAILED;
  const uint32_t flags = act ? lowest_class(detail) : (detail & kLinkImageTarget);
  if (handed) *handed = flags;
  return cmd_hit_test_point(object->context, v, flags, point->x, point->y, value) == ZK_OK ? ZK_OK
                                                                                         : ZK_ERR_STEP_FAILED;
}

int32_t list_value(EngObj* object, const ReqPoint* point, int32_t* value) {
  return cmd_list_select_at_point(object, point->x, point->y, value) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

}  // namespace

int32_t cmd_point_set(EngObj* object, void* argument, void*) {
  auto* point = static_cast<ReqPoint*>(argument);
  ContentObjectRecord* rec = record_of(object);
  if (!point) return ZK_ERR_NULL_ARGUMENT;
  if (!rec) return ZK_ERR_STEP_FAILED;
  int32_t value = 0;
  int32_t r = ZK_OK;
  switch (rec->kind) {
    case 1: r = page_value(object, point, false, &value); break;
    case 2:
    case 3: r = list_value(object, point, &value); break;
    case 13: break;
    default: return ZK_ERR_REFUSED;
  }
  if (r != ZK_OK) return r;
  // 273 moves from the point kept here.
  rec->press_point[0] = point->x;
  rec->press_point[1] = point->y;
  point->result = value;
  return ZK_OK;
}

int32_t cmd_point_act(EngObj* object, void* argument, void* out) {
  auto* point = static_cast<ReqPoint*>(argument);
  ContentObjectRecord* rec = record_of(object);
  if (!point) return ZK_ERR_NULL_ARGUMENT;
  if (!rec) return ZK_ERR_STEP_FAILED;
  int32_t value = 0;
  uint32_t handed = 0;
  int32_t r = ZK_OK;
  switch (rec->kind) {
    case 1: r = page_value(object, point, true, &value, &handed); break;
    case 2:
    case 3: r = list_value(object, point, &value); break;
    case 4: break;
    default: return ZK_ERR_REFUSED;
  }
  if (r != ZK_OK) return r;
  if (value == 0) {
    if (rec->kind != 3) point->result = 0;
    return ZK_OK;
  }
  // A link into the book is followed first, so that the action runs on
  // the page the link shows.
  if (handed == kLinkNoTarget && (r = cmd_page_link_follow(object, point->x, point->y)) != ZK_OK) return r;
  r = cmd_step_action(object, out, nullptr);
  point->result = value;
  return r;
}

int32_t cmd_point_probe(EngObj* object, void* argument) {
  auto* point = static_cast<ReqPoint*>(argument);
  ContentObjectRecord* rec = record_of(object);
  if (!point) return ZK_ERR_NULL_ARGUMENT;
  if (!rec) return ZK_ERR_STEP_FAILED;
  switch (rec->kind) {
    case 1: {
      int32_t value = 0;
      if (page_value(object, point, true, &value) != ZK_OK) return ZK_ERR_STEP_FAILED;
      point->result = value;
      return ZK_OK;
    }
    case 2: {
      int32_t value = 0;
      if (list_value(object, point, &value) != ZK_OK) return ZK_ERR_STEP_FAILED;
      point->result = value;
      return ZK_OK;
    }
    case 3: return cmd_jump_list_probe_277(object, point);
    default: return ZK_OK;
  }
}
