// A host decode for the engine tests that really decodes: JPEG through
// libjpeg, PNG (8-bit, not interlaced) through zlib, fitted into the job's
// box as the renderer's host fits it and written at the buffer's depth.
// Off unless a test holds a DecodingHost; other tests keep the stand-in's
// one-grey-level pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BlendBuffer;

namespace zktest {

struct HostJob;

// While one lives, fetched jobs get their decoded pixels.
class DecodingHost {
 public:
  DecodingHost();
  ~DecodingHost();
  DecodingHost(const DecodingHost&) = delete;
  DecodingHost& operator=(const DecodingHost&) = delete;
};

// Decoded pixels as red, green, blue, alpha (alpha 255 without one).
struct DecodedImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;
};

// The image fitted into max_width x max_height (the larger of the two
// scales that fit); a JPEG is decoded at the smallest libjpeg scale of
// M/8 that is at least the fitted size. False for bytes it cannot decode.
bool decode_fitted(const uint8_t* data, size_t size, int32_t max_width, int32_t max_height,
                   DecodedImage* out);
// Writes a decoded job into the image at its depth (16: RGB 5-6-5, low byte
// first; transparent pixels white); its size becomes the fitted size.
int32_t decode_host_fetch(const HostJob& job, BlendBuffer* image);

// An RGB 5-6-5 value.
inline uint16_t rgb565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

}  // namespace zktest
