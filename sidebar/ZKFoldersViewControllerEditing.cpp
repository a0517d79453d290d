// Creating, renaming and removing folders: alerts, their validation and the
// context and main menus.
#include "foundation/ZKAlert.h"
#include "foundation/ZKNTrunkErrorAlert.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "sidebar/ZKFoldersViewController.h"
#include "sidebar/ZKFoldersViewControllerText.h"

using namespace zkfolders;
using Folder = std::shared_ptr<ZKNBookFolder>;

namespace {

// makeNameField puts this tag on the field and controlTextDidChange tests it, so edits in another
// text field that reports to this controller are ignored.
constexpr qint64 kNameFieldTag = 1;
// Counted in UTF-16 units, as QString::size() does, so a character outside the basic plane uses up
// two of the 30.
constexpr qint64 kMaximumNameLength = 30;

// The first `limit` UTF-16 units, one fewer when that would split a pair.
QString cutName(const QString& text, qint64 limit) {
  if (text.size() <= limit) return text;
  qint64 end = limit;
  // With limit 30 and a surrogate pair at indexes 29 and 30, the cut falls back to 29 units, as
  // half a pair is not a valid character. Reading at(end) is in range because the early return
  // leaves only texts longer than the limit.
  if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate()) --end;
  return text.left(end);
}

}  // namespace

// The controller is the field's delegate, which is how typing reaches controlTextDidChange. The
// caller owns the returned field until it is moved into an alert.
std::unique_ptr<platform::TextField> ZKFoldersViewController::makeNameField(const QString& text) {
  auto field = std::make_unique<platform::TextField>(platform::Rect{0, 0, 280, 24});
  field->setEditable(true);
  field->setSelectable(true);
  field->setBezeled(true);
  field->setTag(kNameFieldTag);
  field->setDelegate(this);
  field->setPlaceholderString(localized(kFolderName));
  field->setStringValue(text);
  return field;
}

// The comparison with the trash name is exact, including case, and uses the name in the current
// interface language. Without a book manager only that comparison is made.
bool ZKFoldersViewController::isInvalidFolderName(const QString& name) const {
  auto manager = bookManager();
  return (manager && manager->folderWithName(name)) || name == localizedTrashName();
}

// Common path of creating and renaming; isCreate picks which alert and field members are used. The
// confirmed callback runs only after the first button, with a name that is not empty and has
// passed isInvalidFolderName, and while a book manager exists.
void ZKFoldersViewController::showNameAlert(const QString& message, const QString& confirm, const QString& text,
                                            bool isCreate, std::function<void(const QString& name)> confirmed) {
  std::shared_ptr<ZKAlert>& alert = isCreate ? createFolderAlert_ : editFolderAlert_;
  QPointer<platform::TextField>& slot = isCreate ? createField_ : editField_;
  // At most one of each kind: the previous one closes without effect.
  if (alert && alert->window()) alert->endWithResponse(-1);
  auto field = makeNameField(text);
  // The pointer is taken before the field is moved into the alert. QPointer turns null when the
  // field is destroyed, so the response handler can test it instead of reading a dead object.
  slot = field.get();
  // The handler captures a raw this, so it also carries this weak token and stops when the
  // controller has gone in the meantime.
  std::weak_ptr<bool> alive = alive_;
  alert = ZKAlert::alertWithMessage(
      message, sidebarWindow(), localized(kFolderMessage), QString(), localized(kCancel), confirm, std::move(field),
      false, QString(), false, [this, alive, isCreate, confirmed](qint64 code, bool) {
        if (alive.expired()) return;
        QPointer<platform::TextField>& slot = isCreate ? createField_ : editField_;
        // The text is copied out before the alert is released below, since the field was handed to
        // that alert and may go with it.
        const QString name = slot ? slot->stringValue() : QString();
        (isCreate ? createFolderAlert_ : editFolderAlert_).reset();
        // Cancelling, the -1 given to a replaced alert and an empty name all end here without a
        // message.
        if (code != platform::AlertFirstButtonReturn || name.isEmpty()) return;
        // Checked again although controlTextDidChange already disables the button: the name may
        // have been taken since the last keystroke, for instance through the folder sync started
        // below.
        if (isInvalidFolderName(name)) {
          ZKAlert::alertWithMessage(localized(kInvalidFolderNameMessage));
          return;
        }
        // The callbacks passed in use bookManager() without testing it, so this test must stay in
        // front of them.
        if (bookManager()) confirmed(name);
      });
  // The sync starts with the alert already set up, and its result is not waited for.
  if (auto manager = bookManager()) manager->cloudSyncFolders(nullptr);
}

