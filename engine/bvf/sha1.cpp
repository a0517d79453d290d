// SHA-1 (FIPS 180-1), small and self-contained: the engine links no
// crypto library and uses it only as an integrity check. Needs nothing
// else of the engine, so that the container writer builds it too.
#include <cstring>

#include "engine/bvf/zkbvf.h"

namespace {

uint32_t rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void compress(uint32_t* h, const uint8_t* block) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
           block[4 * i + 3];
  for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    uint32_t t = rol(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = rol(b, 30);
    b = a;
    a = t;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

}  // namespace

void bvf_sha1_state_init(BvfSha1State* s) {
  static const uint32_t start[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::memcpy(s->h, start, sizeof start);
  s->length = 0;
  s->fill = 0;
}

void bvf_sha1_state_update(BvfSha1State* s, const uint8_t* bytes, size_t count) {
  s->length += count;
  if (s->fill) {
    size_t take = 64 - s->fill < count ? 64 - s->fill : count;
    std::memcpy(s->block + s->fill, bytes, take);
    s->fill += static_cast<uint32_t>(take);
    bytes += take;
    count -= take;
    if (s->fill < 64) return;
    compress(s->h, s->block);
    s->fill = 0;
  }
  for (; count >= 64; bytes += 64, count -= 64) compress(s->h, bytes);
  if (count) std::memcpy(s->block, bytes, count);
  s->fill = static_cast<uint32_t>(count);
}

void bvf_sha1_state_final(BvfSha1State* s, uint8_t* out) {
  uint64_t bits = s->length * 8;
  s->block[s->fill++] = 0x80;
  if (s->fill > 56) {
    std::memset(s->block + s->fill, 0, 64 - s->fill);
    compress(s->h, s->block);
    s->fill = 0;
  }
  std::memset(s->block + s->fill, 0, 56 - s->fill);
  for (int i = 0; i < 8; ++i) s->block[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  compress(s->h, s->block);
  for (int i = 0; i < 20; ++i) out[i] = static_cast<uint8_t>(s->h[i / 4] >> (24 - 8 * (i % 4)));
  s->fill = 0;
}
