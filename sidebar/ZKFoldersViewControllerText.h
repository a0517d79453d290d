/*
 * Supplies the folder code with its interface texts by key. The constants are lookup keys, not
 * text to show: callers pass them to localized(), which asks the main bundle on each call and
 * stores nothing. Changing a constant therefore breaks its match with the string table.
 */
#pragma once

#include <QString>

#include "platform/core/Bundle.h"

// The localization keys of the folders sidebar and the folder chooser
// (default table unless said otherwise).
namespace zkfolders {

// Being inline, each key is one object for the whole program, however many sources include this
// header.
inline const QString kFolders = QStringLiteral("Folders");
inline const QString kNewFolder = QStringLiteral("New Folder");
inline const QString kRenameFolder = QStringLiteral("Rename Folder");
inline const QString kRemoveFolder = QStringLiteral("Remove Folder");
inline const QString kFolderMessage = QStringLiteral("Folder Message");
inline const QString kFolderName = QStringLiteral("Folder Name");
inline const QString kAdd = QStringLiteral("Add");
inline const QString kRename = QStringLiteral("Rename");
inline const QString kRemove = QStringLiteral("Remove");
inline const QString kCancel = QStringLiteral("Cancel");
inline const QString kOK = QStringLiteral("OK");
inline const QString kCloudAlertNotCreateFolder = QStringLiteral("Cloud alert not create folder");
inline const QString kCloudAlertNotRemoveFolder = QStringLiteral("Cloud alert not remove folder");
inline const QString kInvalidFolderNameMessage = QStringLiteral("Invalid Folder Name Message");
inline const QString kEmptyFolderMessage = QStringLiteral("Empty Folder Message");
inline const QString kRemoveFolderMessage = QStringLiteral("Remove Folder Message");
inline const QString kMovingFolder = QStringLiteral("Moving Folder");
// In table "BookManager".
inline const QString kFolderNameTrash = QStringLiteral("folder name trash");

inline QString localized(const QString& key, const QString& table = QString()) {
  return platform::Bundle::mainBundle().localizedStringForKey(key, QString(), table);
}

// The editing code refuses this name for user folders, so which name is reserved depends on the
// interface language. It has its own function because its key lives in another table than the
// rest.
inline QString localizedTrashName() { return localized(kFolderNameTrash, QStringLiteral("BookManager")); }

}  // namespace zkfolders
