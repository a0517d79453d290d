#pragma once

namespace zktest {
// Set: the partial redraw is only counted (hand-built pages).
extern bool count_redraws;
extern int redraws;
}  // namespace zktest
