// Lookups shared by the text-flow handlers, the page steps and the progress
// code: the current item's text flow, its displayed lines and blocks, and
// where the flow stands among the item's entries (not part of the interface).
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/command/zkcommand.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace zkflow {

using zkview::item_of;
using zkview::line_numbered;

constexpr uint8_t kTextFlow = 1;
constexpr uint8_t kSearchPage = 2;
constexpr uint8_t kImageFlow = 8;

// Line marks of the displayed page.
constexpr uint8_t kSectionFirst = 0x01;
constexpr uint8_t kSectionLast = 0x02;
constexpr uint8_t kPageBegins = 0x40;
constexpr uint8_t kPageEnds = 0x80;

// Block marks.
constexpr uint16_t kBlockSegment = 0x04;
constexpr uint16_t kBlockForward = 0x10;
constexpr uint16_t kBlockBackward = 0x20;
constexpr uint16_t kBlockLinkOut = 0x40;
constexpr uint16_t kBlockLinkIn = 0x80;

inline ZkContentHeader* current_flow(SectionItem* item) { return zkview::flow_of(item); }

inline ZkFlowRecord* as_text(ZkContentHeader* flow) {
  return flow && flow->op_kind == kTextFlow ? reinterpret_cast<ZkFlowRecord*>(flow) : nullptr;
}

// The record behind a kind-2 flow; null when the flow is none (a header
// whose kind says search page but whose record is not one included).
inline SearchPage* as_search(ZkContentHeader* flow) {
  return flow && flow->op_kind == kSearchPage && (flow->kind_flags & 0x02) ? reinterpret_cast<SearchPage*>(flow)
                                                                            : nullptr;
}

inline ZkPtrArray* lines_of(const ZkFlowRecord* flow) {
  return flow && flow->comp_state ? flow->comp_state->lines : nullptr;
}

inline LineRecord* line_of(const ZkFlowRecord* flow, int64_t number) { return line_numbered(lines_of(flow), number); }

// Whether some displayed line carries any of the marks.
inline bool shown_lines_have(const SectionItem* item, const ZkFlowRecord* flow, uint8_t marks) {
  const ZkPtrArray* lines = lines_of(flow);
  if (!lines) return false;
  for (int64_t n = item->first_line; n <= item->last_line; ++n) {
    const LineRecord* l = line_numbered(lines, n);
    if (l && (l->page_flags & marks)) return true;
  }
  return false;
}

// Index of the flow among the item's entries, -1 when it is none of them.
inline int64_t entry_index(const SectionItem* item, const void* flow) {
  if (!item || !item->entries || item->entry_count <= 0) return -1;
  for (int32_t i = 0; i < item->entry_count; ++i)
    if (item->entries[i].record == flow) return i;
  return -1;
}
inline bool first_entry(const SectionItem* item, const void* flow) { return entry_index(item, flow) <= 0; }
inline bool last_entry(const SectionItem* item, const void* flow) {
  const int64_t i = entry_index(item, flow);
  return i < 0 || i == int64_t{item->entry_count} - 1;
}

// The 1-based block holding a text position, 0 when none does.
inline uint32_t block_of_position(const ZkFlowRecord* flow, int64_t position) {
  if (!flow || !flow->blocks) return 0;
  for (uint32_t k = 0; k < flow->block_count; ++k) {
    const BlockRecord* b = flow->blocks[k];
    if (b && b->start >= 0 && position >= b->start && position < int64_t{b->start} + (b->length > 0 ? b->length : 1))
      return k + 1;
  }
  return 0;
}
inline BlockRecord* block_at(const ZkFlowRecord* flow, uint32_t number) {
  return flow && flow->blocks && number >= 1 && number <= flow->block_count ? flow->blocks[number - 1] : nullptr;
}

// The block shown at the displayed start or end of the page.
inline BlockRecord* shown_block(const SectionItem* item, const ZkFlowRecord* flow, bool at_start) {
  const LineRecord* l = line_of(flow, at_start ? item->first_line : item->last_line);
  if (!l) return nullptr;
  const int64_t position = at_start || l->text_last <= 0 ? l->text_first : int64_t{l->text_last} - 1;
  return block_at(flow, block_of_position(flow, position < 0 ? 0 : position));
}

// Whether the displayed end reaches the end of the last line / the start of the first.
inline bool end_at_line_end(ZkEngineContext* ctx, const SectionItem* item, const ZkFlowRecord* flow) {
  uint32_t at = 0;
  return lay_line_offset_at_end(ctx, flow, item->last_line, item->clip_end, &at) == ZK_OK && at;
}
inline bool start_at_line_start(const SectionItem* item, const ZkFlowRecord* flow) {
  uint32_t at = 0;
  return lay_line_offset_at_start(flow, item->first_line, item->clip_start, &at) == ZK_OK && at;
}

}  // namespace zkflow

