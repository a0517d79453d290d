#pragma once

#include <memory>

#include "platform/core/Strings.h"
#include "platform/ui/Layer.h"

// The bookmark ribbon: the picture chosen in the preferences, opaque.
class ZKBookBookmarkLayer : public platform::Layer {
 public:
  // Takes a new ribbon picture from the preferences.
  explicit ZKBookBookmarkLayer(quint64 index = 0);

  static std::shared_ptr<ZKBookBookmarkLayer> layerWithIndex(quint64 index) {
    return std::make_shared<ZKBookBookmarkLayer>(index);
  }
  // A ribbon with the other's index, contents and transform (not its frame:
  // the next layout places it); none for a layer of another class.
  static std::shared_ptr<ZKBookBookmarkLayer> layerWithBookmarkLayer(const platform::Layer* other);

  quint64 index() const { return index_; }
  void setIndex(quint64 index) { index_ = index; }
  platform::ComparisonResult indexCompare(const ZKBookBookmarkLayer& other) const;

 private:
  struct Copy {};
  ZKBookBookmarkLayer(Copy, quint64 index) : index_(index) {}
  quint64 index_ = 0;
};
