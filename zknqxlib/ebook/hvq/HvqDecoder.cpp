#include "zknqxlib/ebook/hvq/HvqDecoder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Most significant bit first, from a 64-bit window that is refilled a word
// at a time. Past the end the window fills with zeros, and the reader has
// failed once it has handed out any of them: every loop stays bounded and
// the caller checks once.
class BitReader {
 public:
  void init(const uint8_t* data, uint64_t bytes) {
    next_ = data;
    end_ = data + bytes;
    empty_ = bytes == 0;
  }
  bool empty() const { return empty_; }
  bool failed() const { return failed_ || held_ < padding_; }
  void fail() { failed_ = true; }

  // At least 57 bits in the window afterwards.
  void fill() {
    if (held_ > 56) return;
    if (end_ - next_ >= 8) {
      uint64_t word;
      std::memcpy(&word, next_, 8);
      // The window's bits past held_ are zeros or this word's own, so or-ing
      // the word in keeps them; whole bytes are taken, the rest are read again.
      window_ |= __builtin_bswap64(word) >> held_;
      next_ += (63 - held_) >> 3;
      held_ |= 56;
    } else {
      fillSlowly();
    }
  }
  // The next n bits (1..32) after fill(), without taking them.
  unsigned peek(int n) const { return unsigned(window_ >> (64 - n)); }
  void skip(int n) {
    window_ <<= n;
    held_ -= n;
  }
  unsigned bits(int n) {
    fill();
    const unsigned v = peek(n);
    skip(n);
    return v;
  }
  unsigned bit() { return bits(1); }
  // Bits not yet taken before the end.
  uint64_t bitsLeft() const {
    const int64_t left = int64_t(end_ - next_) * 8 + held_ - padding_;
    return left > 0 ? uint64_t(left) : 0;
  }

 private:
  void fillSlowly() {
    while (held_ <= 56) {
      uint64_t byte = 0;
      if (next_ < end_)
        byte = *next_++;
      else
        padding_ += 8;
      window_ |= byte << (56 - held_);
      held_ += 8;
    }
  }

  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint64_t window_ = 0;
  int held_ = 0;         // bits in the window, zeros past the end included
  int64_t padding_ = 0;  // zero bits put in past the end
  bool empty_ = true;
  bool failed_ = false;
};

// The raw sub-streams hold whole bytes only, taken a block row at a time.
struct ByteReader {
  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;

  bool has(uint64_t n) const { return uint64_t(end - next) >= n; }
};

// Nodes below 256 are leaves named by their value; inner nodes follow.
struct Tree {
  static constexpr int kLookupBits = 10;

  uint16_t child[256 + kMaxInnerNodes][2] = {};
  uint16_t root = 0;

  bool read(BitReader& in) {
    int inner = 0;
    if (in.bit() == 0) {
      root = uint16_t(in.bits(8));
      return !in.failed();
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
      if (in.failed()) return false;
      Slot& top = stack[depth - 1];
      uint16_t node;
      const bool isInner = in.bit() == 1;
      if (isInner) {
        if (inner >= kMaxInnerNodes) return false;
        node = uint16_t(256 + inner++);
      } else {
        node = uint16_t(in.bits(8));
      }
      child[top.node][top.side] = node;
      if (top.side == 0)
        top.side = 1;
      else
        --depth;
      if (isInner) stack[depth++] = {node, 0};
    }
    return !in.failed();
  }

  // The first kLookupBits of a code at once: the node they lead to (a leaf,
  // or the inner node to go on from) and how many bits that took.
  struct Step {
    uint16_t node;
    uint8_t bits;
  };
  Step first[1 << kLookupBits] = {};

  // Walks the tree to kLookupBits deep; a leaf above that fills the whole
  // range of lookups that begin with its code.
  void buildLookup() {
    if (root < 256) return;
    struct Item {
      uint16_t node;
      uint16_t prefix;
      int depth;
    };
    Item stack[kLookupBits + 2];
    int top = 0;
    stack[top++] = {root, 0, 0};
    while (top > 0) {
      const Item it = stack[--top];
      if (it.node < 256 || it.depth == kLookupBits) {
        const int span = 1 << (kLookupBits - it.depth);
        const int from = it.prefix << (kLookupBits - it.depth);
        for (int i = 0; i < span; ++i) first[from + i] = {it.node, uint8_t(it.depth)};
      } else {
        stack[top++] = {child[it.node][1], uint16_t(it.prefix << 1 | 1), it.depth + 1};
        stack[top++] = {child[it.node][0], uint16_t(it.prefix << 1), it.depth + 1};
      }
    }
  }

  // Up to two codes from the next kPairBits: their leaves, how many (0 when
  // even the first is longer) and the bits they take.
  static constexpr int kPairBits = 12;
  struct Pair {
    uint8_t leaf[2];
    uint8_t codes;
    uint8_t bits;
  };
  std::unique_ptr<Pair[]> pairs;

