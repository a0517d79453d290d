#pragma once

// HVQ page images ("HVQ5 1.0", "XJP1 1.0", "XID1 1.0", "XCN1 1.0"): a 32-byte
// page header and a hierarchical vector-quantised stream of three planes,
// decoded into a 24-bit top-down "BM" bitmap.
//
// Blocks that use the basis codebook or the pattern table decode against the
// library's own tables unless others are given or installed (HvqTables.h);
// pages encoded with other tables cannot be shown faithfully.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zknqxlib/ebook/hvq/HvqTables.h"

// Codes of CheckHvqHeader.
enum : int {
  HVQ_OK = 0,
  HVQ_ERR_MAGIC = -105,  // none of the four magics
  HVQ_ERR_DATA = -107,   // bad header or bad stream
};

constexpr size_t kHvqHeaderSize = 32;
constexpr size_t kHvqBitmapHeaderSize = 54;  // file header and information header
// Largest page accepted (pixels): a tiny stream can describe any size, so the
// header alone must not size the buffers.
constexpr int64_t kHvqMaxPixels = int64_t(1) << 26;

struct HvqHeader {
  int width = 0;
  int height = 0;
  int hFactor = 2;  // byte 28
  int vFactor = 2;  // byte 29
  bool trimmed = false;
  uint8_t trimHorizontal = 0;  // high nibble left, low nibble right
  uint8_t trimVertical = 0;    // high nibble top, low nibble bottom
  int outputWidth = 0;
  int outputHeight = 0;

  int trimLeft() const { return trimmed ? trimHorizontal >> 4 : 0; }
  int trimRight() const { return trimmed ? trimHorizontal & 15 : 0; }
  int trimTop() const { return trimmed ? trimVertical >> 4 : 0; }
  int trimBottom() const { return trimmed ? trimVertical & 15 : 0; }
  // Bytes of one padded 24-bit output row.
  int64_t rowBytes() const { return (int64_t(outputWidth) * 24 + 31) / 32 * 4; }
};

// Checks the page header: HVQ_OK and the header fields, or HVQ_ERR_MAGIC /
// HVQ_ERR_DATA.
int CheckHvqHeader(const uint8_t* data, size_t size, HvqHeader* header);

// The decoded planes: luma, then the two chroma planes, each zero where no
// block covers it. A chroma sample serves two columns, and two rows when the
// vertical factor is 2; the chroma planes are rounded up so that every pixel
// has one.
struct HvqPlanes {
  int width = 0;
  int height = 0;
  int vFactor = 2;
  int chromaWidth = 0;
  int chromaHeight = 0;
  std::vector<uint8_t> samples;

  void reset(int w, int h, int verticalFactor);
  uint8_t* plane(int i) { return samples.data() + planeOffset(i); }
  const uint8_t* plane(int i) const { return samples.data() + planeOffset(i); }
  int stride(int i) const { return i == 0 ? width : chromaWidth; }
  size_t planeOffset(int i) const {
    return i == 0 ? 0 : size_t(width) * height + size_t(i - 1) * chromaWidth * chromaHeight;
  }
};

// Decodes an HVQ stream (the bytes after the page header) into planes that
// reset() has sized. False on any stream error.
bool HvqDecodeImage(const uint8_t* stream, size_t size, HvqPlanes& planes, const HvqTables& tables);

// Colour conversion and cropping into a 24-bit top-down "BM" file of
// HvqBitmapSize bytes; every byte is written, so out need not be cleared.
size_t HvqBitmapSize(const HvqHeader& header);
void HvqPlanesToBitmap(const HvqPlanes& planes, const HvqHeader& header, std::vector<uint8_t>& out);
void HvqPlanesToBitmap(const HvqPlanes& planes, const HvqHeader& header, uint8_t* out);

// Header check and stream decode: false when either is refused. tables ==
// nullptr uses HvqDefaultTables().
bool HvqDecodePlanes(const uint8_t* data, size_t size, HvqHeader& header, HvqPlanes& planes,
                     const HvqTables* tables = nullptr);

// Decodes a whole page image: 0 and a "BM" bitmap in out, or 4 with out
// empty. tables == nullptr uses HvqDefaultTables().
int DecodeHvqPage(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                  const HvqTables* tables = nullptr);
