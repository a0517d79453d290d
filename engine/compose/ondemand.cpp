// Composing a flow on demand: around the position the reader needs, a
// paragraph (or plain-text source line) at a time at either end.
#include <algorithm>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

LineRecord* line_at(const ZkPtrArray* lines, uint32_t i) { return static_cast<LineRecord*>(lines->items[i]); }

// 1 stands for horizontal writing, as page_measure uses it, and is also the answer when there is
// no document or style.
uint32_t writing_of(const DocumentRecord* d) { return d && d->style ? (d->style->direction & 1) : 1; }

PlainTextSource* source_of(const DocumentRecord* d) { return d ? d->text_reader : nullptr; }

// May be called repeatedly, since an existing array is kept. The state gets the new array only
// after its set-up has succeeded, so a failure leaves st->lines null and the next call tries
// again.
int ensure_lines(ZkEngineContext* ctx, CompositionState* st) {
  if (st->lines) return ZK_OK;
  ZkPtrArray* lines = lay_lines_alloc(ctx);
  if (!lines) return ZK_ERR_NO_MEMORY;
  if (lay_lines_init(ctx, lines) != ZK_OK) {
    eng_pool_free(&ctx->globals->pool, lines);
    return ZK_ERR_NO_MEMORY;
  }
  st->lines = lines;
  return ZK_OK;
}

// Moves freshly composed lines to the end (or the front) of the state's
// lines, numbered on from their neighbours, and places them.
int splice(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* fresh, bool forwards, int32_t* out_consumed) {
  CompositionState* st = flow->comp_state;
  ZkPtrArray* lines = st->lines;
  *out_consumed = 0;
  if (fresh->count == 0) return ZK_OK;
  int32_t number = 0;
  if (lines->count) {
    number = forwards ? line_at(lines, lines->count - 1)->number + 1
                      : line_at(lines, 0)->number - static_cast<int32_t>(fresh->count);
  }
  int64_t used = 0;
  for (uint32_t i = 0; i < fresh->count; ++i) {
    LineRecord* l = line_at(fresh, i);
    l->number = number + static_cast<int32_t>(i);
    // Finishing keeps only the newest lines' ink up to date; pages are cut
    // around every line's ink.
    if (lay_line_ink_range(ctx, flow, l) != ZK_OK) return ZK_ERR_GENERAL;
    const int32_t e = lay_line_extent(ctx, l);
    if (e < 0) return ZK_ERR_GENERAL;
    used += e;
  }
  const int32_t first = number;
  const int32_t last = number + static_cast<int32_t>(fresh->count) - 1;
  if (eng_array_insert_array(ctx, lines, forwards ? lines->count : 0, fresh) != ZK_OK) return ZK_ERR_NO_MEMORY;
  // The pointers now belong to the flow's array. Without this the caller's scratch array would
  // free the same lines when it goes out of scope.
  fresh->count = 0;
  // The placement is told only the line numbers, so the lines have to be in the flow's array by
  // now. What it reports as consumed replaces the sum of the extents.
  if (flow->object_place) {
    int32_t consumed = 0;
    if (lay_objplace_place_lines(ctx, flow, static_cast<ObjectPlacement*>(flow->object_place), first, last,
                                 forwards ? 1 : 0, &consumed) != ZK_OK)
      return ZK_ERR_GENERAL;
    used = consumed;
  }
  *out_consumed = static_cast<int32_t>(std::min<int64_t>(used, INT32_MAX));
  return ZK_OK;
}

// A scratch line array that gives back whatever it still holds.
struct Fresh {
  ZkEngineContext* ctx;
  ZkPtrArray lines{};
  bool ok = false;
  // A constructor can't return an error code, so each user tests ok before putting lines in.
  explicit Fresh(ZkEngineContext* c) : ctx(c) { ok = lay_lines_init(c, &lines) == ZK_OK; }
  // Runs on every early return, so a failed parse or rule pass leaves no lines behind. After a
  // successful splice the array is empty and there is nothing to free.
  ~Fresh() { lay_lines_free_all(ctx, &lines); }
  // A copy would hold the same line pointers and free them a second time.
  Fresh(const Fresh&) = delete;
  Fresh& operator=(const Fresh&) = delete;
};

