#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ControlsTestSupport.h"
#include "foundation/ZKBottombar.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKContentView.h"
#include "foundation/ZKImageView.h"
#include "foundation/ZKProgressbar.h"
#include "foundation/ZKSlider.h"
#include "foundation/ZKUtilitiesOutlineView.h"
#include "foundation/ZKWindow.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"

using namespace platform;

TEST(ZKBottombar, LinesShowAlongTheEdgesOnlyWhenAskedFor) {
  ZKBottombar bar(Rect{0, 0, 200, 30});
  EXPECT_TRUE(bar.buttons().empty());
  EXPECT_TRUE(bar.upperlineView()->isHidden());
  EXPECT_TRUE(bar.lowerlineView()->isHidden());
  EXPECT_EQ(bar.upperlineView()->layer()->borderColor(), Color::lightGray());
  EXPECT_EQ(bar.upperlineView()->layer()->borderWidth(), 1);
  bar.setUpperlineVisible(true);
  EXPECT_FALSE(bar.upperlineView()->isHidden());
  EXPECT_TRUE(bar.lowerlineView()->isHidden());
  bar.setUpperlineVisible(false);  // no layout needed
  EXPECT_TRUE(bar.upperlineView()->isHidden());
}

TEST(ZKBottombar, ButtonsLineUpFromTheLeftEightApart) {
  ZK_REQUIRE_LAYOUT();
  View parent(Rect{0, 0, 300, 100});
  auto* bar = parent.addSubview(std::make_unique<ZKBottombar>(Rect{0, 0, 300, 30}));
  std::vector<ZKButton*> buttons;
  for (int i = 0; i < 3; ++i) buttons.push_back(bar->addButton(std::make_unique<ZKButton>(Rect{0, 0, 20, 16})));
  bar->addButton(buttons[1]);  // already there
  EXPECT_EQ(bar->buttons().size(), 3u);
  bar->setUpperlineVisible(true);
  parent.layoutSubtreeIfNeeded();
  EXPECT_EQ(buttons[0]->frame(), (Rect{0, 7, 20, 16}));
  EXPECT_EQ(buttons[1]->frame(), (Rect{28, 7, 20, 16}));
  EXPECT_EQ(buttons[2]->frame(), (Rect{56, 7, 20, 16}));
  EXPECT_EQ(bar->upperlineView()->frame(), (Rect{0, 29, 300, 1}));
  EXPECT_EQ(bar->lowerlineView()->frame(), (Rect{0, 0, 300, 1}));
  const size_t count = bar->constraints().size();
  bar->setNeedsUpdateConstraints();
  parent.layoutSubtreeIfNeeded();
  EXPECT_EQ(bar->constraints().size(), count);
  EXPECT_EQ(bar->View::constraints().size(), count);
  EXPECT_FALSE(bar->upperlineView()->isHidden());
}

TEST(ZKProgressbar, APillFilledToTheValue) {
  ZKProgressbar bar(Rect{0, 0, 200, 6});
  EXPECT_EQ(bar.progressValue(), 0);
  EXPECT_EQ(bar.layer()->backgroundColor(), Color::calibratedWhite(0.85));
  EXPECT_EQ(bar.valueView()->layer()->backgroundColor().rgba32(), 0x1975F5FFu);
  ZKProgressbar flat(Rect{0, 0, 0, 6});
  flat.setProgressValue(0.5);
  EXPECT_TRUE(flat.constraints().empty());

  ZK_REQUIRE_LAYOUT();
  View parent(Rect{0, 0, 300, 50});
  auto* p = parent.addSubview(std::make_unique<ZKProgressbar>());
  const ViewsDictionary views{{"p", p}};
  parent.addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|[p(==200)]", 0, {}, views));
  parent.addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|[p(==6)]", 0, {}, views));
  parent.layoutSubtreeIfNeeded();
  p->setProgressValue(0.25);
  parent.layoutSubtreeIfNeeded();
  EXPECT_EQ(p->valueView()->frame(), (Rect{0, 0, 50, 6}));
  EXPECT_EQ(p->layer()->cornerRadius(), 3);
  const size_t count = p->constraints().size();
  p->setProgressValue(0.25);
  EXPECT_EQ(p->constraints().size(), count);
  p->setProgressValue(1.5);  // not clamped
  parent.layoutSubtreeIfNeeded();
  EXPECT_EQ(p->valueView()->frame().width(), 300);
}

