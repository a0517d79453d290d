// Commands 4354 and 4355: the item's style and one page's properties,
// read from the engine's records and mapped to the codes the host knows.
#include <initializer_list>

#include "engine/command/viewcheck.h"

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// Memory exhaustion is reported twice, with different codes: the cause goes into last_error and
// the command itself returns ZK_ERR_POOL_FAILED.
int32_t exhausted(ZkEngineContext* ctx) {
  ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_POOL_FAILED;
}

// A fill's failure as the command reports it.
int32_t failed(ZkEngineContext* ctx, int32_t rc) {
  return rc == ZK_ERR_NO_MEMORY ? exhausted(ctx) : ZK_ERR_STEP_FAILED;
}

// Values outside the range become 0, which no caller's range includes, so 0 reads as no known
// code. With 1 to 4, a 3 stays 3 and a 5 becomes 0.
uint16_t kept(uint16_t value, uint16_t low, uint16_t high) { return value >= low && value <= high ? value : 0; }

void copy_colour(ReqColour* to, const uint8_t* from) { *to = ReqColour{from[0], from[1], from[2]}; }

ViewerRecord* view_of(EngObj* object) {
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  return record ? record->viewer : nullptr;
}

// The earlier call's blocks of a page-property record.
void clear_blocks(EngObj* object, ReqPageProperties* r) {
  // Each pointer must be null or a block from an earlier call, so the host has to zero a new
  // record before its first use. Nulling them keeps a later failure from leaving freed blocks
  // behind.
  for (void** block : {reinterpret_cast<void**>(&r->link), reinterpret_cast<void**>(&r->flow_style),
                       reinterpret_cast<void**>(&r->frame_range)}) {
    if (*block) cmd_record_free_by_type(object, *block);
    *block = nullptr;
  }
}

int32_t link_code(int32_t type) {
  switch (type) {
    case 4: return 36;
    case 2: return 34;
    case 1: return 33;
    default: return 0;
  }
}

int32_t map_page(EngObj* object, const PagePropertyRecord& from, ReqPageProperties* to) {
  ZkEngineContext* ctx = object->context;
  // A class outside these four leaves to->page_class as the host passed it; it is not reset.
  if (from.page_class == 1 || from.page_class == 2 || from.page_class == 4 || from.page_class == 32)
    to->page_class = from.page_class;
  if (from.link_type != 0) {
    auto* link = static_cast<ReqLinkBlock*>(cmd_record_new_by_type(object, REQ_LINK_BLOCK));
    if (!link) return exhausted(ctx);
    // Attached before the name is copied. If the copy fails the record still owns the block, and
    // clear_blocks releases it on the next call.
    to->link = link;
    if (from.link_text && !(link->name = cmd_text16_copy(ctx, from.link_text))) return exhausted(ctx);
    link->size = static_cast<uint32_t>(from.file_size);
    link->kind = static_cast<uint32_t>(link_code(from.link_type));
    to->link_option = from.link_option == 1 ? 1 : 0;
    to->reserved_switch = from.reserved_switch == 1 ? 1 : 0;
  }
  // Style and frame range exclude each other here: the range is looked at only when the page has
  // no flow style.
  if (const FlowStyleRecord* s = from.flow_style) {
    auto* style = static_cast<ReqFlowStyle*>(cmd_record_new_by_type(object, REQ_FLOW_STYLE));
    if (!style) return exhausted(ctx);
    to->flow_style = style;
    style->direction_mode = kept(s->direction_mode, 1, 4);
    if (s->face_name && !(style->face_name = cmd_text16_copy(ctx, s->face_name))) {
      // A style whose name could not be copied is taken back out of the record, unlike the link
      // block above.
      cmd_record_free_by_type(object, style);
      to->flow_style = nullptr;
      return exhausted(ctx);
    }
    style->first_colour_present = s->first_colour_present == 1 ? 1 : 0;
    // Colours are copied only when present; otherwise the new block's own values stay. The two
    // switches below count any nonzero value as set, whereas the presence flags need exactly 1.
    if (style->first_colour_present) copy_colour(&style->first_colour, s->first_colour);
    style->pair_mode = kept(s->pair_mode, 1, 4);
    style->second_colour_present = s->second_colour_present == 1 ? 1 : 0;
    if (style->second_colour_present) copy_colour(&style->second_colour, s->second_colour);
    style->first_switch = s->first_switch != 0 ? 1 : 0;
    style->second_switch = s->second_switch != 0 ? 1 : 0;
  } else if (const FrameRangeRecord* f = from.frame_range) {
    auto* range = static_cast<ReqFrameRange*>(cmd_record_new_by_type(object, REQ_FRAME_RANGE));
    if (!range) return exhausted(ctx);
    to->frame_range = range;
    range->values[0] = f->first_frame;
    range->values[1] = f->last_frame;
    range->values[2] = f->reserved[0];
    range->values[3] = f->reserved[1];
  }
  return ZK_OK;
}

}  // namespace