// The rule passes move runs between a source line's lines, and onto lines
// they open, without setting the lines' starts again; a break's run may end
// one past the source. Every line with text is set from its runs here, so
// that the lines stay inside the source and in order.
void settle_text_ranges(ZkPtrArray* lines, int32_t size) {
  for (uint32_t i = 0; i < lines->count; ++i) {
    LineRecord* l = line_at(lines, i);
    // -1 means that no run with a source position has been seen. Runs with a negative start have
    // none and are skipped.
    int64_t low = -1, high = -1;
    for (uint32_t k = 0; k < l->runs.items.count; ++k) {
      const auto* r = static_cast<const ContentNode*>(l->runs.items.items[k]);
      if (!r || r->start < 0) continue;
      if (low < 0 || r->start < low) low = r->start;
      // The end is inclusive: a run at 10 with length 5 ends at 14. A run without length counts as
      // one position, so it can't end before it starts.
      high = std::max<int64_t>(high, int64_t{r->start} + std::max<int32_t>(r->length, 1) - 1);
    }
    if (low >= 0) {
      l->text_first = static_cast<int32_t>(low);
      // The end is only moved outwards here. One that reaches too far is cut back by the second
      // loop, which needs the starts of all lines to be settled first.
      if (l->text_last < high) l->text_last = static_cast<int32_t>(high);
    } else if (l->text_first < 0 && l->text_last > 0) {
      l->text_first = i > 0 ? line_at(lines, i - 1)->text_last + 1 : 0;
    }
    // Positions run from 0 to size - 1. In a source of 100, a break's run that ends at 100 is
    // pulled back to 99, and the start follows if it now lies behind the end.
    if (l->text_last >= size) l->text_last = std::max(size - 1, 0);
    if (l->text_first > l->text_last && l->text_last > 0) l->text_first = l->text_last;
  }
  // An end left from runs that moved on reaches into the next line: it
  // stops before that line's start.
  LineRecord* previous = nullptr;
  for (uint32_t i = 0; i < lines->count; ++i) {
    LineRecord* l = line_at(lines, i);
    if (l->text_last <= 0) continue;
    // If the line before covers 0 to 12 and this one starts at 10, the earlier one is cut to 0 to
    // 9. The maximum keeps its end from falling in front of its own start.
    if (previous && previous->text_last >= l->text_first)
      previous->text_last = std::max(previous->text_first, l->text_first - 1);
    previous = l;
  }
}

// Rule passes again over a finished unit's lines in order: a line is
// finished before the next one exists, so its start rule had nothing to
// pull from, and a tail the next line's start rule took leaves a new line
// end behind. Two sweeps settle what one leaves; the pass cap bounds them.
int rules_again(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, uint32_t writing) {
  for (int sweep = 0; sweep < 2; ++sweep) {
    for (uint32_t i = 0; i < lines->count;) {
      int removed = 0;
      if (lay_line_rule_pass(ctx, flow, lines, line_at(lines, i), writing, &removed) != ZK_OK) return ZK_ERR_GENERAL;
      // The index stays put after a removal, because the following line is then expected at this
      // index and would otherwise miss its pass.
      if (!removed) ++i;
    }
  }
  return ZK_OK;
}

// Ends a parse's open line: an empty one a break opened goes, any other is finished.
int close_open_line(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, uint32_t writing) {
  StyleState* top = lay_style_top(flow->comp_state);
  if (!top || !top->line) return ZK_OK;
  LineRecord* open = top->line;
  // The style lets go of the line first, since the line may be freed below and nothing may reach
  // it through the style afterwards.
  top->line = nullptr;
  if (!lines->count || line_at(lines, lines->count - 1) != open) return ZK_OK;
  // An empty line goes only if others remain, so a unit that made just one empty line keeps it.
  // The count drops before the line is freed, or the scratch array would free it again.
  if (open->runs.items.count == 0 && lines->count > 1) {
    lines->count--;
    return lay_line_free(ctx, open);
  }
  open->runs.flags |= 0x8000;
  return lay_line_finish(ctx, flow, open, &open->runs, lines, writing);
}

// Gives the paragraph number, which counts from 1: the block in slot 0 is paragraph 1. A block
// that isn't in the flow gives -1, which compose_block refuses as out of range.
int32_t block_index(const ZkFlowRecord* flow, const BlockRecord* block) {
  for (uint32_t k = 0; flow->blocks && k < flow->block_count; ++k)
    if (flow->blocks[k] == block) return static_cast<int32_t>(k + 1);
  return -1;
}

