#include "imagereader/ZKBookBookmarkMarkerLayer.h"

ZKBookBookmarkMarkerLayer::ZKBookBookmarkMarkerLayer(quint64 index) : index_(index) {
  setBackgroundColor(platform::Color::rgb(0.6, 0.4, 0.2, 1.0));
}

std::shared_ptr<ZKBookBookmarkMarkerLayer> ZKBookBookmarkMarkerLayer::layerWithBookmarkMarkerLayer(
    const platform::Layer* other) {
  auto source = dynamic_cast<const ZKBookBookmarkMarkerLayer*>(other);
  if (!source) return nullptr;
  auto copy = layerWithIndex(source->index_);
  copy->setBackgroundColor(source->backgroundColor());
  return copy;
}
