// Big-endian reads from a font table. Every read is checked against the
// table's length in 64-bit arithmetic; a read past the end fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zkhost {

class FontBytes {
 public:
  FontBytes() = default;
  explicit FontBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint64_t size() const { return bytes_.size(); }
  // True when `count` bytes from `offset` lie inside the table.
  bool has(uint64_t offset, uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  bool u16(uint64_t offset, uint16_t& out) const {
    if (!has(offset, 2)) return false;
    out = uint16_t(bytes_[offset] << 8 | bytes_[offset + 1]);
    return true;
  }
  bool u32(uint64_t offset, uint32_t& out) const {
    if (!has(offset, 4)) return false;
    out = uint32_t(bytes_[offset]) << 24 | uint32_t(bytes_[offset + 1]) << 16 |
          uint32_t(bytes_[offset + 2]) << 8 | bytes_[offset + 3];
    return true;
  }
  // Unchecked: only after has() said yes.
  uint16_t u16At(uint64_t offset) const { return uint16_t(bytes_[offset] << 8 | bytes_[offset + 1]); }
  uint32_t u32At(uint64_t offset) const {
    return uint32_t(bytes_[offset]) << 24 | uint32_t(bytes_[offset + 1]) << 16 |
           uint32_t(bytes_[offset + 2]) << 8 | bytes_[offset + 3];
  }

 private:
  std::span<const uint8_t> bytes_;
};

constexpr uint32_t fontTag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
         uint8_t(t[3]);
}

}  // namespace zkhost
