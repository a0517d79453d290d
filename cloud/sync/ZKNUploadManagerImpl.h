#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "cloud/ZKNUploadManager.h"
#include "library/neighbours/ZKNTrunkManager.h"

// Puts local books into the trunk room one after another: each book's
// prepare request waits for the previous commit. An uploaded book becomes a
// cloud entry at once. A run that had to log in keeps the session as one of
// its users until it ends.
class ZKNUploadManagerImpl : public ZKNUploadManager, public std::enable_shared_from_this<ZKNUploadManagerImpl> {
 public:
  using FoldersCompletion = ZKNTrunkroom::FoldersCompletion;

  void uploadBooks(const Tiles& books, const std::shared_ptr<ZKNBookFolder>& folder, Progress progress,
                   Completion completion) override;
  // The trunk room's upload destinations, loaded once per session.
  void uploadDestinationFolders(FoldersCompletion completion);

 private:
  struct Run;
  void step(const std::shared_ptr<Run>& run);
  void finish(const std::shared_ptr<Run>& run, const platform::Error& error);
  // Connects when no session is there; the run then joins the session's users.
  void withSession(const void* user, std::function<void(const std::shared_ptr<ZKNTrunkroom>& room, bool joined,
                                                        const platform::Error& error)> next);
};
