// The text search the search commands run on, scripted by the tests until
// the object layer's search lands.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/objects/zkobjects.h"

namespace zktest {

struct SearchFindScript {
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
