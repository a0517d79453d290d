// While the binding moves the engine only to read positions (the page
// meta's neighbour probes), the host draws nothing: the
// engine paints every page it composes, even with drawing switched off,
// and those pages are never shown.
#pragma once

#include "renderer/host/MyBase.h"
#include "renderer/host/RenderHost.h"

class QuietDrawing {
 public:
  explicit QuietDrawing(RenderHost* host) : base_(host ? host->hostObject() : nullptr) {
    if (!base_) return;
    saved_ = base_->drawSkip();
    base_->setDrawSkip(1);
  }
  ~QuietDrawing() {
    if (base_) base_->setDrawSkip(saved_);
  }
  QuietDrawing(const QuietDrawing&) = delete;
  QuietDrawing& operator=(const QuietDrawing&) = delete;

 private:
  MyBase* base_;
  char saved_ = 0;
};
