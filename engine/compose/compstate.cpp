// The composition state of a flow, its style stack and the shared font
// records that style states hold.
#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// Counts one more holder for whichever of the three shared records the style has.
// lay_style_release_refs is the counterpart that gives them back.
void add_refs(const StyleState* s) {
  if (s->attributes) ++s->attributes->count;
  if (s->boxes) ++s->boxes->count;
  if (s->font) ++s->font->refcount;
}

}  // namespace

CompositionState* lay_compstate_alloc(ZkEngineContext* ctx) {
  return static_cast<CompositionState*>(eng_record_alloc(ctx, sizeof(CompositionState)));
}

int lay_compstate_init(ZkEngineContext* ctx, CompositionState* state) {
  if (!state) return ZK_ERR_GENERAL;
  eng_memset(state, 0, sizeof *state);
  // Must follow the clearing above, which would otherwise reset both to 0.
  state->first_para = state->last_para = -2;
  if (eng_elemstack_init(ctx, &state->styles, 20, 5, sizeof(StyleState)) != ZK_OK) {
    if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  return ZK_OK;
}

// Tears down in a fixed order: lines, style references, style stack, content items, placement,
// then the state block itself. The first failure returns at once, with the block still allocated
// and the earlier steps already done.
int lay_compstate_free(ZkEngineContext* ctx, CompositionState* state) {
  if (!state) return ZK_OK;
  // A flow must still belong to its section item.
  if (!ctx || !ctx->globals || !state->flow || !state->flow->header.owner) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  ZkFlowRecord* f = state->flow;
  if (lay_lines_free(ctx, state->lines) != ZK_OK) return ZK_ERR_GENERAL;
  state->lines = nullptr;
  auto* styles = reinterpret_cast<StyleState*>(state->styles.data);
  // The references have to be given back while the stack's array still exists, since freeing the
  // stack knows nothing of what its elements hold.
  for (uint32_t i = 0; styles && i < state->styles.count; ++i)
    if (lay_style_release_refs(ctx, &styles[i]) != ZK_OK) return ZK_ERR_GENERAL;
  eng_elemstack_free(ctx, &state->styles);
  if (d->content_kind == 1) {
    if (eng_flow_blocks_reinit(ctx, f) != ZK_OK) return ZK_ERR_GENERAL;
  } else if (d->content_kind == 2) {
    // The plain-text source's items belong to the lines just freed.
    if (PlainTextSource* src = d->text_reader) {
      for (uint32_t i = src->items.count; i > 0; --i) eng_pool_free(pool_of(ctx), src->items.items[i - 1]);
      // Only the count is reset; the slot array stays with the source.
      src->items.count = 0;
    }
  } else {
    return ZK_ERR_GENERAL;
  }
  // The placement's entries name the lines just freed; its boxes stay for
  // the next composition (the flow keeps the record until it goes).
  if (f->object_place) {
    int r = lay_objplace_empty(ctx, d, f->object_place);
    if (r != ZK_OK) return r;
  }
  eng_pool_free(pool_of(ctx), state);
  return ZK_OK;
}

// Pushes a bitwise copy of the style. After success the caller must not release its font and
// boxes, which now belong to the stack, but still owes the release of its own attribute reference.
// After a failed push no count has changed and the caller keeps everything.
int lay_style_push(ZkEngineContext* ctx, CompositionState* state, const StyleState* style, StyleState** out_top) {
  if (out_top) *out_top = nullptr;
  if (!ctx || !ctx->globals || !state || !style) return ZK_ERR_GENERAL;
  int r = eng_elemstack_push(ctx, &state->styles, style);
  if (r != ZK_OK) return r == ZK_ERR_NO_MEMORY ? ZK_ERR_NO_MEMORY : ZK_ERR_GENERAL;
  // The copy takes over the font and box references; the attribute chain
  // gains one.
  if (style->attributes) ++style->attributes->count;
  // The pointer handed out lies inside the stack's own array, so it is valid only as long as that
  // element stays in place.
  if (out_top) *out_top = lay_style_top(state);
  return ZK_OK;
}

StyleState* lay_style_top(CompositionState* state) {
  if (!state || !state->styles.data || state->styles.count == 0) return nullptr;
  return reinterpret_cast<StyleState*>(state->styles.data) + (state->styles.count - 1);
}

// Builds a fresh style holding one font reference and no attributes or boxes. The template is only
// read: the style gets the document's shared record with the same values.
int lay_style_init(ZkEngineContext* ctx, StyleState* style, int16_t measure, int16_t start_margin, int16_t end_margin,
                   int16_t first_indent, int16_t metric_e, int32_t line_counter, const FontRecord* font_template,
                   uint8_t mode_a, uint8_t mode_b) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!style || !font_template || !d) return ZK_ERR_GENERAL;
  // Old pointers are wiped without being released, so a style that still holds references must go
  // through lay_style_release_refs first.
  eng_memset(style, 0, sizeof *style);
  style->measure = measure;
  style->start_margin = start_margin;
  style->end_margin = end_margin;
  style->first_indent = first_indent;
  style->metric_e = metric_e;
  style->line_counter = line_counter;
  style->font = lay_font_acquire(ctx, &d->fonts, font_template);
  if (!style->font) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  style->mode_a = mode_a;
  style->mode_b = mode_b;
  style->attr_on = 1;
  style->carry_a = 1;
  return ZK_OK;
}

