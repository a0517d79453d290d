#include "imagereader/ZKBookPagePrefetcher.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "platform/core/RunLoop.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

void ZKBookPagePrefetcher::prefetch(const std::vector<quint64>& indices) {
  wanted_ = indices;
  for (auto it = decoded_.begin(); it != decoded_.end();)
    it = std::find(indices.begin(), indices.end(), it->first) == indices.end() ? decoded_.erase(it) : std::next(it);
  std::vector<qint32> missing;
  for (quint64 i : indices)
    if (!decoded_.count(i) && i <= quint64(std::numeric_limits<qint32>::max())) missing.push_back(qint32(i));
  if (missing.empty() || bookPath_.isEmpty()) return;
  ++running_;
  std::thread([path = bookPath_, missing, weak = weak_from_this()] {
    ZKNZknxFile file;
    const bool open = file.openInstanceWithPath(path);
    if (open) file.setImageDataAsJpeg(true);
    for (qint32 i : missing) {
      platform::Image image = open ? platform::Image::fromData(file.imageDataAtIndex(i)) : platform::Image();
      platform::RunLoop::mainQueueAsync([weak, i, image] {
        if (auto self = weak.lock()) self->finished(quint64(i), image);
      });
    }
    platform::RunLoop::mainQueueAsync([weak] {
      if (auto self = weak.lock()) --self->running_;
    });
  }).detach();
}

void ZKBookPagePrefetcher::finished(quint64 index, const platform::Image& image) {
  // A page of an older request is kept only while the latest one wants it.
  if (image.isNull() || std::find(wanted_.begin(), wanted_.end(), index) == wanted_.end()) return;
  decoded_[index] = image;
}

platform::Image ZKBookPagePrefetcher::take(quint64 index) {
  auto it = decoded_.find(index);
  if (it == decoded_.end()) return {};
  return it->second;
}
