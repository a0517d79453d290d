// Scripted answers of the services the node hit classifier calls.
#pragma once

#include <cstdint>

namespace zktest {

struct HitClassFakes {
  int32_t group_counts = 1;
  int32_t group_result = 0;
  int32_t group_abort = 0;
  int16_t origin = 0;
  int32_t selectable_3 = 0;     // out of the flags-3 class test
  int32_t selectable_b0b = 0;   // out of the flags-0xb0b class test
  int32_t selectable_result = 0;
  int32_t link_mask = 0;
  int32_t link_result = 0;
  int32_t same_marker = 0;      // both marker tests' out
  bool real_markers = false;    // the marker tests are the real ones (command tests)
  int32_t marker_calls = 0;
  void* link_key = nullptr;     // the key the link classifier was handed
  bool scripted_nodes = false;  // group test, origin and link classes answer as scripted
  bool real_classes = false;    // the character class test is the real rule
};
extern HitClassFakes hit_fakes;

}  // namespace zktest
