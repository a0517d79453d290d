#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "zknqxlib/ebook/EbookBytes.h"
#include "zknqxlib/ebook/EbookPageCodecs.h"

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(manager->jump, 1);
}

void OnJpegMessage(j_common_ptr) {}

int CheckHeader(const uint8_t* data, uint32_t length) {
  if (!data) return JPEG_PAGE_NO_ARGUMENT;
  if (length < 4) return JPEG_PAGE_NOT_JPEG;
  if (std::memcmp(data, "EJPG", 4) != 0 && std::memcmp(data, "EIDG", 4) != 0 &&
      std::memcmp(data, "ECNG", 4) != 0)
    return JPEG_PAGE_NOT_JPEG;
  if (length < 104) return JPEG_PAGE_BAD_DATA;
  if (std::memcmp(data + 4, "1.0", 3) != 0) return JPEG_PAGE_BAD_VERSION;
  if (!data[16] && !data[17] && !data[18] && !data[19]) return JPEG_PAGE_BAD_DATA;
  if (!EbookU16BE(data + 24) || !EbookU16BE(data + 26)) return JPEG_PAGE_BAD_DATA;
  if ((data[28] != 1 && data[28] != 2) || (data[29] != 1 && data[29] != 2)) return JPEG_PAGE_BAD_DATA;
  return JPEG_PAGE_OK;
}

// Kept apart from DecodeJpegPage so that no local of the caller lives across setjmp.
int Decompress(jpeg_decompress_struct& cinfo, ErrorManager& errors, const uint8_t* stream,
               unsigned long streamLength, CEbookBuffer& out) {
  if (setjmp(errors.jump)) return JPEG_PAGE_BAD_DATA;
  jpeg_mem_src(&cinfo, stream, streamLength);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return JPEG_PAGE_BAD_DATA;
  if (uint64_t(cinfo.image_width) * cinfo.image_height > kEbookMaxPagePixels) return JPEG_PAGE_BAD_DATA;
  jpeg_start_decompress(&cinfo);
  const uint32_t width = cinfo.output_width;
  const uint32_t height = cinfo.output_height;
  const int components = cinfo.output_components;
  if (components != 1 && components != 3) return JPEG_PAGE_BAD_DATA;
  const bool grey = components == 1;
  const uint32_t rowLength = (width * (grey ? 8 : 24) + 31) / 32 * 4;
  const uint32_t pixelOffset = grey ? 1078 : 54;
  const uint64_t size = pixelOffset + uint64_t(rowLength) * height;
  out.Resize(uint32_t(size));
  uint8_t* o = out.GetData();
  o[0] = 'B';
  o[1] = 'M';
  EbookPutU32(o + 2, uint32_t(size));
  EbookPutU32(o + 10, pixelOffset);
  EbookPutU32(o + 14, 40);
  EbookPutU32(o + 18, width);
  EbookPutU32(o + 22, height);
  EbookPutU16(o + 26, 1);
  EbookPutU16(o + 28, grey ? 8 : 24);
  EbookPutU32(o + 34, grey ? 0 : rowLength * height);
  if (grey) {
    for (int i = 0; i < 256; ++i) {
      uint8_t* entry = o + 54 + 4 * i;
      entry[0] = entry[1] = entry[2] = uint8_t(i);
    }
  }
  // Bottom-up: the first scanline is the bitmap's last row.
  while (cinfo.output_scanline < height) {
    uint8_t* row = o + pixelOffset + uint64_t(height - 1 - cinfo.output_scanline) * rowLength;
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return JPEG_PAGE_BAD_DATA;
    if (!grey)
      for (uint32_t x = 0; x < width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
  }
  jpeg_finish_decompress(&cinfo);
  return JPEG_PAGE_OK;
}

}  // namespace

int DecodeJpegPage(const uint8_t* data, uint32_t length, CEbookBuffer& out) {
  int result = CheckHeader(data, length);
  if (result != JPEG_PAGE_OK) return result;
  jpeg_decompress_struct cinfo;
  ErrorManager errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnJpegError;
  errors.base.output_message = OnJpegMessage;
  jpeg_create_decompress(&cinfo);
  result = Decompress(cinfo, errors, data + 104, length - 104, out);
  jpeg_destroy_decompress(&cinfo);
  if (result != JPEG_PAGE_OK) out.Resize(0);
  return result;
}
