#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>

#include "app/ZKAppShelf.h"
#include "app/ZKApplicationDelegate.h"
#include "app/support/ShellFixture.h"
#include "cloud/ZKNOfflineManagers.h"
#include "downloads/ZKNOfflineDownloadManager.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "imagereader/ZKBookWindowController.h"
#include "platform/ui/Menu.h"
#include "tools/demolib/DemoLibrary.h"

namespace {

using namespace apptest;

// The shipped pieces together: the real shelf window, the offline managers
// and a small demo library.
struct ShellOnDemoLibrary : ShellFixture {
  void SetUp() override {
    ShellFixture::SetUp();
    ZKNTrunkManager::setSharedManager(std::make_shared<ZKNOfflineTrunkManager>());
    ZKNSyncManager::setSharedManager(std::make_shared<ZKNOfflineSyncManager>());
    ZKNDownloadManager::setSharedManager(std::make_shared<ZKNOfflineDownloadManager>());
    ZKAppShelf::installShelfWindowMaker();
    ASSERT_GE(ZKWriteDemoLibrary(2), 16);
    platform::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("utilitiesVisible"));
  }
};

TEST_F(ShellOnDemoLibrary, StartsOnTheShelfTellsTheStoreIsUnreachableAndOpensARecentBook) {
  launch();
  ZKAppShelf* shelf = delegate->shelfWindowController();
  ASSERT_TRUE(shelf);
  ASSERT_TRUE(shelf->window());
  EXPECT_TRUE(shelf->window()->isVisible());
  EXPECT_EQ(user.shown, QStringList{ZKLocalizedString("Trunk server forbidden")}) << "no first-run notices";
  EXPECT_FALSE(delegate->statuses().checkingTrunkStatus);

  auto recent = platform::Application::shared().mainMenu()->itemWithTag(1)->submenu()->itemWithTag(101)->submenu();
  QStringList titles;
  std::shared_ptr<platform::MenuItem> harbour;
  for (const auto& item : recent->itemArray()) {
    titles << item->title();
    if (item->title() == QStringLiteral("Harbour Lights 4")) harbour = item;
  }
  ASSERT_TRUE(harbour) << titles.join(", ").toStdString();
  harbour->performAction();
  drainLoop();
  ASSERT_EQ(documents.documents().size(), 1u);
  EXPECT_NE(delegate->firstBookWindowController(), nullptr) << "the image book opens in its reader";

  const QString dir = qEnvironmentVariable("ZK_BINARY_DIR", QDir::tempPath());
  EXPECT_TRUE(shelf->window()->hostWidget()->grab().save(dir + QStringLiteral("/shell-on-demo-library.png")));
}

}  // namespace
