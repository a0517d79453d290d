#pragma once

#include <memory>

#include "downloads/ZKNDownloadManager.h"

// The download manager of a build without the store's account: nothing
// downloads and links are dropped.
class ZKNOfflineDownloadManager : public ZKNDownloadManager {
 public:
  std::shared_ptr<ZKNDownloader> bookDownloader() const override { return nullptr; }
  void setBookDownloader(std::shared_ptr<ZKNDownloader> downloader) override { (void)downloader; }
  void startFontSizeDownloader(const std::shared_ptr<ZKNBook>& book,
                               const std::shared_ptr<ZKNZknpreFile>& zknpreFile) override {
    (void)book, (void)zknpreFile;
  }
  void silentZknxFileDownloader(const std::shared_ptr<ZKNZknxFileDownloader>& downloader) override {
    (void)downloader;
  }
};
