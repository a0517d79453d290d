// The book-information panel: its own line-breaking sets, installed in the
// flow its text is composed in, and its scrolling over the drawn lines.
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

// Characters that may not begin a line.
constexpr uint8_t kStartForbidden[] = {
    ',', '.', ':', ';', '?', '!', '-', ')', '}', ']', '>', '+', '-', ' ',
    0x82, 0x9F, 0x82, 0xA1, 0x82, 0xA3, 0x82, 0xA5, 0x82, 0xA7, 0x82, 0xC1, 0x82, 0xE1, 0x82, 0xE3, 0x82, 0xE5,
    0x82, 0xEC, 0x83, 0x40, 0x83, 0x42, 0x83, 0x44, 0x83, 0x46, 0x83, 0x48, 0x83, 0x62, 0x83, 0x83, 0x83, 0x85,
    0x83, 0x87, 0x83, 0x8E, 0x83, 0x95, 0x83, 0x96, 0x81, 0x40, 0x81, 0x41, 0x81, 0x42, 0x81, 0x43, 0x81, 0x44,
    0x81, 0x45, 0x81, 0x46, 0x81, 0x47, 0x81, 0x48, 0x81, 0x49, 0x81, 0x5B, 0x81, 0x66, 0x81, 0x68, 0x81, 0x6A,
    0x81, 0x6C, 0x81, 0x6E, 0x81, 0x70, 0x81, 0x72, 0x81, 0x74, 0x81, 0x76, 0x81, 0x78, 0x81, 0x7A, 0x81, 0x52,
    0x81, 0x53, 0x81, 0x54, 0x81, 0x55, 0x81, 0x58, 0x81, 0x5E, 0x81, 0x7B, 0x81, 0x7C, 0x81, 0x7D, 0x81, 0x7E,
    0x81, 0x80, 0x81, 0x81, 0x81, 0x82, 0x81, 0x83, 0x81, 0x84, 0x81, 0x85, 0x81, 0x86, 0x81, 0x87, 0x81, 0x88,
    0x81, 0x8B, 0x81, 0x8C, 0x81, 0x8E, 0x81, 0x93, 0x81, 0x95,
};
// Characters that may not end a line.
constexpr uint8_t kEndForbidden[] = {
    '(',  '{',  '[',  '<',  0x5C, 0x5C, '$',  '@',  0x81, 0x65, 0x81, 0x67, 0x81, 0x69, 0x81,
    0x6B, 0x81, 0x6D, 0x81, 0x6F, 0x81, 0x71, 0x81, 0x73, 0x81, 0x75, 0x81, 0x77, 0x81, 0x79,
    0x81, 0x8F, 0x81, 0x90, 0x81, 0x91, 0x81, 0x92, 0x81, 0x97, 0x81, 0x5F,
};
// Characters that may hang past the line's end.
constexpr uint8_t kHanging[] = {',', '.', ' ', 0x81, 0x41, 0x81, 0x42, 0x81, 0x43, 0x81, 0x44, 0x81, 0x40};

// The sizes count bytes, not characters: kHanging has three single bytes and five two-byte pairs,
// 3 + 10 = 13. A byte lost from a pair would shift the pairing of what follows it, and here it
// stops the build instead.
static_assert(sizeof kStartForbidden == 150 && sizeof kEndForbidden == 42 && sizeof kHanging == 13);

}  // namespace

// Fills the three sets of a flow's rule record from the tables above. compose_panel calls it on
// its new flow before the first text goes in, and frees the sets again together with that flow.
int32_t cmd_panel_install_break_sets(ZkEngineContext* ctx, RuleSetRecord* rules) {
  if (!ctx || !ctx->globals || !rules) return ZK_ERR_GENERAL;
  // A nonzero state means the sets are already in place, so a repeated call returns here and does
  // not append the same characters a second time.
  if (rules->rule_state != 0) return ZK_OK;
  struct Set {
    const uint8_t* bytes;
    uint32_t length;
    RuleSet16* into;
  } sets[] = {{kStartForbidden, sizeof kStartForbidden, &rules->start_forbidden},
              {kEndForbidden, sizeof kEndForbidden, &rules->end_forbidden},
              {kHanging, sizeof kHanging, &rules->hanging}};
  // The whole string each time: the converter reads a trail byte beyond
  // the length it is given as 0.
  for (const Set& s : sets) {
    // A failure part way gives back the sets already filled, so the record does not stay with some
    // of the three and not the others. rules_enabled is read before the reset and written back
    // after it, so the reset does not change that setting.
    if (int rc = lay_wstr_append_sjis(ctx, s.bytes, s.length, &s.into->chars, &s.into->count); rc != ZK_OK) {
      int32_t enabled = rules->rules_enabled;
      lay_strtriple_free(ctx, rules);
      lay_strtriple_init(rules);
      rules->rules_enabled = enabled;
      return rc;
    }
  }
  // Set after the last set has gone in, since this value is what makes a later call return early.
  rules->rule_state = 2;
  return ZK_OK;
}

