/*
 * Marks a book changed and settles its flags when the cloud answers.
 */
#include "imagereader/ZKReaderSync.h"

#include "cloud/ZKNSyncManager.h"
#include "library/ZKNBook.h"

void ZKReaderSyncBook(const std::shared_ptr<ZKNBook>& book) {
  if (!book) return;
  // Set before the manager check, so the mark stays when nothing can be sent.
  book->setModifiedFlagWithNumber(1);
  auto sync = ZKNSyncManager::sharedManager();
  if (!sync) return;
  sync->updateBookCondition(book, true, [book](const QString& date, const QString&, const platform::Error&) {
    if (date.isEmpty()) return;
    book->setConditionUpdatedDate(date);
    book->clearModifedFlags();
  });
}
