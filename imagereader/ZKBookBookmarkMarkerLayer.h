#pragma once

#include <memory>

#include "platform/ui/Layer.h"

// The tab that marks a bookmark at one page of an image book.
class ZKBookBookmarkMarkerLayer : public platform::Layer {
 public:
  // Brown (0.6, 0.4, 0.2).
  explicit ZKBookBookmarkMarkerLayer(quint64 index = 0);

  static std::shared_ptr<ZKBookBookmarkMarkerLayer> layerWithIndex(quint64 index) {
    return std::make_shared<ZKBookBookmarkMarkerLayer>(index);
  }
  // A new tab with the other's index and background colour (nothing else:
  // the receiving view lays it out); none for a layer of another class.
  static std::shared_ptr<ZKBookBookmarkMarkerLayer> layerWithBookmarkMarkerLayer(
      const platform::Layer* other);

  quint64 index() const { return index_; }
  void setIndex(quint64 index) { index_ = index; }

 private:
  quint64 index_ = 0;
};
