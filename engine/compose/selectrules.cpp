// Which runs and characters a selection may take, by viewer type, run type
// and the character's class in its Shift_JIS form.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"

using namespace zksel;

namespace {

// The gap at 0x7F is deliberate: Shift_JIS has no trail byte there, so a code such as 0x837F is
// refused even though both 0x837E and 0x8380 pass.
bool valid_trail(uint8_t t) { return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC); }
// Lead bytes 0xA0 to 0xDF are left out because Shift_JIS uses 0xA1 to 0xDF for one-byte katakana
// and punctuation.
bool valid_double(uint16_t c) {
  const uint8_t lead = uint8_t(c >> 8);
  return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && valid_trail(uint8_t(c));
}

// Gives at most one class bit, and the order of the tests matters: letters and digits must be
// caught before the wide 0x20 to 0x7E test. 0x41 therefore yields 0x0001, while 0x2B falls through
// to 0x0004. Control bytes yield 0.
uint16_t single_byte_classes(uint8_t b) {
  if ((b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A)) return 0x0001;
  if (b >= 0x30 && b <= 0x39) return 0x0002;
  if (b >= 0x20 && b <= 0x7E) return 0x0004;
  if ((b >= 0xA6 && b <= 0xAF) || (b >= 0xB1 && b <= 0xDD)) return 0x0008;
  if (b == 0xB0 || b == 0xDE || b == 0xDF) return 0x0010;
  if (b >= 0xA1 && b <= 0xA5) return 0x0020;
  return 0;
}

// Classes 0x0040 to 0x0800 of a valid double-byte code.
uint16_t double_byte_classes(uint16_t c) {
  const uint8_t lead = uint8_t(c >> 8);
  if ((c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A)) return 0x0040;
  if (c >= 0x824F && c <= 0x8258) return 0x0080;
  if (c >= 0x8340 && c <= 0x8396) return 0x0100;
  if (c >= 0x829F && c <= 0x82F1) return 0x0200;
  if (c == 0x815B) return 0x0400;
  if ((c >= 0x879F && c <= 0x87FC) || (lead >= 0x88 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFB) ||
      (c >= 0xFC40 && c <= 0xFC7E) || (c >= 0xFC80 && c <= 0xFCF4))
    return 0x0800;
  // Zero means a valid code outside the listed classes, which char_in_mask matches through the
  // separate bit 0x1000.
  return 0;
}

// The Shift_JIS form of a 16-bit character: one byte (< 0x100) or two.
uint16_t sjis_form(uint16_t unit) {
  uint8_t b[2] = {0, 0};
  // A two-byte result with a zero first byte is folded to its second byte, so that a form below
  // 0x100 can be read by callers as a single byte.
  if (eng_sjis_put_char(&unit, b, 2) == 2) return b[0] ? uint16_t(b[0] << 8 | b[1]) : b[1];
  return b[0];
}

bool char_in_mask(uint32_t code, uint16_t mask) {
  // sjis_form takes only 16 bits, so a larger code is judged as class 0x0800 before it could be
  // truncated into some other character.
  if (code > 0xFFFF) return (mask & 0x0800) != 0;
  const uint16_t form = sjis_form(uint16_t(code));
  // Single-byte forms do not get the 0x1000 fallback below. A control byte such as 0x0A has no
  // class and is refused even under the full mask 0x1FFF.
  if (form < 0x100) return (single_byte_classes(uint8_t(form)) & mask) != 0;
  if (!valid_double(form)) return false;
  const uint16_t classes = double_byte_classes(form);
  if (classes & mask) return true;
  // For example 0x8140 is a valid code with class 0, so it passes only if the mask holds 0x1000.
  return (mask & 0x1000) && classes == 0;
}

}  // namespace

