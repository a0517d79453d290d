/*
 * Both size queries look the name up in one shared map, so PNG and JPEG names are not told apart,
 * and the two byte outputs stay unwritten.
 */
#include "tests/engine/support/ImageSizeFakes.h"

#include "engine/objects/zkobjects.h"

namespace zktest {
std::map<std::string, std::pair<int, int>> image_sizes;
}

namespace {
int size_of(const char* name, int32_t* w, int32_t* h) {
  auto it = zktest::image_sizes.find(name ? name : "");
  // On a miss w and h keep what they held.
  if (it == zktest::image_sizes.end()) return -1;
  *w = it->second.first;
  *h = it->second.second;
  return 0;
}
}  // namespace

int obj_png_size(ZkEngineContext*, const char* name, int32_t* w, int32_t* h, uint8_t*, uint8_t*) {
  return size_of(name, w, h);
}
int obj_jpeg_size(ZkEngineContext*, const char* name, int32_t* w, int32_t* h, uint8_t*, uint8_t*) {
  return size_of(name, w, h);
}
