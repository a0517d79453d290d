#include "imagereader/ZKBookBookmarkLayer.h"

#include "foundation/ZKPreferences.h"
#include "imagereader/ZKBookMarker.h"

ZKBookBookmarkLayer::ZKBookBookmarkLayer(quint64 index) : index_(index) {
  setContents(ZKPreferences::sharedPreferences().newBookmarkImage());
  setOpaque(true);
}

std::shared_ptr<ZKBookBookmarkLayer> ZKBookBookmarkLayer::layerWithBookmarkLayer(
    const platform::Layer* other) {
  auto source = dynamic_cast<const ZKBookBookmarkLayer*>(other);
  if (!source) return nullptr;
  // The copy shows the same picture; it does not read the preferences again.
  std::shared_ptr<ZKBookBookmarkLayer> copy(new ZKBookBookmarkLayer(Copy{}, source->index_));
  copy->setContents(source->contents());
  copy->setOpaque(true);
  copy->setTransform(source->transform());
  return copy;
}

platform::ComparisonResult ZKBookBookmarkLayer::indexCompare(const ZKBookBookmarkLayer& other) const {
  return ZKBookCompareValues(index_, other.index_);
}
