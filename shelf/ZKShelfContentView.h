#pragma once

#include "foundation/ZKContentView.h"

// The root view of the shelf's controllers: a constraint update asked of it
// rebuilds its controller's constraints.
class ZKShelfContentView : public ZKContentView {
  Q_OBJECT
 public:
  using ZKContentView::ZKContentView;
  void updateConstraints() override {
    ZKContentView::updateConstraints();
    if (platform::ViewController* controller = viewController()) controller->updateViewConstraints();
  }
};
