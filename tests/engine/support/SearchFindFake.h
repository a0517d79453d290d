// The object layer's text search as the search-command tests script it,
// through a linker wrap; unscripted, the real search runs.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/objects/zkobjects.h"

namespace zktest {

struct SearchFindScript {
  bool scripted = false;
  // Each call takes the next answer (the last one repeats): the result and
  // the position written back on 0 and 251.
  struct Answer {
    int result;
    SearchHitPosition position;
  };
  std::vector<Answer> answers;
  std::vector<uint32_t> flags;            // of every call
  std::vector<SearchHitPosition> starts;  // of every call
};
extern SearchFindScript search_find;

}  // namespace zktest
