// Stand-ins for the page-object layer's place and page-state reads that
// the view commands call; each call is logged with its argument.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zktest {

struct NavigationFakes {
  std::vector<std::string> calls;  // "name" or "name:argument"
  int32_t result = 0;              // what every show operation answers
  int16_t percent = 0;             // the reading position
  uint16_t step_flags = 0x3F;
  uint16_t edge_flags = 0;
  int32_t read_result = 0;  // what the three reads answer
  uint32_t link_mask = 0;   // the page's action classes
  int32_t key_input = 0;
  // What the hit test finds (unless real_hit_test): kind, detail, selected,
  // sub value, extra.
  bool real_hit_test = false;
  int32_t hit[5] = {0x1000, 0, 0, 0, 0};
  int32_t hit_result = 0;
  // The page's first link target and its current region.
  std::u16string link_target;
  uint16_t region_flags = 0;
  std::u16string region_name;
  bool region_named = false;
};
extern NavigationFakes navigation;
void reset_navigation_fakes();
// While a page fixture runs, the command binary's wraps script the item
// operations and the place services, and the open stand-ins step aside.
extern bool page_fixture_active;

}  // namespace zktest
