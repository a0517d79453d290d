#pragma once

#include <QPointer>
#include <QVariant>

#include <memory>

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace platform {

// Owns one view, made on first use by loadView(); the appearance hooks are
// called by whoever shows and hides the view.
class ViewController : public Responder {
 public:
  ViewController();
  ~ViewController() override;

  // Loads the view when there is none yet.
  View* view();
  bool isViewLoaded() const { return view_ != nullptr; }
  // The controller keeps ownership until the view is added to a superview;
  // from then on the superview owns it and this is only a reference.
  void setView(std::unique_ptr<View> view);
  // Hands the view over to a superview.
  std::unique_ptr<View> takeView();

  const QVariant& representedObject() const { return representedObject_; }
  virtual void setRepresentedObject(const QVariant& object) { representedObject_ = object; }

  // Called by view() when there is no view: the default makes an empty one.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear() {}
  virtual void viewDidAppear() {}
  virtual void viewWillDisappear() {}
  virtual void viewDidDisappear() {}
  // Rebuilds the view's constraints; called by the view's own
  // updateConstraints where a controller's view asks for it (the default
  // does nothing).
  virtual void updateViewConstraints();

  // After the view in the responder chain: the view's superview or window.
  Responder* nextResponder() const override;

 private:
  std::unique_ptr<View> owned_;
  QPointer<View> view_;  // the view may go with its superview
  QVariant representedObject_;
  bool loading_ = false;
};

}  // namespace platform
