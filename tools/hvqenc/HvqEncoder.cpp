#include "tools/hvqenc/HvqEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <initializer_list>
#include <queue>

namespace hvqenc {
namespace {

class BitWriter {
 public:
  void bit(unsigned b) {
    if (used_ == 8) {
      bytes_.push_back(0);
      used_ = 0;
    }
    if (b) bytes_.back() |= uint8_t(0x80 >> used_);
    ++used_;
  }
  void bits(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) bit((value >> i) & 1);
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int used_ = 8;
};

// A code tree over byte symbols, sent in pre-order (1 inner, 0 leaf + value).
class CodeTree {
 public:
  void count(int symbol) { ++freq_[uint8_t(symbol)]; }

  void build() {
    nodes_.clear();
    struct Item {
      uint64_t weight;
      int order;
      int node;
      bool operator>(const Item& o) const { return weight != o.weight ? weight > o.weight : order > o.order; }
    };
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    int order = 0;
    for (int s = 0; s < 256; ++s)
      if (freq_[s]) {
        nodes_.push_back({s, -1, -1});
        queue.push({freq_[s], order++, int(nodes_.size()) - 1});
      }
    if (nodes_.empty()) nodes_.push_back({0, -1, -1});
    root_ = int(nodes_.size()) - 1;
    while (queue.size() > 1) {
      const Item a = queue.top();
      queue.pop();
      const Item b = queue.top();
      queue.pop();
      nodes_.push_back({-1, a.node, b.node});
      queue.push({a.weight + b.weight, order++, int(nodes_.size()) - 1});
      root_ = int(nodes_.size()) - 1;
    }
    for (auto& c : codes_) c.clear();
    std::vector<bool> path;
    assign(root_, path);
  }

  // A tree that is one leaf of value 0 is sent as an empty sub-stream.
  bool implicit() const { return nodes_[root_].left < 0 && nodes_[root_].symbol == 0; }

  void writeTree(BitWriter& out) const { writeNode(out, root_); }

  void put(BitWriter& out, int symbol) const {
    for (bool b : codes_[uint8_t(symbol)]) out.bit(b);
  }

 private:
  struct Node {
    int symbol;
    int left;
    int right;
  };

  void assign(int n, std::vector<bool>& path) {
    if (nodes_[n].left < 0) {
      codes_[nodes_[n].symbol] = path;
      return;
    }
    path.push_back(false);
    assign(nodes_[n].left, path);
    path.back() = true;
    assign(nodes_[n].right, path);
    path.pop_back();
  }

  void writeNode(BitWriter& out, int n) const {
    if (nodes_[n].left < 0) {
      out.bit(0);
      out.bits(uint32_t(nodes_[n].symbol), 8);
      return;
    }
    out.bit(1);
    writeNode(out, nodes_[n].left);
    writeNode(out, nodes_[n].right);
  }

