#include "zknqxlib/ebook/hvq/HvqDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kSubStreams = 16;
constexpr size_t kStreamHead = 72;  // 8 bytes, then 16 offsets
constexpr int kMaxInnerNodes = 255;
// A legitimate DC delta needs three codes at most; a longer chain is a stream
// that would never end (a single-leaf tree consumes no bits).
constexpr int kMaxDcChain = 64;

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
int be16(const uint8_t* p) { return p[0] << 8 | p[1]; }

inline uint8_t clamp8(int64_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Most significant bit first. Reading past the end sets `failed` and yields
// zeros, so every loop stays bounded and the caller checks once.
struct BitReader {
  const uint8_t* data = nullptr;
  uint64_t bits = 0;
  uint64_t pos = 0;
  bool failed = false;

  bool empty() const { return bits == 0; }
  unsigned bit() {
    if (pos >= bits) {
      failed = true;
      return 0;
    }
    const unsigned b = (data[pos >> 3] >> (7 - (pos & 7))) & 1;
    ++pos;
    return b;
  }
  // The next 8 bits without taking them; only when 16 bits remain, so a
  // peek never reads past the data.
  bool canPeek() const { return pos + 16 <= bits; }
  unsigned peek8() const {
    const uint64_t at = pos >> 3;
    const unsigned two = unsigned(data[at]) << 8 | data[at + 1];
    return (two >> (8 - (pos & 7))) & 0xFF;
  }
  unsigned byte() {
    if ((pos & 7) == 0 && pos + 8 <= bits) {
      const unsigned v = data[pos >> 3];
      pos += 8;
      return v;
    }
    unsigned v = 0;
    for (int i = 0; i < 8; ++i) v = v << 1 | bit();
    return v;
  }
};

// Nodes below 256 are leaves named by their value; inner nodes follow.
struct Tree {
  uint16_t child[256 + kMaxInnerNodes][2] = {};
  uint16_t root = 0;

  bool read(BitReader& in) {
    int inner = 0;
    if (in.bit() == 0) {
      root = uint16_t(in.byte());
      return !in.failed;
    }
    root = uint16_t(256 + inner++);
    struct Slot {
      uint16_t node;
      uint8_t side;
    };
    Slot stack[kMaxInnerNodes + 1];
    int depth = 0;
    stack[depth++] = {root, 0};
    while (depth > 0) {
      if (in.failed) return false;
      Slot& top = stack[depth - 1];
      uint16_t node;
      const bool isInner = in.bit() == 1;
      if (isInner) {
        if (inner >= kMaxInnerNodes) return false;
        node = uint16_t(256 + inner++);
      } else {
        node = uint16_t(in.byte());
      }
      child[top.node][top.side] = node;
      if (top.side == 0)
        top.side = 1;
      else
        --depth;
      if (isInner) stack[depth++] = {node, 0};
    }
    return !in.failed;
  }

  // The first 8 bits of a code at once: the node they lead to (a leaf, or
  // the inner node to go on from) and how many bits that took.
  struct Step {
    uint16_t node;
    uint8_t bits;
  };
  Step first[256] = {};

  void buildLookup() {
    for (unsigned v = 0; v < 256; ++v) {
      unsigned n = root, used = 0;
      while (n >= 256 && used < 8) n = child[n][(v >> (7 - used++)) & 1];
      first[v] = {uint16_t(n), uint8_t(used)};
    }
  }

  unsigned decode(BitReader& in) const {
    unsigned n = root;
    if (n >= 256 && in.canPeek()) {
      const Step s = first[in.peek8()];
      in.pos += s.bits;
      n = s.node;
    }
    while (n >= 256) n = child[n][in.bit()];
    return n;
  }
};

struct Plane {
  int blocksWide = 0;
  int blocksHigh = 0;
  int stride = 0;
  uint8_t* pixels = nullptr;
  std::vector<uint8_t> grid;  // (DC, basis count) per block, with a border ring

  void init(int bw, int bh) {
    blocksWide = bw;
    blocksHigh = bh;
    grid.assign(size_t(bw + 2) * (bh + 2) * 2, 0);
    for (size_t i = 0; i < grid.size(); i += 2) {
      grid[i] = 127;
      grid[i + 1] = 128;
    }
  }
  uint8_t* entry(int bx, int by) { return &grid[(size_t(by + 1) * (blocksWide + 2) + bx + 1) * 2]; }
};

class Decoder {
 public:
  Decoder(const uint8_t* stream, size_t size, HvqPlanes& planes, const HvqTables& tables)
      : stream_(stream), size_(size), planes_(planes), tables_(tables), scales_(HvqScaleTable()) {}

  bool run() {
    if (size_ < kStreamHead) return false;
    shift_ = stream_[1] & 31;
    for (int i = 0; i < kSubStreams; ++i) {
      const uint64_t at = kStreamHead + uint64_t(be32(stream_ + 8 + 4 * i));
      if (at + 4 > size_) return false;
      const uint64_t length = be32(stream_ + at);
      if (at + 4 + length > size_) return false;
      sub_[i].data = stream_ + at + 4;
      sub_[i].bits = length * 8;
    }
    if (!readTree(treeB_, 0) || !readTree(treeD_, 4) || !readTree(treeS_, 5) || !readTree(treeR_, 13))
      return false;

    setUpPlanes();
    readBasisCounts();
    for (int p = 0; p < 3; ++p) readDc(p);
    if (anyFailed()) return false;
    for (int p = 0; p < 3; ++p)
      if (!reconstruct(p)) return false;
    return !anyFailed();
  }

 private:
  bool readTree(Tree& tree, int from) {
    if (sub_[from].empty()) return true;  // a single leaf of value 0
    if (!tree.read(sub_[from])) return false;
    tree.buildLookup();
    return true;
  }

  bool anyFailed() const {
    for (const BitReader& r : sub_)
      if (r.failed) return true;
    return false;
  }

  void setUpPlanes() {
    const int w = planes_.width, h = planes_.height;
    const int vs = planes_.vFactor == 2 ? 1 : 0;
    plane_[0].init(w / 4, h / 4);
    for (int p = 1; p < 3; ++p) plane_[p].init((w >> 1) / 4, (h >> vs) / 4);
    for (int p = 0; p < 3; ++p) {
      plane_[p].pixels = planes_.plane(p);
      plane_[p].stride = planes_.stride(p);
    }
  }

  void readBasisCounts() {
    unsigned run = 0;
    Plane& y = plane_[0];
    for (int by = 0; by < y.blocksHigh; ++by)
      for (int bx = 0; bx < y.blocksWide; ++bx) y.entry(bx, by)[1] = uint8_t(nextCount(run, 0, 1));
    run = 0;
    Plane& u = plane_[1];
    Plane& v = plane_[2];
    for (int by = 0; by < u.blocksHigh; ++by)
      for (int bx = 0; bx < u.blocksWide; ++bx) {
        const unsigned code = nextCount(run, 2, 3);
        u.entry(bx, by)[1] = uint8_t(code & 15);
        v.entry(bx, by)[1] = uint8_t(code >> 4);
      }
  }

  unsigned nextCount(unsigned& run, int counts, int runs) {
    if (run > 0) {
      --run;
      return 0;
    }
    const unsigned c = treeB_.decode(sub_[counts]);
    if (c == 0) run = treeR_.decode(sub_[runs]);
    return c;
  }

  int64_t dcCode(BitReader& in) const { return int64_t(int8_t(treeD_.decode(in))) * (int64_t(1) << shift_); }

  void readDc(int p) {
    static const int kDcStream[3] = {4, 7, 10};
    static const int kRunStream[3] = {13, 14, 15};
    BitReader& in = sub_[kDcStream[p]];
    BitReader& runs = sub_[kRunStream[p]];
    const int64_t low = -(int64_t(128) << shift_);
    const int64_t high = int64_t(127) << shift_;
    Plane& pl = plane_[p];
    unsigned run = 0;
    for (int by = 0; by < pl.blocksHigh; ++by) {
      for (int bx = 0; bx < pl.blocksWide; ++bx) {
        const int above = pl.entry(bx, by - 1)[0];
        const int pred = bx == 0 ? above : (above + pl.entry(bx - 1, by)[0] + 1) / 2;
        int64_t delta = 0;
        if (run > 0) {
          --run;
        } else {
          int64_t value;
          int chain = 0;
          do {
            value = dcCode(in);
            delta += value;
            if (++chain > kMaxDcChain) {
              in.failed = true;
              return;
            }
          } while (value <= low || value >= high);
          if (delta == 0) run = treeR_.decode(runs);
        }
        pl.entry(bx, by)[0] = uint8_t((pred + delta) & 255);
      }
      if (in.failed || runs.failed) return;
    }
  }

  bool reconstruct(int p) {
    static const int kRawStream[3] = {6, 9, 12};
    static const int kScaleStream[3] = {5, 8, 11};
    BitReader& raw = sub_[kRawStream[p]];
    BitReader& scaleCodes = sub_[kScaleStream[p]];
    Plane& pl = plane_[p];
    for (int by = 0; by < pl.blocksHigh; ++by) {
      const int aboveRow = by == 0 ? by : by - 1;
      const int belowRow = by == pl.blocksHigh - 1 ? by : by + 1;
      int left = 0;
      for (int bx = 0; bx < pl.blocksWide; ++bx) {
        const uint8_t* e = pl.entry(bx, by);
        const int g = e[0];
        const int c = e[1];
        if (bx == 0) left = g;
        uint8_t* out = pl.pixels + size_t(by) * 4 * pl.stride + size_t(bx) * 4;
        const int stride = pl.stride;
        if (c == 8) {
          for (int r = 0; r < 4; ++r) std::memset(out + r * stride, g, 4);
        } else if (c == 0) {
          const int rightCol = bx == pl.blocksWide - 1 ? bx : bx + 1;
          smooth(out, stride, g, neighbour(pl.entry(bx, aboveRow), g), neighbour(pl.entry(bx, belowRow), g),
                 neighbour(pl.entry(rightCol, by), g), left);
        } else if (c == 6) {
          for (int r = 0; r < 4; ++r)
            for (int q = 0; q < 4; ++q) out[r * stride + q] = uint8_t(raw.byte());
        } else if (c == 7) {
          const unsigned a = raw.byte();
          const int64_t index = int64_t((a >> 5) & 3) + 4 * int64_t(signedCode(scaleCodes));
          if (index < 0 || index >= kHvqPatternScales) return false;
          const int64_t scale = (a & 0x80) ? -int64_t(tables_.patternScale[index]) : tables_.patternScale[index];
          const int32_t* pattern = tables_.pattern[a & 31];
          for (int k = 0; k < 16; ++k) {
            const int64_t coef = (scale * pattern[k]) >> 16;
            out[(k >> 2) * stride + (k & 3)] = clamp8(g + (coef >> 16));
          }
        } else if (c == 1) {
          const unsigned t1 = raw.byte(), t2 = raw.byte();
          const int64_t scaleIndex = int64_t((t1 >> 5) & 3) + 4 * int64_t(signedCode(scaleCodes));
          if (scaleIndex < 0 || scaleIndex >= kHvqScaleEntries) return false;
          const unsigned index = (t1 & 31) << 8 | t2;
          if (index < kHvqCodebookBlocks) {  // a larger index leaves the block as it is
            const int64_t scale = (t1 & 0x80) ? -int64_t(scales_[scaleIndex]) : scales_[scaleIndex];
            const int32_t* basis = tables_.codebook[index];
            for (int k = 0; k < 16; ++k)
              out[(k >> 2) * stride + (k & 3)] = clamp8(g + ((scale * basis[k]) >> 32));
          }
        } else {
          int64_t coef[16] = {};
          int64_t codeSum = 0;
          for (int j = 0; j < c; ++j) {
            const unsigned t1 = raw.byte(), t2 = raw.byte();
            codeSum += signedCode(scaleCodes);
            const int64_t scaleIndex = int64_t((t1 >> 5) & 3) + 4 * codeSum;
            if (scaleIndex < 0 || scaleIndex >= kHvqScaleEntries) return false;
            const unsigned index = (t1 & 31) << 8 | t2;
            if (index >= kHvqCodebookBlocks) return false;
            const int64_t scale = (t1 & 0x80) ? -int64_t(scales_[scaleIndex]) : scales_[scaleIndex];
            const int32_t* basis = tables_.codebook[index];
            for (int k = 0; k < 16; ++k) coef[k] += (scale * basis[k]) >> 16;
          }
          for (int k = 0; k < 16; ++k) out[(k >> 2) * stride + (k & 3)] = clamp8(g + (coef[k] >> 16));
        }
        // The next block sees this one's DC only when this one is smooth or flat.
        if (bx + 1 < pl.blocksWide) left = (c == 0 || c == 8) ? g : pl.entry(bx + 1, by)[0];
      }
      if (raw.failed || scaleCodes.failed) return false;
    }
    return true;
  }

  // A textured neighbour does not lend its DC; the block uses its own.
  static int neighbour(const uint8_t* e, int g) { return (e[1] & 0x77) == 0 ? e[0] : g; }

  int signedCode(BitReader& in) const { return int8_t(treeS_.decode(in)); }

  static void smooth(uint8_t* out, int stride, int g, int l, int o, int t, int u) {
    const int a[16] = {
        2 * l + 2 * u - o - t + 6 * g, 2 * l - o - t + 8 * g,  2 * l - o - u + 8 * g,  2 * l + 2 * t - o - u + 6 * g,
        2 * u - o - t + 8 * g,         10 * g - o - t,         10 * g - u - o,         2 * t - o - u + 8 * g,
        2 * u - l - t + 8 * g,         10 * g - l - t,         10 * g - l - u,         2 * t - l - u + 8 * g,
        2 * u + 2 * o - l - t + 6 * g, 2 * o - l - t + 8 * g,  2 * o - l - u + 8 * g,  2 * o + 2 * t - l - u + 6 * g,
    };
    for (int k = 0; k < 16; ++k) out[(k >> 2) * stride + (k & 3)] = clamp8((a[k] + 4) >> 3);
  }

  const uint8_t* stream_;
  size_t size_;
  HvqPlanes& planes_;
  const HvqTables& tables_;
  const std::array<int32_t, kHvqScaleEntries>& scales_;
  int shift_ = 0;
  BitReader sub_[kSubStreams];
  Tree treeB_, treeD_, treeS_, treeR_;
  Plane plane_[3];
};

// The colour conversion's terms, and its clamp indexed by the sum >> 8
// shifted by 512 (the converted values stay within -277..535, so the index
// within 235..1047).
struct ColourTables {
  int32_t luma[256], blueU[256], greenU[256], greenV[256], redV[256];
  uint8_t clamp[1536];
};

const ColourTables& colourTables() {
  static const ColourTables tables = [] {
    ColourTables t;
    for (int i = 0; i < 256; ++i) {
      // The constant's -256 after the shift is folded in as -65536.
      t.luma[i] = 298 * i + 60896 - 65536 + (512 << 8);
      t.blueU[i] = 517 * (i - 128);
      t.greenU[i] = -100 * (i - 128);
      t.greenV[i] = -208 * (i - 128);
      t.redV[i] = 409 * (i - 128);
    }
    for (int i = 0; i < 1536; ++i) t.clamp[i] = clamp8(i - 512);
    return t;
  }();
  return tables;
}

// One output row of columns [x, end). Two columns share one chroma sample:
// its terms are looked up once for both. Each pixel is assembled apart and
// stored whole, so the byte stores do not make the compiler reload the
// tables and rows after each one.
void convertRow(const ColourTables& t, const uint8_t* __restrict ys, const uint8_t* __restrict us,
                const uint8_t* __restrict vs, int x, int end, uint8_t* __restrict dst) {
  const uint8_t* __restrict clamp = t.clamp;
  auto pixel = [&](int luma, int blue, int green, int red, uint8_t* out) {
    const uint8_t rgb[3] = {clamp[(luma + blue) >> 8], clamp[(luma + green) >> 8], clamp[(luma + red) >> 8]};
    std::memcpy(out, rgb, 3);
  };
  if (x < end && (x & 1)) {
    const int c = x >> 1;
    pixel(t.luma[ys[x]], t.blueU[us[c]], t.greenU[us[c]] + t.greenV[vs[c]], t.redV[vs[c]], dst);
    dst += 3;
    ++x;
  }
  for (; x + 1 < end; x += 2) {
    const int c = x >> 1;
    const int blue = t.blueU[us[c]], green = t.greenU[us[c]] + t.greenV[vs[c]], red = t.redV[vs[c]];
    const int l0 = t.luma[ys[x]], l1 = t.luma[ys[x + 1]];
    const uint8_t six[6] = {clamp[(l0 + blue) >> 8], clamp[(l0 + green) >> 8], clamp[(l0 + red) >> 8],
                            clamp[(l1 + blue) >> 8], clamp[(l1 + green) >> 8], clamp[(l1 + red) >> 8]};
    std::memcpy(dst, six, 6);
    dst += 6;
  }
  if (x < end) {
    const int c = x >> 1;
    pixel(t.luma[ys[x]], t.blueU[us[c]], t.greenU[us[c]] + t.greenV[vs[c]], t.redV[vs[c]], dst);
  }
}

const char* const kMagics[] = {"HVQ5 1.0", "XJP1 1.0", "XID1 1.0", "XCN1 1.0"};

}  // namespace

