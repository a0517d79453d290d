#include "tools/keyindex/KeyIndexWriter.h"

#include <stdexcept>

namespace zktools {
namespace {

void u8(std::string& out, uint32_t v) { out += static_cast<char>(v & 0xFF); }
void u16(std::string& out, uint32_t v) {
  u8(out, v >> 8);
  u8(out, v);
}
void u32(std::string& out, uint32_t v) {
  u16(out, v >> 16);
  u16(out, v);
}
void str16(std::string& out, const std::string& s) {
  u16(out, static_cast<uint32_t>(s.size()));
  out += s;
}
void str8(std::string& out, const std::string& s) {
  if (s.size() > 255) throw std::invalid_argument("key longer than 255 bytes");
  u8(out, static_cast<uint32_t>(s.size()));
  out += s;
}

}  // namespace

KeyIndexFiles write_key_index(const KeyIndexSpec& spec) {
  const uint32_t block_size = spec.kind == 370 ? 2048 : spec.block_size;
  const uint32_t per_block = spec.entries_per_block ? spec.entries_per_block : 1;
  std::vector<std::vector<const KeyIndexEntry*>> blocks;
  for (size_t i = 0; i < spec.entries.size(); ++i) {
    if (i % per_block == 0) blocks.emplace_back();
    blocks.back().push_back(&spec.entries[i]);
  }
  if (blocks.empty()) blocks.emplace_back();

  // Data first, so that each entry knows where its data lie.
  KeyIndexFiles files;
  const bool separate = !spec.data_file.empty();
  uint32_t data_base = separate ? 0 : static_cast<uint32_t>(blocks.size() * block_size);
  std::string data;
  std::vector<uint32_t> data_at;
  for (const KeyIndexEntry& e : spec.entries) {
    data_at.push_back(data_base + static_cast<uint32_t>(data.size()));
    data += e.data;
  }

  size_t index = 0;
  for (const auto& block : blocks) {
    std::string table, body;
    uint32_t start = 8 + 2 * static_cast<uint32_t>(block.size());
    for (const KeyIndexEntry* e : block) {
      u16(table, start + static_cast<uint32_t>(body.size()));
      str8(body, e->key);
      u32(body, data_at[index++]);
      u16(body, static_cast<uint32_t>(e->data.size()));
    }
    std::string bytes;
    u32(bytes, 0);
    u16(bytes, static_cast<uint32_t>(table.size() + body.size()));
    u16(bytes, static_cast<uint32_t>(block.size()));
    bytes += table + body;
    if (bytes.size() > block_size) throw std::invalid_argument("entries do not fit a block");
    bytes.resize(block_size, '\0');
    files.blocks += bytes;
  }
  if (separate)
    files.data = data;
  else
    files.blocks += data;

  std::string& out = files.index;
  u16(out, spec.kind);
  u32(out, spec.count ? spec.count : static_cast<uint32_t>(spec.entries.size()));
  if (spec.kind == 370) {
    str16(out, spec.labels[0]);
    str16(out, spec.labels[1]);
  }
  u8(out, spec.mode);
  if (spec.kind == 370) u8(out, spec.mode_extra);
  for (uint8_t o : spec.options) u8(out, o);
  str16(out, spec.key_encoding);
  str16(out, spec.data_encoding);
  u8(out, static_cast<uint32_t>(spec.fields.size()));
  for (const std::string& f : spec.fields) str16(out, f);
  str16(out, spec.block_file);
  str16(out, spec.data_file);
  if (spec.kind != 370) u16(out, block_size);
  u32(out, static_cast<uint32_t>(blocks.size()));
  uint32_t before = 0;
  for (const auto& block : blocks) {
    str8(out, block.empty() ? std::string() : block.front()->key);
    if (spec.kind == 370) {
      if (spec.mode == 3) u8(out, 0);
      if (spec.mode == 4) str8(out, std::string());
      u32(out, before);
    }
    before += static_cast<uint32_t>(block.size());
  }
  return files;
}

}  // namespace zktools
