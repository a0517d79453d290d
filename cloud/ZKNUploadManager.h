#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "cloud/ZKNTrunkErrors.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/core/RunLoop.h"

class ZKNBookFolder;

// Moves local books into the trunk room. The application installs the
// working manager (cloud/sync/ZKNUploadManagerImpl.h); this base knows which
// books may go, and where none is installed (model tests) an upload answers
// "not reachable" on the main loop.
class ZKNUploadManager {
 public:
  using Tiles = std::vector<std::shared_ptr<ZKNShelfTile>>;
  using Progress = std::function<void(double fraction)>;
  using Completion = std::function<void(const platform::Error& error)>;

  virtual ~ZKNUploadManager() = default;

  // The installed manager, else this base.
  static std::shared_ptr<ZKNUploadManager> sharedManager() {
    if (!installed()) installed() = std::make_shared<ZKNUploadManager>();
    return installed();
  }
  static void setSharedManager(std::shared_ptr<ZKNUploadManager> manager) { installed() = std::move(manager); }

  // Library books held here that are not trial copies and not in the
  // special folder; empty for none.
  virtual Tiles uploadableBooksInBooks(const Tiles& books) const {
    Tiles uploadable;
    for (const auto& tile : books) {
      if (!tile || tile->tileKind() != ZKNShelfTileKind::Book) continue;
      const auto* book = static_cast<const ZKNBook*>(tile.get());
      if (book->stateValue() != ZKNBookStateLocal || book->flagTrial().toBool() || ZKNBookIDIsTrial(book->bookID())) continue;
      const auto folder = book->folder();
      if (folder && folder->typeValue() == ZKNUserFolderTypePreinstall) continue;
      uploadable.push_back(tile);
    }
    return uploadable;
  }

  virtual void uploadBooks(const Tiles& books, const std::shared_ptr<ZKNBookFolder>& folder, Progress progress,
                           Completion completion) {
    (void)books, (void)folder, (void)progress;
    platform::RunLoop::mainQueueAsync([completion] { if (completion) completion(ZKNTrunkNotReachableError()); });
  }

 private:
  static std::shared_ptr<ZKNUploadManager>& installed() {
    static std::shared_ptr<ZKNUploadManager> manager;
    return manager;
  }
};
