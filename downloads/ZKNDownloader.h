#pragma once

#include "platform/core/Error.h"

class ZKNDownloader;

// What a downloader tells its owner when a transfer ends.
class ZKNDownloaderDelegate {
 public:
  virtual ~ZKNDownloaderDelegate() = default;
  virtual void downloaderDidFinish(ZKNDownloader* downloader) = 0;
  // The error may be null.
  virtual void downloaderDidFail(ZKNDownloader* downloader, const platform::Error& error) = 0;
};

// The base of every transfer of the downloads subsystem. The subsystem's
// classes are declared here as interfaces until it is built; the readers
// and the shelf hold them through these declarations, tests through fakes.
class ZKNDownloader {
 public:
  virtual ~ZKNDownloader() = default;
  // Not owned; cleared by a delegate that goes away first.
  virtual void setDelegate(ZKNDownloaderDelegate* delegate) = 0;
};
