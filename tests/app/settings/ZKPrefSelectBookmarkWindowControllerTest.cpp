/*
 * Exercises the bookmark picture sheet: importing PNG files, deleting custom ones, and ending by
 * OK, double click or Cancel. Pictures reach the controller through the open panel's `chosen`
 * answer, become numbered custom files in the pictures' directory, and are then looked up by name
 * in the item list. The chosen name lives in the shared preferences, so it carries over from one
 * controller to the next. The custom directory is emptied before and after each test.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "app/ZKPrefSelectBookmarkWindowController.h"
#include "app/ZKSettingsControls.h"
#include "app/settings/SettingsFixture.h"
#include "foundation/ZKPreferences.h"
#include "foundation/ZKWindow.h"
#include "library/ZKNBookManager.h"
#include "platform/ui/Event.h"

namespace {

class BookmarkSheet : public settingstest::SettingsTest {
 protected:
  void SetUp() override {
    settingstest::SettingsTest::SetUp();
    // The library makes the pictures' directory.
    auto manager = ZKNBookManager::sharedManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_FALSE(manager->bookmarkDirectory().isNull());
    emptyCustomDirectory();
  }
  void TearDown() override {
    emptyCustomDirectory();
    settingstest::SettingsTest::TearDown();
  }
  // Imported files lie on disk, where clearing the user defaults doesn't remove them. A leftover
  // would shift the numbers the tests expect, such as custom0000 for a first import.
  static void emptyCustomDirectory() {
    const QString path = ZKPreferences::sharedPreferences().customBookmarkDirectoryPath();
    // An empty path would be the working directory.
    if (path.isEmpty()) return;
    QDir dir(path);
    for (const QString& name : dir.entryList(QDir::Files)) dir.remove(name);
  }
  static QStringList customNames(const ZKPrefSelectBookmarkWindowController& c) {
    QStringList names;
    for (const auto& item : c.bookmarkItems())
      if (ZKPreferences::isBookmarkNameCustom(item->name())) names << item->name();
    return names;
  }
  // Gives -1 for a name that is not listed; handed to setSelectedIndex, that would select nothing.
  static qint64 indexOf(const ZKPrefSelectBookmarkWindowController& c, const QString& name) {
    for (size_t i = 0; i < c.bookmarkItems().size(); ++i)
      if (c.bookmarkItems()[i]->name() == name) return qint64(i);
    return -1;
  }
  void import(ZKPrefSelectBookmarkWindowController& c, int w, int h) {
    chosen = {writePng("pic.png", w, h)};
    c.addButtonSelected(nullptr);
  }
};

TEST_F(BookmarkSheet, ImportsWithinTheSizeLimitsOnly) {
  ZKPrefSelectBookmarkWindowController c;
  // The limits are inclusive: 260 wide and 560 by 800 pass, while one pixel less in width or one
  // more in height is refused.
  struct Case {
    int w, h;
    bool accepted;
  } cases[] = {{260, 400, true}, {560, 800, true}, {259, 400, false}, {560, 801, false}};
  qint64 customs = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h);
    alerts.clear();
    import(c, k.w, k.h);
    if (k.accepted) ++customs;
    EXPECT_EQ(alerts, QStringList{ZKSettingsControls::text(k.accepted ? "Succeeded to import bookmark file"
                                                                       : "Invalid bookmark image file")});
    // A refused picture must leave the count where the last accepted one put it.
    EXPECT_EQ(customNames(c).size(), customs);
  }
  alerts.clear();
  chosen = {writeFile("broken.png", "not a picture")};
  c.addButtonSelected(nullptr);
  EXPECT_EQ(alerts, QStringList{ZKSettingsControls::text("Failed to read image file")});
}

TEST_F(BookmarkSheet, CountersAreReusedAfterADelete) {
  ZKPrefSelectBookmarkWindowController c;
  import(c, 300, 500);
  import(c, 300, 500);
  EXPECT_EQ(customNames(c), (QStringList{QStringLiteral("custom0000"), QStringLiteral("custom0001")}));
  c.imageBrowser()->setSelectedIndex(indexOf(c, QStringLiteral("custom0000")));
  EXPECT_TRUE(c.deleteButton()->isEnabled());
  c.deleteButtonSelected(nullptr);
  import(c, 300, 500);
  // The free number is taken again: with 0001 still there, the new picture becomes 0000 and not
  // 0002.
  EXPECT_EQ(customNames(c), (QStringList{QStringLiteral("custom0000"), QStringLiteral("custom0001")}));
}

TEST_F(BookmarkSheet, DeletingTheChosenPictureFallsBackToTheFirstBuiltIn) {
  ZKPreferences& prefs = ZKPreferences::sharedPreferences();
  // Read while the defaults are still empty, so this is the fallback name.
  const QString firstBuiltIn = prefs.bookmarkName();
  {
    ZKPrefSelectBookmarkWindowController c;
    import(c, 300, 500);
    c.imageBrowser()->setSelectedIndex(indexOf(c, QStringLiteral("custom0000")));
    c.okButtonSelected(nullptr);
  }
  EXPECT_EQ(prefs.bookmarkName(), QStringLiteral("custom0000"));
  ZKPrefSelectBookmarkWindowController c;
  EXPECT_EQ(c.imageBrowser()->selectedIndex(), indexOf(c, QStringLiteral("custom0000")));
  // The deletion itself rewrites the preference; OK is not pressed in this window.
  c.deleteButtonSelected(nullptr);
  EXPECT_EQ(prefs.bookmarkName(), firstBuiltIn);
  EXPECT_EQ(indexOf(c, QStringLiteral("custom0000")), -1);
}

TEST_F(BookmarkSheet, ButtonsFollowTheSelectionAndOkDoubleClickCancelEndTheSheet) {
  ZKPreferences& prefs = ZKPreferences::sharedPreferences();
  ZKWindow parent(platform::Rect{0, 0, 600, 500}, platform::WindowStyleMask::Titled);
  parent.orderFront();
  // Opens a fresh sheet, lets `act` work on it and returns the sheet's answer: 0 after Cancel, 1
  // after a choice. A result of -1 would mean that `act` left the sheet open.
  auto run = [&](const std::function<void(ZKPrefSelectBookmarkWindowController&)>& act) {
    ZKPrefSelectBookmarkWindowController c;
    qint64 response = -1;
    EXPECT_TRUE(parent.beginSheet(c.window(), [&](qint64 r) { response = r; }));
    act(c);
    return response;
  };
  EXPECT_EQ(run([&](ZKPrefSelectBookmarkWindowController& c) {
              // A built-in picture is selected at first and can't be deleted.
              EXPECT_GE(c.imageBrowser()->selectedIndex(), 0);
              EXPECT_TRUE(c.okButton()->isEnabled());
              EXPECT_FALSE(c.deleteButton()->isEnabled());
              c.imageBrowser()->setSelectedIndex(-1);
              EXPECT_FALSE(c.okButton()->isEnabled());
              import(c, 300, 500);
              c.cancelButtonSelected(nullptr);
            }),
            0);
  // Cancel gives up the choice but not the import: the file stays on disk.
  EXPECT_NE(prefs.bookmarkName(), QStringLiteral("custom0000"));
  EXPECT_TRUE(QFile::exists(prefs.customBookmarkDirectoryPath() + QStringLiteral("/bookmark_custom0000.png")));
  EXPECT_EQ(run([&](ZKPrefSelectBookmarkWindowController& c) {
              // A double click on the third cell chooses it.
              ZKPrefBookmarkGridView* grid = c.imageBrowser();
              const platform::Rect cell = grid->frameOfItem(2);
              // The mouse event takes window coordinates, so the cell's centre is converted from
              // the grid to the window, which the null view stands for.
              const platform::Point p = grid->convertPointToView({cell.midX(), cell.midY()}, nullptr);
              grid->mouseDown(platform::Event::mouseEvent(platform::EventType::LeftMouseDown, p, 0, 2));
            }),
            1);
  // The sheet that took the click is gone, so a new one supplies the name at index 2.
  ZKPrefSelectBookmarkWindowController check;
  EXPECT_EQ(prefs.bookmarkName(), check.bookmarkItems()[2]->name());
  parent.orderOut();
}

}  // namespace
