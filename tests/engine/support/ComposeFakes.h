// Fakes of the composition layer's resource services: they count calls and
// answer what the test sets.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace zktest {

extern int resource_releases;
extern int mig_frees;
extern int release_result;  // what lay_resource_release answers
// Stands in for the eviction of lay_resource_min_level: sets evicted and
// answers a result; unset, nothing is evicted.
extern std::function<int(int32_t level, uint32_t* evicted)> evict;
extern int evictions;  // calls so far
// The book path lay_doc_path answers (0-terminated; empty: null).
extern std::vector<uint16_t> book_path;

}  // namespace zktest
