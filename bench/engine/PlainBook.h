// A plain-text book file opened in the current document of a viewer and
// shown from its first page (horizontal, 600 x 800), for the benchmarks that
// page or search through a real book.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/engine/PoolContext.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/ViewMode.h"

namespace zkbench {

// Opens a text file through the engine's reader and shows its first page at this size, leaving a
// document that can be paged at once. The constructor links document, item, settings, viewer and
// flow before it asks for the page, and records the outcome in ready. Callers have to test ready
// first, since a failure is reported nowhere else.
inline constexpr int16_t kPlainBookWidth = 600;
inline constexpr int16_t kPlainBookHeight = 800;

struct PlainBook {
  explicit PlainBook(const std::string& file) : pool(kZkPoolMaxRegion & ~7u) {
    doc = std::make_unique<DocumentRecord>();
    doc->content_kind = 2;
    doc->items = doc->item_slot;
    doc->item_count = 1;
    doc_item_init(&ctx, &item);
    item.document = doc.get();
    doc->item_slot[0] = &item;
    zktest::set_view_mode(*doc, item, 1, kPlainBookWidth, kPlainBookHeight, 0);
    eng_settings_init(&ctx, &settings);
    settings.layout_mode = 1;
    settings.size_code = 20;
    settings.direction = 1;
    doc->style = &settings;
    doc->base_size = &base;
    viewer.type = 2;
    viewer.document = doc.get();
    pool.globals->viewer = &viewer;
    path = zktest::u16(file);
    reader = eng_filereader_alloc(&ctx);
    // A failed allocation or open leaves ready false, and the first page is then not requested.
    ready = reader && eng_filereader_open(&ctx, reader, 8192, path.data(), 0) == 0;
    doc->text_reader = reader;
    flow.header.kind_flags = 1;
    flow.header.op_kind = 1;
    flow.header.owner = doc.get();
    item.flow = &flow;
    ready = ready && obj_section_show_first(&ctx, doc.get(), 1) == 0;
  }
  // Both are freed here while the pool member is still alive; either may be null after a failed
  // start.
  ~PlainBook() {
    if (flow.comp_state) lay_compstate_free(&ctx, flow.comp_state);
    if (reader) lay_plain_source_free(&ctx, reader);
  }
  // The records hold addresses of members, which a copy would leave pointing into the source
  // object.
  PlainBook(const PlainBook&) = delete;
  PlainBook& operator=(const PlainBook&) = delete;

  zkbench::PoolContext pool;
  // Bound to the pool above it, so pool has to stay declared first.
  ZkEngineContext& ctx = pool.ctx;
  ViewerRecord viewer{};
  std::unique_ptr<DocumentRecord> doc;
  SectionItem item{};
  DocumentStyle settings{};
  ZkBaseSize base{20, 1};
  ZkFlowRecord flow{};
  std::vector<uint16_t> path;
  PlainTextSource* reader = nullptr;
  bool ready = false;
};

}  // namespace zkbench
