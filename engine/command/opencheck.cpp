// Checks of what command 17 is handed, before anything is opened. The
// record comes from the host: every member is range-checked here.
#include <cstring>

#include "engine/command/zkcommand.h"

namespace {

uint16_t clamp_size(uint16_t size) { return size < 10 ? 10 : size > 255 ? 255 : size; }

uint16_t value_at(const uint8_t* table, uint32_t index) {
  uint16_t v;
  std::memcpy(&v, table + 2 * index, sizeof v);
  return v;
}

// The margin table: a pair count, then two rows of five (x, y) pairs. In
// each row the first pair is at least 10 and the count-th at most 255.
bool margins_fit(const uint8_t* table) {
  uint32_t count = value_at(table, 0);
  if (count > 5) return false;
  for (uint32_t row = 0; row < 2; ++row) {
    uint32_t base = 1 + row * 10;
    if (value_at(table, base) < 10 || value_at(table, base + 1) < 10) return false;
    if (count > 0) {
      uint32_t last = base + (count - 1) * 2;
      if (value_at(table, last) > 255 || value_at(table, last + 1) > 255) return false;
    }
  }
  return true;
}

}  // namespace

int32_t cmd_rect_check(const ReqRect* rect) {
  if (!rect) return ZK_ERR_NULL_ARGUMENT;
  auto in = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
  return in(rect->x, -0x4000, 0x4000) && in(rect->y, -0x4000, 0x4000) && in(rect->width, 1, 16384) &&
                 in(rect->height, 1, 16384)
             ? ZK_OK
             : ZK_ERR_NULL_ARGUMENT;
}

int32_t cmd_view_settings_check(ReqViewSettings* s) {
  if (!s || s->flags > 0xFFFFFFF) return ZK_ERR_NULL_ARGUMENT;
  if (s->flags & 0x1) s->first_size = clamp_size(s->first_size);
  if (s->flags & 0x4000000) s->second_size = clamp_size(s->second_size);
  if ((s->flags & 0x4) && s->first_spacing > 4) return ZK_ERR_NULL_ARGUMENT;
  if ((s->flags & 0x100) && s->second_spacing > 4) return ZK_ERR_NULL_ARGUMENT;
  if ((s->flags & 0x200) && s->alignment > 5) return ZK_ERR_NULL_ARGUMENT;
  // -1 is the record's default, which the apply reads as 100 %.
  if ((s->flags & 0x1000) && s->percentage != -1 && (s->percentage < 100 || s->percentage > 300))
    return ZK_ERR_NULL_ARGUMENT;
  if ((s->flags & 0x800000) && s->count != 0xFFFF && s->count > 50) return ZK_ERR_NULL_ARGUMENT;
  if (s->table42 && !margins_fit(s->table42)) return ZK_ERR_NULL_ARGUMENT;
  return ZK_OK;
}

int32_t cmd_open_params_check(EngineOpenParams* request) {
  if (cmd_open_name_check(request) != ZK_OK) return ZK_ERR_NULL_ARGUMENT;
  bool restricted = (request->option_flags & kOpenRestricted) != 0;
  if (request->rectangle ? cmd_rect_check(request->rectangle) != ZK_OK : !restricted) return ZK_ERR_NULL_ARGUMENT;
  if (request->view_settings && cmd_view_settings_check(request->view_settings) != ZK_OK)
    return ZK_ERR_NULL_ARGUMENT;
  if (request->host_data_switch != 1 && !restricted && !request->host_data) return ZK_ERR_NULL_ARGUMENT;
  return ZK_OK;
}