  // From the first-step lookup: a first code longer than kLookupBits is left
  // to decode().
  void buildPairs() {
    if (root < 256) return;
    static_assert(kPairBits >= kLookupBits && kPairBits <= 16);
    constexpr unsigned kMask = (1u << kPairBits) - 1;
    pairs = std::make_unique<Pair[]>(size_t(1) << kPairBits);
    for (unsigned v = 0; v <= kMask; ++v) {
      Pair pair = {{0, 0}, 0, 0};
      const Step a = first[v >> (kPairBits - kLookupBits)];
      if (a.node < 256) {
        pair = {{uint8_t(a.node), 0}, 1, a.bits};
        // The rest of the bits, zeros after them: a second code that ends
        // within the rest did not read the zeros.
        const Step b = first[((v << a.bits) & kMask) >> (kPairBits - kLookupBits)];
        if (b.node < 256 && a.bits + b.bits <= kPairBits)
          pair = {{uint8_t(a.node), uint8_t(b.node)}, 2, uint8_t(a.bits + b.bits)};
      }
      pairs[v] = pair;
    }
  }

  // count codes into out, two at a time where they fit the pair lookup.
  void decodeMany(BitReader& in, int8_t* out, uint64_t count) const {
    uint64_t i = 0;
    if (pairs) {
      while (i + 1 < count) {
        in.fill();
        const Pair pair = pairs[in.peek(kPairBits)];
        if (pair.codes == 0) {
          out[i++] = int8_t(decode(in));
          continue;
        }
        out[i] = int8_t(pair.leaf[0]);
        out[i + 1] = int8_t(pair.leaf[1]);  // taken again when only one fitted
        in.skip(pair.bits);
        i += pair.codes;
      }
    }
    for (; i < count; ++i) out[i] = int8_t(decode(in));
  }

  // A single-leaf tree reads no bits.
  unsigned decode(BitReader& in) const {
    if (root < 256) return root;
    in.fill();
    const Step s = first[in.peek(kLookupBits)];
    in.skip(s.bits);
    unsigned n = s.node;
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

// Largest magnitude in a table, in 64 bits.
int64_t largest(const int32_t* values, size_t n) {
  int64_t most = 0;
  for (size_t i = 0; i < n; ++i)
    most = std::max(most, values[i] < 0 ? -int64_t(values[i]) : int64_t(values[i]));
  return most;
}

// How many products floor(s * b / 2^16) with |s| <= maxScale and |b| <=
// maxCoefficient a 32-bit sum holds exactly: each is at most
// maxScale * maxCoefficient / 2^16 + 1 in magnitude, so n of them, and every
// partial sum, stay within int32 while n times that bound does. Zero when the
// halves the wide path splits the factors into would not fit 16 bits.
int exactTerms(int64_t maxScale, int64_t maxCoefficient) {
  constexpr int64_t kHalvesFit = (int64_t(1) << 31) - (int64_t(1) << 15);
  if (maxScale >= kHalvesFit || maxCoefficient >= kHalvesFit) return 0;
  const int64_t term = maxScale * maxCoefficient / 65536 + 1;
  return int(std::min<int64_t>(INT32_MAX / term, 255));
}

#ifdef __SSE2__
// floor(s * b / 2^16) for four coefficients b at once in 32-bit lanes. With
// s and b split into signed 16-bit halves, s = sh 2^16 + sl and b = bh 2^16 +
// bl, the product is sh bh 2^16 + (sh bl + sl bh) + floor(sl bl / 2^16)
// exactly: one multiply-add, one high product and one low product. Every
// step is exact modulo 2^32, so the result is exact whenever the true value
// fits 32 bits (exactTerms).
struct SplitScale {
  __m128i cross;  // (sh, sl) against (bl, bh)
  __m128i low;    // (sl, 0)
  __m128i high;   // (0, sh)
};

inline __m128i pairOf(int a, int b) {
  return _mm_set1_epi32(int32_t(uint32_t(uint16_t(a)) | uint32_t(uint16_t(b)) << 16));
}

inline SplitScale splitScale(int32_t s) {
  const int sl = int16_t(uint16_t(uint32_t(s)));
  const int sh = (s - sl) >> 16;
  return {pairOf(sh, sl), pairOf(sl, 0), pairOf(0, sh)};
}

// Four coefficients with their (bl, bh) in the lane's halves: a negative low
// half borrows one from the high.
inline __m128i halves(const int32_t* b) {
  const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return _mm_add_epi32(word, _mm_slli_epi32(_mm_and_si128(word, _mm_set1_epi32(0x8000)), 1));
}

inline __m128i splitProducts(__m128i v, const SplitScale& s) {
  const __m128i cross = _mm_madd_epi16(v, s.cross);
  const __m128i low = _mm_srai_epi32(_mm_madd_epi16(v, s.low), 16);
  const __m128i high = _mm_mullo_epi16(v, s.high);
  return _mm_add_epi32(_mm_add_epi32(cross, low), high);
}

inline __m128i products4(const int32_t* b, const SplitScale& s) { return splitProducts(halves(b), s); }

// The library's own codebook already in halves, built once.
struct CodebookHalves {
  __m128i block[kHvqCodebookBlocks][4];
};

const __m128i* builtinHalves() {
  static const std::unique_ptr<CodebookHalves> table = [] {
    auto t = std::make_unique<CodebookHalves>();
    const HvqTables& own = HvqBuiltinTables();
    for (int i = 0; i < kHvqCodebookBlocks; ++i)
      for (int r = 0; r < 4; ++r) t->block[i][r] = halves(own.codebook[i] + 4 * r);
    return t;
  }();
  return &table->block[0][0];
}

// The split of every signed basis scale, indexed by the sign (0x80) and the
// scale index.
const SplitScale* splitScales() {
  static const std::array<SplitScale, 256> table = [] {
    std::array<SplitScale, 256> t{};
    const auto& scales = HvqScaleTable();
    for (int i = 0; i < kHvqScaleEntries; ++i) {
      t[size_t(i)] = splitScale(scales[size_t(i)]);
      t[size_t(0x80 | i)] = splitScale(-scales[size_t(i)]);
    }
    return t;
  }();
  return table.data();
}

// The block from its four rows of sums: g + (sum >> 16), clamped.
inline void storeSums(uint8_t* out, int stride, int g, const __m128i sum[4]) {
  const __m128i dc = _mm_set1_epi32(g);
  __m128i row[4];
  for (int r = 0; r < 4; ++r) row[r] = _mm_add_epi32(_mm_srai_epi32(sum[r], 16), dc);
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(row[0], row[1]), _mm_packs_epi32(row[2], row[3]));
  alignas(16) uint8_t block[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(block), bytes);
  for (int r = 0; r < 4; ++r) std::memcpy(out + r * stride, block + 4 * r, 4);
}
#endif

class Decoder {
 public:
  Decoder(const uint8_t* stream, size_t size, HvqPlanes& planes, const HvqTables& tables)
      : stream_(stream), size_(size), planes_(planes), tables_(tables), scales_(HvqScaleTable()) {}

