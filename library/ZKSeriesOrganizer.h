#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "library/ZKGetBookInfoOperation.h"
#include "platform/core/OperationQueue.h"

// Runs the book-information pane's series requests one after another on the
// main queue, so at most one is open at the store; a new request withdraws
// the waiting ones marked cancellable (they still deliver their book ID).
class ZKSeriesOrganizer {
public:
  ZKSeriesOrganizer();
  static ZKSeriesOrganizer& sharedOrganizer();

  platform::OperationQueue& queue() const { return *queue_; }

  void addGetBookInformationOperation(const QString& bookID, bool allowsCancel, ZKGetBookInfoCompletion completion);

private:
  platform::OperationQueue* queue_;
};
