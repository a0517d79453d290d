// Host file layer of the container fuzz targets: paths name buffers served
// from memory; nothing on disk is opened.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zkfuzz {

// Serves the bytes under the ASCII name until the next call for that name.
void serve(const char* name, const uint8_t* data, size_t size);
// The 16-bit path of a name (static storage, at most 63 characters).
const uint16_t* path16(const char* name);
// Handles still open.
int open_handles();

}  // namespace zkfuzz
