// Text defaults, line-breaking rules and the small layout elements.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/handlers.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

using zkmarkup::fail;
using zkmarkup::is;
using zkmarkup::Style;
using zkmarkup::apply_font_family;
using zkmarkup::apply_line_height;
using zkmarkup::source_position;

// This bit of the text defaults' flags marks the default block as closed.
// doc_elem_text_default_attribute_end sets it, and rule_set_start reads it to decide whether a
// book's rule characters replace the set already there or add to it.
constexpr uint32_t kDefaultsFixed = 0x200;

// Empties one rule set in both its forms, the 16-bit units and the 8-bit bytes. Pointer and length
// are reset together because collect_rule appends to whatever is recorded here: a stale length
// would make it copy from freed memory.
void free_rule_set(ZkEngineContext* ctx, ZkFlowRecord* flow, int which) {
  eng_pool_free(&ctx->globals->pool, flow->strings16.parts[which].units);
  flow->strings16.parts[which] = {nullptr, 0};
  eng_pool_free(&ctx->globals->pool, flow->strings.parts[which].bytes);
  flow->strings.parts[which] = {nullptr, 0};
}

// Drops the book's prohibit sets when the rules are off and its hanging
// set when hanging is off.
void drop_unused_sets(ZkEngineContext* ctx, ZkFlowRecord* flow) {
  // Sets 0 and 1 depend on rule_state and set 2 on rules_enabled, so prohibit rules can be off
  // while hanging stays on, and the other way round.
  if (flow->rules.rule_state == 0) {
    free_rule_set(ctx, flow, 0);
    free_rule_set(ctx, flow, 1);
  }
  if (flow->rules.rules_enabled == 0) free_rule_set(ctx, flow, 2);
}

// Opens one of the three sets for collecting. While the flag is up, doc_markup_text hands the
// element's characters to collect_rule instead of laying them out.
void rule_set_start(ZkEngineContext* ctx, void* parse_state, int which) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  // Before the defaults are closed, the old set is emptied so that the book's characters replace
  // it. After that the set is kept and new characters are added to it.
  if (!(hc.flow->text_defaults.flags & kDefaultsFixed)) free_rule_set(ctx, hc.flow, which);
  hc.state->rule_collecting[which] = 1;
}

// Only stops the collecting. The gathered set stays on the flow record.
void rule_set_end(ZkEngineContext* ctx, void* parse_state, int which) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  hc.state->rule_collecting[which] = 0;
}

// Sets or clears mode bits of the top entry.
void mode_bits(ZkEngineContext* ctx, void* parse_state, uint8_t bits, bool on) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  // No style entry is pushed here, so the start and end handlers must meet the same top entry.
  // Entries pushed in between copy the bits, and those copies vanish when they are popped.
  hc.top->mode_flags =
      on ? static_cast<uint8_t>(hc.top->mode_flags | bits) : static_cast<uint8_t>(hc.top->mode_flags & ~bits);
}

// The result of the pop can be ignored because doc_style_pop latches a failure itself.
void pop_plain(ZkEngineContext* ctx, void* parse_state) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  doc_style_pop(ctx, &hc);
}

}  // namespace

// Handlers with an empty body neither push nor pop a style entry, so the stack is the same before
// and after the element. An unknown element, by contrast, gets an entry of its own.
#define ZK_NO_EFFECT_START(n) \
  void doc_elem_##n##_start(ZkEngineContext*, void*, const char*, const char**) {}
#define ZK_NO_EFFECT_END(n) \
  void doc_elem_##n##_end(ZkEngineContext*, void*, const char*) {}
// The first four elements do nothing at either tag. The last four get just an empty end, since
// their start handlers below do all the work and leave no entry to pop.
ZK_NO_EFFECT_START(copy_permission)
ZK_NO_EFFECT_END(copy_permission)
ZK_NO_EFFECT_START(print_permission)
ZK_NO_EFFECT_END(print_permission)
ZK_NO_EFFECT_START(permission_info)
ZK_NO_EFFECT_END(permission_info)
ZK_NO_EFFECT_START(meaning_start)
ZK_NO_EFFECT_END(meaning_start)
ZK_NO_EFFECT_END(text_default_font)
ZK_NO_EFFECT_END(kinsoku)
ZK_NO_EFFECT_END(hr)
ZK_NO_EFFECT_END(text_data)
#undef ZK_NO_EFFECT_START
#undef ZK_NO_EFFECT_END

