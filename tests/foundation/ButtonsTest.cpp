#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKPopupButton.h"
#include "foundation/ZKTextButton.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Menu.h"

using namespace platform;
using zktest::FixedMeasurer;

namespace {
Image solid(int w, int h, QColor c) {
  QImage i(w, h, QImage::Format_RGBA8888);
  i.fill(c);
  return Image(i);
}
const Color kClear = Color::clear();
const Color kPressed = Color::calibratedWhite(0, 0.3);
const Color kBox = Color::calibratedWhite(1, 0.8);
}  // namespace

TEST(ZKButton, StartsPlainWithTheLabelsOwnTextColour) {
  ZKButton button(Rect{0, 0, 80, 24});
  EXPECT_TRUE(button.isEnable());
  EXPECT_FALSE(button.isSelected());
  EXPECT_EQ(button.frameType(), 0);
  EXPECT_EQ(button.backgroundColor(), kClear);
  EXPECT_EQ(button.color(), Color::calibratedWhite(0, 0.3));
  EXPECT_EQ(button.textAlignment(), TextAlignment::Center);
  EXPECT_TRUE(button.imageView()->isHidden());
  EXPECT_TRUE(button.titleLabel()->isHidden());
  EXPECT_EQ(button.imageView()->frame(), (Rect{0, 0, 80, 24}));
  // The label keeps its default colour while frame type 2 outlines in black at 30 %.
  ZKTextLabel plain;
  EXPECT_EQ(button.titleLabel()->textColor(), plain.textColor());
  button.setFrameType(2);
  EXPECT_EQ(button.layer()->borderColor(), Color::calibratedWhite(0, 0.3));
  button.setColor(Color::rgb(1, 0, 0));
  EXPECT_EQ(button.titleLabel()->textColor(), Color::rgb(1, 0, 0));
  EXPECT_EQ(button.layer()->borderColor(), Color::rgb(1, 0, 0));
}

TEST(ZKButton, FrameLooksAndPressedFills) {
  struct Row {
    qint64 type;
    Color background, border;
    double borderWidth, radius;
    Color pressed, released;
  };
  const Color fill = Color::rgb(0.2, 0.4, 0.6);
  const Color outline = Color::rgb(0, 0.5, 0);
  const Row rows[] = {
      {0, kClear, kClear, 0, 0, kPressed, kClear},
      {1, kBox, Color::calibratedWhite(0, 0.3), 1, 4, kPressed, kBox},
      {2, kClear, outline, 1, 4, fill, kClear},
      // Type 3 leaves the border as type 1 set it.
      {3, fill, Color::calibratedWhite(0, 0.3), 1, 4, kPressed, fill},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    ZKButton button(Rect{0, 0, 80, 24});
    button.setBackgroundColor(fill);
    button.setColor(outline);
    button.setFrameType(1);
    button.setFrameType(row.type);
    Layer* l = button.layer();
    EXPECT_EQ(l->backgroundColor(), row.background);
    EXPECT_EQ(l->borderColor(), row.border);
    EXPECT_EQ(l->borderWidth(), row.borderWidth);
    EXPECT_EQ(l->cornerRadius(), row.radius);
    button.setHighlighted(true);
    EXPECT_EQ(l->backgroundColor(), row.pressed);
    button.setHighlighted(false);
    EXPECT_EQ(l->backgroundColor(), row.released);
  }
  ZKButton button(Rect{0, 0, 80, 24});
  button.setBackgroundColor(fill);
  button.setFrameType(3);
  // Other types change nothing, pressed or not.
  button.setFrameType(7);
  EXPECT_EQ(button.layer()->backgroundColor(), fill);
  button.setHighlighted(true);
  EXPECT_EQ(button.layer()->backgroundColor(), fill);
}

