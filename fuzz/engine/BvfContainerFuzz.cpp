// Opens arbitrary bytes as a whole container file and asks every query of
// the handle table and the book information of it.
#include "engine/bvf/zkbvf.h"
#include "fuzz/engine/BvfMemoryFiles.h"
#include "fuzz/engine/FuzzContext.h"

// Runs the same input along three roads: through an open handle, as a page file and book
// information by path, and through the format check. The state is created first and freed last,
// because every call in between gets its context.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zkfuzz::PoolContext pool;
  ZkEngineContext* ctx = &pool.ctx;
  bvf_state_create(ctx);
  zkfuzz::serve("book.zbf", data, size);
  // This points into one of path16's four rotating buffers. It is used down to the format check,
  // so fewer than four further path16 calls may happen in between.
  const uint16_t* path = zkfuzz::path16("book.zbf");
  int32_t h = bvf_handle_open(path, ctx);
  if (h >= 0) {
    int32_t count = bvf_member_count(h, ctx);
    uint8_t buffer[4096];
    // The count comes from the input, so 64 members bound the time one run can take.
    for (int32_t i = 0; i < count && i < 64; ++i) {
      const char* name = nullptr;
      if (bvf_member_name(h, i, &name, ctx) != 0) continue;
      bvf_handle_read_member(h, name, buffer, sizeof buffer, ctx);
      BvfContainer* c = bvf_handle_container(h, ctx);
      bvf_dir_chunk_size(&c->directory, name, 0, c->file, ctx, 0);
      bvf_dir_read_chunk(&c->directory, name, 0, buffer, sizeof buffer, c->file, ctx, 0);
    }
    const char* first = nullptr;
    bvf_first_bvf_member(h, &first, ctx);
    char format[32], kind[5], a[64], b[64], text_c[256], charset[256];
    uint8_t type = 0, value = 0;
    bvf_format_and_kind(h, format, kind, ctx);
    for (int32_t i = 0; i < bvf_revision_count(h, ctx) && i < 8; ++i) bvf_revision_item(h, i, &type, a, b, text_c, ctx);
    bvf_extension_value(h, &value, ctx);
    bvf_charset_name(h, charset, ctx);
    BvfInfoRecord* info = nullptr;
    // The record is allocated by bvf_info_new, filled, and freed here before the handle is closed.
    if (bvf_info_new(&info, ctx) == 0) {
      bvf_info_by_handle(h, info, 0xFFFFFFFFu, ctx);
      bvf_info_free(info, ctx);
    }
    bvf_handle_close(h, ctx);
  }
  // The same bytes as a page file and by path.
  char t1[256], t2[256], t3[256], e1[256], picture_type[4];
  uint8_t* picture = nullptr;
  int32_t picture_size = 0;
  if (bvf_page_info_by_path(path, t1, t2, t3, e1, &picture, &picture_size, picture_type, ctx) == 0)
    bvf_free_if(picture, ctx);
  BvfInfoRecord* info = nullptr;
  if (bvf_info_new(&info, ctx) == 0) {
    bvf_info_by_path(path, info, 0xFFFFFFFFu, ctx);
    bvf_info_free(info, ctx);
  }
  ZkBookType book_type{};
  bvf_book_format_check(ctx, nullptr, path, &book_type);
  bvf_state_free(ctx);
  // Checked after the state is freed, so files that bvf_state_free closes count as closed. The
  // handle table outlives a run, and a handle left open would also take one of the eight slots
  // from later inputs.
  if (zkfuzz::open_handles() != 0) __builtin_trap();  // every file closed
  return 0;
}