  bool run() {
    if (size_ < kStreamHead) return false;
    shift_ = stream_[1] & 31;
    const uint8_t* data[kSubStreams];
    uint64_t length[kSubStreams];
    for (int i = 0; i < kSubStreams; ++i) {
      const uint64_t at = kStreamHead + uint64_t(be32(stream_ + 8 + 4 * i));
      if (at + 4 > size_) return false;
      length[i] = be32(stream_ + at);
      if (at + 4 + length[i] > size_) return false;
      data[i] = stream_ + at + 4;
      sub_[i].init(data[i], length[i]);
    }
    for (int p = 0; p < 3; ++p) raw_[p] = {data[kRawStream[p]], data[kRawStream[p]] + length[kRawStream[p]]};
    if (!readTree(treeB_, 0) || !readTree(treeD_, 4) || !readTree(treeS_, 5) || !readTree(treeR_, 13))
      return false;
    treeS_.buildPairs();

    setUpPlanes();
    readCountsAndDc();
    if (anyFailed()) return false;
    for (int p = 0; p < 3; ++p)
      if (!reconstruct(p)) return false;
    return !anyFailed();
  }

 private:
  static constexpr int kRawStream[3] = {6, 9, 12};
  static constexpr int kScaleStream[3] = {5, 8, 11};

  bool readTree(Tree& tree, int from) {
    if (sub_[from].empty()) return true;  // a single leaf of value 0
    if (!tree.read(sub_[from])) return false;
    tree.buildLookup();
    return true;
  }

