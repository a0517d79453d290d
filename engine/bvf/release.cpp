// What the layers above release or read of database-backed content, kept
// apart so that they link without the rest of the content code.
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

void out_of_memory(ZkEngineContext* ctx) {
  if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
}

}  // namespace

DbDocumentState* bvf_db_state(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!document) return nullptr;
  if (document->db_state) return document->db_state;
  auto* state = static_cast<DbDocumentState*>(bvf_calloc(1, sizeof(DbDocumentState), ctx));
  if (!state) {
    out_of_memory(ctx);
    return nullptr;
  }
  if (eng_ptrarray_init(ctx, &state->size_names, 5, 5) != ZK_OK ||
      eng_ptrarray_init(ctx, &state->size_replacements, 5, 5) != ZK_OK) {
    eng_ptrarray_free(ctx, &state->size_names);
    bvf_free(state, ctx);
    out_of_memory(ctx);
    return nullptr;
  }
  document->db_state = state;
  return state;
}

void bvf_db_state_free(ZkEngineContext* ctx, DocumentRecord* document) {
  DbDocumentState* state = document ? document->db_state : nullptr;
  if (!state) return;
  for (ZkPtrArray* a : {&state->size_names, &state->size_replacements}) {
    for (uint32_t i = 0; i < a->count; ++i) bvf_free_if(a->items[i], ctx);
    eng_ptrarray_free(ctx, a);
  }
  bvf_viewlist_free(ctx, state->view_list);
  bvf_free_if(state->work_dir, ctx);
  if (document->class_table == state->rotation_class) {
    document->class_table = nullptr;
    document->class_table_mode = 0;
  }
  bvf_free_if(state->rotation_class, ctx);
  bvf_free_if(state->rotation_flags, ctx);
  bvf_free_if(state->view_rect, ctx);
  bvf_free_if(state->settings, ctx);
  bvf_free(state, ctx);
  document->db_state = nullptr;
}

void bvf_ib_close(ZkEngineContext* ctx, SectionItem* item) {
  if (!item || !item->bvf_record) return;
  bvf_pageset_free(ctx, static_cast<ImageBook*>(item->bvf_record));
  item->bvf_record = nullptr;
}

int32_t bvf_ib_make_position(ZkEngineContext*, ViewerRecord* viewer, EngineValueRecord* position) {
  ImageBook* book = viewer ? bvf_ib_of(viewer->document) : nullptr;
  if (!book || !position) return ZK_ERR_GENERAL;
  position->first = static_cast<int32_t>(kBimgTag);
  position->third = book->current;
  return ZK_OK;
}
