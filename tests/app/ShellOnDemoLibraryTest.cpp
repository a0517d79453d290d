#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>

#include "app/ZKAppShelf.h"
#include "app/ZKAppShelfShops.h"
#include "app/ZKApplicationDelegate.h"
#include "app/ZKShopsOrganizer.h"
#include "app/ZKShopsWindowController.h"
#include "app/support/ShellFixture.h"
#include "cloud/ZKNOfflineManagers.h"
#include "downloads/ZKNOfflineDownloadManager.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "imagereader/ZKBookWindowController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "shelf/ZKShelfShops.h"
#include "shelf/ZKShelfWindowController.h"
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

// The application's shops reach the shelf window's shop button: with two
// shops the real chooser comes up on the shelf, and its buttons end it.
TEST_F(ShellOnDemoLibrary, TheShopButtonRunsTheRealShopChooserWithTwoShops) {
  ZKInstallShelfShops();
  ZKShopsOrganizer& organizer = ZKShopsOrganizer::sharedOrganizer();
  struct Restore {
    ~Restore() {
      ZKShelfShops::installed().reset();
      ZKShopsOrganizer::sharedOrganizer().setOriginalShopInfos(QVariant());
    }
  } restore;
  auto giveShops = [&](int n) {
    QVariantList list;
    for (int i = 1; i <= n; ++i) list << ZKShopsOrganizer::shopInfo(i, QStringLiteral("Shop %1").arg(i));
    organizer.setOriginalShopInfos(list);
  };
  launch();
  ZKAppShelf* app = delegate->shelfWindowController();
  ASSERT_TRUE(app);
  auto* shelf = dynamic_cast<ZKShelfWindowController*>(&app->windowController());
  ASSERT_TRUE(shelf);
  platform::Window* w = shelf->window();

  giveShops(1);
  shelf->siteButtonSelected(nullptr);
  EXPECT_EQ(w->attachedSheet(), nullptr);

  giveShops(2);
  organizer.setSelectedShopIdentifier(1);
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    shelf->siteButtonSelected(nullptr);
    auto* chooser = dynamic_cast<ZKShopsWindowController*>(shelf->shopsWindowController());
    ASSERT_TRUE(chooser);
    ASSERT_EQ(w->attachedSheet(), chooser->window());
    (ok ? chooser->okButton() : chooser->cancelButton())->performClick();
    drainLoop();
    EXPECT_EQ(w->attachedSheet(), nullptr);
  }

  organizer.setAlwaysUseSelectedShop(true);
  shelf->siteButtonSelected(nullptr);
  EXPECT_EQ(w->attachedSheet(), nullptr);
}

}  // namespace
