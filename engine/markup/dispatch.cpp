// Element dispatch: the parser's start, end and text events are checked
// against the style entry on top of the flow's stack and handed to the
// element handlers of the vocabulary. The first failure latches the markup
// error word, after which every event is ignored.
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// A missing context or globals counts as a failure too, so callers can return without further
// tests.
bool latched(ZkEngineContext* ctx) {
  return !ctx || !ctx->globals || ctx->globals->MarkupErrorWord != 0;
}

// Matches only when the whole event is one line end. A line end next to a space or to a second
// newline goes on as ordinary text.
bool is_line_end(const char* bytes, uint32_t length) {
  if (length == 1) return bytes[0] == '\r' || bytes[0] == '\n';
  return length == 2 && bytes[0] == '\r' && bytes[1] == '\n';
}

bool named(const char* name, const char* exact) {
  return name && std::strcmp(name, exact) == 0;
}

// Appends text, decoded by the encoding, to a collector's 16-bit string.
int collect(ZkEngineContext* ctx, MarkupParseState* s, int which, const char* bytes, uint32_t length) {
  uint32_t units = 0;
  uint16_t* wide =
      eng_bytes_dup_utf16(ctx, reinterpret_cast<const uint8_t*>(bytes), length, s->encoding, &units);
  if (!wide) return ZK_ERR_NO_MEMORY;
  // The sum is made in 64 bits and kept below 0x7FFFFFFF. At the largest allowed total,
  // 0x7FFFFFFE, the byte count with terminator is 0xFFFFFFFE and still fits 32 bits.
  const uint64_t total = uint64_t{s->collector_lengths[which]} + units;
  if (total >= 0x7FFFFFFF) {
    eng_pool_free(&ctx->globals->pool, wide);
    return ZK_ERR_GENERAL;
  }
  auto* joined =
      static_cast<uint16_t*>(eng_pool_alloc(&ctx->globals->pool, static_cast<uint32_t>((total + 1) * 2)));
  if (!joined) {
    eng_pool_free(&ctx->globals->pool, wide);
    return ZK_ERR_NO_MEMORY;
  }
  if (s->collector_lengths[which])
    std::memcpy(joined, s->collectors[which], s->collector_lengths[which] * 2u);
  if (units) std::memcpy(joined + s->collector_lengths[which], wide, units * 2u);
  joined[total] = 0;
  eng_pool_free(&ctx->globals->pool, wide);
  // The old string is freed only after it has been copied, so a failure above leaves the collector
  // as it was.
  eng_pool_free(&ctx->globals->pool, s->collectors[which]);
  s->collectors[which] = joined;
  s->collector_lengths[which] = static_cast<uint32_t>(total);
  return ZK_OK;
}

// Adds text to the book's own rule set: the sorted 16-bit set and its
// 8-bit copy.
int collect_rule(ZkEngineContext* ctx, MarkupParseState* s, ZkFlowRecord* flow, int which, const char* bytes,
                 uint32_t length) {
  auto& wide = flow->strings16.parts[which];
  // Shift_JIS bytes have an append routine of their own; text in another encoding is decoded to
  // 16-bit units first.
  int r = s->encoding == ENC_SHIFT_JIS ? lay_wstr_append_sjis(ctx, reinterpret_cast<const uint8_t*>(bytes),
                                                              length, &wide.units, &wide.length)
                                       : ZK_OK;
  if (s->encoding != ENC_SHIFT_JIS) {
    uint32_t units = 0;
    uint16_t* decoded =
        eng_bytes_dup_utf16(ctx, reinterpret_cast<const uint8_t*>(bytes), length, s->encoding, &units);
    if (!decoded) return ZK_ERR_NO_MEMORY;
    r = lay_wstr_append_wide(ctx, decoded, units, &wide.units, &wide.length);
    eng_pool_free(&ctx->globals->pool, decoded);
  }
  if (r != ZK_OK) return r;
  auto& narrow = flow->strings.parts[which];
  // The 8-bit form takes the raw bytes at its end, in the order they arrive. It is updated after
  // the 16-bit set, so a failure here leaves the two out of step, and the caller then latches the
  // error.
  const uint64_t total = uint64_t{narrow.length} + length;
  if (total >= 0x7FFFFFFF) return ZK_ERR_GENERAL;
  auto* joined = static_cast<uint8_t*>(eng_pool_alloc(&ctx->globals->pool, static_cast<uint32_t>(total + 1)));
  if (!joined) return ZK_ERR_NO_MEMORY;
  if (narrow.length) std::memcpy(joined, narrow.bytes, narrow.length);
  std::memcpy(joined + narrow.length, bytes, length);
  joined[total] = 0;
  eng_pool_free(&ctx->globals->pool, narrow.bytes);
  narrow.bytes = joined;
  narrow.length = static_cast<uint32_t>(total);
  return ZK_OK;
}

}  // namespace

