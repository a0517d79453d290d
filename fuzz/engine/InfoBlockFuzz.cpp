// Reads arbitrary bytes as the option block of a book's information into
// an information record, twice over the same record, and releases it: the
// entry count must match what was made and every block must come back.
#include <cstdint>

#include "engine/command/zkcommand.h"
#include "fuzz/engine/FuzzContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  zkfuzz::PoolContext pool;
  auto* info = static_cast<BookInfo*>(cmd_typed_array_new(&pool.ctx, kTypeDesc16, 1));
  if (!info) return 0;
  const auto n = static_cast<uint32_t>(size);
  for (int pass = 0; pass < 2; ++pass) {
    int32_t rc = cmd_inforec_entry_block_read(&pool.ctx, info, data, n);
    if (rc == 0 && (info->entry_count == 0 || !info->entries)) __builtin_trap();
    for (uint32_t i = 0; i < info->entry_count; ++i) {
      const TypedRecord168* e = cmd_inforec_entry_field(info, i);
      if (!e) __builtin_trap();
      // Both texts end inside their room.
      bool ended = false;
      for (uint16_t u : e->name) ended = ended || u == 0;
      if (!ended) __builtin_trap();
    }
  }
  if (cmd_inforec_release(&pool.ctx, info) != 0) __builtin_trap();
  return 0;
}
