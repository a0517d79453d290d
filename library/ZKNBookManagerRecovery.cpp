// Start-up repairs: the preinstalled books go, records are rebuilt from the
// book files found in the books directory, duplicate records are merged and
// interrupted downloads wait again.
#include <QDebug>
#include <QFileInfo>
#include <QUrl>

#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileManager.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using platform::FileManager;
using platform::Key;
using platform::UserDefaults;

namespace {

// The first two keys are stored in the user defaults and mark a repair as done. Changing their
// text would make the repair run again on existing installations.
const QString kVerifyBooksDirectoryKey = QStringLiteral("zkn verify book directory");
const QString kDuplicateBookKey = QStringLiteral("zkn duplicate book");
const QString kContentHostKey = QStringLiteral("zkn content host");

// Links are not followed: recovery reads only what lies in the books directory.
bool isPlainFile(const QString& path) {
  const QFileInfo info(path);
  // QFileInfo follows links, so isFile() is also true for a link to a file; the second test is
  // what rules it out.
  return info.isFile() && !info.isSymLink();
}
bool isPlainDirectory(const QString& path) {
  const QFileInfo info(path);
  return info.isDir() && !info.isSymLink();
}

bool hasExtension(const QString& name, std::initializer_list<const char*> extensions) {
  // The whole extension is compared, without regard to case: "A.ZKNX" matches "zknx", while
  // "a.zknpre" does not match "zkn".
  const QString extension = platform::pathExtension(name);
  for (const char* e : extensions)
    if (extension.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The type decides later synchronisation: synchronizablePredicate() accepts only "trunk", so a
// recovered trial is left out there.
QString downloadTypeOf(const QString& bookID) {
  return ZKNBookIDIsTrial(bookID) ? QStringLiteral("zkdl") : QStringLiteral("trunk");
}

// The ID a book file names must be the directory's: another would file the
// record where its files are not.
bool belongsToDirectory(const QString& bookID, const QString& filePath) {
  // The name of the directory directly around the file is the expected ID, whatever the file
  // itself is called.
  const QString directory = platform::lastPathComponent(platform::stringByDeletingLastPathComponent(filePath));
  if (ZKNBookIDIsValid(bookID) && bookID == directory) return true;
  qWarning() << "library: not recovering" << filePath << "whose book ID is" << bookID;
  return false;
}

// Slashes are encoded as well, so a component cannot split into two parts of the URL path.
QString encoded(const QString& component) { return QString::fromLatin1(QUrl::toPercentEncoding(component)); }

}  // namespace

QString ZKNBookManager::contentDeliveryHost() {
  const QString host = platform::Bundle::mainBundle().localizedStringForKey(kContentHostKey, QString(),
                                                                            QStringLiteral("Trunkroom"));
  // A lookup that gives back the key itself is taken as a missing entry. The null result makes
  // readZknpreBook() leave the book URL alone.
  return host == kContentHostKey ? QString() : host;
}

void ZKNBookManager::removePreinstallBooks() {
  const Books books = fetchBooks(Key(QStringLiteral("folder.type")) == QVariant(qint64(ZKNUserFolderTypePreinstall)));
  if (books.empty()) return;
  // Books go before their folder, so the folder record is not deleted while they still refer to
  // it. The local pointer keeps the folder alive after it is erased from the list.
  for (const auto& book : books) removeBook(book);
  if (auto folder = bookFolderWithUserFolderType(ZKNUserFolderTypePreinstall)) {
    // Out of the list as well, so no folder is left over a deleted record.
    std::erase(userFolders_, folder);
    if (browsingFolder_ == folder) browsingFolder_.reset();
    removeUserFolder(folder->userFolder());
  }
}

// Paths come in the order of the directory listing. The callers read only the first when several
// files accompany a zknpre file.
QStringList ZKNBookManager::zknxFilePathsInDirectory(const QString& directory) const {
  QStringList out;
  for (const QString& name : FileManager::defaultManager().contentsOfDirectoryAtPath(directory)) {
    if (!hasExtension(name, {"zkn", "zknx", "zknqx"})) continue;
    const QString path = platform::stringByAppendingPathComponent(directory, name);
    if (isPlainFile(path)) out.push_back(path);
  }
  return out;
}

QString ZKNBookManager::zknpreFilePathInDirectory(const QString& directory) const {
  for (const QString& name : FileManager::defaultManager().contentsOfDirectoryAtPath(directory)) {
    if (!hasExtension(name, {"zknpre"})) continue;
    const QString path = platform::stringByAppendingPathComponent(directory, name);
    if (isPlainFile(path)) return path;
  }
  return QString();
}

bool ZKNBookManager::rebuildBooksFromDirectory() {
  // Clearing the mark lets the scan run again; verifyBooksDirectory() sets it anew. Saving is left
  // to this method and happens only if the scan reports something.
  UserDefaults::standardUserDefaults().removeObjectForKey(kVerifyBooksDirectoryKey);
  if (!verifyBooksDirectory()) return false;
  save();
  return true;
}

bool ZKNBookManager::verifyBooksDirectory() {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  if (defaults.boolForKey(kVerifyBooksDirectoryKey)) return false;
  // The mark is set before the scan, so a scan that is cut short is not repeated at every start.
  // Only rebuildBooksFromDirectory() asks for another.
  defaults.setBool(true, kVerifyBooksDirectoryKey);

  const QString books = booksDirectory();
  if (books.isNull()) return false;
  bool recovered = false;
  for (const QString& name : FileManager::defaultManager().contentsOfDirectoryAtPath(books)) {
    const QString directory = platform::stringByAppendingPathComponent(books, name);
    // The length test is a cheap first sieve; belongsToDirectory() checks the ID fully once a file
    // has been opened.
    const bool bookDirectory = name.size() == 20 && isPlainDirectory(directory);
    auto book = bookWithBookID(name);
    // An existing record is left as it is, with one exception: a waiting book that already has a
    // file name may have its files on disk and can be completed from them.
    if (book && !(book->stateValue() == ZKNBookStateWaiting && !book->fileName().isEmpty())) continue;
    if (!bookDirectory) continue;
    const QStringList zknx = zknxFilePathsInDirectory(directory);
    const QString zknpre = zknpreFilePathInDirectory(directory);
    // Two layouts are accepted: a zknpre file with at least one book file, or a single book file
    // alone. Two book files without a zknpre file are ambiguous and are passed over, as is a
    // zknpre file by itself.
    if (!zknpre.isNull() && !zknx.isEmpty()) {
      if (book)
        completeBook(book, zknpre, zknx);
      else
        recoveryBookWithZknprePath(zknpre, zknx);
      recovered = true;
    } else if (zknpre.isNull() && zknx.size() == 1) {
      if (book)
        completeBook(book, zknx.front());
      else
        recoveryBookWithZknxPath(zknx.front());
      recovered = true;
    }
  }
  return recovered;
}

std::shared_ptr<ZKNBook> ZKNBookManager::recoveryBookWithZknxPath(const QString& path) {
  ::ZKNZknxFile file;
  if (!file.openInstanceWithPath(path)) return nullptr;
  const QString bookID = file.getBookID();
  // The check comes before insertBook(), so a file in the wrong directory leaves no record behind.
  if (!belongsToDirectory(bookID, path)) return nullptr;
  auto library = libraryFolder();
  auto book = insertBook(bookID, library ? library->userFolder() : nullptr);
  if (!book) return nullptr;
  book->setFileName(platform::lastPathComponent(path));
  readBookProperties(book, file);
  book->setDownloadType(downloadTypeOf(bookID));
  book->updateFlags();
  return book;
}

void ZKNBookManager::completeBook(const std::shared_ptr<ZKNBook>& book, const QString& zknxPath) {
  if (!book) return;
  const QString target = bookPathWithBook(*book);
  if (target.isNull()) return;
  // The file is moved to the name the record expects and opened there. If the move leaves nothing
  // at the target, opening fails and the record stays unchanged.
  if (target != zknxPath) FileManager::defaultManager().moveItemAtPath(zknxPath, target);
  ::ZKNZknxFile file;
  if (!file.openInstanceWithPath(target)) return;
  readBookProperties(book, file);
  book->setDownloadType(downloadTypeOf(book->bookID()));
  book->updateFlags();
}

std::shared_ptr<ZKNBook> ZKNBookManager::recoveryBookWithZknprePath(const QString& path, const QStringList& zknxPaths) {
  if (zknxPaths.isEmpty()) return nullptr;
  ::ZKNZknpreFile zknpre;
  ::ZKNZknxFile zknx;
  // Both files must open before anything is inserted, since the properties are read from the two
  // together. Only the first book file is used.
  if (!zknpre.openInstanceWithPath(path) || !zknx.openInstanceWithPath(zknxPaths.front())) return nullptr;
  auto info = zknpre.getBookInfo();
  // Missing book information gives a null ID, which cannot equal the directory's name and so is
  // turned down below.
  const QString bookID = info ? info->bookID : QString();
  if (!belongsToDirectory(bookID, path)) return nullptr;
  auto library = libraryFolder();
  auto book = insertBook(bookID, library ? library->userFolder() : nullptr);
  if (!book) return nullptr;
  book->setFileName(platform::lastPathComponent(path));
  readZknpreBook(book, zknpre, zknx, zknxPaths.front());
  return book;
}

void ZKNBookManager::completeBook(const std::shared_ptr<ZKNBook>& book, const QString& zknprePath,
                                  const QStringList& zknxPaths) {
  if (!book || zknxPaths.isEmpty()) return;
  const QString target = bookPathWithBook(*book);
  if (target.isNull()) return;
  // Only the zknpre file is moved to the record's path; the book files stay under their own names,
  // which readZknpreBook() later compares with the font size names.
  if (target != zknprePath) FileManager::defaultManager().moveItemAtPath(zknprePath, target);
  ::ZKNZknpreFile zknpre;
  ::ZKNZknxFile zknx;
  if (!zknpre.openInstanceWithPath(target) || !zknx.openInstanceWithPath(zknxPaths.front())) return;
  readZknpreBook(book, zknpre, zknx, zknxPaths.front());
}

void ZKNBookManager::readZknpreBook(const std::shared_ptr<ZKNBook>& book, const ::ZKNZknpreFile& zknpre,
                                    const ::ZKNZknxFile& zknx, const QString& zknxPath) {
  readBookProperties(book, zknpre, &zknx);

  const QString fileName = book->fileName();
  const QString host = contentDeliveryHost();
  if (!host.isEmpty() && !fileName.isEmpty()) {
    // The stem is the part before the first dash, or the name without extension if there is none.
    // "AB1234-5.zknpre" gives the stem "AB1234" and the path AB/AB1234/AB1234-5.zknpre.
    const qsizetype dash = fileName.indexOf(u'-');
    const QString stem = dash >= 0 ? fileName.left(dash) : platform::stringByDeletingPathExtension(fileName);
    // All four values go into one arg() call. In chained calls an encoded "%2F" inside a value
    // could be taken for the place marker %2.
    book->setBookURL(QStringLiteral("https://%1/contents/zknpre/%2/%3/%4")
                         .arg(host, encoded(fileName.left(2)), encoded(stem), encoded(fileName)));
  }

  // The font size whose file was downloaded.
  const QString downloaded = platform::lastPathComponent(zknxPath);
  bool matched = false;
  if (const auto sizes = zknpre.getFontSizes())
    for (const auto& size : *sizes)
      if (zknpre.getFileNameWithFontSizeID(size.get()) == downloaded) {
        book->setFontSize(size->stringValue());
        matched = true;
        break;
      }
  // Without a matching file name, a size already on the record is kept; only an empty one is
  // replaced by the size with ID 0.
  if (!matched && book->fontSize().isEmpty())
    book->setFontSize(ZKNZknpreFontSizeID::initWithUnsignedNumber(0)->stringValue());

  book->setDownloadType(downloadTypeOf(book->bookID()));
  book->updateFlags();
}

void ZKNBookManager::verifyDuplicatedBooks() {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  if (defaults.boolForKey(kDuplicateBookKey)) return;
  defaults.setBool(true, kDuplicateBookKey);

  // One pass, grouped by ID in the order of the fetch.
  QHash<QString, Books> byID;
  // QHash has no dependable order of its own, so the IDs are listed separately as they first
  // appear.
  QStringList order;
  for (const auto& book : fetchBooks(platform::Predicate())) {
    const QString id = book->bookID();
    // Books without an ID are skipped; grouped together they would pass for copies of one book and
    // all but one would be deleted.
    if (id.isNull()) continue;
    auto& group = byID[id];
    if (group.empty()) order.push_back(id);
    group.push_back(book);
  }
  for (const QString& id : order) {
    const Books& group = byID[id];
    if (group.size() < 2) continue;
    // The held copy with the newest reading state survives; the texts of
    // last access sort as times.
    std::shared_ptr<ZKNBook> kept;
    QString keptAccess;
    for (const auto& book : group) {
      const QString access = book->lastAccess();
      if (!kept) {
        kept = book;
        keptAccess = access;
        continue;
      }
      const bool held = book->stateValue() == ZKNBookStateLocal, keptHeld = kept->stateValue() == ZKNBookStateLocal;
      // Being local outweighs a later access. With a waiting copy at "2020", then local ones at
      // "2018" and "2019", the choice moves from the first to the second to the third. On a tie
      // the earlier copy stays.
      if ((held && !keptHeld) || (held == keptHeld && access > keptAccess)) {
        kept = book;
        keptAccess = access;
      }
    }
    for (const auto& book : group) {
      if (book == kept) continue;
      // The copy leaves the open folders before its record is deleted, so neither goes on showing
      // a deleted book.
      if (browsingFolder_) browsingFolder_->removeBooks({book});
      if (searchingFolder_) searchingFolder_->removeBooks({book});
      book->setFolder(nullptr);
      // Only the record is deleted here, not the files, because the surviving copy has the same
      // ID. The context exists, since without one the fetch would have returned no books.
      objectContext_->deleteObject(book->managedObject());
    }
  }
  save();
}

void ZKNBookManager::restoreDownloadingBooks(bool* found) {
  const Key state(QStringLiteral("state"));
  // Waiting books are fetched too, although their state does not change, so that their request to
  // open after the download is cleared as well.
  const Books books = fetchBooks((state == QVariant(qint64(ZKNBookStateDownloading))) ||
                                 (state == QVariant(qint64(ZKNBookStateWaiting))));
  for (const auto& book : books) {
    book->setState(qint64(ZKNBookStateWaiting));
    book->setOpenAfterDownload(false);
  }
  // The answer is also true when the books were merely waiting. The pointer may be null, and
  // saving the changes is left to the caller.
  if (found) *found = !books.empty();
}
