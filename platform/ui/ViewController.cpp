#include "platform/ui/ViewController.h"

#include "platform/ui/View.h"

namespace platform {

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

View* ViewController::view() {
  if (!view_ && !loading_) {
    loading_ = true;
    loadView();
    loading_ = false;
    if (view_) viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::unique_ptr<View> view) {
  owned_ = std::move(view);
  view_ = owned_.get();
}

std::unique_ptr<View> ViewController::takeView() {
  view();
  return std::move(owned_);
}

void ViewController::loadView() { setView(std::make_unique<View>()); }

void ViewController::updateViewConstraints() {}

}  // namespace platform
