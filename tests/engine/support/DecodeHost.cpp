/*
 * Turns the bytes of a fetched job into real pixels in the engine's image buffer. Constructing a
 * DecodingHost sets the fetch_decoded hook to decode_host_fetch, and destroying it clears the
 * hook. The fetch calls decode_fitted, which picks the JPEG or PNG decoder from the leading bytes.
 * Both decoders work out the target size with fit and produce RGBA through resample, which the
 * fetch then packs at the buffer's depth.
 */
#include "tests/engine/support/DecodeHost.h"

#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "engine/base/zkbase.h"
#include "engine/zkhost.h"
#include "tests/engine/support/ComposeFakes.h"

namespace zktest {

namespace {

// Decoded images larger than this are refused before any pixels are made.
constexpr int64_t kMaxPixels = int64_t{1} << 26;

// The manager must stay the first member: libjpeg hands back a pointer to it, and jpeg_fail casts
// that pointer to the whole JpegError to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, and its default handler ends the process. The jump
// brings control back to setjmp in decode_jpeg, which reports a failed decode instead.
void jpeg_fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
void jpeg_quiet(j_common_ptr, int) {}

// The fitted size of a w x h image in the box; false when it comes out empty.
bool fit(int64_t w, int64_t h, int32_t max_width, int32_t max_height, int32_t* fw, int32_t* fh) {
  // The smaller of the two ratios keeps the whole image inside the box: 400x300 in 200x200 gives
  // min(0.67, 0.5) = 0.5 and so 200x150. Ratios above 1 enlarge the image. A very thin image can
  // truncate to nothing: 1000x1 in 100x100 gives a height of 0 and is refused.
  if (w <= 0 || h <= 0 || max_width <= 0 || max_height <= 0) return false;
  const float scale = std::min(float(max_height) / float(h), float(max_width) / float(w));
  *fw = int32_t(float(w) * scale);
  *fh = int32_t(float(h) * scale);
  return *fw > 0 && *fh > 0 && *fw <= max_width && *fh <= max_height;
}

// Nearest-pixel resampling of src (sw x sh) to the fitted size.
void resample(const std::vector<uint8_t>& src, int32_t sw, int32_t sh, int32_t fw, int32_t fh,
              DecodedImage* out) {
  out->width = fw;
  out->height = fh;
  if (sw == fw && sh == fh) {
    out->rgba = src;
    return;
  }
  out->rgba.assign(size_t(fw) * size_t(fh) * 4, 0);
  for (int32_t y = 0; y < fh; ++y) {
    // Multiplying before dividing keeps the precision, and 64 bits keep the product from
    // overflowing. Going from 4 rows to 2, row 1 reads source row 2; as y stays below fh, sy stays
    // below sh.
    const int64_t sy = int64_t(y) * sh / fh;
    for (int32_t x = 0; x < fw; ++x) {
      const int64_t sx = int64_t(x) * sw / fw;
      std::memcpy(&out->rgba[(size_t(y) * size_t(fw) + size_t(x)) * 4], &src[size_t(sy * sw + sx) * 4], 4);
    }
  }
}

bool decode_jpeg(const uint8_t* data, size_t size, int32_t max_width, int32_t max_height, DecodedImage* out) {
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpeg_fail;
  error.manager.emit_message = jpeg_quiet;
  std::vector<uint8_t> pixels;
  // Nothing with a destructor is made between the jump and the longjmp.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  int32_t fw = 0, fh = 0;
  if (!fit(info.image_width, info.image_height, max_width, max_height, &fw, &fh)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // The smallest scale M/8 whose output covers the fitted size.
  info.scale_denom = 8;
  // Decoding small saves work: 1600x1200 in a 400x400 box fits as 400x300, m = 1 gives 200x150,
  // which is too small, and m = 2 gives 400x300 and stops. If no scale covers the fitted size, the
  // loop ends with 8/8, the full size.
  for (unsigned m = 1; m <= 8; ++m) {
    info.scale_num = m;
    jpeg_calc_output_dimensions(&info);
    if (int64_t(info.output_width) >= fw && int64_t(info.output_height) >= fh) break;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const int64_t ow = info.output_width, oh = info.output_height;
  // Checked before the pixel buffer is allocated. Three components are required because the row
  // copy below takes three bytes per pixel.
  if (ow <= 0 || oh <= 0 || ow * oh > kMaxPixels || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Filling with 255 makes each pixel opaque, since the row copy writes only red, green and blue.
  pixels.assign(size_t(ow * oh * 4), 255);
  std::vector<uint8_t> row(size_t(ow) * 3);
  while (info.output_scanline < info.output_height) {
    const int64_t y = info.output_scanline;
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    for (int64_t x = 0; x < ow; ++x) std::memcpy(&pixels[size_t(y * ow + x) * 4], &row[size_t(x) * 3], 3);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // The fit is repeated from the size libjpeg produced, and the caps below keep a JPEG from being
  // enlarged: 50x50 in a 100x100 box stays 50x50, whereas a PNG is resampled up to the full fit.
  fit(ow, oh, max_width, max_height, &fw, &fh);
  resample(pixels, int32_t(ow), int32_t(oh), std::min<int32_t>(fw, int32_t(ow)),
           std::min<int32_t>(fh, int32_t(oh)), out);
  return true;
}

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Picks whichever of left, above and upper left is closest to a + b - c, with ties going to a,
// then b. For a = 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and b wins.
// The tie order is part of the PNG format.
int paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// 8-bit grey, grey-alpha, RGB and RGBA, not interlaced.
bool decode_png(const uint8_t* data, size_t size, int32_t max_width, int32_t max_height, DecodedImage* out) {
  if (size < 8 + 25 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
  int64_t at = 8, width = 0, height = 0;
  int channels = 0;
  std::vector<uint8_t> compressed;
  bool ended = false;
  // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte checksum, hence the 12. The
  // length test below keeps body and checksum inside the data; the checksum is not verified.
  while (!ended && at + 12 <= int64_t(size)) {
    const int64_t length = be32(data + at);
    const uint8_t* type = data + at + 4;
    if (length > int64_t(size) - at - 12) return false;
    const uint8_t* body = data + at + 8;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (length != 13) return false;
      width = be32(body);
      height = be32(body + 4);
      const uint8_t depth = body[8], colour = body[9];
      if (depth != 8 || body[10] != 0 || body[11] != 0 || body[12] != 0) return false;
      // Palette images (colour type 3) come out as 0 channels and are refused.
      channels = colour == 0 ? 1 : colour == 4 ? 2 : colour == 2 ? 3 : colour == 6 ? 4 : 0;
      if (!channels) return false;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // The zlib stream may be split over several IDAT chunks, so the bodies are joined before
      // inflating.
      compressed.insert(compressed.end(), body, body + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
    }
    at += 12 + length;
  }
  if (!channels || width <= 0 || height <= 0 || width * height > kMaxPixels) return false;
  int32_t fw = 0, fh = 0;
  if (!fit(width, height, max_width, max_height, &fw, &fh)) return false;
  const int64_t stride = width * channels;
  // Each row is preceded by one filter byte: 10 RGB pixels take 31 bytes. The inflated size must
  // match exactly, so short data is refused.
  std::vector<uint8_t> raw(size_t((stride + 1) * height));
  uLongf raw_size = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &raw_size, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
      raw_size != raw.size())
    return false;
  std::vector<uint8_t> rows(size_t(stride * height));
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t filter = raw[size_t(y * (stride + 1))];
    const uint8_t* in = &raw[size_t(y * (stride + 1) + 1)];
    uint8_t* row = &rows[size_t(y * stride)];
    const uint8_t* up = y ? row - stride : nullptr;
    for (int64_t x = 0; x < stride; ++x) {
      // These are the same channel's bytes to the left, above and upper left, already unfiltered,
      // with 0 standing in beyond the image edge. Rows and bytes must therefore be rebuilt in
      // order.
      const int a = x >= channels ? row[x - channels] : 0, b = up ? up[x] : 0,
                c = up && x >= channels ? up[x - channels] : 0;
      int v = in[x];
      switch (filter) {
        case 0:
          break;
        case 1:
          v += a;
          break;
        case 2:
          v += b;
          break;
        case 3:
          v += (a + b) / 2;
          break;
        case 4:
          v += paeth(a, b, c);
          break;
        default:
          return false;
      }
      // The sum wraps modulo 256, as PNG filters require: 250 + 10 is stored as 4.
      row[x] = uint8_t(v);
    }
  }
  std::vector<uint8_t> pixels(size_t(width * height * 4), 255);
  for (int64_t i = 0; i < width * height; ++i) {
    const uint8_t* s = &rows[size_t(i * channels)];
    uint8_t* d = &pixels[size_t(i * 4)];
    if (channels <= 2)
      d[0] = d[1] = d[2] = s[0];
    else
      std::memcpy(d, s, 3);
    if (channels == 2) d[3] = s[1];
    if (channels == 4) d[3] = s[3];
  }
  resample(pixels, int32_t(width), int32_t(height), fw, fh, out);
  return true;
}

}  // namespace

bool decode_fitted(const uint8_t* data, size_t size, int32_t max_width, int32_t max_height,
                   DecodedImage* out) {
  if (!data || !out || size < 4) return false;
  if (data[0] == 0xFF && data[1] == 0xD8) return decode_jpeg(data, size, max_width, max_height, out);
  return decode_png(data, size, max_width, max_height, out);
}

int32_t decode_host_fetch(const HostJob& job, BlendBuffer* image) {
  DecodedImage decoded;
  // The pixel buffer must have room for max_width x max_height at its depth, as the decoded size
  // can reach that.
  if (!image->pixels || !decode_fitted(reinterpret_cast<const uint8_t*>(job.bytes.data()), job.bytes.size(),
                                       job.max_width, job.max_height, &decoded))
    return -255;
  const size_t count = size_t(decoded.width) * size_t(decoded.height);
  const uint8_t* p = decoded.rgba.data();
  if (image->depth == 16) {
    for (size_t i = 0; i < count; ++i, p += 4) {
      // Only fully transparent pixels turn white; partly transparent ones keep their colour
      // unblended. Pure red is 0xF800 and is stored as 00 F8.
      const uint16_t v = p[3] == 0 ? 0xFFFF : rgb565(p[0], p[1], p[2]);
      image->pixels[2 * i] = uint8_t(v);
      image->pixels[2 * i + 1] = uint8_t(v >> 8);
    }
  } else if (image->depth == 24 || image->depth == 32) {
    const size_t bytes = image->depth / 8;
    for (size_t i = 0; i < count; ++i, p += 4) std::memcpy(&image->pixels[i * bytes], p, bytes);
  } else {
    return -255;
  }
  image->width = decoded.width;
  image->height = decoded.height;
  return 0;
}

DecodingHost::DecodingHost() {
  // The hook is a single pointer, so with two hosts alive the first one destroyed would switch
  // decoding off for both.
  fetch_decoded = decode_host_fetch;
}
DecodingHost::~DecodingHost() {
  fetch_decoded = nullptr;
}

}  // namespace zktest
