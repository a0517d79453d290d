#include <gtest/gtest.h>

#include "foundation/Additional.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

using namespace platform;

TEST(Additional, ColourEncodingsReadTheirBytesInOppositeOrders) {
  EXPECT_EQ(Additional::colorWithRGBA(0xFFFFFFFF), Color::rgb(1, 1, 1, 1));
  EXPECT_EQ(Additional::colorWithRGBA(0x1975F500).alpha, 0);
  const Color rgba = Additional::colorWithRGBA(0x1975F5FF);
  EXPECT_DOUBLE_EQ(rgba.red, 25 / 255.0);
  EXPECT_DOUBLE_EQ(rgba.green, 117 / 255.0);
  EXPECT_DOUBLE_EQ(rgba.blue, 245 / 255.0);
  EXPECT_DOUBLE_EQ(rgba.alpha, 1);

  for (quint32 v : {0x80112233u, 0x00FFFFFFu, 0xFF000000u}) {
    EXPECT_EQ(ZKCGColorCreateFromARGB(v), ZKNColorAdditions::colorWithARGB(v));
  }
  const Color argb = ZKCGColorCreateFromARGB(0x80112233);
  EXPECT_DOUBLE_EQ(argb.alpha, 0x80 / 255.0);
  EXPECT_DOUBLE_EQ(argb.red, 0x11 / 255.0);
  EXPECT_DOUBLE_EQ(Additional::colorWithRGBA(0x80112233).red, 0x80 / 255.0);
}

TEST(Additional, BlendColourFillsOnlyWhereTheImageIsOpaque) {
  QImage source(4, 2, QImage::Format_RGBA8888);
  source.fill(Qt::transparent);
  source.setPixelColor(0, 0, QColor(10, 20, 30, 255));
  source.setPixelColor(1, 0, QColor(200, 0, 0, 128));
  const Image blended = Additional::imageWithBlendColor(Image(source), Color::rgb(0, 0, 1, 1));
  ASSERT_FALSE(blended.isNull());
  EXPECT_EQ(blended.size(), (Size{4, 2}));
  const QImage px = blended.qimage().convertToFormat(QImage::Format_RGBA8888);
  EXPECT_EQ(px.pixelColor(0, 0), QColor(0, 0, 255, 255));
  EXPECT_NEAR(px.pixelColor(1, 0).alpha(), 128, 1);
  EXPECT_EQ(px.pixelColor(1, 0).red(), 0);
  EXPECT_EQ(px.pixelColor(2, 1).alpha(), 0);
  EXPECT_TRUE(Additional::imageWithBlendColor(Image(), Color::black()).isNull());
}

TEST(Additional, ScrollableOnlyWhenTheDocumentIsHigherThanTheBounds) {
  ScrollView scroll(Rect{0, 0, 100, 200});
  EXPECT_FALSE(Additional::scrollable(scroll));  // no document
  auto* doc = new View(Rect{0, 0, 100, 200});
  scroll.setDocumentView(std::unique_ptr<View>(doc));
  EXPECT_FALSE(Additional::scrollable(scroll));  // exactly as high
  doc->setFrameSize({100, 200.5});
  EXPECT_TRUE(Additional::scrollable(scroll));
}

TEST(Additional, MenuItemAndTextConveniences) {
  struct T : Responder {};
  T target;
  auto item = Additional::menuItemWithTitle("Open", &target, Selector("open:"), QVariant(7));
  EXPECT_EQ(item->title(), "Open");
  EXPECT_EQ(item->target(), &target);
  EXPECT_EQ(*item->action(), Selector("open:"));
  EXPECT_EQ(item->representedObject(), QVariant(7));
  auto bare = Additional::menuItemWithTitle("Close", nullptr, Selector("close:"));
  EXPECT_EQ(bare->target(), nullptr);
  EXPECT_FALSE(bare->representedObject().isValid());

  TextField field;
  Additional::setText(field, "abc");
  EXPECT_EQ(Additional::text(field), "abc");
  Additional::setText(field, QString());
  EXPECT_EQ(Additional::text(field), "");
  EXPECT_FALSE(Additional::text(field).isNull());
}

TEST(Additional, PointAndRectValuesRoundTrip) {
  const Rect r{1.5, -2, 30, 40};
  EXPECT_EQ(ZKNAdditions::CGRectValue(ZKNAdditions::valueWithCGRect(r)), r);
  EXPECT_EQ(ZKNAdditions::CGPointValue(ZKNAdditions::valueWithCGPoint({3, 4})), (Point{3, 4}));
  EXPECT_EQ(ZKNAdditions::CGPointValue(ZKNAdditions::valueWithCGRect(r)), r.origin);
  EXPECT_EQ(ZKNAdditions::CGRectValue(QVariant(5)), Rect{});
}
