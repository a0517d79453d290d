// Reads arbitrary files as a book's viewer-state file; entries 0 and 2 of
// the item keep state, so their records are read when the count matches.
#include "fuzz/engine/FuzzContext.h"
#include "fuzz/engine/SideFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  zkfuzz::PoolContext pool;
  {
    zkfuzz::SideFileBook book(&pool.ctx, data, size, ".cop");
    if (!book.ready) return 0;
    if (UdtPage* pages = doc_udt_pages(&pool.ctx, book.item)) pages[0].state_flags = pages[2].state_flags = 1;
    doc_state_load(&pool.ctx, book.document());
  }
  return 0;
}
