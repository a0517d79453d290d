/*
 * Replaces the engine's search page functions with small pool blocks; each call goes through
 * fails, which logs the step and tells whether fail_step names it.
 */
#include "tests/engine/support/DocumentFakes.h"

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace zktest {

std::string fail_step;
std::vector<std::string> document_calls;

void reset_document_fakes() {
  fail_step.clear();
  document_calls.clear();
}

}  // namespace zktest

namespace {

bool fails(const char* step) {
  zktest::document_calls.push_back(step);
  return zktest::fail_step == step;
}

struct SearchPageBlock {
  int32_t ready;
};

}  // namespace

SearchPage* doc_search_page_new(ZkEngineContext* ctx) {
  if (fails("search-new")) return nullptr;
  auto* page = eng_pool_alloc(&ctx->globals->pool, sizeof(SearchPageBlock));
  if (!page) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return static_cast<SearchPage*>(page);
}

int doc_search_page_init(ZkEngineContext*, SearchPage* page) {
  if (fails("search-init") || !page) return ZK_ERR_GENERAL;
  // Marks the block through the fake's own layout; the SearchPage pointer is really a
  // SearchPageBlock here.
  reinterpret_cast<SearchPageBlock*>(page)->ready = 1;
  return ZK_OK;
}

int doc_search_page_free(ZkEngineContext* ctx, SearchPage* page) {
  eng_pool_free(&ctx->globals->pool, page);
  // The block is already back in the pool when a scripted failure is reported, so such a failure
  // leaves no leak.
  return fails("search-free") ? ZK_ERR_GENERAL : ZK_OK;
}