  uint64_t freq_[256] = {};
  std::vector<Node> nodes_;
  int root_ = 0;
  std::array<std::vector<bool>, 256> codes_;
};

void put16(std::vector<uint8_t>& v, size_t at, int value) {
  v[at] = uint8_t(value >> 8);
  v[at + 1] = uint8_t(value);
}
void put32be(uint8_t* p, uint32_t value) {
  p[0] = uint8_t(value >> 24);
  p[1] = uint8_t(value >> 16);
  p[2] = uint8_t(value >> 8);
  p[3] = uint8_t(value);
}

int clampByte(int v) { return std::clamp(v, 0, 255); }

size_t rawBytesFor(int count) {
  if (count == kSmooth || count == kFlat) return 0;
  if (count == kRaw) return 16;
  if (count == kPattern) return 1;
  return size_t(count) * 2;
}
size_t scaleCodesFor(int count) {
  if (count == kSmooth || count == kFlat || count == kRaw) return 0;
  if (count == kPattern) return 1;
  return size_t(count);
}

// DC codes of one block, in units of 1 << shift; codes of 127 and -128 carry on.
std::vector<int> dcChain(int64_t units) {
  std::vector<int> codes;
  if (units == 0) return {0};
  while (units >= 127) codes.push_back(127), units -= 127;
  while (units <= -128) codes.push_back(-128), units += 128;
  codes.push_back(int(units));
  return codes;
}

// What the decoder predicts from the DCs above and to the left.
int predictDc(const std::vector<int>& dcs, int bw, int bx, int by) {
  const int above = by == 0 ? 127 : dcs[size_t(by - 1) * bw + bx];
  if (bx == 0) return above;
  return (above + dcs[size_t(by) * bw + bx - 1] + 1) / 2;
}

// Sub-stream numbers per plane.
constexpr int kDcStream[3] = {4, 7, 10};
constexpr int kDcRunStream[3] = {13, 14, 15};
constexpr int kScaleStream[3] = {5, 8, 11};
constexpr int kRawStream[3] = {6, 9, 12};

// A smooth block's sample, written out as the format gives it.
int smoothSample(int r, int q, int g, int l, int o, int t, int u) {
  int a = 0;
  switch (r * 4 + q) {
    case 0: a = 2 * l + 2 * u - o - t + 6 * g; break;
    case 1: a = 2 * l - o - t + 8 * g; break;
    case 2: a = 2 * l - o - u + 8 * g; break;
    case 3: a = 2 * l + 2 * t - o - u + 6 * g; break;
    case 4: a = 2 * u - o - t + 8 * g; break;
    case 5: a = 10 * g - o - t; break;
    case 6: a = 10 * g - u - o; break;
    case 7: a = 2 * t - o - u + 8 * g; break;
    case 8: a = 2 * u - l - t + 8 * g; break;
    case 9: a = 10 * g - l - t; break;
    case 10: a = 10 * g - l - u; break;
    case 11: a = 2 * t - l - u + 8 * g; break;
    case 12: a = 2 * u + 2 * o - l - t + 6 * g; break;
    case 13: a = 2 * o - l - t + 8 * g; break;
    case 14: a = 2 * o - l - u + 8 * g; break;
    default: a = 2 * o + 2 * t - l - u + 6 * g; break;
  }
  return clampByte((a + 4) >> 3);
}

bool lendsDc(int count) { return (count & 0x77) == 0; }

// Samples of a smooth block at (bx, by) given every block's DC and count.
void smoothBlock(const std::vector<int>& dcs, const std::vector<int>& counts, int bw, int bh, int bx, int by,
                 int out[16]) {
  auto dcAt = [&](int x, int y) { return dcs[size_t(y) * bw + x]; };
  auto countAt = [&](int x, int y) { return counts[size_t(y) * bw + x]; };
  const int g = dcAt(bx, by);
  auto seen = [&](int x, int y) { return lendsDc(countAt(x, y)) ? dcAt(x, y) : g; };
  const int l = seen(bx, by == 0 ? by : by - 1);
  const int o = seen(bx, by == bh - 1 ? by : by + 1);
  const int t = seen(bx == bw - 1 ? bx : bx + 1, by);
  int u = g;
  if (bx > 0) {
    const int c = countAt(bx - 1, by);
    if (c == kSmooth || c == kFlat) u = dcAt(bx - 1, by);
  }
  for (int k = 0; k < 16; ++k) out[k] = smoothSample(k / 4, k % 4, g, l, o, t, u);
}

}  // namespace

Image::Image(int w, int h, int verticalFactor) : width(w), height(h), vFactor(verticalFactor) {
  if (w <= 0 || h <= 0 || (verticalFactor != 1 && verticalFactor != 2)) throw EncodeError("bad image size");
  for (int p = 0; p < 3; ++p) planes[p].assign(size_t(planeWidth(p)) * planeHeight(p), 0);
}

Image fromRgb(const uint8_t* rgb, int width, int height, int vFactor) {
  Image img(width, height, vFactor);
  std::vector<int> u(size_t(width) * height), v(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* px = rgb + (size_t(y) * width + x) * 3;
      const int r = px[0], g = px[1], b = px[2];
      img.at(0, x, y) = uint8_t(clampByte(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16));
      u[size_t(y) * width + x] = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
      v[size_t(y) * width + x] = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
    }
  for (int cy = 0; cy < img.chromaHeight(); ++cy)
    for (int cx = 0; cx < img.chromaWidth(); ++cx) {
      int su = 0, sv = 0, n = 0;
      for (int dy = 0; dy < vFactor; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const int x = cx * 2 + dx, y = cy * vFactor + dy;
          if (x >= width || y >= height) continue;
          su += u[size_t(y) * width + x];
          sv += v[size_t(y) * width + x];
          ++n;
        }
      img.at(1, cx, cy) = uint8_t(clampByte((su + n / 2) / n));
      img.at(2, cx, cy) = uint8_t(clampByte((sv + n / 2) / n));
    }
  return img;
}

int blocksWide(int plane, int width) { return plane == 0 ? width / 4 : (width >> 1) / 4; }
int blocksHigh(int plane, int height, int vFactor) {
  return plane == 0 ? height / 4 : (height >> (vFactor == 2 ? 1 : 0)) / 4;
}

std::vector<uint8_t> writeHeader(int width, int height, const PageOptions& o) {
  if (o.magic.size() != 8) throw EncodeError("magic must be 8 bytes");
  std::vector<uint8_t> h(32, 0);
  std::copy(o.magic.begin(), o.magic.end(), h.begin());
  if (o.trimmed) {
    const char mod[] = "Mod1.0";
    std::copy(mod, mod + 6, h.begin() + 9);
    h[30] = o.trimHorizontal;
    h[31] = o.trimVertical;
  }
  std::copy(o.tag.begin(), o.tag.end(), h.begin() + 16);
  put16(h, 24, width);
  put16(h, 26, height);
  h[28] = uint8_t(o.hFactor);
  h[29] = uint8_t(o.vFactor);
  return h;
}

std::vector<uint8_t> assembleStream(const std::array<std::vector<uint8_t>, 16>& subStreams, int dcShift) {
  std::vector<uint8_t> s(72, 0);
  s[1] = uint8_t(dcShift & 31);
  for (int i = 0; i < 16; ++i) {
    put32be(&s[8 + 4 * i], uint32_t(s.size() - 72));
    const size_t at = s.size();
    s.resize(at + 4 + subStreams[i].size());
    put32be(&s[at], uint32_t(subStreams[i].size()));
    std::copy(subStreams[i].begin(), subStreams[i].end(), s.begin() + at + 4);
  }
  return s;
}

std::vector<uint8_t> writeStream(const std::array<PlaneCode, 3>& planes, int dcShift) {
  if (dcShift < 0 || dcShift > 31) throw EncodeError("DC shift out of range");
  if (planes[1].blocksWide != planes[2].blocksWide || planes[1].blocksHigh != planes[2].blocksHigh)
    throw EncodeError("chroma planes differ in size");
  for (const PlaneCode& p : planes)
    if (p.blocks.size() != size_t(p.blocksWide) * p.blocksHigh) throw EncodeError("block grid size");

  // Symbols per sub-stream, in the order the decoder reads them.
  std::array<std::vector<int>, 16> seq;
  auto runOf = [](auto zeroAt, size_t from, size_t n) {
    size_t run = 0;
    while (from + run < n && run < 255 && zeroAt(from + run)) ++run;
    return int(run);
  };

  // Basis counts, with zero runs.
  {
    const auto& y = planes[0].blocks;
    for (size_t i = 0; i < y.size();) {
      const int c = y[i].count;
      if (c < 0 || c > 255) throw EncodeError("luma basis count out of range");
      seq[0].push_back(c);
      ++i;
      if (c == 0) {
        const int run = runOf([&](size_t j) { return y[j].count == 0; }, i, y.size());
        seq[1].push_back(run);
        i += size_t(run);
      }
    }
    const auto& u = planes[1].blocks;
    const auto& v = planes[2].blocks;
    auto chromaCode = [&](size_t j) {
      if (u[j].count < 0 || u[j].count > 15 || v[j].count < 0 || v[j].count > 15)
        throw EncodeError("chroma basis count out of range");
      return u[j].count | v[j].count << 4;
    };
    for (size_t i = 0; i < u.size();) {
      const int c = chromaCode(i);
      seq[2].push_back(c);
      ++i;
      if (c == 0) {
        const int run = runOf([&](size_t j) { return chromaCode(j) == 0; }, i, u.size());
        seq[3].push_back(run);
        i += size_t(run);
      }
    }
  }

  // DC deltas against the decoder's prediction, with zero runs.
  const int64_t step = int64_t(1) << dcShift;
  for (int p = 0; p < 3; ++p) {
    const PlaneCode& pl = planes[p];
    const int bw = pl.blocksWide;
    std::vector<int> dcs(pl.blocks.size(), 0);
    std::vector<std::vector<int>> codes(pl.blocks.size());
    std::vector<bool> plainZero(pl.blocks.size(), false);
    for (int by = 0; by < pl.blocksHigh; ++by)
      for (int bx = 0; bx < bw; ++bx) {
        const size_t i = size_t(by) * bw + bx;
        const BlockCode& b = pl.blocks[i];
        const int pred = predictDc(dcs, bw, bx, by);
        if (!b.dcCodes.empty()) {
          int64_t sum = 0;
          for (int c : b.dcCodes) {
            if (c < -128 || c > 127) throw EncodeError("DC code out of range");
            sum += int64_t(c) * step;
          }
          codes[i] = b.dcCodes;
          dcs[i] = int((pred + sum) & 255);
          continue;
        }
        const int d0 = int(b.dc) - pred;
        bool found = false;
        int64_t best = 0;
        for (int cand : {d0, d0 - 256, d0 + 256})
          if (cand % step == 0 && (!found || std::abs(cand) < std::abs(best))) best = cand, found = true;
        if (!found) throw EncodeError("DC not reachable with this shift");
        codes[i] = dcChain(best / step);
        plainZero[i] = best == 0;
        dcs[i] = b.dc;
      }
    for (size_t i = 0; i < codes.size();) {
      int64_t sum = 0;
      for (int c : codes[i]) seq[kDcStream[p]].push_back(c), sum += c;
      ++i;
      if (sum == 0) {
        const int run = runOf([&](size_t j) { return bool(plainZero[j]); }, i, codes.size());
        seq[kDcRunStream[p]].push_back(run);
        i += size_t(run);
      }
    }
  }

  // Raw bytes and scale codes.
  std::array<std::vector<uint8_t>, 16> out;
  for (int p = 0; p < 3; ++p)
    for (const BlockCode& b : planes[p].blocks) {
      if (b.raw.size() != rawBytesFor(b.count)) throw EncodeError("wrong number of raw bytes");
      if (b.scaleCodes.size() != scaleCodesFor(b.count)) throw EncodeError("wrong number of scale codes");
      out[kRawStream[p]].insert(out[kRawStream[p]].end(), b.raw.begin(), b.raw.end());
      for (int s : b.scaleCodes) {
        if (s < -128 || s > 127) throw EncodeError("scale code out of range");
        seq[kScaleStream[p]].push_back(s);
      }
    }

  CodeTree treeB, treeR, treeD, treeS;
  for (int i : {0, 2})
    for (int s : seq[i]) treeB.count(s);
  for (int i : {1, 3, 13, 14, 15})
    for (int s : seq[i]) treeR.count(s);
  for (int i : {4, 7, 10})
    for (int s : seq[i]) treeD.count(s);
  for (int i : {5, 8, 11})
    for (int s : seq[i]) treeS.count(s);
  for (CodeTree* t : {&treeB, &treeR, &treeD, &treeS}) t->build();

  auto emit = [&](int stream, const CodeTree& tree, bool hostsTree) {
    BitWriter w;
    if (hostsTree && !tree.implicit()) tree.writeTree(w);
    for (int s : seq[stream]) tree.put(w, s);
    out[stream] = std::move(w.bytes());
  };
  emit(0, treeB, true);
  emit(2, treeB, false);
  emit(13, treeR, true);
  for (int i : {1, 3, 14, 15}) emit(i, treeR, false);
  emit(4, treeD, true);
  emit(7, treeD, false);
  emit(10, treeD, false);
  emit(5, treeS, true);
  emit(8, treeS, false);
  emit(11, treeS, false);
  return assembleStream(out, dcShift);
}

std::vector<uint8_t> encodeBlocks(int width, int height, const std::array<PlaneCode, 3>& planes,
                                  const PageOptions& options) {
  for (int p = 0; p < 3; ++p)
    if (planes[p].blocksWide != blocksWide(p, width) || planes[p].blocksHigh != blocksHigh(p, height, options.vFactor))
      throw EncodeError("block grid does not fit the page");
  std::vector<uint8_t> page = writeHeader(width, height, options);
  const std::vector<uint8_t> stream = writeStream(planes, options.dcShift);
  page.insert(page.end(), stream.begin(), stream.end());
  return page;
}

Encoded encode(const Image& source, const PageOptions& options) {
  if (source.vFactor != options.vFactor) throw EncodeError("chroma factor differs from the image's");
  Encoded result;
  result.recon = Image(source.width, source.height, source.vFactor);
  const int64_t step = int64_t(1) << options.dcShift;
  for (int p = 0; p < 3; ++p) {
    const int bw = blocksWide(p, source.width), bh = blocksHigh(p, source.height, source.vFactor);
    PlaneCode& code = result.code[p];
    code = PlaneCode(bw, bh);
    std::vector<int> dcs(size_t(bw) * bh, 0), counts(size_t(bw) * bh, kRaw);
    auto sample = [&](int bx, int by, int k) { return int(source.at(p, bx * 4 + k % 4, by * 4 + k / 4)); };

    // DCs in decoding order, each as near the block mean as the shift allows.
    for (int by = 0; by < bh; ++by)
      for (int bx = 0; bx < bw; ++bx) {
        int sum = 0;
        for (int k = 0; k < 16; ++k) sum += sample(bx, by, k);
        const int target = (sum + 8) / 16;
        const int pred = predictDc(dcs, bw, bx, by);
        int64_t delta = 0;
        if (options.dcShift < 8) {
          const int64_t d = target - pred;
          delta = (d >= 0 ? (d + step / 2) : -((-d + step / 2))) / step * step;
          if (pred + delta > 255) delta -= step;
          if (pred + delta < 0) delta += step;
        }
        dcs[size_t(by) * bw + bx] = int(pred + delta);
      }

    auto fits = [&](int bx, int by, const int* rebuilt) {
      for (int k = 0; k < 16; ++k)
        if (std::abs(rebuilt[k] - sample(bx, by, k)) > options.threshold) return false;
      return true;
    };
    // Flat where it fits; smooth is tried everywhere else and given up where it
    // does not fit, which changes what its neighbours see, until nothing changes.
    std::deque<size_t> work;
    for (int by = 0; by < bh; ++by)
      for (int bx = 0; bx < bw; ++bx) {
        const size_t i = size_t(by) * bw + bx;
        int flat[16];
        std::fill(flat, flat + 16, dcs[i]);
        if (options.useFlat && fits(bx, by, flat)) {
          counts[i] = kFlat;
        } else if (options.useSmooth) {
          counts[i] = kSmooth;
          work.push_back(i);
        }
      }
    std::vector<bool> queued(counts.size(), false);
    for (size_t i : work) queued[i] = true;
    while (!work.empty()) {
      const size_t i = work.front();
      work.pop_front();
      queued[i] = false;
      if (counts[i] != kSmooth) continue;
      const int bx = int(i % bw), by = int(i / bw);
      int rebuilt[16];
      smoothBlock(dcs, counts, bw, bh, bx, by, rebuilt);
      if (fits(bx, by, rebuilt)) continue;
      counts[i] = kRaw;
      auto requeue = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= bw || y >= bh) return;
        const size_t j = size_t(y) * bw + x;
        if (counts[j] == kSmooth && !queued[j]) work.push_back(j), queued[j] = true;
      };
      requeue(bx - 1, by);
      requeue(bx + 1, by);
      requeue(bx, by - 1);
      requeue(bx, by + 1);
    }