void doc_elem_text_default_font_start(ZkEngineContext* ctx, void* parse_state, const char*,
                                      const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  FlowTextDefaults& d = hc.flow->text_defaults;
  // Bit 0x40 is set once an element of this kind has been read to its end. A later one is then
  // ignored unless doc_layout_flag allows it for the document.
  if ((d.flags & 0x40) && !doc_layout_flag(hc.document)) return;
  // Attributes come as name and value pointers in turn, closed by a null. Testing both halves of
  // the pair also stops at a name that has no value.
  for (uint32_t i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2) {
    const char* n = attributes[i];
    const char* v = attributes[i + 1];
    if (is(n, "fontname", "f")) {
      // An empty name is skipped and leaves an earlier font name in place.
      if (!*v) continue;
      uint32_t units = 0;
      // The new name is decoded before the old one is freed, so running out of memory leaves the
      // previous name intact.
      uint16_t* name = eng_bytes_dup_utf16(ctx, reinterpret_cast<const uint8_t*>(v), eng_strlen(v),
                                           hc.state->encoding, &units);
      if (!name) return doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
      eng_pool_free(&ctx->globals->pool, d.font_name);
      d.font_name = name;
      d.flags |= 0x02;
    } else if (is(n, "color_space", "s")) {
      // RGB is the one colour space accepted; another value ends the handler at once, before bit
      // 0x40 is set.
      if (!is(v, "RGB", "R")) return fail(ctx);
    } else if (is(n, "color", "c")) {
      uint8_t rgb[3];
      // The first colour that parses wins, as colour_set blocks later ones. A value that does not
      // parse is passed over without failing the markup.
      if (d.colour_set || !doc_color_parse(nullptr, rgb, v)) continue;
      std::memcpy(d.colour, rgb, 3);
      d.colour_set = 1;
      // The top entry may already carry a font from before the default was known. Its description
      // is copied, recoloured and set again, so the shared font record itself is not changed.
      if (hc.top->font) {
        FontRecord f{};
        eng_font_desc_copy(&f, hc.top->font);
        std::memcpy(f.text_colour, rgb, 3);
        if (doc_style_set_font(ctx, &hc, &f) != ZK_OK) return;
      }
    } else if (is(n, "opacity", "o")) {
      if (!is(v, "100")) return fail(ctx);
    } else if (is(n, "ruby_flag", "r")) {
      // The two "_only" values differ from the plain ones by the extra bit 0x800 in ruby_mode:
      // "yes" gives 0x400 and "yes_only" gives 0xC00. On or off is held apart from that, in
      // ruby_on and ruby_display.
      if (is(v, "yes", "y"))
        d.ruby_on = 1, d.ruby_display = 0x200, d.ruby_mode = 0x400;
      else if (is(v, "yes_only", "e"))
        d.ruby_on = 1, d.ruby_display = 0x200, d.ruby_mode = 0xC00;
      else if (is(v, "no", "n"))
        d.ruby_on = 0, d.ruby_display = 0, d.ruby_mode = 0x400;
      else if (is(v, "no_only", "o"))
        d.ruby_on = 0, d.ruby_display = 0, d.ruby_mode = 0xC00;
      else
        return fail(ctx);
      // Records that the book stated a ruby setting, whichever of the four values it was.
      d.flags |= 0x100;
    }
  }
  d.flags |= 0x40;
}

