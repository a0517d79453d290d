#pragma once

#include <memory>

#include "platform/ui/Layer.h"

// The read-end mark; the window controller gives it its picture.
class ZKBookReadEndLayer : public platform::Layer {
 public:
  explicit ZKBookReadEndLayer(quint64 index = 0) : index_(index) {}

  static std::shared_ptr<ZKBookReadEndLayer> layerWithIndex(quint64 index) {
    return std::make_shared<ZKBookReadEndLayer>(index);
  }

  quint64 index() const { return index_; }
  void setIndex(quint64 index) { index_ = index; }

 private:
  quint64 index_ = 0;
};
