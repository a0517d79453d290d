// What the current section item displays: its bounds and the text
// positions at the start, middle and end of the displayed page.
#include <algorithm>
#include <climits>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/compose/viewaccess.h"

namespace {

using namespace zkview;

// A search page is no flow record and composes no lines.
bool shows_search_page(const SectionItem* item) {
  return item && item->flow && static_cast<const ZkContentHeader*>(item->flow)->op_kind == 2;
}

ZkPtrArray* displayed_lines(SectionItem* item) {
  if (!item || shows_search_page(item)) return nullptr;
  auto* flow = static_cast<ZkFlowRecord*>(item->flow);
  return flow && flow->comp_state ? flow->comp_state->lines : nullptr;
}

// A text run counts its characters, any other run one unit.
int64_t unit_count(const ContentNode* r) {
  return r->kind == 3 ? std::max<int64_t>(0, reinterpret_cast<const TextRunNode*>(r)->glyph_count) : 1;
}

// A position query of the displayed page into the text position of a
// position record; the record's other fields stay as the caller set them.
template <class Query>
int into_position(DocumentRecord* d, TextPosition* out, Query query) {
  if (!d || !out) return ZK_ERR_ARGUMENT;
  int32_t position = -1;
  // A search page is one page: its places all lie at its start.
  if (shows_search_page(item_of(d))) position = 0;
  else if (query(&position) != ZK_OK) return ZK_ERR_GENERAL;
  out->position = position;
  return ZK_OK;
}

}  // namespace

int lay_item_view_bound(DocumentRecord* d, int32_t* out, int start) {
  SectionItem* item = item_of(d);
  if (!item || !out) return ZK_ERR_GENERAL;
  *out = start ? item->clip_start : item->clip_end;
  return ZK_OK;
}

int lay_item_state_word(DocumentRecord* d, int32_t* out) {
  SectionItem* item = item_of(d);
  auto* flow = item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  if (!flow || !out || !(flow->kind_flags & 0x08)) return ZK_ERR_GENERAL;
  *out = (item->shown_state_a & 0xFF) | (item->shown_state_b & 0xFF) << 8;
  return ZK_OK;
}

int lay_item_middle_position(DocumentRecord* d, int32_t* out) {
  SectionItem* item = item_of(d);
  ZkPtrArray* lines = displayed_lines(item);
  if (!lines || !out) return ZK_ERR_GENERAL;
  LineRecord* line = line_numbered(lines, int32_t((int64_t(item->first_line) + item->last_line) / 2));
  if (!line) return ZK_ERR_GENERAL;
  int32_t position = line->text_first;
  uint32_t runs = line->runs.items.count;
  if (runs > 0) {
    int64_t units = 0;
    for (uint32_t i = 0; i < runs; ++i) {
      ContentNode* r = run_at(line, i);
      if (!r) return ZK_ERR_GENERAL;
      units += unit_count(r);
    }
    ContentNode* found = nullptr;
    int64_t want = units / 2, seen = 0;
    int32_t glyph = -1;
    for (uint32_t i = 0; i < runs && !found && units > 0; ++i) {
      ContentNode* r = run_at(line, i);
      int64_t n = unit_count(r);
      if (want < seen + n) found = r, glyph = int32_t(want - seen);
      seen += n;
    }
    if (!found) found = run_at(line, runs / 2);
    if (!found) return ZK_ERR_GENERAL;
    position = found->start;
    if (found->kind == 3 && glyph >= 0) {
      auto* t = reinterpret_cast<TextRunNode*>(found);
      if (!t->glyphs) return ZK_ERR_GENERAL;
      position = int32_t(int64_t(found->start) + t->glyphs[glyph].text_offset);
    }
  }
  if (position == -1) return ZK_ERR_GENERAL;
  *out = position;
  return ZK_OK;
}

int lay_item_first_text(DocumentRecord* d, int32_t* out) {
  SectionItem* item = item_of(d);
  ZkPtrArray* lines = displayed_lines(item);
  if (!lines || !out) return ZK_ERR_GENERAL;
  int32_t lowest = INT_MAX;
  for (int64_t n = item->first_line; n <= item->last_line; ++n) {
    LineRecord* line = line_numbered(lines, int32_t(n));
    if (!line) return ZK_ERR_GENERAL;
    if (line->text_first != -1 && line->text_first < lowest) lowest = line->text_first;
  }
  if (lowest == INT_MAX) return ZK_ERR_GENERAL;
  *out = lowest;
  return ZK_OK;
}

int lay_item_last_text(ZkEngineContext*, DocumentRecord* d, int32_t* out) {
  SectionItem* item = item_of(d);
  ZkPtrArray* lines = displayed_lines(item);
  if (!lines || !out) return ZK_ERR_GENERAL;
  int64_t last = item->last_line;
  if (!d->last_text_gate && d->last_text_derive) last = int64_t(item->first_line) + d->last_text_lines;
  bool any = false;
  int32_t highest = 0;
  for (int64_t n = item->first_line; n <= last; ++n) {
    LineRecord* line = line_numbered(lines, int32_t(n));
    if (!line) return ZK_ERR_GENERAL;
    // text_last 0 is a line without text.
    if (line->text_last != 0 && (!any || line->text_last > highest)) highest = line->text_last, any = true;
  }
  if (!any) return ZK_ERR_GENERAL;
  *out = highest;
  return ZK_OK;
}

int lay_op_clear_value(ZkEngineContext*, int32_t flag, int32_t* out) {
  if (!flag || !out) return ZK_ERR_GENERAL;
  *out = 0;
  return ZK_OK;
}

int lay_line_run_at_text(const LineRecord* line, int32_t position, ContentNode** out) {
  if (!line || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  for (uint32_t i = 0; i < line->runs.items.count; ++i) {
    ContentNode* r = run_at(line, i);
    if (r && position >= r->start && int64_t(position) < int64_t(r->start) + r->length) return *out = r, ZK_OK;
  }
  return ZK_OK;
}

// The start, middle and end positions of the displayed page, as the flow
// kinds' position operations answer them.
int lay_item_start_position(ZkEngineContext*, DocumentRecord* d, TextPosition* out) {
  return into_position(d, out, [&](int32_t* p) { return lay_item_first_text(d, p); });
}

int lay_item_position_c(ZkEngineContext*, DocumentRecord* d, TextPosition* out) {
  return into_position(d, out, [&](int32_t* p) { return lay_item_middle_position(d, p); });
}

int lay_item_end_position(ZkEngineContext* ctx, DocumentRecord* d, TextPosition* out) {
  return into_position(d, out, [&](int32_t* p) { return lay_item_last_text(ctx, d, p); });
}
