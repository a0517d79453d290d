// The one driver of markup parses: the section's bytes go through the
// markup parser into the element dispatch of the markup layer.
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

int cmd_markup_parse(ZkEngineContext* ctx, MarkupParseState* state, const uint8_t* bytes, uint32_t length) {
  if (!ctx || !ctx->globals || !state || !state->builder || (!bytes && length)) return ZK_ERR_GENERAL;
  ZkEngineGlobals* g = ctx->globals;
  g->MarkupErrorWord = 0;
  auto* flow = static_cast<ZkFlowRecord*>(state->builder);
  const uint32_t depth =
      (flow->header.kind_flags & 0x01) && flow->comp_state ? flow->comp_state->styles.count : 0;
  MarkupParser* parser = eng_markup_parser_create(ctx);
  if (!parser) return ZK_ERR_NO_MEMORY;
  state->parser = parser;
  state->input = bytes;
  state->input_length = length;
  state->input_read = 0;
  if (state->encoding != ENC_SHIFT_JIS) state->encoding = ENC_UTF8;
  eng_markup_set_element_handlers(ctx, parser, doc_markup_element_start, doc_markup_element_end);
  eng_markup_set_text_handler(ctx, parser, doc_markup_text);
  eng_markup_set_reader(ctx, parser, doc_markup_state_read);
  eng_markup_set_user_data(parser, state);
  eng_markup_set_encoding(ctx, parser, state->encoding);
  const int parsed = eng_markup_parse(ctx, parser);
  state->encoding = eng_markup_get_encoding(parser);
  eng_markup_parser_free(ctx, parser);
  state->parser = nullptr;
  state->input = nullptr;
  for (uint8_t& collecting : state->rule_collecting) collecting = 0;
  // What the parse left open is closed, so that no parse leaves state (or
  // nodes) to the next one.
  if (depth) doc_style_unwind(ctx, flow->comp_state, depth);
  if (g->MarkupErrorWord != 0) return ZK_ERR_GENERAL;
  return parsed ? ZK_OK : ZK_ERR_MARKUP_SYNTAX;
}
