#pragma once

// Small pieces the synchronisation tasks share.

#include <functional>
#include <memory>
#include <vector>

#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/core/Error.h"
#include "platform/core/RunLoop.h"

namespace zkcloudsync {

inline void completeLater(std::function<void(const platform::Error&)> completion, const platform::Error& error) {
  platform::RunLoop::mainQueueAsync([completion, error] { if (completion) completion(error); });
}

inline bool isFilter(const std::shared_ptr<ZKNBookFolder>& folder, qint64 type) {
  return folder && !folder->userFolder() && folder->filterFolderType() == type;
}

inline std::vector<ZKNShelfTilePtr> tiles(const std::vector<std::shared_ptr<ZKNBook>>& books) {
  return {books.begin(), books.end()};
}

// The trunk folder number a user folder is bound to, or `none`.
inline qint64 trunkNumber(const std::shared_ptr<ZKNBookUserFolder>& folder, qint64 none) {
  return folder && !folder->trunkFolderID().isNull() ? folder->trunkFolderID().toLongLong() : none;
}

// New entries of a trunk folder appear when the shelf shows that folder or all books.
inline void showInBrowsingFolder(ZKNBookManager& library, qint64 trunkFolderID,
                                 const std::vector<std::shared_ptr<ZKNBook>>& books) {
  const auto& browsing = library.browsingFolder();
  if (books.empty() || !browsing) return;
  const bool same = browsing->userFolder() && trunkNumber(browsing->userFolder(), -100000) == trunkFolderID;
  if (same || isFilter(browsing, ZKNFilterFolderTypeAll)) browsing->addBooks(tiles(books));
}

}  // namespace zkcloudsync
