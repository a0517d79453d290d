// Real resource references for tests: made on the pool with a copied name
// and appended to a list with the given number of holders.
#pragma once

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"

namespace zktest {

inline ResourceRef* listed_resource(ZkEngineContext* ctx, ZkList* list, const char* name, int32_t holders = 1,
                                    uint8_t kind = 0) {
  ResourceRef* r = lay_imageref_alloc(ctx);
  if (!r || lay_imageref_init(ctx, r, eng_strdup(ctx, name), kind, nullptr, nullptr, 0, 0) != 0) return nullptr;
  r->refcount = holders;
  if (list && eng_list_append(ctx, list, r) != 0) return nullptr;
  return r;
}

inline int list_length(const ZkList* list) {
  int n = 0;
  for (ZkListNode* node = list->head; node; node = node->next) ++n;
  return n;
}

}  // namespace zktest
