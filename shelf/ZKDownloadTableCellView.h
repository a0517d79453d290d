#pragma once

#include <QString>
#include <memory>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

class ZKNDownloadManager;
class ZKProgressbar;
class ZKTextLabel;

// The row view of the downloads list.
class ZKDownloadTableRowView : public platform::TableRowView {
  Q_OBJECT
 public:
  explicit ZKDownloadTableRowView(const platform::Rect& frame = {});
};

// One row of the downloads list: the book's title over a progress bar, with
// a line along the bottom.
class ZKDownloadTableCellView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKDownloadTableCellView(const platform::Rect& frame = {});
  ~ZKDownloadTableCellView() override;

  const QString& bookID() const { return bookID_; }
  void setBookID(const QString& bookID) { bookID_ = bookID; }
  ZKTextLabel* titleLabel() const { return titleLabel_; }
  ZKProgressbar* progressbar() const { return progressbar_; }
  platform::View* lowerlineView() const { return lowerlineView_; }
  QString title() const;
  void setTitle(const QString& title);
  double progressValue() const;
  // The largest finite double hides the bar and keeps its value.
  void setProgressValue(double value);
  // 0 light (black title), anything else dark (white title).
  void setBackgroundStyle(qint64 style);
  void prepareToReuse() {}
  std::shared_ptr<ZKNDownloadManager> downloadManager() const;
  const platform::LayoutConstraintList& constraints() const { return constraints_; }

  void updateConstraints() override;

 private:
  QString bookID_;
  ZKTextLabel* titleLabel_ = nullptr;
  ZKProgressbar* progressbar_ = nullptr;
  platform::View* lowerlineView_ = nullptr;
  platform::LayoutConstraintList constraints_;
};
