// Dragging folders within the "Folders" group and dropping books on user
// folders. Every payload is outside input.
#include "foundation/ZKNTrunkErrorAlert.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "platform/ui/Pasteboard.h"
#include "sidebar/ZKFoldersViewController.h"
#include "sidebar/ZKFoldersViewControllerText.h"

using platform::OutlineItem;
using platform::OutlineView;
using Folder = std::shared_ptr<ZKNBookFolder>;

namespace {

constexpr quint64 kDragOperationNone = 0;
constexpr quint64 kDragOperationGeneric = 4;
// Compared with the library's section number kept in ZKFolderSectionInfo and with the dragged
// "section" value, not with a group's position in sectionInfos_.
constexpr qint64 kUserFolderSection = 3;

// A whole number stored as an integer; a text or a fraction is not one.
std::optional<qint64> integerValue(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
      return v.toLongLong();
    case QMetaType::ULongLong:
      // A value above the signed maximum would turn negative in the cast: 2^63 would become the
      // lowest qint64. It counts as no number instead.
      if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
      return qint64(v.toULongLong());
    default:
      return std::nullopt;
  }
}

}  // namespace

// Only user folders get a payload; group rows and other folders return nullopt. The payload holds
// a position rather than the folder itself, so acceptFolderDrop looks the position up in the
// library again.
std::optional<std::pair<QString, QVariant>> ZKFoldersViewController::pasteboardItemForItem(OutlineView*,
                                                                                          const OutlineItem& item) {
  Folder folder = folderOf(item);
  auto manager = bookManager();
  if (!folder || !folder->userFolder() || !manager) return std::nullopt;
  const auto path = manager->indexPathWithFolder(folder);
  if (!path || path->length() < 2) return std::nullopt;
  const QVariantMap plist{{QStringLiteral("section"), path->indexAtPosition(0)},
                          {QStringLiteral("row"), path->indexAtPosition(1)}};
  return std::make_pair(ZKFolderItemPasteboardType, QVariant(plist));
}

// Judges only the payload's type and the target row; the content is read in acceptDrop. Books are
// tested first here and there, so a payload carrying both types is handled as books in both steps.
quint64 ZKFoldersViewController::validateDrop(OutlineView*, const QMimeData* data, const OutlineItem& item, qint64) {
  if (platform::Pasteboard::hasType(data, ZKCollectionItemPasteboardType)) {
    Folder folder = folderOf(item);
    return folder && folder->userFolder() ? kDragOperationGeneric : kDragOperationNone;
  }
  if (platform::Pasteboard::hasType(data, ZKFolderItemPasteboardType)) {
    auto info = sectionInfoOf(item);
    return info && info->title == zkfolders::localized(zkfolders::kFolders) ? kDragOperationGeneric
                                                                            : kDragOperationNone;
  }
  return kDragOperationNone;
}

bool ZKFoldersViewController::acceptDrop(OutlineView*, const QMimeData* data, const OutlineItem& item, qint64 index) {
  if (platform::Pasteboard::hasType(data, ZKCollectionItemPasteboardType)) {
    Folder folder = folderOf(item);
    if (!folder || !folder->userFolder()) return false;
    const std::vector<ZKCollectionDraggedItem> items = ZKCollectionDraggedItemsFromPasteboard(data);
    if (items.empty()) return false;
    didAcceptDropCollectionItemsAtIndexPaths(items, folder);
    return true;
  }
  if (platform::Pasteboard::hasType(data, ZKFolderItemPasteboardType))
    return acceptFolderDrop(data, sectionInfoOf(item), index);
  return false;
}

// Returns true once the move has been handed to the library. Success or failure arrives later in
// the completion, so true does not mean that the order has changed.
bool ZKFoldersViewController::acceptFolderDrop(const QMimeData* data, const ZKFolderSectionInfoPtr& info,
                                               qint64 index) {
  auto manager = bookManager();
  if (!info || info->section != kUserFolderSection || !manager) return false;
  const QVariant plist = platform::Pasteboard::propertyListForType(data, ZKFolderItemPasteboardType);
  if (plist.typeId() != QMetaType::QVariantMap) return false;
  const std::optional<qint64> section = integerValue(plist.toMap().value(QStringLiteral("section")));
  const std::optional<qint64> source = integerValue(plist.toMap().value(QStringLiteral("row")));
  // Only a folder the library has, moved between rows of the group (a drop
  // on the group's own row has no position).
  if (!section || !source || !manager->folderAtIndexPath({*section, *source})) return false;
  // An index equal to numberOfFolders is valid: it is the gap below the last folder.
  if (index < 0 || index > info->numberOfFolders) return false;
  // The index names a gap counted while the dragged row is still in place, so taking out a row
  // above the gap shifts it up by one. Row 1 dropped at gap 3 ends at 2, while row 3 dropped at
  // gap 1 ends at 1.
  const qint64 destination = *source < index ? index - 1 : index;
  // The gaps on either side of the dragged row both lead back to it: for row 1, gaps 1 and 2 both
  // give 1, and the drop is refused without a call to the library.
  if (*section != kUserFolderSection || *source == destination) return false;
  // Taken before the move so that the completion can scroll back to what was visible at the drop,
  // after reloadItems.
  const platform::Rect visible = outlineVisibleRect();
  std::weak_ptr<bool> alive = alive_;
  manager->moveUserFolderFrom(*source, destination, useCloud(), clouding(),
                              [this, alive, visible](const QString&, const platform::Error& error) {
                                // The lambda holds a raw this, so this test has to stay ahead of
                                // any member use. The weak pointer expires when the controller's
                                // alive_ is destroyed.
                                if (alive.expired()) return;
                                // This method leaves the outline's rows alone until the move
                                // succeeds, so an error needs only the alert and no rollback here.
                                if (!error.isNull()) {
                                  ZKNTrunkErrorShowAlert(error);
                                  return;
                                }
                                reloadItems();
                                scrollRectToVisible(visible);
                              });
  return true;
}

void ZKFoldersViewController::didAcceptDropCollectionItemsAtIndexPaths(const std::vector<ZKCollectionDraggedItem>& items,
                                                                       const Folder& folder) {
  if (delegate_) delegate_->didAcceptDropCollectionItemsAtIndexPaths(this, items, folder);
}
