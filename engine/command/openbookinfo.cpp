// The book information record of the open document.
#include <initializer_list>

#include "engine/command/viewcheck.h"

namespace {

// Every text the information fills starts empty; the availability flag
// says the record holds what there is.
void clear_texts(BookInfo* b) {
  for (uint16_t* text : {b->text_a, b->text_b, b->text_c, b->text_d, b->text_e, b->text_f, b->text_g,
                         b->text_h, b->text_i, b->text_j})
    text[0] = 0;
  b->number_a = 1;
}

}  // namespace

BookInfo* cmd_book_info_new(ZkEngineContext* ctx) {
  return static_cast<BookInfo*>(cmd_typed_array_new(ctx, kTypeDesc16, 1));
}

int32_t cmd_book_info_of_document(ZkEngineContext* ctx, ViewerRecord* viewer, BookInfo* record) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  if (int rc = eng_pending_flush(ctx); rc != ZK_OK) return rc;
  const int32_t r = zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!cmd_typed_is(record, 16) || !viewer->document) return ZK_ERR_GENERAL;
    clear_texts(record);
    // No book header is kept with an open document: markup books answer
    // empty, like plain text, which has none.
    const uint32_t kind = viewer->document->content_kind;
    return kind == 1 || kind == 2 ? ZK_OK : ZK_ERR_REFUSED;
  });
  const int flushed = eng_pending_flush(ctx);
  return r != ZK_OK ? r : flushed;
}