// One markup paragraph parsed into the flow's lines at either end.
int compose_block(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t index, bool forwards, int32_t* out_consumed) {
  *out_consumed = 0;
  CompositionState* st = flow->comp_state;
  DocumentRecord* d = eng_current_document(ctx);
  if (index < 1 || index > flow->block_count || !d) return ZK_ERR_GENERAL;
  BlockRecord* b = eng_flow_block_at(ctx, flow, static_cast<uint16_t>(index));
  if (!b || b->start < 0 || b->length < 0) return ZK_ERR_GENERAL;
  // The end is worked out in 64 bits, so a large start plus length can't wrap round and slip past
  // the check against the flow's bytes.
  const int64_t end = int64_t{b->start} + b->length;
  if (!flow->bytes || end > flow->bytes_length) return ZK_ERR_GENERAL;
  if (ensure_lines(ctx, st) != ZK_OK) return ZK_ERR_NO_MEMORY;
  StyleState* top = lay_style_top(st);
  if (!top) return ZK_ERR_GENERAL;
  Fresh fresh(ctx);
  if (!fresh.ok) return ZK_ERR_NO_MEMORY;
  // The parse has to open a line of its own; a line left in the style would belong to an earlier
  // unit.
  top->line = nullptr;
  MarkupParseState ps{};
  ps.builder = flow;
  ps.encoding = flow->header.seven == ENC_SHIFT_JIS ? ENC_SHIFT_JIS : ENC_UTF8;
  // The parser is handed only this paragraph's bytes, and the base position relates what it finds
  // to the whole flow.
  ps.base_position = b->start;
  ps.lines = &fresh.lines;
  int r = cmd_markup_parse(ctx, &ps, flow->bytes + b->start, static_cast<uint32_t>(b->length));
  // Released before the result is looked at, so a failed parse gives its state back too.
  doc_markup_state_release(ctx, &ps);
  if (r != ZK_OK) {
    // The scratch lines are freed on the way out, so the style must not keep pointing at one of
    // them.
    if (StyleState* t = lay_style_top(st)) t->line = nullptr;
    return r == ZK_ERR_NO_MEMORY ? r : ZK_ERR_GENERAL;
  }
  if (close_open_line(ctx, flow, &fresh.lines, writing_of(d)) != ZK_OK) return ZK_ERR_GENERAL;
  if (fresh.lines.count) {
    // Only the flow's outermost lines get these marks: 0x01 for the first line of paragraph 1 and
    // 0x02 for the last line of the last paragraph. A one-paragraph flow gets both.
    if (index == 1) line_at(&fresh.lines, 0)->page_flags |= 0x01;
    if (index == flow->block_count) line_at(&fresh.lines, fresh.lines.count - 1)->page_flags |= 0x02;
  }
  // Taken before the splice, which empties the scratch array.
  const int32_t count = static_cast<int32_t>(fresh.lines.count);
  if ((r = splice(ctx, flow, &fresh.lines, forwards, out_consumed)) != ZK_OK) return r;
  b->loaded = 1;
  if (count) {
    const ZkPtrArray* lines = st->lines;
    // Lines added at the end are the last ones of the array: with 10 lines of which 3 are fresh,
    // they start at index 7. Lines added in front start at index 0.
    const uint32_t at = forwards ? lines->count - count : 0;
    b->first_line = line_at(lines, at)->number;
    b->last_line = line_at(lines, at + count - 1)->number;
    b->first_line_pos = line_at(lines, at)->text_first;
    // This is where the block's last line starts, not where its text ends.
    b->last_line_pos = line_at(lines, at + count - 1)->text_first;
  } else {
    // INT32_MIN marks a paragraph that was composed but made no lines. Code that reads the range
    // tests for it before using the numbers.
    b->first_line = b->last_line = INT32_MIN;
  }
  return ZK_OK;
}