// Unlike a push, this leaves both styles as full holders, and each needs its own release. Whatever
// dst held before is overwritten without a release, so it should hold nothing.
int lay_style_copy(StyleState* dst, const StyleState* src) {
  if (!dst || !src) return ZK_ERR_GENERAL;
  *dst = *src;
  add_refs(src);
  return ZK_OK;
}

// Carries over only the progress through the lines. Font, attributes and boxes of dst stay, so no
// count changes.
int lay_style_copy_position(StyleState* dst, const StyleState* src) {
  if (!dst || !src) return ZK_ERR_GENERAL;
  dst->line_counter = src->line_counter;
  dst->line = src->line;
  dst->carry_a = src->carry_a;
  dst->carry_b = src->carry_b;
  return ZK_OK;
}

// Goes on past a failed release so that the remaining references are still given back, and reports
// the failure at the end. Each pointer is cleared either way, which makes a second call on the
// same style do nothing.
int lay_style_release_refs(ZkEngineContext* ctx, StyleState* style) {
  if (!style) return ZK_OK;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  int r = ZK_OK;
  if (style->font && lay_font_release(ctx, &d->fonts, style->font) != ZK_OK) r = ZK_ERR_GENERAL;
  style->font = nullptr;
  if (style->attributes && bvf_attr_node_release(ctx, style->attributes, nullptr) != ZK_OK) r = ZK_ERR_GENERAL;
  style->attributes = nullptr;
  if (style->boxes && bvf_chain_node_release(ctx, style->boxes, nullptr) != ZK_OK) r = ZK_ERR_GENERAL;
  style->boxes = nullptr;
  return r;
}

// Reads as 0 when class_table_mode is 1, whatever indent the style stores, so callers should ask
// here and not read the field.
int16_t lay_style_first_indent(ZkEngineContext* ctx, const StyleState* style) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!style || !d || d->class_table_mode == 1) return 0;
  return style->first_indent;
}

// Comparison callback for the font list: 0 means equal, 1 different. A null argument is also
// reported through list_error, because the search result alone could not tell an error from no
// match. The refcount is left out, as it is not part of a font's identity.
int lay_font_equal(ZkEngineContext* ctx, const void* key, const void* entry) {
  ctx->globals->list_error = 0;
  auto* a = static_cast<const FontRecord*>(key);
  auto* b = static_cast<const FontRecord*>(entry);
  if (!a || !b) {
    ctx->globals->list_error = ZK_ERR_GENERAL;
    return ZK_ERR_GENERAL;
  }
  if (a->flags != b->flags || a->size_class != b->size_class) return 1;
  for (uint32_t i = 0; i < kFontNameUnits; ++i) {
    if (a->name[i] != b->name[i]) return 1;
    // Units after the shared terminator are ignored, so leftovers behind a short name cannot make
    // two equal fonts differ.
    if (a->name[i] == 0) break;
  }
  if (a->name_kind != b->name_kind || a->attr_word_1 != b->attr_word_1 || a->spacing != b->spacing ||
      a->weight_word != b->weight_word || a->attr_word_2 != b->attr_word_2 || a->attr_word_3 != b->attr_word_3)
    return 1;
  for (int i = 0; i < 3; ++i)
    if (a->text_colour[i] != b->text_colour[i] || a->back_colour[i] != b->back_colour[i]) return 1;
  return 0;
}

