// MIG tiled-image headers for tests: a picture size, a tile size, shared
// entries and one entry per tile (shared index and two values).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zktest {

struct MigTile {
  uint8_t shared;
  uint32_t a;
  uint32_t b;
};

inline std::string mig_be16(uint32_t v) { return {char(v >> 8), char(v)}; }
inline std::string mig_be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// Tiles default to shared entry 0 with values (i, 100 + i).
inline std::string mig(uint16_t w, uint16_t h, uint16_t tw, uint16_t th, uint8_t mode = 2,
                       std::vector<std::pair<uint32_t, uint32_t>> shared = {{7, 8}},
                       std::vector<MigTile> tiles = {}, const char* version = "1.10") {
  std::string s = std::string("MIG") + version + char(mode) + mig_be16(w) + mig_be16(h) + mig_be16(tw) +
                  mig_be16(th) + char(shared.size());
  for (auto& e : shared) s += mig_be32(e.first) + mig_be32(e.second);
  s += mig_be16(0);
  if (tiles.empty() && tw && th) {
    const uint32_t n = ((w + tw - 1) / tw) * ((h + th - 1) / th);
    for (uint32_t i = 0; i < n; ++i) tiles.push_back({0, i, 100 + i});
  }
  for (auto& t : tiles) s += char(t.shared) + mig_be32(t.a) + mig_be32(t.b);
  return s;
}

}  // namespace zktest