void doc_elem_text_default_attribute_start(ZkEngineContext* ctx, void* parse_state, const char*,
                                           const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  FlowTextDefaults& d = hc.flow->text_defaults;
  // "middle" is the one vertical alignment accepted. Leaving the attribute out is fine and changes
  // nothing.
  if (const char* v = doc_attr_value(attributes, "valign", "v")) {
    if (!is(v, "middle", "m")) return fail(ctx);
    d.vertical_centre = 1;
  }
  // The baseline is taken from the first element of this kind alone, because bit 0x80 is set below
  // even when that element names no baseline.
  if (const char* v = doc_attr_value(attributes, "baseline", "b"); v && !(d.flags & 0x80)) {
    uint32_t code = 0, mode = 0;
    int32_t horizontal = 0;
    if (is(v, "right", "r"))
      code = 0, horizontal = 1, mode = 1;
    else if (is(v, "right_only", "t"))
      code = 2, horizontal = 1, mode = 3;
    else if (is(v, "down", "d"))
      code = 1, horizontal = 0, mode = 1;
    else if (is(v, "down_only", "w"))
      code = 3, horizontal = 0, mode = 3;
    else
      return fail(ctx);
    // The direction code goes into bits 3 and 4 and the mode into bits 2 and 3 of writing_mode,
    // with the old bits cleared first. For "right_only", code 2 becomes 0x10 in flags and mode 3
    // becomes 0x0C. Bit 0x04 of flags tells doc_writing_index to use horizontal from here rather
    // than the document's style.
    d.flags = (d.flags & ~0x18u) | 0x04u | (code << 3);
    d.horizontal = horizontal;
    d.writing_mode = (d.writing_mode & ~0x0Cu) | (mode << 2);
  }
  d.flags |= 0x80;
}

void doc_elem_text_default_attribute_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  // From here on rule_set_start no longer empties a set before collecting. Sets whose rules are
  // off at this point are dropped straight away.
  hc.flow->text_defaults.flags |= kDefaultsFixed;
  drop_unused_sets(ctx, hc.flow);
}

// Reads the line-breaking method and the hanging setting into the flow's rules. An attribute that
// is absent leaves the earlier setting as it was.
void doc_elem_kinsoku_start(ZkEngineContext* ctx, void* parse_state, const char*, const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  for (uint32_t i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2) {
    const char* n = attributes[i];
    const char* v = attributes[i + 1];
    if (is(n, "method", "m")) {
      if (is(v, "none", "o"))
        hc.flow->rules.rule_state = 0;
      else if (is(v, "run_down", "r"))
        hc.flow->rules.rule_state = 2;
      else
        return fail(ctx);
    } else if (is(n, "hanging_punctuation", "h")) {
      if (is(v, "yes", "y"))
        hc.flow->rules.rules_enabled = 1;
      else if (is(v, "no", "n"))
        hc.flow->rules.rules_enabled = 0;
      else
        return fail(ctx);
    }
  }
  // The sets are dropped after the loop so that the order of the two attributes does not matter.
  // With "none" and "yes", sets 0 and 1 go and set 2 stays. A refused value returns before this
  // step.
  drop_unused_sets(ctx, hc.flow);
}

// The three pairs of handlers below differ only in the set number they pass. The numbers must
// agree with drop_unused_sets, which ties 0 and 1 to the method and 2 to hanging punctuation.
void doc_elem_top_prohibit_char_start(ZkEngineContext* ctx, void* ps, const char*, const char**) {
  rule_set_start(ctx, ps, 0);
}
void doc_elem_top_prohibit_char_end(ZkEngineContext* ctx, void* ps, const char*) {
  rule_set_end(ctx, ps, 0);
}
void doc_elem_end_prohibit_char_start(ZkEngineContext* ctx, void* ps, const char*, const char**) {
  rule_set_start(ctx, ps, 1);
}
void doc_elem_end_prohibit_char_end(ZkEngineContext* ctx, void* ps, const char*) {
  rule_set_end(ctx, ps, 1);
}
void doc_elem_hanging_char_start(ZkEngineContext* ctx, void* ps, const char*, const char**) {
  rule_set_start(ctx, ps, 2);
}
void doc_elem_hanging_char_end(ZkEngineContext* ctx, void* ps, const char*) {
  rule_set_end(ctx, ps, 2);
}