    for (int by = 0; by < bh; ++by)
      for (int bx = 0; bx < bw; ++bx) {
        const size_t i = size_t(by) * bw + bx;
        BlockCode& b = code.at(bx, by);
        b.count = counts[i];
        b.dc = uint8_t(dcs[i]);
        int rebuilt[16];
        if (counts[i] == kSmooth) {
          smoothBlock(dcs, counts, bw, bh, bx, by, rebuilt);
        } else {
          for (int k = 0; k < 16; ++k) rebuilt[k] = counts[i] == kFlat ? dcs[i] : sample(bx, by, k);
          if (counts[i] == kRaw)
            for (int k = 0; k < 16; ++k) b.raw.push_back(uint8_t(rebuilt[k]));
        }
        for (int k = 0; k < 16; ++k) result.recon.at(p, bx * 4 + k % 4, by * 4 + k / 4) = uint8_t(rebuilt[k]);
      }
  }
  result.page = encodeBlocks(source.width, source.height, result.code, options);
  return result;
}

std::array<PlaneCode, 3> randomBlocks(int width, int height, int vFactor, uint32_t seed) {
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&](uint32_t n) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state % n;
  };
  std::array<PlaneCode, 3> planes;
  for (int p = 0; p < 3; ++p) {
    planes[p] = PlaneCode(blocksWide(p, width), blocksHigh(p, height, vFactor));
    for (BlockCode& b : planes[p].blocks) {
      static const int kCounts[] = {kFlat, kSmooth, kRaw, kPattern, 1, 1, 2, 3, 4};
      b.count = kCounts[next(9)];
      b.dc = uint8_t(64 + next(128));
      if (b.count == kRaw) {
        for (int k = 0; k < 16; ++k) b.raw.push_back(uint8_t(next(256)));
      } else if (b.count == kPattern) {
        b.raw.push_back(uint8_t(next(256)));
        b.scaleCodes.push_back(int(next(2)));  // class + 4 x code stays below 8
      } else if (b.count != kFlat && b.count != kSmooth) {
        for (int j = 0; j < b.count; ++j) {
          b.raw.push_back(uint8_t((next(2) << 7) | (next(4) << 5) | next(16)));  // index below 4096
          b.raw.push_back(uint8_t(next(256)));
          b.scaleCodes.push_back(j == 0 ? int(next(24)) : int(next(2)));
        }
      }
    }
  }
  return planes;
}

