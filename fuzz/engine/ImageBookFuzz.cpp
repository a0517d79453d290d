// Database-backed books from arbitrary bytes: the first byte picks what the
// rest is (the root database, a view's page database, the original-size
// list or the rotation tables); every input must give back its pool blocks.
#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "fuzz/engine/FuzzContext.h"

// Serves the input to the engine as a single named resource, held in file-scope variables that the
// two read callbacks share. Each run sets the bytes, size and name before anything is opened, then
// opens the databases over a hand-built document with one item. Selector 1 also loads a page set
// and chooses a level for its pages. The database state is freed last, before the pool's
// destructor counts what is still taken.
int obj_viewer_busy_check(ZkEngineContext* ctx) { return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1; }

namespace {

const uint8_t* g_bytes = nullptr;
uint32_t g_size = 0;
const char* g_name = nullptr;

int32_t size_of(ZkEngineContext*, void*, uint32_t, const char* name) {
  return std::strcmp(name, g_name) == 0 ? static_cast<int32_t>(g_size) : ZK_ERR_RESOURCE_MISSING;
}

int32_t read_of(ZkEngineContext*, void*, uint32_t, const char* name, uint32_t offset, uint8_t* buffer,
                uint32_t count) {
  if (std::strcmp(name, g_name) != 0) return ZK_ERR_RESOURCE_MISSING;
  if (offset >= g_size) return 0;
  // The check above keeps offset below g_size, so the subtraction cannot wrap. With 10 bytes,
  // offset 8 and count 4, two bytes are copied and 2 is returned.
  uint32_t n = g_size - offset < count ? g_size - offset : count;
  std::memcpy(buffer, g_bytes + offset, n);
  return static_cast<int32_t>(n);
}

const ZkBookResourceOps kOps = {size_of, read_of};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  zkfuzz::PoolContext pool;
  ZkEngineContext* ctx = &pool.ctx;
  ctx->globals->book_resources = &kOps;
  g_bytes = data + 1;
  g_size = static_cast<uint32_t>(size - 1);
  static const char* const kNames[] = {"kjroot.db", "v/BigImage.db", "original_size_file_list.csv", "rotation.tbl"};
  // The mask keeps the index within the four names, so a first byte of 5 picks entry 1, the same
  // case tested below.
  g_name = kNames[data[0] & 3];

  DocumentRecord doc{};
  SectionItem item{};
  SectionItem* items[1] = {&item};
  doc.items = items;
  doc.item_count = 1;
  doc.content_kind = 1;
  item.document = &doc;
  uint16_t path[] = {'/', 'b', '/', 'k', 0};
  doc.path = path;
  bvf_dbpart_open(ctx, &doc, 1);
  if ((data[0] & 3) == 1) {
    // Matches the directory part of the name served for selector 1.
    uint16_t dir[] = {'v', 0};
    ViewRecord view{};
    view.directory = dir;
    ImageBook* book = nullptr;
    if (bvf_pageset_load(ctx, &doc, &view, &book) == 0 && book) {
      uint8_t level = 0;
      for (uint32_t p = 0; p < book->page_count; ++p) bvf_level_choose(book->pages[p], 600, 800, &level);
      bvf_pageset_free(ctx, book);
    }
  }
  bvf_db_state_free(ctx, &doc);
  return 0;
}