void doc_elem_text_body_start(ZkEngineContext* ctx, void* parse_state, const char*, const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  // The bit is set on the outer entry before the push, so the body's copy inherits it. The end
  // handler must therefore clear it on the outer entry after its pop.
  hc.top->mode_flags |= kModeTextBody;
  // In document mode 1 the body starts on a line of its own.
  if (hc.document && hc.document->doc_mode == 1 && hc.top->line && hc.top->line->runs.items.count > 0 &&
      doc_line_finish_and_next(ctx, &hc, 0) != ZK_OK)
    return;
  // The body gets an entry of its own, so its font, margins and alignment go away when the end
  // handler pops it.
  if (doc_style_push_copy(ctx, &hc) != ZK_OK) return;
  const char* text = doc_attr_value(attributes, "style", "S");
  // Without a style or a font to start from, the pushed entry stays a plain copy of the outer one.
  if (!text || !hc.top->font) return;
  Style style(ctx, text);
  if (!style.ok()) return fail(ctx);
  FontRecord f{};
  eng_font_desc_copy(&f, hc.top->font);
  // The size is worked out before the rest because the line height and the margins below are both
  // computed from it.
  if (StyleProperty* p = style.find(29))
    f.size_class = static_cast<uint16_t>(zkmarkup::font_size_from(p, f.size_class));
  if (!apply_font_family(ctx, hc.state->encoding, style.text(26), true, &f))
    return doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
  if (const char* v = style.text(27); is(v, "italic", "oblique")) f.flags |= kFontItalic;
  apply_line_height(style, hc.top, f.size_class);
  zkmarkup::apply_line_margins(style, &hc, f.size_class, true);
  // A value outside these lists leaves the alignment copied from the outer entry.
  if (const char* v = style.text(45)) {
    if (is(v, "start", "left"))
      hc.top->para_align = 1;
    else if (is(v, "center"))
      hc.top->para_align = 2;
    else if (is(v, "end", "right"))
      hc.top->para_align = 3;
  }
  if (doc_style_set_font(ctx, &hc, &f) != ZK_OK) return;
  // This comes last, when the entry already has its new margins, alignment and font.
  doc_line_close_geometry(&hc, doc_current_line(ctx, &hc), 0);
}

void doc_elem_text_body_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  // A line that still has runs is finished while the body's entry is on top, so it is closed under
  // the body's style and not under the outer one.
  if (hc.top->line && hc.top->line->runs.items.count > 0 && doc_line_finish_and_next(ctx, &hc, 0) != ZK_OK)
    return;
  if (doc_style_pop(ctx, &hc) != ZK_OK) return;
  // After the pop the top is the outer entry, the one on which the start handler set the bit.
  hc.top->mode_flags &= static_cast<uint8_t>(~kModeTextBody);
  doc_line_close_geometry(&hc, hc.top->line, 0);
}

void doc_elem_text_data_start(ZkEngineContext* ctx, void* parse_state, const char*, const char**) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  // Clears all mode bits on the top entry, not just one, so text body and key marks set on it end
  // here.
  hc.top->mode_flags = 0;
}

// Makes a group node and hangs it on the top entry, where the text that follows is collected. The
// caller must have pushed an entry of its own first, or the outer entry's container would be
// overwritten.
int doc_horizontal_run_open(ZkEngineContext* ctx, MarkupHandlerContext* hc) {
  ContentNode* group = doc_node_new(ctx, NODE_GROUP);
  if (!group) {
    doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
    return ZK_ERR_GENERAL;
  }
  if (hc->top->font) doc_run_set_font(ctx, group, hc->top->font);
  // The start position is kept so that doc_horizontal_run_close can work out how much source the
  // group covers.
  group->start = source_position(ctx, *hc);
  hc->top->container = group;
  // Ownership lets doc_style_pop_taking recognise the group as this entry's own, and lets
  // pop_entry free it if no handler takes it.
  hc->top->container_owned = 1;
  // Measured as horizontal text and stacked across the vertical line.
  hc->top->text_mode = kTextScanned;
  return ZK_OK;
}

// Places a group that has been taken off its entry. A null group is no error: it is what the end
// handler gets when the text was horizontal anyway and no group was made.
int doc_horizontal_run_close(ZkEngineContext* ctx, MarkupHandlerContext* hc, ContentNode* group) {
  if (!group) return ZK_OK;
  const int32_t at = source_position(ctx, *hc);
  // A group opened at 120 and closed at 135 gets length 15. A position that has not moved forward
  // gives 0 rather than a negative length.
  group->length = at > group->start ? at - group->start : 0;
  if (!doc_current_line(ctx, hc) ||
      lay_group_min_block(ctx, hc->flow, hc->state->lines, hc->top, group, doc_writing_index(hc)) != ZK_OK) {
    // The group belongs to no entry by now, so it has to be freed here when it cannot be placed.
    doc_node_free(ctx, group);
    fail(ctx);
    return ZK_ERR_GENERAL;
  }
  if (hc->top->line) hc->top->line->runs.flags |= 0x20;
  return ZK_OK;
}

