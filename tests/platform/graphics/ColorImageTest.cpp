#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

using namespace platform;

TEST(Color, WordsAndComponents) {
  Color c = Color::fromRGBA32(0x1975F5FF);
  EXPECT_NEAR(c.red, 25 / 255.0, 1e-12);
  EXPECT_NEAR(c.green, 117 / 255.0, 1e-12);
  EXPECT_NEAR(c.blue, 245 / 255.0, 1e-12);
  EXPECT_EQ(c.alpha, 1);
  EXPECT_EQ(c.rgba32(), 0x1975F5FFu);
  EXPECT_EQ(c.argb32(), 0xFF1975F5u);
  EXPECT_EQ(Color::fromARGB32(0x80FF0000), Color::rgb(1, 0, 0, 128 / 255.0));
  EXPECT_EQ(Color::calibratedWhite(0.3, 0.5), Color::rgb(0.3, 0.3, 0.3, 0.5));
  // 5-6-5 keeps the bits at the top of each byte.
  Color w = Color::fromRGB565(0xFFFF);
  EXPECT_EQ(Color::rgb(w.red, w.green, w.blue).rgba32(), 0xF8FCF8FFu);
  EXPECT_EQ(Color::fromRGB565(0x9E7F).rgba32(), 0x98CCF8FFu);
  EXPECT_EQ(Color::white().blended(0.5, Color::black()), Color::rgb(0.5, 0.5, 0.5));
  EXPECT_EQ(Color::white().blended(7, Color::black()), Color::black());  // clamped
  EXPECT_EQ(Color::rgb(2, -1, 0.5, 1).rgba32(), 0xFF0080FFu);            // out-of-range components clamp
  EXPECT_EQ(Color::lightGray(), Color::white(2.0 / 3.0));
}

namespace {

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray out;
  QBuffer b(&out);
  b.open(QIODevice::WriteOnly);
  QImageWriter w(&b, format);
  EXPECT_TRUE(w.write(image)) << format;
  return out;
}

QImage sample() {
  QImage q(3, 2, QImage::Format_RGBA8888);
  q.fill(QColor(0, 0, 255));
  q.setPixelColor(0, 0, QColor(255, 0, 0));
  q.setPixelColor(2, 1, QColor(0, 255, 0, 128));
  return q;
}

}  // namespace

TEST(Image, DecodesFirstImageOfEachFormat) {
  for (const char* format : {"png", "bmp", "jpeg"}) {
    Image img = Image::fromData(encoded(sample(), format));
    ASSERT_FALSE(img.isNull()) << format;
    EXPECT_EQ(img.size(), Size(3, 2)) << format;
  }
  // Qt writes no GIF: a 1 x 1 one by hand.
  static const char gif[] =
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00"
      "\x02\x02D\x01\x00;";
  Image g = Image::fromData(QByteArray(gif, sizeof gif - 1));
  ASSERT_EQ(g.size(), Size(1, 1));
  EXPECT_EQ(g.qimage().pixelColor(0, 0).alpha(), 255);
  EXPECT_TRUE(Image::fromData({}).isNull());
  EXPECT_TRUE(Image::fromData("not an image at all").isNull());
  QByteArray png = encoded(sample(), "png");
  EXPECT_TRUE(Image::fromData(png.left(png.size() / 2)).isNull() ||
              Image::fromData(png.left(png.size() / 2)).size() == Size(3, 2));
}

TEST(Image, PngRoundTripKeepsPixelsAndAlpha) {
  BitmapContext c(3, 2);
  c.setFillColor(Color::rgb(0, 1, 0, 0.5));
  c.fillRect({0, 0, 3, 2});
  c.setFillColor(Color::redColor());
  c.fillRect({0, 1, 1, 1});
  QByteArray png = c.makeImage().pngData();
  ASSERT_FALSE(png.isEmpty());
  Image back = Image::fromData(png);
  ASSERT_EQ(back.size(), Size(3, 2));
  EXPECT_EQ(back.qimage().pixelColor(0, 0), QColor(255, 0, 0));
  QColor half = back.qimage().pixelColor(2, 1);
  EXPECT_EQ(half.green(), 255);
  EXPECT_NEAR(half.alpha(), 128, 1);
  // And back into a context, upright.
  BitmapContext d(3, 2);
  d.drawImage({0, 0, 3, 2}, back);
  EXPECT_EQ(d.pixelRGBA(0, 0), 0xFF0000FFu);
  EXPECT_FALSE(back.jpegData(0.5).isEmpty());
}