// Without cloud use the user gets only an alert. Otherwise the list is reloaded, the name is asked
// for, and the list is reloaded once more when the new folder has been created.
void ZKFoldersViewController::addNewFolder() {
  if (!useCloud() || !clouding()) {
    ZKAlert::alertWithMessage(localized(kCloudAlertNotCreateFolder), sidebarWindow());
    return;
  }
  reloadItems();
  std::weak_ptr<bool> alive = alive_;
  showNameAlert(localized(kNewFolder), localized(kAdd), QStringLiteral(""), true, [this, alive](const QString& name) {
    bookManager()->createFolderWithName(name, useCloud(), clouding(),
                                        [this, alive](const Folder& folder, const QString&, const platform::Error& error) {
                                          if (alive.expired()) return;
                                          // An error is shown; a reply with neither error nor
                                          // folder changes nothing.
                                          if (!error.isNull())
                                            ZKNTrunkErrorShowAlert(error);
                                          else if (folder)
                                            reloadItems();
                                        });
  });
}

// The cloud test comes before the null test, so without the cloud the alert appears even when
// there is no folder. Whether the folder may be renamed is not tested here;
// folderItemTableCellViewRenameSelected does that first.
void ZKFoldersViewController::changeFolderName(const Folder& folder) {
  if (!useCloud() || !clouding()) {
    ZKAlert::alertWithMessage(localized(kCloudAlertNotCreateFolder), sidebarWindow());
    return;
  }
  if (!folder) return;
  std::weak_ptr<bool> alive = alive_;
  showNameAlert(localized(kRenameFolder), localized(kRename), folder->name(), false,
                [this, alive, folder](const QString& name) {
                  // The folder is captured as a shared pointer, which keeps it alive until the
                  // reply has refreshed its row.
                  bookManager()->renameFolder(folder, name, useCloud(), clouding(),
                                              [this, alive, folder](const QString&, const platform::Error& error) {
                                                if (alive.expired()) return;
                                                if (!error.isNull())
                                                  ZKNTrunkErrorShowAlert(error);
                                                else
                                                  reloadItemWithFolder(folder);
                                              });
                });
  // Enabled again only by a valid new name.
  if (editFolderAlert_ && !editFolderAlert_->buttons().empty()) editFolderAlert_->buttons().front()->setEnabled(false);
}

