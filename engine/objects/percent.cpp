// How far into its section the displayed page lies, and the page shown for
// a percentage. Counts stay within 32 bits: a percentage of a large total
// divides the total first.
#include "engine/objects/flowaccess.h"

using namespace zkflow;

namespace {

constexpr int64_t kExactBound = 21474836;

int64_t percent_of(int64_t a, int64_t total) { return total <= kExactBound ? a * total / 100 : a * (total / 100); }
int64_t to_percent(int64_t e, int64_t total) {
  if (total <= 0) return 0;
  return total <= kExactBound ? e * 100 / total : e / (total / 100);
}

struct Counts {
  int64_t position = 0, length = 0, total = 0;
  bool plus_one = false;  // unit totals count the page's own unit
  int64_t percent() const { return to_percent(position + (plus_one ? 1 : 0), total); }
};

int64_t units_before(const SectionItem* item, int64_t index) {
  int64_t sum = 0;
  for (int64_t i = 0; item->sub_entry_counts && i < index && i < item->entry_count; ++i) sum += item->sub_entry_counts[i];
  return sum;
}

// Past 99 units a page is placed by its blocks, and the flows' counts are
// their blocks; a section whose unit total sums the blocks' sizes (a markup
// item's index) is counted in those blocks too, else position and total
// would be in different units.
int64_t large_total(const SectionItem* item) {
  const int64_t blocks = units_before(item, item->entry_count);
  return blocks > 0 ? blocks : item->unit_total;
}

ZkContentHeader* flow_with_id(const SectionItem* item, int32_t id) {
  for (int32_t i = 0; item->entries && i < item->entry_count; ++i) {
    auto* f = static_cast<ZkContentHeader*>(item->entries[i].record);
    if (f && (item->entries[i].id == uint32_t(id) || (f->source && f->source->id == uint32_t(id)))) return f;
  }
  return nullptr;
}

int plain_counts(ZkEngineContext*, DocumentRecord* document, SectionItem* item, Counts* c) {
  ZkFlowRecord* f = as_text(current_flow(item));
  if (!f || !document->text_reader || !lines_of(f)) return ZK_ERR_GENERAL;
  // Lines of empty source lines hold no position: the first that does.
  const LineRecord* first = nullptr;
  for (int64_t n = item->first_line; n <= item->last_line && !(first && first->text_first >= 0); ++n)
    first = line_of(f, n);
  int64_t last_number = item->last_line;
  if (document->last_text_gate == 0 && document->last_text_lines != 0)
    last_number = int64_t{item->first_line} + document->last_text_lines;
  const LineRecord* last = line_of(f, last_number);
  if (!last) last = line_of(f, item->last_line);
  if (!first || !last) return ZK_ERR_GENERAL;
  c->total = lay_plain_size(document->text_reader);
  c->position = first->text_first < 0 ? 0 : first->text_first;
  c->length = int64_t{last->text_last} - c->position + 1;
  if (c->length < 0) c->length = 0;
  return ZK_OK;
}

// A section of at most 99 units keeps the units of each entry's blocks;
// progress there is counted in units, not blocks.
bool small_section(const SectionItem* item) {
  return item->unit_total > 0 && item->unit_total < 100 && item->index && item->sub_entry_counts && item->entries;
}
int64_t block_units(const SectionItem* item, int64_t entry, int64_t k) {
  if (entry < 0 || entry >= item->entry_count || k < 0 || k >= item->sub_entry_counts[entry] || !item->index[entry])
    return 0;
  return item->index[entry][k];
}
int64_t small_units_before(const SectionItem* item, int64_t entry, int64_t blocks) {
  int64_t sum = 0;
  for (int64_t i = 0; i < entry && i < item->entry_count; ++i)
    for (int64_t k = 0; k < item->sub_entry_counts[i]; ++k) sum += block_units(item, i, k);
  for (int64_t k = 0; k < blocks; ++k) sum += block_units(item, entry, k);
  return sum;
}

int small_counts(SectionItem* item, ZkContentHeader* flow, int64_t index, const PlaceRecord* place, Counts* c) {
  c->total = item->unit_total;
  if (index < 0) return ZK_ERR_GENERAL;
  if (flow->op_kind == kImageFlow) {
    const int64_t page = place ? place->first_block : item->page;
    c->position = small_units_before(item, index, page);
    c->length = block_units(item, index, page);
    return ZK_OK;
  }
  ZkFlowRecord* f = as_text(flow);
  if (!f) return ZK_ERR_GENERAL;
  int64_t first = 1, last = 1, offset = 0;
  if (place) {
    first = place->first_block, last = place->last_block;
  } else {
    const LineRecord* a = line_of(f, item->first_line);
    const LineRecord* b = line_of(f, item->last_line);
    if (!a || !b) return ZK_ERR_GENERAL;
    first = block_of_position(f, a->text_first);
    last = block_of_position(f, b->text_last > 0 ? b->text_last : b->text_first);
    if (const BlockRecord* block = block_at(f, uint32_t(first < 1 ? 1 : first)); block && a->text_first > block->start)
      offset = int64_t{a->text_first} - block->start;
  }
  if (first < 1) first = 1;
  if (last < first) last = first;
  const int64_t own = block_units(item, index, first - 1);
  offset = std::min(offset, own > 0 ? own - 1 : 0);
  c->position = small_units_before(item, index, first - 1) + offset;
  c->length = small_units_before(item, index, last) - small_units_before(item, index, first - 1);
  return ZK_OK;
}

int unit_counts(DocumentRecord*, SectionItem* item, const PlaceRecord* place, Counts* c) {
  ZkContentHeader* flow = place && place->flow_id ? flow_with_id(item, place->flow_id) : current_flow(item);
  if (!flow) return ZK_ERR_GENERAL;
  const int64_t index = entry_index(item, flow);
  if (item->unit_total <= 0) {
    c->position = index < 0 ? 0 : index;
    c->length = 1;
    c->total = item->entry_count > 0 ? item->entry_count : 1;
    c->plus_one = true;
    return ZK_OK;
  }
  if (small_section(item)) return small_counts(item, flow, index, place, c);
  c->total = large_total(item);
  c->plus_one = true;
  int64_t first = 1, last = 1;
  if (flow->op_kind == kImageFlow) {
    first = place ? place->first_block : item->page;
    c->position = units_before(item, index) + first;
    c->length = 1;
    return ZK_OK;
  }
  ZkFlowRecord* f = as_text(flow);
  if (place) {
    first = place->first_block, last = place->last_block;
  } else if (f) {
    const LineRecord* a = line_of(f, item->first_line);
    const LineRecord* b = line_of(f, item->last_line);
    if (!a || !b) return ZK_ERR_GENERAL;
    first = block_of_position(f, a->text_first);
    last = block_of_position(f, b->text_last > 0 ? b->text_last : b->text_first);
    if (first < 1) first = 1;
    if (last < first) last = first;
  }
  c->position = units_before(item, index) + first - 1;
  c->length = last - first + 1;
  return ZK_OK;
}

// A markup flow reads its blocks when first asked for: the array alone
// may still hold none.
const BlockRecord* loaded_block(ZkEngineContext* ctx, ZkFlowRecord* f, int64_t number) {
  if (number < 1 || number > int64_t{f->block_count} || number > UINT16_MAX) return nullptr;
  return eng_flow_block_at(ctx, f, uint16_t(number));
}

// The block a percentage of all block units falls into, and the place in
// it: a text position, or an image page (a percentage at a block's end
// is the next block's start).
int small_position(ZkEngineContext* ctx, SectionItem* item, int32_t percent, ZkContentHeader** out_flow,
                   int32_t* out_position) {
  const int64_t total = small_units_before(item, item->entry_count, 0);
  if (total <= 0) return ZK_ERR_GENERAL;
  const int64_t g = percent_of(percent, total);
  int64_t acc = 0, entry = -1, block = -1, inside = 0;
  for (int64_t i = 0; i < item->entry_count && entry < 0; ++i) {
    for (int64_t k = 0; k < item->sub_entry_counts[i]; ++k) {
      const int64_t u = block_units(item, i, k);
      // Past the last unit: the end of the last block.
      if (g < acc + u || (acc + u >= total && i == item->entry_count - 1 && k == item->sub_entry_counts[i] - 1)) {
        entry = i, block = k, inside = std::min(g - acc, u);
        break;
      }
      acc += u;
    }
  }
  if (entry < 0) return ZK_ERR_GENERAL;
  auto* flow = static_cast<ZkContentHeader*>(item->entries[entry].record);
  if (!flow) return ZK_ERR_GENERAL;
  *out_flow = flow;
  if (ZkFlowRecord* f = as_text(flow)) {
    const BlockRecord* b = loaded_block(ctx, f, block + 1);
    if (!b) return ZK_ERR_GENERAL;
    *out_position = int32_t((b->start > 0 ? b->start : 0) + inside);
  } else if (flow->op_kind == kImageFlow) {
    *out_position = int32_t(block * 256);
  }
  return ZK_OK;
}

// The place's counts as the progress reports them: the section's edges
// put the displayed page at the start or the end. percent is left alone
// when the total is 0.
int place_counts(ZkEngineContext* ctx, DocumentRecord* document, const PlaceRecord* place, Counts* c,
                 int64_t* percent) {
  SectionItem* item = item_of(document);
  if (!item) return ZK_ERR_GENERAL;
  const int rc = document->content_kind == 2 ? plain_counts(ctx, document, item, c)
                                             : unit_counts(document, item, place, c);
  if (rc != ZK_OK || c->total <= 0) return rc;
  if (c->total < c->position + c->length) c->position = c->total - c->length;
  *percent = c->percent();
  if (!place) {
    int16_t edges = 0;
    uint16_t paging = 0;
    if (obj_edge_flags(ctx, document, &edges) == ZK_OK && obj_paging_flags(ctx, document, &paging) == ZK_OK) {
      const bool at_start = (edges & 0x05) == 0x05, at_end = (edges & 0x0A) == 0x0A;
      if (at_start) *percent = 0, c->position = 0;
      if (at_end) {
        if (at_start) c->length = c->total;
        *percent = 100;
        c->position = c->total - c->length;
      }
      if (*percent == 100 && (paging & 0x2A)) *percent = 99;
    }
  }
  return ZK_OK;
}

}  // namespace