void doc_elem_yoko_start(ZkEngineContext* ctx, void* parse_state, const char*, const char**) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  // Bit 0 of the writing index is set for horizontal text, so vertical means that it is clear.
  const bool vertical = (doc_writing_index(&hc) & 0x01) == 0;
  // The entry is pushed in both directions because the end handler pops one without looking at the
  // direction. The group is made only for vertical text.
  if (doc_style_push_copy(ctx, &hc) != ZK_OK || !vertical) return;
  hc.top->element_kind = 8;
  doc_horizontal_run_open(ctx, &hc);
}

void doc_elem_yoko_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  ContentNode* group = nullptr;
  // The group is taken before the pop and placed after it, so it lands on the line through the
  // outer entry. In horizontal text group stays null and closing does nothing.
  if (doc_style_pop_taking(ctx, &hc, NODE_GROUP, &group) != ZK_OK) return;
  doc_horizontal_run_close(ctx, &hc, group);
}

namespace {

// The image a rule is drawn with: the source for the writing direction
// (the other as fallback) of a usable type. Its size across the line,
// scaled as the document shows images, is the rule's thickness.
ResourceRef* rule_image(ZkEngineContext* ctx, const MarkupHandlerContext& hc, HrRule* rule) {
  // A negative kind means the rule has no image of a usable type and is drawn as a bar.
  if (rule->image_kind < 0) return nullptr;
  const bool horizontal = (doc_writing_index(&hc) & 0x01) != 0;
  const char* name = horizontal ? (rule->h_src ? rule->h_src : rule->v_src)
                                : (rule->v_src ? rule->v_src : rule->h_src);
  if (!name) return nullptr;
  // The picture's own size, read from its header; one that cannot be read
  // leaves the size unknown.
  int32_t w = 0, h = 0;
  uint8_t depth = 0, type = 0;
  const int measured = rule->image_kind == 0 ? obj_png_size(ctx, name, &w, &h, &depth, &type)
                                             : obj_jpeg_size(ctx, name, &w, &h, &type);
  // Sizes are passed on as 16-bit values below, so an image too large for that counts as
  // unmeasured instead of being cut to a wrong number.
  if (measured != ZK_OK || w <= 0 || h <= 0 || w > INT16_MAX || h > INT16_MAX) w = h = 0;
  ResourceRef* image = lay_imageref_create(ctx, &hc.document->resources, name,
                                           static_cast<uint8_t>(rule->image_kind), static_cast<int16_t>(w),
                                           static_cast<int16_t>(h), 0, 0, 0);
  if (!image) return nullptr;
  // An image whose size is not known keeps the rule's own thickness.
  const int16_t across = horizontal ? image->height : image->width;
  // A small image can scale down to nothing, and the lower bound of 1 keeps the rule visible.
  if (across > 0) rule->thickness = std::max<int32_t>(1, eng_scale_permille(across, hc.document->display_permille));
  return image;
}

}  // namespace

