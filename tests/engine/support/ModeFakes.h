// Stand-ins for the selection placement and marking and the search state
// that the interaction modes call: they count calls and answer a set result.
#pragma once

#include <string>
#include <vector>

namespace zktest {

struct ModeFakes {
  std::vector<std::string> calls;
  int result = 0;       // answered by every stand-in
  int placed = 1;       // what the selection placement reports
};
extern ModeFakes mode_fakes;
void reset_mode_fakes();

}  // namespace zktest
