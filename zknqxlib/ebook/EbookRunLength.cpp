#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zknqxlib/ebook/EbookBytes.h"
#include "zknqxlib/ebook/EbookPageCodecs.h"

namespace {

struct BitReader {
  const uint8_t* cursor;
  uint64_t left;
  uint8_t current = 0;
  uint8_t mask = 0;

  // False when the stream is exhausted.
  bool read(int bits, uint32_t& value) {
    value = 0;
    for (int i = 0; i < bits; ++i) {
      if (!mask) {
        if (!left) return false;
        current = *cursor++;
        --left;
        mask = 128;
      }
      value = (value << 1) | ((current & mask) ? 1 : 0);
      mask >>= 1;
    }
    return true;
  }
};

struct Header {
  uint32_t pixelOffset;
  int32_t width;
  int32_t height;  // sign as stored
  uint32_t rows;
  uint16_t bits;
  uint32_t colours;  // palette entries in use
};

bool ReadHeader(const uint8_t* data, uint32_t length, Header& h) {
  if (!data || length < 54) return false;
  if (EbookU32(data + 14) != 40) return false;
  h.bits = EbookU16(data + 28);
  if (h.bits != 4 && h.bits != 8) return false;
  h.pixelOffset = EbookU32(data + 10);
  h.width = EbookI32(data + 18);
  h.height = EbookI32(data + 22);
  if (h.width < 1 || h.width > 65535 || h.height == 0 || h.height < -65535 || h.height > 65535)
    return false;
  h.rows = static_cast<uint32_t>(std::abs(h.height));
  if (uint64_t(h.width) * h.rows > kEbookMaxPagePixels) return false;
  uint32_t used = EbookU32(data + 46);
  if (used > 256 || (h.bits == 4 && used > 16)) return false;
  h.colours = used ? used : (1u << h.bits);
  // The palette lies between the headers and the pixels.
  if (h.pixelOffset < 54 + 4ull * h.colours || h.pixelOffset >= length) return false;
  return true;
}

uint32_t RowBytes(uint32_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

void WriteFileHead(uint8_t* p, uint32_t fileSize, uint32_t pixelOffset) {
  p[0] = 'B';
  p[1] = 'M';
  EbookPutU32(p + 2, fileSize);
  EbookPutU32(p + 6, 0);
  EbookPutU32(p + 10, pixelOffset);
}

// One palette index per pixel position, rows of width rounded up to 4.
bool DecodeStream(const uint8_t* data, uint32_t length, const Header& h, std::vector<uint8_t>& pixels,
                  uint32_t rowLength) {
  const uint8_t* stream = data + h.pixelOffset;
  uint64_t streamLength = length - h.pixelOffset;
  if (streamLength < 2) return false;
  uint32_t m = stream[0] ? stream[0] : 256;
  uint32_t k = stream[1] ? stream[1] : 1;
  if (k > 8) return false;
  if (2 + 3ull * m > streamLength) return false;
  uint8_t symbols[256] = {};
  for (uint32_t i = 0; i < m; ++i) symbols[i] = stream[2 + 3 * i + 2];
  BitReader bits{stream + 2 + 3 * m, streamLength - 2 - 3 * m};

  const int d = static_cast<int>(std::ceil(3.0f / static_cast<float>(k) + 1.1f));
  const uint32_t base[4] = {uint32_t(d), uint32_t(d + 2), uint32_t(d + 10), uint32_t(d + 26)};
  const int extra[4] = {1, 3, 4, 8};

  const uint64_t total = uint64_t(h.width) * h.rows;
  uint64_t written = 0;
  uint32_t row = 0, column = 0;
  auto put = [&](uint8_t value) {
    pixels[uint64_t(row) * rowLength + column] = value;
    ++written;
    if (++column == uint32_t(h.width)) {
      column = 0;
      ++row;
    }
  };
  while (written < total) {
    uint32_t flag;
    if (!bits.read(1, flag)) return false;
    if (flag) {
      uint32_t runClass, symbol, more;
      if (!bits.read(2, runClass) || !bits.read(int(k), symbol) || symbol >= m) return false;
      if (!bits.read(extra[runClass], more)) return false;
      uint64_t run = base[runClass] + more;
      for (uint64_t i = 0; i < run && written < total; ++i) put(symbols[symbol]);
    } else {
      for (int i = 0; i < d - 1 && written < total; ++i) {
        uint32_t symbol;
        if (!bits.read(int(k), symbol) || symbol >= m) return false;
        put(symbols[symbol]);
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeRunLengthBitmap(const uint8_t* data, uint32_t length, CEbookBuffer& out, bool convert) {
  Header h;
  if (!ReadHeader(data, length, h)) return false;
  const uint32_t width = uint32_t(h.width);
  const uint32_t srcRow = RowBytes(width, h.bits);

  // Palette indices, one per pixel, in the order of the pixel area.
  std::vector<uint8_t> indices;
  const uint32_t indexRow = (width + 3) & ~3u;
  const bool compressed = data[0] == 'H' && data[1] == 'R';
  if (compressed) {
    indices.assign(uint64_t(indexRow) * h.rows, 0);
    if (!DecodeStream(data, length, h, indices, indexRow)) return false;
  } else {
    if (h.pixelOffset + uint64_t(srcRow) * h.rows > length) return false;
  }
  auto indexAt = [&](uint32_t x, uint32_t y) -> uint8_t {
    if (compressed) return indices[uint64_t(y) * indexRow + x];
    const uint8_t* p = data + h.pixelOffset + uint64_t(y) * srcRow;
    if (h.bits == 8) return p[x];
    return (x & 1) ? (p[x / 2] & 0x0F) : (p[x / 2] >> 4);
  };

  if (!convert) {
    // Same palette and depth, standard row layout.
    uint64_t size = h.pixelOffset + uint64_t(srcRow) * h.rows;
    out.Resize(uint32_t(size));
    uint8_t* o = out.GetData();
    std::memcpy(o, data, h.pixelOffset);
    for (uint32_t y = 0; y < h.rows; ++y) {
      uint8_t* row = o + h.pixelOffset + uint64_t(y) * srcRow;
      for (uint32_t x = 0; x < width; ++x) {
        uint8_t v = indexAt(x, y);
        if (h.bits == 8)
          row[x] = v;
        else
          row[x / 2] |= (x & 1) ? (v & 0x0F) : uint8_t(v << 4);
      }
    }
    WriteFileHead(o, uint32_t(size), h.pixelOffset);
    EbookPutU32(o + 34, srcRow * h.rows);
    return true;
  }

  uint8_t palette[256][4] = {};
  std::memcpy(palette, data + 54, 4 * h.colours);
  const uint32_t outRow = RowBytes(width, 24);
  const uint64_t size = 54 + uint64_t(outRow) * h.rows;
  out.Resize(uint32_t(size));
  uint8_t* o = out.GetData();
  WriteFileHead(o, uint32_t(size), 54);
  EbookPutU32(o + 14, 40);
  std::memcpy(o + 18, data + 18, 8);  // width, height
  EbookPutU16(o + 26, 1);
  EbookPutU16(o + 28, 24);
  EbookPutU32(o + 30, 0);
  EbookPutU32(o + 34, outRow * h.rows);
  std::memcpy(o + 38, data + 38, 8);  // resolutions
  EbookPutU32(o + 46, 0);
  EbookPutU32(o + 50, 0);
  for (uint32_t y = 0; y < h.rows; ++y) {
    uint8_t* row = o + 54 + uint64_t(y) * outRow;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* entry = palette[indexAt(x, y)];
      row[3 * x] = entry[0];
      row[3 * x + 1] = entry[1];
      row[3 * x + 2] = entry[2];
    }
  }
  return true;
}
