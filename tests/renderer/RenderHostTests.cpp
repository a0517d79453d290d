/*
 * Checks the state a RenderHost keeps (text mark, job list, page bitmap, the colours given to it)
 * both through its own methods and through the xsw_ functions, which reach the same host by its
 * target or holder. The drawing tests fill through the holder and then read the result back with
 * copyPage as four bytes a pixel, red first and alpha last. Bitmaps are replaced by setPageSize,
 * so a context pointer taken before that call must not be kept. The screen scale is a static
 * setting, outside any one host.
 */
#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Screen.h"
#include "tests/renderer/support/HostSupport.h"

using hosttest::Page;

TEST(RenderHost, StartsWithMarkSetAndNoJobsOrPage) {
  int binding = 0;
  RenderHost host(&binding);
  EXPECT_EQ(host.textMark(), 1u);
  EXPECT_EQ(host.textHold(), 0u);
  EXPECT_TRUE(host.pendingJobs().empty());
  EXPECT_TRUE(host.finishedJobs().empty());
  RenderTarget* target = host.target();
  EXPECT_EQ(xsw_host_owner(target), &host);
  EXPECT_EQ(xsw_host_binding(target), &binding);
  EXPECT_EQ(xsw_host_context(target), nullptr);
  EXPECT_EQ(xsw_host_object(target), nullptr);
  std::vector<uint8_t> pixels;
  // No page size has been set yet, so there is no bitmap to copy and the answer is -1.
  EXPECT_EQ(host.copyPage(pixels, false, 0, 0, 0), -1);
}

// Jobs are matched by address. From {a, b, a}, removing a leaves {b, a}: the later entry keeps its
// place, and removing an address that is not listed changes nothing.
TEST(RenderHost, RemovingAJobTakesOnlyTheFirstEqualEntry) {
  RenderHost host(nullptr);
  UTx_AsyncDecodeImageData a, b;
  host.addJob(&a);
  host.addJob(&b);
  host.addJob(&a);
  xsw_host_remove_job(host.target(), &a);
  EXPECT_EQ(host.pendingJobs(), (std::vector<UTx_AsyncDecodeImageData*>{&b, &a}));
  UTx_AsyncDecodeImageData absent;
  xsw_host_remove_job(host.target(), &absent);
  EXPECT_EQ(host.pendingJobs(), (std::vector<UTx_AsyncDecodeImageData*>{&b, &a}));
  // The jobs are locals declared after the host, so they are destroyed before it; forgetting them
  // first keeps the host from holding dead pointers when its own turn comes.
  host.forgetJob(&a);
  host.forgetJob(&b);
}

TEST(RenderHost, BlankPageCopyIsTheColourOpaque) {
  Page page(2, 3);
  std::vector<uint8_t> pixels;
  ASSERT_EQ(page.host.copyPage(pixels, true, 10, 200, 30), 0);
  // 2 x 3 pixels at four bytes each.
  ASSERT_EQ(pixels.size(), 24u);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    EXPECT_EQ(pixels[i], 10);
    EXPECT_EQ(pixels[i + 1], 200);
    EXPECT_EQ(pixels[i + 2], 30);
    EXPECT_EQ(pixels[i + 3], 255);
  }
}

// The first memory row is the page's top row (engine y = 0), and the page
// copy hands the rows over in that order.
TEST(RenderHost, FirstMemoryRowIsThePageTop) {
  Page page(4, 3);
  // 0xF800 has the five red bits set and nothing else, hence red 255 below. The fill covers the
  // four pixels of row 0, which are bytes 0 to 15 of the copy.
  ASSERT_EQ(xsw_fill_rect(xsw_point(0, 0), xsw_point(4, 1), 0xF800, page.holder()), 0);
  std::vector<uint8_t> pixels;
  ASSERT_EQ(page.host.copyPage(pixels, false, 0, 0, 0), 0);
  ASSERT_EQ(pixels.size(), 48u);
  EXPECT_EQ(pixels[0], 255);
  EXPECT_EQ(pixels[3], 255);
  EXPECT_EQ(pixels[16 + 3], 0);  // the second row is untouched
}

