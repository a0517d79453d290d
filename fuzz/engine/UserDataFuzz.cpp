// Runs the user-data file readers over arbitrary files: the load of an
// open book, each page's notes, the note iterator and the reader of a
// closed book's file, with every list it fills.
#include <vector>

#include "fuzz/engine/FuzzContext.h"
#include "fuzz/engine/SideFileFuzz.h"

namespace {

void drop_views(zkfuzz::PoolContext& pool, ZkPtrArray* list) {
  for (uint32_t i = 0; i < list->count; ++i) {
    auto* e = static_cast<BookmarkEntry*>(list->items[i]);
    eng_pool_free(&pool.g->pool, e->comment);
    eng_pool_free(&pool.g->pool, e);
  }
  eng_ptrarray_free(&pool.ctx, list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  zkfuzz::PoolContext pool;
  {
    zkfuzz::SideFileBook book(&pool.ctx, data, size, ".udt");
    if (!book.ready) return 0;
    ZkEngineContext* ctx = &pool.ctx;
    doc_udt_load(ctx, book.document());
    if (UdtPage* pages = doc_udt_pages(ctx, book.item))
      for (uint32_t j = 0; j < 3; ++j) doc_udt_load_page_notes(ctx, &pages[j], 0);
    std::vector<uint8_t> text(65536);
    uint32_t page = 0, entry = 0, count = 0, start = 0;
    for (int guard = 0; guard < 70000 && page != 0xFFFFFFFF; ++guard)
      if (doc_udt_next_note(ctx, &page, &entry, text.data(), &start, &count) != 0) break;
    ZkPtrArray positions{}, bookmarks{}, note_pages{}, notes{};
    std::vector<uint16_t> path = zktest::u16(book.file());
    doc_udt_read_file(ctx, path.data(), 7, 1, 1000, 1, 100000, &positions, &bookmarks, &note_pages, &notes);
    drop_views(pool, &positions);
    drop_views(pool, &bookmarks);
    doc_text_block_release(ctx, &notes);
    eng_ptrarray_free(ctx, &notes);
    eng_ptrarray_free(ctx, &note_pages);
  }
  return 0;
}