void doc_elem_hr_start(ZkEngineContext* ctx, void* parse_state, const char*, const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  // Lengths in the attributes are resolved against the font size, with 0 standing in when the
  // entry has no font, and against the extent between the margins. A measure of 600 with margins
  // of 20 and 30 leaves 550.
  const int32_t size = hc.top->font ? hc.top->font->size_class : 0;
  const int32_t free_extent = int32_t{hc.top->measure} - hc.top->start_margin - hc.top->end_margin;
  HrRule rule{};
  if (!doc_hr_rule(attributes, size, free_extent, &rule)) return;
  LineRecord* line = doc_current_line(ctx, &hc);
  if (!line) return fail(ctx);
  // Text already on the line is finished first so that the rule gets a line to itself. The line
  // pointer may be out of date after this and is read again once the run is placed.
  if (line->runs.items.count > 0 && doc_line_finish_and_next(ctx, &hc, 0) != ZK_OK) return;
  // The rule is a rule run on a line of its own, drawn as a bar (or the
  // image's tiles) along its length.
  ResourceRef* image = rule_image(ctx, hc, &rule);
  ContentNode* run = doc_node_new(ctx, NODE_SPACER);
  if (!run) {
    // No run exists yet to hold the image reference, so it has to be given back here.
    if (image) lay_resource_release(ctx, &hc.document->resources, image);
    return doc_markup_fail(ctx, ZK_ERR_NO_MEMORY);
  }
  auto* bar = reinterpret_cast<SpacerNode*>(run);
  // The run holds the image reference it was made with.
  bar->resource = image;
  bar->word = eng_saturate16(rule.thickness);
  run->inline_extent = eng_saturate16(rule.length);
  run->cross_extent = eng_saturate16(rule.thickness);
  run->start = source_position(ctx, hc);
  // The rule counts as one position of the source, although it has no text.
  run->length = 1;
  const uint32_t writing = static_cast<uint32_t>(doc_writing_index(&hc));
  doc_node_set_baseline(run, (writing & 0x01) == 0);
  if (lay_run_place(ctx, hc.flow, hc.state->lines, hc.top, run, writing) != ZK_OK) {
    doc_node_free(ctx, run);
    // Until it is placed, the run belongs to this handler and is freed here on failure.
    return fail(ctx);
  }
  line = hc.top->line;
  if (!line) return fail(ctx);
  // The line's alignment leaves rule runs where they are: the rule takes its
  // own place, at the start, halfway or at the end of the free extent.
  RunList& runs = line->runs;
  // measure_end is the last position inside the line, hence the + 1. With a line from 0 to 599 and
  // a rule of 300, the room is 300, so a centred rule starts at 150 and one aligned to the end
  // starts at 599 - 300 + 1 = 300.
  const int64_t room = int64_t{runs.measure_end} - runs.measure_start + 1 - run->inline_extent;
  const int64_t at = rule.align == 1   ? runs.measure_start
                     : rule.align == 3 ? int64_t{runs.measure_end} - run->inline_extent + 1
                                       : runs.measure_start + (room > 0 ? room / 2 : 0);
  // A rule longer than the line would start before it: 700 on a line from 0 to 599, aligned to the
  // end, gives -100. The bound moves it back to the line's start.
  run->inline_offset = eng_saturate16(std::max<int64_t>(at, runs.measure_start));
  // The pen goes just past the rule, to 450 for the centred example, before the line is finished
  // so that what follows starts on the next one.
  runs.pen = eng_saturate16(int64_t{run->inline_offset} + run->inline_extent);
  runs.flags |= 0x10;
  doc_line_finish_and_next(ctx, &hc, 0);
}

void doc_elem_key_entry_start(ZkEngineContext* ctx, void* ps, const char*, const char**) {
  mode_bits(ctx, ps, kModeKeyEntry, true);
}
void doc_elem_key_entry_end(ZkEngineContext* ctx, void* ps, const char*) {
  mode_bits(ctx, ps, kModeKeyEntry, false);
}
void doc_elem_key_item_start(ZkEngineContext* ctx, void* ps, const char*, const char**) {
  mode_bits(ctx, ps, kModeKeyItem, true);
}
void doc_elem_key_item_end(ZkEngineContext* ctx, void* ps, const char*) {
  mode_bits(ctx, ps, kModeKeyItem, false);
}

void doc_elem_select_start(ZkEngineContext* ctx, void* parse_state, const char*, const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  // No entry is pushed, so the mark sits on the current top entry until the end handler clears it.
  // The item handler checks it before selecting anything.
  if (is(doc_attr_value(attributes, "variable", "v"), "baseline", "b")) hc.top->variable_baseline = 1;
}

void doc_elem_select_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  hc.top->variable_baseline = 0;
}

