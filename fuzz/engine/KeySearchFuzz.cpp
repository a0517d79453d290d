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

// No local files here: every name comes from the index, so it stays in the book.
XswPathType xsw_path_type(const uint16_t*) { return XSW_PATH_MISSING; }
XswFile xsw_file_open(const uint16_t*, const uint16_t*) { return 0; }
int32_t xsw_file_seek(XswFile, int32_t, int32_t) { return -1; }
int32_t xsw_file_tell(XswFile) { return -1; }
int32_t xsw_file_read(void*, int32_t, int32_t, XswFile) { return -1; }
int32_t xsw_file_close(XswFile) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t n = (size_t(data[0]) << 8 | data[1]) % (size - 1);
  g_index.assign(reinterpret_cast<const char*>(data + 2), n);
  g_blocks.assign(reinterpret_cast<const char*>(data + 2 + n), size - 2 - n);

  if (!eng_root_pool_get()) eng_root_pool_create(nullptr, 1);
  constexpr uint32_t kRegion = 1 << 21;
  static uint8_t* region = static_cast<uint8_t*>(std::aligned_alloc(8, kRegion));
  auto* g = static_cast<ZkEngineGlobals*>(std::calloc(1, sizeof(ZkEngineGlobals)));
  ZkEngineContext ctx{};
  ctx.globals = g;
  ViewerRecord viewer{};
  int document = 0;
  viewer.document = reinterpret_cast<DocumentRecord*>(&document);
  g->viewer = &viewer;
  g->book_resources = &kBook;
  eng_pool_setup(&g->pool, eng_root_pool_get(), nullptr, nullptr, 0, nullptr, nullptr, 0);
  eng_pool_chunk_init(&g->pool, region, kRegion);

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
  if (g->pool.used != 0) std::abort();  // everything given back
  std::free(g);
  return 0;
}
