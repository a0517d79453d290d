#pragma once

#include <string>
#include <vector>

namespace zktest {

// While scripted: the selection services the pointer handlers reached, by
// name, and what the walk's point tests answer.
struct PointerFakes {
  bool scripted = false;      // the wraps answer as below instead of the real services
  std::vector<std::string> calls;
  int32_t same_char = 0;      // a move stays on the pressed character
  int32_t off_start = 0;      // the follow-up flag
  int32_t answer = 0;         // what every service answers
  int32_t element_bits = 0;   // non-zero: one selection element of these hit bits
};
extern PointerFakes pointer;

}  // namespace zktest
