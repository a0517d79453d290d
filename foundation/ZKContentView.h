#pragma once

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// A root view that passes layout and appearance on to its view
// controller: the controller rebuilds its constraints after every layout
// and after every move to a superview, and hears viewWillAppear before each
// move. The controller is not kept alive by the view.
class ZKContentView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKContentView(platform::ViewController* viewController, const platform::Rect& frame = {});

  platform::ViewController* viewController() const;

  void layout() override;
  void viewWillMoveToSuperview(platform::View* newSuperview) override;
  void viewDidMoveToSuperview() override;

 private:
  platform::ResponderRef viewController_;
};
