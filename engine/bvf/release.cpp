// What the layers above release or read of database-backed content, kept
// apart so that they link without the rest of the content code.
#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

// Callers here return only null or ZK_ERR_GENERAL, so the real cause is left in last_error.
void out_of_memory(ZkEngineContext* ctx) {
  if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
}

}  // namespace

// Creates the state on first use and returns the same one afterwards; null means no document or no
// memory.
DbDocumentState* bvf_db_state(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!document) return nullptr;
  if (document->db_state) return document->db_state;
  // The zero fill lets bvf_db_state_free run at any time, as members not yet set are null.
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
  // Attached only when both arrays are ready, so a document does not get a half-built state.
  document->db_state = state;
  return state;
}

void bvf_db_state_free(ZkEngineContext* ctx, DocumentRecord* document) {
  DbDocumentState* state = document ? document->db_state : nullptr;
  if (!state) return;
  for (ZkPtrArray* a : {&state->size_names, &state->size_replacements}) {
    // The arrays own their elements, which must be freed before the array that lists them.
    for (uint32_t i = 0; i < a->count; ++i) bvf_free_if(a->items[i], ctx);
    eng_ptrarray_free(ctx, a);
  }
  bvf_viewlist_free(ctx, state->view_list);
  bvf_free_if(state->work_dir, ctx);
  // The document may borrow the rotation class as its class table. That link is cut before the
  // free below, or it would point to released memory.
  if (document->class_table == state->rotation_class) {
    document->class_table = nullptr;
    document->class_table_mode = 0;
  }
  bvf_free_if(state->rotation_class, ctx);
  bvf_free_if(state->rotation_flags, ctx);
  bvf_free_if(state->text_flow, ctx);
  bvf_free_if(state->view_rect, ctx);
  bvf_free_if(state->settings, ctx);
  bvf_free(state, ctx);
  document->db_state = nullptr;
}

void bvf_ib_close(ZkEngineContext* ctx, SectionItem* item) {
  if (!item || !item->bvf_record) return;
  bvf_pageset_free(ctx, static_cast<ImageBook*>(item->bvf_record));
  // Makes a second close of the same item do nothing.
  item->bvf_record = nullptr;
}

// Writes the tag and the current page index of the book; on an error the position is untouched.
int32_t bvf_ib_make_position(ZkEngineContext*, ViewerRecord* viewer, EngineValueRecord* position) {
  ImageBook* book = viewer ? bvf_ib_of(viewer->document) : nullptr;
  if (!book || !position) return ZK_ERR_GENERAL;
  position->first = static_cast<int32_t>(kBimgTag);
  position->third = book->current;
  return ZK_OK;
}

namespace {

constexpr char kTextFlowName[] = "/bvmrf.bvf";

// A 16-bit text of the view as 8-bit ASCII into out (size bytes with the
// terminator); false for a character outside it or a text too long.
bool ascii_of(const uint16_t* text, char* out, uint32_t size) {
  uint32_t n = 0;
  for (; text[n]; ++n) {
    // With size 8, up to seven characters fit. After false, out may lack a terminator and must not
    // be used.
    if (n + 1 >= size || text[n] >= 0x80) return false;
    out[n] = static_cast<char>(text[n]);
  }
  out[n] = 0;
  return true;
}

}  // namespace

// ZK_OK does not mean that a path was set: a document with nothing to name returns it too, with
// text_flow left as it was.
int32_t bvf_db_text_flow(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!ctx || !document) return ZK_ERR_GENERAL;
  DbDocumentState* state = document->db_state;
  if (!state || state->image_part || !state->view_list || state->view_list->view_count == 0) return ZK_OK;
  ViewRecord* first = nullptr;
  if (bvf_viewlist_first(ctx, state->view_list, &first) != ZK_OK || !first) return ZK_ERR_GENERAL;
  if (first->type != 0 || !first->directory || !first->directory[0] || !first->version) return ZK_OK;
  // The version text names the flow's format version, as a container's
  // header does ("2.30"): what the container layer reads, it opens.
  char version[8];
  if (!ascii_of(first->version, version, sizeof version)) return ZK_ERR_VERSION;
  const int32_t v = bvf_version_parse(version);
  // The terminator must be the fifth character, so a longer text such as "2.301" is turned away.
  if (v < 200 || v > 250 || version[4] != 0) return ZK_ERR_VERSION;
  char name[256];
  // The room is 256 - 10 = 246, so a directory has at most 245 characters; with the 11 bytes of
  // the file name and its terminator that fills the buffer exactly.
  const uint32_t room = sizeof name - (sizeof kTextFlowName - 1);
  if (!ascii_of(first->directory, name, room)) return ZK_ERR_GENERAL;
  bvf_memcpy(name + eng_strlen(name), kTextFlowName, sizeof kTextFlowName);
  if (eng_book_name_check(name) != ZK_OK) return ZK_ERR_GENERAL;
  const uint32_t n = eng_strlen(name) + 1;
  auto* copy = static_cast<char*>(bvf_malloc(n, ctx));
  if (!copy) {
    out_of_memory(ctx);
    return ZK_ERR_GENERAL;
  }
  bvf_memcpy(copy, name, n);
  // The old path is freed only once the new copy exists, so a failure keeps it.
  bvf_free_if(state->text_flow, ctx);
  state->text_flow = copy;
  return ZK_OK;
}
