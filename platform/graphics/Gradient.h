#pragma once

#include <cstddef>
#include <vector>

#include "platform/graphics/Color.h"

namespace platform {

// A device-RGB gradient: colours at locations 0..1 (the CG gradient).
class Gradient {
public:
  Gradient() = default;
  // Without locations the colours are spread evenly from 0 to 1; locations
  // beyond the colours are ignored, missing ones make the gradient empty.
  explicit Gradient(std::vector<Color> colors, std::vector<double> locations = {});
  // `count` locations and 4 * count components (red, green, blue, alpha each);
  // a null `locations` spreads them evenly.
  static Gradient fromComponents(const double* components, const double* locations, size_t count);

  bool isEmpty() const { return colors_.empty(); }
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<double>& locations() const { return locations_; }

private:
  std::vector<Color> colors_;
  std::vector<double> locations_;
};

}  // namespace platform
