#include <gtest/gtest.h>

#include "platform/core/GeometryStrings.h"
#include "tests/support/QtPrinters.h"

using namespace platform;

TEST(GeometryStrings, WritesThePlatformForms) {
  EXPECT_EQ(stringFromRect({10, 20, 300, 400}), QStringLiteral("{{10, 20}, {300, 400}}"));
  EXPECT_EQ(stringFromRect({-0.5, 0.1, 100.25, 1e6}),
            QStringLiteral("{{-0.5, 0.1}, {100.25, 1e+06}}"));  // as %g writes it
  EXPECT_EQ(stringFromPoint({3, -4}), QStringLiteral("{3, -4}"));
  EXPECT_EQ(stringFromSize({0, 2.5}), QStringLiteral("{0, 2.5}"));
  EXPECT_EQ(stringFromPoint({-0.0, 0}), QStringLiteral("{0, 0}"));
}

TEST(GeometryStrings, ReadsLeniently) {
  struct Case {
    const char* text;
    Rect rect;
  } cases[] = {
      {"{{10, 20}, {300, 400}}", {10, 20, 300, 400}},
      {"{{10,20},{300,400}}", {10, 20, 300, 400}},
      {"  {{-1.5, +2}, {3e2, .5}}", {-1.5, 2, 300, 0.5}},
      {"10 20 300 400", {10, 20, 300, 400}},
      {"{{1, 2}}", {1, 2, 0, 0}},
      {"garbage", {0, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"{{a, 5}, {-, 6}}", {5, 6, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(rectFromString(QString::fromUtf8(c.text)), c.rect) << c.text;
  EXPECT_EQ(pointFromString(QStringLiteral("{3, -4}")), (Point{3, -4}));
  EXPECT_EQ(pointFromString(QStringLiteral("{7}")), (Point{7, 0}));
  EXPECT_EQ(sizeFromString(QStringLiteral("{0, 2.5}")), (Size{0, 2.5}));
  const Rect r{12.125, -7, 0.3, 99999.75};
  EXPECT_EQ(rectFromString(stringFromRect(r)), r);
}
