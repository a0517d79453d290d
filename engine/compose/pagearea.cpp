// What the displayed page's display area does: activating it runs its
// action list, and its link names a place. Apart from the other page
// queries because it reaches the page objects' actions.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

using zkview::item_of;

namespace {

// The frame and area the page's activation works on: the page view's
// current object (a record whose first byte is 3, then its frame) or the
// display list's first run.
struct AreaChoice {
  RunFrame* frame = nullptr;
  const AreaShape* area = nullptr;
  bool empty = false;
};

struct CurrentObject {
  uint8_t kind;  // 3: an object shown on the page
  RunFrame* frame;
};

AreaChoice choose_area(PageView& view, bool take_object) {
  AreaChoice c;
  auto* object = static_cast<CurrentObject*>(view.object);
  if (object && object->kind == 3) {
    c.frame = object->frame;
    c.area = static_cast<const AreaShape*>(view.object_area);
    if (take_object) view.object = view.object_area = nullptr;
    return c;
  }
  const ContentNode* first = zkview::list_at(view.runs, 0);
  c.empty = first == nullptr;
  c.frame = first ? first->frame : nullptr;
  c.area = view.area;
  return c;
}

FrameArea* area_entry(const RunFrame* frame, const AreaShape* area) {
  for (uint32_t i = 0; frame && i < frame->areas.count; ++i) {
    auto* a = static_cast<FrameArea*>(frame->areas.items[i]);
    if (a && (!area || &a->shape == area)) return a;
  }
  return nullptr;
}

}  // namespace

int lay_page_area_activate(ZkEngineContext* ctx, DocumentRecord* d, int32_t* found) {
  SectionItem* item = item_of(d);
  if (!item || !found) return ZK_ERR_GENERAL;
  *found = 0;
  const AreaChoice c = choose_area(item->view, true);
  if (c.empty && !c.frame) return ZK_OK;
  if (!c.frame) return ZK_ERR_GENERAL;
  FrameArea* a = area_entry(c.frame, c.area);
  if (!a) return ZK_OK;
  *found = 1;
  return obj_list_run(ctx, static_cast<PageObjectList*>(a->actions), item, 0) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int lay_page_area_link_target(ZkEngineContext* ctx, DocumentRecord* d, int32_t* flow_id, int32_t* line) {
  SectionItem* item = item_of(d);
  if (!item || !flow_id || !line || item->interaction_mode != 0) return ZK_ERR_GENERAL;
  *flow_id = *line = 0;
  const AreaChoice c = choose_area(item->view, false);
  if (c.empty || !c.frame) return ZK_ERR_GENERAL;
  FrameArea* a = area_entry(c.frame, c.area);
  if (!a) return ZK_OK;
  return obj_list_first_link(ctx, static_cast<PageObjectList*>(a->actions), item, line, flow_id, 1);
}
