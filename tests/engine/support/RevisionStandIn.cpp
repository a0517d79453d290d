/*
 * Answers the book layer's count and item reads from one shared entry, so every index below the
 * count yields the same type, texts and result.
 */
#include "tests/engine/support/RevisionStandIn.h"

#include <algorithm>
#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/zkengine.h"

namespace zktest {
RevisionEntry revision;
}

int32_t bvf_revision_count(int32_t, ZkEngineContext*) { return zktest::revision.count; }

int32_t bvf_revision_item(int32_t, int32_t index, uint8_t* type, char* a, char* b, char* c, ZkEngineContext*) {
  if (index < 0 || index >= zktest::revision.count) return ZK_ERR_BVF_ARGUMENT;
  *type = zktest::revision.type;
  const std::string* fields[] = {&zktest::revision.text_a, &zktest::revision.text_b, &zktest::revision.text_c};
  char* slots[] = {a, b, c};
  for (int i = 0; i < 3; ++i) std::memcpy(slots[i], fields[i]->data(), std::min<size_t>(fields[i]->size(), 64));
  // Returned after the slots are filled, so a scripted error still leaves the texts written.
  return zktest::revision.result;
}
