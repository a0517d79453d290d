// Command 4304: properties of the open book, or of a book file opened only
// for the call on a content object without content.
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"

namespace {

void release(ZkEngineContext* ctx, void* block) {
  if (block) eng_pool_free(&ctx->globals->pool, block);
}

// The reads the option bits ask for, from the viewer's open document.
int32_t read_properties(ZkEngineContext* ctx, ViewerRecord* v, ReqBookProperties* r) {
  if (r->options & 0x1) {
    int32_t fits = 0;  // not kept
    if (cmd_doc_size_check(ctx, v, &fits, &r->document_values[0], &r->document_values[1]) != ZK_OK)
      return ZK_ERR_STEP_FAILED;
  }
  if (r->options & 0x2) {
    int32_t count = 0, value = 0;
    uint16_t* list = nullptr;
    if (cmd_item_get_page_list(ctx, v, &count, &value, &list) != ZK_OK) return ZK_ERR_STEP_FAILED;
    release(ctx, r->page_list);
    r->page_count = count;
    r->page_value = value;
    r->page_list = list;
  }
  if (r->options & 0x4) {
    int32_t kind = 0;
    uint16_t *first = nullptr, *second = nullptr;
    if (cmd_doc_get_stamp(ctx, v, &kind, &first, &second) != ZK_OK) return ZK_ERR_STEP_FAILED;
    if (kind == 3 || kind == 4) {
      release(ctx, r->stamp->first);
      release(ctx, r->stamp->second);
      r->stamp->kind = kind;
      r->stamp->first = first;
      r->stamp->second = second;
    } else {
      release(ctx, first);
      release(ctx, second);
    }
  }
  if (r->options & 0x8) {
    int32_t mask = 0;
    if (cmd_item_text_class_mask(ctx, v, &mask) != ZK_OK) return ZK_ERR_STEP_FAILED;
    // Bits 1, 2 and 4 of the mask, as the object-state query reads them.
    if (mask & 0x2) r->flags |= 0x8;
    if (mask & 0x4) r->flags |= 0x10;
    if (mask & 0x10) r->flags |= 0x40;
  }
  if (r->options & 0x40) {
    uint32_t size = 0;
    if (cmd_pkg_opf_size(ctx, v, &size) != ZK_OK) return ZK_ERR_STEP_FAILED;
    auto* block = size > 0 ? static_cast<uint8_t*>(eng_pool_alloc(&ctx->globals->pool, size)) : nullptr;
    if (size > 0 && !block) return ZK_ERR_POOL_FAILED;
    if (block) std::memset(block, 0, size);
    if (block && cmd_pkg_opf_read(ctx, v, block, size) != ZK_OK) {
      release(ctx, block);
      return ZK_ERR_STEP_FAILED;
    }
    release(ctx, r->opf);
    r->opf = block;
  }
  return ZK_OK;
}

// A viewer made for the call: the book is opened, read and closed again.
int32_t read_from_file(EngineContentObject* object, ReqBookProperties* r) {
  ZkEngineContext* ctx = object->context;
  const EngineOpenParams* p = r->open;
  ViewerRecord* v = cmd_viewer_new(ctx);
  if (!v) return ZK_ERR_STEP_FAILED;
  cmd_viewer_set_current(ctx, v);
  int32_t result = ZK_OK;
  if (cmd_viewer_set_name_b(ctx, v, p->name_a, p->name_a_value) != ZK_OK ||
      cmd_viewer_set_name_a(ctx, v, p->name_b, p->name_b_value) != ZK_OK ||
      cmd_viewer_set_locator(ctx, v, p->locator) != ZK_OK) {
    result = ZK_ERR_STEP_FAILED;
  } else if (int32_t opened = cmd_doc_open(ctx, v, p->path, p->access); opened != ZK_OK) {
    result = cmd_open_result_map(opened);
  } else {
    result = read_properties(ctx, v, r);
    cmd_doc_close(ctx, v);
  }
  cmd_viewer_free(ctx, v);
  cmd_viewer_set_current(ctx, nullptr);
  return result;
}

}  // namespace

int32_t cmd_book_properties_get(EngObj* object, void* argument) {
  auto* r = static_cast<ReqBookProperties*>(argument);
  if (!r || !r->stamp) return ZK_ERR_NULL_ARGUMENT;
  auto* rec = static_cast<ContentObjectRecord*>(object->record);
  if (rec->kind == 0) {
    if (!r->open || cmd_open_name_check(r->open) != ZK_OK) return ZK_ERR_NULL_ARGUMENT;
    if (r->options & 0x10) {
      int32_t value = 0;
      if (cmd_bvf_member_query(object->context, r->open->path, r->member_value, &value) != ZK_OK)
        return ZK_ERR_STEP_FAILED;
      r->member_value = value;
      return ZK_OK;
    }
    return read_from_file(object, r);
  }
  if (rec->kind != 1 && rec->kind != 6 && rec->kind != 15) return ZK_ERR_STEP_FAILED;
  return read_properties(object->context, rec->viewer, r);
}