// Frees every composed line and resets the bounds (and the placement).
int discard(ZkEngineContext* ctx, ZkFlowRecord* flow) {
  CompositionState* st = flow->comp_state;
  DocumentRecord* d = eng_current_document(ctx);
  if (st->lines && lay_lines_free_all(ctx, st->lines) != ZK_OK) return ZK_ERR_GENERAL;
  // The array itself stays with the state and is set up again so that it can take new lines.
  if (st->lines && lay_lines_init(ctx, st->lines) != ZK_OK) return ZK_ERR_NO_MEMORY;
  if (StyleState* top = lay_style_top(st)) top->line = nullptr;
  // Back to the values that mean nothing is composed. lay_flow_begin_compose recognises -2 and
  // chooses a first paragraph anew.
  st->first_para = -2;
  st->last_para = 0;
  st->text_low = -2;
  st->text_high = 0;
  // The blocks' line numbers refer to lines that are gone. Left in place, they could match lines
  // numbered from 0 again later.
  for (uint32_t k = 0; flow->blocks && k < flow->block_count; ++k) {
    if (BlockRecord* b = flow->blocks[k]) {
      b->loaded = 0;
      b->first_line = b->last_line = INT32_MIN;
    }
  }
  if (PlainTextSource* src = source_of(d)) {
    for (uint32_t i = src->items.count; i > 0; --i) eng_pool_free(&ctx->globals->pool, src->items.items[i - 1]);
    src->items.count = 0;
  }
  if (flow->object_place && d) {
    auto* place = static_cast<ObjectPlacement*>(flow->object_place);
    // The entries were made from the freed lines, so they have to go before anything walks the
    // placement again.
    if (lay_objplace_entries_clear(ctx, place) != ZK_OK) return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

// Creates the composition state and its first style when the flow has none.
int prepare(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t measure) {
  // The measure counts only when the state is first created. A later call with another measure
  // keeps the existing state and style.
  if (flow->comp_state) return ensure_lines(ctx, flow->comp_state);
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!d || !d->style) return ZK_ERR_GENERAL;
  CompositionState* st = lay_compstate_alloc(ctx);
  if (!st) return ZK_ERR_NO_MEMORY;
  if (int r = lay_compstate_init(ctx, st); r != ZK_OK) {
    eng_pool_free(&ctx->globals->pool, st);
    return r;
  }
  st->flow = flow;
  st->text_low = -2;
  st->text_high = 0;
  // From here the flow refers to a state that isn't complete yet, so failures below set r and fall
  // through to the clean-up instead of returning.
  flow->comp_state = st;
  if (d->content_kind == 2) flow->header.seven = ENC_SHIFT_JIS;
  const bool margins = !flow->object_place && item;
  // Placed lines are as long as the box they go into.
  if (const auto* place = static_cast<const ObjectPlacement*>(flow->object_place)) {
    // With no lines yet, the placement's own inline size replaces the caller's measure, if it can
    // give one above zero. Margins and insets are left out for placed flows.
    int32_t inline_size = 0, block = 0;
    if (lay_objplace_measure(ctx, flow, place, 0, &inline_size, &block, 1) == ZK_OK && inline_size > 0)
      measure = inline_size;
  }
  // The lines run between the item's inline margins, inside its insets.
  const int16_t start = margins ? eng_saturate16(int64_t{item->inset_box[0]} + item->margins[0]) : 0;
  const int16_t end = margins ? eng_saturate16(int64_t{item->inset_box[2]} + item->margins[1]) : 0;
  FontRecord font{};
  eng_font_desc_init(ctx, &font);
  eng_font_take_page_colours(d, &font);
  // A size code of 0 gives 20, and codes above 255 are held at 255 so that the cast to a byte
  // doesn't wrap.
  font.size_class = static_cast<uint8_t>(d->style->size_code ? std::min<uint16_t>(d->style->size_code, 255) : 20);
  StyleState base{};
  int r = lay_style_init(ctx, &base, static_cast<int16_t>(measure), start, end, 0, 0, -1, &font, 0, 0);
  if (r == ZK_OK && lay_style_push(ctx, st, &base, nullptr) != ZK_OK) {
    // The push failed, so the references taken by the style's set-up are still held by the local
    // copy and are given back here. Styles already on the stack are released in the clean-up
    // below.
    lay_style_release_refs(ctx, &base);
    r = ZK_ERR_GENERAL;
  }
  // A flow set in regions fits its top style to them.
  const auto* regions = static_cast<const RegionTable*>(flow->region_table);
  if (r == ZK_OK && regions && regions->records.count) {
    int32_t texts = 0;
    // The right limit is the last position inside the end inset: a measure of 600 with an end of
    // 20 gives 579.
    if (obj_region_style_setup(ctx, regions, lay_style_top(st), d, start, int32_t{measure} - end - 1, &texts) != ZK_OK)
      r = ZK_ERR_GENERAL;
  }
  if (r == ZK_OK) r = ensure_lines(ctx, st);
  // Undoes everything in turn: the flow lets go of the state, the styles give back their
  // references while their stack still exists, then stack, lines and state are freed. With
  // comp_state null again, a later call can start over.
  if (r != ZK_OK) {
    flow->comp_state = nullptr;
    auto* styles = reinterpret_cast<StyleState*>(st->styles.data);
    for (uint32_t i = 0; styles && i < st->styles.count; ++i) lay_style_release_refs(ctx, &styles[i]);
    eng_elemstack_free(ctx, &st->styles);
    if (st->lines) {
      lay_lines_free(ctx, st->lines);
    }
    eng_pool_free(&ctx->globals->pool, st);
    return r;
  }
  return ZK_OK;
}

// The page's inline extent: its width in horizontal writing, its height in
// vertical writing.
int16_t page_measure(ZkEngineContext* ctx, const DocumentRecord* d) {
  SectionItem* item = eng_current_item(ctx);
  if (!item) return 0;
  return writing_of(d) ? item->width : item->height;
}

// The extent of a source line from its start when measured without ruby
// notation: where the next line begins.
int plain_line_after(ZkEngineContext* ctx, PlainTextSource* src, int32_t start, int32_t* out_next) {
  // Leaves src->pos at the next line and not where it was, so a caller has to set it before
  // composing. The document must have a style.
  DocumentRecord* d = eng_current_document(ctx);
  // The setting belongs to the document and is changed only for this measurement. Errors leave the
  // loop by break, so the one exit below puts it back.
  const uint8_t saved = d->style->ruby_notation_off;
  d->style->ruby_notation_off = 1;
  src->pos = start;
  int r = ZK_OK;
  const int32_t size = lay_plain_size(src);
  while (r == ZK_OK && src->pos < size) {
    r = lay_plain_measure_segment(ctx, src);
    if (r != ZK_OK) break;
    const bool ended = src->seg_ended;
    const bool text = src->seg_len > 0 && src->seg_ended && src->pos < size;
    src->pos += src->seg_len;
    if (ended && text) {
      // The text ended at its line break: step over it too.
      r = lay_plain_measure_segment(ctx, src);
      if (r == ZK_OK) src->pos += src->seg_len;
      break;
    }
    // A segment without length would leave the position unchanged and the loop without an end.
    if (ended || src->seg_len == 0) break;
  }
  d->style->ruby_notation_off = saved;
  *out_next = src->pos;
  return r;
}

// A region table's line colour stands in for the settings' background
// while the flow is composed, as it does while the flow is drawn; the
// settings' own colour comes back on every way out.
class RegionColour {
 public:
  // Only a table with a line colour changes the style. Otherwise active_ stays false and the
  // destructor does nothing. The style has to outlive this object.
  RegionColour(const ZkFlowRecord* flow, DocumentStyle* style) : style_(style) {
    const auto* table = static_cast<const RegionTable*>(flow->region_table);
    if (!table || !table->line_background) return;
    std::copy(style->colour_2, style->colour_2 + 3, saved_);
    std::copy(table->line_background, table->line_background + 3, style->colour_2);
    active_ = true;
  }
  ~RegionColour() {
    if (active_) std::copy(saved_, saved_ + 3, style_->colour_2);
  }
  RegionColour(const RegionColour&) = delete;
  RegionColour& operator=(const RegionColour&) = delete;

 private:
  DocumentStyle* style_;
  uint8_t saved_[3] = {};
  bool active_ = false;
};

}  // namespace