TEST(ZKButton, ShownImageRule) {
  const Image normal = solid(4, 4, Qt::red), chosen = solid(4, 4, Qt::green), enabled = solid(4, 4, Qt::blue);
  auto shown = [](const ZKButton& b) { return b.imageView()->image().qimage().cacheKey(); };
  ZKButton button(Rect{0, 0, 24, 24});
  button.setImage(normal);
  EXPECT_FALSE(button.imageView()->isHidden());
  EXPECT_EQ(shown(button), normal.qimage().cacheKey());
  button.setEnabledImage(enabled);  // not shown until the next change
  EXPECT_EQ(shown(button), normal.qimage().cacheKey());
  button.setEnable(false);
  EXPECT_EQ(shown(button), normal.qimage().cacheKey());
  EXPECT_EQ(button.alphaValue(), 0.5);
  button.setEnable(true);
  EXPECT_EQ(shown(button), enabled.qimage().cacheKey());
  EXPECT_EQ(button.alphaValue(), 1.0);
  // Selected without a selected image falls back.
  button.setSelected(true);
  EXPECT_EQ(shown(button), enabled.qimage().cacheKey());
  button.setSelectedImage(chosen);
  EXPECT_EQ(shown(button), chosen.qimage().cacheKey());
  button.setSelected(false);
  button.setEnable(false);
  EXPECT_EQ(shown(button), normal.qimage().cacheKey());

  ZKButton empty(Rect{0, 0, 24, 24});
  empty.setSelected(true);
  EXPECT_TRUE(empty.imageView()->isHidden());
}

TEST(ZKButton, AdjustsItsWidthToImageAndTitle) {
  FixedMeasurer m;
  ScopedTextMeasurer scoped(m);
  ZKButton button(Rect{3, 4, 10, 20});
  button.setImage(solid(16, 16, Qt::black));
  button.setAdjustFrameForTitle(true);
  button.setTitle("abcd");  // 40 wide
  EXPECT_EQ(button.frame(), (Rect{3, 4, 80, 20}));
  EXPECT_FALSE(button.titleLabel()->isHidden());
  button.setTitle("");
  EXPECT_TRUE(button.titleLabel()->isHidden());
  EXPECT_EQ(button.frame().width(), 40);
}

TEST(ZKButton, DeliversTheActionOnlyForAPressReleasedInside) {
  zktest::ActionTarget target;
  Window w(Rect{0, 0, 200, 100});
  auto* button = w.contentView()->addSubview(std::make_unique<ZKButton>(Rect{10, 10, 60, 24}));
  button->setImage(solid(8, 8, Qt::black));
  button->setTitle("Go");
  button->setTarget(&target);
  button->setAction(Selector("clicked:"));

  zktest::press(w, EventType::LeftMouseDown, {20, 20});
  EXPECT_TRUE(button->isHighlighted());
  EXPECT_EQ(button->layer()->backgroundColor(), kPressed);
  zktest::press(w, EventType::LeftMouseUp, {20, 20});
  EXPECT_EQ(target.log, QStringList{"clicked:"});
  EXPECT_EQ(target.senders[0], button);
  EXPECT_FALSE(button->isHighlighted());

  // Out and back in the same drag: it stays off, the release sends nothing.
  zktest::press(w, EventType::LeftMouseDown, {20, 20});
  zktest::press(w, EventType::LeftMouseDragged, {150, 80});
  EXPECT_FALSE(button->isHighlighted());
  zktest::press(w, EventType::LeftMouseDragged, {20, 20});
  EXPECT_FALSE(button->isHighlighted());
  zktest::press(w, EventType::LeftMouseUp, {20, 20});
  EXPECT_EQ(target.log.size(), 1);

  // A target that does not respond gets nothing, and nothing travels the chain.
  button->setAction(Selector("other:"));
  zktest::click(w, {20, 20}, {20, 20});
  EXPECT_EQ(target.log.size(), 1);
  button->setAction(Selector("clicked:"));

  // Disabled: no highlight, no action.
  button->setEnable(false);
  zktest::click(w, {20, 20}, {20, 20});
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_EQ(target.log.size(), 1);
}

