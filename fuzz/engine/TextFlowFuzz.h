// What the text fuzz targets compose into: a current document with one
// section item under a viewer and the settings a document has (horizontal,
// reflowing, size 20: what finishing a line reads), a composed-text flow of an encoding with
// small built-in line-break sets, its composition state and a measured
// font of size 20.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "fuzz/engine/FuzzContext.h"

namespace zkfuzz {

inline const uint16_t kNoStart[] = {0x3001, 0x3002, 0x300D, 0x3063, 0x30FC, 0xFF09};
inline const uint16_t kNoEnd[] = {0x300C, 0xFF08};
inline const uint16_t kHang[] = {0x3001, 0x3002};

struct TextFlow {
  TextFlow(PoolContext& pool, uint8_t encoding, bool hanging, int16_t spacing, uint8_t font_kind) {
    doc = std::make_unique<DocumentRecord>();
    doc->content_kind = 1;
    doc->items = doc->item_slot;
    doc->item_count = 1;
    doc_item_init(&pool.ctx, &item);
    item.char_spacing = spacing;
    item.document = doc.get();
    doc->item_slot[0] = &item;
    viewer.document = doc.get();
    pool.g->viewer = &viewer;
    settings.direction = 1;
    settings.layout_mode = 1;
    settings.size_code = 20;
    doc->style = &settings;
    doc->base_size = &base;
    flow.header.seven = encoding;
    flow.rules = RuleSetRecord{2,
                               hanging ? 1 : 0,
                               {const_cast<uint16_t*>(kNoStart), 6},
                               {const_cast<uint16_t*>(kNoEnd), 2},
                               {const_cast<uint16_t*>(kHang), 2}};
    ready = lay_compstate_init(&pool.ctx, &state) == 0;
    flow.comp_state = &state;
    state.flow = &flow;
    eng_font_desc_init(&pool.ctx, &font);
    font.size_class = 20;
    font.name_kind = font_kind;
    font.name[0] = 'M';
  }

  ViewerRecord viewer{};
  DocumentStyle settings{};
  ZkBaseSize base{20, 1};
  std::unique_ptr<DocumentRecord> doc;
  SectionItem item{};
  ZkFlowRecord flow{};
  CompositionState state{};
  FontRecord font{};
  bool ready = false;
};

}  // namespace zkfuzz
