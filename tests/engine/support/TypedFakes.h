// Fakes of the markup steps that typed-record releases call.
#pragma once

#include <cstdint>
#include <vector>

struct ZkPtrArray;

namespace zktest {

// Text structures handed to doc_text_block_release, and its answer.
extern std::vector<ZkPtrArray*> text_block_releases;
extern int text_block_release_result;
// Set: the real release runs instead (tests that keep notes on real books).
extern bool real_text_block_release;

void reset_typed_fakes();

}  // namespace zktest
