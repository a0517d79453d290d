// Pieces of the animated-image records: transition names and the names
// frame images are registered under.
#include <cstdint>
#include <cstdio>
#include "engine/base/zkbase.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Looks up transition names and builds the names that frame images are registered under; the two
// functions share no state. A transition's code is its place in the table counted from 1, so
// "fade-in" is 1 and "box-free" is 16. The animation reader compares the code with 16 to decide
// whether a position follows in the record, so inserting or moving an entry above that one changes
// how records are read.
const char* const kTransitions[] = {
    "fade-in",           "dissolve",           "slide-right",         "slide-left",
    "slide-up",          "slide-down",         "overwrite-right",     "overwrite-left",
    "overwrite-up",      "overwrite-down",     "box-center",          "box-rightdown",
    "box-leftdown",      "box-rightup",        "box-leftup",          "box-free",
    "pushout-right",     "pushout-left",       "pushout-up",          "pushout-down",
    "wipe-right",        "wipe-left",          "wipe-up",             "wipe-down",
    "wipe-vertical-in",  "wipe-vertical-out",  "wipe-horizontal-in",  "wipe-horizontal-out",
    "wipe-center-in",    "wipe-center-out",    "randomblock",
};

}  // namespace

int obj_transition_code(const uint8_t* name, uint32_t length) {
  if (!name) return ZK_ERR_DATA_PART;
  for (uint32_t i = 0; i < sizeof kTransitions / sizeof kTransitions[0]; ++i) {
    // The lengths are compared first, so the name needs no terminator and a mere prefix such as
    // "box" matches nothing.
    if (eng_strlen(kTransitions[i]) == length && eng_memcmp(kTransitions[i], name, length) == 0)
      return static_cast<int>(i + 1);
  }
  // The animation reader tells failure by a negative code.
  return ZK_ERR_DATA_PART;
}

int obj_frame_image_name(ZkEngineContext* ctx, const char* file, uint32_t page_id, uint32_t image_index,
                         uint32_t layer, uint32_t frame, char** out) {
  if (!ctx || !ctx->globals || !file || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  char tail[64];
  // The page id is in hex, the rest in decimal: page 0x1A, image 2, layer 0, frame 3 gives
  // ":CDI_1a_2_0_3".
  int n = std::snprintf(tail, sizeof tail, "%s_%x_%d_%d_%d", ":CDI", page_id, static_cast<int>(image_index),
                        static_cast<int>(layer), static_cast<int>(frame));
  if (n < 0 || static_cast<size_t>(n) >= sizeof tail) return ZK_ERR_GENERAL;
  const uint64_t base = eng_strlen(file);
  const uint64_t total = base + static_cast<uint64_t>(n) + 1;
  if (total > UINT32_MAX) return ZK_ERR_NO_MEMORY;
  auto* name = static_cast<char*>(eng_pool_alloc(&ctx->globals->pool, static_cast<uint32_t>(total)));
  if (!name) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  eng_memcpy(name, file, static_cast<uint32_t>(base));
  // The extra byte copies the terminator of the tail.
  eng_memcpy(name + base, tail, static_cast<uint32_t>(n) + 1);
  *out = name;
  return ZK_OK;
}
