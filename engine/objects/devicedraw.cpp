// Device lines of the run drawing.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkhost.h"

// Draws a line on the current item's target after shifting both ends by the item's origin, and
// picks the drawing handler for a run by its node kind. The shift is computed in 64 bits and then
// saturated to 16, so far coordinates cannot wrap.
int obj_draw_device_line(ZkEngineContext* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour) {
  SectionItem* item = eng_current_item(ctx);
  ZkDrawTarget target{};
  if (!item || eng_draw_target(ctx, &target) != ZK_OK) return ZK_ERR_GENERAL;
  const int16_t ox = item->origin[0], oy = item->origin[1];
  const XswPoint from = xsw_point(eng_saturate16(int64_t{x0} + ox), eng_saturate16(int64_t{y0} + oy));
  const XswPoint to = xsw_point(eng_saturate16(int64_t{x1} + ox), eng_saturate16(int64_t{y1} + oy));
  return xsw_draw_line(from, to, colour, &target) == 0 ? ZK_OK : ZK_ERR_GENERAL;
}

ObjRunDrawHandler obj_run_handler(int32_t kind) {
  // Indexed by kind minus NODE_CHAR, so the entries must stay in node kind order.
  static constexpr ObjRunDrawHandler kHandlers[] = {
      obj_draw_char_run,  eng_text_run_draw,   eng_inline_object_draw, obj_draw_gaiji_run, obj_draw_rule_run,
      obj_draw_group_run, obj_draw_ruby_group, obj_draw_gaiji_run,     obj_draw_object_run,
  };
  if (kind < NODE_CHAR || kind > NODE_MEDIA) return nullptr;
  return kHandlers[kind - NODE_CHAR];
}