void HvqPlanes::reset(int w, int h, int verticalFactor) {
  width = w;
  height = h;
  vFactor = verticalFactor;
  chromaWidth = (w + 1) / 2;
  chromaHeight = verticalFactor == 2 ? (h + 1) / 2 : h;
  samples.assign(size_t(w) * h + 2 * size_t(chromaWidth) * chromaHeight, 0);
}

int CheckHvqHeader(const uint8_t* data, size_t size, HvqHeader* header) {
  if (data == nullptr || size < 8) return HVQ_ERR_MAGIC;
  bool known = false;
  for (const char* magic : kMagics) known = known || std::memcmp(data, magic, 8) == 0;
  if (!known) return HVQ_ERR_MAGIC;
  if (size < kHvqHeaderSize) return HVQ_ERR_DATA;
  if ((data[16] | data[17] | data[18] | data[19]) == 0) return HVQ_ERR_DATA;
  HvqHeader h;
  h.width = be16(data + 24);
  h.height = be16(data + 26);
  h.hFactor = data[28];
  h.vFactor = data[29];
  if (h.width == 0 || h.height == 0) return HVQ_ERR_DATA;
  // Full-width chroma is not a layout the planes know.
  if (h.hFactor != 2 || (h.vFactor != 1 && h.vFactor != 2)) return HVQ_ERR_DATA;
  if (int64_t(h.width) * h.height > kHvqMaxPixels) return HVQ_ERR_DATA;
  h.trimmed = std::memcmp(data + 9, "Mod1.0", 6) == 0;
  if (h.trimmed) {
    h.trimHorizontal = data[30];
    h.trimVertical = data[31];
  }
  h.outputWidth = h.width - h.trimLeft() - h.trimRight();
  h.outputHeight = h.height - h.trimTop() - h.trimBottom();
  if (h.outputWidth <= 0 || h.outputHeight <= 0) return HVQ_ERR_DATA;
  if (header) *header = h;
  return HVQ_OK;
}

