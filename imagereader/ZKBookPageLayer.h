#pragma once

#include <QVariantList>
#include <memory>

#include "platform/ui/Layer.h"

// One page image of the image-book view. `jumps` are link-jump dictionaries
// ({"rect": page-image pixels with a top-left origin, "number"}).
class ZKBookPageLayer : public platform::Layer {
 public:
  explicit ZKBookPageLayer(quint64 index = 0) : index_(index) {}

  static std::shared_ptr<ZKBookPageLayer> layerWithIndex(quint64 index) {
    return std::make_shared<ZKBookPageLayer>(index);
  }
  // A copy with the same index, contents, transform, jumps and frame,
  // opaque and resized to its bounds; none for a layer of another class.
  static std::shared_ptr<ZKBookPageLayer> layerWithPageLayer(const platform::Layer* other);

  quint64 index() const { return index_; }
  void setIndex(quint64 index) { index_ = index; }
  const QVariantList& jumps() const { return jumps_; }
  void setJumps(const QVariantList& jumps) { jumps_ = jumps; }

  // The contents' pixel size; zero without contents.
  double pageWidth() const { return contents().isNull() ? 0 : double(contents().pixelsWide()); }
  double pageHeight() const { return contents().isNull() ? 0 : double(contents().pixelsHigh()); }
  platform::Size pageSize() const { return {pageWidth(), pageHeight()}; }

 private:
  quint64 index_ = 0;
  QVariantList jumps_;
};
