/*
 * Puts the folders sidebar on screen for each test and takes it down again. SetUp clears the
 * stored selection and installs the alert and trunk error hooks before it loads the view, so
 * whatever loading triggers is already captured. Tests then act through the small helpers and read
 * the results from `delegate`, `alerts` and `errors`. TearDown drops the window first and the
 * hooks after it.
 */
#pragma once

// The folders sidebar over a manager opened in a private root (the library
// tests' fixture), with a recording delegate, alerts that are recorded and
// answered at once unless the test holds them, and a shown window.

#include <QTimer>
#include <set>

#include "foundation/ZKAlert.h"
#include "foundation/ZKNTrunkErrorAlert.h"
#include "library/ManagerFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "sidebar/ZKFoldersViewController.h"
#include "sidebar/ZKFoldersViewControllerText.h"
#include "support/EventLoopWaits.h"

namespace sidebartest {

using Folder = std::shared_ptr<ZKNBookFolder>;

struct RecordingFoldersDelegate : ZKFoldersViewControllerDelegate {
  // Shared pointers, so a recorded folder stays alive even after the library lets go of it.
  std::vector<Folder> changes;
  // Answers given to the pane, not records. Unset is a third answer besides true and false;
  // connect() sets both to true.
  std::optional<bool> usingCloud, clouding;
  std::vector<std::pair<std::vector<ZKCollectionDraggedItem>, Folder>> drops;
  int nextResponder = 0, openRecent = 0;

  void didChangeFolder(ZKFoldersViewController*, const Folder& folder) override { changes.push_back(folder); }
  std::optional<bool> isUsingCloudInFoldersViewController(ZKFoldersViewController*) override { return usingCloud; }
  std::optional<bool> isCloudingInFoldersViewController(ZKFoldersViewController*) override { return clouding; }
  void didAcceptDropCollectionItemsAtIndexPaths(ZKFoldersViewController*, const std::vector<ZKCollectionDraggedItem>& items,
                                                const Folder& folder) override {
    drops.push_back({items, folder});
  }
  void foldersViewControllerDidRequestNextFirstResponder(ZKFoldersViewController*) override { ++nextResponder; }
  void foldersViewControllerDidRequestOpenRecentBook(ZKFoldersViewController*) override { ++openRecent; }
};

class FoldersSidebarTest : public libtest::ManagerTest {
 protected:
  void SetUp() override {
    libtest::ManagerTest::SetUp();
    // User defaults outlast a single test, so the key is removed here before the view loads and
    // again in TearDown.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZKSelectedFolderNameKey);
    platform::Alert::setPresenter([this](platform::Alert& alert, bool show) {
      if (!show) return;
      alerts << alert.messageText();
      // Matched by the exact message text. A held alert is still recorded above, but stays up
      // until the test answers it.
      if (held.count(alert.messageText())) return;
      platform::Alert* a = &alert;
      // The click waits for a later loop turn, after the presenter has returned, so a test has to
      // run the loop, for example with spin(), before it sees the effect. An alert already closed
      // by then, or one without buttons, is left alone.
      QTimer::singleShot(0, [a] {
        if (a->isShown() && !a->buttons().empty()) a->buttons()[0]->performClick();
      });
    });
    ZKNSetTrunkErrorAlertRunner([this](const QString& text) { errors << text; });
    window = std::make_unique<platform::Window>(platform::Rect(0, 0, 240, 700));
    window->orderFront();
    vc.setDelegate(&delegate);
    vc.view();
    // takeView() hands the view over to the window; the controller can still reach it through
    // view(), as the next lines do.
    window->contentView()->addSubview(vc.takeView());
    vc.view()->setTranslatesAutoresizingMaskIntoConstraints(true);
    vc.view()->setFrame(platform::Rect(0, 0, 240, 700));
    // Lays out now, so that rows have their geometry before the first test step.
    vc.view()->layoutSubtreeIfNeeded();
  }
  void TearDown() override {
    // Declared before `vc`, the window would otherwise be destroyed after it. Resetting it here
    // takes the view down while controller and delegate still exist.
    window.reset();
    // The hooks capture this fixture and must not stay installed after it is gone.
    platform::Alert::setPresenter(nullptr);
    ZKNSetTrunkErrorAlertRunner(nullptr);
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZKSelectedFolderNameKey);
    libtest::ManagerTest::TearDown();
  }

  ZKFolderOutlineView* outline() { return vc.outlineView(); }
  qint64 rowOf(const Folder& folder) { return outline()->rowForItem(ZKFoldersViewController::outlineItem(folder)); }
  Folder folderNamed(const QString& name) { return m->folderWithName(name); }
  Folder selected() { return vc.selectedFolder(); }
  // Goes through the outline, so selected() then shows what the controller made of the row change.
  // The folder must have a row.
  void select(const Folder& folder) { outline()->selectRowIndexes({rowOf(folder)}, false); }
  void spin() { zktest::drainEvents(); }

  // Every shown row: "[title]" for a group, the name for a folder.
  QStringList rows() {
    QStringList out;
    for (qint64 r = 0; r < outline()->numberOfRows(); ++r) {
      const auto item = outline()->itemAtRow(r);
      // A group "Books" holding folder "A" gives "[Books]", "A". An item that is neither is
      // skipped, so the list can be shorter than numberOfRows().
      if (auto info = ZKFoldersViewController::sectionInfoOf(item)) out << "[" + info->title + "]";
      else if (auto folder = ZKFoldersViewController::folderOf(item)) out << folder->name();
    }
    return out;
  }

  // Connects the library's fake trunk room with the server folders of the library.
  std::shared_ptr<libtest::FakeTrunkroom> connect() {
    auto room = connectTrunkroom();
    for (const auto& folder : m->userFolders()) {
      auto record = folder->userFolder();
      // Copies id, name and order from the local record, so both sides agree at first; folders
      // added later are not mirrored. An id that is not a number becomes 0.
      room->serverFolders.push_back(std::make_shared<libtest::FakeTrunkFolder>(
          qint32(record->trunkFolderID().toLongLong()), record->name(), 0, record->displayOrder().toLongLong()));
    }
    delegate.usingCloud = true;
    delegate.clouding = true;
    return room;
  }

  static QString L(const QString& key) { return zkfolders::localized(key); }

  std::unique_ptr<platform::Window> window;
  RecordingFoldersDelegate delegate;
  ZKFoldersViewController vc;
  QStringList alerts, errors;
  std::set<QString> held;
};

}  // namespace sidebartest