namespace zkflow {

// Makes the flow the item's current one: the current flow is left and the
// new one entered when they differ. 0, or -255 (the current flow is then
// unchanged).
inline int switch_flow(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item, ZkContentHeader* flow,
                       uint32_t direction) {
  if (item->flow == flow) return ZK_OK;
  if (auto* current = static_cast<ZkContentHeader*>(item->flow); current && flow_op_leave(ctx, current, document) != ZK_OK)
    return ZK_ERR_GENERAL;
  if (flow_op_enter(ctx, flow, document, &direction) != ZK_OK) return ZK_ERR_GENERAL;
  item->flow = flow;
  return ZK_OK;
}

// The block extent a page may fill: the item's area less its block margins.
inline int32_t page_extent(const SectionItem* item) {
  return int32_t{item->area[3]} - item->margins[2] - item->margins[3];
}

}  // namespace zkflow

namespace zkflow {

// Renders the page that begins at (line, offset) of freshly placed lines:
// the old displayed range may name lines that are gone, so it is set to the
// new start first.
inline int render_fresh(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item, int32_t line,
                        int32_t offset) {
  item->first_line = item->last_line = line;
  item->clip_start = item->clip_end = 0;
  return obj_render_page_from(ctx, nullptr, item, line, offset, item->area[2], page_extent(item), 0,
                              document->writing_mode, 0, 0) == ZK_OK
             ? ZK_OK
             : ZK_ERR_GENERAL;
}

// Composes the page that begins with the line holding a position and
// renders it from there.
inline int show_from_position(ZkEngineContext* ctx, DocumentRecord* document, SectionItem* item, ZkFlowRecord* flow,
                              int32_t position) {
  int32_t line = 0, start = 0;
  if (lay_page_at_position(ctx, nullptr, flow, -1, -1, position, &line, &start, nullptr, nullptr, nullptr,
                           document->current_index) != ZK_OK)
    return ZK_ERR_GENERAL;
  item->paging_mode = 1;
  return render_fresh(ctx, document, item, line, 0);
}

}  // namespace zkflow

namespace zkflow {

// Composes on (or back) until the line with the number exists; false when
// the flow has no such line.
inline bool ensure_line(ZkEngineContext* ctx, ZkFlowRecord* flow, int64_t number) {
  while (!line_of(flow, number)) {
    int32_t last = 0;
    if (!lines_of(flow) || lay_lines_last_number(lines_of(flow), &last) != ZK_OK) return false;
    if (lay_flow_compose_more(ctx, flow, number > last ? 1 : 0) <= 0) return false;
  }
  return true;
}

}  // namespace zkflow

namespace zkflow {

// Composed lines are kept while the reader pages on; past this many the
// flow is composed afresh around the shown page, so that a long read does
// not run the pool dry.
constexpr uint32_t kKeptLines = 2000;

inline int bound_composition(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow) {
  SectionItem* item = item_of(document);
  ZkFlowRecord* f = as_text(flow);
  const ZkPtrArray* lines = lines_of(f);
  if (!item || !f || item->flow != flow || !lines || lines->count <= kKeptLines) return ZK_OK;
  const LineRecord* first = line_of(f, item->first_line);
  if (!first || first->text_first < 0) return ZK_OK;
  const int32_t position = first->text_first, offset = item->clip_start;
  if (lay_compstate_free(ctx, f->comp_state) != ZK_OK) return ZK_ERR_GENERAL;
  f->comp_state = nullptr;
  if (obj_flow_compose_setup(ctx, document, flow) != ZK_OK) return ZK_ERR_GENERAL;
  int32_t line = 0, start = 0;
  if (lay_page_at_position(ctx, nullptr, f, -1, -1, position, &line, &start, nullptr, nullptr, nullptr,
                           document->current_index) != ZK_OK)
    return ZK_ERR_GENERAL;
  // Placed afresh, the page's line would fall wherever its paragraph puts
  // it; the boxes are placed again so that the page still begins there.
  if (f->object_place) {
    LineRecord* held = nullptr;
    int32_t consumed = 0;
    if (lay_flow_line_of_position(ctx, f, position, &held) != ZK_OK || !held ||
        lay_objplace_replace_from(ctx, document, f, held->number, 1, &consumed) != ZK_OK)
      return ZK_ERR_GENERAL;
    return render_fresh(ctx, document, item, held->number, 0);
  }
  return render_fresh(ctx, document, item, line, offset);
}

}  // namespace zkflow
