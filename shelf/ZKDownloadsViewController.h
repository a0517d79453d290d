#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

class ZKDownloadsViewController;
class ZKButton;
class ZKTextLabel;
class ZKTopbar;
class ZKNBook;
class ZKNBookManager;
class ZKNDownloadManager;
namespace platform {
class ScrollView;
}

// Posted by the downloads list when the user cancelled or paused downloads.
inline const QString ZKDownloadsViewControllerDidCancelNotification =
    QStringLiteral("ZKDownloadsViewControllerDidCancelNotification");

class ZKDownloadsViewControllerDelegate {
 public:
  virtual ~ZKDownloadsViewControllerDelegate() = default;
  virtual void didFinishWithThumbnailImage(ZKDownloadsViewController*, const platform::Image&) {}
  virtual void downloadsViewControllerDidFinishAllDownloads(ZKDownloadsViewController*) {}
};

// The list of the book downloading now and the waiting ones, shown in the
// shelf's downloads popover, with Cancel and Pause/Resume. It owns no
// download state: it reads the library and the download manager and acts
// through them.
class ZKDownloadsViewController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
 public:
  using Books = std::vector<std::shared_ptr<ZKNBook>>;
  // Shows a failure message; the default opens an alert. Tests replace it.
  using AlertPresenter = std::function<void(const QString& message)>;

  ZKDownloadsViewController();
  ~ZKDownloadsViewController() override;

  void loadView() override;
  void viewWillAppear() override;
  void updateViewConstraints() override;

  ZKDownloadsViewControllerDelegate* delegate() const { return delegate_; }
  void setDelegate(ZKDownloadsViewControllerDelegate* delegate) { delegate_ = delegate; }
  void setAlertPresenter(AlertPresenter presenter) { alertPresenter_ = std::move(presenter); }

  // The library's sort code from "sortType" and "sortAscending" (0..7, or -1),
  // handed to the download manager as well.
  qint64 bookSortOrder();
  // Rebuilds the rows (dropping known progress) and reloads the table; calls
  // in one loop turn are folded into one rebuild on the next.
  void updateDownloadingBooks();
  void setNeedsUpdateDownloadingBooks();
  qint64 rebuildCount() const { return rebuildCount_; }
  // The book of the running zknx or zknpre download, or none.
  std::shared_ptr<ZKNBook> downloadingBook() const;
  const Books& downloadingBooks() const { return downloadingBooks_; }
  const QVariantMap& progressValueInfo() const { return progressValueInfo_; }
  bool messageVisibility() const { return messageVisibility_; }
  void setMessageVisibility(bool visible);

  ZKTopbar* topbar() const { return topbar_; }
  platform::TableView* tableView() const { return tableView_; }
  platform::ScrollView* scrollView() const { return scrollView_; }
  ZKTextLabel* messageLabel() const { return messageLabel_; }
  ZKButton* pauseButton() const;

  void cancelButtonSelected(QObject* sender);
  void pauseButtonSelected(QObject* sender);
  void resumeButtonSelected(QObject* sender);

  void didFinishWithThumbnailImage(const platform::Image& image);
  void didFinishAllDownloads();

  // The failure message for the waiting books' names and the error's text.
  static QString failureMessage(const QStringList& names, const QString& errorMessage);

  // Table.
  qint64 numberOfRows(platform::TableView* table) override;
  platform::View* viewForTableColumn(platform::TableView* table, platform::TableColumn* column, qint64 row) override;
  std::unique_ptr<platform::TableRowView> rowViewForRow(platform::TableView* table, qint64 row) override;
  std::optional<double> heightOfRow(platform::TableView* table, qint64 row) override;
  bool shouldSelectRow(platform::TableView*, qint64) override { return false; }

 private:
  std::shared_ptr<ZKNBookManager> bookManager() const;
  std::shared_ptr<ZKNDownloadManager> downloadManager() const;
  void fileDownloaderStarted(const platform::Notification& notification);
  void fileDownloaderDataReceived(const platform::Notification& notification);
  void fileDownloaderFailed(const platform::Notification& notification);
  void updateProgress(const platform::Notification& notification);
  void closeReadersOfDownloadingBook();
  void setPauseButtonState(bool paused);

  ZKDownloadsViewControllerDelegate* delegate_ = nullptr;
  AlertPresenter alertPresenter_;
  ZKTopbar* topbar_ = nullptr;
  platform::ScrollView* scrollView_ = nullptr;
  platform::TableView* tableView_ = nullptr;
  ZKTextLabel* messageLabel_ = nullptr;
  Books downloadingBooks_;
  QVariantMap progressValueInfo_;
  bool messageVisibility_ = true;
  platform::LayoutConstraintList contentConstraints_;
  std::vector<platform::NotificationObserver> observers_;
  bool rebuildPending_ = false;
  qint64 rebuildCount_ = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
