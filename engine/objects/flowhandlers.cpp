// The operation-table handlers of text flows: paging and edge flags, the
// page moves handed to the steps, units of positions, leaving and
// unloading, and the text of the displayed page as a 16-bit string.
#include "engine/objects/flowaccess.h"

using namespace zkflow;

namespace {

struct Shown {
  SectionItem* item;
  ZkFlowRecord* flow;
};

// The current item and its text flow; both null when the flow is not the
// item's text flow.
Shown shown_text(DocumentRecord* document, ZkContentHeader* flow) {
  SectionItem* item = item_of(document);
  ZkFlowRecord* text = as_text(flow);
  if (!item || !text) return {nullptr, nullptr};
  return {item, text};
}

// Links to neighbouring flows: 0 none, 1 both, 2 backward only, 3 forward
// only; larger values link both ways.
bool links_backward(const ZkFlowRecord* f) {
  const uint8_t mode = f->step_flags & 0x0F;
  return mode != 0 && mode != 3;
}
bool links_forward(const ZkFlowRecord* f) {
  const uint8_t mode = f->step_flags & 0x0F;
  return mode != 0 && mode != 2;
}

bool has(const BlockRecord* b, uint16_t mark) { return b && (b->flags & mark); }

// A view page of one stand-alone picture outside any frame with areas. Its
// on-page mark is the highlight bit, which an object run does not show, so
// the page is drawn exactly as the page around it.
bool on_picture_page(DocumentRecord* document) {
  SectionItem* item = item_of(document);
  if (!item || item->view.runs.count == 0 || item->view.area) return false;
  const auto* frame = static_cast<const RunFrame*>(item->view.frame);
  return zkview::is_standalone_picture(item->view.start) && !zkview::has_areas(frame);
}

// The page keys' view page step. A step that only reaches a picture's view
// page would change nothing on the screen, so the key steps on past the
// page's pictures; when no other view page follows, done stays 0 and the
// command turns the page.
template <typename Step>
int page_key_step(ZkEngineContext* ctx, DocumentRecord* document, int32_t* done, Step step) {
  // Each step moves strictly on in the displayed range; the bound only
  // guards against a range that does not end.
  for (int guard = 0; guard < 4096; ++guard) {
    *done = 0;
    if (step(ctx, document, 1, done) < 0) return ZK_ERR_GENERAL;
    if (!*done || !on_picture_page(document)) return ZK_OK;
  }
  *done = 0;
  return ZK_OK;
}

}  // namespace

int obj_text_pre_forward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t mask,
                         int32_t* done) {
  if (!flow || !document || !done) return ZK_ERR_GENERAL;
  *done = 0;
  if (!(mask & 0x1F0F78)) return ZK_OK;
  return page_key_step(ctx, document, done, lay_page_next);
}

int obj_text_pre_backward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t mask,
                          int32_t* done) {
  if (!flow || !document || !done) return ZK_ERR_GENERAL;
  *done = 0;
  if (!(mask & 0x1F0F78)) return ZK_OK;
  return page_key_step(ctx, document, done, lay_page_prev);
}

int obj_text_paging_flags(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint16_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = 0;
  auto [item, f] = shown_text(document, flow);
  if (!item) return ZK_ERR_GENERAL;
  const bool plain = document->content_kind == 2;
  uint16_t flags = 0;
  if (!plain) {
    const BlockRecord* end_block = shown_block(item, f, false);
    switch (f->flow_kind) {
      case 785:
        if (!first_entry(item, f) && links_backward(f)) flags |= 0x10;
        if (!last_entry(item, f) && links_forward(f)) flags |= 0x20;
        break;
      case 786:
      case 792:
        if (has(end_block, 0x80)) flags |= 0x10;
        if (has(end_block, 0x40)) flags |= 0x20;
        break;
      default:
        return ZK_ERR_GENERAL;
    }
  }
  const bool display_all = document->display_mode == 2;
  // The section's own first and last lines bound the paging as the page
  // marks do: plain-text books carry no page marks.
  bool back = item->clip_start != 0 || !shown_lines_have(item, f, kPageBegins | kSectionFirst);
  if (!back && !plain) {
    if (has(shown_block(item, f, true), kBlockBackward) || display_all)
      back = !shown_lines_have(item, f, kSectionFirst) || !first_entry(item, f);
  }
  if (back) flags |= 0x01 | 0x04;
  bool forward = !shown_lines_have(item, f, kPageEnds | kSectionLast) || !end_at_line_end(ctx, item, f);
  if (!forward && !plain) {
    if (has(shown_block(item, f, false), kBlockForward) || display_all)
      forward = !shown_lines_have(item, f, kSectionLast) || !last_entry(item, f);
  }
  if (forward) flags |= 0x02 | 0x08;
  *out = flags;
  return ZK_OK;
}

