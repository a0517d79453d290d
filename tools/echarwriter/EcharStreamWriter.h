// Writer of external-character definition streams in the layout of
// docs/engine-formats.md: fixtures for the engine's tests and the seeds of
// its fuzz target. Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zkecharw {

// One entry of a record.
struct EcharEntry {
  uint8_t kind = 1;               // 0 a text entry, 1 an entry with flags
  uint8_t flags = 0;              // 0x40 list, 0x30 mode, 0x20 name, 0x10 second name, 0x08 text, 0x04 code
  std::vector<struct EcharRecord> list;  // 0x40
  uint8_t mode = 0;               // 0x30: non-zero is mode 2
  std::string name;               // 0x20
  std::string second_name;        // 0x10
  std::string text;               // kind 0 and 0x08
  uint16_t code = 0;              // 0x04
};

struct EcharRecord {
  std::vector<EcharEntry> entries;
};

// The trailing values behind the record.
struct EcharTail {
  uint32_t first = 0;
  uint32_t second = 0;
  uint16_t third = 0;
  bool has_second = true;  // false: the kind that carries no second value
};

// The stream of a record and its tail. Strings and lists longer than 255
// are cut to 255 (the layout's u8 lengths).
std::vector<uint8_t> write_echar_stream(const EcharRecord& record, const EcharTail& tail);

// A text entry and a code entry, the shapes the fixtures use most.
EcharEntry echar_text(const std::string& text);
EcharEntry echar_code(uint16_t code);

}  // namespace zkecharw
