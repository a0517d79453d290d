// Fakes of the objects layer's image-size queries until it builds them:
// sizes by resource name; an unknown name fails.
#pragma once

#include <map>
#include <string>
#include <utility>

namespace zktest {
extern std::map<std::string, std::pair<int, int>> image_sizes;
}
