#include "tests/engine/support/TypedFakes.h"

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace zktest {

std::vector<ZkPtrArray*> text_block_releases;
int text_block_release_result = 0;
std::vector<DocumentRecord*> documents_destroyed;
std::vector<DocumentRecord*> documents_freed;
int doc_destroy_result = 0;

void reset_typed_fakes() {
  text_block_releases.clear();
  text_block_release_result = 0;
  documents_destroyed.clear();
  documents_freed.clear();
  doc_destroy_result = 0;
}

}  // namespace zktest

int doc_text_block_release(ZkEngineContext*, ZkPtrArray* text) {
  zktest::text_block_releases.push_back(text);
  return text ? zktest::text_block_release_result : 0;
}

int lay_doc_destroy(ZkEngineContext*, DocumentRecord* document) {
  zktest::documents_destroyed.push_back(document);
  return zktest::doc_destroy_result;
}

// The fake documents of the tests are the tests' own memory.
int lay_doc_free_block(ZkEngineContext*, DocumentRecord* document) {
  zktest::documents_freed.push_back(document);
  return 0;
}
