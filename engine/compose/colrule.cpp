// The rule drawn between the columns of a flow, from its region table.
#include <algorithm>
#include <cstring>

#include "engine/compose/objplace_internal.h"

using namespace zkplace;

// Fills the rule record from the flow's region table, as a plain coloured line or as an image.
// ZK_OK does not mean there is a rule: enabled is cleared first and set again only once one of the
// two forms is complete, so callers must test it.
int lay_objplace_rule_get(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* f, ColumnRule* rule) {
  if (!d || !f) return ZK_ERR_ARGUMENT;
  if (!rule) return ZK_OK;
  auto* p = static_cast<const ObjectPlacement*>(f->object_place);
  if (!p) return ZK_ERR_GENERAL;
  rule->enabled = 0;
  const RegionTable* t = table_of(f);
  if (p->kind != 1 || !t || !t->rule_flags) return ZK_OK;
  rule->alignment = t->rule_alignment;
  int64_t length = p->column_length;
  if ((t->rule_flags & 0x01) && t->rule_length) {
    const int64_t number = doc_parse_em(t->rule_length);
    if (std::strstr(t->rule_length, "em")) {
      if (!d->style) return ZK_ERR_GENERAL;
      // The parsed number counts thousandths here, and adding 500 rounds to nearest: size 16 with
      // number 1500 gives 24500 / 1000 = 24.
      length = (default_font_size(d) * number + 500) / 1000;
    } else if (std::strchr(t->rule_length, '%')) {
      // Number 50000 becomes 500 thousandths, so a column of 800 gives a rule of 400. A length
      // with neither unit keeps the full column length.
      length = (int64_t{p->column_length} * (number / 100) + 500) / 1000;
    }
  }
  if (length < 1) return ZK_OK;
  rule->length = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
  // With both image bits clear the rule is a plain line.
  if (!(t->rule_flags & 0x18)) {
    if (t->rule_flags & 0x02) {
      // A colour buffer left from an earlier call is reused, so repeated calls do not allocate
      // again.
      if (!rule->colour) {
        rule->colour = static_cast<uint8_t*>(eng_record_alloc(ctx, 3));
        if (!rule->colour) return ZK_ERR_NO_MEMORY;
      }
      std::memcpy(rule->colour, t->rule_colour, 3);
    }
    rule->thickness = (t->rule_flags & 0x04) ? t->rule_thickness : 1;
    if (rule->thickness == 0) return ZK_OK;
    rule->enabled = 1;
    return ZK_OK;
  }
  const bool horizontal = d->writing_mode & 1;
  // The image for the current writing direction is preferred, and the other one stands in when it
  // is absent.
  const char* first = horizontal ? ((t->rule_flags & 0x08) ? t->rule_image_h : nullptr)
                                 : ((t->rule_flags & 0x10) ? t->rule_image_v : nullptr);
  const char* second = horizontal ? ((t->rule_flags & 0x10) ? t->rule_image_v : nullptr)
                                  : ((t->rule_flags & 0x08) ? t->rule_image_h : nullptr);
  const char* name = first ? first : second;
  if (!name || !t->rule_image_type) return ZK_OK;
  uint8_t kind = 0;
  if (std::strcmp(t->rule_image_type, "image/png") == 0) {
    kind = 0;
  } else if (std::strcmp(t->rule_image_type, "image/jpeg") == 0) {
    kind = 2;
  } else {
    return ZK_OK;
  }
  ResourceRef* ref = lay_imageref_create(ctx, &d->resources, name, kind, 0, 0, 0, 0, 0);
  if (!ref) return ZK_ERR_GENERAL;
  ref->ratio_a = ref->ratio_b = t->image_scale;
  const ZkRatio s = t->image_scale;
  if (s.den > 0 && !(s.num == s.den) && ref->width > 0 && ref->height > 0) {
    // Half the denominator is added to round: width 101 at 3/2 gives (303 + 1) / 2 = 152.
    ref->width = eng_saturate16((int64_t{ref->width} * s.num + s.den / 2) / s.den);
    ref->height = eng_saturate16((int64_t{ref->height} * s.num + s.den / 2) / s.den);
  }
  // The old image is released only after its replacement exists, so a failed creation leaves
  // rule->image as it was.
  if (rule->image) lay_resource_release(ctx, &d->resources, rule->image);
  rule->image = ref;
  rule->enabled = 1;
  return ZK_OK;
}