int obj_text_edge_flags(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, int16_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = 0;
  auto [item, f] = shown_text(document, flow);
  if (!item) return ZK_ERR_GENERAL;
  const bool at_start = item->clip_start == 0;
  const bool at_end = end_at_line_end(ctx, item, f);
  int16_t flags = 0;
  if (at_start && shown_lines_have(item, f, kSectionFirst)) flags |= first_entry(item, f) ? 0x05 : 0x04;
  if (at_end && shown_lines_have(item, f, kSectionLast)) flags |= last_entry(item, f) ? 0x0A : 0x08;
  if (at_start && shown_lines_have(item, f, kPageBegins)) flags |= 0x10;
  if (at_end && shown_lines_have(item, f, kPageEnds)) flags |= 0x20;
  *out = flags;
  return ZK_OK;
}

int obj_text_step_forward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction,
                          const int32_t*) {
  if (!flow || !item_of(document)) return ZK_ERR_GENERAL;
  const int rc = obj_step_next_line(ctx, document, direction);
  return rc < 0 ? rc : bound_composition(ctx, document, flow);
}

int obj_text_step_backward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction,
                           const int32_t*) {
  if (!flow || !item_of(document)) return ZK_ERR_GENERAL;
  const int rc = obj_step_prev_line(ctx, document, direction);
  return rc < 0 ? rc : bound_composition(ctx, document, flow);
}

namespace {

// A flow laid out in region boxes pages by whole cycles of boxes: a page
// holds whole lines, so the next one begins behind the last line shown and
// the previous one ends in front of the first (a line step would land
// inside the same cycle and show it again). At the section's ends the page
// steps cross into the neighbouring flow as for any flow.
int placed_page_next(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* f, uint32_t direction) {
  SectionItem* item = item_of(document);
  if (shown_lines_have(item, f, kSectionLast)) return obj_step_next_page(ctx, document, direction);
  const int64_t next = int64_t{item->last_line} + 1;
  if (!ensure_line(ctx, f, next)) return ZK_ERR_GENERAL;
  item->paging_mode = 1;
  return render_fresh(ctx, document, item, int32_t(next), 0);
}

int placed_page_prev(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* f, uint32_t direction) {
  SectionItem* item = item_of(document);
  if (shown_lines_have(item, f, kSectionFirst)) return obj_step_prev_page(ctx, document, direction);
  const int64_t before = int64_t{item->first_line} - 1;
  if (!ensure_line(ctx, f, before)) return ZK_ERR_GENERAL;
  item->paging_mode = 2;
  return obj_render_page_to(ctx, nullptr, item, int32_t(before), -1, item->area[2], page_extent(item), nullptr,
                            document->writing_mode) == ZK_OK
             ? ZK_OK
             : ZK_ERR_GENERAL;
}

}  // namespace

int obj_text_page_next(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction) {
  ZkFlowRecord* f = as_text(flow);
  if (!f || !item_of(document)) return ZK_ERR_GENERAL;
  const int rc = f->object_place ? placed_page_next(ctx, document, f, direction)
                                 : obj_step_next_page(ctx, document, direction);
  return rc < 0 ? rc : bound_composition(ctx, document, flow);
}

int obj_text_page_prev(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction) {
  ZkFlowRecord* f = as_text(flow);
  if (!f || !item_of(document)) return ZK_ERR_GENERAL;
  const int rc = f->object_place ? placed_page_prev(ctx, document, f, direction)
                                 : obj_step_prev_page(ctx, document, direction);
  return rc < 0 ? rc : bound_composition(ctx, document, flow);
}

int obj_flow_enter_end(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint32_t direction) {
  if (!ctx || !flow || !document) return ZK_ERR_ARGUMENT;
  return obj_flow_show_end(ctx, document, direction, flow);
}

int obj_text_leave(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document) {
  if (!flow || !document) return ZK_ERR_GENERAL;
  // What plays on the flow that is left stops with it (the document's
  // media objects); the first failure is the answer, but every object is
  // let go.
  int rc = eng_current_document(ctx) == document ? doc_media_stop_all(ctx) : ZK_OK;
  if (document->host_objects) {
    const int released = lay_objects_release_all(ctx, document->host_objects);
    if (rc == ZK_OK) rc = released;
  }
  return rc;
}