TEST(Image, RefusesOversizedDimensionsBeforeDecoding) {
  // A valid PNG header announcing 100000 x 100000 pixels, without pixel data.
  QImage big(1, 1, QImage::Format_RGB32);
  big.fill(Qt::white);
  QByteArray png = encoded(big, "png");
  // IHDR width/height are at offsets 16 and 20; the CRC no longer matches,
  // which the reader may refuse first: either way no image.
  for (int off : {16, 20}) {
    png[off] = 0;
    png[off + 1] = 1;
    png[off + 2] = char(0x86);
    png[off + 3] = char(0xA0);
  }
  EXPECT_TRUE(Image::fromData(png).isNull());
  EXPECT_TRUE(Image().scaled({1e9, 1e9}).isNull());
  EXPECT_TRUE(Image(sample()).scaled({100000, 2}).isNull());
}

TEST(Image, ScaleCropAndRawPixels) {
  Image img(sample());
  EXPECT_EQ(img.scaled({6, 4}).size(), Size(6, 4));
  Image crop = img.cropped({0, 0, 1, 1});  // top-left pixel
  ASSERT_EQ(crop.size(), Size(1, 1));
  EXPECT_EQ(crop.qimage().pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(img.cropped({2, 1, 10, 10}).size(), Size(1, 1));  // clipped to the image
  EXPECT_TRUE(img.cropped({5, 5, 1, 1}).isNull());

  const uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 0, 0, /* row padding */ 9, 9, 0, 0, 255, 255, 0, 0, 0, 0};
  Image raw = Image::fromRGBA(rgba, sizeof rgba, 2, 2, 10);
  ASSERT_EQ(raw.size(), Size(2, 2));
  EXPECT_EQ(raw.qimage().pixelColor(0, 1), QColor(0, 0, 255));
  EXPECT_TRUE(Image::fromRGBA(rgba, sizeof rgba - 1, 2, 2, 10).isNull());  // short buffer
  EXPECT_TRUE(Image::fromRGBA(rgba, sizeof rgba, 2, 2, 7).isNull());       // rows overlap

  const uint16_t px[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  Image r565 = Image::fromRGB565(px, 4, 2, 2, 2);
  ASSERT_EQ(r565.size(), Size(2, 2));
  EXPECT_EQ(r565.qimage().pixelColor(0, 0), QColor(248, 0, 0));
  EXPECT_EQ(r565.qimage().pixelColor(1, 0), QColor(0, 252, 0));
  EXPECT_EQ(r565.qimage().pixelColor(1, 1), QColor(248, 252, 248));
  EXPECT_TRUE(Image::fromRGB565(px, 3, 2, 2, 2).isNull());
}

namespace {

void put16(QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
void put32(QByteArray& b, int64_t v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

// A BMP file with a 40-byte header; `rows` are stored as given (first row
// first in the file), each padded to 4 bytes. A negative height stores the
// top row first.
QByteArray bmp(int width, int height, int bitsPerPixel, const QList<QRgb>& palette,
               const std::vector<QByteArray>& rows) {
  QByteArray pixels;
  for (QByteArray r : rows) {
    while (r.size() % 4) r.append('\0');
    pixels += r;
  }
  const int offset = 14 + 40 + 4 * int(palette.size());
  QByteArray b("BM");
  put32(b, offset + pixels.size());
  put32(b, 0);
  put32(b, offset);
  put32(b, 40);
  put32(b, width);
  put32(b, height);
  put16(b, 1);
  put16(b, bitsPerPixel);
  put32(b, 0);  // no compression
  put32(b, pixels.size());
  put32(b, 2835);
  put32(b, 2835);
  put32(b, palette.size());
  put32(b, 0);
  for (QRgb c : palette) b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
  return b + pixels;
}

}  // namespace

// Rows are stored from the bottom unless the height is negative.
TEST(Image, BmpPalettesAndRowOrder) {
  const QList<QRgb> palette{qRgb(255, 0, 0), qRgb(0, 0, 255)};
  const QByteArray redRow("\x00\x00", 2), blueRow("\x01\x01", 2);
  struct Case {
    const char* name;
    QByteArray data;
  };
  const Case cases[] = {
      {"8-bit bottom-up", bmp(2, 2, 8, palette, {redRow, blueRow})},
      {"8-bit top-down", bmp(2, -2, 8, palette, {blueRow, redRow})},
      {"24-bit bottom-up", bmp(2, 2, 24, {}, {QByteArray("\x00\x00\xff\x00\x00\xff", 6), QByteArray("\xff\x00\x00\xff\x00\x00", 6)})},
  };
  for (const Case& c : cases) {
    Image img = Image::fromData(c.data);
    ASSERT_EQ(img.size(), Size(2, 2)) << c.name;
    // Top row blue, bottom row red.
    EXPECT_EQ(img.qimage().pixelColor(0, 0), QColor(0, 0, 255)) << c.name;
    EXPECT_EQ(img.qimage().pixelColor(1, 1), QColor(255, 0, 0)) << c.name;
    // Drawn into a y-up context, the top row is at the larger y.
    BitmapContext ctx(2, 2);
    ctx.drawImage({0, 0, 2, 2}, img);
    EXPECT_EQ(ctx.pixelRGBA(0, 0), 0x0000FFFFu) << c.name;
  }
  // A palette index beyond the palette, and pixel data cut short: no crash,
  // and no image or some image of the announced size.
  for (const QByteArray& bad : {bmp(2, 2, 8, palette, {QByteArray("\x07\x07", 2), blueRow}),
                                bmp(2, 2, 8, palette, {redRow}).left(14 + 40 + 8 + 2)}) {
    Image img = Image::fromData(bad);
    EXPECT_TRUE(img.isNull() || img.size() == Size(2, 2));
  }
}

// Of several frames only the first is decoded.
TEST(Image, FirstFrameOfAnimatedData) {
  // 1 x 1 GIF, palette red and blue; frame one index 0, frame two index 1.
  static const char gif[] =
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff"
      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00"
      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4c\x01\x00;";
  const QByteArray data(gif, sizeof gif - 1);
  QBuffer probe;
  probe.setData(data);
  QImageReader reader(&probe);
  ASSERT_GE(reader.imageCount(), 2);  // the fixture really has two frames
  Image img = Image::fromData(data);
  ASSERT_EQ(img.size(), Size(1, 1));
  EXPECT_EQ(img.qimage().pixelColor(0, 0), QColor(255, 0, 0));
}

// Pixels changed through data() show in the next snapshot and its PNG (the
// colour key of custom bookmark pictures works this way).
TEST(Image, ColourKeyThroughContextMemory) {
  QImage q(3, 2, QImage::Format_RGB32);
  q.fill(QColor(10, 20, 30));
  q.setPixelColor(2, 1, QColor(200, 100, 50));
  BitmapContext c(3, 2);
  c.drawImage({0, 0, 3, 2}, Image(q));
  uint8_t* px = c.data();
  ASSERT_NE(px, nullptr);
  uint8_t key[4];
  std::memcpy(key, px, 4);  // the top-left pixel
  for (int64_t i = 0; i < 3 * 2; ++i)
    if (std::memcmp(px + 4 * i, key, 4) == 0) std::memset(px + 4 * i, 0, 4);
  Image keyed = Image::fromData(c.makeImage().pngData());
  ASSERT_EQ(keyed.size(), Size(3, 2));
  EXPECT_EQ(keyed.qimage().pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(keyed.qimage().pixelColor(1, 1).alpha(), 0);
  EXPECT_EQ(keyed.qimage().pixelColor(2, 1), QColor(200, 100, 50));
}
