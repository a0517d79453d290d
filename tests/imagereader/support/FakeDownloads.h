#pragma once

// A part-wise download that never fetches anything: enough for the reader's
// pieces that only look whether a download runs, and for posting the
// downloader's notifications.

#include <QVariantList>
#include <memory>

#include "downloads/ZKNZknxFileDownloader.h"
#include "downloads/ZKNZknxPageDownloader.h"
#include "platform/core/NotificationCenter.h"

namespace readertest {

class FakeZknxPageDownloader : public ZKNZknxPageDownloader {
 public:
  explicit FakeZknxPageDownloader(qint32 index) : index_(index) {}
  void setDelegate(ZKNDownloaderDelegate*) override {}
  qint32 index() const override { return index_; }
  bool isFinished() const override { return false; }
  QByteArray blankImageData() const override { return {}; }

 private:
  qint32 index_;
};

class FakeZknxFileDownloader : public ZKNZknxFileDownloader {
 public:
  void setDelegate(ZKNDownloaderDelegate*) override {}
  std::shared_ptr<ZKNBook> book() const override { return nullptr; }
  std::shared_ptr<ZKNZknxFile> bookFile() const override { return nullptr; }
  std::shared_ptr<ZKNZknpreFontSizeID> fontSizeID() const override { return nullptr; }
  bool isFinished() const override { return false; }
  void setIgnorePageFail(bool) override {}
  std::shared_ptr<ZKNZknxPageDownloader> requestPage(qint32 index) override {
    return std::make_shared<FakeZknxPageDownloader>(index);
  }
  QByteArray imageDataAtIndex(qint32) const override { return {}; }
  bool containsPageDownloader(const ZKNZknxPageDownloader*) const override { return false; }
  std::optional<QVariantList> jumpsAtIndex(qint32) const override { return std::nullopt; }

  // As the real one announces a page part and the joined file.
  void postPageFinished(const ZKNZknxPageDownloader* page) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKNZknxFileDownloaderPageFinishedNotification, page);
  }
  void postFileCombined() {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKNZknxFileDownloaderFileCombinedNotification, this);
  }
};

}  // namespace readertest
