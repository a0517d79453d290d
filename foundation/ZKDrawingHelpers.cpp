#include "foundation/ZKDrawingHelpers.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsContext.h"

namespace {

platform::Color colorFromARGB(uint32_t argb) {
  auto component = [argb](int shift) { return static_cast<double>(static_cast<float>((argb >> shift) & 0xFF) / 255.0f); };
  return platform::Color::rgb(component(16), component(8), component(0), component(24));
}

}  // namespace

void ZKContextSetFillARGB(platform::GraphicsContext& context, uint32_t argb) {
  context.setFillColor(colorFromARGB(argb));
}

void ZKContextSetStrokeARGB(platform::GraphicsContext& context, uint32_t argb) {
  context.setStrokeColor(colorFromARGB(argb));
}
