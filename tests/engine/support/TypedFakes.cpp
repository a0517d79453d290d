/*
 * Holds the script and the log that the wrapped text release uses, and clears the recorded
 * pointers without freeing them.
 */
#include "tests/engine/support/TypedFakes.h"

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace zktest {

std::vector<ZkPtrArray*> text_block_releases;
int text_block_release_result = 0;
bool real_text_block_release = false;

void reset_typed_fakes() {
  text_block_releases.clear();
  text_block_release_result = 0;
}

}  // namespace zktest