TEST(ZKButton, LayoutGivesTheImageASquareBesideTheTitle) {
  ZKButton flat(Rect{0, 0, 80, 0});
  flat.setTitle("x");
  flat.updateConstraints();
  EXPECT_TRUE(flat.constraints().empty());

  ZK_REQUIRE_LAYOUT();
  View parent(Rect{0, 0, 200, 100});
  auto* button = parent.addSubview(std::make_unique<ZKButton>(Rect{10, 10, 100, 24}));
  button->setTitle("Go");
  parent.layoutSubtreeIfNeeded();
  EXPECT_EQ(button->titleLabel()->frame().width(), 100);  // title alone spans the button
  button->setImage(solid(8, 8, Qt::black));
  parent.layoutSubtreeIfNeeded();
  EXPECT_EQ(button->imageView()->frame(), (Rect{0, 0, 24, 24}));
  EXPECT_EQ(button->titleLabel()->frame().origin.x, 24);
  EXPECT_EQ(button->titleLabel()->frame().width(), 76);
  const size_t count = button->constraints().size();
  button->setNeedsUpdateConstraints();
  parent.layoutSubtreeIfNeeded();
  EXPECT_EQ(button->constraints().size(), count);
  EXPECT_EQ(button->View::constraints().size(), count);
}

TEST(ZKPopupButton, OpensItsMenuEvenWhenDisabledAndSendsNoAction) {
  int shown = 0;
  Menu::setContextMenuPresenter([&](const std::shared_ptr<Menu>&, const Event&, View*) { ++shown; });
  zktest::ActionTarget target;
  Window w(Rect{0, 0, 200, 100});
  auto* popup = w.contentView()->addSubview(std::make_unique<ZKPopupButton>(Rect{10, 10, 60, 24}));
  popup->setTarget(&target);
  popup->setAction(Selector("clicked:"));
  zktest::click(w, {20, 20}, {20, 20});
  EXPECT_EQ(shown, 0);  // no menu yet
  popup->setMenu(std::make_shared<Menu>());
  popup->setEnable(false);
  zktest::press(w, EventType::LeftMouseDown, {20, 20});
  EXPECT_TRUE(popup->isHighlighted());
  zktest::press(w, EventType::LeftMouseUp, {20, 20});
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(popup->isHighlighted());
  zktest::press(w, EventType::LeftMouseDown, {20, 20});
  zktest::press(w, EventType::LeftMouseUp, {150, 80});  // released outside
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(target.log.isEmpty());
  Menu::setContextMenuPresenter(nullptr);
}

TEST(ZKPopupButton, RightButtonSitsAtTheRightEnd) {
  ZK_REQUIRE_LAYOUT();
  View parent(Rect{0, 0, 200, 100});
  auto* popup = parent.addSubview(std::make_unique<ZKPopupButton>(Rect{0, 0, 120, 24}));
  popup->setTitle("Sort");
  auto* right = new ZKButton(Rect{0, 0, 16, 10});
  popup->setRightButton(std::unique_ptr<ZKButton>(right));
  parent.layoutSubtreeIfNeeded();
  EXPECT_EQ(right->frame(), (Rect{104, 7, 16, 10}));
  EXPECT_EQ(popup->titleLabel()->frame().width(), 104);
}

TEST(ZKTextButton, ModesSetTheirLooksAndTheTrackingArea) {
  ZKTextButton button(Rect{0, 0, 100, 30});
  EXPECT_FALSE(button.isEnabled());
  button.setMode(1);
  EXPECT_TRUE(button.isEnabled());
  EXPECT_EQ(button.textColor(), Color::rgb(0, 0, 1, 1));
  EXPECT_EQ(button.font(), Font::systemFont(13));
  ASSERT_TRUE(button.area());
  EXPECT_EQ(button.trackingAreas().size(), 1u);
  button.mouseEntered(Event());
  EXPECT_EQ(Cursor::currentCursor().kind(), Cursor::Kind::PointingHand);
  button.mouseExited(Event());
  EXPECT_EQ(Cursor::currentCursor().kind(), Cursor::Kind::Arrow);
  button.setMode(0);  // keeps the area
  EXPECT_EQ(button.trackingAreas().size(), 1u);
  button.setMode(2);
  EXPECT_FALSE(button.area());
  EXPECT_TRUE(button.trackingAreas().empty());
  EXPECT_EQ(button.font(), Font::systemFont(16));
  EXPECT_EQ(button.disabledTextColor(), Color::lightGray());
  button.mouseEntered(Event());  // no cursor change outside mode 1
  EXPECT_EQ(Cursor::currentCursor().kind(), Cursor::Kind::Arrow);
}

