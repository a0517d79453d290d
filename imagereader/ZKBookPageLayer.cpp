/*
 * Builds a second page layer from an existing one by copying its state through the setters.
 */
#include "imagereader/ZKBookPageLayer.h"

std::shared_ptr<ZKBookPageLayer> ZKBookPageLayer::layerWithPageLayer(const platform::Layer* other) {
  // A null `other` also ends in the return below, since dynamic_cast of a null pointer gives null.
  auto source = dynamic_cast<const ZKBookPageLayer*>(other);
  if (!source) return nullptr;
  auto copy = layerWithIndex(source->index_);
  copy->setContents(source->contents());
  copy->setOpaque(true);
  copy->setContentsGravity(platform::ContentsGravity::Resize);
  copy->setTransform(source->transform());
  copy->setJumps(source->jumps_);
  copy->setFrame(source->frame());
  return copy;
}
