// What the plain-text fuzz targets read: the input written as a book file
// and opened by the base's file reader (held whole, or through a small
// window that must grow), in a current document with settings and one
// section item under a viewer.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "fuzz/engine/FuzzContext.h"

namespace zkfuzz {

struct PlainBook {
  PlainBook(PoolContext& p, const uint8_t* bytes, size_t size, uint32_t window) : pool(p) {
    doc = std::make_unique<DocumentRecord>();
    doc->content_kind = 2;
    doc->items = doc->item_slot;
    doc->item_count = 1;
    doc_item_init(&pool.ctx, &item);
    doc_item_set_geometry(&item, 0, 0, 200, 160);
    item.document = doc.get();
    doc->item_slot[0] = &item;
    settings.layout_mode = 1;
    settings.size_code = 20;
    doc->style = &settings;
    doc->base_size = &base;
    viewer.document = doc.get();
    pool.g->viewer = &viewer;
    char name[64];
    std::snprintf(name, sizeof name, "/tmp/zk-plain-fuzz-%d.txt", static_cast<int>(getpid()));
    path_text = name;
    if (FILE* f = std::fopen(name, "wb")) {
      if (size) std::fwrite(bytes, 1, size, f);
      std::fclose(f);
    }
    for (char c : path_text) path.push_back(static_cast<uint8_t>(c));
    path.push_back(0);
    reader = eng_filereader_alloc(&pool.ctx);
    if (!reader || eng_filereader_open(&pool.ctx, reader, window, path.data(), 0) != 0) return;
    doc->text_reader = reader;
    flow.header.kind_flags = 1;
    flow.header.owner = doc.get();
    ready = true;
  }
  ~PlainBook() {
    if (flow.comp_state) lay_compstate_free(&pool.ctx, flow.comp_state);
    lay_strtriple_free(&pool.ctx, &flow.rules);
    if (reader) {
      if (ready) {
        lay_plain_source_free(&pool.ctx, reader);
      } else {
        eng_pool_free(&pool.g->pool, reader);
      }
    }
    eng_list_free(&pool.ctx, &doc->fonts);
  }
  PlainBook(const PlainBook&) = delete;
  PlainBook& operator=(const PlainBook&) = delete;

  PoolContext& pool;
  ViewerRecord viewer{};
  std::unique_ptr<DocumentRecord> doc;
  SectionItem item{};
  DocumentStyle settings{};
  ZkBaseSize base{20, 1};
  ZkFlowRecord flow{};
  std::string path_text;
  std::vector<uint16_t> path;
  PlainTextSource* reader = nullptr;
  bool ready = false;
};

}  // namespace zkfuzz
