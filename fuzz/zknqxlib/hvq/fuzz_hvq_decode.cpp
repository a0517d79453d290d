// HVQ page images from hostile bytes: header check, stream decode, bitmap.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zknqxlib/ebook/hvq/HvqDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HvqHeader header;
  // Large pages are legal but slow; the fuzzer learns nothing more from them.
  if (CheckHvqHeader(data, size, &header) == HVQ_OK && int64_t(header.width) * header.height > (int64_t(1) << 20))
    return 0;
  std::vector<uint8_t> out;
  DecodeHvqPage(data, size, out);
  return 0;
}
