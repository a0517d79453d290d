#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>

#include "ControlsTestSupport.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKProgressbar.h"
#include "foundation/ZKSegmentedControl.h"
#include "platform/ui/Layer.h"

using namespace platform;

namespace {
QString outputPath(const QString& name) {
  const char* dir = std::getenv("ZK_BINARY_DIR");
  QString base = dir ? QString::fromLocal8Bit(dir) + "/test-output" : QDir::tempPath() + "/zk-test-output";
  QDir().mkpath(base);
  return base + "/" + name;
}
bool near(QRgb p, int r, int g, int b) {
  return std::abs(qRed(p) - r) <= 2 && std::abs(qGreen(p) - g) <= 2 && std::abs(qBlue(p) - b) <= 2;
}
}  // namespace

// A strip as the panes show it: a filled button, a segmented control and a
// progress bar, rendered offscreen (the PNG is kept under test-output).
TEST(ControlsSnapshot, StripOfButtonSegmentsAndProgress) {
  ZK_REQUIRE_LAYOUT();
  View root(Rect{0, 0, 240, 40});
  root.setWantsLayer(true);
  root.layer()->setBackgroundColor(Color::white());

  auto* button = root.addSubview(std::make_unique<ZKButton>(Rect{4, 8, 40, 24}));
  button->setBackgroundColor(Color::rgb(1, 0, 0));
  button->setFrameType(3);

  auto* segments = root.addSubview(std::make_unique<ZKSegmentedControl>(Rect{50, 8, 90, 24}));
  segments->addItemWithImage({}, {}, ZKSegmentedItemAlignmentLeft);
  segments->addItemWithImage({}, {}, ZKSegmentedItemAlignmentMiddle);
  segments->addItemWithImage({}, {}, ZKSegmentedItemAlignmentRight);

  auto* progress = root.addSubview(std::make_unique<ZKProgressbar>(Rect{150, 17, 80, 6}));
  progress->setTranslatesAutoresizingMaskIntoConstraints(true);
  progress->setProgressValue(0.5);
  root.layoutSubtreeIfNeeded();
  ASSERT_EQ(progress->valueView()->frame(), (Rect{0, 0, 40, 6}));

  const QImage img = root.imageForBounds();
  ASSERT_EQ(img.size(), QSize(240, 40));
  EXPECT_TRUE(Image(img).writePNG(outputPath("controls-strip.png")));
  // Qt rows count from the top: y-up 20 is row 20.
  EXPECT_TRUE(near(img.pixel(24, 20), 255, 0, 0));        // filled button
  EXPECT_TRUE(near(img.pixel(2, 20), 255, 255, 255));     // beside it
  EXPECT_TRUE(near(img.pixel(95, 20), 242, 242, 242));    // middle segment
  EXPECT_TRUE(near(img.pixel(95, 8), 153, 153, 153));     // its top border
  EXPECT_TRUE(near(img.pixel(50, 8), 255, 255, 255));     // the left end's rounded corner
  EXPECT_TRUE(near(img.pixel(165, 20), 25, 117, 245));    // progress value
  EXPECT_TRUE(near(img.pixel(215, 20), 217, 217, 217));   // rest of the bar
}
