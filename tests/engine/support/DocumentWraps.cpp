/*
 * Lets tests make single steps of the search page's life fail while the engine's real functions do
 * the work. Each wrapped step is logged through fails and reports an error if fail_step names it.
 * The zktest globals have the same names as those in DocumentFakes.cpp, so a test binary can link
 * only one of the two.
 */
#include "tests/engine/support/DocumentWraps.h"

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace zktest {

std::string fail_step;
std::vector<std::string> document_calls;
bool search_enter_at_scripted = false;

void reset_document_fakes() {
  fail_step.clear();
  document_calls.clear();
  search_enter_at_scripted = false;
}

}  // namespace zktest

namespace {

bool fails(const char* step) {
  zktest::document_calls.push_back(step);
  return zktest::fail_step == step;
}

}  // namespace

extern "C" {
SearchPage* __real__Z19doc_search_page_newP15ZkEngineContext(ZkEngineContext* ctx);
int __real__Z20doc_search_page_initP15ZkEngineContextP10SearchPage(ZkEngineContext* ctx, SearchPage* page);
int __real__Z20doc_search_page_freeP15ZkEngineContextP10SearchPage(ZkEngineContext* ctx, SearchPage* page);

SearchPage* __wrap__Z19doc_search_page_newP15ZkEngineContext(ZkEngineContext* ctx) {
  // A scripted failure returns before the real function runs, so nothing is allocated.
  if (fails("search-new")) return nullptr;
  return __real__Z19doc_search_page_newP15ZkEngineContext(ctx);
}

int __wrap__Z20doc_search_page_initP15ZkEngineContextP10SearchPage(ZkEngineContext* ctx, SearchPage* page) {
  if (fails("search-init")) return ZK_ERR_GENERAL;
  return __real__Z20doc_search_page_initP15ZkEngineContextP10SearchPage(ctx, page);
}

int __wrap__Z20doc_search_page_freeP15ZkEngineContextP10SearchPage(ZkEngineContext* ctx, SearchPage* page) {
  // The real free runs first, so the page is released even when the step is scripted to fail; only
  // the answer changes.
  const int rc = __real__Z20doc_search_page_freeP15ZkEngineContextP10SearchPage(ctx, page);
  return fails("search-free") ? ZK_ERR_GENERAL : rc;
}
}

extern "C" {
int __real__Z19obj_search_enter_atP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordii(
    ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, int32_t a, int32_t b);
int __wrap__Z19obj_search_enter_atP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordii(
    ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, int32_t a, int32_t b) {
  // This has a switch of its own and does not consult fail_step. The call is logged only when
  // scripted, so a real entry leaves no trace in document_calls.
  if (!zktest::search_enter_at_scripted)
    return __real__Z19obj_search_enter_atP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordii(ctx, flow, document,
                                                                                                  a, b);
  zktest::document_calls.push_back("search-enter-at");
  return ZK_OK;
}
}
