#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "library/ZKNSeriesBook.h"
#include "platform/core/Error.h"
#include "platform/store/ManagedObjectContext.h"

// The series of a book as the store lists it, kept for the rest of the day
// in "Series.sqlite" (entity SeriesInfo: bookID, date, info) in the
// library's root directory. Main thread only; every request completes on
// the main loop after the call that made it has returned, except an answer
// found in today's store, which completes at once.
class ZKNSeriesManager : public std::enable_shared_from_this<ZKNSeriesManager> {
  struct Token {};

public:
  explicit ZKNSeriesManager(Token);
  ~ZKNSeriesManager();
  ZKNSeriesManager(const ZKNSeriesManager&) = delete;
  ZKNSeriesManager& operator=(const ZKNSeriesManager&) = delete;

  static inline const QString EntityName = QStringLiteral("SeriesInfo");
  static inline const QString Interface = QStringLiteral("json/get_ecbookinfo.asp");

  static std::shared_ptr<ZKNSeriesManager> sharedManager();
  // Tests only: drops the shared instance (and closes its store).
  static void forgetSharedManager();

  // Null when the store could not be opened.
  const std::shared_ptr<platform::ManagedObjectContext>& objectContext() const { return objectContext_; }
  // Null when the library has no root directory.
  QString databasePath() const;

  // Series books, next book, the answer's "titleInfo", message, error.
  using BookInfoCompletion =
      std::function<void(const std::optional<ZKNSeriesBookList>& seriesBooks,
                         const std::shared_ptr<ZKNSeriesBook>& nextBook, const QVariant& titleInfo,
                         const QString& message, const platform::Error& error)>;

  void insertSeriesInfo(const QString& bookID, const ZKNSeriesBookList& books);
  void removeSeriesInfo(const QString& bookID);
  void removeAllSeriesInfo();
  // Today's stored answer ("info" lines), or null. Drops older days' answers.
  std::shared_ptr<platform::ManagedObject> seriesInfoWithBookID(const QString& bookID);

  void getBookInfo(const QString& bookID, BookInfoCompletion completion);
  void getBookInfoContinued(const QString& bookID, BookInfoCompletion completion);
  // Withdraws every series request of the trunk room; their completions never run.
  void cancelBookInfo();

  // The series books of an answer's "titleBook" list, or nothing when none is left.
  static std::optional<ZKNSeriesBookList> parseBookDictionaries(const QVariantList& dictionaries,
                                                                const ZKNSeriesBook::BooksDictionary& books);
  static bool isSeriesEnded(const ZKNSeriesBookList& books);
  bool isSeriesInfoEnded(const QString& bookID);

  std::shared_ptr<ZKNSeriesBook> nextLocalBook(const QString& bookID) const;
  static std::shared_ptr<ZKNSeriesBook> nextBook(const QString& bookID, const ZKNSeriesBookList& books);

  using LinkCompletion =
      std::function<void(const QString& link, const QString& message, const platform::Error& error)>;
  // The store's download link of an item number; all empty without login parameters.
  void getDownloadZkdlURL(const QString& sku, LinkCompletion completion);

  // "yyyy/MM/dd" of now, in the zone where the library's days start.
  static QString today();

private:
  void openStore();
  void save();
  // `joined`: the manager entered the session's users for this request and leaves it at the answer.
  void requestBookInfo(const QString& bookID, bool joined, BookInfoCompletion completion);
  static ZKNSeriesBookList booksFromInfo(const QString& info, const ZKNSeriesBook::BooksDictionary* books);

  std::shared_ptr<platform::ManagedObjectContext> objectContext_;
};
