#include "platform/graphics/Gradient.h"

#include <algorithm>
#include <cmath>

namespace platform {

Gradient::Gradient(std::vector<Color> colors, std::vector<double> locations) {
  if (colors.empty()) return;
  if (locations.empty()) {
    for (size_t i = 0; i < colors.size(); ++i)
      locations.push_back(colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1));
  }
  if (locations.size() < colors.size()) return;
  locations.resize(colors.size());
  for (double& l : locations) l = std::isnan(l) ? 0.0 : std::clamp(l, 0.0, 1.0);
  colors_ = std::move(colors);
  locations_ = std::move(locations);
}

Gradient Gradient::fromComponents(const double* components, const double* locations, size_t count) {
  if (!components || count == 0 || count > 4096) return {};
  std::vector<Color> colors;
  std::vector<double> locs;
  for (size_t i = 0; i < count; ++i) {
    colors.push_back({components[4 * i], components[4 * i + 1], components[4 * i + 2], components[4 * i + 3]});
    if (locations) locs.push_back(locations[i]);
  }
  return Gradient(std::move(colors), std::move(locs));
}

}  // namespace platform
