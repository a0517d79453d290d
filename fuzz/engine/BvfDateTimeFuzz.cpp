// Reads arbitrary bytes as a date-time record and formats what it read.
#include "engine/bvf/zkbvf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BvfDateTime d;
  bvf_datetime_init(&d);
  uint32_t used = 0;
  if (bvf_datetime_read(&d, data, static_cast<uint32_t>(size), &used) == 0) {
    if (used > size) __builtin_trap();
    char text[40];
    bvf_datetime_format(&d, text, sizeof text);
    char small[8];
    bvf_datetime_format(&d, small, sizeof small);
  }
  return 0;
}
