// The object layer's text search (the find and the markup-book search with
// its texts) as the search-command tests script it, through linker wraps;
// unscripted, the real search runs.
#pragma once

#include <cstdint>
#include <string>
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
    std::u16string before{}, hit{}, after{};  // the markup search's texts of a hit
  };
  std::vector<Answer> answers;
  std::vector<uint32_t> flags;            // of every call
  std::vector<SearchHitPosition> starts;  // of every call
};
extern SearchFindScript search_find;

}  // namespace zktest
