/*
 * Scans the package document's bytes as plain text, without an XML parser, and records one spread
 * code for each itemref tag in the order found.
 */
#include "renderer/binding/SpreadTable.h"

#include <string_view>

namespace zkbinding {

void parseSpreadTable(SpreadTable& table, const uint8_t* bytes, size_t length) {
  table.codes.fill(0);
  table.spreadCount = 0;
  if (!bytes) return;
  const std::string_view text(reinterpret_cast<const char*>(bytes), length);
  size_t at = 0;
  while (true) {
    size_t open = text.find("<itemref", at);
    if (open == std::string_view::npos) return;
    size_t close = text.find('>', open);
    if (close == std::string_view::npos) return;
    const std::string_view element = text.substr(open, close - open);
    uint8_t code = 0;
    if (element.find("page-spread-center") != std::string_view::npos)
      code = 1;
    else if (element.find("page-spread-left") != std::string_view::npos)
      code = 2;
    else if (element.find("page-spread-right") != std::string_view::npos)
      code = 3;
    // Past 10000 entries the code is dropped but the count goes on, so codeAt() answers 0 for flow
    // index 10000 while spreadCount still includes it.
    if (table.spreadCount < SpreadTable::kCapacity) table.codes[table.spreadCount] = code;
    ++table.spreadCount;
    at = close + 1;
  }
}

}  // namespace zkbinding