TEST(ZKTextButton, DrawsTheLinkAboveItsUnderlineAndCentredText) {
  FixedMeasurer m;
  ScopedTextMeasurer scoped(m);
  ZKTextButton link(Rect{0, 0, 100, 30});
  link.setText("abc");
  link.setMode(1);
  EXPECT_EQ(link.linkTextRect(), (Rect{0, 2, 30, 14}));
  EXPECT_EQ(link.underlineRect(), (Rect{0, 0, 30, 1}));
  BitmapContext ctx(100, 30);
  link.drawRect(link.bounds(), ctx);
  EXPECT_EQ(ctx.pixelRGBA(10, 29), 0x0000FFFFu);  // underline, bottom row
  EXPECT_EQ(ctx.pixelRGBA(40, 29), 0u);

  ZKTextButton plain(Rect{0, 0, 100, 30});
  plain.setMode(2);
  plain.setText("abcd");
  EXPECT_EQ(plain.centredTextOrigin(), (Point{30, 8}));
  plain.setHighlighted(true);
  BitmapContext shade(100, 30);
  plain.drawRect(plain.bounds(), shade);
  EXPECT_EQ(shade.pixelRGBA(1, 1) & 0xFF, 89u);  // black at 35 % over nothing
}

TEST(ZKTextButton, ClickNeedsEnabledAndARelease) {
  zktest::ActionTarget target;
  Window w(Rect{0, 0, 200, 100});
  auto* button = w.contentView()->addSubview(std::make_unique<ZKTextButton>(Rect{10, 10, 80, 20}));
  button->setTarget(&target);
  button->setAction(Selector("clicked:"));
  button->setMode(2);
  zktest::click(w, {20, 15}, {20, 15});
  EXPECT_TRUE(target.log.isEmpty());  // mode 2 starts disabled
  button->setEnabled(true);
  zktest::click(w, {20, 15}, {20, 15});
  EXPECT_EQ(target.log, QStringList{"clicked:"});
  zktest::press(w, EventType::LeftMouseDown, {20, 15});
  zktest::press(w, EventType::LeftMouseDragged, {150, 80});
  zktest::press(w, EventType::LeftMouseUp, {150, 80});
  EXPECT_EQ(target.log.size(), 1);
}

TEST(ZKTextButton, PlainTextTakesTheColourOfItsState) {
  ZKTextButton button(Rect{0, 0, 120, 40});
  button.setMode(2);
  button.setText("Read");
  button.setTextColor(Color::rgb(1, 0, 0));
  button.setDisabledTextColor(Color::rgb(0, 0.8, 0));
  auto inks = [&button] {
    BitmapContext ctx(120, 40);
    button.drawRect(button.bounds(), ctx);
    int red = 0, green = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x) {
        const uint32_t p = ctx.pixelRGBA(x, y);
        const int r = p >> 24, g = (p >> 16) & 0xFF;
        if (r > 100 && g < 40) ++red;
        if (g > 80 && r < 40) ++green;
      }
    return std::pair{red, green};
  };
  auto [redOff, greenOff] = inks();  // not enabled yet
  EXPECT_EQ(redOff, 0);
  EXPECT_GT(greenOff, 0);
  button.setEnabled(true);
  auto [redOn, greenOn] = inks();
  EXPECT_GT(redOn, 0);
  EXPECT_EQ(greenOn, 0);
}

TEST(ZKPopupButton, WithoutARightButtonTheTitleSpansItAndTheImageIsLeftAlone) {
  ZK_REQUIRE_LAYOUT();
  View parent(Rect{0, 0, 200, 100});
  auto* popup = parent.addSubview(std::make_unique<ZKPopupButton>(Rect{0, 0, 120, 24}));
  popup->setTitle("Sort");
  popup->setImage(solid(8, 8, Qt::black));
  parent.layoutSubtreeIfNeeded();
  EXPECT_EQ(popup->titleLabel()->frame().width(), 120);
  for (const auto& c : popup->constraints())
    EXPECT_TRUE(c->firstItem() != popup->imageView() && c->secondItem() != popup->imageView());
  const size_t count = popup->constraints().size();
  popup->setNeedsUpdateConstraints();
  parent.layoutSubtreeIfNeeded();
  EXPECT_EQ(popup->View::constraints().size(), count);
}