int obj_text_direction_code(ZkEngineContext*, ZkContentHeader* flow, DocumentRecord* document, int16_t* out) {
  ZkFlowRecord* f = as_text(flow);
  if (!f || !document || !document->style || !out) return ZK_ERR_GENERAL;
  DocumentStyle* s = document->style;
  const uint32_t flow_flags = f->text_defaults.flags;
  // Until the flow's defaults are applied, its own writing mode holds.
  if (!(flow_flags & 0x80) && (f->own_style.present & 0x10)) s->progression = (f->own_style.flags & 0x200) ? 16 : 1;
  int16_t code = s->direction;
  // Whether the text runs vertically: the flow's own direction first, then
  // the book's, then the host's; else the code stays as it is.
  int vertical = -1;
  if (flow_flags & 0x04) vertical = (flow_flags & 0x08) ? 1 : 0;
  else if (s->book_fixed & 0x04) vertical = (s->book_direction & 1) ? 0 : 1;
  else if (s->host_set & 0x04) vertical = (s->host_direction & 1) ? 0 : 1;
  if (vertical == 1) code = int16_t(code & ~1);
  else if (vertical == 0) code = int16_t(code | 1);
  *out = code;
  return ZK_OK;
}

int obj_text_apply_direction(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document) {
  int16_t code = 0;
  SectionItem* item = item_of(document);
  if (!item || obj_text_direction_code(ctx, flow, document, &code) != ZK_OK) return ZK_ERR_GENERAL;
  const bool changed = document->style->direction != code;
  document->style->direction = code;
  // The margins follow the page as the text turns.
  return changed ? doc_item_margins_update(ctx, item) : ZK_OK;
}

int obj_text_resource_reset(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  ZkFlowRecord* f = as_text(flow);
  if (!f || !item || !lines_of(f)) return ZK_ERR_GENERAL;
  // The lines about to be shown keep their resources in use.
  const int32_t range[2] = {request ? request->first_line : item->first_line,
                            request ? request->last_line : item->last_line};
  return lay_lines_mark_resources(ctx, nullptr, item, range);
}

int obj_text_unload(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item) {
  ZkFlowRecord* f = as_text(flow);
  if (!f || !item) return ZK_ERR_GENERAL;
  // The shown flow's composition goes, and with it what its blocks know of
  // its lines (they go back to not composed). Another flow keeps its
  // composition; only blocks that no lines back are set back.
  if (item->flow != flow) {
    if (f->comp_state || !f->header.body) return ZK_OK;
    return eng_flow_blocks_reinit(ctx, f) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  }
  if (f->comp_state) {
    if (lay_compstate_free(ctx, f->comp_state) != ZK_OK) return ZK_ERR_GENERAL;
    f->comp_state = nullptr;
  }
  // The boxes were cut for the page the flow is unloaded from (the view may
  // have turned or been resized): the next composition cuts them anew.
  if (f->object_place) {
    DocumentRecord* d = item->document ? item->document : eng_current_document(ctx);
    if (lay_objplace_release(ctx, d, static_cast<ObjectPlacement*>(f->object_place)) != ZK_OK) return ZK_ERR_GENERAL;
    f->object_place = nullptr;
  }
  return ZK_OK;
}

int obj_text_unit_position(ZkEngineContext*, ZkContentHeader* flow, DocumentRecord* document, uint16_t index,
                           int32_t* out) {
  ZkFlowRecord* f = as_text(flow);
  if (!f || !document || !out) return ZK_ERR_GENERAL;
  const BlockRecord* b = index < f->block_count ? block_at(f, uint32_t(index) + 1) : nullptr;
  *out = b ? b->start : -1;
  return ZK_OK;
}

int obj_text_unit_of_position(ZkEngineContext* ctx, ZkContentHeader* flow, int32_t position, int32_t* out) {
  ZkFlowRecord* f = as_text(flow);
  if (!ctx || !f || !out || !ctx->globals || !ctx->globals->viewer) return ZK_ERR_GENERAL;
  DocumentRecord* document = ctx->globals->viewer->document;
  if (!document) return ZK_ERR_GENERAL;
  if (document->content_kind == 2) return *out = 0, ZK_OK;
  if (document->content_kind != 1) return ZK_ERR_GENERAL;
  const uint32_t unit = block_of_position(f, position);
  *out = unit ? int32_t(unit) : 1;
  return ZK_OK;
}

// ---------------------------------------------------------------- text of the page

namespace {

constexpr uint16_t kBoxMark[] = {0x25A1};
constexpr uint16_t kFigureMark[] = {0x0028, 0x56F3, 0x0029};

// The string being filled: room counts bytes and keeps two for the
// terminator, so a full buffer is still a terminated string.
struct Text16 {
  uint16_t* out;
  uint32_t units = 0;
  uint32_t room_units;