// Composes the source line that begins at start, which must be a line start. The composition state
// has to exist already. The caller moves text_low or text_high afterwards, and until then the
// state's bounds don't cover the new lines.
int lay_plain_compose_unit(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t forwards,
                           int32_t* out_consumed, int32_t* out_next) {
  if (out_consumed) *out_consumed = 0;
  if (out_next) *out_next = start;
  DocumentRecord* d = eng_current_document(ctx);
  PlainTextSource* src = source_of(d);
  if (!flow || !flow->comp_state || !src || !out_consumed || !out_next) return ZK_ERR_GENERAL;
  CompositionState* st = flow->comp_state;
  if (ensure_lines(ctx, st) != ZK_OK) return ZK_ERR_NO_MEMORY;
  const int32_t size = lay_plain_size(src);
  if (start < 0 || start >= size) return ZK_ERR_GENERAL;
  Fresh fresh(ctx);
  if (!fresh.ok) return ZK_ERR_NO_MEMORY;
  if (StyleState* top = lay_style_top(st)) top->line = nullptr;
  src->pos = start;
  if (lay_plain_compose_line(ctx, src, flow, &fresh.lines, writing_of(d)) != ZK_OK) return ZK_ERR_GENERAL;
  // The rule passes can still move runs between lines, so they have to finish before the text
  // ranges are read from the runs.
  if (rules_again(ctx, flow, &fresh.lines, writing_of(d)) != ZK_OK) return ZK_ERR_GENERAL;
  settle_text_ranges(&fresh.lines, size);
  *out_next = src->pos;
  if (fresh.lines.count) {
    // Marks the source's first and last line as compose_block does for markup, by position instead
    // of paragraph number.
    if (start == 0) line_at(&fresh.lines, 0)->page_flags |= 0x01;
    if (src->pos >= size) line_at(&fresh.lines, fresh.lines.count - 1)->page_flags |= 0x02;
  }
  return splice(ctx, flow, &fresh.lines, forwards != 0, out_consumed);
}

// Composes a block and widens the state's paragraph range: with 3 to 5 composed, block 6 makes it
// 3 to 6. The range is kept as two bounds only, so the block should adjoin it at the end that
// forwards names.
int lay_block_compose_at(ZkEngineContext* ctx, CompositionState* state, BlockRecord* block, int32_t forwards,
                         int32_t* out_used) {
  if (out_used) *out_used = 0;
  if (!state || !state->flow || !block || !out_used) return ZK_ERR_GENERAL;
  const int32_t index = block_index(state->flow, block);
  int r = compose_block(ctx, state->flow, index, forwards != 0, out_used);
  if (r != ZK_OK) return r;
  if (index > state->last_para) state->last_para = index;
  // A first paragraph below 1 means that none is composed yet, so any index replaces it.
  if (state->first_para < 1 || index < state->first_para) state->first_para = index;
  return ZK_OK;
}

