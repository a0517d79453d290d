#include "foundation/ZKWaveFile.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

ZKWaveInfo ZKReadWaveInfo(const uint8_t* head, size_t headLength, int64_t fileLength) {
  ZKWaveInfo info;
  const int64_t have = std::min<int64_t>(int64_t(headLength), std::max<int64_t>(fileLength, 0));
  if (!head || have < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return info;
  bool format = false;
  int64_t pos = 12;
  while (pos + 8 <= have) {
    const uint8_t* chunk = head + pos;
    const int64_t size = le32(chunk + 4);
    const int64_t body = pos + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || body + 16 > have) return info;
      info.byteRate = le32(head + body + 8);
      info.blockAlign = uint16_t(head[body + 12] | head[body + 13] << 8);
      format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      info.hasData = true;
      // A size beyond the end of the file counts only what is there.
      info.dataSize = std::min(size, fileLength - body);
      break;
    }
    pos = body + size + (size & 1);
  }
  info.valid = format;
  return info;
}