// Gives 1 for horizontal and 0 for vertical text. A baseline set by the book's text defaults wins
// over the document's style, and with neither the text is horizontal.
int32_t doc_writing_index(const MarkupHandlerContext* hc) {
  const FlowTextDefaults& d = hc->flow->text_defaults;
  if (d.flags & 0x04) return d.horizontal ? 1 : 0;
  return hc->document->style ? (hc->document->style->direction & 0x01) : 1;
}

void doc_markup_fail(ZkEngineContext* ctx, int code) {
  if (!ctx || !ctx->globals) return;
  // Only lack of memory is told apart, in last_error. The error word gets the same general code
  // for all failures, since the handlers only test whether it is zero.
  if (code == ZK_ERR_NO_MEMORY) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  ctx->globals->MarkupErrorWord = ZK_ERR_GENERAL;
}

// Returns 1 with the state, flow and top style entry filled in, or 0 when the handler must stop.
// The top is a snapshot: after another handler has pushed or popped, the context has to be fetched
// again.
int doc_handler_context(ZkEngineContext* ctx, void* parse_state, MarkupHandlerContext* out) {
  if (latched(ctx) || !out) return 0;
  *out = MarkupHandlerContext{};
  auto* s = static_cast<MarkupParseState*>(parse_state);
  auto* flow = s ? static_cast<ZkFlowRecord*>(s->builder) : nullptr;
  // Search pages keep a stack of their own and are dispatched by their own
  // context; only text flows come here.
  DocumentRecord* doc = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  // The flow must have bit 0x01 of its kind and not 0x02, and its style stack must hold an entry.
  // Anything missing is a failure of the markup, not a silent skip.
  if (!flow || !(flow->header.kind_flags & 0x01) || (flow->header.kind_flags & 0x02) || !doc || !item ||
      !flow->comp_state || !lay_style_top(flow->comp_state)) {
    doc_markup_fail(ctx, ZK_ERR_GENERAL);
    return 0;
  }
  *out = MarkupHandlerContext{s, flow, doc, item, flow->comp_state, lay_style_top(flow->comp_state)};
  return 1;
}

int doc_style_push_copy(ZkEngineContext* ctx, MarkupHandlerContext* hc) {
  StyleState copy = *hc->top;
  copy.container_owned = 0;  // the entry below keeps its container
  // The pushed entry takes over a font and box reference of its own; the
  // push adds the attribute node's.
  if (copy.font) ++copy.font->refcount;
  if (copy.boxes) ++copy.boxes->count;
  StyleState* top = nullptr;
  const int r = lay_style_push(ctx, hc->composition, &copy, &top);
  if (r != ZK_OK || !top) {
    // The counts raised above are given back because no entry took them over.
    if (copy.font) lay_font_release(ctx, &hc->document->fonts, copy.font);
    if (copy.boxes) bvf_chain_node_release(ctx, copy.boxes, nullptr);
    doc_markup_fail(ctx, r);
    return ZK_ERR_GENERAL;
  }
  // Only the caller's own context follows the push. Other contexts still point at the entry below.
  hc->top = top;
  return ZK_OK;
}

namespace {

// Pops the top entry onto the one below: its position goes back, its
// references are dropped, and a group it made and no handler placed (a
// stray end tag closed it) is freed.
int pop_entry(ZkEngineContext* ctx, CompositionState* cs) {
  // The entry is copied out before the pop, as its container, position and references are still
  // needed afterwards.
  StyleState popped = *lay_style_top(cs);
  eng_elemstack_pop(&cs->styles);
  StyleState* top = lay_style_top(cs);
  if (popped.container && popped.container_owned && popped.container != top->container)
    doc_node_free(ctx, popped.container);
  lay_style_copy_position(top, &popped);
  return lay_style_release_refs(ctx, &popped);
}

}  // namespace

