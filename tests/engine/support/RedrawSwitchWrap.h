#pragma once

#include <vector>

struct ContentNode;

namespace zktest {
// Set: the partial redraw is only counted (hand-built pages).
extern bool count_redraws;
extern int redraws;
// Set: every partial redraw's listed runs are added to it (then drawn).
extern std::vector<ContentNode*>* redraw_record;
}  // namespace zktest
