// The shelf window's shop button: the dealer query of the shop address and
// when the shop chooser sheet comes first.
#include <gtest/gtest.h>

#include "platform/ui/Window.h"
#include "shelf/ZKShelfShops.h"
#include "shelf/ZKShelfWindowController.h"
#include "shelf/support/ShelfFixtures.h"

using namespace shelftest;

namespace {

// The organizer's answers, a count of how often the opening step read the
// dealer, and the chooser sheets handed out.
class FakeShops : public ZKShelfShops {
 public:
  qint64 dealer = ZKShelfWindowController::kNoShopIdentifier;
  bool alwaysUse = false;
  qint64 shops = 0;
  // Mutable because the counting happens in a const getter. The count stands in for the shop being
  // opened, which the tests cannot observe directly.
  mutable int dealerReads = 0;
  // Does not own the sheets: the caller of makeShopsWindowController holds the only lasting
  // reference, so an entry is valid only while that caller keeps its sheet.
  std::vector<platform::WindowController*> sheets;

  qint64 selectedShopIdentifier() const override {
    ++dealerReads;
    return dealer;
  }
  bool alwaysUseSelectedShop() const override { return alwaysUse; }
  qint64 numberOfShops() const override { return shops; }
  std::shared_ptr<platform::WindowController> makeShopsWindowController() override {
    auto sheet = std::make_shared<platform::WindowController>(std::make_unique<platform::Window>());
    sheets.push_back(sheet.get());
    return sheet;
  }
};

class ShopButton : public ShelfLibrary {
 protected:
  void SetUp() override {
    ShelfLibrary::SetUp();
    // Fills a slot shared by the whole process. The fixture keeps its own reference, so a test can
    // still change the answers after a controller has been built.
    ZKShelfShops::installed() = fake;
  }
  void TearDown() override {
    // Empties the slot so that the fake does not reach later tests.
    ZKShelfShops::installed().reset();
    ShelfLibrary::TearDown();
  }
  std::shared_ptr<FakeShops> fake = std::make_shared<FakeShops>();
};

}  // namespace

TEST(ShopAddress, TheDealerQueryIsLeftOutForTheHouseShopAndForNoShop) {
  const QString base = QStringLiteral("https://shop.example/store");
  // Only the exact house number 1000 and the no-shop value drop the query. The neighbouring 1001
  // keeps it, and a negative number is written as it stands.
  struct Case {
    qint64 dealer;
    const char* url;
  } cases[] = {
      {1000, "https://shop.example/store"},
      {ZKShelfWindowController::kNoShopIdentifier, "https://shop.example/store"},
      {42, "https://shop.example/store?dealerid=42"},
      {-7, "https://shop.example/store?dealerid=-7"},
      {1001, "https://shop.example/store?dealerid=1001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dealer);
    EXPECT_EQ(ZKShelfWindowController::shopURLWithAddress(base, c.dealer).toString(), QString::fromLatin1(c.url));
  }
  // What does not parse as a web address opens nothing, with or without the query.
  for (const char* bad : {"", "not an address", "file:///etc/passwd", "https://shop example/"}) {
    SCOPED_TRACE(bad);
    // A file address is well formed as a URL, so being parseable is not enough: the scheme counts
    // too.
    EXPECT_FALSE(ZKShelfWindowController::shopURLWithAddress(QString::fromLatin1(bad), 42).isValid());
  }
}

TEST_F(ShopButton, TheChooserSheetComesFirstOnlyWithTwoShopsAndNoStandingChoice) {
  // The sheet needs at least two shops and no standing choice, so 2 shops with "always use" open
  // directly.
  struct Case {
    qint64 shops;
    bool alwaysUse;
    bool sheet;
  } cases[] = {{0, false, false}, {1, false, false}, {2, false, true}, {3, false, true}, {2, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shops << " shops" << (c.alwaysUse ? ", always use" : ""));
    fake->shops = c.shops;
    fake->alwaysUse = c.alwaysUse;
    // Reset before the controller is built, so a dealer read during construction or showing would
    // also spoil the count below.
    fake->dealerReads = 0;
    fake->sheets.clear();
    // A new controller for each case, so no sheet is still attached from the one before.
    ZKShelfWindowController shelf;
    shelf.showWindow();
    shelf.siteButtonSelected(nullptr);
    EXPECT_EQ(fake->sheets.size(), c.sheet ? 1u : 0u);
    EXPECT_EQ(shelf.window()->attachedSheet() != nullptr, c.sheet);
    // The shop opens at once exactly when no sheet asks first.
    EXPECT_EQ(fake->dealerReads, c.sheet ? 0 : 1);
  }
}

TEST_F(ShopButton, OnlyTheSheetsOkOpensTheShopAndEachPressMakesAFreshSheet) {
  fake->shops = 2;
  ZKShelfWindowController shelf;
  shelf.showWindow();
  platform::Window* w = shelf.window();
  // Only response 1 opens the shop; 0, 2 and -1000 just end the sheet.
  struct Case {
    qint64 response;
    int opened;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {-1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.response);
    fake->dealerReads = 0;
    // One controller serves all cases and the list keeps growing, so the check is for one more
    // sheet than before.
    const size_t before = fake->sheets.size();
    shelf.siteButtonSelected(nullptr);
    ASSERT_EQ(fake->sheets.size(), before + 1);
    EXPECT_EQ(shelf.shopsWindowController(), fake->sheets.back());
    ASSERT_EQ(w->attachedSheet(), fake->sheets.back()->window());
    // The response is handled within this call: the dealer count is read right after it, with no
    // turn of the run loop.
    w->endSheet(w->attachedSheet(), c.response);
    EXPECT_EQ(w->attachedSheet(), nullptr);
    EXPECT_EQ(fake->dealerReads, c.opened);
    // The chooser stays until the next press replaces it.
    EXPECT_EQ(shelf.shopsWindowController(), fake->sheets.back());
  }
}

TEST_F(ShopButton, WithoutInstalledShopsTheButtonOpensTheAddressAsIs) {
  // The slot is empty from here on. The fixture still holds the fake, but the controller has no
  // way to reach it and must cope with a null pointer.
  ZKShelfShops::installed().reset();
  ZKShelfWindowController shelf;
  shelf.showWindow();
  shelf.siteButtonSelected(nullptr);
  EXPECT_EQ(shelf.window()->attachedSheet(), nullptr);
  EXPECT_EQ(shelf.shopsWindowController(), nullptr);
}
