// The chunk walk of a user's sound file. The first two bytes say how much
// longer than the bytes given the file claims to be, so that sizes that
// run past the read part and past the file's end are both reached.
#include <cstddef>
#include <cstdint>

#include "foundation/ZKWaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int64_t extra = int64_t(data[0]) << 8 | data[1];
  const ZKWaveInfo info = ZKReadWaveInfo(data + 2, size - 2, int64_t(size - 2) + extra - 32768);
  if (info.hasData && (info.dataSize < 0 || info.dataSize > int64_t(size - 2) + 32767)) __builtin_trap();
  return 0;
}
