/*
 * Checks how the list of shops is ordered, selected, announced and looked up, with the user
 * defaults as the state behind it. Tests write the list, the selection and the store flag into the
 * defaults by key, or go through the organizer's setters, and then read the organizer's answers.
 * The fixture keeps the defaults in a temporary directory and records notifications in the order
 * they arrive, so both their number and their sequence can be checked.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/ZKShopsOrganizer.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

namespace {

using Shops = QVariantList;

// Leaving the name out gives a null string and so the default text, "Shop 1" for id 1. The test
// for null, not for empty, lets a caller pass an empty name on purpose.
QVariantMap shop(qint64 id, const QString& name = {}) {
  return ZKShopsOrganizer::shopInfo(id, name.isNull() ? QStringLiteral("Shop %1").arg(id) : name);
}
const QVariantMap A = shop(1), B = shop(2), C = shop(3), D = shop(4);
const QVariantMap T = ZKShopsOrganizer::tessarinShopInfo();

// The display list as dealer IDs with names, for readable failures.
QStringList names(const QVariant& list) {
  // An invalid variant converts to an empty list, so a missing list and an empty one look the same
  // here. Tests that need the difference ask isValid().
  QStringList out;
  for (const QVariant& v : list.toList())
    out << QStringLiteral("%1:%2").arg(v.toMap().value("dealerID").toLongLong()).arg(v.toMap().value("name").toString());
  return out;
}

struct Organizer : ::testing::Test {
  // The order of the members matters: the directory must exist before the defaults name a file in
  // it, and the organizer takes a pointer to the defaults. The observers come last and so are
  // destroyed first, before the string list and the organizer that their callbacks use.
  QTemporaryDir dir;
  platform::UserDefaults defaults{dir.filePath("defaults.plist")};
  ZKShopsOrganizer organizer{&defaults};
  QStringList posted;
  platform::NotificationObserver lists = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKShopsOrganizerDidUpdateShopInfosNotification, &organizer, [this](const auto&) { posted << "list"; });
  // The identifier is read while the notification is being delivered, so values that last only for
  // a moment are recorded too.
  platform::NotificationObserver selections = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKShopsOrganizerDidUpdateSelectedShopIdentifierNotification, &organizer,
      [this](const auto&) { posted << QStringLiteral("select %1").arg(organizer.selectedShopIdentifier()); });
};

// With the store flag on, the store's shop goes to index 2, so A, B, C becomes A, B, T, C, while a
// list of one gets it at the end. A selection that the server's list lacks falls to the first
// shop: 4 with A, B, C gives 1.
TEST_F(Organizer, ServerListsAreOrderedSelectionFirstAndTheStoresShopThird) {
  struct Case {
    const char* name;
    Shops stored;
    qint64 selected;
    bool allowStore;
    Shops server;
    Shops display;
    qint64 selectionAfter;
  };
  const qint64 none = ZKNotSet;
  // The store's shop is known by its name as well as its id, so a shop 1000 called "Other" stays
  // and T is still added. In the last row the two entries with id 2 go to the front one after the
  // other: B, A, B2 ends as B2, B, A.
  const Case cases[] = {
      {"first list, nothing stored", {}, none, false, {A, B, C}, {A, B, C}, 1},
      {"selection moves to the front", {A, B, C}, 2, false, {A, B, C}, {B, A, C}, 2},
      {"missing selection falls to the first", {D}, 4, false, {A, B, C}, {A, B, C}, 1},
      {"store's shop third", {A}, 1, true, {A, B, C}, {A, B, T, C}, 1},
      {"store's shop last of a short list", {A}, 1, true, {A}, {A, T}, 1},
      {"store's shop first when selected", {A}, 1000, true, {A, B, C}, {T, A, B, C}, 1000},
      {"server's own entry not doubled", {A}, 1, true, {A, T, B}, {A, T, B}, 1},
      {"1000 with another name is another shop", {A}, 1, true, {A, shop(1000, "Other"), B},
       {A, shop(1000, "Other"), T, B}, 1},
      {"duplicated selection: each to the front", {A}, 2, false, {B, A, shop(2, "B2")}, {shop(2, "B2"), B, A}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one defaults object, so what the row before left there has to go first.
    // keys() returns a list of its own, which removing entries does not disturb.
    for (const QString& key : defaults.dictionaryRepresentation().keys()) defaults.removeObjectForKey(key);
    ZKShopsOrganizer fresh(&defaults);
    // The state is written by key and not through the setters, because
    // setAllowsContainTessarinShop() would itself change a stored list.
    if (!c.stored.isEmpty()) defaults.setObject(c.stored, ZKShopInfosKey);
    if (c.selected != none) defaults.setInteger(c.selected, ZKSelectedShopIdentifierKey);
    defaults.setBool(c.allowStore, ZKAllowsContainTessarinShopKey);
    fresh.setOriginalShopInfos(c.server);
    EXPECT_EQ(names(fresh.shopInfos()), names(c.display));
    EXPECT_EQ(fresh.selectedShopIdentifier(), c.selectionAfter);
    EXPECT_EQ(fresh.updateOrderOfShopInfos(), false) << "a second ordering changes nothing";
  }
}

// Shop 4 is in the old list but not in the new one. The selection is first reset to ZKNotSet, then
// moved to shop 1, and the list is announced last.
TEST_F(Organizer, AMissingSelectionNotifiesNoShopThenTheFirstThenTheList) {
  defaults.setObject(Shops{D}, ZKShopInfosKey);
  defaults.setInteger(4, ZKSelectedShopIdentifierKey);
  organizer.setShopInfos(Shops{A, B, C});
  EXPECT_EQ(posted, (QStringList{QStringLiteral("select %1").arg(ZKNotSet), "select 1", "list"}));
}

TEST_F(Organizer, EqualValuesPostNothing) {
  organizer.setSelectedShopIdentifier(2);
  organizer.setSelectedShopIdentifier(2);
  organizer.setShopInfos(Shops{A, B});
  posted.clear();
  // The same list read back with other number types is still equal.
  Shops same{ZKShopsOrganizer::shopInfo(1, "Shop 1"), QVariantMap{{"dealerID", 2}, {"name", "Shop 2"}}};
  organizer.setShopInfos(same);
  EXPECT_TRUE(posted.isEmpty()) << posted.join(", ").toStdString();
  EXPECT_EQ(organizer.selectedShopIdentifier(), 2);
}

// An absent list is not treated like an equal one: the second call posts again although no list is
// left to remove.
TEST_F(Organizer, NilServerListsRunEveryTime) {
  organizer.setOriginalShopInfos(QVariant());
  organizer.setOriginalShopInfos(QVariant());
  EXPECT_EQ(posted.count("list"), 4) << "each call removes the list and posts, twice (direct and by ordering)";
  EXPECT_FALSE(organizer.shopInfos().isValid());
  EXPECT_EQ(organizer.selectedShopIdentifier(), ZKNotSet);
  EXPECT_EQ(organizer.numberOfShops(), 0);
}

TEST_F(Organizer, LookupsAnswerNotFoundOutsideTheList) {
  organizer.setShopInfos(Shops{A, B});
  EXPECT_EQ(organizer.shopInfoAtIndex(1).value("dealerID").toLongLong(), 2);
  EXPECT_TRUE(organizer.shopInfoAtIndex(2).isEmpty());
  EXPECT_EQ(organizer.indexOfShopInfoWithDealerID(3), ZKNotSet);
  organizer.setSelectedShopIdentifier(3);
  EXPECT_EQ(organizer.selectedShopIndex(), ZKNotSet);
}

// A collapsed list shows the store's shop only at index 0 or 1. At index 2 it takes the expanded
// state, and a list without it gives false.
TEST_F(Organizer, StoresShopVisibility) {
  defaults.setBool(true, ZKAllowsContainTessarinShopKey);
  const struct {
    Shops list;
    bool expanded;
    bool visible;
  } cases[] = {
      {{T, A, B}, false, true},
      {{A, T}, false, true},
      {{A, B, T, C}, false, false},
      {{A, B, T, C}, true, true},
      {{A, B}, false, false},
  };
  for (const auto& c : cases) {
    organizer.setShopInfos(c.list);
    organizer.setShouldExpandOtherShops(c.expanded);
    EXPECT_EQ(organizer.tessarinVisibility(), c.visible) << names(c.list).join(",").toStdString();
  }
}

TEST_F(Organizer, AllowingTheStoresShopAddsItToAStoredListOnly) {
  organizer.setAllowsContainTessarinShop(true);
  EXPECT_FALSE(organizer.shopInfos().isValid()) << "no list to add to";
  organizer.setShopInfos(Shops{A, B, C});
  // The flag is turned off directly in the defaults, so the next call switches it on again, this
  // time with a list stored.
  defaults.setBool(false, ZKAllowsContainTessarinShopKey);
  organizer.setAllowsContainTessarinShop(true);
  EXPECT_EQ(names(organizer.shopInfos()), names(Shops{A, B, T, C}));
  organizer.setAlwaysUseSelectedShop(true);
  EXPECT_TRUE(organizer.alwaysUseSelectedShop());
}

}  // namespace
