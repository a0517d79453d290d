// Where the binding reads and writes a place in the engine's position
// record (request type 1): the flow id in the absolute-position member, the
// offset in the third value, the sub-positions in the two 16-bit values and
// the flow index in the entry index.
#pragma once

#include <cstdint>

#include "engine/command/zkcommand.h"
#include "renderer/binding/PositionKey.h"

namespace zkbinding {

inline PagePosition pagePositionOf(const ReqPositionEntry& record) {
  return PagePosition{uint32_t(record.position), uint32_t(record.third_value), record.first_short,
                      record.extra_value};
}

inline uint32_t flowIndexOf(const ReqPositionEntry& record) {
  return uint32_t(record.entry_index);
}

inline void setPagePosition(ReqPositionEntry& record, const PagePosition& position) {
  record.position = int32_t(position.flowId);
  record.third_value = int32_t(position.offset);
  record.first_short = position.first;
  record.extra_value = position.second;
}

}  // namespace zkbinding
