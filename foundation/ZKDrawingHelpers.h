// Drawing helpers both readers and the shelf share, so that neither reader
// depends on the other for them.
#pragma once

#include <cstdint>

namespace platform {
class GraphicsContext;
}

// Colours as 0xAARRGGBB words; each component is divided by 255 in single
// precision, as the stored colour words were always read.
void ZKContextSetFillARGB(platform::GraphicsContext& context, uint32_t argb);
void ZKContextSetStrokeARGB(platform::GraphicsContext& context, uint32_t argb);
