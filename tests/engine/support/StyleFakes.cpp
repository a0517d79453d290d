/*
 * Answers each companion colour request with the complement of the colour given and logs the
 * request in style_calls, which the reset empties.
 */
#include "tests/engine/support/StyleFakes.h"

#include "engine/zkengine.h"

namespace zktest {

std::vector<std::string> style_calls;

void reset_style_fakes() {
  style_calls.clear();
}

}  // namespace zktest

// The fake's rule: the complement.
int32_t eng_colour_derive(uint32_t rgb, uint8_t* out) {
  // Logged before the null check, so a refused call shows up too.
  zktest::style_calls.push_back("derive");
  if (!out) return ZK_ERR_GENERAL;
  // Lowest byte first, top byte ignored: 0x102030 gives CF, DF, EF in hex.
  for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(255 - ((rgb >> (8 * i)) & 0xFF));
  return ZK_OK;
}
