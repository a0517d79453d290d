// Commands that report and set the state of a content object as a whole:
// kind and status (3), turn flags (100), page value (115), the option
// and switch bytes (195 to 198), the paging word (275, 276), the item's
// resources (4176), and starting and stopping the view (20 to 22).
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"

namespace {

// These commands answer from the content object's record or from its viewer, writing results
// through untyped pointers whose width depends on the command. Most failures of the view calls are
// folded into ZK_ERR_STEP_FAILED. cmd_kind_flags_get picks the turn-flag reader by the record's
// kind, and cmd_query_state builds its answer on cmd_obj_state_flags. Apart from a few null checks
// on the result pointers, the callers must pass an object that has a record.
ContentObjectRecord* record_of(EngObj* object) {
  return static_cast<ContentObjectRecord*>(object->record);
}

}  // namespace

uint16_t cmd_view_flow_class(ZkEngineContext* ctx, ViewerRecord* viewer) {
  DocumentRecord* d = viewer ? viewer->document : nullptr;
  // 0xFFFF is also what cmd_object_kind_of returns for no kind, so callers have one failure value
  // to test.
  if (!d) return 0xFFFF;
  if (d->page_object) return cmd_object_kind_of(ctx, static_cast<PageObject*>(d->page_object));
  // The class is the current item's; a page object only carries the document.
  PageObject page{};
  page.document = d;
  return cmd_object_kind_of(ctx, &page);
}

int32_t cmd_get_kind_status(EngObj* object, void* argument, void* out) {
  if (!argument) return ZK_ERR_NULL_ARGUMENT;
  ContentObjectRecord* record = record_of(object);
  *static_cast<uint16_t*>(argument) = record->kind;
  // The kind has already been stored here, so callers that get no status still receive it, and so
  // does one whose status read fails below.
  if (object->creation_type == 1 || object->creation_type == 3 || !out || record->kind == 15) return ZK_OK;
  auto* status = static_cast<uint32_t*>(out);
  *status = 0;
  if (record->kind == 0) return ZK_OK;
  // Class 2 would add no bit and is not an error; only 0xFFFF fails the command.
  switch (cmd_view_flow_class(object->context, record->viewer)) {
    case 0:
      *status |= 0x1;
      break;
    case 1:
      *status |= 0x2;
      break;
    case 3:
      *status |= 0x4;
      break;
    case 4:
      *status |= 0x20;
      break;
    case 0xFFFF:
      return ZK_ERR_STEP_FAILED;
    default:
      break;
  }
  int32_t mask = 0;
  // A failing mask read is ignored and just leaves these bits clear. A mask of 0x12 adds 0x8 and
  // 0x40.
  if (cmd_item_text_class_mask(object->context, record->viewer, &mask) == ZK_OK) {
    if (mask & 0x2) *status |= 0x8;
    if (mask & 0x4) *status |= 0x10;
    if (mask & 0x10) *status |= 0x40;
  }
  return ZK_OK;
}

