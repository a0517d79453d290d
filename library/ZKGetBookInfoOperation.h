#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "library/ZKNSeriesBook.h"
#include "platform/core/OperationQueue.h"

class ZKNSeriesManager;

// Delivery of a series request: the book asked for, its series books (empty
// on an error or when cancelled before it ran) and the next book (or null).
using ZKGetBookInfoCompletion = std::function<void(const QString& bookID, const ZKNSeriesBookList& seriesBooks,
                                                   const std::shared_ptr<ZKNSeriesBook>& nextBook)>;

// One series request of the organizer; it stays executing after start()
// until the series store answers.
class ZKGetBookInfoOperation : public platform::Operation {
public:
  ZKGetBookInfoOperation(const QString& bookID, ZKGetBookInfoCompletion completion);
  static std::shared_ptr<ZKGetBookInfoOperation> initWithBookID(const QString& bookID,
                                                                ZKGetBookInfoCompletion completion) {
    return std::make_shared<ZKGetBookInfoOperation>(bookID, std::move(completion));
  }

  void start() override;

  const QString& bookID() const { return bookID_; }
  const ZKGetBookInfoCompletion& completion() const { return completion_; }
  const ZKNSeriesBookList& seriesBooks() const { return seriesBooks_; }
  const std::shared_ptr<ZKNSeriesBook>& nextBook() const { return nextBook_; }
  bool allowsCancel() const { return allowsCancel_; }
  void setAllowsCancel(bool allowsCancel) { allowsCancel_ = allowsCancel; }
  std::shared_ptr<ZKNSeriesManager> seriesManager() const;

private:
  QString bookID_;
  ZKGetBookInfoCompletion completion_;
  ZKNSeriesBookList seriesBooks_;
  std::shared_ptr<ZKNSeriesBook> nextBook_;
  bool allowsCancel_ = false;
};

