// Small lookups shared by the selection code: the viewer type, the run
// kinds it distinguishes, the ends of the item's selection and the run
// lists it hands to the redraw (not part of this layer's interface).
#pragma once

#include <cstdint>

#include "engine/command/zkcommand.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace zksel {

inline constexpr int32_t kSelectedBits = 0x09;
inline constexpr int32_t kSelectedColour = 0x9E7F;

// The viewer type, or -1 without a viewer.
inline int viewer_type(ZkEngineContext* ctx) {
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  return v ? v->viewer_mode : -1;
}
inline bool type_in(int type, uint32_t set) { return type >= 0 && type <= 10 && (set >> type & 1); }
inline constexpr uint32_t kSetA = 1u << 1 | 1u << 5 | 1u << 9 | 1u << 10;
inline constexpr uint32_t kSetB = 1u << 2 | 1u << 3;
inline constexpr uint32_t kSetC = 1u << 5 | 1u << 6 | 1u << 7 | 1u << 9;
inline constexpr uint32_t kSetE = 1u << 6 | 1u << 7;

inline int owner_kind(const ContentNode* r) { return r && r->owner ? *static_cast<const uint8_t*>(r->owner) : 0; }
inline bool is_group(const ContentNode* r) { return r && (r->kind == 7 || r->kind == 8); }
inline bool is_text(const ContentNode* r) { return r && r->kind == 3; }
inline bool is_object_kind(const ContentNode* r) { return r && (r->kind == 4 || r->kind == 10); }
inline const TextRunNode* text_of(const ContentNode* r) {
  return is_text(r) ? reinterpret_cast<const TextRunNode*>(r) : nullptr;
}
inline TextRunNode* text_of(ContentNode* r) { return is_text(r) ? reinterpret_cast<TextRunNode*>(r) : nullptr; }
inline int32_t glyph_count(const ContentNode* r) {
  const TextRunNode* t = text_of(r);
  return t && t->glyphs && t->glyph_count > 0 ? t->glyph_count : 0;
}
inline const GroupNode* group_of(const ContentNode* r) {
  return is_group(r) ? reinterpret_cast<const GroupNode*>(r) : nullptr;
}
inline GroupNode* group_of(ContentNode* r) { return is_group(r) ? reinterpret_cast<GroupNode*>(r) : nullptr; }
inline uint32_t child_count(const ContentNode* r) {
  const GroupNode* g = group_of(r);
  return g && g->children.items ? g->children.count : 0;
}
inline ContentNode* child_at(const ContentNode* r, uint32_t i) {
  const GroupNode* g = group_of(r);
  return g && i < child_count(r) ? static_cast<ContentNode*>(g->children.items[i]) : nullptr;
}
// The character of a character run, the first child's of a group; -1 none.
inline int64_t char_code(const ContentNode* r) {
  return r && r->kind == 2 ? reinterpret_cast<const CharNode*>(r)->code : -1;
}
// The code word the width-class tests read: a character's code, a text
// run's first position, an object's resource.
inline uint32_t code_word(const ContentNode* r) {
  if (!r) return 0;
  if (r->kind == 2) return uint32_t(reinterpret_cast<const CharNode*>(r)->code);
  if (r->kind == 3) return uint32_t(reinterpret_cast<const TextRunNode*>(r)->first_pos);
  return 0;
}
// An object floated to a line start or end.
inline bool floated_object(const ContentNode* r) {
  return is_object_kind(r) && (reinterpret_cast<const ObjectNode*>(r)->placement & 0x03) != 0;
}
inline bool tied_text(const ContentNode* r) { return is_text(r) && r->tie == 1; }

inline SectionItem* item_of(DocumentRecord* d) { return zkview::item_of(d); }
inline ZkTextRangeEx* range_of(DocumentRecord* d) {
  SectionItem* item = item_of(d);
  return item ? &item->selection : nullptr;
}
inline ContentNode* run_of(const ZkTextEnd& e) { return static_cast<ContentNode*>(e.node); }

// Both ends unset through the base's reset; limit, word class and the point
// pair stay.
inline void reset_ends(ZkTextRangeEx* r) {
  ZkTextRange ends{};
  eng_range_init(&ends);
  r->start = ends.start;
  r->end = ends.end;
}

// A run list of 5 slots growing by 5, freed by its holder.
struct RunList5 {
  ZkEngineContext* ctx;
  ZkPtrArray list{};
  int rc;
  explicit RunList5(ZkEngineContext* c) : ctx(c), rc(eng_ptrarray_init(c, &list, 5, 5)) {}
  ~RunList5() { eng_ptrarray_free(ctx, &list); }
  RunList5(const RunList5&) = delete;
  RunList5& operator=(const RunList5&) = delete;
};

inline int redraw(ZkEngineContext* ctx, DocumentRecord* d, ZkPtrArray* runs) {
  return obj_redraw_runs(ctx, d, 0, d->writing_mode, runs) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

}  // namespace zksel

