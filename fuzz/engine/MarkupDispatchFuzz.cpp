// Arbitrary bytes parsed as a section's markup, once as Shift_JIS and once
// as UTF-8, through the element dispatch and the handlers into lines of a
// flow; the first byte picks the writing direction, the layout flag and
// whether the characters are on the parser's pages. Lines are finished by
// the line builder under the line-break rules. Everything is given back:
// the lines, the style entries left open, the flow's sets and nodes.
#include <cstring>
#include <memory>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "fuzz/engine/FuzzContext.h"
#include "fuzz/engine/TextFlowFuzz.h"

namespace {

uint8_t kAvailable[256][256];  // every character on a page, none marked

}  // namespace

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  for (uint8_t encoding : {uint8_t(ENC_SHIFT_JIS), uint8_t(ENC_UTF8)}) {
    zkfuzz::PoolContext pool;
    ViewerRecord viewer{};
    if (options & 0x04)
      for (int page = 0; page < 256; ++page) viewer.char_pages[page] = kAvailable[page];
    auto doc = std::make_unique<DocumentRecord>();
    doc->content_kind = 1;
    doc->items = doc->item_slot;
    doc->item_count = 1;
    DocumentStyle style{};
    style.direction = options & 0x01;
    // Reflowing, or box mode with the layout flag.
    style.layout_mode = 1 + ((options >> 1) & 0x01);
    style.size_code = 20;
    doc->style = &style;
    ZkBaseSize base_size{20, static_cast<uint8_t>(options & 0x01)};
    doc->base_size = &base_size;
    SectionItem item{};
    doc_item_init(&pool.ctx, &item);
    item.document = doc.get();
    item.ruby_size_setting = (options & 0x08) ? 50000 : 0;
    doc->item_slot[0] = &item;
    viewer.document = doc.get();
    pool.g->viewer = &viewer;

    ZkFlowRecord flow{};
    flow.header.kind_flags = 1;
    flow.header.seven = encoding;
    flow.rules = RuleSetRecord{2,
                               1,
                               {const_cast<uint16_t*>(zkfuzz::kNoStart), 6},
                               {const_cast<uint16_t*>(zkfuzz::kNoEnd), 2},
                               {const_cast<uint16_t*>(zkfuzz::kHang), 2}};
    CompositionState state{};
    if (lay_compstate_init(&pool.ctx, &state) != 0) return 0;
    flow.comp_state = &state;
    state.flow = &flow;
    FontRecord font{};
    eng_font_desc_init(&pool.ctx, &font);
    font.size_class = 20;
    font.name_kind = 2;
    font.name[0] = 'M';
    StyleState base{};
    ZkPtrArray lines{};
    if (lay_style_init(&pool.ctx, &base, static_cast<int16_t>(200 + (options >> 4) * 20), 0, 0, 0, 0, 0,
                       &font, 0, 0) == 0 &&
        lay_style_push(&pool.ctx, &state, &base, nullptr) == 0 && lay_lines_init(&pool.ctx, &lines) == 0) {
      MarkupParseState parse{};
      parse.builder = &flow;
      parse.lines = &lines;
      parse.encoding = encoding;
      const int r = cmd_markup_parse(&pool.ctx, &parse, data + 1, static_cast<uint32_t>(size - 1));
      if (r == 0 && pool.g->MarkupErrorWord != 0) __builtin_trap();
      if (state.styles.count == 0) __builtin_trap();  // the base entry stays
      doc_markup_state_release(&pool.ctx, &parse);
    }
    lay_lines_free_all(&pool.ctx, &lines);
    while (StyleState* top = lay_style_top(&state)) {
      lay_style_release_refs(&pool.ctx, top);
      eng_elemstack_pop(&state.styles);
    }
    eng_elemstack_free(&pool.ctx, &state.styles);
    for (auto& part : flow.strings16.parts) eng_pool_free(&pool.g->pool, part.units);
    for (auto& part : flow.strings.parts) eng_pool_free(&pool.g->pool, part.bytes);
    eng_pool_free(&pool.g->pool, flow.text_defaults.font_name);
    for (ZkListCell* c = flow.pending.next; c;) {
      ZkListCell* next = c->next;
      eng_pool_free(&pool.g->pool, c->payload);
      eng_pool_free(&pool.g->pool, c);
      c = next;
    }
    eng_list_free(&pool.ctx, &doc->fonts);
    // Objects' and the background's references, and the flow's music.
    lay_resources_free_all(&pool.ctx, &doc->resources, 0);
    eng_pool_free(&pool.g->pool, flow.music_source);
    // The document's table of char_id ranges.
    for (uint32_t i = 0; doc->range_list_a.items && i < doc->range_list_a.count; ++i)
      eng_pool_free(&pool.g->pool, doc->range_list_a.items[i]);
    eng_ptrarray_free(&pool.ctx, &doc->range_list_a);
    doc_item_free(&pool.ctx, &item);
    // External characters open the context's glyph-set table.
    doc_glyph_sets_reset(&pool.ctx);
    eng_pool_free(&pool.g->pool, pool.g->glyph_sets);
    pool.g->glyph_sets = nullptr;
  }
  return 0;
}