// Composes one source line per call. 0 asks for another call, and 1 means that the extent is used
// up or the source has ended. Errors come back as other codes.
int lay_plain_compose_forward(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t* io_extent) {
  DocumentRecord* d = eng_current_document(ctx);
  PlainTextSource* src = source_of(d);
  if (!flow || !io_extent || !src || !d->style) return ZK_ERR_GENERAL;
  if (int r = prepare(ctx, flow, page_measure(ctx, d)); r != ZK_OK) return r;
  CompositionState* st = flow->comp_state;
  const int32_t size = lay_plain_size(src);
  const bool empty = st->lines->count == 0;
  const int32_t start = empty ? 0 : st->text_high + 1;
  if (start >= size || *io_extent <= 0) return 1;
  int32_t used = 0, next = 0;
  if (int r = lay_plain_compose_unit(ctx, flow, start, 1, &used, &next); r != ZK_OK) return r;
  if (empty) st->text_low = 0;
  st->text_high = next - 1;
  *io_extent -= std::min(used, *io_extent);
  return *io_extent <= 0 || next >= size ? 1 : 0;
}

int lay_flow_begin_compose(ZkEngineContext* ctx, uint32_t, ZkFlowRecord* flow, void*, int32_t measure,
                           int32_t budget, void*) {
  DocumentRecord* d = eng_current_document(ctx);
  // Both values are tested as 16-bit numbers, so 40000, which turns negative in 16 bits, is
  // refused as well as -1.
  if (!ctx || !ctx->globals || !flow || static_cast<int16_t>(measure) < 0 || static_cast<int16_t>(budget) < 0 || !d ||
      !d->style)
    return ZK_ERR_GENERAL;
  const RegionColour colour(flow, d->style);
  if (int r = prepare(ctx, flow, measure); r != ZK_OK) return r;
  CompositionState* st = flow->comp_state;
  if (d->content_kind == 2) {
    PlainTextSource* src = source_of(d);
    if (!src) return ZK_ERR_GENERAL;
    const int32_t size = lay_plain_size(src);
    const bool empty = st->lines->count == 0;
    // n is the end of the text still to be composed. An empty state starts from the source's end
    // and works backwards, which is why text_high is set before any line exists.
    int32_t n = empty ? size : st->text_low;
    if (empty) st->text_high = size - 1;
    while (budget > 0 && n > 0) {
      int32_t start = 0;
      // Position n - 1 lies in the source line before. With composed text from 50 on, position 49
      // might lead to a start at 30, which then becomes the new text_low. Each round lowers n, so
      // the loop ends.
      if (lay_plain_line_start(ctx, src, n - 1, &start) != ZK_OK) return ZK_ERR_GENERAL;
      int32_t used = 0, next = 0;
      if (int r = lay_plain_compose_unit(ctx, flow, start, 0, &used, &next); r != ZK_OK) return r;
      budget -= std::min(used, budget);
      st->text_low = start;
      n = start;
    }
    return ZK_OK;
  }
  if (d->content_kind != 1) return ZK_ERR_GENERAL;
  if (st->first_para == -2) {
    uint32_t region = 0;
    if (lay_region_find_by_kind(ctx, flow, 1, &region) != ZK_OK) return ZK_ERR_GENERAL;
    const bool has_region = region != 0;
    // start is one past the paragraph to compose first: paragraph 1 without a region of kind 1, or
    // the last but one with it. In a flow of 8 paragraphs the latter is 7.
    const int32_t start = has_region ? flow->block_count : 2;
    st->first_para = st->last_para = start - 1;
    if (StyleState* top = lay_style_top(st)) top->line_counter = 0;
    // Nothing composed yet: the first paragraph is composed, then earlier ones.
    if (st->first_para >= 1 && st->first_para <= flow->block_count) {
      int32_t used = 0;
      if (int r = compose_block(ctx, flow, st->first_para, true, &used); r != ZK_OK) return r;
      budget -= std::min(used, budget);
      BlockRecord* b = eng_flow_block_at(ctx, flow, static_cast<uint16_t>(st->first_para));
      // A block with flag 0x04 ends the backward run, here and in the loop below, whatever budget
      // is left.
      if (b && (b->flags & 0x04)) return ZK_OK;
    }
  }
  // Paragraphs are composed whole, so the last one may use more than the budget that was left.
  // first_para moves only after a paragraph has succeeded, which keeps the range true if one
  // fails.
  for (int32_t k = st->first_para - 1; k >= 1 && budget > 0; --k) {
    int32_t used = 0;
    if (int r = compose_block(ctx, flow, k, false, &used); r != ZK_OK) return r;
    budget -= std::min(used, budget);
    st->first_para = k;
    BlockRecord* b = eng_flow_block_at(ctx, flow, static_cast<uint16_t>(k));
    if (b && (b->flags & 0x04)) break;
  }
  return ZK_OK;
}

