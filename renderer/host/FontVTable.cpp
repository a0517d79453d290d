/*
 * Parses the vertical character resource into its three lists and answers lookups in them by
 * linear search. A line with one code goes to the vertical glyph list; a line with two adds one
 * entry to each of the paired lists, which keeps their indices matched.
 */
#include "renderer/host/FontVTable.h"

#include <algorithm>

namespace zkhost {

namespace {

// The value of the leading hexadecimal digits, as strtoul reads them.
uint16_t hexCode(const uint8_t* p) {
  uint16_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const uint8_t c = p[i];
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    // Digits before the bad character still count, so "30G0" reads as 0x30, while the caller moves
    // on by four bytes regardless.
    if (digit < 0) break;
    value = uint16_t(value << 4 | digit);
  }
  return value;
}

}  // namespace

VTable VTable::read(std::span<const uint8_t> bytes) {
  VTable table;
  size_t at = 0;
  bool second = false;  // a "," came before on this line
  uint16_t first = 0;
  // The position never passes the size, so the subtraction cannot wrap.
  while (bytes.size() - at >= 4) {
    const uint16_t code = hexCode(bytes.data() + at);
    at += 4;
    if (at == bytes.size()) break;
    uint8_t separator = bytes[at++];
    if (separator == '\r') {
      if (at == bytes.size()) break;
      separator = bytes[at++];
    }
    if (separator == ',') {
      // For "2014,2015" and a line feed, 0x2014 waits here until the line feed stores it with
      // 0x2015. A second comma on the line overwrites the waiting code.
      first = code;
      second = true;
    } else if (separator == '\n') {
      if (second) {
        table.charTable.push_back(first);
        table.changeTable.push_back(code);
      } else {
        table.vfontTable.push_back(code);
      }
      second = false;
    } else {
      break;
    }
  }
  return table;
}

uint16_t VTable::changeVCharCode(uint16_t code) const {
  // Searching from the end makes a later pair override an earlier one for the same code.
  for (size_t i = charTable.size(); i-- > 0;)
    if (charTable[i] == code) return changeTable[i];
  return code;
}

bool VTable::checkUseVGlyph(uint16_t code) const {
  return std::find(vfontTable.begin(), vfontTable.end(), code) != vfontTable.end();
}

}  // namespace zkhost
