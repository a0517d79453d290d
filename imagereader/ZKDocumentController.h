#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Document.h"

class ZKDocument;
class ZKNBook;
class ZKNZknxFileDownloader;
class ZKNZknpreFileDownloader;

inline const QString ZKDocumentControllerDidOpenBooksNotification =
    QStringLiteral("ZKDocumentControllerDidOpenBooksNotification");

// The one road by which a book of the library becomes a reader window. Only
// library books open; no path comes from outside. The application makes one
// and installs it as the shared document controller.
class ZKDocumentController : public platform::DocumentController {
 public:
  using Books = std::vector<std::shared_ptr<ZKNBook>>;

  ZKDocumentController();
  ~ZKDocumentController() override;

  std::shared_ptr<ZKDocument> documentForBook(const ZKNBook* book) const;
  void openBooks(const Books& books);
  // openDownloadingBookWithZknxDownloader:zknpreDownloader:
  void openDownloadingBook(const std::shared_ptr<ZKNZknxFileDownloader>& zknxDownloader,
                           const std::shared_ptr<ZKNZknpreFileDownloader>& zknpreDownloader);
  // The format gate: runs the block, or tells the user the format is not supported.
  void openBook(const std::shared_ptr<ZKNBook>& book, const std::function<void()>& execution);
  void closeAllBookDocuments();
  void closeBookDocumentsWithBooks(const Books& books);
  void cancelBookDocumentWithBooks(const Books& books);
  void bookDownloadFailed(const platform::Notification& notification);
  QString defaultType() const;
  quint64 maximumRecentDocumentCount() const { return 0; }

 private:
  void openLibraryBook(const std::shared_ptr<ZKNBook>& book, const QString& path);
  void postDidOpen();
  std::vector<std::shared_ptr<ZKDocument>> bookDocuments(const Books* books) const;

  platform::NotificationObserver failed_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
