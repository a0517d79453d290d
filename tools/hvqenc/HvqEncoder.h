#pragma once

// HVQ page-image encoder for fixtures and benchmarks.
//
// It codes flat, smooth and raw blocks, which need no codebook, and writes
// codebook blocks only as the caller spells them out (BlockCode), since it
// knows no tables. It models what a decoder rebuilds (Encoded::recon), so
// that a decoder can be checked pixel by pixel.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace hvqenc {

// Basis counts with a meaning of their own.
constexpr int kSmooth = 0;
constexpr int kRaw = 6;
constexpr int kPattern = 7;
constexpr int kFlat = 8;

struct EncodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Three planes in the decoder's layout: luma width x height; chroma
// (width + 1) / 2 samples wide and (height + 1) / 2 rows (vFactor 2) or
// height rows (vFactor 1).
struct Image {
  int width = 0;
  int height = 0;
  int vFactor = 2;
  std::vector<uint8_t> planes[3];

  Image() = default;
  Image(int w, int h, int verticalFactor);
  int chromaWidth() const { return (width + 1) / 2; }
  int chromaHeight() const { return vFactor == 2 ? (height + 1) / 2 : height; }
  int planeWidth(int p) const { return p == 0 ? width : chromaWidth(); }
  int planeHeight(int p) const { return p == 0 ? height : chromaHeight(); }
  uint8_t& at(int p, int x, int y) { return planes[p][size_t(y) * planeWidth(p) + x]; }
  uint8_t at(int p, int x, int y) const { return planes[p][size_t(y) * planeWidth(p) + x]; }
};

// Interleaved 8-bit RGB to planes (BT.601 studio range, chroma averaged).
Image fromRgb(const uint8_t* rgb, int width, int height, int vFactor);

// One 4 x 4 block as sent.
struct BlockCode {
  int count = kFlat;  // basis count; chroma counts are 0-15
  uint8_t dc = 0;     // the DC the decoder is to end up with
  // When not empty, the DC codes (in units of 1 << dcShift) are sent as they
  // stand instead of a delta worked out from dc; dc is then ignored.
  std::vector<int> dcCodes;
  std::vector<uint8_t> raw;     // 16 bytes (raw), 1 (pattern), or 2 per basis
  std::vector<int> scaleCodes;  // 1 (pattern), or 1 per basis
};

struct PlaneCode {
  int blocksWide = 0;
  int blocksHigh = 0;
  std::vector<BlockCode> blocks;

  PlaneCode() = default;
  PlaneCode(int bw, int bh) : blocksWide(bw), blocksHigh(bh), blocks(size_t(bw) * bh) {}
  BlockCode& at(int bx, int by) { return blocks[size_t(by) * blocksWide + bx]; }
  const BlockCode& at(int bx, int by) const { return blocks[size_t(by) * blocksWide + bx]; }
};

// Block grid of a plane for a page of width x height.
int blocksWide(int plane, int width);
int blocksHigh(int plane, int height, int vFactor);

struct PageOptions {
  std::string magic = "HVQ5 1.0";
  int hFactor = 2;
  int vFactor = 2;
  int dcShift = 0;  // 0-31
  bool trimmed = false;
  uint8_t trimHorizontal = 0;  // high nibble left, low nibble right
  uint8_t trimVertical = 0;    // high nibble top, low nibble bottom
  std::array<uint8_t, 4> tag = {0, 0, 0, 1};
  // Largest error per sample accepted for a flat or smooth block; 0 is lossless.
  int threshold = 0;
  bool useFlat = true;
  bool useSmooth = true;
};

// The 32-byte page header.
std::vector<uint8_t> writeHeader(int width, int height, const PageOptions& options);

// Sixteen sub-streams (each its bytes, without the size word) into a stream.
std::vector<uint8_t> assembleStream(const std::array<std::vector<uint8_t>, 16>& subStreams, int dcShift);

// The stream for the given block codes; throws EncodeError for codes that
// cannot be sent (a DC not reachable with the shift, a count out of range,
// the wrong number of raw bytes or scale codes).
std::vector<uint8_t> writeStream(const std::array<PlaneCode, 3>& planes, int dcShift);

struct Encoded {
  std::vector<uint8_t> page;      // header and stream
  Image recon;                    // what a decoder rebuilds
  std::array<PlaneCode, 3> code;  // the decisions taken
};

// Chooses flat, smooth or raw per block and writes the page.
Encoded encode(const Image& source, const PageOptions& options);

// Header and stream for block codes given by the caller.
std::vector<uint8_t> encodeBlocks(int width, int height, const std::array<PlaneCode, 3>& planes,
                                  const PageOptions& options);

// Blocks of every kind (flat, smooth, raw, pattern, one and several bases)
// with codes that stay inside the tables, drawn from seed; for fuzz seeds and
// benchmarks of the codebook paths, whose pixels only a decoder knows.
std::array<PlaneCode, 3> randomBlocks(int width, int height, int vFactor, uint32_t seed);

// The 24-bit top-down "BM" file a decoder makes of the planes.
std::vector<uint8_t> expectedBitmap(const Image& planes, const PageOptions& options);

}  // namespace hvqenc
