// The process-wide cache of character widths: at most 3,000 entries,
// appended in order and never removed. Each character (and writing
// direction) has one entry, which a width of another size, flags or font
// replaces. Not locked: every engine call runs under the binding's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zkhost {

class CharWidthCache {
 public:
  static constexpr size_t kCapacity = 3000;

  struct Key {
    int32_t fontSize = 0;
    int32_t flags = 0;
    int32_t code = 0;
    bool vertical = false;
    std::u16string fontName;
  };

  static CharWidthCache& shared();

  // The width kept for exactly this key.
  std::optional<int32_t> lookup(const Key& key) const;
  // Replaces the character's entry, or appends one while there is room.
  void store(const Key& key, int32_t width);

  size_t size() const { return entries_.size(); }
  void clear();

 private:
  struct Entry {
    Key key;
    int32_t width = 0;
  };
  static uint64_t slotKey(const Key& key) {
    return uint64_t(uint32_t(key.code)) << 1 | (key.vertical ? 1 : 0);
  }

  std::vector<Entry> entries_;
  // Character and direction to their entry: the answer a search of the
  // entries in order would give, without the search.
  std::unordered_map<uint64_t, size_t> index_;
};

}  // namespace zkhost
