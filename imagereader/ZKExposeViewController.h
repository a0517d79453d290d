#pragma once

#include <vector>

#include "imagereader/ZKExposeView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"

namespace platform {
class Window;
class WindowController;
}  // namespace platform
class ZKExposeViewController;

class ZKExposeViewControllerDelegate {
 public:
  virtual ~ZKExposeViewControllerDelegate() = default;
  // The user chose that window; the delegate brings it forward and closes
  // the popover.
  virtual void didSelectWindowController(ZKExposeViewController* controller,
                                         platform::WindowController* windowController) {
    (void)controller, (void)windowController;
  }
};

// One listed window: a picture of its contents and its book's cover, either
// of which may be missing (not both).
struct ZKExposeWindowInfo {
  platform::Window* window = nullptr;
  platform::Image image;
  platform::Image thumbnailImage;
};

// The window overview shown in a popover by both readers and the shelf:
// the application's own windows side by side, each with its book's cover;
// a click brings the chosen one forward through the delegate.
class ZKExposeViewController : public platform::ViewController,
                               public ZKExposeViewDataSource,
                               public ZKExposeViewDelegate {
 public:
  ZKExposeViewController();
  ~ZKExposeViewController() override;

  ZKExposeViewControllerDelegate* delegate() const { return delegate_; }
  void setDelegate(ZKExposeViewControllerDelegate* d) { delegate_ = d; }
  const std::vector<ZKExposeWindowInfo>& windowInfos() const { return windowInfos_; }
  ZKExposeView* exposeView() const { return exposeView_; }

  void loadView() override;
  void updateViewConstraints() override;
  void viewWillAppear() override;

  // The visible windows with a window controller, in the application's
  // order (front-most first), but sheets and child windows.
  static std::vector<platform::Window*> getWindows();
  // The window's content rendered offscreen at its backing scale.
  static platform::Image imageWithWindow(platform::Window* window);
  // The cover of a reader window's book; none for other windows.
  static platform::Image thumbnailImageWithWindow(platform::Window* window);
  void updateWindowInfos();

  std::optional<qint64> numberOfItemsInExposeView(ZKExposeView* view) override;
  std::unique_ptr<ZKExposeItemView> itemViewAtIndex(ZKExposeView* view, qint64 index) override;
  void didSelectItemAtIndex(ZKExposeView* view, qint64 index) override;
  void didSelectWindowController(platform::WindowController* windowController);

 private:
  ZKExposeViewControllerDelegate* delegate_ = nullptr;
  std::vector<ZKExposeWindowInfo> windowInfos_;
  ZKExposeView* exposeView_ = nullptr;
  platform::LayoutConstraintList constraints_;
};
