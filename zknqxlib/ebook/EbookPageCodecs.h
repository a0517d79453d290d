#pragma once

// Page-image decoders shared by the container readers. Each reads only the
// given bytes and writes a Windows bitmap ("BM" file) into out.

#include <cstdint>

#include "zknqxlib/ebook/CEbookBuffer.h"

// Result codes of DecodeJpegPage.
enum {
  JPEG_PAGE_OK = 0,
  JPEG_PAGE_NO_ARGUMENT = -104,
  JPEG_PAGE_BAD_VERSION = -105,
  JPEG_PAGE_BAD_DATA = -107,
  JPEG_PAGE_NOT_JPEG = -112,
};

// Largest page the decoders will allocate for, in pixels.
inline constexpr uint64_t kEbookMaxPagePixels = uint64_t(1) << 26;

// "HR" run-length bitmap (or a plain 4/8-bit "BM") to a bitmap; with convert
// the result has 24 bits per pixel. False on malformed input.
bool DecodeRunLengthBitmap(const uint8_t* data, uint32_t length, CEbookBuffer& out, bool convert);

// 104-byte page-image header and a JPEG stream to an 8-bit grey or 24-bit bitmap.
int DecodeJpegPage(const uint8_t* data, uint32_t length, CEbookBuffer& out);

// First file of a CAB archive held in memory ("MSCF", "HFID", "HFCN" or "HFJP").
bool ExtractFirstFile(const uint8_t* data, uint32_t length, CEbookBuffer& out);

// HVQ-family page image ("HVQ5", "XJP1", "XID1", "XCN1") to a bitmap: 0, or 4 on failure.
// Provided by the HVQ codec.
int DecodeHvqPage(const uint8_t* data, uint32_t length, CEbookBuffer& out);
