// A stand-in zoom state of a fixed-layout page: levels, current level,
// mode and the pans asked of it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace zktest {

struct ZoomFakes {
  uint8_t count = 3;
  uint8_t level = 0;
  uint32_t mode = 0;
  int32_t result = 0;  // what every zoom operation answers
  int32_t set_level_result = 0;
  std::vector<std::pair<int32_t, int16_t>> pans;
};
extern ZoomFakes zoom;

}  // namespace zktest
