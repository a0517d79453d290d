#pragma once

#include <cstddef>
#include <cstdint>

// What the chunk headers of a RIFF/WAVE file say. Plain C++ so that the
// fuzz build takes it alone.
struct ZKWaveInfo {
  // A RIFF/WAVE file with a complete "fmt " chunk.
  bool valid = false;
  uint32_t byteRate = 0;
  uint16_t blockAlign = 0;
  // Whether a "data" chunk was found, and its bytes that lie inside the file.
  bool hasData = false;
  int64_t dataSize = 0;
};

// Reads the chunk headers in `head`, the first `headLength` bytes of a file
// of `fileLength` bytes. Sizes are checked in 64 bits against both lengths.
ZKWaveInfo ZKReadWaveInfo(const uint8_t* head, size_t headLength, int64_t fileLength);
