#include "foundation/ZKContentView.h"

using namespace platform;

ZKContentView::ZKContentView(ViewController* viewController, const Rect& frame)
    : View(frame), viewController_(viewController) {}

ViewController* ZKContentView::viewController() const {
  return dynamic_cast<ViewController*>(viewController_.get());
}

void ZKContentView::layout() {
  View::layout();
  if (ViewController* c = viewController()) c->updateViewConstraints();
}

void ZKContentView::viewWillMoveToSuperview(View* newSuperview) {
  View::viewWillMoveToSuperview(newSuperview);
  if (ViewController* c = viewController()) c->viewWillAppear();
}

void ZKContentView::viewDidMoveToSuperview() {
  View::viewDidMoveToSuperview();
  if (!translatesAutoresizingMaskIntoConstraints()) setFrame(superview() ? superview()->bounds() : Rect{});
  if (ViewController* c = viewController()) c->updateViewConstraints();
}
