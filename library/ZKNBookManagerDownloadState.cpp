// Keeping the browsed folder in step with downloads and openings, and the
// per-book settings file the readers keep beside the book.
#include <QDebug>

#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNLibraryEnvironment.h"
#include "platform/core/FileManager.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Strings.h"

namespace {

const QString kPreferencesName = QStringLiteral("Preferences.plist");

bool isFilterFolderOfType(const ZKNBookFolder& folder, qint64 type) {
  return !folder.userFolder() && folder.filterFolderType() == type;
}

}  // namespace

void ZKNBookManager::bookDownloadStateChanged(const Books& books) {
  if (!browsingFolder_) return;
  if (browsingFolder_->isStacking()) {
    for (const auto& book : books) {
      if (!book) continue;
      auto stack = browsingFolder_->bookStackWithTitleID(book->titleIDValue(0));
      if (!stack) continue;
      if (stack->bookName().isEmpty() && !book->volumeTitle().isEmpty()) stack->setBookName(book->volumeTitle());
      if (stack->writerName().isEmpty() && !book->writerName().isEmpty()) stack->setWriterName(book->writerName());
    }
  }
  if (!isFilterFolderOfType(*browsingFolder_, ZKNFilterFolderTypeDownloading) &&
      !isFilterFolderOfType(*browsingFolder_, ZKNFilterFolderTypeRecentlyDownloaded))
    return;
  const bool shown = std::any_of(books.begin(), books.end(),
                                 [&](const auto& book) { return book && browsingFolder_->containsBook(book.get()); });
  if (!shown) return;
  // Refilled once from the store, however many of the books it showed.
  auto folder = browsingFolder_;
  folder->removeAllBooks();
  const Books refill = booksInFolder(*folder, -1);
  folder->addBooks(std::vector<ZKNShelfTilePtr>(refill.begin(), refill.end()));
}

void ZKNBookManager::setBookOpened(const std::shared_ptr<ZKNBook>& book) {
  if (!book) return;
  book->setOpenedTime(ZKNLibraryEnvironment::current().now());
  save();
  if (browsingFolder_ && isFilterFolderOfType(*browsingFolder_, ZKNFilterFolderTypeUnread))
    browsingFolder_->removeBooks({book});
}

std::optional<QVariantMap> ZKNBookManager::readBookPreferencesWithBookID(const QString& bookID) const {
  if (bookID.isNull()) return std::nullopt;
  const QString directory = bookDirectoryWithBookID(bookID);
  if (directory.isNull()) return std::nullopt;
  const QString path = platform::stringByAppendingPathComponent(directory, kPreferencesName);
  if (platform::FileManager::defaultManager().fileSizeAtPath(path) < 0) return std::nullopt;
  const QVariant value = platform::PropertyList::readFile(path);
  if (!value.isValid() || value.typeId() != QMetaType::QVariantMap) return std::nullopt;
  return value.toMap();
}

bool ZKNBookManager::writeBookPreferences(const std::optional<QVariantMap>& preferences, const QString& bookID) const {
  if (bookID.isNull()) return false;
  const QString directory = bookDirectoryWithBookID(bookID);
  if (directory.isNull()) return false;
  const QString path = platform::stringByAppendingPathComponent(directory, kPreferencesName);
  if (!preferences) {
    if (!platform::FileManager::defaultManager().fileExistsAtPath(path)) return true;
    return removeLibraryItemAtPath(path);
  }
  platform::Error error;
  if (!platform::PropertyList::writeFile(QVariant(*preferences), path, platform::PropertyList::Format::Binary, &error)) {
    qWarning() << "library: cannot write the settings of" << bookID << error.localizedDescription();
    return false;
  }
  return true;
}

bool ZKNBookManager::verifyMarkers() {
  bool changed = false;
  for (const auto& book : fetchBooks(platform::Predicate()))
    if (book->verifyMarkers()) changed = true;
  return changed;
}
