// An engine context with a viewer whose side files are enabled, and a
// current document with one section item of three pages whose book is a
// small file in a private directory; the input is written as the side file
// before each run. Everything goes back to the pool at the end.
#pragma once

#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/HostFiles.h"

namespace zkfuzz {

inline const std::string& side_dir() {
  static const std::string dir = [] {
    std::string d = zktest::temp_dir();
    zktest::write_file(d + "/book.zbf", "0123456789abcdef");
    return d;
  }();
  return dir;
}

class SideFileBook {
 public:
  SideFileBook(ZkEngineContext* ctx, const uint8_t* data, size_t size, const char* suffix) : ctx_(ctx) {
    path_ = zktest::u16(side_dir() + "/book.zbf");
    file_ = side_dir() + "/book" + suffix;
    zktest::write_file(file_, std::string(reinterpret_cast<const char*>(data), size));
    viewer_.type = 2;
    viewer_.udt_enabled = 1;
    viewer_.state_enabled = 1;
    viewer_.document = &doc_;
    ctx->globals->viewer = &viewer_;
    doc_.path = path_.data();
    doc_.items = doc_.item_slot;
    doc_.item_count = 1;
    doc_.current_index = 0;
    item = doc_item_alloc(ctx);
    if (!item || doc_item_init(ctx, item) != 0) return;
    item->document = &doc_;
    doc_.item_slot[0] = item;
    if (doc_item_init_rest(ctx, item) != 0 || doc_item_entries_alloc(ctx, item, 3) != 0) return;
    for (uint32_t j = 0; j < 3; ++j) item->entries[j].id = 101 + j;
    ready = true;
  }
  ~SideFileBook() {
    ZkEngineContext* ctx = ctx_;
    viewer_.udt_enabled = 0;  // the release writes nothing back
    if (item) {
      doc_udt_item_release(ctx, item);
      doc_item_free(ctx, item);
    }
    obj_named_list_free(ctx, doc_.udt_variables);
    eng_pool_free(&ctx->globals->pool, doc_.viewer_settings.option_a);
    eng_pool_free(&ctx->globals->pool, doc_.viewer_settings.option_b);
    ctx->globals->viewer = nullptr;
  }
  SideFileBook(const SideFileBook&) = delete;
  SideFileBook& operator=(const SideFileBook&) = delete;

  DocumentRecord* document() { return &doc_; }
  const std::string& file() const { return file_; }

  SectionItem* item = nullptr;
  bool ready = false;

 private:
  ZkEngineContext* ctx_;
  ViewerRecord viewer_{};
  DocumentRecord doc_{};
  std::vector<uint16_t> path_;
  std::string file_;
};

}  // namespace zkfuzz
