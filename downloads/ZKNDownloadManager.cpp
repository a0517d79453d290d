#include "downloads/ZKNDownloadManager.h"

#include "library/ZKNBook.h"
#include "library/neighbours/ZKNTrunkBook.h"

std::vector<std::shared_ptr<ZKNShelfTile>> ZKNDownloadManager::downloadableBooksInBooks(
    const std::vector<std::shared_ptr<ZKNShelfTile>>& books) {
  std::vector<std::shared_ptr<ZKNShelfTile>> downloadable;
  for (const auto& tile : books) {
    if (!tile) continue;
    switch (tile->tileKind()) {
      case ZKNShelfTileKind::Book: {
        const auto* book = static_cast<const ZKNBook*>(tile.get());
        if (book->stateValue() == ZKNBookStateUploaded && book->cloudDownloadableFlag()) downloadable.push_back(tile);
        break;
      }
      case ZKNShelfTileKind::TrunkBook:
      case ZKNShelfTileKind::Stack:
        downloadable.push_back(tile);
        break;
      case ZKNShelfTileKind::Other:
        break;
    }
  }
  return downloadable;
}