// The tests run in a fixed order: no cloud gives an alert, a folder that cannot be removed is
// ignored silently, one that still has books gives another alert, and only then is the user asked
// to confirm.
void ZKFoldersViewController::removeFolder(const Folder& folder) {
  if (!useCloud() || !clouding()) {
    ZKAlert::alertWithMessage(localized(kCloudAlertNotRemoveFolder), sidebarWindow());
    return;
  }
  if (!folder || !folder->canRemove()) return;
  if (folder->numberOfTrunkBooks() != 0) {
    ZKAlert::alertWithMessage(localized(kEmptyFolderMessage), sidebarWindow());
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  ZKAlert::alertWithMessage(
      localized(kRemoveFolderMessage), sidebarWindow(), QString(), QString(), localized(kCancel), localized(kRemove),
      nullptr, false, QString(), false, [this, alive, folder](qint64 code, bool) {
        if (alive.expired() || code != platform::AlertFirstButtonReturn) return;
        auto manager = bookManager();
        if (!manager) return;
        // Remembered before the deletion because the reload in the reply can move the scroll
        // position; the reply scrolls back to this rectangle.
        const platform::Rect visible = outlineVisibleRect();
        manager->deleteFolder(folder, useCloud(), clouding(),
                              [this, alive, visible](const QString&, const platform::Error& error) {
                                if (alive.expired()) return;
                                if (!error.isNull()) {
                                  ZKNTrunkErrorShowAlert(error);
                                  return;
                                }
                                reloadItems();
                                scrollRectToVisible(visible);
                              });
      });
}

// Cuts the text first and judges it afterwards, so a pasted name of 35 units is shortened to 30
// and the shortened form is compared with the existing folders.
void ZKFoldersViewController::controlTextDidChange(platform::TextField* field) {
  if (!field || field->tag() != kNameFieldTag) return;
  QString text = field->stringValue();
  if (text.size() > kMaximumNameLength) {
    text = cutName(text, kMaximumNameLength);
    field->setStringValue(text);
  }
  // The create alert takes precedence when both are set; showNameAlert clears each member when its
  // alert ends.
  const std::shared_ptr<ZKAlert>& alert = createFolderAlert_ ? createFolderAlert_ : editFolderAlert_;
  if (!alert || alert->buttons().empty()) return;
  auto manager = bookManager();
  const bool taken = manager && manager->folderWithName(text);
  alert->buttons().front()->setEnabled(!taken && text != localizedTrashName());
}

// The cell's rename command, the Enter key and the main menu all come through here, so the
// canRename test covers the three of them.
void ZKFoldersViewController::folderItemTableCellViewRenameSelected(QObject*) {
  Folder folder = folderOfSelectedRow();
  if (folder && folder->canRename()) changeFolderName(folder);
}

void ZKFoldersViewController::folderOutlineViewDidRequestEnter(ZKFolderOutlineView*) {
  folderItemTableCellViewRenameSelected(nullptr);
}

// No canRemove test is needed here because removeFolder makes it itself.
void ZKFoldersViewController::folderOutlineViewDidRequestDelete(ZKFolderOutlineView*) {
  if (Folder folder = folderOfSelectedRow()) removeFolder(folder);
}

void ZKFoldersViewController::newFolderMenuItemSelected(QObject*) { addNewFolder(); }
void ZKFoldersViewController::renameFolderMenuItemSelected(QObject*) { folderItemTableCellViewRenameSelected(nullptr); }
void ZKFoldersViewController::removeFolderMenuItemSelected(QObject*) { folderOutlineViewDidRequestDelete(nullptr); }

// Rebuilds the context menu from nothing each time, for the row that was clicked and not for the
// selected one. A click outside the rows gives -1 and leaves just the entry for a new folder.
void ZKFoldersViewController::menuNeedsUpdate(platform::Menu* menu) {
  if (!menu || menu != contextualMenu_.get()) return;
  const qint64 row = outlineGuard_ ? outlineView_->clickedRow() : -1;
  Folder folder = row >= 0 ? folderOf(outlineView_->itemAtRow(row)) : nullptr;
  menu->removeAllItems();
  menu->addItem(localized(kNewFolder), platform::Selector("newFolderContextualMenuItemSelected:"))->setTarget(this);
  if (!folder) return;
  if (folder->canRename()) {
    auto item = menu->addItem(localized(kRenameFolder), platform::Selector("renameFolderContextualMenuItemSelected:"));
    item->setTarget(this);
    // The entry carries the clicked folder's outline item, since the clicked row need not be the
    // selected one.
    item->setRepresentedObject(outlineItem(folder));
  }
  if (folder->canRemove()) {
    auto item = menu->addItem(localized(kRemoveFolder), platform::Selector("removeFolderContextualMenuItemSelected:"));
    item->setTarget(this);
    item->setRepresentedObject(outlineItem(folder));
  }
}

// Items without an action, and those whose action is not named below, are left enabled.
std::optional<bool> ZKFoldersViewController::validateMenuItem(platform::MenuItem* item) {
  if (!item || !item->action()) return true;
  const platform::Selector& action = *item->action();
  if (action == "newFolderMenuItemSelected:") {
    auto trunk = trunkManager();
    // Creating a folder needs an account: without a trunk manager or its login parameters the menu
    // item is disabled.
    return trunk && trunk->hasLoginParameters();
  }
  if (action == "renameFolderMenuItemSelected:" || action == "removeFolderMenuItemSelected:") {
    if (!outlineGuard_ || outlineView_->selectedRow() < 0) return true;
    Folder folder = folderOfSelectedRow();
    return folder && folder->canRename();
  }
  return true;
}
