/*
 * Replaces the download classes with ones driven by the test's own fields. A test fills in the
 * book, file and page data, hands the file downloader to the manager's slot and then calls
 * arrive() or one of the post methods. The reader's calls go the other way and are kept in lists
 * that the test can compare. No call here starts any work or changes state later on.
 */
#pragma once

// A part-wise download that never fetches anything: the test says which
// pages have arrived, what their data and jumps are, and posts the
// downloader's notifications itself.

#include <QVariantList>
#include <map>
#include <memory>
#include <vector>

#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "downloads/ZKNZknxPageDownloader.h"
#include "platform/core/NotificationCenter.h"

namespace readertest {

// Reports whatever the test has put in its two public fields. The index is fixed when it is made.
class FakeZknxPageDownloader : public ZKNZknxPageDownloader {
 public:
  explicit FakeZknxPageDownloader(qint32 index) : index_(index) {}
  void setDelegate(ZKNDownloaderDelegate*) override {}
  qint32 index() const override { return index_; }
  bool isFinished() const override { return finished; }
  QByteArray blankImageData() const override { return blank; }

  bool finished = false;
  QByteArray blank;

 private:
  qint32 index_;
};

class FakeZknxFileDownloader : public ZKNZknxFileDownloader, public std::enable_shared_from_this<FakeZknxFileDownloader> {
 public:
  void setDelegate(ZKNDownloaderDelegate* d) override { delegate = d; }
  std::shared_ptr<ZKNBook> book() const override { return book_; }
  std::shared_ptr<ZKNZknxFile> bookFile() const override { return file_; }
  std::shared_ptr<ZKNZknpreFontSizeID> fontSizeID() const override { return fontSize_; }
  bool isFinished() const override { return finished; }
  void setIgnorePageFail(bool ignore) override { ignorePageFail = ignore; }
  // With pageCount 3 the indexes 0 to 2 are accepted and 3 gives null; with -1 just negative ones
  // are refused. A refused index is not recorded, a repeated one is recorded again.
  std::shared_ptr<ZKNZknxPageDownloader> requestPage(qint32 index) override {
    if (index < 0 || (pageCount >= 0 && index >= pageCount)) return nullptr;
    requested.push_back(index);
    return page(index);
  }
  // A page that has not arrived gives empty data, not an error.
  QByteArray imageDataAtIndex(qint32 index) const override {
    auto it = data.find(index);
    return it == data.end() ? QByteArray() : it->second;
  }
  // Compares addresses, so a downloader of another file with the same index does not match.
  bool containsPageDownloader(const ZKNZknxPageDownloader* downloader) const override {
    for (const auto& [i, p] : pages_)
      if (p.get() == downloader) return true;
    return false;
  }
  // No entry means that the jumps are not known, which differs from a known but empty list.
  std::optional<QVariantList> jumpsAtIndex(qint32 index) const override {
    auto it = jumps.find(index);
    if (it == jumps.end()) return std::nullopt;
    return it->second;
  }

  // The page downloader of an index, made on first use.
  std::shared_ptr<FakeZknxPageDownloader> page(qint32 index) {
    // Looking up a new index leaves a null entry, which is filled right away. Later calls return
    // the same object, so its address can serve as a notification's sender.
    auto& p = pages_[index];
    if (!p) p = std::make_shared<FakeZknxPageDownloader>(index);
    return p;
  }
  // A page arrives: its data is there and it is announced.
  void arrive(qint32 index, const QByteArray& bytes) {
    // Data and flag are set before the notice goes out, so an observer that reads them in response
    // finds the page complete.
    data[index] = bytes;
    page(index)->finished = true;
    postPageFinished(page(index).get());
  }

  void postHeaderValidated() {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKNZknxFileDownloaderHeaderValidatedNotification, this);
  }
  void postPageFinished(const ZKNZknxPageDownloader* page) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKNZknxFileDownloaderPageFinishedNotification, page);
  }
  // Changes nothing but sends the notice: the page keeps its data and its finished flag as they
  // were.
  void postPageFailed(const ZKNZknxPageDownloader* page) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKNZknxFileDownloaderPageFailedNotification, page);
  }
  // Does not set finished. A test that wants the download to count as done sets that itself.
  void postFileCombined() {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKNZknxFileDownloaderFileCombinedNotification, this);
  }

  // Null until the test sets them, and handed out as they are.
  std::shared_ptr<ZKNBook> book_;
  std::shared_ptr<ZKNZknxFile> file_;
  std::shared_ptr<ZKNZknpreFontSizeID> fontSize_;
  bool finished = false;
  bool ignorePageFail = false;
  qint32 pageCount = -1;  // -1: any index
  ZKNDownloaderDelegate* delegate = nullptr;
  // Accepted page requests in the order they came, for comparing with what the reader should have
  // asked for.
  std::vector<qint32> requested;
  std::map<qint32, QByteArray> data;
  std::map<qint32, QVariantList> jumps;

 private:
  // Owns the page downloaders, which keeps the pointers sent with notifications valid as long as
  // this object lives.
  std::map<qint32, std::shared_ptr<FakeZknxPageDownloader>> pages_;
};

// A download manager that records what it is asked.
class FakeDownloadManager : public ZKNDownloadManager, public ZKNDownloaderDelegate {
 public:
  std::shared_ptr<ZKNDownloader> bookDownloader() const override { return bookDownloader_; }
  // A plain slot: putting a downloader in or clearing it notifies no one.
  void setBookDownloader(std::shared_ptr<ZKNDownloader> d) override { bookDownloader_ = std::move(d); }
  // Notes the book and starts nothing, so a reader that asked for a size goes on waiting until the
  // test supplies a downloader.
  void startFontSizeDownloader(const std::shared_ptr<ZKNBook>& book,
                               const std::shared_ptr<ZKNZknpreFile>&) override {
    fontSizeStarts.push_back(book);
  }
  void silentZknxFileDownloader(const std::shared_ptr<ZKNZknxFileDownloader>& d) override {
    silenced.push_back(d);
  }
  void downloaderDidFinish(ZKNDownloader*) override {}
  void downloaderDidFail(ZKNDownloader*, const platform::Error&) override {}

  std::shared_ptr<ZKNDownloader> bookDownloader_;
  // One entry for each call, so a book asked for twice appears twice.
  std::vector<std::shared_ptr<ZKNBook>> fontSizeStarts;
  std::vector<std::shared_ptr<ZKNZknxFileDownloader>> silenced;
};

}  // namespace readertest
