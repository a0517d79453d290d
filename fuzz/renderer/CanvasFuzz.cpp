// Runs arbitrary bytes as a canvas script over the recording backend; the
// script is split in place, so it gets a writable copy with its terminator.
#include <cstdint>
#include <vector>

#include "renderer/host/CanvasRecording.h"
#include "renderer/host/CanvasScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> script(data, data + size);
  script.push_back(0);
  CanvasRecording out;
  int32_t rc = zk_canvas_script_run(script.data(), out);
  if (rc != 0 && rc != -255) __builtin_trap();
  return 0;
}
