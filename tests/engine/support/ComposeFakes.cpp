#include "tests/engine/support/ComposeFakes.h"

#include "engine/compose/zkcompose.h"

namespace zktest {
int resource_releases = 0;
int mig_frees = 0;
int release_result = 0;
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