int32_t cmd_item_props_4354(EngObj* object, void* argument) {
  auto* out = static_cast<ReqItemStyle*>(argument);
  if (!object || !out) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object->context;
  // face_name must be null or a block of this pool. It is released before the view is checked, so
  // the old name is gone even when the command then fails.
  if (out->face_name) eng_pool_free(pool_of(ctx), out->face_name);
  out->face_name = nullptr;
  ViewerRecord* view = view_of(object);
  if (!zkcmd::current_view(ctx)) return ZK_ERR_STEP_FAILED;
  ItemStyleRecord* r = cmd_item_style_new(ctx);
  if (!r) return exhausted(ctx);
  int32_t rc = cmd_item_style_fill(ctx, view, r);
  if (rc == ZK_OK) {
    // These fields are written before the name copy is tried. When that copy runs out of memory
    // the host's record is partly updated and the fields after it keep their old values.
    out->page_count = r->page_count;
    out->direction_mode = kept(r->direction_mode, 1, 4);
    out->mode_value = kept(r->mode_value, 1, 4);
    out->level_a = kept(r->level_a, 1, 5);
    out->level_b = kept(r->level_b, 1, 5);
    out->spacing_code = kept(r->spacing_code, 2, 4);
    if (r->face_name && !(out->face_name = cmd_text16_copy(ctx, r->face_name))) rc = ZK_ERR_NO_MEMORY;
  }
  if (rc == ZK_OK) {
    out->size_code = static_cast<int16_t>(r->size_code);
    out->switch_code = static_cast<int16_t>(r->switch_code == 3 || r->switch_code == 1 ? r->switch_code : 0);
    out->pair_mode = kept(r->pair_mode, 1, 4);
    out->first_colour_present = r->first_colour_present == 1 ? 1 : 0;
    // Copied whether or not the colour is present, so the host must go by the flag beside it.
    copy_colour(&out->first_colour, r->first_colour);
    out->second_colour_present = r->second_colour_present == 1 ? 1 : 0;
    copy_colour(&out->second_colour, r->second_colour);
    uint16_t override_code = 0;
    rc = cmd_item_direction_override(ctx, view, &override_code);
    out->direction_override = override_code;
  }
  // The fill record owns its own face name, which is why the host was given a copy: this call
  // releases the original.
  cmd_item_style_free(ctx, r);
  return rc == ZK_OK ? ZK_OK : failed(ctx, rc);
}

int32_t cmd_layout_props_4355(EngObj* object, uint32_t value, void* out) {
  auto* to = static_cast<ReqPageProperties*>(out);
  if (!object || !to) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object->context;
  // Comes before the checks that can fail, so each failure past this point starts from a record
  // without old blocks.
  clear_blocks(object, to);
  if (!zkcmd::current_view(ctx)) return ZK_ERR_STEP_FAILED;
  PagePropertyRecord* r = cmd_page_props_new(ctx);
  if (!r) return exhausted(ctx);
  int32_t rc = cmd_page_props_fill(ctx, view_of(object), static_cast<int32_t>(value), r);
  // Only the fill's code goes through failed(). map_page already returns command codes, and
  // passing its ZK_ERR_POOL_FAILED through would turn it into ZK_ERR_STEP_FAILED.
  rc = rc == ZK_OK ? map_page(object, *r, to) : failed(ctx, rc);
  cmd_page_props_free(ctx, r);
  return rc;
}
