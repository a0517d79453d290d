// Fakes of the markup and composition steps that typed-record releases call.
#pragma once

#include <cstdint>
#include <vector>

struct DocumentRecord;
struct ZkPtrArray;

namespace zktest {

// Text structures handed to doc_text_block_release, and its answer.
extern std::vector<ZkPtrArray*> text_block_releases;
extern int text_block_release_result;
// Documents destroyed and returned to the pool, and the destroy answer.
extern std::vector<DocumentRecord*> documents_destroyed;
extern std::vector<DocumentRecord*> documents_freed;
extern int doc_destroy_result;
// Text positions made and freed.
extern int textpos_allocs, textpos_frees;

void reset_typed_fakes();

}  // namespace zktest