TEST(RenderHost, PageSizeMakesANewClearedBitmap) {
  Page page(4, 4);
  page.fill(0xFFFF);
  page.host.setPageSize(6, 2);
  ASSERT_NE(page.target->context, nullptr);
  EXPECT_EQ(page.target->context->width(), 6);
  EXPECT_EQ(page.host.width(), 6);
  EXPECT_EQ(page.host.height(), 2);
  // Pixel (0, 0) was white on the old bitmap, so a zero here shows that the contents were not
  // carried over.
  EXPECT_EQ(page.pixel(0, 0), 0u);
  // A size the platform refuses leaves no page; drawing then draws nothing.
  page.host.setPageSize(100000, 2);
  EXPECT_EQ(page.target->context, nullptr);
  EXPECT_EQ(page.target->graphicsContext(), nullptr);
  EXPECT_EQ(xsw_fill_rect(xsw_point(0, 0), xsw_point(1, 1), 0, page.holder()), 0);
  std::vector<uint8_t> pixels;
  EXPECT_EQ(page.host.copyPage(pixels, false, 0, 0, 0), -1);
}

TEST(RenderHost, ScreenScaleIsTruncated) {
  // 1.5 is the telling case: rounding would give 2, truncation gives 1.
  for (auto [scale, expected] : {std::pair{2.0, 2}, {1.5, 1}, {1.0, 1}}) {
    platform::Screen::setBackingScaleFactorOverride(scale);
    EXPECT_EQ(RenderHost::screenScale(), expected) << scale;
  }
  // The override outlasts this test unless it is reset, and would then reach later tests in the
  // same process.
  platform::Screen::resetOverrides();
}

TEST(RenderHost, HostObjectLivesFromContentStartToStop) {
  EngineContextInit init{};
  ASSERT_EQ(xsw_host_context_start(&init), 0);
  auto* base = static_cast<MyBase*>(init.host_object);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->drawSkip(), 0);
  EXPECT_EQ(base->decodeDataCount(), 0u);
  EXPECT_EQ(xsw_host_context_stop(&init), 0);
  EXPECT_EQ(init.host_object, nullptr);
  // A null init is accepted by both calls and answers 0.
  EXPECT_EQ(xsw_host_context_start(nullptr), 0);
  EXPECT_EQ(xsw_host_context_stop(nullptr), 0);
}

// The engine draws with 5-6-5 colours: one made of a colour the binding
// gave comes back as that colour, and a fill with it lands on the page
// exactly; any other is scaled to the full range.
TEST(RenderHost, GivenColoursComeBackExactlyFromTheirFiveSixFive) {
  Page page(2, 1);
  RenderTarget* target = page.host.target();
  const uint16_t sepia = hosttest::rgb565(242, 230, 194), ink = hosttest::rgb565(72, 60, 44);
  // In five, six and five bits the colour is 30, 57, 24, which scales to 247, 231, 198: near 242,
  // 230, 194 but not equal, because the low bits are gone.
  EXPECT_EQ(xsw_host_colour(target, sepia), 0xFFF7E7C6u);  // not given yet: scaled
  xsw_host_give_colour(target, 1, 242, 230, 194);
  xsw_host_give_colour(target, 0, 72, 60, 44);
  EXPECT_EQ(xsw_host_colour(target, sepia), 0xFFF2E6C2u);
  EXPECT_EQ(xsw_host_colour(target, ink), 0xFF483C2Cu);
  EXPECT_EQ(xsw_host_colour(target, 0xFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(xsw_host_colour(target, 0x0000), 0xFF000000u);
  xsw_host_give_colour(target, 3, 1, 2, 3);  // no such slot: ignored
  // 1, 2, 3 falls to 0x0000 in 5-6-5. Had slot 3 been stored, this would answer 0xFF010203 instead
  // of black.
  EXPECT_EQ(xsw_host_colour(target, hosttest::rgb565(1, 2, 3)), 0xFF000000u);
  ASSERT_EQ(xsw_fill_rect(xsw_point(0, 0), xsw_point(1, 1), sepia, page.holder()), 0);
  ASSERT_EQ(xsw_fill_rect(xsw_point(1, 0), xsw_point(1, 1), ink, page.holder()), 0);
  std::vector<uint8_t> pixels;
  ASSERT_EQ(page.host.copyPage(pixels, false, 0, 0, 0), 0);
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 8),
            (std::vector<uint8_t>{242, 230, 194, 255, 72, 60, 44, 255}));
}