bool HvqDecodeImage(const uint8_t* stream, size_t size, HvqPlanes& planes, const HvqTables& tables) {
  if (stream == nullptr) return false;
  // The trees alone are 8 KiB: keep the decoder off the stack.
  auto decoder = std::make_unique<Decoder>(stream, size, planes, tables);
  return decoder->run();
}

void HvqPlanesToBitmap(const HvqPlanes& planes, const HvqHeader& header, std::vector<uint8_t>& out) {
  const int outW = header.outputWidth, outH = header.outputHeight;
  const size_t rowBytes = size_t(header.rowBytes());
  const size_t pixelBytes = rowBytes * size_t(outH);
  out.assign(kHvqBitmapHeaderSize + pixelBytes, 0);
  uint8_t* h = out.data();
  auto put32 = [](uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
  };
  h[0] = 'B';
  h[1] = 'M';
  put32(h + 2, uint32_t(kHvqBitmapHeaderSize + pixelBytes));
  put32(h + 10, uint32_t(kHvqBitmapHeaderSize));
  put32(h + 14, 40);
  put32(h + 18, uint32_t(outW));
  put32(h + 22, uint32_t(-outH));  // top-down rows
  h[26] = 1;
  h[28] = 24;

  const int left = header.trimLeft(), top = header.trimTop();
  const int vs = planes.vFactor == 2 ? 1 : 0;
  const ColourTables& t = colourTables();
  const uint8_t* yPlane = planes.plane(0);
  const uint8_t* uPlane = planes.plane(1);
  const uint8_t* vPlane = planes.plane(2);
  for (int row = 0; row < outH; ++row) {
    const int y = row + top;
    const uint8_t* ys = yPlane + size_t(y) * planes.width;
    const uint8_t* us = uPlane + size_t(y >> vs) * planes.chromaWidth;
    const uint8_t* vsRow = vPlane + size_t(y >> vs) * planes.chromaWidth;
    uint8_t* dst = h + kHvqBitmapHeaderSize + size_t(row) * rowBytes;
    convertRow(t, ys, us, vsRow, left, left + outW, dst);
  }
}

int DecodeHvqPage(const uint8_t* data, size_t size, std::vector<uint8_t>& out, const HvqTables* tables) {
  out.clear();
  HvqHeader header;
  if (CheckHvqHeader(data, size, &header) != HVQ_OK) return 4;
  try {
    HvqPlanes planes;
    planes.reset(header.width, header.height, header.vFactor);
    const std::shared_ptr<const HvqTables> installed = tables ? nullptr : HvqDefaultTables();
    if (!HvqDecodeImage(data + kHvqHeaderSize, size - kHvqHeaderSize, planes, tables ? *tables : *installed))
      return 4;
    HvqPlanesToBitmap(planes, header, out);
  } catch (const std::bad_alloc&) {
    out.clear();
    return 4;
  }
  return 0;
}
