#include "tools/qxwriter/QxPageImages.h"
#include "tools/qxwriter/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <zlib.h>

namespace qxwriter {

namespace {

using le::AppendU16;
using le::AppendU32;
using le::PutU16;
using le::PutU32;
uint32_t RowBytes(uint32_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

Bytes BitmapHeaders(uint32_t width, int32_t height, uint32_t bits, uint32_t pixelOffset, uint32_t pixelBytes,
                    uint32_t coloursUsed, const char magic[2]) {
  Bytes b(54, 0);
  b[0] = uint8_t(magic[0]);
  b[1] = uint8_t(magic[1]);
  PutU32(b, 2, pixelOffset + pixelBytes);
  PutU32(b, 10, pixelOffset);
  PutU32(b, 14, 40);
  PutU32(b, 18, width);
  PutU32(b, 22, uint32_t(height));
  PutU16(b, 26, 1);
  PutU16(b, 28, bits);
  PutU32(b, 34, pixelBytes);
  PutU32(b, 38, 2835);
  PutU32(b, 42, 2835);
  PutU32(b, 46, coloursUsed);
  return b;
}

struct BitWriter {
  Bytes& out;
  uint8_t current = 0;
  int used = 0;
  void put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      current = uint8_t((current << 1) | ((value >> i) & 1));
      if (++used == 8) {
        out.push_back(current);
        current = 0;
        used = 0;
      }
    }
  }
  void flush() {
    if (used) out.push_back(uint8_t(current << (8 - used)));
    used = 0;
  }
};

}  // namespace

RgbImage TestPattern(uint32_t width, uint32_t height, int components, uint32_t seed) {
  RgbImage image{width, height, components, Bytes(size_t(width) * height * components)};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) {
        // A triangle wave: smooth everywhere, no wrap from 255 to 0.
        uint32_t t = (x * (2 + c) * 255 / (width ? width : 1) + y * (3 + c) * 255 / (height ? height : 1) +
                      seed * 37 + c * 60) % 510;
        image.pixels[(size_t(y) * width + x) * components + c] = uint8_t(t < 256 ? t : 509 - t);
      }
  return image;
}

