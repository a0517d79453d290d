#include <gtest/gtest.h>

#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/zkengine.h"

namespace {

TEST(ColourDerive, LightColoursDarkenAndDarkOnesLightenByTheirLuma) {
  struct Case {
    uint8_t r, g, b;
    uint8_t want[3];
  } cases[] = {
      {0, 0, 0, {127, 127, 127}},
      {255, 255, 255, {127, 127, 127}},
      {10, 20, 30, {132, 137, 142}},
      {0, 255, 0, {0, 127, 0}},      // green alone is light
      {0, 0, 255, {127, 127, 255}},  // blue alone is dark
  };
  for (const Case& c : cases) {
    uint8_t out[3] = {1, 1, 1};
    ASSERT_EQ(eng_colour_derive(uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16, out), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], c.want[i]) << int{c.r} << "," << int{c.g} << "," << int{c.b};
  }
  // Bits above the three bytes are not part of the colour.
  uint8_t out[3];
  ASSERT_EQ(eng_colour_derive(0xFF000000u, out), 0);
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(eng_colour_derive(0, nullptr), -255);
}

}  // namespace
