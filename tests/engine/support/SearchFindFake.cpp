#include "tests/engine/support/SearchFindFake.h"

namespace zktest {
SearchFindScript search_find;
}

int obj_search_find(ZkEngineContext*, const uint16_t*, SearchHitPosition* position, uint32_t flags) {
  auto& s = zktest::search_find;
  s.flags.push_back(flags);
  s.starts.push_back(*position);
  if (s.answers.empty()) return 250;
  const size_t i = s.flags.size() - 1 < s.answers.size() ? s.flags.size() - 1 : s.answers.size() - 1;
  const auto& a = s.answers[i];
  if (a.result == 0 || a.result == 251) *position = a.position;
  return a.result;
}