Bytes EncodeJpeg(const RgbImage& image, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = image.width;
  cinfo.image_height = image.height;
  cinfo.input_components = image.components;
  cinfo.in_color_space = image.components == 1 ? JCS_GRAYSCALE : image.components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = size_t(image.width) * image.components;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() + stride * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

namespace {
struct JpegFailure {
  jpeg_error_mgr manager;
  jmp_buf jump;
};
void FailJpeg(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }
}  // namespace

bool DecodeJpeg(const Bytes& jpeg, RgbImage& out) {
  if (jpeg.size() < 4 || jpeg.size() > (1ull << 31)) return false;
  jpeg_decompress_struct cinfo;
  JpegFailure failure;
  cinfo.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = FailJpeg;
  Bytes pixels;  // outside the jump's reach: nothing to unwind
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const uint64_t stride = uint64_t(cinfo.output_width) * uint64_t(cinfo.output_components);
  if (uint64_t(cinfo.output_height) * stride > (1ull << 30)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  pixels.resize(size_t(stride * cinfo.output_height));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  out.width = cinfo.output_width;
  out.height = cinfo.output_height;
  out.components = cinfo.output_components;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  out.pixels = std::move(pixels);
  return true;
}

RgbImage ScaleImage(const RgbImage& image, uint32_t width, uint32_t height) {
  RgbImage out{width, height, image.components, Bytes(size_t(width) * height * size_t(image.components))};
  if (!width || !height || !image.width || !image.height) return out;
  const int n = image.components;
  // Each output pixel averages the source area it covers, weighting the
  // partly covered edge pixels by their share.
  const double sx = double(image.width) / width, sy = double(image.height) / height;
  std::vector<double> sum(static_cast<size_t>(n));
  for (uint32_t y = 0; y < height; ++y) {
    const double y0 = y * sy, y1 = std::max(y0 + 1e-9, (y + 1) * sy);
    for (uint32_t x = 0; x < width; ++x) {
      const double x0 = x * sx, x1 = std::max(x0 + 1e-9, (x + 1) * sx);
      std::fill(sum.begin(), sum.end(), 0.0);
      double area = 0;
      for (uint32_t v = uint32_t(y0); v < image.height && v < y1; ++v) {
        const double wy = std::min<double>(v + 1, y1) - std::max<double>(v, y0);
        for (uint32_t u = uint32_t(x0); u < image.width && u < x1; ++u) {
          const double w = wy * (std::min<double>(u + 1, x1) - std::max<double>(u, x0));
          const uint8_t* p = image.pixels.data() + (size_t(v) * image.width + u) * size_t(n);
          for (int c = 0; c < n; ++c) sum[size_t(c)] += w * p[c];
          area += w;
        }
      }
      uint8_t* q = out.pixels.data() + (size_t(y) * width + x) * size_t(n);
      for (int c = 0; c < n; ++c) q[c] = uint8_t(std::clamp(std::lround(sum[size_t(c)] / area), 0L, 255L));
    }
  }
  return out;
}

void FitSize(uint32_t width, uint32_t height, uint32_t boxWidth, uint32_t boxHeight, uint32_t& outWidth,
             uint32_t& outHeight) {
  if (!width || !height) {
    outWidth = boxWidth;
    outHeight = boxHeight;
    return;
  }
  const double scale = std::min(double(boxWidth) / width, double(boxHeight) / height);
  outWidth = std::max<uint32_t>(1, uint32_t(std::lround(width * scale)));
  outHeight = std::max<uint32_t>(1, uint32_t(std::lround(height * scale)));
}

RgbImage CropColumns(const RgbImage& image, uint32_t x, uint32_t width) {
  x = std::min(x, image.width);
  width = std::min(width, image.width - x);
  RgbImage out{width, image.height, image.components, Bytes(size_t(width) * image.height * size_t(image.components))};
  const size_t n = size_t(image.components);
  for (uint32_t y = 0; y < image.height; ++y)
    std::memcpy(out.pixels.data() + size_t(y) * width * n, image.pixels.data() + (size_t(y) * image.width + x) * n,
                size_t(width) * n);
  return out;
}

Bytes MakeJpegPage(const Bytes& jpeg, uint16_t width, uint16_t height, const JpegPageHeader& header) {
  Bytes page(104, 0);
  std::memcpy(page.data(), header.magic.data(), std::min<size_t>(4, header.magic.size()));
  std::memcpy(page.data() + 4, header.version.data(), std::min<size_t>(12, header.version.size()));
  std::memcpy(page.data() + 16, header.nonZero.data(), 4);
  uint16_t w = header.width ? header.width : width;
  uint16_t h = header.height ? header.height : height;
  page[24] = uint8_t(w >> 8);
  page[25] = uint8_t(w);
  page[26] = uint8_t(h >> 8);
  page[27] = uint8_t(h);
  page[28] = header.factor28;
  page[29] = header.factor29;
  page.insert(page.end(), jpeg.begin(), jpeg.end());
  return page;
}

Bytes MakeJpegPage(const RgbImage& image, const JpegPageHeader& header, int quality) {
  return MakeJpegPage(EncodeJpeg(image, quality), uint16_t(image.width), uint16_t(image.height), header);
}

static Bytes PaletteBytes(const IndexedImage& image) {
  Bytes b;
  for (const auto& entry : image.palette) b.insert(b.end(), entry.begin(), entry.end());
  return b;
}

Bytes MakeIndexedBmp(const IndexedImage& image) {
  const uint32_t rows = uint32_t(std::abs(image.height));
  const uint32_t row = RowBytes(image.width, image.bits);
  const uint32_t offset = 54 + 4 * uint32_t(image.palette.size());
  Bytes out = BitmapHeaders(image.width, image.height, image.bits, offset, row * rows, image.coloursUsed, "BM");
  Bytes palette = PaletteBytes(image);
  out.insert(out.end(), palette.begin(), palette.end());
  Bytes pixels(size_t(row) * rows, 0);
  for (uint32_t y = 0; y < rows; ++y)
    for (uint32_t x = 0; x < image.width; ++x) {
      uint8_t v = image.indices[size_t(y) * image.width + x];
      if (image.bits == 8)
        pixels[size_t(y) * row + x] = v;
      else
        pixels[size_t(y) * row + x / 2] |= (x & 1) ? (v & 0x0F) : uint8_t(v << 4);
    }
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

Bytes ExpectedBmp24(const IndexedImage& image) {
  const uint32_t rows = uint32_t(std::abs(image.height));
  const uint32_t row = RowBytes(image.width, 24);
  Bytes out = BitmapHeaders(image.width, image.height, 24, 54, row * rows, 0, "BM");
  out.resize(54 + size_t(row) * rows, 0);
  for (uint32_t y = 0; y < rows; ++y)
    for (uint32_t x = 0; x < image.width; ++x) {
      uint8_t v = image.indices[size_t(y) * image.width + x];
      std::array<uint8_t, 4> entry{};
      if (v < image.palette.size()) entry = image.palette[v];
      for (int c = 0; c < 3; ++c) out[54 + size_t(y) * row + 3 * x + c] = entry[c];
    }
  return out;
}

Bytes EncodeRunLength(const IndexedImage& image, const RunLengthOptions& options) {
  const uint32_t rows = uint32_t(std::abs(image.height));
  const size_t total = size_t(image.width) * rows;
  // Symbol table: the values in use, or all 256.
  std::vector<int> symbolOf(256, -1);
  std::vector<uint8_t> symbols;
  if (options.allSymbols) {
    for (int v = 0; v < 256; ++v) {
      symbolOf[v] = v;
      symbols.push_back(uint8_t(v));
    }
  } else {
    for (size_t i = 0; i < total; ++i) {
      uint8_t v = image.indices[i];
      if (symbolOf[v] < 0) {
        symbolOf[v] = int(symbols.size());
        symbols.push_back(v);
      }
    }
    if (symbols.empty()) symbols.push_back(0);
  }
  const uint32_t m = uint32_t(symbols.size());
  int k = options.k;
  if (!k) {
    k = 1;
    while ((1u << k) < m) ++k;
  }
  const int d = int(std::ceil(3.0f / float(k) + 1.1f));
  const uint32_t base[4] = {uint32_t(d), uint32_t(d + 2), uint32_t(d + 10), uint32_t(d + 26)};
  const int extra[4] = {1, 3, 4, 8};

  const uint32_t offset = 54 + 4 * uint32_t(image.palette.size());
  Bytes out = BitmapHeaders(image.width, image.height, image.bits, offset, 0, image.coloursUsed, "HR");
  Bytes palette = PaletteBytes(image);
  out.insert(out.end(), palette.begin(), palette.end());
  out.push_back(uint8_t(m == 256 ? 0 : m));
  out.push_back(uint8_t(options.writeKAsZero && k == 1 ? 0 : k));
  for (uint8_t s : symbols) {
    out.push_back(0);
    out.push_back(0);
    out.push_back(s);
  }
  BitWriter bits{out};
  size_t p = 0;
  while (p < total) {
    size_t run = 1;
    while (p + run < total && image.indices[p + run] == image.indices[p]) ++run;
    if (!options.literalsOnly && run >= size_t(d)) {
      run = std::min<size_t>(run, base[3] + 255);
      int cls = 0;
      while (run > base[cls] + (1u << extra[cls]) - 1) ++cls;
      uint32_t more = uint32_t(run - base[cls]);
      bool last = p + run == total;
      if (last && options.finalRunExtra)
        more = std::min<uint32_t>(more + uint32_t(options.finalRunExtra), (1u << extra[cls]) - 1);
      bits.put(1, 1);
      bits.put(uint32_t(cls), 2);
      bits.put(uint32_t(symbolOf[image.indices[p]]), k);
      bits.put(more, extra[cls]);
      p += run;
    } else {
      bits.put(0, 1);
      for (int i = 0; i < d - 1 && p < total; ++i, ++p) bits.put(uint32_t(symbolOf[image.indices[p]]), k);
    }
  }
  bits.flush();
  PutU32(out, 2, uint32_t(out.size()));
  return out;
}

Bytes MakeCab(const std::vector<CabFile>& files, CabCompression compression, const std::string& signature) {
  Bytes stream;
  for (const auto& f : files) stream.insert(stream.end(), f.data.begin(), f.data.end());
  std::vector<Bytes> blocks;
  std::vector<uint32_t> uncompressed;
  for (size_t at = 0; at < stream.size(); at += 32768) {
    size_t n = std::min<size_t>(32768, stream.size() - at);
    uncompressed.push_back(uint32_t(n));
    if (compression == CabCompression::None) {
      blocks.emplace_back(stream.begin() + long(at), stream.begin() + long(at + n));
      continue;
    }
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("deflateInit2");
    Bytes block(2 + deflateBound(&z, uLong(n)));
    block[0] = 'C';
    block[1] = 'K';
    z.next_in = const_cast<Bytef*>(stream.data() + at);
    z.avail_in = uInt(n);
    z.next_out = block.data() + 2;
    z.avail_out = uInt(block.size() - 2);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    block.resize(2 + z.total_out);
    deflateEnd(&z);
    blocks.push_back(std::move(block));
  }

  Bytes out(36, 0);
  std::memcpy(out.data(), signature.data(), std::min<size_t>(4, signature.size()));
  out[24] = 3;
  out[25] = 1;
  PutU16(out, 26, 1);
  PutU16(out, 28, uint32_t(files.size()));
  size_t folderAt = out.size();
  out.resize(out.size() + 8, 0);
  PutU16(out, folderAt + 4, uint32_t(blocks.size()));
  PutU16(out, folderAt + 6, compression == CabCompression::None ? 0 : 1);
  PutU32(out, 16, uint32_t(out.size()));
  uint32_t folderOffset = 0;
  for (const auto& f : files) {
    AppendU32(out, uint32_t(f.data.size()));
    AppendU32(out, folderOffset);
    AppendU16(out, 0);       // folder
    AppendU16(out, 0x5821);  // date
    AppendU16(out, 0x6000);  // time
    AppendU16(out, 0x20);    // archive attribute
    out.insert(out.end(), f.name.begin(), f.name.end());
    out.push_back(0);
    folderOffset += uint32_t(f.data.size());
  }
  PutU32(out, folderAt, uint32_t(out.size()));
  for (size_t i = 0; i < blocks.size(); ++i) {
    AppendU32(out, 0);  // no checksum
    AppendU16(out, uint32_t(blocks[i].size()));
    AppendU16(out, uncompressed[i]);
    out.insert(out.end(), blocks[i].begin(), blocks[i].end());
  }
  PutU32(out, 8, uint32_t(out.size()));
  return out;
}

Bytes BottomUp(const Bytes& bitmap) {
  Bytes out = bitmap;
  if (out.size() < 54) return out;
  int32_t height = int32_t(out[22] | (out[23] << 8) | (out[24] << 16) | (uint32_t(out[25]) << 24));
  if (height >= 0) return out;
  uint32_t width = out[18] | (out[19] << 8) | (out[20] << 16) | (uint32_t(out[21]) << 24);
  uint32_t bits = out[28] | (out[29] << 8);
  uint32_t offset = out[10] | (out[11] << 8) | (out[12] << 16) | (uint32_t(out[13]) << 24);
  uint32_t rows = uint32_t(-height);
  uint32_t row = RowBytes(width, bits);
  for (uint32_t y = 0; y < rows; ++y)
    std::memcpy(out.data() + offset + size_t(y) * row, bitmap.data() + offset + size_t(rows - 1 - y) * row, row);
  PutU32(out, 22, rows);
  return out;
}

}  // namespace qxwriter
