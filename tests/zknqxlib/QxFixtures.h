#pragma once

// Books and page images made with the container writer for the reader tests.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"
#include "tools/qxwriter/QxWriter.h"

namespace qxtest {

using qxwriter::Bytes;

// A small palette picture with runs that cross row ends.
inline qxwriter::IndexedImage PaletteImage(uint32_t width, int32_t height, int bits = 8, uint32_t seed = 0) {
  qxwriter::IndexedImage image;
  image.width = width;
  image.height = height;
  image.bits = bits;
  const int colours = bits == 4 ? 16 : 40;
  for (int i = 0; i < colours; ++i)
    image.palette.push_back({uint8_t(i * 5 + seed), uint8_t(200 - i * 3), uint8_t(i * 7 % 256), 0});
  image.coloursUsed = uint32_t(colours);
  const uint32_t rows = uint32_t(height < 0 ? -height : height);
  image.indices.resize(size_t(width) * rows);
  for (size_t i = 0; i < image.indices.size(); ++i) {
    // Long runs mixed with short noisy stretches.
    size_t block = (i + seed) / 9;
    image.indices[i] = uint8_t((block % 3 == 0) ? (i * 7 + seed) % colours : block % colours);
  }
  return image;
}

inline Bytes CabPage(const qxwriter::IndexedImage& image, qxwriter::CabCompression compression,
                     const std::string& signature) {
  return qxwriter::MakeCab({{"p.bmp", qxwriter::EncodeRunLength(image)}}, compression, signature);
}

inline std::filesystem::path WriteTemp(const Bytes& bytes, const std::string& name = "book.zknx") {
  auto path = zktest::makeTempDir() / name;
  qxwriter::WriteFile(path.string(), bytes);
  return path;
}

}  // namespace qxtest
