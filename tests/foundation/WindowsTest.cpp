#include <gtest/gtest.h>

#include <optional>

#include "ControlsTestSupport.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "foundation/ZKProgressIndicatorWindowController.h"
#include "foundation/ZKSplashWindowController.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace platform;
using zktest::FixedMeasurer;

namespace {
struct ScreenOverride {
  explicit ScreenOverride(Rect frame, std::optional<Rect> visible = std::nullopt) {
    Screen::setFrameOverride(frame, visible);
  }
  ~ScreenOverride() { Screen::resetOverrides(); }
};
TimeInterval localDate(int y, int m, int d) {
  DateComponents c;
  c.year = y;
  c.month = m;
  c.day = d;
  c.hour = 12;
  return dateFromComponents(c, systemTimeZone());
}
}  // namespace

TEST(ZKProgressIndicatorWindowController, AFixedWindowCentredOnTheScreen) {
  ScreenOverride screen(Rect{0, 0, 1281, 801});
  ZKProgressIndicatorWindowController controller("One second please");
  Window* w = controller.window();
  EXPECT_EQ(w->frame(), (Rect{520, 354, 240, 92}));
  EXPECT_EQ(w->styleMask(), WindowStyleMask::Titled | WindowStyleMask::Closable | WindowStyleMask::Miniaturizable |
                                WindowStyleMask::Resizable);
  EXPECT_EQ(w->styleMask(), 15u);
  EXPECT_EQ(w->minSize(), (Size{240, 92}));
  EXPECT_EQ(w->maxSize(), (Size{240, 92}));
  // Resizable in style, but the limits hold it at its size.
  w->setFrame(Rect{520, 354, 400, 50});
  EXPECT_EQ(w->frame().size, (Size{240, 92}));
  ZKProgressIndicatorViewController* vc = controller.viewController();
  EXPECT_EQ(w->contentView(), vc->view());
  EXPECT_TRUE(vc->progressIndicator()->isAnimating());
  EXPECT_EQ(vc->textLabel()->stringValue(), "One second please");
  EXPECT_EQ(vc->textLabel()->alignment(), TextAlignment::Center);
  EXPECT_EQ(vc->view()->layer()->backgroundColor(), Color::white());
}

TEST(ZKProgressIndicatorWindowController, ShownAsASheetOfTheWaitingWindow) {
  ScreenOverride screen(Rect{0, 0, 1280, 800});
  ZKProgressIndicatorWindowController controller("One second please");
  Window* sheet = controller.window();
  Window settings(Rect{100, 100, 600, 400});
  std::vector<qint64> codes;
  settings.beginSheet(sheet, [&](qint64 code) { codes.push_back(code); });
  EXPECT_EQ(settings.attachedSheet(), sheet);
  EXPECT_EQ(sheet->sheetParent(), &settings);
  EXPECT_TRUE(sheet->isVisible());
  // At the top of the parent, in the middle, still at its own size.
  EXPECT_EQ(sheet->frame(), (Rect{280, 408, 240, 92}));
  settings.endSheet(sheet, ModalResponseStop);
  settings.endSheet(sheet, ModalResponseStop);
  EXPECT_EQ(codes, std::vector<qint64>{ModalResponseStop});
  EXPECT_EQ(settings.attachedSheet(), nullptr);
  EXPECT_FALSE(sheet->isSheet());
  EXPECT_FALSE(sheet->isVisible());
}

