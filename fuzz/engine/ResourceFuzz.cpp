// Book-supplied bytes that the engine checks before use: JPEG marker
// segments, resource names and profile text.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "fuzz/engine/FuzzContext.h"

namespace {
EngineGlobalState* g_state = nullptr;
}

EngineGlobalState* cmd_global_state() { return g_state; }
void cmd_set_global_state(EngineGlobalState* state) { g_state = state; }
int obj_viewer_busy_check(ZkEngineContext*) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Keeps the later casts of the size to 32 bits exact.
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> jpeg(data, data + size);  // exact size: reads past it show
  eng_jpeg_prepare(jpeg.data(), static_cast<uint32_t>(jpeg.size()));

  std::vector<char> name(data, data + size);
  name.push_back(0);
  // An input of 5 bytes makes a name of 6 with its terminator and a buffer of 7, room for any
  // result no longer than the name. A zero byte inside the input ends the name early.
  std::vector<char> buffer(name.size() + 1);
  uint32_t flag = 0;
  uint16_t part = 0;
  eng_book_name_check(name.data());
  eng_name_is_local(name.data(), &flag);
  eng_name_has_cdi(name.data(), &flag);
  eng_name_has_div(name.data(), &flag);
  eng_name_is_mig(name.data(), &flag);
  eng_name_strip_cdi(name.data(), buffer.data());
  eng_name_split_div(name.data(), buffer.data(), &part);
  eng_charsets_supported(name.data(), &flag);

  zkfuzz::PoolContext pool(1 << 21);
  ZkEngineContext& ctx = pool.ctx;
  BookProfile profile;
  eng_profile_init(&profile);
  // Reads the buffer as eng_jpeg_prepare left it, by length and with no terminator after it. The
  // profile is freed whether or not this succeeds, which is why it is initialised first.
  eng_profile_read(&ctx, &profile, reinterpret_cast<const char*>(jpeg.data()), static_cast<int32_t>(size));
  eng_profile_free(&ctx, &profile);
  return 0;
}
