// The first bytes of PNG and JPEG files of a given size, enough for the
// engine's size readers; for books held in the memory book.
#pragma once

#include <cstdint>
#include <string>

namespace zktest {

inline void put_be(std::string& s, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Signature and IHDR (8-bit RGBA); the CRC is not checked by the reader.
inline std::string png_header(uint32_t width, uint32_t height) {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  put_be(s, 13, 4);
  s += "IHDR";
  put_be(s, width, 4);
  put_be(s, height, 4);
  s += std::string("\x08\x06\x00\x00\x00", 5);
  put_be(s, 0, 4);
  return s;
}

// SOI, a baseline frame header with three components, EOI.
inline std::string jpeg_header(uint32_t width, uint32_t height) {
  std::string s("\xFF\xD8\xFF\xC0", 4);
  put_be(s, 17, 2);
  s.push_back(8);
  put_be(s, height, 2);
  put_be(s, width, 2);
  s.push_back(3);
  for (int c = 1; c <= 3; ++c) s += std::string{static_cast<char>(c), '\x11', '\x00'};
  s += std::string("\xFF\xD9", 2);
  return s;
}

}  // namespace zktest
