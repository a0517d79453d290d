// Opens arbitrary binary books and reads every page's object with its
// flows, blocks, block texts, anchors, link areas, their action lists and
// region flows, makes each page into the base's flow record and walks its
// blocks, and reads every file as a sound-and-image record. The input is a
// packed set of files (the book writer's pack_book); every pool block must
// be back at the end.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "fuzz/engine/FuzzContext.h"
#include "tools/bookwriter/ServedBook.h"

namespace {
auto& g_files = zktools::served_book;

void unpack(const uint8_t* data, size_t size) {
  g_files.clear();
  size_t at = 0;
  while (at < size) {
    size_t n = data[at++];
    if (size - at < n + 4) break;
    std::string name(reinterpret_cast<const char*>(data + at), n);
    at += n;
    size_t length = (size_t(data[at]) << 24) | (size_t(data[at + 1]) << 16) | (size_t(data[at + 2]) << 8) | data[at + 3];
    at += 4;
    if (length > size - at) length = size - at;
    g_files[name].assign(data + at, data + at + length);
    at += length;
  }
}

void read_lazy_actions(ZkEngineContext* ctx, ObjFlow* flow, ObjCursor c) {
  ObjActionList* list = nullptr;
  if (c.file && obj_read_action_list(ctx, &c, flow, &list) == 0) obj_action_list_free(ctx, list);
}

void read_page(ZkEngineContext* ctx, const ObjPageEntry* page) {
  ObjFlow flow{};
  if (obj_read_page_object(ctx, page, &flow) == 0) {
    uint32_t start = 0;
    for (uint32_t i = 1; flow.blocks && i <= flow.block_count && i <= 64; ++i) {
      if (flow.structure == 786) {
        obj_block_starts_load9(ctx, &flow, static_cast<uint16_t>(i), &start);
        obj_block_read9(ctx, &flow, static_cast<uint16_t>(i));
      } else if (flow.structure == 792) {
        obj_block_starts_load12(ctx, &flow, static_cast<uint16_t>(i), &start);
        obj_block_read12(ctx, &flow, static_cast<uint16_t>(i));
      }
      if (flow.blocks[i]) obj_read_block_text(ctx, &flow, flow.blocks[i]);
    }
    AnchorNode* node = nullptr;
    for (uint32_t id : {0u, 1u, 258u, 0xFFFFFFFFu}) obj_anchor_load(ctx, &flow, id, &node);
    if (flow.links) {
      if (flow.links->has_actions) read_lazy_actions(ctx, &flow, flow.links->actions);
      for (uint32_t i = 0; i < flow.links->count; ++i) read_lazy_actions(ctx, &flow, flow.links->areas[i].actions);
    }
    ObjCursor frame{};
    for (uint32_t i : {0u, 255u, 299u}) obj_frame_offset(ctx, &frame, &flow, i);
  }
  obj_flow_clear(ctx, &flow);
  uint32_t lengths[101];
  uint32_t count = 0;
  obj_page_object_blocks(ctx, page, 0, lengths, &count);
}

// The page as the base's flow record: its blocks and their ends as the
// base asks for them, then the record and all it read go.
void make_page(ZkEngineContext* ctx, SectionItem* item, uint32_t page) {
  ZkContentHeader* h = nullptr;
  if (obj_page_object_create(ctx, item, page, &h) != 0 || !h) return;
  auto* f = reinterpret_cast<ZkFlowRecord*>(h);
  int32_t where = 0;
  for (uint16_t k = 1; k <= f->block_count && k <= 64; ++k) {
    eng_flow_block_at(ctx, f, k);
    eng_flow_compare_position(ctx, f, 0, k, &where);
  }
  eng_flow_free(ctx, f);
}

}  // namespace

int obj_viewer_busy_check(ZkEngineContext*) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  unpack(data, size);
  zkfuzz::PoolContext pool(1 << 21);
  ZkEngineContext& ctx = pool.ctx;
  ZkEngineGlobals* g = pool.g;
  g->book_resources = &zktools::kServedBook;
  ViewerRecord viewer{};
  viewer.type = 2;
  auto doc = std::make_unique<DocumentRecord>();
  SectionItem item{};
  item.document = doc.get();
  doc->item_slot[0] = &item;
  doc->items = doc->item_slot;
  doc->item_count = 1;
  viewer.document = doc.get();
  doc->content_kind = 1;
  g->viewer = &viewer;
  if (obj_book_open(&ctx, doc.get()) == 0 && item.page_table) {
    for (uint32_t i = 0; i < item.page_table->count && i < 64; ++i) {
      read_page(&ctx, &item.page_table->entries[i]);
      make_page(&ctx, &item, i);
    }
  }
  std::vector<std::string> names;
  for (const auto& [name, bytes] : g_files) names.push_back(name);
  for (const std::string& name : names) {
    ObjSlideShow show{};
    obj_read_sound_slides(&ctx, name.c_str(), &show);
    obj_slide_show_clear(&ctx, &show);
  }
  obj_book_data_free(&ctx, doc.get());
  obj_file_remove_all(&ctx, &doc->book_files);
  eng_ptrarray_free(&ctx, &doc->book_files);
  return 0;
}
