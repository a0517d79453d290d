// A stand-in for the book layer's navigation entries: the tests set the
// count, the entry's type byte and its three fields (each written whole
// into its 64-byte slot, so a field of 64 bytes or more fills it without a
// terminator) and the answer of the read.
#pragma once

#include <cstdint>
#include <string>

namespace zktest {

struct RevisionEntry {
  int32_t count = 1;
  int32_t result = 0;
  uint8_t type = 4;
  std::string text_a, text_b, text_c;
};
extern RevisionEntry revision;

}  // namespace zktest
