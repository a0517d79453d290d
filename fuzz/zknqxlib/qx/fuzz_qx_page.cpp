// The page codecs of the QX containers from hostile bytes. The first byte
// picks the codec, the rest is the page data.
#include <cstddef>
#include <cstdint>

#include "zknqxlib/ebook/EbookPageCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (4u << 20)) return 0;
  const uint8_t* page = data + 1;
  const uint32_t length = uint32_t(size - 1);
  CEbookBuffer out;
  switch (data[0] % 4) {
    case 0:
      DecodeRunLengthBitmap(page, length, out, true);
      break;
    case 1:
      DecodeRunLengthBitmap(page, length, out, false);
      break;
    case 2:
      DecodeJpegPage(page, length, out);
      break;
    case 3: {
      // As the container does it: the archive's first file is a run-length bitmap.
      CEbookBuffer file;
      if (ExtractFirstFile(page, length, file)) DecodeRunLengthBitmap(file.GetData(), file.GetSize(), out, true);
      break;
    }
  }
  return 0;
}
