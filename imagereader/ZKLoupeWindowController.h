#pragma once

#include "platform/ui/WindowController.h"

class ZKLoupeView;

// The loupe's borderless square window: dark grey, with the loupe view
// inset by one point so that a thin frame shows around it. Not shown until
// the reader shows it.
class ZKLoupeWindowController : public platform::WindowController {
 public:
  // initWithLoupeSize:, the side in points.
  explicit ZKLoupeWindowController(quint64 loupeSize);
  ~ZKLoupeWindowController() override;

  ZKLoupeView* loupeView() const { return loupeView_; }

 private:
  ZKLoupeView* loupeView_ = nullptr;
};