int obj_progress_get(ZkEngineContext* ctx, DocumentRecord* document, ProgressRecord* out, const PlaceRecord* place) {
  if (!out) return ZK_ERR_GENERAL;
  *out = ProgressRecord{};
  Counts c;
  int64_t percent = 0;
  if (int rc = place_counts(ctx, document, place, &c, &percent); rc != ZK_OK) return rc;
  if (c.total <= 0) return ZK_OK;
  while (c.total > 0x7FFF) c.total >>= 4, c.position >>= 4, c.length >>= 4;
  if (c.position < 0) c.position = 0;
  if (c.length >= c.total) {
    *out = {0, uint16_t(c.total), uint16_t(c.total), 0};
    return ZK_OK;
  }
  *out = {uint16_t(c.position), uint16_t(c.length), uint16_t(c.total), uint16_t(percent > 100 ? 100 : percent)};
  return ZK_OK;
}

int obj_progress_percent(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = 0;
  int16_t edges = 0;
  if (obj_edge_flags(ctx, document, &edges) != ZK_OK) return ZK_ERR_GENERAL;
  if ((edges & 0x05) == 0x05) return ZK_OK;
  if ((edges & 0x0A) == 0x0A) return *out = 100, ZK_OK;
  ProgressRecord p{};
  if (obj_progress_get(ctx, document, &p, nullptr) != ZK_OK) return ZK_ERR_GENERAL;
  *out = p.percent;
  return ZK_OK;
}

