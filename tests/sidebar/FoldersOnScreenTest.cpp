// The folders sidebar in a window, to look at: run with
// --gtest_also_run_disabled_tests --gtest_filter='*FoldersOnScreen*'.
#include <gtest/gtest.h>

#include <QThread>

#include "sidebar/support/FoldersSidebarFixture.h"

namespace {

class FoldersOnScreen : public sidebartest::FoldersSidebarTest {};

TEST_F(FoldersOnScreen, DISABLED_AFixtureLibrary) {
  makeFixtureLibrary();
  for (const char* name : {"Comics", "Travel"}) m->insertUserFolderWithName(QString::fromLatin1(name), 0);
  m->setupUserFolders();
  auto recent = m->recentBook();
  ASSERT_NE(recent, nullptr);
  recent->setBookName(QStringLiteral("A Long Journey Home"));
  QImage cover(120, 170, QImage::Format_RGB32);
  cover.fill(QColor(40, 110, 150));
  recent->setThumbnailImage(platform::Image(cover).pngData());
  window->setFrame(platform::Rect(40, 40, 240, 760));
  window->setTitle(QStringLiteral("folders"));
  vc.view()->setFrame(platform::Rect(0, 0, 240, 760));
  vc.reloadItems();
  vc.updateRecentBookView();
  window->makeFirstResponder(vc.outlineView());
  vc.reloadItems();
  zktest::spinPast(10000);  // held on screen for a look
}

}  // namespace
