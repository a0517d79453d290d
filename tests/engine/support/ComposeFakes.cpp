#include "tests/engine/support/ComposeFakes.h"

#include "engine/compose/zkcompose.h"

namespace zktest {
int resource_releases = 0;
int mig_frees = 0;
int release_result = 0;
std::function<int(int32_t, uint32_t*)> evict;
int evictions = 0;
std::vector<uint16_t> book_path;
}  // namespace zktest

namespace {
int g_list = 0;
}

int lay_resource_release(ZkEngineContext*, ZkList* list, ResourceRef*) {
  if (list != reinterpret_cast<ZkList*>(&g_list)) return -255;
  ++zktest::resource_releases;
  return zktest::release_result;
}

int lay_mig_free(ZkEngineContext*, MigImage*) {
  ++zktest::mig_frees;
  return 0;
}

ZkList* lay_doc_resource_list(DocumentRecord*) { return reinterpret_cast<ZkList*>(&g_list); }

int lay_resource_min_level(ZkEngineContext*, ZkList* list, int32_t level, uint32_t* out) {
  if (list != reinterpret_cast<ZkList*>(&g_list) || !out) return -255;
  ++zktest::evictions;
  *out = 0;
  return zktest::evict ? zktest::evict(level, out) : 0;
}

const uint16_t* lay_doc_path(DocumentRecord*) {
  return zktest::book_path.empty() ? nullptr : zktest::book_path.data();
}
