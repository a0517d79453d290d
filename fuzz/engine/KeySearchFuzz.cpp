// A key-input index and its block file from arbitrary bytes: the first two
// bytes give the index length, the rest is split into the index and the
// block file. The header is parsed and a few keys are looked up.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"
#include "fuzz/engine/FuzzContext.h"

namespace {

EngineGlobalState* g_state = nullptr;
std::string g_index, g_blocks;

const std::string* file_of(const char* name) {
  if (std::strcmp(name, "index") == 0) return &g_index;
  return &g_blocks;  // the block file and the data file, whatever their names
}
int32_t size_of(ZkEngineContext*, void*, uint32_t, const char* name) {
  return static_cast<int32_t>(file_of(name)->size());
}
int32_t read_of(ZkEngineContext*, void*, uint32_t, const char* name, uint32_t offset, uint8_t* buffer,
                uint32_t count) {
  const std::string* f = file_of(name);
  if (offset >= f->size()) return 0;
  size_t n = f->size() - offset < count ? f->size() - offset : count;
  std::memcpy(buffer, f->data() + offset, n);
  return static_cast<int32_t>(n);
}
const ZkBookResourceOps kBook = {size_of, read_of};

}  // namespace

EngineGlobalState* cmd_global_state() { return g_state; }
void cmd_set_global_state(EngineGlobalState* state) { g_state = state; }
int obj_viewer_busy_check(ZkEngineContext* ctx) { return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1; }


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t n = (size_t(data[0]) << 8 | data[1]) % (size - 1);
  g_index.assign(reinterpret_cast<const char*>(data + 2), n);
  g_blocks.assign(reinterpret_cast<const char*>(data + 2 + n), size - 2 - n);

  zkfuzz::PoolContext pool(1 << 21);
  ZkEngineContext& ctx = pool.ctx;
  ZkEngineGlobals* g = pool.g;
  ViewerRecord viewer{};
  int document = 0;
  viewer.document = reinterpret_cast<DocumentRecord*>(&document);
  g->viewer = &viewer;
  g->book_resources = &kBook;

  KeySearch search;
  eng_keysearch_clear(&search);
  if (eng_keysearch_open(&ctx, nullptr, "index", &search) == 0) {
    const uint16_t keys[][6] = {{0x3042, 0}, {'A', 0}, {0xFF76, 0xFF9E, 0x30FC, 0}, {0x6F22, 0x5B57, 0}, {0}};
    for (auto& key : keys)
      for (int32_t mode : {0, 5}) {
        uint32_t count = 0, total = 0, first = 0;
        uint8_t** list = nullptr;
        if (eng_keysearch_find(&ctx, nullptr, key, &search, 8, &count, &list, &total, &first, mode) == 0)
          eng_pool_free(&g->pool, list);
      }
  }
  eng_keysearch_close(&ctx, &search);
  return 0;
}