int obj_position_percent(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out) {
  return obj_progress_percent(ctx, document, out);
}

int obj_percent_to_position(ZkEngineContext* ctx, DocumentRecord* document, int32_t percent, ZkContentHeader** out_flow,
                            int32_t* out_position) {
  SectionItem* item = item_of(document);
  if (percent < 0 || percent > 100 || !item || !out_flow || !out_position) return ZK_ERR_GENERAL;
  *out_flow = nullptr;
  *out_position = 0;
  if (document->content_kind == 2) {
    ZkFlowRecord* f = as_text(current_flow(item));
    if (!f || !document->text_reader) return ZK_ERR_GENERAL;
    *out_flow = current_flow(item);
    *out_position = int32_t(percent_of(percent, lay_plain_size(document->text_reader)));
    return ZK_OK;
  }
  if (small_section(item)) return small_position(ctx, item, percent, out_flow, out_position);
  const bool units = item->unit_total > 0;
  const int64_t count = units ? large_total(item) : item->entry_count;
  if (count <= 0 || !item->entries) return ZK_ERR_GENERAL;
  // The first unit whose own percentage (counted to its end) is the one asked.
  const int64_t d = std::max<int64_t>(percent * count / 100 - 1, 0);
  int64_t unit = d;
  for (int64_t f = d; f < count; ++f) {
    const int64_t p = (f + 1) * 100 / count;
    if (p == percent) {
      unit = f;
      break;
    }
    if (p > percent) break;
  }
  int64_t index = unit, before = 0;
  if (units) {
    index = 0;
    for (; index < item->entry_count; ++index) {
      const int64_t n = item->sub_entry_counts ? item->sub_entry_counts[index] : 0;
      if (unit < before + n) break;
      before += n;
    }
    if (index >= item->entry_count) index = item->entry_count - 1, before -= item->sub_entry_counts[index];
  }
  auto* flow = static_cast<ZkContentHeader*>(item->entries[index].record);
  if (!flow) return ZK_ERR_GENERAL;
  *out_flow = flow;
  if (ZkFlowRecord* f = as_text(flow)) {
    const BlockRecord* b = loaded_block(ctx, f, units ? unit - before + 1 : 1);
    if (!b) return ZK_ERR_GENERAL;
    *out_position = b->start > 0 ? b->start : 0;
  } else if (flow->op_kind == kImageFlow && units) {
    *out_position = int32_t((unit - before) * 256);
  }
  return ZK_OK;
}

