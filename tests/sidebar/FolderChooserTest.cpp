/*
 * Tests the sheet that picks a destination for moved books, using mouse and key events as well as
 * direct calls. The fixture prepares folders, a parent window and an empty saved frame; open()
 * then shows a chooser as a sheet and collects its end codes in `responses`. From there a test
 * clicks rows, confirms or cancels, and compares the code, the selected folder and the frame kept
 * in the preferences. Confirming ends with code 1 and cancelling with 0.
 */
#include <gtest/gtest.h>

#include "foundation/ZKPreferences.h"
#include "foundation/ZKWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "sidebar/ZKFoldersWindowController.h"
#include "sidebar/support/FoldersSidebarFixture.h"

using namespace sidebartest;
using platform::Event;
using platform::EventType;
using platform::Rect;

namespace {

class FolderChooser : public FoldersSidebarTest {
 protected:
  void SetUp() override {
    FoldersSidebarTest::SetUp();
    // An empty rectangle stands for no saved frame. It is written before and after each test,
    // because the preferences are shared and a kept frame would change the size of the next
    // chooser.
    ZKPreferences::sharedPreferences().setRect(Rect(), ZKMoveWindowFrameKey);
    makeFolders();
    parent = std::make_unique<ZKWindow>(Rect(100, 100, 800, 600));
    parent->orderFront();
  }
  void TearDown() override {
    // The parent window goes before the base fixture takes down what lies beneath it.
    parent.reset();
    ZKPreferences::sharedPreferences().setRect(Rect(), ZKMoveWindowFrameKey);
    FoldersSidebarTest::TearDown();
  }

  // A chooser over the move destinations with the folder "A" as the current one, shown as a sheet.
  std::unique_ptr<ZKFoldersWindowController> open() {
    auto chooser = std::make_unique<ZKFoldersWindowController>();
    // Set before the folders, so that the current one is already known when setFolders() loads the
    // table.
    chooser->setCurrentFolder(m->folderWithName("A"));
    chooser->setFolders(m->moveDestinationFolders());
    // Lays out the rows now, as clickRow() needs their rectangles.
    chooser->tableView()->tile();
    responses.clear();
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value. The chooser
    // has to be kept by the caller while the sheet is up.
    EXPECT_TRUE(parent->beginSheet(chooser->window(), [this](qint64 code) { responses.push_back(code); }));
    return chooser;
  }
  void clickRow(ZKFoldersWindowController& chooser, qint64 row) {
    platform::TableView* table = chooser.tableView();
    const Rect r = table->rectOfRow(row);
    // The middle of the row is converted to window coordinates, since the events go through the
    // window, which finds the view under the pointer as for a real click.
    const platform::Point p = table->convertPointToView({r.midX(), r.midY()}, nullptr);
    chooser.window()->sendEvent(Event::mouseEvent(EventType::LeftMouseDown, p, 0, 1, chooser.window()));
    chooser.window()->sendEvent(Event::mouseEvent(EventType::LeftMouseUp, p, 0, 1, chooser.window()));
  }
  qint64 rowOfFolder(ZKFoldersWindowController& chooser, const QString& name) {
    // The position in the list is also the table row. The first folder with the name wins, and -1
    // means there is none.
    for (size_t i = 0; i < chooser.folders().size(); ++i)
      if (chooser.folders()[i]->name() == name) return qint64(i);
    return -1;
  }

  std::unique_ptr<ZKWindow> parent;
  std::vector<qint64> responses;
};

}  // namespace