std::vector<uint8_t> expectedBitmap(const Image& img, const PageOptions& o) {
  const int left = o.trimmed ? o.trimHorizontal >> 4 : 0, right = o.trimmed ? o.trimHorizontal & 15 : 0;
  const int top = o.trimmed ? o.trimVertical >> 4 : 0, bottom = o.trimmed ? o.trimVertical & 15 : 0;
  const int w = img.width - left - right, h = img.height - top - bottom;
  if (w <= 0 || h <= 0) throw EncodeError("nothing left after trimming");
  const size_t row = (size_t(w) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> bmp(54 + row * h, 0);
  auto le32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = uint8_t(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  le32(2, uint32_t(bmp.size()));
  le32(10, 54);
  le32(14, 40);
  le32(18, uint32_t(w));
  le32(22, uint32_t(-h));
  bmp[26] = 1;
  bmp[28] = 24;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const int x = c + left, y = r + top;
      const int Y = img.at(0, x, y);
      const int cy = img.vFactor == 2 ? y / 2 : y;
      const int U = img.at(1, x / 2, cy) - 128, V = img.at(2, x / 2, cy) - 128;
      uint8_t* px = &bmp[54 + size_t(r) * row + size_t(c) * 3];
      px[0] = uint8_t(clampByte(((298 * Y + 517 * U + 60896) >> 8) - 256));
      px[1] = uint8_t(clampByte(((298 * Y - 208 * V - 100 * U + 60896) >> 8) - 256));
      px[2] = uint8_t(clampByte(((298 * Y + 409 * V + 60896) >> 8) - 256));
    }
  return bmp;
}

}  // namespace hvqenc