  bool fits(uint32_t n) const { return units + n <= room_units; }
  bool put(const uint16_t* s, uint32_t n) {
    if (!fits(n)) return false;
    for (uint32_t i = 0; i < n; ++i) out[units++] = s[i];
    out[units] = 0;
    return true;
  }
};

}  // namespace

int obj_utf16_append_char(uint16_t* out, uint32_t* io_units, uint32_t room_units, uint32_t code) {
  if (!out || !io_units || code > 0x10FFFF) return ZK_ERR_GENERAL;
  uint16_t units[2];
  uint32_t n = 1;
  if (code < 0x10000) {
    units[0] = uint16_t(code);
  } else {
    units[0] = uint16_t((((code + 0xF0000) >> 10) & 0x3FF) | 0xD800);
    units[1] = uint16_t((code & 0x3FF) | 0xDC00);
    n = 2;
  }
  Text16 t{out, *io_units, room_units};
  if (!t.put(units, n)) return ZK_ERR_NOT_FOUND;
  *io_units = t.units;
  return ZK_OK;
}

namespace {

bool put_char(Text16& t, int32_t code) {
  return code >= 0 && obj_utf16_append_char(t.out, &t.units, t.room_units, uint32_t(code)) == ZK_OK;
}

// The glyphs of a text run, a surrogate pair kept together.
bool put_glyphs(Text16& t, const TextRunNode* run) {
  for (int32_t i = 0; run->glyphs && i < run->glyph_count; ++i) {
    uint16_t pair[2] = {uint16_t(run->glyphs[i].code), 0};
    uint32_t n = 1;
    if (pair[0] >= 0xD800 && pair[0] < 0xDC00 && i + 1 < run->glyph_count) {
      pair[1] = uint16_t(run->glyphs[i + 1].code);
      if (pair[1] >= 0xDC00 && pair[1] < 0xE000) n = 2, ++i;
    }
    if (!t.put(pair, n)) return false;
  }
  return true;
}

}  // namespace

int obj_text_extract_group(const GroupNode* group, uint16_t* out, uint32_t* io_units, uint32_t room_units) {
  if (!group || !out || !io_units) return ZK_ERR_GENERAL;
  Text16 t{out, *io_units, room_units};
  for (uint32_t i = 0; i < group->children.count; ++i) {
    const ContentNode* child = zkview::list_at(group->children, i);
    if (!child) continue;
    bool ok = true;
    if (child->kind == NODE_CHAR) ok = put_char(t, reinterpret_cast<const CharNode*>(child)->code);
    else if (child->kind == NODE_IMAGE || child->kind == NODE_IMAGE_STATE) ok = t.put(kBoxMark, 1);
    if (!ok) {
      *io_units = t.units;
      return ZK_ERR_NOT_FOUND;
    }
  }
  *io_units = t.units;
  return ZK_OK;
}

int obj_text_extract(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint16_t capacity,
                     uint16_t* out) {
  if (!ctx || !out) return ZK_ERR_GENERAL;
  if (capacity < 2) return ZK_OK;  // no room even for the terminator
  out[0] = 0;
  SectionItem* item = item_of(document);
  if (!item || !flow) return ZK_ERR_GENERAL;
  ZkFlowRecord* f = as_text(flow);
  const ZkPtrArray* lines = lines_of(f);
  if (!lines || !line_of(f, item->first_line) || !line_of(f, item->last_line)) return ZK_OK;
  Text16 t{out, 0, uint32_t(capacity / 2 - 1)};
  for (int64_t n = item->first_line; n <= item->last_line; ++n) {
    const LineRecord* line = line_numbered(lines, n);
    for (uint32_t i = 0; line && i < line->runs.items.count; ++i) {
      const ContentNode* run = zkview::run_at(line, i);
      if (!run) continue;
      bool ok = true;
      switch (run->kind) {
        case NODE_CHAR: ok = put_char(t, reinterpret_cast<const CharNode*>(run)->code); break;
        case NODE_TEXT_RUN: ok = put_glyphs(t, reinterpret_cast<const TextRunNode*>(run)); break;
        case NODE_OBJECT:
        case NODE_MEDIA: ok = t.put(kFigureMark, 3); break;
        case NODE_IMAGE:
        case NODE_IMAGE_STATE: ok = t.put(kBoxMark, 1); break;
        case NODE_GROUP:
        case NODE_RUBY:
          ok = obj_text_extract_group(reinterpret_cast<const GroupNode*>(run), t.out, &t.units, t.room_units) == ZK_OK;
          break;
        default: break;
      }
      if (!ok) return ZK_OK;
    }
  }
  return ZK_OK;
}
