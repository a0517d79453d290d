/*
 * Decodes book pages on background threads and passes the images to the main thread through a box
 * guarded by a mutex. A request starts one thread for the pages it lacks; the thread stores each
 * image in the box and posts a call that moves it on to decoded_, where take() looks it up. The
 * posted calls hold a weak pointer, so the object has to be owned by a shared_ptr for them to
 * reach it, and they do nothing once it is gone.
 */
#include "imagereader/ZKBookPagePrefetcher.h"

#include <algorithm>
#include <limits>

#include "platform/core/RunLoop.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

ZKBookPagePrefetcher::ZKBookPagePrefetcher(QString bookPath) : bookPath_(std::move(bookPath)) {}

ZKBookPagePrefetcher::~ZKBookPagePrefetcher() {
  // Set before the first join, so that all workers wind down together and not one after another.
  box_->stop = true;
  for (Worker& worker : workers_) worker.thread.join();
}

void ZKBookPagePrefetcher::prefetch(const std::vector<quint64>& indices) {
  // Comes before the missing list is built, so that a page of the previous request already waiting
  // in the box is not decoded again.
  collect();
  wanted_ = indices;
  for (auto it = decoded_.begin(); it != decoded_.end();)
    it = std::find(indices.begin(), indices.end(), it->first) == indices.end() ? decoded_.erase(it) : std::next(it);
  std::vector<qint32> missing;
  // With 4 and 5 decoded, a request for 4, 5 and 6 leaves only 6. Indices beyond 32 bits are
  // passed over, since the book file is asked with a qint32.
  for (quint64 i : indices)
    if (!decoded_.count(i) && i <= quint64(std::numeric_limits<qint32>::max())) missing.push_back(qint32(i));
  if (missing.empty() || bookPath_.isEmpty()) return;
  ++running_;
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([path = bookPath_, missing, box = box_, done, weak = weak_from_this()] {
    ZKNZknxFile file;
    const bool open = file.openInstanceWithPath(path);
    if (open) file.setImageDataAsJpeg(true);
    for (qint32 i : missing) {
      if (box->stop) break;
      // When the book does not open, each image is null and the loop runs through without storing
      // anything, yet the end of the worker is still posted.
      platform::Image image = open ? platform::Image::fromData(file.imageDataAtIndex(i)) : platform::Image();
      if (image.isNull()) continue;
      {
        std::lock_guard lock(box->mutex);
        box->arrived[quint64(i)] = std::move(image);
      }
      platform::RunLoop::mainQueueAsync([weak] {
        if (auto self = weak.lock()) self->collect();
      });
    }
    *done = true;
    // Posted after the flag is set, so that workerEnded() finds this worker done and can join it.
    platform::RunLoop::mainQueueAsync([weak] {
      if (auto self = weak.lock()) self->workerEnded();
    });
  });
  workers_.push_back({std::move(thread), std::move(done)});
}

void ZKBookPagePrefetcher::collect() {
  std::map<quint64, platform::Image> arrived;
  {
    std::lock_guard lock(box_->mutex);
    // Swapping keeps the lock short: workers can store further pages while this batch is filtered.
    arrived.swap(box_->arrived);
  }
  // A page of an older request is kept only while the latest one wants it.
  for (auto& [index, image] : arrived)
    if (std::find(wanted_.begin(), wanted_.end(), index) != wanted_.end()) decoded_[index] = std::move(image);
}

void ZKBookPagePrefetcher::workerEnded() {
  --running_;
  // Those done have only their return left: joining them waits for nothing.
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (!*it->done) {
      ++it;
      continue;
    }
    it->thread.join();
    it = workers_.erase(it);
  }
}

// The page stays in decoded_, so asking again gives the same image until prefetch() or a later
// request drops it.
platform::Image ZKBookPagePrefetcher::take(quint64 index) {
  auto it = decoded_.find(index);
  if (it == decoded_.end()) return {};
  return it->second;
}