// Makes sure the wanted place is composed and gives its line. The composed part stays one unbroken
// stretch: a neighbour is added at its end, and anything farther off discards the stretch and
// starts again there. Plain text goes by position, markup by paragraph number first.
int lay_flow_compose_to(ZkEngineContext* ctx, uint32_t mode, ZkFlowRecord* flow, int32_t position,
                        int32_t para_index, void* arg, LineRecord** out_line) {
  if (out_line) *out_line = nullptr;
  DocumentRecord* d = eng_current_document(ctx);
  if (!ctx || !ctx->globals || !flow || !out_line || para_index < 0 || !d || !d->style) return ZK_ERR_GENERAL;
  const RegionColour colour(flow, d->style);
  if (int r = prepare(ctx, flow, page_measure(ctx, d)); r != ZK_OK) return r;
  CompositionState* st = flow->comp_state;
  if (d->content_kind == 2) {
    PlainTextSource* src = source_of(d);
    if (!src) return ZK_ERR_GENERAL;
    const int32_t size = lay_plain_size(src);
    if (position < 0 || position >= size) return ZK_ERR_GENERAL;
    int32_t start = 0, next = 0, used = 0;
    if (lay_plain_line_start(ctx, src, position, &start) != ZK_OK) return ZK_ERR_GENERAL;
    // The line's end is needed before composing, to see whether the line directly adjoins the
    // composed text from in front.
    if (plain_line_after(ctx, src, start, &next) != ZK_OK) return ZK_ERR_GENERAL;
    const bool composed = st->lines->count > 0;
    // With 100 to 199 composed, a line starting at 150 is ready, one starting at 200 goes at the
    // end, and one from 80 whose next line starts at 100 goes in front. A line starting at 300
    // falls through to the last branch.
    if (composed && start >= st->text_low && start <= st->text_high) {
      // Already composed.
    } else if (composed && start == st->text_high + 1) {
      if (int r = lay_plain_compose_unit(ctx, flow, start, 1, &used, &next); r != ZK_OK) return r;
      st->text_high = next - 1;
    } else if (composed && st->text_low == next) {
      if (int r = lay_plain_compose_unit(ctx, flow, start, 0, &used, &next); r != ZK_OK) return r;
      st->text_low = start;
    } else {
      if (discard(ctx, flow) != ZK_OK) return ZK_ERR_GENERAL;
      if (int r = lay_plain_compose_unit(ctx, flow, start, 1, &used, &next); r != ZK_OK) return r;
      st->text_low = start;
      st->text_high = next - 1;
    }
    return lay_flow_line_of_position(ctx, flow, position, out_line);
  }
  if (d->content_kind != 1) return ZK_ERR_GENERAL;
  if (para_index < 1 || para_index > flow->block_count) return ZK_ERR_GENERAL;
  int32_t used = 0;
  // The same choice by paragraph: with 3 to 5 composed, 4 is ready, 6 is added at the end, 2 in
  // front, and 9 discards the rest.
  if (st->first_para >= 1 && para_index >= st->first_para && para_index <= st->last_para) {
    // Already composed.
  } else if (st->first_para >= 1 && para_index == st->last_para + 1) {
    if (int r = compose_block(ctx, flow, para_index, true, &used); r != ZK_OK) return r;
    st->last_para = para_index;
  } else if (st->first_para >= 1 && para_index == st->first_para - 1) {
    if (int r = compose_block(ctx, flow, para_index, false, &used); r != ZK_OK) return r;
    st->first_para = para_index;
  } else {
    if (discard(ctx, flow) != ZK_OK) return ZK_ERR_GENERAL;
    if (int r = compose_block(ctx, flow, para_index, true, &used); r != ZK_OK) return r;
    st->first_para = st->last_para = para_index;
  }
  LineRecord* found = nullptr;
  if (lay_flow_line_of_position(ctx, flow, position, &found) != ZK_OK) found = nullptr;
  BlockRecord* b = eng_flow_block_at(ctx, flow, static_cast<uint16_t>(para_index));
  if (!b) return ZK_ERR_GENERAL;
  // The position was looked up in the whole flow, so a line of another paragraph may have come
  // back. It counts only if it lies within this block's lines.
  if (found && b->first_line != INT32_MIN && (found->number < b->first_line || found->number > b->last_line))
    found = nullptr;
  if (found) return *out_line = found, ZK_OK;
  const bool outside = position < b->start || position >= int64_t{b->start} + b->length;
  // Starts over at paragraph 1. The test for another paragraph limits this to one nested call. The
  // inner call saves the colour the outer one has put in, so each puts back what it found.
  if (d->restart_first && outside && para_index != 1) {
    BlockRecord* first = eng_flow_block_at(ctx, flow, 1);
    if (!first) return ZK_ERR_GENERAL;
    return lay_flow_compose_to(ctx, mode, flow, first->start, 1, arg, out_line);
  }
  uint32_t index = 0;
  // There is no following paragraph to turn to, or flag 0x02 rules it out, so the block's own last
  // line is the answer. Without lines the result is ZK_OK with a null line, which callers have to
  // expect.
  if (para_index == flow->block_count || (b->flags & 0x02)) {
    if (b->first_line == INT32_MIN || lay_lines_find_number(st->lines, b->last_line, &index) != ZK_OK)
      return ZK_OK;
    return *out_line = line_at(st->lines, index), ZK_OK;
  }
  // The answer is the first line of the next paragraph, so that one is composed if the composed
  // range ends here. If it makes no lines, *out_line stays null.
  if (st->last_para == para_index) {
    if (int r = compose_block(ctx, flow, para_index + 1, true, &used); r != ZK_OK) return r;
    st->last_para = para_index + 1;
  }
  BlockRecord* after = eng_flow_block_at(ctx, flow, static_cast<uint16_t>(para_index + 1));
  if (after && after->first_line != INT32_MIN && lay_lines_find_number(st->lines, after->first_line, &index) == ZK_OK)
    *out_line = line_at(st->lines, index);
  return ZK_OK;
}