  bool anyFailed() const {
    for (const BitReader& r : sub_)
      if (r.failed()) return true;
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

  // Basis counts and DCs in one pass over the blocks: their sub-streams are
  // apart, so the code reads of the three chains overlap.
  void readCountsAndDc() {
    DcChain luma{&sub_[4], &sub_[13]};
    unsigned run = 0;
    Plane& y = plane_[0];
    for (int by = 0; by < y.blocksHigh && !luma.broken; ++by) {
      const uint8_t* above = y.entry(0, by - 1);
      uint8_t* row = y.entry(0, by);
      for (int bx = 0; bx < y.blocksWide; ++bx) {
        row[2 * bx + 1] = uint8_t(nextCount(run, 0, 1));
        nextDc(luma, above, row, bx);
      }
    }
    DcChain chroma[2] = {{&sub_[7], &sub_[14]}, {&sub_[10], &sub_[15]}};
    run = 0;
    Plane& u = plane_[1];
    Plane& v = plane_[2];
    for (int by = 0; by < u.blocksHigh && !chroma[0].broken && !chroma[1].broken; ++by) {
      const uint8_t* aboveU = u.entry(0, by - 1);
      const uint8_t* aboveV = v.entry(0, by - 1);
      uint8_t* eu = u.entry(0, by);
      uint8_t* ev = v.entry(0, by);
      for (int bx = 0; bx < u.blocksWide; ++bx) {
        const unsigned code = nextCount(run, 2, 3);
        eu[2 * bx + 1] = uint8_t(code & 15);
        ev[2 * bx + 1] = uint8_t(code >> 4);
        nextDc(chroma[0], aboveU, eu, bx);
        nextDc(chroma[1], aboveV, ev, bx);
      }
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

  struct DcChain {
    BitReader* in;
    BitReader* runs;
    unsigned run = 0;
    bool broken = false;
  };

  // One block's DC: the prediction from above (and left) plus a delta of
  // codes in units of 1 << shift, or a zero delta from a run.
  void nextDc(DcChain& d, const uint8_t* above, uint8_t* row, int bx) {
    const int up = above[2 * bx];
    const int pred = bx == 0 ? up : (up + row[2 * bx - 2] + 1) / 2;
    int64_t delta = 0;
    if (d.run > 0) {
      --d.run;
    } else if (!d.broken) {
      const int64_t low = -(int64_t(128) << shift_);
      const int64_t high = int64_t(127) << shift_;
      int64_t value;
      int chain = 0;
      do {
        value = int64_t(int8_t(treeD_.decode(*d.in))) * (int64_t(1) << shift_);
        delta += value;
        if (++chain > kMaxDcChain) {
          d.in->fail();
          d.broken = true;
          return;
        }
      } while (value <= low || value >= high);
      if (delta == 0) d.run = treeR_.decode(*d.runs);
    }
    row[2 * bx] = uint8_t((pred + delta) & 255);
  }

  // How many bases a block may sum in 32 bits, worked out on the first block
  // that needs it.
  int exactBases() {
    if (exactBases_ < 0) {
      const int64_t maxScale = largest(scales_.data(), scales_.size());
      const int64_t maxBasis = &tables_ == &HvqBuiltinTables()
                                   ? builtinLargestBasis()
                                   : largest(&tables_.codebook[0][0], kHvqCodebookBlocks * 16);
      exactBases_ = exactTerms(maxScale, maxBasis);
#ifdef __SSE2__
      if (&tables_ == &HvqBuiltinTables()) ownHalves_ = builtinHalves();
#endif
    }
    return exactBases_;
  }
  static int64_t builtinLargestBasis() {
    static const int64_t most = largest(&HvqBuiltinTables().codebook[0][0], kHvqCodebookBlocks * 16);
    return most;
  }
  bool exactPatterns() {
    if (exactPatterns_ < 0)
      exactPatterns_ = exactTerms(largest(tables_.patternScale, kHvqPatternScales),
                                  largest(&tables_.pattern[0][0], kHvqPatterns * 16)) >= 1;
    return exactPatterns_ > 0;
  }

  // Block kinds by basis count, and what each takes from the raw and the
  // scale-code sub-streams.
  enum Kind : uint8_t { kFlat, kSmooth, kRaw, kPattern, kOne, kTwo, kThree, kFour, kMany, kKinds };
  struct KindTable {
    uint8_t kind[256];
    uint16_t rawBytes[256];
    uint8_t codes[256];
  };
  static const KindTable& kinds() {
    static const KindTable table = [] {
      KindTable t{};
      for (int c = 0; c < 256; ++c) {
        const bool listed = c != 0 && c != 6 && c != 7 && c != 8;
        t.kind[c] = uint8_t(c == 8   ? int(kFlat)
                            : c == 0 ? int(kSmooth)
                            : c == 6 ? int(kRaw)
                            : c == 7 ? int(kPattern)
                            : c <= 4 ? int(kOne) + c - 1
                                     : int(kMany));
        t.rawBytes[c] = uint16_t(listed ? 2 * c : c == 6 ? 16 : c == 7 ? 1 : 0);
        t.codes[c] = uint8_t(listed ? c : c == 7 ? 1 : 0);
      }
      return t;
    }();
    return table;
  }

  // A block row at a time: the row's raw bytes and scale codes are taken in
  // stream order first, then the blocks are drawn kind by kind, so that the
  // drawing does not branch on each block's kind.
  bool reconstruct(int p) {
    ByteReader& raw = raw_[p];
    BitReader& scaleCodes = sub_[kScaleStream[p]];
    Plane& pl = plane_[p];
    const KindTable& table = kinds();
    const int stride = pl.stride;
    const int bw = pl.blocksWide;
    jobs_.resize(size_t(bw));
    for (int by = 0; by < pl.blocksHigh; ++by) {
      const uint8_t* above = pl.entry(0, by == 0 ? by : by - 1);
      const uint8_t* row = pl.entry(0, by);
      const uint8_t* below = pl.entry(0, by == pl.blocksHigh - 1 ? by : by + 1);
      uint8_t* outRow = pl.pixels + size_t(by) * 4 * stride;

      int count[kKinds] = {};
      uint64_t rawNeed = 0, codeNeed = 0;
      for (int bx = 0; bx < bw; ++bx) {
        const int c = row[2 * bx + 1];
        ++count[table.kind[c]];
        rawNeed += table.rawBytes[c];
        codeNeed += table.codes[c];
      }
      // Short of raw bytes or scale codes: the page is cut or corrupt.
      if (!raw.has(rawNeed) || (treeS_.root >= 256 && codeNeed > scaleCodes.bitsLeft())) return false;
      if (codes_.size() < codeNeed) codes_.resize(codeNeed);
      treeS_.decodeMany(scaleCodes, codes_.data(), codeNeed);
      if (scaleCodes.failed()) return false;

      int start[kKinds + 1];
      start[0] = 0;
      for (int k = 0; k < kKinds; ++k) start[k + 1] = start[k] + count[k];
      int at[kKinds];
      std::copy(start, start + kKinds, at);
      uint32_t rawAt = 0, codeAt = 0;
      for (int bx = 0; bx < bw; ++bx) {
        const int c = row[2 * bx + 1];
        jobs_[size_t(at[table.kind[c]]++)] = {uint32_t(bx), rawAt, codeAt};
        rawAt += table.rawBytes[c];
        codeAt += table.codes[c];
      }
      const uint8_t* bytes = raw.next;
      raw.next += rawNeed;
      const int8_t* codes = codes_.data();
      auto jobsOf = [&](int k) { return std::pair{jobs_.data() + start[k], jobs_.data() + start[k + 1]}; };

      for (auto [j, end] = jobsOf(kFlat); j < end; ++j) {
        const uint32_t four = uint32_t(row[2 * j->bx]) * 0x01010101u;
        for (int r = 0; r < 4; ++r) std::memcpy(outRow + 4 * j->bx + r * stride, &four, 4);
      }
      for (auto [j, end] = jobsOf(kSmooth); j < end; ++j) {
        const int bx = int(j->bx);
        const int g = row[2 * bx];
        const int rightCol = bx == bw - 1 ? bx : bx + 1;
        // The left neighbour lends its DC only when it is smooth or flat itself.
        const int left = bx > 0 && (row[2 * bx - 1] == 0 || row[2 * bx - 1] == 8) ? row[2 * bx - 2] : g;
        smooth(outRow + 4 * bx, stride, g, neighbour(above + 2 * bx, g), neighbour(below + 2 * bx, g),
               neighbour(row + 2 * rightCol, g), left);
      }
      for (auto [j, end] = jobsOf(kRaw); j < end; ++j)
        for (int r = 0; r < 4; ++r) std::memcpy(outRow + 4 * j->bx + r * stride, bytes + j->raw + 4 * r, 4);
      for (auto [j, end] = jobsOf(kPattern); j < end; ++j)
        if (!pattern(outRow + 4 * j->bx, stride, row[2 * j->bx], bytes[j->raw], codes[j->code])) return false;
      for (auto [j, end] = jobsOf(kOne); j < end; ++j)
        if (!bases<1>(outRow + 4 * j->bx, stride, row[2 * j->bx], 1, bytes + j->raw, codes + j->code))
          return false;
      for (auto [j, end] = jobsOf(kTwo); j < end; ++j)
        if (!bases<2>(outRow + 4 * j->bx, stride, row[2 * j->bx], 2, bytes + j->raw, codes + j->code))
          return false;
      for (auto [j, end] = jobsOf(kThree); j < end; ++j)
        if (!bases<3>(outRow + 4 * j->bx, stride, row[2 * j->bx], 3, bytes + j->raw, codes + j->code))
          return false;
      for (auto [j, end] = jobsOf(kFour); j < end; ++j)
        if (!bases<4>(outRow + 4 * j->bx, stride, row[2 * j->bx], 4, bytes + j->raw, codes + j->code))
          return false;
      for (auto [j, end] = jobsOf(kMany); j < end; ++j)
        if (!bases<0>(outRow + 4 * j->bx, stride, row[2 * j->bx], row[2 * j->bx + 1], bytes + j->raw,
                      codes + j->code))
          return false;
    }
    return true;
  }

  bool pattern(uint8_t* out, int stride, int g, unsigned a, int code) {
    const int64_t index = int64_t((a >> 5) & 3) + 4 * int64_t(code);
    if (index < 0 || index >= kHvqPatternScales) return false;
    const int64_t scale = (a & 0x80) ? -int64_t(tables_.patternScale[index]) : tables_.patternScale[index];
    const int32_t* pattern = tables_.pattern[a & 31];
#ifdef __SSE2__
    if (exactPatterns()) {
      const SplitScale s = splitScale(int32_t(scale));
      __m128i sum[4];
      for (int r = 0; r < 4; ++r) sum[r] = products4(pattern + 4 * r, s);
      storeSums(out, stride, g, sum);
      return true;
    }
#endif
    for (int k = 0; k < 16; ++k) {
      const int64_t coef = (scale * pattern[k]) >> 16;
      out[(k >> 2) * stride + (k & 3)] = clamp8(g + (coef >> 16));
    }
    return true;
  }

  // A block of c bases (two raw bytes and a scale code each): the sum of
  // floor(scale * basis / 2^16), then g + (sum >> 16). One basis beyond the
  // codebook leaves its block as it is; in a longer list it fails the page.
  // Fixed is c for the short lists, 0 for the rest.
  template <int Fixed>
  bool bases(uint8_t* out, int stride, int g, int c, const uint8_t* bytes, const int8_t* codes) {
    if (Fixed > 0) c = Fixed;
    int64_t codeSum = 0;
#ifdef __SSE2__
    if (c <= exactBases()) {
      const SplitScale* split = splitScales();
      __m128i sum[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
      for (int j = 0; j < c; ++j) {
        const unsigned t1 = bytes[2 * j], t2 = bytes[2 * j + 1];
        codeSum += codes[j];
        const int64_t scaleIndex = int64_t((t1 >> 5) & 3) + 4 * codeSum;
        if (scaleIndex < 0 || scaleIndex >= kHvqScaleEntries) return false;
        const unsigned index = (t1 & 31) << 8 | t2;
        if (index >= kHvqCodebookBlocks) return c == 1;
        const SplitScale& s = split[(t1 & 0x80) | scaleIndex];
        if (ownHalves_) {
          const __m128i* basis = ownHalves_ + size_t(index) * 4;
          for (int r = 0; r < 4; ++r) sum[r] = _mm_add_epi32(sum[r], splitProducts(basis[r], s));
        } else {
          const int32_t* basis = tables_.codebook[index];
          for (int r = 0; r < 4; ++r) sum[r] = _mm_add_epi32(sum[r], products4(basis + 4 * r, s));
        }
      }
      storeSums(out, stride, g, sum);
      return true;
    }
#endif
    int64_t coef[16] = {};
    for (int j = 0; j < c; ++j) {
      const unsigned t1 = bytes[2 * j], t2 = bytes[2 * j + 1];
      codeSum += codes[j];
      const int64_t scaleIndex = int64_t((t1 >> 5) & 3) + 4 * codeSum;
      if (scaleIndex < 0 || scaleIndex >= kHvqScaleEntries) return false;
      const unsigned index = (t1 & 31) << 8 | t2;
      if (index >= kHvqCodebookBlocks) return c == 1;
      const int64_t scale = (t1 & 0x80) ? -int64_t(scales_[scaleIndex]) : scales_[scaleIndex];
      const int32_t* basis = tables_.codebook[index];
      for (int k = 0; k < 16; ++k) coef[k] += (scale * basis[k]) >> 16;
    }
    for (int k = 0; k < 16; ++k) out[(k >> 2) * stride + (k & 3)] = clamp8(g + (coef[k] >> 16));
    return true;
  }

  // A textured neighbour does not lend its DC; the block uses its own.
  static int neighbour(const uint8_t* e, int g) {
    return (e[1] & 0x77) == 0 ? e[0] : g;
  }

  int signedCode(BitReader& in) const {
    return int8_t(treeS_.decode(in));
  }

  static void smooth(uint8_t* out, int stride, int g, int l, int o, int t, int u) {
#ifdef __SSE2__
    // The sixteen weighted sums below, eight at a time in 16-bit lanes (they
    // stay within -510..2550).
    const __m128i value[5] = {_mm_set1_epi16(int16_t(g)), _mm_set1_epi16(int16_t(l)),
                              _mm_set1_epi16(int16_t(o)), _mm_set1_epi16(int16_t(t)),
                              _mm_set1_epi16(int16_t(u))};
    static const int16_t kWeights[2][5][8] = {
        {{6, 8, 8, 6, 8, 10, 10, 8},
         {2, 2, 2, 2, 0, 0, 0, 0},
         {-1, -1, -1, -1, -1, -1, -1, -1},
         {-1, -1, 0, 2, -1, -1, 0, 2},
         {2, 0, -1, -1, 2, 0, -1, -1}},
        {{8, 10, 10, 8, 6, 8, 8, 6},
         {-1, -1, -1, -1, -1, -1, -1, -1},
         {0, 0, 0, 0, 2, 2, 2, 2},
         {-1, -1, 0, 2, -1, -1, 0, 2},
         {2, 0, -1, -1, 2, 0, -1, -1}},
    };
    __m128i half[2];
    for (int h = 0; h < 2; ++h) {
      __m128i sum = _mm_set1_epi16(4);
      for (int i = 0; i < 5; ++i)
        sum = _mm_add_epi16(
            sum,
            _mm_mullo_epi16(value[i], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kWeights[h][i]))));
      half[h] = _mm_srai_epi16(sum, 3);
    }
    alignas(16) uint8_t block[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(block), _mm_packus_epi16(half[0], half[1]));
    for (int r = 0; r < 4; ++r) std::memcpy(out + r * stride, block + 4 * r, 4);
#else
    const int a[16] = {
        2 * l + 2 * u - o - t + 6 * g,
        2 * l - o - t + 8 * g,
        2 * l - o - u + 8 * g,
        2 * l + 2 * t - o - u + 6 * g,
        2 * u - o - t + 8 * g,
        10 * g - o - t,
        10 * g - u - o,
        2 * t - o - u + 8 * g,
        2 * u - l - t + 8 * g,
        10 * g - l - t,
        10 * g - l - u,
        2 * t - l - u + 8 * g,
        2 * u + 2 * o - l - t + 6 * g,
        2 * o - l - t + 8 * g,
        2 * o - l - u + 8 * g,
        2 * o + 2 * t - l - u + 6 * g,
    };
    for (int k = 0; k < 16; ++k) out[(k >> 2) * stride + (k & 3)] = clamp8((a[k] + 4) >> 3);
#endif
  }

  const uint8_t* stream_;
  size_t size_;
  HvqPlanes& planes_;
  const HvqTables& tables_;
  const std::array<int32_t, kHvqScaleEntries>& scales_;
  int shift_ = 0;
  int exactBases_ = -1;
  int exactPatterns_ = -1;
#ifdef __SSE2__
  const __m128i* ownHalves_ = nullptr;
#endif
  BitReader sub_[kSubStreams];
  ByteReader raw_[3];
  Tree treeB_, treeD_, treeS_, treeR_;
  Plane plane_[3];
  struct Job {
    uint32_t bx;
    uint32_t raw;   // first raw byte, from the row's first
    uint32_t code;  // first scale code, from the row's first
  };
  std::vector<Job> jobs_;
  std::vector<int8_t> codes_;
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

// One output row of columns [x, end), pixel by pixel. Two columns share one
// chroma sample: its terms are looked up once for both. Each pixel is
// assembled apart and stored whole, so the byte stores do not make the
// compiler reload the tables and rows after each one.
void convertRowScalar(const ColourTables& t, const uint8_t* __restrict ys, const uint8_t* __restrict us,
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

#ifdef __SSE2__
// Sixteen pixels from an even column, for one row or for two rows that share
// their chroma row, in 16-bit lanes. The formula's (298 Y + k C - 4640) >> 8
// does not fit 16 bits, so the multiples of 256 are taken out first: blue is
// Y + 2U + ((42 Y + 5 U - 4640) >> 8), green Y - V + ((42 Y - 100 U + 48 V -
// 4640) >> 8), red Y + V + ((42 Y + 153 V - 4640) >> 8), with U and V less
// 128. The inner sums stay within -24224..25501 and the results within
// -277..535, and the byte packing clamps to 0..255.
//
// Each store writes eight bytes for two pixels, the last two of them the
// next pixel's, so the caller leaves at least one pixel after the sixteen.
template <int Rows>
inline void convert16(const uint8_t* const ys[Rows], const uint8_t* us, const uint8_t* vs,
                      uint8_t* const dst[Rows]) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bias = _mm_set1_epi16(128);
  const __m128i k = _mm_set1_epi16(-4640);
  const __m128i u =
      _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(us)), zero), bias);
  const __m128i v =
      _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(vs)), zero), bias);
  // Per chroma sample: the whole part and the part within the shift, each
  // twice, for the two columns the sample serves.
  const __m128i terms[6] = {
      _mm_add_epi16(u, u),
      _mm_add_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(5)), k),
      _mm_sub_epi16(zero, v),
      _mm_add_epi16(
          _mm_add_epi16(_mm_mullo_epi16(u, _mm_set1_epi16(-100)), _mm_mullo_epi16(v, _mm_set1_epi16(48))), k),
      v,
      _mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(153)), k),
  };
  __m128i twice[2][6];
  for (int i = 0; i < 6; ++i) {
    twice[0][i] = _mm_unpacklo_epi16(terms[i], terms[i]);
    twice[1][i] = _mm_unpackhi_epi16(terms[i], terms[i]);
  }
  for (int row = 0; row < Rows; ++row) {
    const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys[row]));
    __m128i channel[3][2];
    for (int half = 0; half < 2; ++half) {
      const __m128i y = half == 0 ? _mm_unpacklo_epi8(y8, zero) : _mm_unpackhi_epi8(y8, zero);
      const __m128i t = _mm_mullo_epi16(y, _mm_set1_epi16(42));
      for (int c = 0; c < 3; ++c)
        channel[c][half] = _mm_add_epi16(_mm_add_epi16(y, twice[half][2 * c]),
                                         _mm_srai_epi16(_mm_add_epi16(t, twice[half][2 * c + 1]), 8));
    }
    const __m128i b = _mm_packus_epi16(channel[0][0], channel[0][1]);
    const __m128i g = _mm_packus_epi16(channel[1][0], channel[1][1]);
    const __m128i r = _mm_packus_epi16(channel[2][0], channel[2][1]);
    // Words B|G, R|B' (B' the next pixel's) and G|R per pixel; a pixel pair
    // is B|G and R|B' of the first and G|R of the second: six bytes.
    const __m128i bNext = _mm_srli_si128(b, 1);
    const __m128i wordMask = _mm_set1_epi32(0xFFFF);
    uint8_t* out = dst[row];
    for (int half = 0; half < 2; ++half) {
      const __m128i bg = half == 0 ? _mm_unpacklo_epi8(b, g) : _mm_unpackhi_epi8(b, g);
      const __m128i rb = half == 0 ? _mm_unpacklo_epi8(r, bNext) : _mm_unpackhi_epi8(r, bNext);
      const __m128i gr = half == 0 ? _mm_unpacklo_epi8(g, r) : _mm_unpackhi_epi8(g, r);
      const __m128i first = _mm_or_si128(_mm_and_si128(bg, wordMask), _mm_slli_epi32(rb, 16));
      const __m128i second = _mm_srli_epi32(gr, 16);
      const __m128i pairs01 = _mm_unpacklo_epi32(first, second);
      const __m128i pairs23 = _mm_unpackhi_epi32(first, second);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), pairs01);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 6), _mm_unpackhi_epi64(pairs01, pairs01));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 12), pairs23);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 18), _mm_unpackhi_epi64(pairs23, pairs23));
      out += 24;
    }
  }
}
#endif

