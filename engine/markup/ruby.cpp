// Ruby: a group of base text with its reading, or the reading written
// inline after the base, or a ruby suppressed with its content.
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/handlers.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

using zkmarkup::fail;
using zkmarkup::Style;
using zkmarkup::source_position;

bool is_inline(const StyleState* s) {
  return (s->ruby_mode & 0x01) != 0;
}

uint16_t rgb565(const uint8_t* c) {
  return static_cast<uint16_t>(((c[0] << 8) & 0xF800) | ((c[1] << 3) & 0x07E0) | (c[2] >> 3));
}

// Sets a ruby group's end and places it into the current line (freed when
// that fails). Its base runs were attached, closed, by the character entry
// that made them; attaching them again would list them twice.
void place_group(ZkEngineContext* ctx, MarkupHandlerContext& hc, ContentNode* node, uint8_t org_ruby) {
  // A ruby without a base made no group: nothing to place.
  if (!node) return;
  if (node->kind != NODE_RUBY) {
    doc_node_free(ctx, node);
    return fail(ctx);
  }
  auto* group = reinterpret_cast<GroupNode*>(node);
  const int32_t mode = doc_writing_index(&hc);
  const int32_t end = source_position(ctx, hc);
  group->base.length = end > group->base.start ? end - group->base.start : 0;
  if (org_ruby && group->ruby.count == 0) group->ruby_word |= 0x01;
  if (!doc_current_line(ctx, &hc) ||
      lay_group_min_block(ctx, hc.flow, hc.state->lines, hc.top, node, mode) != ZK_OK) {
    doc_node_free(ctx, node);
    return fail(ctx);
  }
}

}  // namespace

void doc_elem_ruby_start(ZkEngineContext* ctx, void* parse_state, const char*, const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  if (doc_style_push_copy(ctx, &hc) != ZK_OK) return;
  StyleState* top = hc.top;
  top->element_kind = 0;
  top->container = nullptr;
  top->ruby_mode = hc.document->style ? static_cast<uint8_t>(hc.document->style->direction & 0xFF) : 0;
  top->org_ruby = 0;
  if (doc_layout_flag(hc.document)) {
    if (const char* org = doc_attr_value(attributes, "org", "O"); org && std::strcmp(org, "ruby") == 0) {
      top->ruby_mode = 16;
      top->org_ruby = 1;
    }
    Style style(ctx, doc_attr_value(attributes, "style", "S"));
    if (!style.ok()) return fail(ctx);
    if (StyleProperty* p = style.find(48); p && p->value_code == STYLE_UNIT_NUMBER && p->number == 0) {
      top->element_kind = kKindSuppressedRuby;
      return;
    }
  }
  top->text_flags |= 0x80;
}

void doc_elem_rbase_start(ZkEngineContext* ctx, void* parse_state, const char*, const char**) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  if (doc_style_push_copy(ctx, &hc) != ZK_OK) return;
  StyleState* top = hc.top;
  if (is_inline(top)) {
    top->text_mode = kTextInlineRubyBase;
    return;
  }
  top->text_mode = kTextChars;
  auto* group = reinterpret_cast<GroupNode*>(doc_node_new(ctx, NODE_RUBY));
  if (!group) return doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
  if (top->font && doc_run_set_font(ctx, &group->base, top->font) != ZK_OK) {
    doc_node_free(ctx, &group->base);
    return fail(ctx);
  }
  group->base.start = source_position(ctx, hc);
  group->base.owner = top->owner;
  if (top->font && (top->font->text_colour[0] | top->font->text_colour[1] | top->font->text_colour[2])) {
    group->base.flags |= 0x02;
    group->base.colour = rgb565(top->font->text_colour);
  }
  top->container = &group->base;
  top->container_owned = 1;
}