void doc_elem_select_item_start(ZkEngineContext* ctx, void* parse_state, const char*,
                                const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  const char* type = doc_attr_value(attributes, "type", "t");
  const bool horizontal = (doc_writing_index(&hc) & 0x01) != 0;
  // An item matches when its type names the direction the text is set in: "right" for horizontal,
  // "down" for vertical.
  const bool matches = horizontal ? is(type, "right", "r") : is(type, "down", "d");
  if (matches && hc.top->variable_baseline == 1) hc.top->selected = 1;
}

void doc_elem_select_item_end(ZkEngineContext* ctx, void* parse_state, const char*) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  hc.top->selected = 0;
  // select_only goes as well. While it is set, the dispatcher drops text and known start tags, and
  // of the known end tags it lets only "I" through.
  hc.top->select_only = 0;
}

// Turns a parsed emphasis style and its colour into a mark character and colour on the entry. A
// null entry is ignored, and either property may be null.
void doc_emphasis_from_style(const StyleProperty* style, const StyleProperty* colour, StyleState* entry) {
  if (!entry) return;
  // The entry may be a copy of the one below, so an inherited mark is cleared first. A style that
  // names no known shape therefore leaves no mark.
  entry->emphasis_mark = 0;
  if (const char* v = style ? style->text : nullptr) {
    // Filled when neither open nor filled is named.
    const bool open = std::strstr(v, "open") != nullptr;
    // "double-circle" contains "circle", so it must be tested first. "open double-circle" gives
    // 0x25CE, while "circle" alone gives 0x25CF.
    if (std::strstr(v, "double-circle"))
      entry->emphasis_mark = open ? 0x25CE : 0x25C9;
    else if (std::strstr(v, "circle"))
      entry->emphasis_mark = open ? 0x25CB : 0x25CF;
    else if (std::strstr(v, "triangle"))
      entry->emphasis_mark = open ? 0x25B3 : 0x25B2;
    else if (std::strstr(v, "sesame"))
      entry->emphasis_mark = open ? 0xFE46 : 0xFE45;
    else if (std::strstr(v, "dot"))
      entry->emphasis_mark = open ? 0x25E6 : 0x2022;
  }
  // Without a usable colour the entry's colour fields are left untouched.
  if (colour && colour->extra && colour->value_code != STYLE_COLOUR_NONE) {
    std::memcpy(entry->emphasis_colour, colour->extra, 3);
    entry->emphasis_coloured = 1;
  }
}

// What a gen element became, kept on the entry it pushed.
enum GenRole : uint8_t { kGenPlain = 0, kGenHidden, kGenRuby, kGenRtop, kGenRbase, kGenYoko, kGenFont };

namespace {

// Adds one emphasis mark per base character as the reading of the ruby
// group the top entry holds, through the reading's own handlers.
void add_emphasis(ZkEngineContext* ctx, void* parse_state, const char* name, uint16_t mark,
                  const uint8_t* colour) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  ContentNode* node = hc.top->container;
  if (!node || node->kind != NODE_RUBY) return;
  // The number of children is read before the reading starts, as it decides how many marks are
  // added.
  const uint32_t count = reinterpret_cast<GroupNode*>(node)->children.count;
  uint8_t one[4] = {};
  // doc_markup_text expects bytes in the document's encoding, so the mark is encoded first. In
  // UTF-8, 0x2022 becomes the three bytes E2 80 A2.
  const uint32_t n = hc.state->encoding == ENC_SHIFT_JIS ? eng_sjis_put_char(&mark, one, sizeof one)
                                                         : eng_utf8_put_char(&mark, one, sizeof one);
  // A mark that yields no bytes in the encoding, or a group without children, adds no reading at
  // all.
  if (n == 0 || count == 0) return;
  char style[32] = {};
  // Red gives "color: #ff0000;", which is 15 characters and fits the buffer with its terminator.
  if (colour) std::snprintf(style, sizeof style, "color: #%02x%02x%02x;", colour[0], colour[1], colour[2]);
  const char* with_colour[] = {"style", style, nullptr};
  const char* none[] = {nullptr};
  doc_elem_rtop_start(ctx, parse_state, name, colour ? with_colour : none);
  for (uint32_t i = 0; i < count; ++i)
    doc_markup_text(ctx, parse_state, reinterpret_cast<const char*>(one), n);
  doc_elem_rtop_end(ctx, parse_state, name);
}

}  // namespace

