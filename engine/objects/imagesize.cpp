// Image sizes from the headers of PNG and JPEG resources, read through the
// book's resource operations and bounded by the resource's size.
#include <cstring>

#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Each byte is widened before its shift, because a byte of 0x80 or more moved up 24 places would
// not fit a signed int.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Frame headers: SOF0-3, 5-7, 9-11, 13-15 (not DHT 0xC4, JPG 0xC8, DAC 0xCC).
bool frame_marker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// These markers stand alone with no length field after them, so the walk must step over two bytes
// and not read a length.
bool standalone_marker(uint8_t m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD8); }

struct Source {
  ZkEngineContext* ctx;
  uint32_t file;
  const char* name;
  int64_t size;
  // Exactly count bytes at offset, or false.
  bool read(int64_t offset, uint8_t* out, uint32_t count) const {
    // The room left is found by subtraction once offset is known to lie within size, so a huge
    // count cannot overflow a sum.
    if (offset < 0 || offset > size || int64_t(count) > size - offset) return false;
    // A short read or a negative error code both differ from count and come back as false.
    return eng_resource_read(ctx, file, name, static_cast<uint32_t>(offset), out, count) ==
           static_cast<int32_t>(count);
  }
};

// Only the name pointer is stored in the Source, so the caller's string must outlive it. Without a
// current document the lookup uses file 0, and an empty resource counts as missing.
int open_source(ZkEngineContext* ctx, const char* name, Source* out) {
  if (!ctx || !name) return ZK_ERR_GENERAL;
  if (eng_book_name_check(name) != ZK_OK) return ZK_ERR_IMAGE_MISSING;
  DocumentRecord* d = eng_current_document(ctx);
  const uint32_t file = d ? d->book_file : 0;
  const int32_t size = eng_resource_size(ctx, file, name);
  if (size <= 0) return ZK_ERR_IMAGE_MISSING;
  *out = Source{ctx, file, name, size};
  return ZK_OK;
}

}  // namespace

int obj_png_size_bytes(const uint8_t* p, uint64_t size, int32_t* out_w, int32_t* out_h, uint8_t* out_depth,
                       uint8_t* out_type) {
  if (!p || !out_w || !out_h) return ZK_ERR_GENERAL;
  // The fields needed end at byte 26: signature 8, chunk length 4, "IHDR" 4, width 4, height 4,
  // depth 1, colour type 1.
  if (size < 26) return ZK_ERR_DATA_PART;
  if (std::memcmp(p, kPngSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return ZK_ERR_IMAGE_MISSING;
  const uint32_t w = be32(p + 16), h = be32(p + 20);
  // The outputs are written only after this check, so a refused header leaves the caller's values
  // alone.
  if (w == 0 || h == 0 || w > 0x7FFF || h > 0x7FFF) return ZK_ERR_DATA_PART;
  *out_w = static_cast<int32_t>(w);
  *out_h = static_cast<int32_t>(h);
  if (out_depth) *out_depth = p[24];
  if (out_type) *out_type = p[25];
  return ZK_OK;
}

int obj_png_size(ZkEngineContext* ctx, const char* name, int32_t* out_w, int32_t* out_h, uint8_t* out_depth,
                 uint8_t* out_type) {
  if (!out_w || !out_h) return ZK_ERR_GENERAL;
  Source s{};
  if (int r = open_source(ctx, name, &s)) return r;
  uint8_t head[26];
  // A resource too short for the header is reported as a missing image here, while the byte
  // version answers ZK_ERR_DATA_PART for a short buffer.
  if (s.size < 26) return ZK_ERR_IMAGE_MISSING;
  if (!s.read(0, head, sizeof head)) return ZK_ERR_DATA_PART;
  return obj_png_size_bytes(head, sizeof head, out_w, out_h, out_depth, out_type);
}

namespace {

// Walks the marker segments to the frame header; read(offset, out, n) gives
// exactly n bytes or false.
template <typename Read>
int jpeg_walk(int64_t size, Read read, int32_t* out_w, int32_t* out_h) {
  uint8_t b[9];
  if (size < 4 || !read(0, b, 2) || b[0] != 0xFF || b[1] != 0xD8) return ZK_ERR_IMAGE_MISSING;
  int64_t at = 2;
  // A marker and its length field take four bytes, so the walk ends when fewer remain.
  while (at + 4 <= size) {
    if (!read(at, b, 2)) return ZK_ERR_DATA_PART;
    if (b[0] != 0xFF) return ZK_ERR_DATA_PART;
    const uint8_t marker = b[1];
    if (marker == 0xFF) {  // fill byte
      // Moving on by one byte lets the second 0xFF serve as the prefix of the marker that follows
      // the fill.
      ++at;
      continue;
    }
    if (standalone_marker(marker)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) break;  // no frame header before the scan
    if (!read(at + 2, b, 2)) return ZK_ERR_DATA_PART;
    const int64_t length = be16(b);
    // The length counts its own two bytes but not the marker. A segment at 2 with length 16
    // therefore ends at 20, where the next marker starts.
    if (length < 2 || length > size - at - 2) return ZK_ERR_DATA_PART;
    if (frame_marker(marker)) {
      // Seven bytes cover the length, one precision byte, the height and the width. Height comes
      // first, so it is read from b + 1 and width from b + 3.
      if (length < 7 || !read(at + 4, b, 5)) return ZK_ERR_DATA_PART;
      const int32_t h = be16(b + 1), w = be16(b + 3);
      if (w == 0 || h == 0 || w > 0x7FFF || h > 0x7FFF) return ZK_ERR_DATA_PART;
      *out_w = w;
      *out_h = h;
      return ZK_OK;
    }
    at += 2 + length;
  }
  return ZK_ERR_DATA_PART;
}

}  // namespace

int obj_jpeg_size_bytes(const uint8_t* p, uint64_t size, int32_t* out_w, int32_t* out_h) {
  if (!p || !out_w || !out_h) return ZK_ERR_GENERAL;
  // The walk counts in signed 64 bits, so a larger size is capped and cannot turn negative.
  const int64_t n = size > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(size);
  auto read = [p, n](int64_t offset, uint8_t* out, uint32_t count) {
    if (offset < 0 || offset > n || int64_t(count) > n - offset) return false;
    std::memcpy(out, p + offset, count);
    return true;
  };
  return jpeg_walk(n, read, out_w, out_h);
}

int obj_jpeg_size(ZkEngineContext* ctx, const char* name, int32_t* out_w, int32_t* out_h, uint8_t* out_transparent) {
  if (!out_w || !out_h) return ZK_ERR_GENERAL;
  // Cleared before the resource is opened, so it is 0 even when the call fails.
  if (out_transparent) *out_transparent = 0;
  Source s{};
  if (int r = open_source(ctx, name, &s)) return r;
  auto read = [&s](int64_t offset, uint8_t* out, uint32_t count) { return s.read(offset, out, count); };
  return jpeg_walk(s.size, read, out_w, out_h);
}