void doc_elem_rbase_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  // Only a ruby group this entry made is the base's.
  const bool inline_ruby = is_inline(hc.top);
  const int32_t size = hc.top->font ? hc.top->font->size_class : 0;
  if (!inline_ruby && !doc_style_own_group(hc.top, NODE_RUBY)) return fail(ctx);
  ContentNode* node = nullptr;
  if (doc_style_pop_taking(ctx, &hc, NODE_RUBY, &node) != ZK_OK) return;
  if (inline_ruby) return;
  auto* group = reinterpret_cast<GroupNode*>(node);
  int32_t least = INT32_MAX, most = INT32_MIN;
  for (uint32_t i = 0; i < group->children.count; ++i) {
    const auto* child = static_cast<const ContentNode*>(group->children.items[i]);
    if (!child) continue;
    least = child->inline_offset < least ? child->inline_offset : least;
    const int32_t end = int32_t{child->inline_offset} + child->inline_extent;
    most = end > most ? end : most;
  }
  const int64_t extent = group->children.count ? int64_t{most} - least : size;
  if (group->children.count)
    group->base.inline_offset = static_cast<int16_t>(group->base.inline_offset + least);
  group->base.inline_extent = static_cast<int16_t>(extent > 32767 ? 32767 : extent);
  // A base outside any ruby is placed as a ruby without a reading.
  if (!(hc.top->text_flags & 0x80)) {
    place_group(ctx, hc, node, 0);
    return;
  }
  // A second base replaces a group that was never placed.
  if (hc.top->container_owned && hc.top->container && hc.top->container != node)
    doc_node_free(ctx, hc.top->container);
  hc.top->container = node;
  hc.top->container_owned = 1;
}

void doc_elem_rtop_start(ZkEngineContext* ctx, void* parse_state, const char*, const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  if (doc_style_push_copy(ctx, &hc) != ZK_OK) return;
  StyleState* top = hc.top;
  top->text_target = 2;
  if (is_inline(top)) {
    top->text_mode = kTextPlain;
    return;
  }
  // The reading is set at 0.4 of the size in effect.
  const int32_t in_effect = (doc_layout_flag(hc.document) || !hc.document->style) && top->font
                                ? top->font->size_class
                                : (hc.document->style ? hc.document->style->size_code : 0);
  FontRecord f{};
  if (top->font) eng_font_desc_copy(&f, top->font);
  f.size_class = doc_clamp_byte(in_effect * 4 / 10);
  if (hc.item->ruby_size_setting > 0) {
    const int64_t document_size = hc.document->style ? hc.document->style->size_code : in_effect;
    const int64_t size = document_size * hc.item->ruby_size_setting / 100000;
    f.size_class = doc_clamp_byte(static_cast<int32_t>(size > 32767 ? 32767 : size));
  }
  f.flags &= static_cast<uint16_t>(~(kFontBold | kFontUnderline | kFontEmphasisA | kFontEmphasisB));
  Style style(ctx, doc_attr_value(attributes, "style", "S"));
  if (!style.ok()) return fail(ctx);
  if (StyleProperty* p = style.find(47); p && p->extra && p->value_code != STYLE_COLOUR_NONE)
    std::memcpy(f.text_colour, p->extra, 3);
  if (StyleProperty* p = style.find(34)) {
    if (p->value_code == 8964)
      f.flags |= kFontLineThrough;
    else if (p->value_code == 8963)
      f.flags |= kFontOverline;
    else if (p->value_code == 8962)
      f.flags |= kFontUnderline;
  }
  // The orientation reaches the ruby's entry with the reading's flags.
  top->text_flags = static_cast<uint8_t>((top->text_flags & ~0x07) | zkmarkup::apply_text_orientation(style, &f));
  doc_style_set_font(ctx, &hc, &f);
}

void doc_elem_rtop_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  ContentNode* node = hc.top->container;
  if (node && node->kind != NODE_RUBY) return fail(ctx);
  const bool inline_ruby = is_inline(hc.top);
  const uint8_t flags = hc.top->text_flags;
  // A stray end tag may close the ruby's own entry, whose group goes with
  // it; a reading's copy only refers to the group.
  const bool owned = hc.top->container_owned != 0;
  if (doc_style_pop(ctx, &hc) != ZK_OK) return;
  if (inline_ruby) {
    hc.top->text_target = 0;
    return;
  }
  if (owned) return;
  if (!hc.top->container) hc.top->container = node;
  hc.top->text_flags = flags;
}

void doc_elem_ruby_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  if (hc.top->element_kind == kKindSuppressedRuby || is_inline(hc.top)) {
    doc_style_pop(ctx, &hc);
    return;
  }
  const uint8_t org_ruby = hc.top->org_ruby;
  ContentNode* node = nullptr;
  if (doc_style_pop_taking(ctx, &hc, NODE_RUBY, &node) != ZK_OK) return;
  place_group(ctx, hc, node, org_ruby);
}