// Returns the list's record equal to the template with one more reference, or appends a new copy
// whose count starts at 1. Each successful call needs one lay_font_release on the same list.
FontRecord* lay_font_acquire(ZkEngineContext* ctx, ZkList* list, const FontRecord* font_template) {
  if (!ctx || !ctx->globals || !list || !font_template) return nullptr;
  ZkListNode* found = eng_list_find(ctx, list, font_template, lay_font_equal);
  // Tested before the result is used, so a failed search does not lead to a duplicate record being
  // appended.
  if (ctx->globals->list_error != 0) return nullptr;
  if (found) {
    auto* font = static_cast<FontRecord*>(found->data);
    ++font->refcount;
    return font;
  }
  FontRecord* font = eng_font_alloc(ctx);
  if (!font) return nullptr;
  eng_font_desc_init(ctx, font);
  eng_font_desc_copy(font, font_template);
  font->refcount = 1;
  if (eng_list_append(ctx, list, font) != ZK_OK) {
    // The record never got into the list and has no other holder, so it is freed directly.
    eng_pool_free(pool_of(ctx), font);
    return nullptr;
  }
  return font;
}

// Gives the run a font without the adjustments marked by kAdjusted. A base with none of those bits
// is set as it is; otherwise scratch is overwritten with a cleaned copy, and the shared record
// equal to it is used.
int lay_font_assign(ZkEngineContext* ctx, DocumentRecord* document, FontRecord* scratch, const FontRecord* base,
                    const FontRecord* container_font, ContentNode* run) {
  constexpr uint16_t kAdjusted = 0x3801;
  if (!ctx || !ctx->globals || !document || !scratch || !base || !run) return ZK_ERR_GENERAL;
  if (!(base->flags & kAdjusted))
    return doc_run_set_font(ctx, run, const_cast<FontRecord*>(base)) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  eng_font_desc_copy(scratch, base);
  // Flags 0x3805 become 0x3804 here. If the container's font is adjusted too, the next step also
  // clears 0x3800 and leaves 0x0004.
  scratch->flags &= static_cast<uint16_t>(~0x0001);
  scratch->attr_word_3 = 0;
  if (container_font && (container_font->flags & kAdjusted))
    scratch->flags &= static_cast<uint16_t>(~(0x0800 | 0x1000 | 0x2000));
  FontRecord* shared = lay_font_acquire(ctx, &document->fonts, scratch);
  if (!shared) return ZK_ERR_GENERAL;
  int r = doc_run_set_font(ctx, run, shared);
  // The run holds its own reference now.
  if (lay_font_release(ctx, &document->fonts, shared) != ZK_OK) r = ZK_ERR_GENERAL;
  return r == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// Drops one reference, and with the last one removes the font's list node as well.
int lay_font_release(ZkEngineContext* ctx, ZkList* list, FontRecord* font) {
  if (!ctx || !ctx->globals || !list || !font) return ZK_ERR_GENERAL;
  ZkListNode* node = nullptr;
  if (font->refcount == 1) {
    ctx->globals->list_error = 0;
    // The node is looked up before the count drops, while the record still exists. If it is not in
    // the list, the call fails with the reference still held.
    node = eng_list_find_data(ctx, list, font);
    if (!node || ctx->globals->list_error != 0) return ZK_ERR_GENERAL;
  }
  uint32_t freed = 0;
  if (eng_font_unref(ctx, font, &freed) != ZK_OK) return ZK_ERR_GENERAL;
  if (freed) {
    // The node goes in the same call as its font, so later searches never compare against a freed
    // record.
    eng_list_unlink(list, node);
    eng_list_node_free(ctx, node);
  }
  return ZK_OK;
}
