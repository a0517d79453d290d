// The check of encoded JPEG bytes before a decode job is handed to the host.
#include "engine/zkengine.h"

int eng_jpeg_prepare(uint8_t* data, uint32_t size) {
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return ZK_ERR_DECODE;
  uint64_t pos = 2;
  for (;;) {
    if (pos >= size || data[pos] != 0xFF) return ZK_ERR_DECODE;
    while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= size) return ZK_ERR_DECODE;
    uint8_t marker = data[pos++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    // The image data or its end came before any frame header.
    if (marker == 0xD9 || marker == 0xDA || marker == 0xD8) return ZK_ERR_DECODE;
    if (pos + 2 > size) return ZK_ERR_DECODE;
    uint32_t length = uint32_t(data[pos]) << 8 | data[pos + 1];
    if (length < 2 || pos + length > size) return ZK_ERR_DECODE;
    if (marker >= 0xC0 && marker <= 0xC2) {
      // Frame header: length, precision, height, width, component count,
      // then three bytes per component.
      if (length < 8) return ZK_ERR_DECODE;
      uint32_t components = data[pos + 7];
      if (components == 0 || 8 + 3ull * components > length) return ZK_ERR_DECODE;
      if (marker == 0xC0 && components == 1) data[pos + 9] = 0x11;
      return ZK_OK;
    }
    // Lossless, hierarchical and arithmetic-coded frames are not decoded.
    if ((marker >= 0xC3 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return ZK_ERR_DECODE;
    pos += length;
  }
}
