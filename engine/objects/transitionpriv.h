// The pictures a page transition runs between (private to the transition
// files of the page-object layer).
#pragma once

#include <cstdint>

#include "engine/objects/zkobjects.h"

namespace imgtr {

// A page of an image-object flow with the layer set shown of it.
struct Picture {
  SectionItem* item;
  ZkFlowRecord* flow;
  AnimatedImage* page;
  LayerSet* set;
};

int16_t s16(int64_t v);
bool is_image_flow(const ZkFlowRecord* flow);
// The item's logical view size for its document's writing mode.
int view_size(SectionItem* item, int32_t* w, int32_t* h);
// The current item's picture and the one shown before the transition
// began; -255 when a record is missing.
int current_page(ZkEngineContext* ctx, DocumentRecord* document, Picture* out);
int previous_page(ZkEngineContext* ctx, DocumentRecord* document, Picture* out);

}  // namespace imgtr