int lay_char_selectable_sjis(ZkEngineContext* ctx, uint32_t code, uint16_t mask, int32_t* flag) {
  const int type = viewer_type(ctx);
  if (!flag || type < 0) return ZK_ERR_GENERAL;
  *flag = 0;
  // Viewer types 1 and 10 skip the class test only for the full mask; with a narrower mask they
  // are judged like the others.
  if (mask == 0x1FFF && (type == 1 || type == 10)) *flag = 1;
  else *flag = char_in_mask(code, mask) ? 1 : 0;
  return ZK_OK;
}

int lay_text_char_selectable(ZkEngineContext* ctx, const ContentNode* run, int32_t index, int32_t* flag) {
  if (!flag) return ZK_ERR_GENERAL;
  *flag = 1;
  const TextRunNode* t = text_of(run);
  // Callers keep the index inside the run; a book's runs are still checked.
  if (!t || index < 0 || index >= glyph_count(run)) return ZK_ERR_GENERAL;
  // On failure the flag may still hold the 1 set at the top, so callers have to test the return
  // code before they read it. The code is cut to 16 bits here, unlike in the kind 2 case of
  // lay_node_is_selectable.
  return lay_char_selectable_sjis(ctx, uint16_t(t->glyphs[index].code), 0x1FFF, flag) == ZK_OK ? ZK_OK
                                                                                             : ZK_ERR_GENERAL;
}

int lay_node_is_selectable(ZkEngineContext* ctx, const ContentNode* run, int32_t* flag) {
  const int type = viewer_type(ctx);
  if (!flag || !run || type < 0) return ZK_ERR_GENERAL;
  *flag = 1;
  switch (run->kind) {
    case 2:
      return lay_char_selectable_sjis(ctx, uint32_t(char_code(run)), 0x1FFF, flag) == ZK_OK ? ZK_OK
                                                                                            : ZK_ERR_GENERAL;
    case 4:
      *flag = type_in(type, kSetB) ? 1 : 0;
      return ZK_OK;
    case 5:
    case 9:
      *flag = type_in(type, kSetA | kSetB) ? 1 : 0;
      return ZK_OK;
    // Text runs (kind 3) end up here and give 0, because their characters are judged one at a time
    // by lay_text_char_selectable.
    default:
      *flag = 0;
      return ZK_OK;
  }
}

int lay_node_kind_allowed(ZkEngineContext* ctx, const ContentNode* run) {
  const int type = viewer_type(ctx);
  if (!run || type < 0) return 0;
  // Run types 2..9 per row; 10 and others never.
  static constexpr uint16_t kRowA = 1u << 2 | 1u << 3 | 1u << 5 | 1u << 7 | 1u << 8 | 1u << 9;
  static constexpr uint16_t kRowB = kRowA | 1u << 4;
  static constexpr uint16_t kRowOther = 1u << 2 | 1u << 3 | 1u << 7 | 1u << 8;
  const uint16_t row = type_in(type, kSetA) ? kRowA : type_in(type, kSetB) ? kRowB : kRowOther;
  // The kind is bounded before the shift, which keeps it within the row's bits. Kind 4 under a
  // kSetB type tests bit 4 of kRowB and passes; the other two rows lack that bit.
  return run->kind >= 0 && run->kind <= 9 && (row >> run->kind & 1) ? 1 : 0;
}

int lay_node_is_text_like(ZkEngineContext* ctx, const ContentNode* run) {
  const int type = viewer_type(ctx);
  if (!run || type < 0) return 0;
  const int owner = owner_kind(run);
  if (type == 3) return owner == 1 || owner == 2 ? 0 : 1;
  if (type == 2) return run->flags & 0x0004 ? 0 : 1;
  return owner == 2 ? 0 : 1;
}

// Has three results: 1, 0 or ZK_ERR_GENERAL for a missing frame or area table. Compare with 1
// rather than testing for non-zero, or an error would count as content.
int lay_node_has_content_entries(const ContentNode* run) {
  if (!is_object_kind(run)) return 0;
  const RunFrame* frame = run->frame;
  if (!frame || (frame->areas.count > 0 && !frame->areas.items)) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; i < frame->areas.count; ++i) {
    const auto* area = static_cast<const FrameArea*>(frame->areas.items[i]);
    if (area && area->shape.kind != 14) return 1;
  }
  return 0;
}

