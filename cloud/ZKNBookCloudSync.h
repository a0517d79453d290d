#pragma once

#include <QVariant>
#include <functional>
#include <memory>

#include "platform/core/Error.h"
#include "platform/core/RunLoop.h"

// The synchronisation tasks with the trunk room, as the library starts and
// cancels them. The cloud layer provides the working tasks through an
// installed factory; without one each task is the plain base, which
// completes (later, on the main loop) with no error and cancels nothing.
class ZKNBookCloudSync {
public:
  using Completion = std::function<void(const platform::Error& error)>;

  virtual ~ZKNBookCloudSync() = default;

  // The completion runs once on the main loop, after start has returned;
  // never after cancel.
  virtual void start(Completion completion) {
    auto alive = alive_;
    platform::RunLoop::mainQueueAsync([alive, completion] {
      if (*alive && completion) completion(platform::Error());
    });
  }
  virtual void cancel() { *alive_ = false; }

private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Folders and books in full.
class ZKNBookCloudAllSync : public ZKNBookCloudSync {
public:
  using Progress = std::function<void(const QVariant& progress)>;
  void setProgress(Progress progress) { progress_ = std::move(progress); }
  const Progress& progress() const { return progress_; }

private:
  Progress progress_;
};

// The changes since the book-action log's last date.
class ZKNBookCloudDeltaSync : public ZKNBookCloudSync {};

// The library's browsed folder.
class ZKNBookCloudCurrentSync : public ZKNBookCloudSync {};

class ZKNBookCloudSyncFactory {
public:
  virtual ~ZKNBookCloudSyncFactory() = default;
  virtual std::shared_ptr<ZKNBookCloudAllSync> makeAllSync() { return std::make_shared<ZKNBookCloudAllSync>(); }
  virtual std::shared_ptr<ZKNBookCloudDeltaSync> makeDeltaSync() { return std::make_shared<ZKNBookCloudDeltaSync>(); }
  virtual std::shared_ptr<ZKNBookCloudCurrentSync> makeCurrentSync() {
    return std::make_shared<ZKNBookCloudCurrentSync>();
  }
  // Deletes the full synchronisation's import history, when there is one.
  virtual void removeImportHistory() {}

  // The installed factory; the plain one when none is installed.
  static ZKNBookCloudSyncFactory& shared() {
    auto& f = installed();
    if (!f) f = std::make_shared<ZKNBookCloudSyncFactory>();
    return *f;
  }
  static void setShared(std::shared_ptr<ZKNBookCloudSyncFactory> factory) { installed() = std::move(factory); }

private:
  static std::shared_ptr<ZKNBookCloudSyncFactory>& installed() {
    static std::shared_ptr<ZKNBookCloudSyncFactory> factory;
    return factory;
  }
};
