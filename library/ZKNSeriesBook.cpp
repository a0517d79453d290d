#include "library/ZKNSeriesBook.h"

#include <algorithm>

#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/neighbours/ZKNTrunkBook.h"

namespace {

bool isLocalBook(const std::shared_ptr<ZKNBook>& book) {
  return book && book->stateValue() == ZKNBookStateLocal;
}

}  // namespace

void ZKNSeriesBook::updateLocal(const BooksDictionary& books) {
  auto it = books.constFind(bookID_);
  if (it == books.constEnd() && !trialBookID_.isEmpty()) it = books.constFind(trialBookID_);
  local_ = it != books.constEnd() && isLocalBook(it.value());
}

std::shared_ptr<ZKNSeriesBook> ZKNSeriesBook::ownedVolume(const ZKNShelfTile& source, const QString& writerName) {
  auto book = std::make_shared<ZKNSeriesBook>();
  book->bookID_ = source.bookID();
  book->bookName_ = source.bookName();
  book->writerName_ = writerName;
  book->sale_ = true;
  book->bought_ = true;
  book->deleted_ = false;
  book->sku_ = BookItemNumber;
  book->trialSku_ = BookItemNumber;
  return book;
}

std::shared_ptr<ZKNSeriesBook> ZKNSeriesBook::initWithBook(const ZKNBook& source) {
  auto book = ownedVolume(source, source.writerName());
  book->local_ = true;
  return book;
}

std::shared_ptr<ZKNSeriesBook> ZKNSeriesBook::initWithTrunkBook(const ZKNTrunkBook& source) {
  auto book = ownedVolume(source, source.writerName());
  book->thumbnailURL_ = source.thumbnailURL();
  book->trunk_ = true;
  return book;
}

std::shared_ptr<ZKNBookManager> ZKNSeriesBook::bookManager() const { return ZKNBookManager::sharedManager(); }

bool ZKNSeriesBook::isDownloadable() const {
  if (!bought_ || local_ || !trunk_) return false;
  if (bookID_.isEmpty()) return true;
  const auto manager = bookManager();
  if (!manager) return true;
  auto folder = manager->searchingFolder();
  if (!folder) folder = manager->browsingFolder();
  if (!folder) return true;
  const ZKNShelfTilePtr item = folder->bookWithBookID(bookID_);
  if (!item) return true;
  const auto busy = [&](const std::shared_ptr<ZKNBook>& book) {
    if (!book) return false;
    if (book->stateValue() == ZKNBookStateDownloading) return true;
    const auto queued = manager->downloadableBooks();
    return std::find(queued.begin(), queued.end(), book) != queued.end();
  };
  switch (item->tileKind()) {
    case ZKNShelfTileKind::TrunkBook: {
      const auto* trunkBook = static_cast<const ZKNTrunkBook*>(item.get());
      if (!trunkBook->isDownloadable()) return false;
      return !busy(manager->bookWithBookID(bookID_));
    }
    case ZKNShelfTileKind::Book:
      return !busy(std::static_pointer_cast<ZKNBook>(item));
    default:
      return false;
  }
}