int lay_char_latin_class(uint32_t code) {
  if (code > 0xFFFF) return 1;
  // The conversion is lossy, so the space it may return is told from a real space by comparing
  // with the original code. Without that test such a character would be classed 2.
  const uint16_t form = sjis_form(uint16_t(code));
  // A character without a Shift_JIS form comes back as a space.
  if (form == 0x20 && code != 0x20) return 1;
  if (form < 0x80) return 2;
  return form >= 0x8260 && form <= 0x829A ? 2 : 1;
}

int lay_selection_start_class(ZkEngineContext* ctx, int32_t* out_class) {
  if (!out_class) return ZK_ERR_GENERAL;
  *out_class = 0;
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  ZkTextRangeEx* range = v ? range_of(v->document) : nullptr;
  if (!range) return ZK_ERR_GENERAL;
  const ContentNode* run = run_of(range->start);
  if (!run) return ZK_OK;
  if (const TextRunNode* t = text_of(run)) {
    // A negative offset stands for the whole run and is read as its first character. An empty run
    // then fails the next test, since 0 >= 0.
    const int32_t index = range->start.offset < 0 ? 0 : range->start.offset;
    if (index >= glyph_count(run)) return ZK_ERR_GENERAL;
    const uint16_t code = uint16_t(t->glyphs[index].code);
    *out_class = code < 256 ? (code & 0x80 ? 1 : 2) : lay_char_latin_class(code);
  } else if (run->kind == 5 || run->kind == 9) {
    if (type_in(v->viewer_mode, kSetA)) *out_class = 1;
  } else if (is_group(run)) {
    // A group takes the class of its first child; an empty group leaves the class at 0.
    if (const ContentNode* first = child_at(run, 0)) *out_class = lay_char_latin_class(code_word(first));
  } else {
    *out_class = lay_char_latin_class(code_word(run));
  }
  return ZK_OK;
}

int lay_run_true_a(const ContentNode* run, int32_t, int32_t* flag) {
  if (!run || !flag) return ZK_ERR_GENERAL;
  *flag = 1;
  return ZK_OK;
}

int lay_run_true_b(const ContentNode* run, int32_t index, int32_t* flag) { return lay_run_true_a(run, index, flag); }

int lay_run_has_background(const ContentNode* run, int32_t index, int32_t* flag) {
  if (!run || !flag) return ZK_ERR_GENERAL;
  *flag = 0;
  switch (run->kind) {
    case 2: case 4: case 5: case 6: case 9: case 10:
      *flag = run->background_colour != 1;
      return ZK_OK;
    case 3:
      // The run's own colour settles the answer before the index is looked at, so an index of -1
      // is accepted for a coloured run but is an error for one whose colour is 1.
      if (run->background_colour != 1) return *flag = 1, ZK_OK;
      if (index < 0 || index >= glyph_count(run)) return ZK_ERR_GENERAL;
      *flag = text_of(run)->glyphs[index].one_b != 1;
      return ZK_OK;
    case 7:
    case 8: {
      if (run->background_colour != 1) return *flag = 1, ZK_OK;
      // The sign is tested before the cast, because -1 would turn into a huge unsigned child
      // index.
      const ContentNode* child = index >= 0 ? child_at(run, uint32_t(index)) : nullptr;
      if (!child) return ZK_ERR_GENERAL;
      *flag = child->background_colour != 1;
      return ZK_OK;
    }
    default:
      return ZK_ERR_GENERAL;
  }
}

int lay_run_is_floated_object(const ContentNode* run, int32_t, int32_t* flag) {
  if (!run || !flag) return ZK_ERR_GENERAL;
  *flag = run->kind == 10 && (reinterpret_cast<const ObjectNode*>(run)->placement & 0x03) ? 1 : 0;
  return ZK_OK;
}