int32_t cmd_page_turn_flags(EngObj* object, int32_t* first, int32_t* second) {
  *first = *second = 0;
  // Bits 0, 2 and 4 of the word feed the first flag and bits 1, 3 and 5 the second: 0x4 gives 1
  // and 0, 0x6 gives 1 and 1.
  uint16_t step = 0;
  if (cmd_view_step_flags(object->context, record_of(object)->viewer, &step) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  *first = (step & 0x15) ? 1 : 0;
  *second = (step & 0x2A) ? 1 : 0;
  return ZK_OK;
}

int32_t cmd_kind_flags_get(EngObj* object, void* argument, void* out) {
  if (!argument || !out) return ZK_ERR_NULL_ARGUMENT;
  auto* first = static_cast<int32_t*>(argument);
  auto* second = static_cast<int32_t*>(out);
  // Each kind has its own reader; a kind not listed is refused with both outs untouched.
  switch (record_of(object)->kind) {
    case 1:
    case 2:
    case 13:
      return cmd_page_turn_flags(object, first, second);
    case 3:
      return cmd_jump_list_turn_flags(object, first, second);
    case 4:
      return cmd_panel_turn_flags(object, first, second);
    case 6:
      return cmd_obj_turn_flags_6(object, first, second);
    case 7:
      return cmd_turn_flags_7(object, first, second);
    case 11:
      return cmd_search_turn_flags_11(object, first, second);
    default:
      return ZK_ERR_REFUSED;
  }
}

int32_t cmd_obj_page_count_get(EngObj* object, int16_t* out) {
  if (!out) return ZK_ERR_NULL_ARGUMENT;
  int16_t percent = 0;
  // The value goes through a local, so the caller's variable is unchanged when the read fails.
  if (cmd_view_position_percent(object->context, record_of(object)->viewer, &percent) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  *out = percent;
  return ZK_OK;
}

int32_t cmd_page_value_get(EngObj* object, void* argument, uint32_t) {
  // Both selectors read the same 16-bit value into the record's first member.
  return cmd_obj_page_count_get(object, static_cast<int16_t*>(argument));
}

int32_t cmd_option_byte_get(EngObj* object, void* argument) {
  if (!argument) return ZK_ERR_NULL_ARGUMENT;
  *static_cast<uint8_t*>(argument) = record_of(object)->option_byte;
  return ZK_OK;
}

int32_t cmd_get_none_196(EngObj*, uint8_t) {
  return ZK_OK;
}

int32_t cmd_switch_get_197(EngObj* object, void* argument) {
  if (!argument) return ZK_ERR_NULL_ARGUMENT;
  *static_cast<int32_t*>(argument) = record_of(object)->switch_byte == 1 ? 1 : 0;
  return ZK_OK;
}

int32_t cmd_switch_set_198(EngObj* object, uint32_t value) {
  record_of(object)->switch_byte = value == 1 ? 1 : 0;
  return ZK_ERR_KIND_NOT_SERVED;  // stored, yet reported as not served
}

int32_t cmd_follow_switch_set(EngObj* object, uint32_t value) {
  ContentObjectRecord* record = record_of(object);
  // Other values leave the paging word as it was, yet the selection reset below still runs for
  // kinds 6 to 10.
  if (value == 0 || value == 1) record->paging_word = static_cast<int32_t>(value);
  // The selection kinds start their selection over under the new switch.
  if (record->kind >= 6 && record->kind <= 10 && record->selection &&
      cmd_selection_state_reset(object->context, record->selection) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  return ZK_OK;
}

int32_t cmd_follow_switch_get(EngObj* object, void* argument) {
  if (!argument) return ZK_ERR_NULL_ARGUMENT;
  int32_t word = record_of(object)->paging_word;
  // A stored word other than 0 or 1 is reported as a failure and not passed on.
  if (word != 0 && word != 1) return ZK_ERR_STEP_FAILED;
  *static_cast<int32_t*>(argument) = word;
  return ZK_OK;
}

int32_t cmd_release_item_resources_4176(EngObj* object) {
  return cmd_item_release_resources(object->context, record_of(object)->viewer) == ZK_OK ? ZK_OK
                                                                                         : ZK_ERR_STEP_FAILED;
}

uint32_t cmd_action_class_remap(uint32_t mask) {
  // Bits 0 and 1 move up by two and bits 3 to 11 by one, so 0x9 becomes 0x4 | 0x10 = 0x14. Bits 2
  // and 12 are dropped.
  uint32_t out = (mask & 0x1) << 2 | (mask & 0x2) << 2 | (mask & 0xFF8) << 1;
  out |= mask & (0xE000 | 0x100000);
  if (mask & 0x10000) out |= 0x40000;
  // Bits 16 to 19 are reordered one by one, each test reading the input mask and not the partly
  // built result: 0x30000 becomes 0x40002.
  if (mask & 0x20000) out |= 0x2;
  if (mask & 0x40000) out |= 0x80000;
  if (mask & 0x80000) out |= 0x20000;
  return out;
}

int32_t cmd_obj_link_class_get(EngObj* object, void* argument) {
  if (!argument) return ZK_ERR_NULL_ARGUMENT;
  uint32_t mask = 0;
  if (cmd_link_classify_page(object->context, record_of(object)->viewer, &mask) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  *static_cast<uint32_t*>(argument) = cmd_action_class_remap(mask);
  return ZK_OK;
}

int32_t cmd_obj_state_flags(EngObj* object, int32_t* busy, uint32_t* flags) {
  *busy = 0;
  uint32_t word = 0;
  // Without a viewer the object is simply not busy and the flags are 0.
  if (ViewerRecord* view = record_of(object)->viewer) {
    uint16_t state = 0;
    int32_t playing = 0, second = 0;
    if (cmd_view_item_state(object->context, view, &state) != ZK_OK ||
        cmd_view_playback_state(object->context, view, &playing, &second) != ZK_OK)
      return ZK_ERR_STEP_FAILED;
    // The low four state bits land in bits 3 to 6 and playback in bit 1: state 5 while playing is
    // 1 and second is 0 gives 0x28 | 0x2 = 0x2A.
    word = static_cast<uint32_t>(state & 0xF) << 3;
    if ((playing == 1 || playing == 2) && second == 0) word |= 0x2;
    *busy = word ? 1 : 0;
  }
  if (flags) *flags = word;
  return ZK_OK;
}

int32_t cmd_query_state(EngObj* object, void* argument, void* out) {
  // Each set bit of the constant admits the kind of that number: 0 to 7, 9, 11 and 13. The refusal
  // comes before the null check.
  if (!((0x2AFFu >> record_of(object)->kind) & 1u)) return ZK_ERR_REFUSED;
  if (!argument) return ZK_ERR_NULL_ARGUMENT;
  int32_t busy = 0;
  int32_t r = cmd_obj_state_flags(object, &busy, static_cast<uint32_t*>(out));
  if (r != ZK_OK) return r;
  *static_cast<int32_t*>(argument) = busy == 1 ? 1 : 0;
  return ZK_OK;
}

int32_t cmd_activate(EngObj* object) { return cmd_obj_activate_view(object); }

int32_t cmd_deactivate(EngObj* object) { return cmd_obj_deactivate_view(object); }

int32_t cmd_is_active(EngObj* object, void* argument) {
  auto* out = static_cast<int32_t*>(argument);
  if (!out) return ZK_ERR_NULL_ARGUMENT;
  int32_t active = 0;
  // The local starts at 0, so a failing query still writes 0 to the caller.
  const int32_t r = cmd_obj_is_active(object, &active);
  *out = active == 1 ? 1 : 0;
  return r;
}