// Packs two answers in one number: 5 when there are lines above the view, 10 when there are lines
// below, 15 for both and 0 for neither. With 20 lines, 0 to 9 visible gives 10, 5 to 14 gives 15,
// and 10 to 19 gives 5.
int32_t cmd_panel_scroll_mode(int32_t first, int32_t last, uint32_t count) {
  int32_t mode = first > 0 ? 5 : 0;
  // Compared in 64 bits, because count is unsigned: count - 1 would wrap at zero, and the last of
  // -1 that an undrawn panel holds would turn into a huge number.
  if (count > 0 && static_cast<int64_t>(last) < static_cast<int64_t>(count) - 1) mode = first > 0 ? 15 : 10;
  return mode;
}

void cmd_panel_range_of(int32_t first, int32_t last, uint32_t count, int32_t* out_first, int32_t* visible,
                        int32_t* total) {
  *total = static_cast<int32_t>(count);
  *out_first = count > 0 ? first : 0;
  *visible = count > 0 ? last - first + 1 : 0;
}

// Gives 0 for background only, 1 for lines to draw, and an error for a start outside the panel.
// cmd_panel_draw recognises the error by its being negative. With 10 lines, 9 is the highest start
// accepted; with none, the value of first does not matter.
int32_t cmd_panel_draw_start(int32_t first, uint32_t count) {
  // An empty panel draws its background only; the count is tested first,
  // as count - 1 would wrap.
  if (count == 0) return 0;
  // The sign is tested before the cast, which would turn a negative first into a large positive
  // number.
  return first >= 0 && static_cast<uint32_t>(first) <= count - 1 ? 1 : ZK_ERR_GENERAL;
}

// Counts whole lines, with spacing between them but not outside the first and last, which is why
// one spacing is added to the room. Height 400, spacing 2 and 4, insets 10 and 10, extent 20:
// pitch 26, room 386, so 14 lines. Those take 14 * 20 + 13 * 6 = 358 of the 380 inside the insets;
// a fifteenth would need 384.
int32_t cmd_panel_lines_per_area(int32_t area_height, int32_t spacing_before, int32_t spacing_after,
                                 int32_t inset_top, int32_t inset_bottom, int32_t line_extent) {
  int64_t pitch = static_cast<int64_t>(line_extent) + spacing_before + spacing_after;
  // Keeps the division below from a zero or negative divisor. A result of 0 makes a page up start
  // at the line already on top.
  if (pitch <= 0) return 0;
  int64_t room = static_cast<int64_t>(area_height) + spacing_before + spacing_after - inset_top - inset_bottom;
  return room > 0 ? static_cast<int32_t>(room / pitch) : 0;
}

bool cmd_panel_scroll_start(int32_t handler, int32_t first, int32_t last, uint32_t count, int32_t per_area,
                            int32_t* start) {
  const bool more_below = count > 0 && static_cast<int64_t>(last) < static_cast<int64_t>(count) - 1;
  switch (handler) {
    case 0:  // page down
      if (!more_below) return false;
      *start = last + 1;
      return true;
    case 1:  // page up
      if (first <= 0) return false;
      *start = first - per_area > 0 ? first - per_area : 0;
      return true;
    case 2:  // line down
      if (!more_below) return false;
      *start = first + 1;
      return true;
    case 3:  // line up
      if (first <= 0) return false;
      *start = first - 1;
      return true;
    default:
      return false;
  }
}

namespace {

// Folds a missing object, a missing record, no panel and a holder of another type into one null,
// so callers need a single test.
TextBlockHolder* panel_of(EngObj* object) {
  auto* r = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  TextBlockHolder* p = r ? r->panel : nullptr;
  return p && cmd_typed_is(p, 4) ? p : nullptr;
}

}  // namespace

TextBlockHolder* cmd_panel_new(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  return static_cast<TextBlockHolder*>(cmd_typed_array_new(ctx, kTypeDesc4, 1));
}

// The pointer is cleared after the free has succeeded; on failure the record still refers to the
// holder. With no panel it returns ZK_OK, so it can be called again. The composed lines are given
// back beforehand by cmd_panel_release.
int32_t cmd_panel_free(EngineContentObject* object) {
  auto* r = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  if (!r) return ZK_ERR_GENERAL;
  if (!r->panel) return ZK_OK;
  if (int32_t rc = cmd_typed_free_text_block(object->context, r->panel); rc != ZK_OK) return rc;
  r->panel = nullptr;
  return ZK_OK;
}

