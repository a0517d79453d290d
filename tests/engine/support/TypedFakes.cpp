#include "tests/engine/support/TypedFakes.h"

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace zktest {

std::vector<ZkPtrArray*> text_block_releases;
int text_block_release_result = 0;
std::vector<DocumentRecord*> documents_destroyed;
std::vector<DocumentRecord*> documents_freed;
int doc_destroy_result = 0;
int textpos_allocs = 0, textpos_frees = 0;

void reset_typed_fakes() {
  text_block_releases.clear();
  text_block_release_result = 0;
  documents_destroyed.clear();
  documents_freed.clear();
  doc_destroy_result = 0;
  textpos_allocs = textpos_frees = 0;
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

// Text positions: plain pool blocks, so that the pool shows whether they
// are given back.
TextPosition* lay_textpos_alloc(ZkEngineContext* ctx) {
  ++zktest::textpos_allocs;
  void* p = eng_pool_alloc(&ctx->globals->pool, 32);
  if (!p) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return static_cast<TextPosition*>(p);
}

int lay_textpos_init(ZkEngineContext*, TextPosition* position) {
  return position ? 0 : ZK_ERR_GENERAL;
}

int lay_textpos_free(ZkEngineContext* ctx, TextPosition* position) {
  if (position) ++zktest::textpos_frees;
  eng_pool_free(&ctx->globals->pool, position);
  return 0;
}
