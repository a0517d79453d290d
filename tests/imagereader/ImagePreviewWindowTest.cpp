/*
 * Drives the preview controller with made-up mouse events and direct button calls, then reads back
 * the slider, the scale and the picture's frame. The zoom test goes through the slider handler,
 * which has to run after the value is set. The pan tests set an image size first, because the
 * starting frame and the room to move follow from it.
 */
#include <gtest/gtest.h>

#include "imagereader/ZKImagePreviewWindowController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/Slider.h"

namespace {

using platform::Event;
using platform::EventType;
using platform::Rect;

Event mouse(EventType type, double x, double y) { return Event::mouseEvent(type, {x, y}); }

void drag(ZKImagePreviewWindowController& wc, platform::Point from, platform::Point to) {
  wc.mouseDown(mouse(EventType::LeftMouseDown, from.x, from.y));
  wc.mouseDragged(mouse(EventType::LeftMouseDragged, to.x, to.y));
  wc.mouseUp(mouse(EventType::LeftMouseUp, to.x, to.y));
}

}  // namespace

TEST(ImagePreviewWindow, ButtonsFollowTheSliderAndStepByTen) {
  ZKImagePreviewWindowController wc;
  struct Case {
    qint64 value;
    bool smaller, larger;
  };
  for (const Case& c : {Case{0, false, true}, Case{10, true, true}, Case{90, true, true}, Case{100, true, false}}) {
    wc.slider()->setIntegerValue(c.value);
    wc.sliderChanged(nullptr);
    EXPECT_EQ(wc.smallButton()->isEnabled(), c.smaller) << c.value;
    EXPECT_EQ(wc.largeButton()->isEnabled(), c.larger) << c.value;
  }
  // Values snap down to a multiple of ten: 57 becomes 50, where rounding to the nearest would give
  // 60.
  wc.slider()->setIntegerValue(57);
  wc.sliderChanged(nullptr);
  EXPECT_EQ(wc.slider()->integerValue(), 50);
  wc.slider()->setIntegerValue(0);
  wc.sliderChanged(nullptr);
  // Five steps of ten reach 50, and the scale is 1 + 50/100 = 1.5.
  for (int i = 0; i < 5; ++i) wc.largeButtonSelected(nullptr);
  EXPECT_FLOAT_EQ(wc.imagePreviewView()->scale(), 1.5f);
  for (int i = 0; i < 8; ++i) wc.smallButtonSelected(nullptr);  // stops at 0
  EXPECT_EQ(wc.slider()->integerValue(), 0);
  EXPECT_FLOAT_EQ(wc.imagePreviewView()->scale(), 1.0f);
}

TEST(ImagePreviewWindow, DragsPanALargePictureUpToItsEdgesOnly) {
  ZKImagePreviewWindowController wc;
  wc.setImageSize({800, 600});  // the viewport is 600 x 540, 60 above the window's bottom
  // Centred in the viewport: (600 - 800) / 2 = -100 and (540 - 600) / 2 = -30.
  EXPECT_EQ(wc.imagePreviewView()->frame(), (Rect{-100, -30, 800, 600}));
  drag(wc, {300, 300}, {320, 310});
  EXPECT_EQ(wc.imagePreviewView()->frame(), (Rect{-80, -20, 800, 600}));
  drag(wc, {300, 300}, {900, 900});  // far right and up: the left and bottom edges meet
  EXPECT_EQ(wc.imagePreviewView()->frame(), (Rect{0, 0, 800, 600}));
  drag(wc, {300, 300}, {-900, -900});
  // The opposite limits are the viewport less the picture: 600 - 800 = -200 and 540 - 600 = -60.
  EXPECT_EQ(wc.imagePreviewView()->frame(), (Rect{-200, -60, 800, 600}));
  // A drag from the controls below the viewport moves nothing.
  drag(wc, {300, 30}, {400, 200});
  EXPECT_EQ(wc.imagePreviewView()->frame(), (Rect{-200, -60, 800, 600}));
}

TEST(ImagePreviewWindow, ASmallPictureStaysCentred) {
  ZKImagePreviewWindowController wc;
  wc.setImageSize({300, 200});
  // The centring sum again: (600 - 300) / 2 = 150 and (540 - 200) / 2 = 170.
  const Rect centred{150, 170, 300, 200};
  EXPECT_EQ(wc.imagePreviewView()->frame(), centred);
  drag(wc, {300, 300}, {500, 100});
  EXPECT_EQ(wc.imagePreviewView()->frame(), centred);
}