int obj_page_number_pair(ZkEngineContext* ctx, DocumentRecord* document, int32_t* number, int32_t* count) {
  if (!number || !count) return ZK_ERR_GENERAL;
  *number = *count = 0;
  Counts c;
  int64_t percent = 0;
  if (int rc = place_counts(ctx, document, nullptr, &c, &percent); rc != ZK_OK) return rc;
  if (c.total <= 0) return ZK_OK;
  // Counted in pages of one extent, the section's first page's (taken
  // whenever that page is shown, or from the first page asked about): the
  // numbers then grow with the position, the first page is 1 and the page
  // at the end is the last. Pages differ in extent, so two pages may share
  // a number or one may be skipped.
  const int64_t position = std::clamp<int64_t>(c.position, 0, c.total);
  const bool at_end = position + c.length >= c.total;
  if (position == 0 || document->page_extent <= 0 || document->page_extent > c.total)
    document->page_extent = c.length < 1 ? 1 : c.length;
  const int64_t extent = document->page_extent;
  int64_t pages = c.total / extent + (c.total % extent ? 1 : 0);
  int64_t page = position / extent + 1;
  if (at_end) page = pages;
  pages = std::min<int64_t>(std::max(pages, page), INT32_MAX);
  *number = int32_t(std::min(page, pages));
  *count = int32_t(pages);
  return ZK_OK;
}
