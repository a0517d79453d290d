#include "tests/engine/support/SearchFindFake.h"

namespace zktest {
SearchFindScript search_find;
}

int real_search_find(ZkEngineContext* ctx, const uint16_t* key, SearchHitPosition* position, uint32_t flags) __asm__(
    "__real__Z15obj_search_findP15ZkEngineContextPKtP17SearchHitPositionj");

extern "C" int __wrap__Z15obj_search_findP15ZkEngineContextPKtP17SearchHitPositionj(ZkEngineContext* ctx,
                                                                                   const uint16_t* key,
                                                                                   SearchHitPosition* position,
                                                                                   uint32_t flags) {
  auto& s = zktest::search_find;
  if (!s.scripted) return real_search_find(ctx, key, position, flags);
  s.flags.push_back(flags);
  s.starts.push_back(*position);
  if (s.answers.empty()) return 250;
  const size_t i = s.flags.size() - 1 < s.answers.size() ? s.flags.size() - 1 : s.answers.size() - 1;
  const auto& a = s.answers[i];
  if (a.result == 0 || a.result == 251) *position = a.position;
  return a.result;
}
