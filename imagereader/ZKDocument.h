#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "imagereader/ZKBookMarker.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Document.h"

class ZKNBook;
class ZKNBookLinkJump;
class ZKNZknxFileDownloader;
class ZKNZknpreFileDownloader;

// The one document type of every book document.
inline const QString ZKNQXDocumentType = QStringLiteral("ZKNQXDocumentType");
inline const QString ZKOSStatusErrorDomain = QStringLiteral("NSOSStatusErrorDomain");

// The document of one opened book: the book, the downloads of a book still
// arriving, the open reader's bookmark and markers. It picks the reader's
// window and stores the window's layout, scale, fit and offset per book when
// that window closes.
class ZKDocument : public platform::Document {
 public:
  static constexpr quint64 NotFound = quint64(INT64_MAX);

  ZKDocument();
  ~ZKDocument() override;

  const std::shared_ptr<ZKNBook>& book() const { return book_; }
  void setBook(std::shared_ptr<ZKNBook> book) { book_ = std::move(book); }
  const std::shared_ptr<ZKNZknxFileDownloader>& zknxDownloader() const { return zknxDownloader_; }
  void setZknxDownloader(std::shared_ptr<ZKNZknxFileDownloader> d) { zknxDownloader_ = std::move(d); }
  const std::shared_ptr<ZKNZknpreFileDownloader>& zknpreDownloader() const { return zknpreDownloader_; }
  void setZknpreDownloader(std::shared_ptr<ZKNZknpreFileDownloader> d) { zknpreDownloader_ = std::move(d); }
  quint64 bookmarkIndex() const { return bookmarkIndex_; }
  void setBookmarkIndex(quint64 index) { bookmarkIndex_ = index; }

  // Only a book of the library is read: found by its own path, else -50.
  bool readFromURL(const QString& path, const QString& type, platform::Error* error) override;
  void makeWindowControllers() override;
  // The reader window's controller (either reader), or none.
  platform::WindowController* currentWindowController() const;

  quint64 numberOfMarkers() const { return markers_.size(); }
  std::shared_ptr<ZKBookMarker> markerAtIndex(quint64 index) const;
  quint64 indexOfMarker(const ZKBookMarker* marker) const;
  void addMarker(std::shared_ptr<ZKBookMarker> marker);
  void removeMarker(const ZKBookMarker* marker);
  std::shared_ptr<ZKBookMarker> findMarkerWithIndex(quint64 pageIndex) const;
  // A copy of the list; none when it is empty.
  std::optional<ZKBookMarkerList> markers() const;

  void addLinkJump(const QString& page);
  QString removeLastLinkJump();
  // The return points' pages, oldest first; none without any.
  std::optional<QStringList> linkJumps() const;
  // The book's link-jump records in ascending jump index.
  static std::vector<std::shared_ptr<ZKNBookLinkJump>> sortedLinkJumpRecords(const ZKNBook& book);

  void documentWindowWillClose(const platform::Notification& notification);

 private:
  std::shared_ptr<ZKNBook> book_;
  std::shared_ptr<ZKNZknxFileDownloader> zknxDownloader_;
  std::shared_ptr<ZKNZknpreFileDownloader> zknpreDownloader_;
  quint64 bookmarkIndex_ = NotFound;
  ZKBookMarkerList markers_;
  platform::NotificationObserver windowWillClose_;
};
