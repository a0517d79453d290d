// Content-type operation tables: what the base forwarders reach for the
// current item's flow, chosen by the flow's content kind bits.
#include "engine/objects/zkobjects.h"

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

ZkFlowRecord* text_flow_of(SectionItem* item) {
  auto* flow = item ? static_cast<ZkFlowRecord*>(item->flow) : nullptr;
  return flow && (flow->header.kind_flags & 1) ? flow : nullptr;
}

ZkPtrArray* lines_of(ZkFlowRecord* flow) { return flow && flow->comp_state ? flow->comp_state->lines : nullptr; }

bool index_of(const ZkPtrArray* lines, const LineRecord* line, uint32_t* out) {
  for (uint32_t i = 0; lines && lines->items && i < lines->count; ++i)
    if (lines->items[i] == line) return *out = i, true;
  return false;
}

// The block holding a markup position (1-based), 0 when none does.
int32_t block_of(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t position) {
  for (int32_t k = 1; k <= flow->block_count && k <= UINT16_MAX; ++k) {
    BlockRecord* b = eng_flow_block_at(ctx, flow, static_cast<uint16_t>(k));
    if (b && position >= b->start && int64_t{position} < int64_t{b->start} + b->length) return k;
  }
  return 0;
}

// Re-layout: compose the flow on demand around the item's reading position.
int text_relayout(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item) {
  ZkFlowRecord* flow = text_flow_of(item);
  if (!ctx || !d || !d->style || !flow) return ZK_ERR_GENERAL;
  const bool horizontal = (d->style->direction & 1) != 0;
  const int32_t measure = horizontal ? item->width : item->height;
  const int32_t budget = horizontal ? item->height : item->width;
  if (int r = lay_flow_begin_compose(ctx, 0, flow, nullptr, measure, budget, nullptr); r != ZK_OK) return r;
  if (item->position < 0) return ZK_OK;
  int32_t para = 0;
  if (d->content_kind != 2) {
    para = block_of(ctx, flow, item->position);
    if (para == 0) return ZK_OK;  // nothing composed holds it; the start stays
  }
  LineRecord* line = nullptr;
  return lay_flow_compose_to(ctx, 0, flow, item->position, para, nullptr, &line);
}

// The item's hold of one composed line.
int text_release_line(ZkEngineContext* ctx, DocumentRecord*, SectionItem* item, LineRecord* line) {
  ZkPtrArray* lines = lines_of(text_flow_of(item));
  uint32_t index = 0;
  if (!line || !index_of(lines, line, &index)) return ZK_ERR_GENERAL;
  if (line->share_count <= 0) return ZK_OK;  // only the array holds it
  LineRecord* holder = line;
  return lay_line_release(ctx, lines, &holder, index);
}

// Draws one displayed line where the page walk puts it: below the displayed
// lines before it. A line off the page draws nothing.
int text_draw_line(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, LineRecord* line, int32_t) {
  ZkPtrArray* lines = lines_of(text_flow_of(item));
  uint32_t index = 0, first = 0;
  if (!d || !line || !index_of(lines, line, &index)) return ZK_ERR_GENERAL;
  if (lay_lines_index_of_number(lines, item->first_line, &first) != ZK_OK || index < first ||
      line->number > item->last_line)
    return ZK_OK;
  int32_t before = 0;
  if (lay_lines_sum_extent(ctx, lines, static_cast<int32_t>(first), static_cast<int32_t>(index), &before) != ZK_OK)
    return ZK_ERR_GENERAL;
  int16_t pos = eng_saturate16(before);
  return obj_draw_line(ctx, line, index, 0, -1, &pos, d->writing_mode);
}

constexpr ZkContentTypeOps kTextOps{text_relayout, nullptr, nullptr, nullptr, text_release_line, text_draw_line};
// Search pages and object records have no operations of their own yet.
constexpr ZkContentTypeOps kNoOps{};

}  // namespace

const ZkContentTypeOps* obj_content_type_ops(uint8_t flow_kind) {
  if (flow_kind & 1) return &kTextOps;
  if (flow_kind & (2 | 8)) return &kNoOps;
  return nullptr;
}

int obj_bookmark_fill(ZkEngineContext* ctx, DocumentRecord* document, BookmarkEntry* entry, uint32_t* content_flags) {
  if (!ctx || !document || !entry || !content_flags) return ZK_ERR_GENERAL;
  SectionItem* item = eng_current_item(ctx);
  if (!text_flow_of(item)) return ZK_ERR_GENERAL;
  // A text position: the caller stores the item's position and line
  // attribute, so the position is brought up to the displayed page first.
  // A page with nothing composed keeps the position the item had.
  TextPosition here{};
  lay_textpos_init(ctx, &here);
  if (flow_op_start_position(ctx, document, &here) == ZK_OK && here.position >= 0) item->position = here.position;
  // The flow the position lies in, as the position marks name it.
  entry->page_id = item->flow_id;
  entry->type = 1;
  *content_flags = 0;
  return ZK_OK;
}
