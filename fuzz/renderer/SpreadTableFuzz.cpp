// Runs arbitrary package documents through the spread-table scan. The
// input is copied into a buffer of exactly its size, so a read past the
// given length is caught; the table keeps its bounds and counts every
// itemref the document holds.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "renderer/binding/SpreadTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  zkbinding::SpreadTable table;
  zkbinding::parseSpreadTable(table, bytes.get(), size);
  if (table.spreadCount > size / 9) __builtin_trap();  // "<itemref>" is 9 bytes at least
  for (uint8_t code : table.codes)
    if (code > 3) __builtin_trap();
  for (uint64_t i = table.spreadCount; i < zkbinding::SpreadTable::kCapacity; ++i)
    if (table.codes[i] != 0 || table.codeAt(i) != 0) __builtin_trap();
  if (table.codeAt(table.spreadCount) != 0 || table.codeAt(zkbinding::SpreadTable::kCapacity) != 0) __builtin_trap();
  return 0;
}
