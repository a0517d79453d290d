#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/Image.h"
#include "tests/renderer/support/HostSupport.h"

using hosttest::Page;

namespace {

// Encoded test images: a PNG whose left half is opaque red and right half
// fully transparent, and an opaque blue JPEG.
QByteArray pngHalfTransparent(int width, int height) {
  QImage image(width, height, QImage::Format_RGBA8888);
  image.fill(Qt::transparent);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width / 2; ++x) image.setPixelColor(x, y, QColor(255, 0, 0, 255));
  return platform::Image(image).pngData();
}

QByteArray jpegBlue(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0, 0, 255));
  return platform::Image(image).jpegData(1.0);
}

// A JPEG whose frame header claims width x height: its size is refused
// before any pixels are made.
QByteArray jpegClaiming(int width, int height) {
  QByteArray data = jpegBlue(8, 8);
  for (qsizetype i = 0; i + 8 < data.size(); ++i)
    if (uchar(data[i]) == 0xFF && (uchar(data[i + 1]) == 0xC0 || uchar(data[i + 1]) == 0xC2)) {
      data[i + 5] = char(height >> 8), data[i + 6] = char(height);
      data[i + 7] = char(width >> 8), data[i + 8] = char(width);
      break;
    }
  return data;
}

// The engine's side of one job: its destination buffer with room for the
// box at 4 bytes a pixel, its info, and its resource's address.
struct Job {
  Job(const QByteArray& encoded, int16_t boxWidth, int16_t boxHeight, uint8_t depth,
      uint8_t transparentWhite = 0)
      : bytes(encoded), pixels(size_t(boxWidth) * size_t(boxHeight) * 4, 0xAB) {
    destination.width = boxWidth;
    destination.height = boxHeight;
    destination.depth = depth;
    destination.half = transparentWhite;
    destination.key = -1;
    destination.pixels = pixels.data();
    box[0] = boxWidth, box[1] = boxHeight;
  }
  ~Job() {
    if (info) xsw_image_decode_job_free(decoder, info);
  }
  int32_t submit(Page& page, uint32_t session = 7) {
    decoder = page.target;
    auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (xsw_image_decode_info_new(0, data, uint32_t(bytes.size()), &info) != 0) return -1;
    return xsw_image_decode_submit(0, data, uint32_t(bytes.size()), box[0], box[1], &destination, this,
                                   session, info, decoder);
  }
  // As the engine does when told of a finished job.
  int32_t fetch() { return xsw_image_decode_fetch(decoder, &destination, info); }
  uint32_t pixel32(int x, int y) const {
    const uint8_t* p = &pixels[4 * (size_t(y) * destination.width + x)];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }
  uint16_t pixel16(int x, int y) const {
    size_t i = size_t(y) * destination.width + x;
    return uint16_t(pixels[2 * i] | pixels[2 * i + 1] << 8);
  }

  QByteArray bytes;
  std::vector<uint8_t> pixels;
  BlendBuffer destination{};
  XswDecodeInfo* info = nullptr;
  void* decoder = nullptr;
  int16_t box[2];
};

class Decode : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::completions.clear();
    // The engine fetches the pixels of a job reported as decoded.
    hosttest::onCompletion = [](const hosttest::Completion& c) {
      if (c.result == 0) static_cast<Job*>(c.resource)->fetch();
    };
  }
  void TearDown() override { hosttest::onCompletion = nullptr; }
  Page page{4, 4};
};

}  // namespace