namespace zksel {

// Index of the line numbered `number`; false when it is not composed.
inline bool line_index(const ZkPtrArray* lines, int32_t number, uint32_t* index) {
  return lines && lay_lines_find_number(lines, number, index) == ZK_OK && *index < lines->count;
}
inline LineRecord* line_at(const ZkPtrArray* lines, uint32_t i) {
  return lines && i < lines->count ? static_cast<LineRecord*>(lines->items[i]) : nullptr;
}
inline bool skipped_line(const LineRecord* l) { return !l || (l->runs.flags & 0x02); }

// The displayed page's line indices; false when either line is missing.
inline bool page_indices(SectionItem* item, uint32_t* first, uint32_t* last) {
  const ZkPtrArray* lines = zkview::lines_of(item);
  return line_index(lines, item->first_line, first) && line_index(lines, item->last_line, last);
}

}  // namespace zksel

namespace zksel {

// The displayed lines with partly shown first and last lines dropped;
// false when nothing is left or the page's lines are missing.
inline bool shown_indices(SectionItem* item, uint32_t* first, uint32_t* last) {
  if (!page_indices(item, first, last)) return false;
  const ZkPtrArray* lines = zkview::lines_of(item);
  const LineRecord* head = line_at(lines, *first);
  const LineRecord* tail = line_at(lines, *last);
  uint32_t f = *first, l = *last;
  if (head && head->ink_low < item->clip_start) ++f;
  if (tail && item->clip_end < tail->ink_high) {
    if (l == 0) return false;
    --l;
  }
  if (f > l) return false;
  *first = f;
  *last = l;
  return true;
}

// Index of the composed line that holds the run (or has it among a group's
// children); false when no line does.
inline bool line_of_run(SectionItem* item, const ContentNode* run, uint32_t* index) {
  const ZkPtrArray* lines = zkview::lines_of(item);
  for (uint32_t i = 0; run && lines && i < lines->count; ++i) {
    const LineRecord* l = line_at(lines, i);
    for (uint32_t k = 0; l && k < l->runs.items.count; ++k) {
      const ContentNode* r = zkview::run_at(l, k);
      if (r == run) return *index = i, true;
      for (uint32_t n = 0; n < child_count(r); ++n)
        if (child_at(r, n) == run) return *index = i, true;
    }
  }
  return false;
}

}  // namespace zksel

namespace zksel {

// The runs of the link that holds the run: the neighbouring runs with the
// same owner, over the lines around it. Appends in reading order and gives
// the first and last run with their line numbers.
inline int link_runs(ZkEngineContext* ctx, SectionItem* item, uint32_t at, const ContentNode* run, ZkPtrArray* out,
                     ZkTextEnd* first, ZkTextEnd* last) {
  const ZkPtrArray* lines = zkview::lines_of(item);
  const void* owner = run->owner;
  // Back to where the link begins.
  uint32_t line = at;
  int64_t k = 0;
  {
    const LineRecord* l = line_at(lines, line);
    for (k = 0; k < l->runs.items.count && zkview::run_at(l, uint32_t(k)) != run; ++k) {
    }
    for (;;) {
      while (k > 0 && zkview::run_at(l, uint32_t(k - 1)) && zkview::run_at(l, uint32_t(k - 1))->owner == owner) --k;
      const LineRecord* prev = line > 0 ? line_at(lines, line - 1) : nullptr;
      const ContentNode* tail = prev && prev->runs.items.count ? zkview::run_at(prev, prev->runs.items.count - 1)
                                                               : nullptr;
      if (k != 0 || !tail || tail->owner != owner) break;
      --line;
      l = prev;
      k = int64_t(l->runs.items.count) - 1;
    }
  }
  bool any = false;
  for (uint32_t i = line; i < lines->count; ++i) {
    const LineRecord* l = line_at(lines, i);
    for (int64_t n = i == line ? k : 0; n < l->runs.items.count; ++n) {
      ContentNode* r = zkview::run_at(l, uint32_t(n));
      if (!r || r->owner != owner) return any ? ZK_OK : ZK_ERR_GENERAL;
      if (eng_array_append(ctx, out, r) != ZK_OK) return ZK_ERR_NO_MEMORY;
      const int32_t last_index = is_text(r) ? glyph_count(r) - 1 : -1;
      if (!any) *first = ZkTextEnd{l->number, r, is_text(r) ? 0 : -1};
      *last = ZkTextEnd{l->number, r, last_index};
      any = true;
    }
  }
  return any ? ZK_OK : ZK_ERR_GENERAL;
}

}  // namespace zksel

namespace zksel {

// Unmarks the runs that left the range (text runs always, as they are
// re-marked), marks the new range from its earlier to its later end, and
// lists every changed run in redraw_list (may be null).
int remark_ranges(ZkEngineContext* ctx, DocumentRecord* d, const ZkPtrArray& old_range, const ZkPtrArray& new_range,
                  ZkPtrArray* redraw_list);

}  // namespace zksel
