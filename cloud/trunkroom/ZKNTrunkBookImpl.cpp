/*
 * Parses three forms of tab-separated record lines into books and compares those books with other
 * shelf tiles. Each factory checks the field count, lets fromFields read the eight leading columns
 * the forms share, adds its own columns and finally asks acceptable, so a refused line yields null
 * and no half-filled record.
 */
#include "cloud/trunkroom/ZKNTrunkBookImpl.h"

#include <QStringList>

#include "cloud/trunkroom/ZKNTrunkStack.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "library/ZKNBook.h"
#include "platform/core/Strings.h"

using platform::ComparisonResult;

namespace {

// Minimum field counts, which keep the fixed at() calls in range: the paging form reads up to
// index 15, the photo-book form up to 11 and the list form up to 10.
constexpr qsizetype kPagingFields = 16;
constexpr qsizetype kPublishFields = 13;
constexpr qsizetype kListFields = 11;
constexpr qint64 kPublishFolderID = -3;

bool isTrunkStack(const ZKNShelfTile& tile) {
  return dynamic_cast<const ZKNTrunkStack*>(&tile) != nullptr;
}

}  // namespace

// Reads fields 0 to 7 without a check, so the caller must have tested the size first.
std::shared_ptr<ZKNTrunkBookImpl> ZKNTrunkBookImpl::fromFields(const QStringList& f) {
  auto book = std::make_shared<ZKNTrunkBookImpl>();
  book->bookID_ = f.at(0);
  book->bookName_ = f.at(1);
  book->bookNameKana_ = f.at(2);
  book->writerName_ = f.at(3);
  book->writerNameKana_ = f.at(4);
  book->thumbnailURL_ = f.at(5);
  book->spineURL_ = f.at(6);
  book->fileName_ = f.at(7);
  return book;
}

// Fields 8 to 10 and 17, 18 of the paging and list forms.
void ZKNTrunkBookImpl::readDatedFields(const QStringList& f) {
  buyDate_ = f.at(8);
  language_ = f.at(9);
  downloadable_ = f.at(10) == QLatin1String("OK");
  // The two trailing fields are optional one by one: a line of 18 fields sets the bookmark flag
  // but leaves the folder at its default, and 19 set both.
  if (f.size() >= 18) hasBookmark_ = platform::boolValue(f.at(17));
  if (f.size() >= 19) folderID_ = platform::integerValue(f.at(18));
  buyDateTime_ = ZKNUtilityAdditions::absoluteTime(buyDate_);
}

bool ZKNTrunkBookImpl::acceptable(const ZKNTrunkBookImpl& book) {
  // Both become paths on the shelf.
  if (!ZKNBookIDIsValid(book.bookID_)) return false;
  return book.fileName_.isEmpty() || ZKNFileNameIsValid(book.fileName_);
}

std::shared_ptr<ZKNTrunkBookImpl> ZKNTrunkBookImpl::fromPagingString(const QString& line) {
  const QStringList f = line.split(u'\t');
  if (f.size() < kPagingFields) return nullptr;
  auto book = fromFields(f);
  book->readDatedFields(f);
  book->readFinish_ = platform::boolValue(f.at(11));
  book->titleID_ = platform::integerValue(f.at(13));
  book->volumeTitle_ = f.at(14);
  book->volumeIndex_ = platform::integerValue(f.at(15));
  // Only this form also refuses an empty book name.
  if (book->bookID_.isEmpty() || book->bookName_.isEmpty() || !acceptable(*book)) return nullptr;
  return book;
}

std::shared_ptr<ZKNTrunkBookImpl> ZKNTrunkBookImpl::fromPublishPagingString(const QString& line) {
  const QStringList f = line.split(u'\t');
  if (f.size() < kPublishFields) return nullptr;
  auto book = fromFields(f);
  // After field 7 the columns differ from the paging form: the title ID is at 9, not 13. No
  // purchase date is read, so the folder and the download flag are set to fixed values instead.
  book->titleID_ = platform::integerValue(f.at(9));
  book->volumeTitle_ = f.at(10);
  book->volumeIndex_ = platform::integerValue(f.at(11));
  book->downloadable_ = true;
  book->folderID_ = kPublishFolderID;
  if (!acceptable(*book)) return nullptr;
  return book;
}

std::shared_ptr<ZKNTrunkBookImpl> ZKNTrunkBookImpl::fromListString(const QString& line) {
  const QStringList f = line.split(u'\t');
  if (f.size() < kListFields) return nullptr;
  auto book = fromFields(f);
  book->readDatedFields(f);
  // A line of exactly 11 fields is valid and leaves the flag at its default.
  if (f.size() >= 12) book->readFinish_ = platform::boolValue(f.at(11));
  if (!acceptable(*book)) return nullptr;
  return book;
}

ComparisonResult ZKNTrunkBookImpl::buyDateTimeCompare(const ZKNShelfTile& other) const {
  // A book whose time is 0 counts as undated and goes to the base comparison, even against a
  // stack.
  if (buyDateTimeValue() != 0 && isTrunkStack(other)) return ComparisonResult::Descending;
  return ZKNTrunkBook::buyDateTimeCompare(other);
}

ComparisonResult ZKNTrunkBookImpl::reverseBuyDateTimeCompare(const ZKNShelfTile& other) const {
  if (buyDateTimeValue() != 0 && isTrunkStack(other)) return ComparisonResult::Ascending;
  return ZKNTrunkBook::reverseBuyDateTimeCompare(other);
}

ComparisonResult ZKNTrunkBookImpl::bookIDCompare(const ZKNShelfTile& other) const {
  if (other.tileKind() != ZKNShelfTileKind::TrunkBook) return ComparisonResult::Same;
  return platform::compare(bookID_, other.bookID());
}

ComparisonResult ZKNTrunkBookImpl::titleIDCompare(const ZKNShelfTile& other) const {
  if (!other.isBookItem()) return ComparisonResult::Same;
  // Read by key as text, which works for any book item, whatever its class. The values are
  // compared, not subtracted, so distant IDs cannot overflow.
  const qint64 theirs = platform::integerValue(other.tileValueForKey(QStringLiteral("titleID")).toString());
  if (titleID_ < theirs) return ComparisonResult::Ascending;
  return titleID_ > theirs ? ComparisonResult::Descending : ComparisonResult::Same;
}