TEST(ZKProgressIndicatorWindowController, SpinnerAboveOneLineAlsoForAnEmptyText) {
  ZK_REQUIRE_LAYOUT();
  FixedMeasurer m;
  ScopedTextMeasurer scoped(m);
  for (const char* text : {"Registering", ""}) {
    SCOPED_TRACE(text);
    ZKProgressIndicatorViewController vc(text);
    View holder(Rect{0, 0, 240, 92});
    View* v = holder.addSubview(vc.takeView());
    holder.layoutSubtreeIfNeeded();
    EXPECT_EQ(v->frame(), (Rect{0, 0, 240, 92}));
    EXPECT_EQ(vc.progressIndicator()->frame(), (Rect{108, 60, 24, 24}));
    EXPECT_EQ(vc.textLabel()->frame(), (Rect{0, 38, 240, 14}));

    // Another pass replaces the controller's constraints; the holder's size
    // constraints are added once.
    const size_t own = vc.constraints().size(), held = holder.constraints().size();
    EXPECT_GT(held, 0u);
    v->setNeedsUpdateConstraints();
    holder.layoutSubtreeIfNeeded();
    v->setNeedsUpdateConstraints();
    holder.layoutSubtreeIfNeeded();
    EXPECT_EQ(vc.constraints().size(), own);
    EXPECT_EQ(v->constraints().size(), own);
    EXPECT_EQ(holder.constraints().size(), held);
  }
}

TEST(ZKSplashWindowController, SeasonalPictureAndYears) {
  struct Row {
    int month;
    const char* picture;
  };
  const Row rows[] = {{1, "splash_winter.png"}, {2, "splash_winter.png"}, {3, "splash_spring.png"},
                      {5, "splash_spring.png"}, {6, "splash_summer.png"}, {8, "splash_summer.png"},
                      {9, "splash_autumn.png"}, {11, "splash_autumn.png"}, {12, "splash_winter.png"}};
  for (const Row& row : rows) EXPECT_EQ(ZKSplashWindowController::pictureNameForMonth(row.month), row.picture);
  EXPECT_EQ(ZKSplashWindowController::copyrightYears(2016), "2016");
  EXPECT_EQ(ZKSplashWindowController::copyrightYears(2027), "2016-2027");
  EXPECT_TRUE(ZKSplashWindowController::copyrightText(2016).contains("2016"));
  EXPECT_FALSE(ZKSplashWindowController::copyrightText(2016).contains("%@"));
}

TEST(ZKSplashWindowController, BorderlessFloatingWindowWithPictureAndNotice) {
  // Centred on the part of the screen that panels leave free.
  ScreenOverride screen(Rect{0, 0, 1280, 800}, Rect{0, 40, 1280, 736});
  auto pictureOf = [](const char* name) {
    return Image::fromFile(Bundle::mainBundle().pathForResource(name, QString())).qimage();
  };
  struct Row {
    int month, day;
    const char* picture;
  };
  for (const Row& row : {Row{2, 28, "splash_winter.png"}, Row{3, 1, "splash_spring.png"}, Row{12, 1, "splash_winter.png"}}) {
    SCOPED_TRACE(row.picture);
    ZKSplashWindowController splash(localDate(2016, row.month, row.day));
    Window* w = splash.window();
    EXPECT_EQ(w->frame(), (Rect{390, 208, 500, 400}));
    EXPECT_EQ(w->contentView()->frame(), (Rect{0, 0, 500, 400}));
    EXPECT_EQ(w->styleMask(), WindowStyleMask::Borderless);
    EXPECT_EQ(w->level(), WindowLevel::Floating);
    EXPECT_FALSE(w->isVisible());  // whoever shows it orders it front
    ImageView* image = splash.imageView();
    EXPECT_EQ(image->frame(), (Rect{0, 0, 500, 400}));
    EXPECT_EQ(image->imageScaling(), ImageScaling::None);
    EXPECT_EQ(image->imageAlignment(), ImageAlignment::Center);
    ASSERT_FALSE(image->image().isNull());
    EXPECT_EQ(image->image().qimage(), pictureOf(row.picture));
    TextField* notice = splash.copyrightField();
    EXPECT_EQ(notice->frame(), (Rect{0, 3, 500, 15}));
    EXPECT_EQ(notice->stringValue(), ZKSplashWindowController::copyrightText(2016));
    EXPECT_FALSE(notice->isEditable());
    EXPECT_FALSE(notice->isBezeled());
    EXPECT_FALSE(notice->drawsBackground());
    EXPECT_FALSE(notice->font().isNull());
    EXPECT_EQ(notice->font().pointSize(), 11);
    // The notice lies above the picture.
    EXPECT_EQ(splash.window()->contentView()->subviews().back(), notice);
  }
}
