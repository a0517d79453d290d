// Writes a key-input search index: the index file, its block file and
// (when named) a separate data file. Keys are bytes in the index's key
// encoding and must be given in collation order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zktools {

struct KeyIndexEntry {
  std::string key;
  std::string data;
};

struct KeyIndexSpec {
  uint16_t kind = 368;  // 368, 370 or 4464
  uint32_t count = 0;
  std::string labels[2];  // kind 370
  uint8_t mode = 0;
  uint8_t mode_extra = 0;  // kind 370
  uint8_t options[5] = {0, 0, 0, 0, 0};
  std::string key_encoding = "UTF-8";
  std::string data_encoding = "UTF-8";
  std::vector<std::string> fields;
  std::string block_file = "keys.blk";
  std::string data_file;  // empty: the data follow the blocks
  uint16_t block_size = 512;  // kind 370 always uses 2,048
  uint32_t entries_per_block = 4;
  std::vector<KeyIndexEntry> entries;
};

struct KeyIndexFiles {
  std::string index;
  std::string blocks;
  std::string data;  // empty when the data follow the blocks
};

// Throws std::invalid_argument when an entry does not fit its block.
KeyIndexFiles write_key_index(const KeyIndexSpec& spec);

}  // namespace zktools
