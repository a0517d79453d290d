// What lies under a point of the current page item: a fixed-layout page
// answers a plain hit, running text the classified node (character, group
// child or run) under the point, with the classes of a page link there.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

// The detail classes that make a hit a link hit (as the classifier's).
constexpr uint32_t kLinkHitClasses = 0x1f0f70;

void plain(HitResult* r, void* target) {
  r->kind = 0x1000;
  r->detail = 0;
  r->target = target;
  r->index = -1;
  r->selected = 0;
}

void cleared(HitResult* r) {
  r->kind = r->detail = r->selected = r->extra = 0;
  r->sub_value = 0;
}

}  // namespace

int32_t cmd_hit_test(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* record, int16_t x, int16_t y) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  const int32_t r = zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!record) return ZK_ERR_ARGUMENT;
    record->selected = 0;
    record->sub_value = 0;
    record->extra = 0;
    DocumentRecord* d = viewer->document;
    SectionItem* item = zkcmd::current_item(viewer);
    auto* flow = item ? static_cast<const ZkContentHeader*>(item->flow) : nullptr;
    if (!d || !flow) return ZK_ERR_GENERAL;
    if (flow->kind_flags & 0x02) {
      // A fixed-layout page: its anchors are not looked up here.
      int32_t keys = 0;
      if (doc_flow_key_input_active(ctx, flow, &keys) != ZK_OK) return ZK_ERR_GENERAL;
      plain(record, nullptr);
      return ZK_OK;
    }
    if (!(flow->kind_flags & 0x01)) return ZK_ERR_GENERAL;
    ZkTextEnd at{};
    int32_t position = -1;
    if (cmd_range_char_at_point(ctx, d, x, y, &at, &position, nullptr) != ZK_OK) return ZK_ERR_GENERAL;
    if (!at.node) {
      plain(record, nullptr);
    } else {
      int16_t point[2] = {x, y};
      if (cmd_point_to_item(viewer, &point[0], &point[1]) != ZK_OK ||
          cmd_view_classify_hit(ctx, viewer, static_cast<ContentNode*>(at.node), at.offset, nullptr, record, point) !=
              ZK_OK)
        return ZK_ERR_GENERAL;
    }
    // A page link under the point (text or not) adds its classes.
    int32_t link = -1;
    uint32_t classes = 0;
    if (cmd_page_link_at(ctx, viewer, x, y, &link, &classes) != ZK_OK) return ZK_ERR_GENERAL;
    if (link >= 0) {
      record->detail |= int32_t(classes);
      if (classes & kLinkHitClasses) record->kind |= 0x10;
    }
    return ZK_OK;
  });
  if (r != ZK_OK && record) cleared(record);
  return r;
}
