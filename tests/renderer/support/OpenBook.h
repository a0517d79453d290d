// A book opened through the entry points against the scripted control
// entry, for the tests of layout, pages and counting.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/zkhost.h"
#include "platform/graphics/Screen.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/binding/XswEntryPoints.h"
#include "renderer/host/RenderHost.h"
#include "tests/renderer/support/ControlStandIn.h"

namespace standin {

class OpenBookTest : public ::testing::Test {
 protected:
  static constexpr int64_t kWidth = 30, kHeight = 40;

  void SetUp() override {
    engine.reset();
    platform::Screen::setBackingScaleFactorOverride(scale());
    prepare();
    handle = xsw_open(U"/books/a.txt", 12, U"/tmp", 0, 0);
    ASSERT_NE(handle, nullptr);
    engine.sent.clear();
  }
  void TearDown() override {
    if (handle) {
      EXPECT_EQ(xsw_close(handle), 0);
    }
    platform::Screen::setBackingScaleFactorOverride(std::nullopt);
    EXPECT_EQ(engine.liveObjects(), 0u);
    EXPECT_EQ(engine.outstandingRecords(), 0u);
    EXPECT_TRUE(bindingLock().try_lock());
    bindingLock().unlock();
    engine.reset();
  }
  // Sets up the toy book before the open.
  virtual void prepare() {}
  virtual double scale() const { return 1.0; }

  XmdfBinding& binding() { return **handle; }
  // Fills the page bitmap with a colour the stand-in never paints and gives
  // its bytes back, so a test sees whether a look-up painted over the page.
  std::vector<uint8_t> markShownPage() {
    void* cell = engine.drawingCell ? engine.drawingCell : engine.hostData;
    const void* holder = &cell;
    EXPECT_EQ(xsw_fill_rect(xsw_point(0, 0), xsw_point(int16_t(kWidth), int16_t(kHeight)), 0xF81F, holder), 0);
    std::vector<uint8_t> shown;
    EXPECT_EQ(binding().host->copyPage(shown, false, 0, 0, 0), 0);
    engine.drawn.clear();
    return shown;
  }
  // A small page and the settings pushed, so later pushes carry only what
  // a test changes.
  void layOut(int64_t mode = 1) {
    ASSERT_EQ(xsw_set_view_size(handle, mode, kHeight, kWidth), 0);
    ASSERT_TRUE(binding().layoutChanged());
    engine.sent.clear();
    engine.pushes.clear();
  }
  bool sent(uint16_t command) const {
    for (const Sent& s : engine.sent)
      if (s.command == command) return true;
    return false;
  }

  XswHandle handle = nullptr;
};

}  // namespace standin
