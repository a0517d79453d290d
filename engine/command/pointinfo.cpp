// Command 278: what lies at a point of the page, in the form the binding
// reads (class flags, hit flag, remapped detail, last flag, sub flags).
#include "engine/command/zkcommand.h"

namespace {

// Nothing is written to info until the hit test has succeeded, so a failed call leaves the
// caller's record as it was. object_mode changes one thing only: which accessor feeds last_flag.
int32_t point_info(EngObj* object, ReqPoint* point, ReqHitInfo* info, bool object_mode) {
  if (!point || !info) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* view = static_cast<ContentObjectRecord*>(object->record)->viewer;
  HitResult* hit = cmd_hit_result_new(ctx);
  if (!hit) return ZK_ERR_STEP_FAILED;
  int32_t r = ZK_ERR_STEP_FAILED;
  if (cmd_hit_test(ctx, view, hit, point->x, point->y) == ZK_OK) {
    auto kind = static_cast<uint32_t>(cmd_hit_result_kind(ctx, hit));
    auto detail = static_cast<uint32_t>(cmd_hit_result_detail(ctx, hit));
    // The record's earlier flags are an input: bit 0x1000 is cleared, the rest survive, and the
    // low 16 bits of kind are added. 0x1003 with kind 0x0004 gives 0x0007.
    uint16_t flags = static_cast<uint16_t>((info->class_flags & ~0x1000u) | (kind & 0xFFFF));
    info->class_flags = flags;
    // Tests the raw detail, before the remap below: bits 3 to 11 and 16 to 20 count, so 0x7 gives
    // 0 and 0x8 gives 1.
    info->hit_flag = (detail & 0x1F0FF8) ? 1 : 0;
    info->detail = static_cast<int32_t>(cmd_action_class_remap(detail));
    info->last_flag = (object_mode ? cmd_hit_result_extra(ctx, hit) : cmd_hit_result_selected(ctx, hit)) == 1;
    info->sub_flags = static_cast<uint16_t>(cmd_hit_result_sub_value(ctx, hit) & 0x71);
    r = ZK_OK;
  }
  // Reached whether or not the test succeeded, so the hit result is released on both paths.
  cmd_hit_result_free(ctx, hit);
  return r;
}

}  // namespace

int32_t cmd_point_info_1(EngObj* object, ReqPoint* point, ReqHitInfo* info) {
  return point_info(object, point, info, false);
}

int32_t cmd_obj_point_info_6(EngObj* object, ReqPoint* point, ReqHitInfo* info) {
  return point_info(object, point, info, true);
}

int32_t cmd_point_info(EngObj* object, void* argument, void* out) {
  if (!argument || !out) return ZK_ERR_NULL_ARGUMENT;
  auto* point = static_cast<ReqPoint*>(argument);
  switch (static_cast<ContentObjectRecord*>(object->record)->kind) {
    case 1:
      return cmd_point_info_1(object, point, static_cast<ReqHitInfo*>(out));
    case 2:
      return cmd_list_point_info(object, point, out);
    case 3:
      return cmd_jump_list_info_278(object, point, out);
    case 6:
      return cmd_obj_point_info_6(object, point, static_cast<ReqHitInfo*>(out));
    default:
      return ZK_ERR_REFUSED;
  }
}
