#pragma once

#include <QString>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

class ZKDownloadsViewController;

// The download manager posts this when its list of books to download changes.
inline const QString ZKNNumberOfDownloadBooksChangedNotification =
    QStringLiteral("number of download books changed notificaiton");
// Posted by the downloads list when the user cancelled downloads.
inline const QString ZKDownloadsViewControllerDidCancelNotification =
    QStringLiteral("ZKDownloadsViewControllerDidCancelNotification");

class ZKDownloadsViewControllerDelegate {
 public:
  virtual ~ZKDownloadsViewControllerDelegate() = default;
  virtual void didFinishWithThumbnailImage(ZKDownloadsViewController*, const platform::Image&) {}
  virtual void downloadsViewControllerDidFinishAllDownloads(ZKDownloadsViewController*) {}
};

// The list of the books waiting for download, shown in the shelf's
// downloads popover. Until the list is built it is an empty pane of the
// popover's size.
class ZKDownloadsViewController : public platform::ViewController {
 public:
  void loadView() override {
    auto view = std::make_unique<platform::View>(platform::Rect{0, 0, 320, 480});
    view->setWantsLayer(true);
    view->layer()->setBackgroundColor(platform::Color::white());
    setView(std::move(view));
  }
  ZKDownloadsViewControllerDelegate* delegate() const { return delegate_; }
  void setDelegate(ZKDownloadsViewControllerDelegate* delegate) { delegate_ = delegate; }

 private:
  ZKDownloadsViewControllerDelegate* delegate_ = nullptr;
};
