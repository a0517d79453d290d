// The project's plain-text book writer: a long Japanese text that the tests
// and benchmarks compose (UTF-8 here; the engine reads it as Shift_JIS).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zktools {

// A long generated Japanese text: punctuation where the line-break rules
// work hardest, both ruby notations, the three line ends and one source
// line longer than the reading window. visible is what the pages must show.
struct Book {
  std::string utf8;
  std::string visible;
  std::vector<std::string> rubies;
};

inline Book generate_plain_book(uint32_t seed, int lines, int long_words = 1500) {
  const char* kana[] = {"\xE3\x81\x82", "\xE3\x81\x84", "\xE3\x81\x86", "\xE3\x81\x88", "\xE3\x81\x8A",
                        "\xE3\x81\x8B", "\xE3\x81\x95", "\xE3\x81\x9F", "\xE3\x81\xAA", "\xE3\x81\xAF"};
  const char* kanji[] = {"\xE6\x9C\xAC", "\xE5\xB1\xB1", "\xE5\xB7\x9D", "\xE7\xA9\xBA", "\xE6\xB5\xB7"};
  const char* small[] = {"\xE3\x81\xA3", "\xE3\x82\x83", "\xE3\x83\xBC"};
  const char* ends[] = {"\r\n", "\n", "\r"};
  Book b;
  uint32_t x = seed;
  auto next = [&x](uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 16) % n;
  };
  for (int line = 0; line < lines; ++line) {
    const int words = line == lines / 2 ? long_words : static_cast<int>(5 + next(40));  // one line past 8192 bytes
    bool quoted = false;
    for (int w = 0; w < words; ++w) {
      std::string piece;
      switch (next(9)) {
        case 0: {
          const std::string base = std::string(kanji[next(5)]) + kanji[next(5)];
          const std::string reading = std::string(kana[next(10)]) + kana[next(10)];
          b.utf8 += base + "\xE3\x80\x8A" + reading + "\xE3\x80\x8B";  // 漢字《かな》
          b.visible += base;
          b.rubies.push_back(base + "|" + reading);
          break;
        }
        case 1: {
          const std::string base = std::string(kana[next(10)]) + kana[next(10)];
          const std::string reading = kana[next(10)];
          b.utf8 += "\xEF\xBD\x9C" + base + "\xE3\x80\x8A" + reading + "\xE3\x80\x8B";  // ｜base《reading》
          b.visible += base;
          b.rubies.push_back(base + "|" + reading);
          break;
        }
        case 2:
          if (!quoted) {
            piece = "\xE3\x80\x8C";  // 「
            quoted = true;
          }
          break;
        default:
          piece = std::string(kana[next(10)]) + (next(3) == 0 ? small[next(3)] : "") + kana[next(10)];
          break;
      }
      switch (next(6)) {
        case 0: piece += "\xE3\x80\x81"; break;  // 、
        case 1:
          piece += "\xE3\x80\x82";  // 。
          if (quoted) piece += "\xE3\x80\x8D";
          quoted = false;
          break;
        default: break;
      }
      b.utf8 += piece;
      b.visible += piece;
    }
    if (quoted) {
      b.utf8 += "\xE3\x80\x8D";
      b.visible += "\xE3\x80\x8D";
    }
    if (line + 1 < lines) b.utf8 += ends[next(3)];
  }
  return b;
}

}  // namespace zktools