int32_t cmd_panel_scroll_state(EngObj* object, int32_t* state) {
  const TextBlockHolder* p = panel_of(object);
  if (!p || !state) return ZK_ERR_GENERAL;
  *state = cmd_panel_scroll_mode(p->first_visible, p->last_visible, p->count);
  return ZK_OK;
}

int32_t cmd_panel_get_range(EngObj* object, int32_t* first, int32_t* visible, int32_t* total) {
  const TextBlockHolder* p = panel_of(object);
  if (!p || !first || !visible || !total) return ZK_ERR_GENERAL;
  cmd_panel_range_of(p->first_visible, p->last_visible, p->count, first, visible, total);
  return ZK_OK;
}

namespace {

ViewerRecord* viewer_of(EngObj* object) {
  auto* r = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  return r ? r->viewer : nullptr;
}

// A scroll handler's common road: where it draws from, then the draw.
int32_t scroll_by(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel, int32_t handler) {
  if (!ctx || !ctx->globals || !panel) return ZK_ERR_GENERAL;
  if (!cmd_typed_is(panel, 4)) return ZK_ERR_WRONG_TYPE;
  int32_t per_area = 0;
  // Page up is the one move that needs the line count of an area, since the lines above the view
  // have not been measured by the last draw. The other moves leave per_area at 0, unused.
  if (handler == 1 && panel->first_visible > 0) {
    // Lines of line 0's pitch that fit the area.
    SectionItem* item = zkcmd::current_item(viewer);
    if (!item || !panel->text || panel->text->count == 0 || !panel->text->items) return ZK_ERR_GENERAL;
    const auto* line = static_cast<const LineRecord*>(panel->text->items[0]);
    if (!line) return ZK_ERR_GENERAL;
    per_area = cmd_panel_lines_per_area(panel->area.values[11], line->spacing_before, line->spacing_after,
                                        item->insets[0], item->insets[1], lay_line_extent(ctx, line));
  }
  int32_t start = 0;
  // Being at the end already is not an error: the call succeeds and nothing is redrawn.
  if (!cmd_panel_scroll_start(handler, panel->first_visible, panel->last_visible, panel->count, per_area, &start))
    return ZK_OK;
  return cmd_panel_draw(ctx, viewer, panel, &panel->area, start);
}

}  // namespace

int32_t cmd_panel_page_down(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel) {
  return scroll_by(ctx, viewer, panel, 0);
}

int32_t cmd_panel_page_up(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel) {
  return scroll_by(ctx, viewer, panel, 1);
}

int32_t cmd_panel_line_down(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel) {
  return scroll_by(ctx, viewer, panel, 2);
}

int32_t cmd_panel_line_up(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel) {
  return scroll_by(ctx, viewer, panel, 3);
}

int32_t cmd_panel_redraw(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel) {
  if (!ctx || !ctx->globals || !panel) return ZK_ERR_GENERAL;
  if (!cmd_typed_is(panel, 4)) return ZK_ERR_WRONG_TYPE;
  // A panel not drawn yet starts at its first line.
  return cmd_panel_draw(ctx, viewer, panel, &panel->area, panel->first_visible > 0 ? panel->first_visible : 0);
}

int32_t cmd_panel_scroll(EngObj* object, int32_t handler) {
  using Handler = int32_t (*)(ZkEngineContext*, ViewerRecord*, TextBlockHolder*);
  // The order must match the handler numbers in cmd_panel_scroll_start, as the number is used
  // directly as the index; the range test below guards that index.
  static constexpr Handler kHandlers[] = {cmd_panel_page_down, cmd_panel_page_up, cmd_panel_line_down,
                                          cmd_panel_line_up};
  if (handler < 0 || handler > 3) return ZK_ERR_GENERAL;
  TextBlockHolder* p = panel_of(object);
  if (!p) return ZK_ERR_GENERAL;
  return kHandlers[handler](object->context, viewer_of(object), p);
}

int32_t cmd_panel_scroll_percent(EngObj* object, uint32_t percent) {
  if (percent > 100) return ZK_ERR_NULL_ARGUMENT;
  int32_t first = 0, visible = 0, total = 0;
  if (cmd_panel_get_range(object, &first, &visible, &total) != ZK_OK) return ZK_ERR_STEP_FAILED;
  int64_t line = static_cast<int64_t>(percent) * total / 100;
  if (line >= total) line = static_cast<int64_t>(total) - 1;
  // An empty panel draws from 0, not from -1.
  if (line < 0) line = 0;
  // Not null here: cmd_panel_get_range has just succeeded, and it makes the same lookup.
  TextBlockHolder* p = panel_of(object);
  if (cmd_panel_draw(object->context, viewer_of(object), p, &p->area, static_cast<int32_t>(line)) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  return ZK_OK;
}