void doc_elem_gen_start(ZkEngineContext* ctx, void* parse_state, const char* name, const char** attributes) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  const char* a = doc_attr_value(attributes, "a", nullptr);
  const char* org = doc_attr_value(attributes, "org", nullptr);
  const char* style = doc_attr_value(attributes, "style", "S");
  const bool in_ruby = (hc.top->text_flags & 0x80) != 0;
  const bool has_ruby_group = hc.top->container && hc.top->container->kind == NODE_RUBY;
  // The handlers called below see the style alone, not org or the other attributes. Without a
  // style they get a null list.
  const char* const style_only[] = {"style", style, nullptr, nullptr};
  const char* const* style_list = style ? style_only : nullptr;
  GenRole role = kGenPlain;
  // An "a" value containing the letter i hides the element. Inside a hidden one the dispatcher
  // still passes nested gen tags, which push an entry here so that their end tags have one to pop.
  if ((a && std::strchr(a, 'i')) || hc.top->element_kind == kKindGenerated) {
    if (doc_style_push_copy(ctx, &hc) != ZK_OK) return;
    hc.top->element_kind = kKindGenerated;
    hc.top->gen_role = kGenHidden;
    return;
  }
  if (is(org, "ruby") && style && std::strstr(style, "-xepub-ruby")) {
    role = kGenRuby;
    // Converted ruby: its org and style as the ruby element's own.
    doc_elem_ruby_start(ctx, parse_state, name, attributes);
  } else if (in_ruby && is(org, "rt")) {
    role = kGenRtop;
    doc_elem_rtop_start(ctx, parse_state, name, const_cast<const char**>(style_list));
  } else if (in_ruby && !has_ruby_group) {
    role = kGenRbase;
    doc_elem_rbase_start(ctx, parse_state, name, const_cast<const char**>(style_list));
  } else if (in_ruby && style && std::strstr(style, "text-combine")) {
    role = kGenYoko;
    doc_elem_yoko_start(ctx, parse_state, name, nullptr);
  } else if (style) {
    role = kGenFont;
    doc_elem_font_start(ctx, parse_state, name, const_cast<const char**>(style_list));
  } else {
    if (doc_style_push_copy(ctx, &hc) != ZK_OK) return;
  }
  // The handler called above may have pushed an entry, so the old top is out of date. This also
  // stops here if that handler latched a failure.
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  // The role is written last, over the one copied from the entry below, and tells doc_elem_gen_end
  // which end handler matches.
  hc.top->gen_role = role;
  if (role != kGenRbase || !style) return;
  Style parsed(ctx, style);
  if (!parsed.ok()) return fail(ctx);
  doc_emphasis_from_style(parsed.find(50), parsed.find(51), hc.top);
}

void doc_elem_gen_end(ZkEngineContext* ctx, void* parse_state, const char* name) {
  MarkupHandlerContext hc;
  if (!doc_handler_context(ctx, parse_state, &hc)) return;
  switch (hc.top->gen_role) {
    case kGenRuby:
      doc_elem_ruby_end(ctx, parse_state, name);
      break;
    case kGenRtop:
      doc_elem_rtop_end(ctx, parse_state, name);
      break;
    case kGenRbase: {
      // The mark and colour are copied out first because ending the base pops the entry that holds
      // them.
      const uint16_t mark = hc.top->emphasis_mark;
      uint8_t colour[3];
      std::memcpy(colour, hc.top->emphasis_colour, 3);
      const bool coloured = hc.top->emphasis_coloured != 0;
      doc_elem_rbase_end(ctx, parse_state, name);
      // The marks can be added only after the base has ended, when the top entry is the one
      // holding the ruby group with its finished children.
      if (mark) add_emphasis(ctx, parse_state, name, mark, coloured ? colour : nullptr);
      break;
    }
    case kGenYoko:
      doc_elem_yoko_end(ctx, parse_state, name);
      break;
    case kGenFont:
      doc_elem_font_end(ctx, parse_state, name);
      break;
    // Plain and hidden elements both pushed just a copy, so one pop undoes either.
    default:
      pop_plain(ctx, parse_state);
      break;
  }
}
