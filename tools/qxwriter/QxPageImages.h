#pragma once

// Encoders for the page-image kinds a QX container holds: JPEG pages, "HR"
// run-length bitmaps and the CAB archives that carry them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qxwriter {

using Bytes = std::vector<uint8_t>;

// Rows top to bottom, tightly packed; components 1 (grey), 3 (RGB) or 4 (CMYK).
struct RgbImage {
  uint32_t width = 0;
  uint32_t height = 0;
  int components = 3;
  Bytes pixels;
};

// A deterministic picture with smooth gradients (JPEG-friendly).
RgbImage TestPattern(uint32_t width, uint32_t height, int components, uint32_t seed = 0);
Bytes EncodeJpeg(const RgbImage& image, int quality = 92);
// The JPEG's pixels as grey or RGB rows; false for anything libjpeg refuses.
bool DecodeJpeg(const Bytes& jpeg, RgbImage& out);
// Area-averaged reduction (or nearest-pixel enlargement) to width x height.
RgbImage ScaleImage(const RgbImage& image, uint32_t width, uint32_t height);
// The largest size of the image's proportions within the box, at least 1 x 1.
void FitSize(uint32_t width, uint32_t height, uint32_t boxWidth, uint32_t boxHeight, uint32_t& outWidth,
             uint32_t& outHeight);
// Columns [x, x + width) of the image.
RgbImage CropColumns(const RgbImage& image, uint32_t x, uint32_t width);

struct JpegPageHeader {
  std::string magic = "EJPG";  // "EJPG", "EIDG" or "ECNG"
  std::string version = "1.0";
  std::array<uint8_t, 4> nonZero = {0, 0, 0, 1};  // bytes 16-19
  uint16_t width = 0;                             // 0: the image's own
  uint16_t height = 0;
  uint8_t factor28 = 2;
  uint8_t factor29 = 2;
};
// The 104-byte page-image header followed by the JPEG stream.
Bytes MakeJpegPage(const Bytes& jpeg, uint16_t width, uint16_t height, const JpegPageHeader& header = {});
Bytes MakeJpegPage(const RgbImage& image, const JpegPageHeader& header = {}, int quality = 92);

// A palette image. Indices are in the order of the pixel area: the first row
// stored first (the bottom row when height is positive).
struct IndexedImage {
  uint32_t width = 0;
  int32_t height = 0;
  int bits = 8;                                  // 4 or 8
  std::vector<std::array<uint8_t, 4>> palette;  // blue, green, red, reserved
  uint32_t coloursUsed = 0;                      // the header field as written
  Bytes indices;                                 // width x |height|
};

// A plain "BM" file with standard rows (4-bit pixels packed high nibble first).
Bytes MakeIndexedBmp(const IndexedImage& image);
// The 24-bit bitmap the decoder makes of the image (height sign kept).
Bytes ExpectedBmp24(const IndexedImage& image);

struct RunLengthOptions {
  int k = 0;                  // bits per symbol index; 0: the fewest that fit
  bool writeKAsZero = false;  // store k = 1 as 0
  bool allSymbols = false;    // a table of all 256 values (m stored as 0)
  bool literalsOnly = false;
  int finalRunExtra = 0;      // lengthen the last run past the last pixel
};
// The image as an "HR" run-length bitmap.
Bytes EncodeRunLength(const IndexedImage& image, const RunLengthOptions& options = {});

enum class CabCompression { None, MsZip };
struct CabFile {
  std::string name;
  Bytes data;
};
// One folder holding the files in order; signature "MSCF", "HFID", "HFCN" or "HFJP".
Bytes MakeCab(const std::vector<CabFile>& files, CabCompression compression,
              const std::string& signature = "MSCF");

// Bitmap turned bottom-up with a positive height, as the container hands it out.
Bytes BottomUp(const Bytes& bitmap);

}  // namespace qxwriter