TEST(ZKSlider, TrackFillsUpToTheValue) {
  ZKSlider slider(Rect{0, 0, 108, 21});
  slider.setMinValue(0);
  slider.setMaxValue(10);
  slider.setDoubleValue(5);
  EXPECT_DOUBLE_EQ(slider.cell().filledWidth(), 50);
  BitmapContext ctx(108, 5);
  slider.cell().drawBarInside(Rect{0, 0, 108, 12}, false, ctx);
  const uint32_t dark = Color::darkGray().rgba32(), light = Color::lightGray().rgba32();
  EXPECT_EQ(ctx.pixelRGBA(25, 2), dark);
  EXPECT_EQ(ctx.pixelRGBA(48, 2), dark);
  EXPECT_EQ(ctx.pixelRGBA(52, 2), light);
  EXPECT_EQ(ctx.pixelRGBA(100, 2), light);

  // Equal ends: nothing filled, and nothing that is not a number.
  slider.setMaxValue(0);
  slider.setMinValue(0);
  EXPECT_EQ(slider.cell().filledWidth(), 0);
  EXPECT_EQ(ZKSliderCell().filledWidth(), 0);
}

TEST(ZKImageView, PassesClicksThroughUntilInteractionIsOn) {
  View parent(Rect{0, 0, 100, 100});
  auto* image = parent.addSubview(std::make_unique<ZKImageView>(Rect{0, 0, 50, 50}));
  EXPECT_EQ(parent.hitTest({10, 10}), &parent);
  image->setUserInteractionEnabled(true);
  EXPECT_EQ(parent.hitTest({10, 10}), image);
}

TEST(ZKContentView, PassesLayoutAndAppearanceToItsController) {
  struct Controller : ViewController {
    int updates = 0, appears = 0;
    void updateViewConstraints() override { ++updates; }
    void viewWillAppear() override { ++appears; }
  };
  Controller controller;
  View parent(Rect{0, 0, 120, 80});
  auto content = std::make_unique<ZKContentView>(&controller, Rect{5, 5, 10, 10});
  content->setTranslatesAutoresizingMaskIntoConstraints(false);
  ZKContentView* view = parent.addSubview(std::move(content));
  EXPECT_EQ(controller.appears, 1);
  EXPECT_EQ(controller.updates, 1);
  EXPECT_EQ(view->frame(), (Rect{0, 0, 120, 80}));
  view->layout();
  EXPECT_EQ(controller.updates, 2);
  auto removed = view->removeFromSuperview();
  EXPECT_EQ(controller.appears, 2);
  EXPECT_EQ(view->frame(), Rect{});
  // The controller is not kept: one that went away is not told.
  std::unique_ptr<ZKContentView> orphan;
  {
    Controller gone;
    orphan = std::make_unique<ZKContentView>(&gone);
  }
  EXPECT_EQ(orphan->viewController(), nullptr);
  orphan->layout();
}

