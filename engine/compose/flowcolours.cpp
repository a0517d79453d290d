// What the current item's flow gives of its own for the view's controls:
// its text and background colours and its option record.
#include <cstring>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

// The current item's text flow, null when the flow is no composed text.
const ZkFlowRecord* composed_flow(ZkEngineContext* ctx) {
  const SectionItem* item = eng_current_item(ctx);
  auto* flow = item ? static_cast<const ZkFlowRecord*>(item->flow) : nullptr;
  return flow && (flow->header.kind_flags & 0x01) ? flow : nullptr;
}

}  // namespace

int lay_colour_first_get(ZkEngineContext* ctx, const DocumentStyle* style, int32_t* flag, uint8_t colour[3]) {
  if (flag) *flag = 0;
  if (!style || !flag || !colour) return ZK_ERR_ARGUMENT;
  if (const ZkFlowRecord* f = composed_flow(ctx); f && (f->own_style.present & 0x02)) {
    std::memcpy(colour, f->own_style.colour, 3);
    *flag = 1;
  } else if (style->book_has_colour_1) {
    std::memcpy(colour, style->book_colour_1, 3);
    *flag = 1;
  }
  return ZK_OK;
}

int lay_colour_second_get(ZkEngineContext* ctx, const DocumentStyle* style, int32_t* flag, uint8_t colour[3]) {
  if (flag) *flag = 0;
  if (!style || !flag || !colour) return ZK_ERR_ARGUMENT;
  if (const ZkFlowRecord* f = composed_flow(ctx); f && (f->own_style.present & 0x04)) {
    std::memcpy(colour, f->own_style.background, 3);
    *flag = 1;
  }
  return ZK_OK;
}

int lay_flow_option_present(ZkEngineContext* ctx, const SectionItem* item, int32_t* out) {
  if (out) *out = 0;
  if (!item) return ZK_ERR_ARGUMENT;
  if (!out) return ZK_ERR_ARGUMENT;
  if (!eng_current_document(ctx)) return ZK_OK;
  auto* flow = static_cast<const ZkFlowRecord*>(item->flow);
  if (flow && (flow->header.kind_flags & 0x01) && flow->options) *out = 1;
  return ZK_OK;
}