// Rows (one, or two sharing a chroma row) of columns [x, end).
template <int Rows>
void convertRows(const ColourTables& t, const uint8_t* const ys[Rows], const uint8_t* us, const uint8_t* vs,
                 int x, int end, uint8_t* const dst[Rows]) {
  uint8_t* at[Rows];
  for (int r = 0; r < Rows; ++r) at[r] = dst[r];
#ifdef __SSE2__
  if (x < end && (x & 1)) {
    for (int r = 0; r < Rows; ++r) convertRowScalar(t, ys[r], us, vs, x, x + 1, at[r]), at[r] += 3;
    ++x;
  }
  for (; x + 16 < end; x += 16) {
    const uint8_t* from[Rows];
    for (int r = 0; r < Rows; ++r) from[r] = ys[r] + x;
    convert16<Rows>(from, us + (x >> 1), vs + (x >> 1), at);
    for (int r = 0; r < Rows; ++r) at[r] += 48;
  }
#endif
  for (int r = 0; r < Rows; ++r) convertRowScalar(t, ys[r], us, vs, x, end, at[r]);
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

size_t HvqBitmapSize(const HvqHeader& header) {
  return kHvqBitmapHeaderSize + size_t(header.rowBytes()) * size_t(header.outputHeight);
}

void HvqPlanesToBitmap(const HvqPlanes& planes, const HvqHeader& header, std::vector<uint8_t>& out) {
  // Every byte is written: a buffer of the right size from an earlier page
  // is used as it is, without clearing it first.
  out.resize(HvqBitmapSize(header));
  HvqPlanesToBitmap(planes, header, out.data());
}

void HvqPlanesToBitmap(const HvqPlanes& planes, const HvqHeader& header, uint8_t* h) {
  const int outW = header.outputWidth, outH = header.outputHeight;
  const size_t rowBytes = size_t(header.rowBytes());
  const size_t pixelBytes = rowBytes * size_t(outH);
  std::memset(h, 0, kHvqBitmapHeaderSize);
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
  const size_t padding = rowBytes - size_t(outW) * 3;
  for (int row = 0; row < outH;) {
    const int y = row + top;
    const uint8_t* us = uPlane + size_t(y >> vs) * planes.chromaWidth;
    const uint8_t* vsRow = vPlane + size_t(y >> vs) * planes.chromaWidth;
    const int rows = vs == 1 && (y & 1) == 0 && row + 1 < outH ? 2 : 1;
    const uint8_t* ys[2] = {yPlane + size_t(y) * planes.width, yPlane + size_t(y + rows - 1) * planes.width};
    uint8_t* dst[2] = {h + kHvqBitmapHeaderSize + size_t(row) * rowBytes,
                       h + kHvqBitmapHeaderSize + size_t(row + rows - 1) * rowBytes};
    if (rows == 2)
      convertRows<2>(t, ys, us, vsRow, left, left + outW, dst);
    else
      convertRows<1>(t, ys, us, vsRow, left, left + outW, dst);
    for (int r = 0; r < rows; ++r) std::memset(dst[r] + size_t(outW) * 3, 0, padding);
    row += rows;
  }
}

bool HvqDecodePlanes(const uint8_t* data, size_t size, HvqHeader& header, HvqPlanes& planes,
                     const HvqTables* tables) {
  if (CheckHvqHeader(data, size, &header) != HVQ_OK) return false;
  planes.reset(header.width, header.height, header.vFactor);
  const std::shared_ptr<const HvqTables> installed = tables ? nullptr : HvqDefaultTables();
  return HvqDecodeImage(data + kHvqHeaderSize, size - kHvqHeaderSize, planes, tables ? *tables : *installed);
}

int DecodeHvqPage(const uint8_t* data, size_t size, std::vector<uint8_t>& out, const HvqTables* tables) {
  // out keeps its storage until the bitmap is written over it, so that a
  // caller decoding page after page into one buffer does not clear it each time.
  try {
    HvqHeader header;
    HvqPlanes planes;
    if (!HvqDecodePlanes(data, size, header, planes, tables)) {
      out.clear();
      return 4;
    }
    HvqPlanesToBitmap(planes, header, out);
  } catch (const std::bad_alloc&) {
    out.clear();
    return 4;
  }
  return 0;
}