TEST(ZKWindow, ASheetCompletesExactlyOnceWithItsCode) {
  ZKWindow parent(Rect{0, 0, 400, 300});
  std::vector<qint64> codes;
  {
    ZKWindow sheet(Rect{0, 0, 200, 100});
    ASSERT_TRUE(parent.beginSheet(&sheet, [&](qint64 code) { codes.push_back(code); }));
    EXPECT_EQ(parent.attachedSheet(), &sheet);
    EXPECT_EQ(sheet.sheetParent(), &parent);
    EXPECT_TRUE(sheet.isSheet());
    EXPECT_TRUE(sheet.isVisible());

    // A second sheet is refused, not queued, and never hears an end (the
    // platform would answer a refusal later with an abort).
    ZKWindow other;
    Window plain;
    EXPECT_FALSE(parent.beginSheet(&other, [&](qint64) { codes.push_back(-1); }));
    EXPECT_FALSE(other.beginSheet(&sheet, [&](qint64) { codes.push_back(-2); }));
    EXPECT_FALSE(sheet.beginSheet(&parent, [&](qint64) { codes.push_back(-3); }));
    EXPECT_FALSE(parent.beginSheet(&parent, [&](qint64) { codes.push_back(-4); }));
    EXPECT_FALSE(parent.beginSheet(nullptr, [&](qint64) { codes.push_back(-5); }));
    EXPECT_EQ(parent.sheets().size(), 1u);
    EXPECT_FALSE(other.isSheet());

    sheet.endSheetWithResponse(1);
    sheet.endSheetWithResponse(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(codes, std::vector<qint64>{1});
    EXPECT_EQ(parent.attachedSheet(), nullptr);
    EXPECT_FALSE(sheet.isSheet());
    EXPECT_FALSE(sheet.isVisible());

    // Any platform window can be the sheet, and the platform's own end
    // from outside counts as the one end.
    ASSERT_TRUE(parent.beginSheet(&plain, [&](qint64 code) { codes.push_back(code); }));
    parent.endSheet(&plain, 7);
    other.endSheetWithResponse(8);  // not a sheet: nothing
    EXPECT_EQ(codes, (std::vector<qint64>{1, 7}));
    EXPECT_EQ(parent.attachedSheet(), nullptr);

    // A sheet that goes away while shown ends with the abort code.
    ASSERT_TRUE(parent.beginSheet(&sheet, [&](qint64 code) { codes.push_back(code); }));
  }
  EXPECT_EQ(codes, (std::vector<qint64>{1, 7, ModalResponseAbort}));
  EXPECT_EQ(parent.attachedSheet(), nullptr);
}

TEST(ZKWindow, AParentThatClosesOrGoesAwayAbortsItsSheetOnce) {
  std::vector<qint64> codes;
  ZKWindow sheet(Rect{0, 0, 200, 100});
  {
    ZKWindow parent(Rect{0, 0, 400, 300});
    ASSERT_TRUE(parent.beginSheet(&sheet, [&](qint64 code) { codes.push_back(code); }));
    parent.close();
    EXPECT_EQ(codes, std::vector<qint64>{ModalResponseAbort});
    EXPECT_FALSE(sheet.isSheet());

    // Destroyed with a sheet up: the platform alone would drop the
    // completion.
    ASSERT_TRUE(parent.beginSheet(&sheet, [&](qint64 code) { codes.push_back(code); }));
  }
  EXPECT_EQ(codes, (std::vector<qint64>{ModalResponseAbort, ModalResponseAbort}));
  EXPECT_FALSE(sheet.isSheet());
  EXPECT_FALSE(sheet.isVisible());
  sheet.endSheetWithResponse(1);
  EXPECT_EQ(codes.size(), 2u);
}

TEST(ZKUtilitiesOutlineView, TabGoesToTheDelegateAndNoFurther) {
  struct Plain : OutlineViewDelegate {};
  struct Asking : OutlineViewDelegate, ZKUtilitiesOutlineViewDelegate {
    int asked = 0;
    void utilitiesOutlineViewDidRequestNextFirstResponder(ZKUtilitiesOutlineView*) override { ++asked; }
  };
  struct Next : Responder {
    int keys = 0;
    void keyDown(const Event&) override { ++keys; }
  };
  ZKUtilitiesOutlineView outline(Rect{0, 0, 200, 200});
  Next next;
  outline.setNextResponder(&next);
  const Event tab = Event::keyEvent(EventType::KeyDown, KeyCode::Tab, "\t", "\t");
  const Event letter = Event::keyEvent(EventType::KeyDown, KeyCode::A, "a", "a");
  const Event none = Event::keyEvent(EventType::KeyDown, KeyCode::Unknown, "", "");

  Asking asking;
  outline.setDelegate(&asking);
  outline.keyDown(tab);
  EXPECT_EQ(asking.asked, 1);
  Plain plain;
  outline.setDelegate(&plain);
  outline.keyDown(tab);  // consumed although nobody takes it
  EXPECT_EQ(asking.asked, 1);
  outline.setDelegate(nullptr);
  outline.keyDown(tab);
  EXPECT_EQ(next.keys, 0);  // Tab never travelled on
  // Other keys, and a key without characters, take the outline view's own
  // way, which hands keys it does not use up the chain.
  outline.setDelegate(&asking);
  outline.keyDown(letter);
  outline.keyDown(none);
  EXPECT_EQ(next.keys, 2);
  EXPECT_EQ(asking.asked, 1);
}
