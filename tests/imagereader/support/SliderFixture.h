#pragma once

// The fixture both readers' page slider tests share: a 660 x 20 slider of
// type T alone in a borderless window, pressed through the window's events,
// with text measured independently of the installed fonts.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imagereader/support/ReaderTestWaits.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace readertest {

template <class T>
class SliderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const platform::Rect frame{0, 0, 660, 20};
    window = std::make_unique<platform::Window>(frame, platform::WindowStyleMask::Borderless);
    auto owned = std::make_unique<T>(frame);
    slider = owned.get();
    window->contentView()->addSubview(owned.release());
  }
  void send(platform::EventType type, platform::Point p) {
    window->sendEvent(platform::Event::mouseEvent(type, p, 0, 1, window.get()));
  }
  void press(platform::Point down, platform::Point up, const std::vector<platform::Point>& drags = {}) {
    send(platform::EventType::LeftMouseDown, down);
    for (platform::Point p : drags) send(platform::EventType::LeftMouseDragged, p);
    send(platform::EventType::LeftMouseUp, up);
  }

  FixedMeasurer measurer;
  platform::ScopedTextMeasurer measuring{measurer};
  std::unique_ptr<platform::Window> window;
  T* slider = nullptr;
};

}  // namespace readertest