int doc_style_pop(ZkEngineContext* ctx, MarkupHandlerContext* hc) {
  // The flow's base entry is never popped: a stray end tag is refused.
  if (hc->composition->styles.count < 2) {
    doc_markup_fail(ctx, ZK_ERR_GENERAL);
    return ZK_ERR_GENERAL;
  }
  const int r = pop_entry(ctx, hc->composition);
  // The top is refreshed even when releasing the references failed, so the context never points at
  // the popped entry.
  hc->top = lay_style_top(hc->composition);
  if (r != ZK_OK) {
    doc_markup_fail(ctx, ZK_ERR_GENERAL);
    return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

// Gives the group only if this entry made it. A container merely inherited through
// doc_style_push_copy has container_owned at 0 and is not returned.
ContentNode* doc_style_own_group(const StyleState* entry, int32_t kind) {
  return entry && entry->container_owned && entry->container && entry->container->kind == kind
             ? entry->container
             : nullptr;
}

int doc_style_pop_taking(ZkEngineContext* ctx, MarkupHandlerContext* hc, int32_t kind, ContentNode** out) {
  ContentNode* group = doc_style_own_group(hc->top, kind);
  // The group leaves the entry before it is popped.
  if (group) {
    // Without this, pop_entry would free the group as one that no handler had placed.
    hc->top->container = nullptr;
    hc->top->container_owned = 0;
  }
  if (doc_style_pop(ctx, hc) != ZK_OK) {
    if (group) doc_node_free(ctx, group);
    group = nullptr;
  }
  // From here the caller owns the group and must place or free it. It is null when there was none
  // or when the pop failed.
  if (out) *out = group;
  return ctx->globals->MarkupErrorWord == 0 ? ZK_OK : ZK_ERR_GENERAL;
}

void doc_style_unwind(ZkEngineContext* ctx, CompositionState* composition, uint32_t depth) {
  // At least one entry has to remain, because pop_entry hands the position back to the entry
  // below.
  if (!composition || depth == 0) return;
  while (composition->styles.count > depth) pop_entry(ctx, composition);
}

// Returns the value of the first attribute that has either name, in document order. Either name
// may be null when an element has just one form.
const char* doc_attr_value(const char* const* attributes, const char* long_name, const char* short_code) {
  for (uint32_t i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2) {
    if ((long_name && std::strcmp(attributes[i], long_name) == 0) ||
        (short_code && std::strcmp(attributes[i], short_code) == 0))
      return attributes[i + 1];
  }
  return nullptr;
}

void doc_unknown_element_start(ZkEngineContext* ctx, void* parse_state, const char*,
                               const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  // Content already hidden by an outer element stays hidden.
  const int32_t outer = hc.top->hide_content;
  if (doc_style_push_copy(ctx, &hc) != ZK_OK) return;
  const char* a = doc_attr_value(attributes, "a", nullptr);
  // An "a" value containing the letter i hides the content. The flag sits on the pushed entry, so
  // the end tag's pop brings back the outer state.
  hc.top->hide_content = (outer || (a && std::strchr(a, 'i'))) ? 1 : 0;
}

void doc_unknown_element_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  doc_style_pop(ctx, &hc);
}

namespace {

// The vocabulary entry of an element with the handler context, or null:
// for an unknown element (the context then unread) or after a failure.
const MarkupElementEntry* dispatch_begin(ZkEngineContext* ctx, void* parse_state, const char* name,
                                         MarkupHandlerContext* hc) {
  if (latched(ctx)) return nullptr;
  if (!parse_state || !name) {
    doc_markup_fail(ctx, ZK_ERR_GENERAL);
    return nullptr;
  }
  const MarkupElementEntry* entry = eng_markup_element_lookup(ctx->globals->markup_elements, name);
  // Null can mean an unknown name or a failed context. The second has latched the error, which is
  // how the callers tell them apart.
  if (!entry || !doc_handler_context(ctx, parse_state, hc)) return nullptr;
  return entry;
}

}  // namespace

void doc_markup_element_start(ZkEngineContext* ctx, void* parse_state, const char* name,
                              const char** attributes) {
  MarkupHandlerContext hc;
  const MarkupElementEntry* entry = dispatch_begin(ctx, parse_state, name, &hc);
  if (!entry) {
    if (!latched(ctx)) doc_unknown_element_start(ctx, parse_state, name, attributes);
    return;
  }
  const StyleState* top = hc.top;
  // Known elements are skipped at both tags inside hidden content, so they leave the stack
  // balanced. Unknown ones never reach this test and push and pop an entry instead.
  if (top->hide_content || top->select_only) return;
  // While paragraphs are being skipped, "p" still goes through so that its handlers see nested
  // ones.
  if (top->p_skip_depth != 0 && !named(name, "p")) return;
  if (top->element_kind == kKindSuppressedRuby) return;
  if (top->element_kind == kKindGenerated && !named(name, "gen")) return;
  if (entry->start) entry->start(ctx, parse_state, name, attributes);
}

void doc_markup_element_end(ZkEngineContext* ctx, void* parse_state, const char* name) {
  MarkupHandlerContext hc;
  const MarkupElementEntry* entry = dispatch_begin(ctx, parse_state, name, &hc);
  if (!entry) {
    if (!latched(ctx)) doc_unknown_element_end(ctx, parse_state, name);
    return;
  }
  const StyleState* top = hc.top;
  if (top->hide_content) return;
  // These tests differ from those at the start tag: the end of "I" has to pass to lift
  // select_only, and the end of "r" has to pass to leave a suppressed ruby.
  if (top->select_only && !named(name, "I")) return;
  if (top->p_skip_depth != 0 && !named(name, "p")) return;
  if (top->element_kind == kKindGenerated && !named(name, "gen")) return;
  if (top->element_kind == kKindSuppressedRuby && !named(name, "r")) return;
  if (entry->end) entry->end(ctx, parse_state, name);
}

void doc_markup_text(ZkEngineContext* ctx, void* parse_state, const char* bytes, uint32_t length) {
  if (latched(ctx)) return;
  if (!parse_state) {
    doc_markup_fail(ctx, ZK_ERR_GENERAL);
    return;
  }
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  if (!bytes || length == 0) return;
  const StyleState* top = hc.top;
  if (top->hide_content || top->element_kind == kKindSuppressedRuby || top->element_kind == kKindGenerated ||
      is_line_end(bytes, length))
    return;
  MarkupParseState* s = hc.state;
  // The encoding is read again at each text event, before the collectors use it to decode the
  // bytes.
  if (s->parser) s->encoding = eng_markup_get_encoding(s->parser);
  hc.flow->header.seven = s->encoding == ENC_SHIFT_JIS ? ENC_SHIFT_JIS : ENC_UTF8;
  if (top->select_only) return;
  // One text event goes to one place: an open collector first, then an open rule set, and only
  // then the layout. The first open index wins.
  for (int k = 0; k < 3; ++k) {
    if (!s->collector_open[k]) continue;
    const int r = collect(ctx, s, k, bytes, length);
    if (r != ZK_OK) doc_markup_fail(ctx, r);
    return;
  }
  for (int k = 0; k < 3; ++k) {
    if (!s->rule_collecting[k]) continue;
    const int r = collect_rule(ctx, s, hc.flow, k, bytes, length);
    if (r != ZK_OK) doc_markup_fail(ctx, r);
    return;
  }
  // This test stands after the collectors, so they still receive text while paragraphs are
  // skipped; only the layout does not.
  if (top->p_skip_depth != 0) return;
  if (!s->lines) {
    doc_markup_fail(ctx, ZK_ERR_GENERAL);
    return;
  }
  // The sum is made in 64 bits and checked before it is narrowed to the 32-bit position the layout
  // calls take.
  const int64_t position =
      int64_t{s->base_position} + (s->parser ? eng_markup_event_offset(ctx, s->parser) : 0);
  if (position > INT32_MAX || length > INT32_MAX) {
    doc_markup_fail(ctx, ZK_ERR_GENERAL);
    return;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes);
  const auto n = static_cast<int32_t>(length);
  const auto pos = static_cast<int32_t>(position);
  const int32_t mode = doc_writing_index(&hc);
  int r = ZK_OK;
  // The ruby case is tested before the text modes, so text aimed at a ruby group is collapsed
  // whatever the mode, unless that is the inline base mode.
  if (top->text_target == 2 && top->text_mode != kTextInlineRubyBase && top->container &&
      top->container->kind == NODE_RUBY)
    r = lay_text_add_collapsed(ctx, hc.flow, s->lines, data, n, mode, pos);
  else if (top->text_mode == kTextChars)
    r = lay_text_add_chars(ctx, hc.flow, s->lines, data, n, mode, pos);
  else if (top->text_mode == kTextScanned)
    r = lay_text_add_scanned(ctx, hc.flow, s->lines, data, n, mode, pos);
  else
    r = lay_text_append(ctx, hc.flow, s->lines, data, n, mode, pos);
  if (r != ZK_OK) doc_markup_fail(ctx, r);
}

// Frees the collectors and clears the flags so that the state holds no stale pointers. The rule
// sets are kept on the flow record and are not touched.
void doc_markup_state_release(ZkEngineContext* ctx, MarkupParseState* state) {
  if (!ctx || !ctx->globals || !state) return;
  for (int k = 0; k < 3; ++k) {
    eng_pool_free(&ctx->globals->pool, state->collectors[k]);
    state->collectors[k] = nullptr;
    state->collector_lengths[k] = 0;
    state->collector_open[k] = 0;
    state->rule_collecting[k] = 0;
  }
}
