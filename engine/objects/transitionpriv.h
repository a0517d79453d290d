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
// A page's 3-byte background colour as 5-6-5.
inline uint16_t colour565(const uint8_t* rgb) {
  return static_cast<uint16_t>(((rgb[0] << 8) & 0xF800) | ((rgb[1] << 3) & 0x07E0) | (rgb[2] >> 3));
}
bool is_image_flow(const ZkFlowRecord* flow);
// The item's logical view size for its document's writing mode.
int view_size(SectionItem* item, int32_t* w, int32_t* h);
// The current item's picture and the one shown before the transition
// began; -255 when a record is missing.
int current_page(ZkEngineContext* ctx, DocumentRecord* document, Picture* out);
int previous_page(ZkEngineContext* ctx, DocumentRecord* document, Picture* out);

}  // namespace imgtr
