// Parses arbitrary bytes as image resource names and local image names: a
// composite name's file part is the text before its first '#', and every
// block taken is given back.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/command/zkcommand.h"
#include "fuzz/engine/FuzzContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<char> name(data, data + size);
  name.push_back(0);
  zkfuzz::PoolContext pool;
  char* file = nullptr;
  uint16_t code = 0;
  int32_t composite = -1, kind = -1;
  int32_t rc = cmd_image_name_parse(&pool.ctx, name.data(), &file, &code, &composite, &kind);
  if (composite != 0 && composite != 1) __builtin_trap();
  if (file) {
    const char* hash = std::strchr(name.data(), '#');
    if (rc != 0 || composite != 1 || !hash) __builtin_trap();
    size_t head = static_cast<size_t>(hash - name.data());
    if (std::strlen(file) != head || std::memcmp(file, name.data(), head) != 0) __builtin_trap();
    eng_pool_free(&pool.g->pool, file);
  } else if (rc == 0 && composite == 0 && kind != 0 && kind != 2) {
    __builtin_trap();
  }
  int32_t local = cmd_local_image_kind(name.data());
  if (local != 0 && local != 2 && local != -255) __builtin_trap();
  return 0;
}
