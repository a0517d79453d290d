/*
 * Widths sit in a vector, and an index from character and direction to vector position finds them
 * with one hash probe.
 */
#include "renderer/host/CharWidthCache.h"

namespace zkhost {

CharWidthCache& CharWidthCache::shared() {
  static CharWidthCache cache;
  return cache;
}

std::optional<int32_t> CharWidthCache::lookup(const Key& key) const {
  auto it = index_.find(slotKey(key));
  if (it == index_.end()) return std::nullopt;
  const Entry& e = entries_[it->second];
  // The slot leaves out size, flags and font, so the entry found may be for another font and
  // counts as a miss.
  if (e.key.fontSize != key.fontSize || e.key.flags != key.flags || e.key.fontName != key.fontName)
    return std::nullopt;
  return e.width;
}

void CharWidthCache::store(const Key& key, int32_t width) {
  auto it = index_.find(slotKey(key));
  if (it != index_.end()) {
    entries_[it->second] = {key, width};
    return;
  }
  if (entries_.size() >= kCapacity) return;
  // The index takes the size before the push, which is the new entry's position.
  index_.emplace(slotKey(key), entries_.size());
  entries_.push_back({key, width});
}

void CharWidthCache::clear() {
  entries_.clear();
  index_.clear();
}

}  // namespace zkhost
