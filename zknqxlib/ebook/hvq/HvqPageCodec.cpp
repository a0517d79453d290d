// The HVQ codec in the container readers' terms (EbookPageCodecs.h).
#include <limits>
#include <vector>

#include "zknqxlib/ebook/EbookPageCodecs.h"
#include "zknqxlib/ebook/hvq/HvqDecoder.h"

int DecodeHvqPage(const uint8_t* data, uint32_t length, CEbookBuffer& out) {
  std::vector<uint8_t> bitmap;
  if (DecodeHvqPage(data, size_t(length), bitmap, nullptr) != 0 ||
      bitmap.size() > std::numeric_limits<uint32_t>::max()) {
    out.Release();
    return 4;
  }
  out.Assign(bitmap.data(), uint32_t(bitmap.size()));
  return 0;
}
