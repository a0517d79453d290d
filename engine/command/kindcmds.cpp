// Small commands of the open-content kinds: the drawing switches, the host
// value, the jump list's view flags and the zoom-mode entry.
#include "engine/command/zkcommand.h"

namespace {

ContentObjectRecord* record_of(EngObj* object) { return static_cast<ContentObjectRecord*>(object->record); }

}  // namespace

int32_t cmd_set_switch_4339(EngObj* object, uint8_t value) {
  uint8_t first = 0, second = 0;
  switch (value) {
    case 0: first = 1; break;
    case 1: first = second = 1; break;
    case 255: break;
    default: return ZK_ERR_STEP_FAILED;
  }
  ContentObjectRecord* record = record_of(object);
  record->switch_first = first;
  record->switch_second = second;
  // Without content there is no document to carry them yet: the open
  // copies the first one over.
  if (record->kind == 0) return ZK_OK;
  if (cmd_doc_set_switch_a(object->context, record->viewer, first) != ZK_OK ||
      cmd_doc_set_switch_b(object->context, record->viewer, second) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  return ZK_OK;
}

int32_t cmd_user_value_set_4309(EngObj* object, void* argument) {
  ContentObjectRecord* record = record_of(object);
  return cmd_doc_set_user_value(object->context, record->viewer, argument) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

int32_t cmd_view_flags_get_528(EngObj* object, void* out) {
  if (!out) return ZK_ERR_NULL_ARGUMENT;
  auto* bytes = static_cast<uint8_t*>(out);
  bytes[0] = bytes[1] = 0;
  uint8_t kind = record_of(object)->kind;
  if (kind != 1 && kind != 2) return ZK_ERR_REFUSED;
  uint32_t flags = 0;
  if (cmd_view_flags_read(object, &flags) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (kind == 2) {
    bytes[0] = static_cast<uint8_t>(flags & 0x0C);
    bytes[1] = (flags & 0x200) ? 2 : 0;
  } else {
    bytes[0] = static_cast<uint8_t>(flags & 0x70);
    bytes[1] = static_cast<uint8_t>((flags >> 8) & 0x70);
  }
  return ZK_OK;
}

int32_t cmd_zoom_mode_enter_547(EngObj* object) { return cmd_obj_zoom_mode_enter(object); }

int32_t cmd_doc_file_read_608(EngObj* object, void* argument) {
  auto* request = static_cast<ReqFileRead*>(argument);
  if (!request || !request->name || !request->buffer || request->size == 0 || request->size > UINT32_MAX)
    return ZK_ERR_NULL_ARGUMENT;
  auto length = static_cast<uint32_t>(request->size);
  uint32_t count = 0;
  if (cmd_doc_file_read(object->context, record_of(object)->viewer, request->name, 0, length, &count,
                        request->buffer) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  return count < length ? ZK_ERR_STEP_FAILED : ZK_OK;
}

// No content of this engine has anything to detach from its view: the code
// answers as an unlisted one does.
int32_t cmd_detach(EngObj*, void*, void*) { return ZK_ERR_REFUSED; }
