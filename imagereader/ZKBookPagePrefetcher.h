#pragma once

#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/graphics/Image.h"

// Decodes the pages a turn will show next on a worker with its own book
// file, so that the turn itself only composites. Decoded pages wait in a
// box the main thread empties on its next turn; only the pages of the latest
// request are kept. Main thread only, apart from the workers, which touch
// nothing of this object but the box. A worker never outlives its
// prefetcher: the destructor stops the workers after the page in hand and
// waits for them, so that none still decodes while the process ends.
class ZKBookPagePrefetcher : public std::enable_shared_from_this<ZKBookPagePrefetcher> {
 public:
  explicit ZKBookPagePrefetcher(QString bookPath);
  ~ZKBookPagePrefetcher();
  ZKBookPagePrefetcher(const ZKBookPagePrefetcher&) = delete;
  ZKBookPagePrefetcher& operator=(const ZKBookPagePrefetcher&) = delete;

  // Keeps the decoded pages among `indices` and decodes the others.
  void prefetch(const std::vector<quint64>& indices);
  // The decoded page, or a null image when it is not (yet) there.
  platform::Image take(quint64 index);
  bool isDecoding() const { return running_ > 0; }

 private:
  // What the workers hand over. Held by the workers too: the posted notes
  // carry no pixels, so that work queued while the loop does not run holds
  // nothing big.
  struct Box {
    std::mutex mutex;
    std::map<quint64, platform::Image> arrived;
    std::atomic<bool> stop{false};
  };
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void collect();
  void workerEnded();

  QString bookPath_;
  std::shared_ptr<Box> box_ = std::make_shared<Box>();
  std::vector<Worker> workers_;
  std::map<quint64, platform::Image> decoded_;
  std::vector<quint64> wanted_;
  int running_ = 0;
};