TEST_F(Decode, FitsIntoTheBoxKeepingTheAspectRatio) {
  struct Case {
    int width, height;
    int16_t boxWidth, boxHeight;
    int32_t fittedWidth, fittedHeight;
  };
  for (const Case& c :
       {Case{200, 100, 100, 100, 100, 50}, Case{50, 50, 100, 80, 80, 80}, Case{30, 90, 60, 60, 20, 60}}) {
    Job job(jpegBlue(c.width, c.height), c.boxWidth, c.boxHeight, 16);
    ASSERT_EQ(job.submit(page), 0);
    page.host.runJobs();
    ASSERT_EQ(hosttest::completions.size(), 1u);
    EXPECT_EQ(hosttest::completions[0].result, 0);
    EXPECT_EQ(hosttest::completions[0].session, 7u);
    EXPECT_EQ(job.destination.width, c.fittedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(job.destination.height, c.fittedHeight) << c.width << "x" << c.height;
    hosttest::completions.clear();
  }
  EXPECT_EQ(page.base()->decodeDataCount(), 0u);
}

// Both formats at each depth: the first pixel (red for the PNG, blue for
// the JPEG) and the last (transparent for the PNG), with nothing written
// past W x H pixels of the depth.
TEST_F(Decode, DepthsAndTransparencyRules) {
  struct Case {
    bool png;
    uint8_t depth, white;
    std::vector<uint8_t> first, last;  // bytes of the first and last pixel
  };
  const std::vector<Case> cases = {
      {true, 32, 0, {0xFF, 0, 0, 0xFF}, {0, 0, 0, 0}},
      {true, 32, 1, {0xFF, 0, 0, 0xFF}, {0xFF, 0xFF, 0xFF, 0}},
      {true, 24, 0, {0xFF, 0, 0}, {0, 0, 0}},
      {true, 16, 0, {0x00, 0xF8}, {0xFF, 0xFF}},
      {false, 32, 1, {0, 0, 0xFF, 0xFF}, {0, 0, 0xFF, 0xFF}},
      {false, 24, 0, {0, 0, 0xFF}, {0, 0, 0xFF}},
      {false, 16, 0, {0x1F, 0x00}, {0x1F, 0x00}},
  };
  for (const Case& c : cases) {
    // Twice the box, so that the fit halves it.
    Job job(c.png ? pngHalfTransparent(8, 4) : jpegBlue(8, 4), 4, 2, c.depth, c.white);
    ASSERT_EQ(job.submit(page), 0);
    page.host.runJobs();
    ASSERT_EQ(hosttest::completions.size(), 1u);
    ASSERT_EQ(hosttest::completions[0].result, 0);
    EXPECT_EQ(job.destination.width, 4);
    EXPECT_EQ(job.destination.height, 2);
    const size_t bytes = c.first.size();
    const std::vector<uint8_t> first(job.pixels.begin(), job.pixels.begin() + bytes);
    const std::vector<uint8_t> last(job.pixels.begin() + 7 * bytes, job.pixels.begin() + 8 * bytes);
    // JPEG colours within its loss.
    auto near = [&](const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
      for (size_t i = 0; i < bytes; ++i)
        if (std::abs(int(got[i]) - int(want[i])) > (c.png || c.depth == 16 ? 0 : 8)) return false;
      return true;
    };
    EXPECT_TRUE(near(first, c.first)) << (c.png ? "png " : "jpeg ") << int(c.depth);
    EXPECT_TRUE(near(last, c.last)) << (c.png ? "png " : "jpeg ") << int(c.depth);
    if (c.depth < 32) {
      EXPECT_EQ(job.pixels[8 * bytes], 0xAB) << int(c.depth);
    }
    hosttest::completions.clear();
  }
}

TEST_F(Decode, CorruptOrOversizedDataFailsWithSizeUnchanged) {
  QByteArray corrupt = jpegBlue(16, 16).left(40);
  corrupt[20] = 0;
  // 8200 x 8000 is past the 64 megapixels a picture may declare.
  for (const QByteArray& bytes :
       {QByteArray("not an image at all"), corrupt, jpegClaiming(9000, 9000), jpegClaiming(8200, 8000)}) {
    Job job(bytes, 10, 12, 16);
    ASSERT_EQ(job.submit(page), 0);
    page.host.runJobs();
    ASSERT_EQ(hosttest::completions.size(), 1u);
    EXPECT_EQ(hosttest::completions[0].result, -255);
    EXPECT_EQ(job.destination.width, 10);
    EXPECT_EQ(job.destination.height, 12);
    EXPECT_EQ(job.fetch(), -255);
    EXPECT_EQ(job.pixels[0], 0xAB);
    hosttest::completions.clear();
  }
}

// A box of 0, or an image that fits to nothing, fails rather than divide
// or allocate nothing.
TEST_F(Decode, EmptyBoxOrFitFails) {
  Job empty(jpegBlue(8, 8), 0, 8, 16);
  Job sliver(jpegBlue(400, 1), 10, 10, 16);
  ASSERT_EQ(empty.submit(page), 0);
  ASSERT_EQ(sliver.submit(page), 0);
  page.host.runJobs();
  ASSERT_EQ(hosttest::completions.size(), 2u);
  EXPECT_EQ(hosttest::completions[0].result, -255);
  EXPECT_EQ(hosttest::completions[1].result, -255);
  EXPECT_EQ(sliver.destination.width, 10);
}

// Jobs are reported after the command that submitted them, in order; one
// submitted from inside a completion is run in the same loop.
TEST_F(Decode, ReportedInSubmissionOrderIncludingNestedSubmissions) {
  Job first(jpegBlue(4, 4), 4, 4, 16), second(pngHalfTransparent(4, 4), 4, 4, 16);
  Job nested(jpegBlue(2, 2), 2, 2, 16);
  ASSERT_EQ(first.submit(page, 1), 0);
  ASSERT_EQ(second.submit(page, 2), 0);
  EXPECT_TRUE(hosttest::completions.empty());
  hosttest::onCompletion = [&](const hosttest::Completion& c) {
    static_cast<Job*>(c.resource)->fetch();
    if (c.session == 1) nested.submit(page, 3);
  };
  page.host.runJobs();
  ASSERT_EQ(hosttest::completions.size(), 3u);
  EXPECT_EQ(hosttest::completions[0].resource, &first);
  EXPECT_EQ(hosttest::completions[1].resource, &second);
  EXPECT_EQ(hosttest::completions[2].resource, &nested);
  EXPECT_EQ(nested.pixel16(0, 0), 0x001F);
  EXPECT_TRUE(page.host.pendingJobs().empty());
  EXPECT_TRUE(page.host.finishedJobs().empty());
}

TEST_F(Decode, CancelledJobsAreNeverDecodedOrReported) {
  Job cancelled(jpegBlue(4, 4), 4, 4, 16), kept(jpegBlue(4, 4), 4, 4, 16);
  ASSERT_EQ(cancelled.submit(page), 0);
  ASSERT_EQ(kept.submit(page), 0);
  EXPECT_EQ(xsw_image_decode_cancel(page.target, cancelled.info), 0);
  EXPECT_EQ(page.host.pendingJobs().size(), 1u);
  page.host.runJobs();
  ASSERT_EQ(hosttest::completions.size(), 1u);
  EXPECT_EQ(hosttest::completions[0].resource, &kept);
  EXPECT_EQ(cancelled.pixels[0], 0xAB);
  EXPECT_EQ(xsw_image_decode_cancel(page.target, nullptr), -255);
  EXPECT_EQ(page.base()->decodeDataCount(), 0u);
}

// The engine may cancel a job while it is being reported; it is not run or
// reported again.
TEST_F(Decode, CancelDuringItsOwnReport) {
  Job job(jpegBlue(4, 4), 4, 4, 16);
  ASSERT_EQ(job.submit(page), 0);
  hosttest::onCompletion = [&](const hosttest::Completion&) {
    xsw_image_decode_cancel(page.target, job.info);
  };
  page.host.runJobs();
  EXPECT_EQ(hosttest::completions.size(), 1u);
  EXPECT_TRUE(page.host.finishedJobs().empty());
  EXPECT_EQ(page.base()->decodeDataCount(), 0u);
}

// A job whose info the engine freed before it ran is dropped without
// touching its destination.
TEST_F(Decode, FreedInfoBeforeTheRunIsNeitherDecodedNorReported) {
  Job job(jpegBlue(4, 4), 4, 4, 16);
  ASSERT_EQ(job.submit(page), 0);
  EXPECT_EQ(xsw_image_decode_job_free(page.target, job.info), 0);
  job.info = nullptr;
  page.host.runJobs();
  EXPECT_TRUE(hosttest::completions.empty());
  EXPECT_EQ(job.pixels[0], 0xAB);
  EXPECT_EQ(page.base()->decodeDataCount(), 0u);
}

TEST_F(Decode, MissingRecordsFail) {
  XswDecodeInfo* info = nullptr;
  const uint8_t byte = 0;
  EXPECT_EQ(xsw_image_decode_info_new(0, nullptr, 1, &info), -255);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(xsw_image_decode_info_new(0, &byte, 1, nullptr), -255);
  ASSERT_EQ(xsw_image_decode_info_new(3, &byte, 1, &info), 0);
  EXPECT_EQ(info->kind, 3);
  EXPECT_EQ(info->size, 1u);
  BlendBuffer destination{};
  EXPECT_EQ(xsw_image_decode_submit(0, &byte, 1, 4, 4, nullptr, nullptr, 1, info, page.target), -255);
  EXPECT_EQ(xsw_image_decode_submit(0, &byte, 1, 4, 4, &destination, nullptr, 1, nullptr, page.target), -255);
  EXPECT_EQ(xsw_image_decode_submit(0, &byte, 1, 4, 4, &destination, nullptr, 1, info, nullptr), -255);
  EXPECT_EQ(xsw_image_decode_fetch(page.target, &destination, info), -255);  // no job
  EXPECT_EQ(xsw_image_decode_job_free(page.target, info), 0);
  EXPECT_TRUE(page.host.pendingJobs().empty());
}

// Closing the content deletes its jobs, and the render host forgets them.
TEST_F(Decode, ReleasingTheHostObjectForgetsItsJobs) {
  Job job(jpegBlue(4, 4), 4, 4, 16);
  {
    Page other(4, 4);
    ASSERT_EQ(job.submit(other), 0);
    EXPECT_EQ(other.host.pendingJobs().size(), 1u);
    xsw_host_context_stop(&other.init);
    EXPECT_TRUE(other.host.pendingJobs().empty());
    other.host.runJobs();
  }
  EXPECT_TRUE(hosttest::completions.empty());
  std::free(job.info);
  job.info = nullptr;
}

// A big JPEG fitted into a small box is decoded at a reduced scale; what
// the page gets matches a full decode reduced smoothly.
TEST_F(Decode, AReducedDecodeLooksLikeTheFullDecodeReduced) {
  QImage photo(1632, 1224, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x)
      photo.setPixel(x, y, qRgb(x * 255 / photo.width(), y * 255 / photo.height(), ((x / 40 + y / 40) % 2) * 200));
  const QByteArray bytes = platform::Image(photo).jpegData(0.9);
  Job job(bytes, 408, 400, 32);
  ASSERT_EQ(job.submit(page), 0);
  page.host.runJobs();
  ASSERT_EQ(hosttest::completions.size(), 1u);
  ASSERT_EQ(hosttest::completions[0].result, 0);
  ASSERT_EQ(job.destination.width, 408);
  ASSERT_EQ(job.destination.height, 306);
  const QImage reference = QImage::fromData(bytes).scaled(408, 306, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  double difference = 0;
  for (int y = 0; y < 306; ++y)
    for (int x = 0; x < 408; ++x) {
      const uint32_t got = job.pixel32(x, y);
      const QRgb want = reference.pixel(x, y);
      difference += std::abs(int(got >> 24) - qRed(want)) + std::abs(int((got >> 16) & 255) - qGreen(want)) +
                    std::abs(int((got >> 8) & 255) - qBlue(want));
    }
  EXPECT_LT(difference / (408.0 * 306 * 3), 4.0);
}