// Gives the box of the first region of kind 1, and the current item's own box if the flow has no
// such region.
int lay_flow_first_region_box(ZkEngineContext* ctx, ZkFlowRecord* flow, uint32_t* out_start, uint32_t* out_end) {
  if (!flow || !out_start || !out_end) return ZK_ERR_GENERAL;
  // Each value is cut to 16 bits before it is shifted, so a negative low half doesn't spill into
  // the high one: -1 and 5 give 0x0005FFFF.
  auto pack = [](int32_t a, int32_t b) {
    return static_cast<uint32_t>(static_cast<uint16_t>(a)) | static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16;
  };
  auto* table = static_cast<RegionTable*>(flow->region_table);
  if ((flow->header.kind_flags & 1) && table) {
    for (uint32_t i = 0; i < table->records.count; ++i) {
      auto* r = static_cast<RegionRecord*>(table->records.items[i]);
      if (r && r->kind == 1) {
        *out_start = pack(r->box[0], r->box[1]);
        *out_end = pack(r->box[2], r->box[3]);
        return ZK_OK;
      }
    }
  }
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  *out_start = pack(item->x, item->y);
  *out_end = pack(int32_t{item->x} + item->width - 1, int32_t{item->y} + item->height - 1);
  return ZK_OK;
}

// Adds one source line or paragraph at the chosen end. 1 means that something was composed and 0
// that this end is reached, so a caller can repeat it until it gets 0. The state must have been
// prepared, since nothing is created here.
int lay_flow_compose_more(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t forwards) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!flow || !flow->comp_state || !flow->comp_state->lines || !d) return ZK_ERR_GENERAL;
  CompositionState* st = flow->comp_state;
  int32_t used = 0, next = 0;
  if (d->content_kind == 2) {
    PlainTextSource* src = source_of(d);
    if (!src) return ZK_ERR_GENERAL;
    const int32_t size = lay_plain_size(src);
    // Without composed lines there is no end to extend from, so this counts as nothing more to do.
    if (st->lines->count == 0) return 0;
    if (forwards) {
      if (st->text_high + 1 >= size) return 0;
      if (int r = lay_plain_compose_unit(ctx, flow, st->text_high + 1, 1, &used, &next); r != ZK_OK) return r;
      st->text_high = next - 1;
      return 1;
    }
    if (st->text_low <= 0) return 0;
    int32_t start = 0;
    if (lay_plain_line_start(ctx, src, st->text_low - 1, &start) != ZK_OK) return ZK_ERR_GENERAL;
    if (int r = lay_plain_compose_unit(ctx, flow, start, 0, &used, &next); r != ZK_OK) return r;
    st->text_low = start;
    return 1;
  }
  // A markup flow with no paragraph composed yet answers 0, while any content kind other than 1 is
  // an error at this point.
  if (d->content_kind != 1 || st->first_para < 1) return d->content_kind == 1 ? 0 : ZK_ERR_GENERAL;
  const int32_t k = forwards ? st->last_para + 1 : st->first_para - 1;
  if (k < 1 || k > flow->block_count) return 0;
  if (int r = compose_block(ctx, flow, k, forwards != 0, &used); r != ZK_OK) return r;
  (forwards ? st->last_para : st->first_para) = k;
  return 1;
}
