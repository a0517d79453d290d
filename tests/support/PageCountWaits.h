// Waiting for a renderer's page count, which runs in slices on the main
// loop after the layout call returns.
#pragma once

#include <type_traits>
#include <vector>

#include "support/EventLoopWaits.h"

namespace zktest {

// Runs the loop until the delegate has seen the count's end: a non-empty
// list of reported totals, or a positive number of reports. False only when
// the safety deadline passed.
template <class Reports>
bool waitForPageCount(const Reports& finished) {
  return spinUntil([&] {
    if constexpr (std::is_integral_v<Reports>) return finished > 0;
    else return !finished.empty();
  });
}

}  // namespace zktest
