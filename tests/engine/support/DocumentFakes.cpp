#include "tests/engine/support/DocumentFakes.h"

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace zktest {

std::string fail_step;
std::vector<std::string> document_calls;
std::vector<std::pair<ContentNode*, FontRecord*>> run_fonts;

void reset_document_fakes() {
  fail_step.clear();
  document_calls.clear();
  run_fonts.clear();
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

SectionItem* doc_item_alloc(ZkEngineContext* ctx) {
  if (fails("item-alloc")) return nullptr;
  auto* item = static_cast<SectionItem*>(eng_pool_alloc(&ctx->globals->pool, sizeof(SectionItem)));
  if (!item) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return item;
}

int doc_item_init(ZkEngineContext*, SectionItem* item) {
  if (fails("item-init") || !item) return ZK_ERR_GENERAL;
  *item = SectionItem{};
  return ZK_OK;
}

int doc_item_init_rest(ZkEngineContext*, SectionItem* item) {
  return fails("item-rest") || !item || !item->document ? ZK_ERR_GENERAL : ZK_OK;
}

int doc_item_free(ZkEngineContext* ctx, SectionItem* item) {
  eng_pool_free(&ctx->globals->pool, item);
  return fails("item-free") ? ZK_ERR_GENERAL : ZK_OK;
}

SearchPage* doc_search_page_new(ZkEngineContext* ctx) {
  if (fails("search-new")) return nullptr;
  auto* page = eng_pool_alloc(&ctx->globals->pool, sizeof(SearchPageBlock));
  if (!page) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return static_cast<SearchPage*>(page);
}

int doc_search_page_init(ZkEngineContext*, SearchPage* page) {
  if (fails("search-init") || !page) return ZK_ERR_GENERAL;
  reinterpret_cast<SearchPageBlock*>(page)->ready = 1;
  return ZK_OK;
}

int doc_search_page_free(ZkEngineContext* ctx, SearchPage* page) {
  eng_pool_free(&ctx->globals->pool, page);
  return fails("search-free") ? ZK_ERR_GENERAL : ZK_OK;
}

// Run lists: the two arrays of the list; the runs belong to the tests.
int doc_runlist_init(ZkEngineContext* ctx, RunList* runs) {
  if (!runs) return ZK_ERR_GENERAL;
  *runs = RunList{};
  runs->text_min = -1;
  runs->empty_scale = -1;
  if (eng_ptrarray_init(ctx, &runs->items, 15, 5) != ZK_OK) return ZK_ERR_GENERAL;
  if (eng_ptrarray_init(ctx, &runs->marks, 15, 5) != ZK_OK) {
    eng_ptrarray_free(ctx, &runs->items);
    return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

int doc_runlist_clear(ZkEngineContext* ctx, RunList* runs) {
  if (!runs) return ZK_ERR_GENERAL;
  eng_ptrarray_free(ctx, &runs->items);
  eng_ptrarray_free(ctx, &runs->marks);
  return ZK_OK;
}

int doc_run_set_font(ZkEngineContext*, ContentNode* run, FontRecord* font) {
  if (!run || !font) return ZK_ERR_GENERAL;
  ++font->refcount;
  zktest::run_fonts.emplace_back(run, font);
  return ZK_OK;
}
