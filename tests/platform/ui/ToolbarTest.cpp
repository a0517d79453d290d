#include <gtest/gtest.h>

#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

using namespace platform;

namespace {

struct Shelf : ToolbarDelegate {
  struct Spec {
    const char* id;
    double width;
    qint64 priority;
  };
  std::vector<Spec> specs{{"Folders", 37, 0},   {"CollectionType", 96, 1000}, {"Stack", 37, 0},
                          {"Sort", 96, 1000},   {"Scale", 100, 0},           {"Downloads", 37, 0},
                          {"Search", 200, 1000}, {"Settings", 37, 0}};
  QStringList removed;
  std::shared_ptr<ToolbarItem> itemForItemIdentifier(Toolbar*, const QString& identifier, bool) override {
    for (const Spec& s : specs) {
      if (identifier != QLatin1String(s.id)) continue;
      auto item = std::make_shared<ToolbarItem>(identifier);
      item->setView(std::make_unique<View>(Rect{0, 0, s.width, 24}));
      item->setVisibilityPriority(s.priority);
      if (s.priority == 0) item->setMenuFormRepresentation(std::make_shared<MenuItem>(identifier));
      return item;
    }
    return nullptr;
  }
  QStringList toolbarDefaultItemIdentifiers(Toolbar*) override {
    QStringList ids;
    for (const Spec& s : specs) {
      ids << QString::fromLatin1(s.id);
      if (QLatin1String(s.id) == QLatin1String("Sort")) ids << ToolbarFlexibleSpaceItemIdentifier;
    }
    return ids;
  }
  void toolbarDidRemoveItem(Toolbar*, ToolbarItem* item) override { removed << item->itemIdentifier(); }
};

QStringList ids(const std::vector<std::shared_ptr<ToolbarItem>>& items) {
  QStringList out;
  for (const auto& i : items) out << i->itemIdentifier();
  return out;
}

}  // namespace

TEST(Toolbar, WideBarShowsEverythingAndTheFlexibleSpaceTakesTheRest) {
  Shelf shelf;
  Toolbar bar("shelfWindowToolbar");
  bar.setSizeMode(ToolbarSizeMode::Small);
  bar.setDisplayMode(ToolbarDisplayMode::IconOnly);
  bar.setDelegate(&shelf);
  bar.setWidth(1000);
  EXPECT_EQ(bar.items().size(), 9u);
  EXPECT_EQ(bar.visibleItems().size(), 9u);
  EXPECT_TRUE(bar.overflowMenuItems().empty());
  // Items sum to 640 with 8 gaps of 8 and margins of 8: the space gets 280.
  const auto& items = bar.items();
  EXPECT_EQ(bar.frameOfItem(items[0].get()), (Rect{8, 4, 37, 24}));
  EXPECT_EQ(bar.frameOfItem(items[4].get()).size.width, 1000 - 640 - 8 * 8 - 16);
  EXPECT_EQ(bar.frameOfItem(items.back().get()).maxX(), 992);
  EXPECT_FALSE(bar.allowsUserCustomization());
}

TEST(Toolbar, NarrowBarOverflowsLowPriorityItemsFromTheEnd) {
  Shelf shelf;
  Toolbar bar("shelfWindowToolbar");
  bar.setDelegate(&shelf);
  // Needed without overflow: 640 + 64 + 16 = 720.
  bar.setWidth(720);
  EXPECT_EQ(bar.visibleItems().size(), 9u);
  bar.setWidth(719);
  // Standard items go first, the later one first; the chevron takes room
  // too: 720 - 45 + 28 fits.
  EXPECT_FALSE(bar.isVisibleItemForIdentifier("Settings"));
  EXPECT_TRUE(bar.isVisibleItemForIdentifier("Downloads"));
  bar.setWidth(702);
  EXPECT_FALSE(bar.isVisibleItemForIdentifier("Downloads"));
  EXPECT_TRUE(bar.isVisibleItemForIdentifier("Scale"));
  bar.setWidth(480);
  EXPECT_EQ(ids(bar.visibleItems()),
            (QStringList{"CollectionType", "Sort", ToolbarFlexibleSpaceItemIdentifier, "Search"}));
  QStringList menu;
  for (const auto& m : bar.overflowMenuItems()) menu << m->title();
  EXPECT_EQ(menu, (QStringList{"Folders", "Stack", "Scale", "Downloads", "Settings"}));
  EXPECT_EQ(bar.frameOfItem(bar.items()[0].get()), Rect{});
}

TEST(Toolbar, InsertAndRemoveByIndex) {
  Shelf shelf;
  Toolbar bar("t");
  bar.setDelegate(&shelf);
  bar.setWidth(2000);
  bar.insertItemWithItemIdentifier("Stack", 0);
  bar.insertItemWithItemIdentifier("Nope", 99);  // unknown: an empty item, at the end
  EXPECT_EQ(bar.items().front()->itemIdentifier(), QStringLiteral("Stack"));
  EXPECT_EQ(bar.items().back()->itemIdentifier(), QStringLiteral("Nope"));
  EXPECT_EQ(bar.items().back()->view(), nullptr);
  const size_t n = bar.items().size();
  bar.removeItemAtIndex(0);
  bar.removeItemAtIndex(-1);
  bar.removeItemAtIndex(qint64(n));
  EXPECT_EQ(bar.items().size(), n - 1);
  EXPECT_EQ(shelf.removed, QStringList{"Stack"});
}
