#include "library/ZKSeriesOrganizer.h"

#include "library/ZKNSeriesManager.h"

ZKGetBookInfoOperation::ZKGetBookInfoOperation(const QString& bookID, ZKGetBookInfoCompletion completion)
    : bookID_(bookID), completion_(std::move(completion)) {}

std::shared_ptr<ZKNSeriesManager> ZKGetBookInfoOperation::seriesManager() const {
  return ZKNSeriesManager::sharedManager();
}

void ZKGetBookInfoOperation::start() {
  if (isCancelled()) {
    setFinished(true);
    return;
  }
  setFinished(false);
  setExecuting(true);
  const auto manager = seriesManager();
  manager->cancelBookInfo();
  auto self = std::static_pointer_cast<ZKGetBookInfoOperation>(shared_from_this());
  manager->getBookInfo(bookID_, [self](const std::optional<ZKNSeriesBookList>& books,
                                       const std::shared_ptr<ZKNSeriesBook>& next, const QVariant&,
                                       const QString&, const platform::Error& error) {
    if (error.isNull()) {
      self->seriesBooks_ = books.value_or(ZKNSeriesBookList());
      self->nextBook_ = next;
    }
    self->finish();
  });
}

ZKSeriesOrganizer::ZKSeriesOrganizer() : queue_(&platform::OperationQueue::mainQueue()) {}

ZKSeriesOrganizer& ZKSeriesOrganizer::sharedOrganizer() {
  static ZKSeriesOrganizer organizer;
  return organizer;
}

void ZKSeriesOrganizer::addGetBookInformationOperation(const QString& bookID, bool allowsCancel,
                                                       ZKGetBookInfoCompletion completion) {
  const auto waiting = queue_->operations();
  for (const auto& operation : waiting) {
    auto request = std::dynamic_pointer_cast<ZKGetBookInfoOperation>(operation);
    if (request && request->allowsCancel()) request->cancel();
  }
  auto operation = ZKGetBookInfoOperation::initWithBookID(bookID, std::move(completion));
  operation->setAllowsCancel(allowsCancel);
  platform::OperationQueue* queue = queue_;
  // The hook holds the operation until its result is handed back on the main queue.
  operation->setCompletionBlock([operation, queue]() mutable {
    queue->addOperationWithBlock([operation]() mutable {
      if (operation->completion()) operation->completion()(operation->bookID(), operation->seriesBooks(), operation->nextBook());
      operation.reset();
    });
  });
  if (!waiting.empty()) operation->addDependency(waiting.back());
  queue_->addOperation(operation);
}
