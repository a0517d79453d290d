// The HVQ codec in the container readers' terms (EbookPageCodecs.h).
#include <limits>
#include <new>

#include "zknqxlib/ebook/EbookPageCodecs.h"
#include "zknqxlib/ebook/hvq/HvqDecoder.h"

// The bitmap is written straight into out.
int DecodeHvqPage(const uint8_t* data, uint32_t length, CEbookBuffer& out) {
  try {
    HvqHeader header;
    HvqPlanes planes;
    if (!HvqDecodePlanes(data, size_t(length), header, planes) ||
        HvqBitmapSize(header) > std::numeric_limits<uint32_t>::max()) {
      out.Release();
      return 4;
    }
    out.Resize(uint32_t(HvqBitmapSize(header)));
    HvqPlanesToBitmap(planes, header, out.GetData());
  } catch (const std::bad_alloc&) {
    out.Release();
    return 4;
  }
  return 0;
}