TEST_F(FolderChooser, TheCurrentFolderIsGreyAndCannotBeChosen) {
  auto chooser = open();
  ASSERT_EQ(chooser->folders().size(), 2u);  // the library and "A"
  const qint64 current = rowOfFolder(*chooser, "A"), library = rowOfFolder(*chooser, "folder name library");
  // The last argument asks for the cell to be made if it does not exist yet; the later lookup with
  // false takes only an existing one.
  auto* cell = dynamic_cast<ZKFolderMoveTableCellView*>(chooser->tableView()->viewAtColumn(0, current, true));
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->isDisabled());
  EXPECT_EQ(cell->textLabel()->textColor(), platform::Color::disabledControlTextColor());
  EXPECT_EQ(cell->textLabel()->stringValue(), "A");
  EXPECT_FALSE(chooser->tableView()->delegate()->shouldSelectRow(chooser->tableView(), current));
  EXPECT_FALSE(chooser->okButton()->isEnabled());

  clickRow(*chooser, current);
  EXPECT_EQ(chooser->tableView()->selectedRow(), -1);
  EXPECT_FALSE(chooser->okButton()->isEnabled());
  // OK without a chosen row beeps and keeps the sheet.
  chooser->okButtonSelected(nullptr);
  EXPECT_TRUE(responses.empty());

  clickRow(*chooser, library);
  EXPECT_EQ(chooser->tableView()->selectedRow(), library);
  EXPECT_TRUE(chooser->okButton()->isEnabled());
  auto* libraryCell = dynamic_cast<ZKFolderMoveTableCellView*>(chooser->tableView()->viewAtColumn(0, library, false));
  ASSERT_NE(libraryCell, nullptr);
  EXPECT_TRUE(libraryCell->isSelected());
  EXPECT_EQ(libraryCell->textLabel()->textColor(), platform::Color::white());

  // Return confirms.
  chooser->window()->sendEvent(Event::keyEvent(EventType::KeyDown, platform::KeyCode::Return, "\r", "\r"));
  // Only one code has arrived, so the earlier OK without a row did not end the sheet unnoticed.
  EXPECT_EQ(responses, std::vector<qint64>{1});
  EXPECT_EQ(chooser->selectedFolder(), m->libraryFolder());
}

TEST_F(FolderChooser, TheFrameIsKeptOnlyOnConfirmationAndNeverBelowTheMinimum) {
  auto chooser = open();
  // Larger than the minimum of 500 by 300 in both directions, so it can come back unchanged.
  const Rect moved(40, 50, 640, 420);
  chooser->window()->setFrame(moved);
  // Escape cancels: nothing chosen, nothing kept.
  chooser->window()->sendEvent(Event::keyEvent(EventType::KeyDown, platform::KeyCode::Escape, "\x1b", "\x1b"));
  EXPECT_EQ(responses, std::vector<qint64>{0});
  EXPECT_EQ(chooser->selectedFolder(), nullptr);
  EXPECT_TRUE(ZKPreferences::sharedPreferences().rectForKey(ZKMoveWindowFrameKey).isEmpty());
  // The cancelled chooser is destroyed before the next one opens on the same parent.
  chooser.reset();

  chooser = open();
  chooser->window()->setFrame(moved);
  clickRow(*chooser, rowOfFolder(*chooser, "folder name library"));
  chooser->okButtonSelected(nullptr);
  EXPECT_EQ(responses, std::vector<qint64>{1});
  EXPECT_EQ(ZKPreferences::sharedPreferences().rectForKey(ZKMoveWindowFrameKey), moved);
  chooser.reset();

  // A new chooser takes the saved frame as it is built. The temporary lives until the end of the
  // full expression, so its window is still there for the comparison.
  EXPECT_EQ(ZKFoldersWindowController().window()->frame(), moved);
  ZKPreferences::sharedPreferences().setRect(Rect(10, 20, 300, 200), ZKMoveWindowFrameKey);
  // The saved 300 by 200 is raised to 500 by 300, while the origin stays at (10, 20).
  EXPECT_EQ(ZKFoldersWindowController().window()->frame(), Rect(10, 20, 500, 300));
}

TEST_F(FolderChooser, TheSameFoldersAgainDoNotReload) {
  ZKFoldersWindowController chooser;
  EXPECT_EQ(chooser.label()->stringValue(), L("Moving Folder"));
  EXPECT_EQ(chooser.okButton()->title(), L("OK"));
  EXPECT_EQ(chooser.cancelButton()->title(), L("Cancel"));
  // A copy of the list, so the second setFolders() gets equal folders from another vector and must
  // compare the contents to skip the reload.
  const auto folders = m->moveDestinationFolders();
  chooser.setFolders(folders);
  EXPECT_EQ(chooser.reloadCount(), 1);
  chooser.setFolders(m->moveDestinationFolders());
  EXPECT_EQ(chooser.reloadCount(), 1);
  chooser.setFolders({folders.front()});
  EXPECT_EQ(chooser.reloadCount(), 2);
  EXPECT_EQ(chooser.numberOfRows(chooser.tableView()), 1);
  EXPECT_EQ(chooser.heightOfRow(chooser.tableView(), 0), 32.0);
}
