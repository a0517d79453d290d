// The page shown for a percentage: the section's first or last page at
// the ends, else the page that holds the position the percentage names.
// Apart from the progress queries, which the part values of image-object
// pages ask without pulling in the flow switches.
#include "engine/objects/flowaccess.h"

using namespace zkflow;

namespace {

bool small_section(const SectionItem* item) {
  return item->unit_total > 0 && item->unit_total < 100 && item->index && item->sub_entry_counts && item->entries;
}

}  // namespace

int obj_seek_show_text(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t position,
                       int32_t percent, uint32_t mode) {
  SectionItem* item = item_of(document);
  ZkFlowRecord* f = as_text(flow);
  if (!item || !f) return ZK_ERR_GENERAL;
  if (switch_flow(ctx, document, item, flow, mode) != ZK_OK) return ZK_ERR_GENERAL;
  if (obj_flow_compose_setup(ctx, document, flow) != ZK_OK) return ZK_ERR_GENERAL;
  if (show_from_position(ctx, document, item, f, position) != ZK_OK) return ZK_ERR_GENERAL;
  if (document->content_kind != 2 && !small_section(item)) return ZK_OK;
  // Lines on while the page reads less than asked (a start at the exact
  // position may still read one less); back one when that overshoots.
  ProgressRecord p{};
  if (obj_progress_get(ctx, document, &p, nullptr) != ZK_OK) return ZK_ERR_GENERAL;
  auto render = [&](int32_t line) {
    return obj_render_page_from(ctx, nullptr, item, line, 0, item->area[2], page_extent(item), 0,
                                document->writing_mode, 0, 0);
  };
  const int32_t lines = item->last_line - item->first_line;
  for (int32_t step = 0; step < lines && p.percent < percent; ++step) {
    const int32_t first = item->first_line;
    if (render(first + 1) != ZK_OK || obj_progress_get(ctx, document, &p, nullptr) != ZK_OK) return ZK_ERR_GENERAL;
    if (p.percent > percent) return render(first) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

int obj_seek_percent(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, int32_t percent) {
  if (percent < 0 || !item_of(document)) return ZK_ERR_GENERAL;
  if (percent == 0) return obj_section_show_first(ctx, document, mode) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  if (percent >= 100) return obj_section_show_last(ctx, document) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  ZkContentHeader* flow = nullptr;
  int32_t position = 0;
  if (obj_percent_to_position(ctx, document, percent, &flow, &position) != ZK_OK || !flow) return ZK_ERR_GENERAL;
  int rc = ZK_ERR_GENERAL;
  switch (flow->op_kind) {
    case kTextFlow: rc = obj_seek_show_text(ctx, document, flow, position, percent, mode); break;
    case kSearchPage: rc = obj_flow_show_start(ctx, document, flow, mode); break;
    case kImageFlow: rc = flow_op_enter_at(ctx, flow, document, position, int32_t(mode)); break;
    default: break;
  }
  return rc == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
