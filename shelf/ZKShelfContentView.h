#pragma once

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// The root view of the shelf's controllers: a constraint update asked of it
// (its arrival in a superview, a new size) rebuilds its controller's constraints.
// Layout passes do not: the rebuilt constraints ask for a layout, which must
// not ask for another rebuild.
class ZKShelfContentView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKShelfContentView(platform::ViewController* controller) : controller_(controller) {}
  platform::ViewController* controller() const {
    return dynamic_cast<platform::ViewController*>(controller_.get());
  }
  void updateConstraints() override {
    View::updateConstraints();
    if (platform::ViewController* c = controller()) c->updateViewConstraints();
  }
  // A controller may build nothing while its view has no size.
  void setFrame(const platform::Rect& frame) override {
    const bool resized = frame.size != this->frame().size;
    View::setFrame(frame);
    if (resized) setNeedsUpdateConstraints();
  }
  void viewDidMoveToSuperview() override {
    View::viewDidMoveToSuperview();
    setNeedsUpdateConstraints();
  }

 private:
  platform::ResponderRef controller_;
};
