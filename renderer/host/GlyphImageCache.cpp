/*
 * Glyph images live in a hash map, and a list of their keys records the order of use. A lookup
 * moves its key to the list's end, and a store drops images from the front until the new one fits.
 * The map, the list and the byte total must change together, which is why each public method holds
 * the lock throughout.
 */
#include "renderer/host/GlyphImageCache.h"

#include <QHash>

namespace zkhost {

GlyphImageCache& GlyphImageCache::shared() {
  static GlyphImageCache cache;
  return cache;
}

size_t GlyphImageCache::Hash::operator()(const Key& k) const {
  size_t h = qHash(k.fontName);
  for (uint64_t v : {uint64_t(k.fontSize), uint64_t(k.glyph), uint64_t(uint32_t(k.m11)), uint64_t(uint32_t(k.m12)),
                     uint64_t(uint32_t(k.m21)), uint64_t(uint32_t(k.m22)), uint64_t(uint32_t(k.fx)),
                     uint64_t(uint32_t(k.fy)), uint64_t(k.argb)})
    h = (h ^ std::hash<uint64_t>{}(v)) * 0x100000001B3ull;
  return h;
}

std::optional<GlyphImageCache::Glyph> GlyphImageCache::lookup(const Key& key) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  // Splicing moves the node without invalidating the iterator kept in the entry.
  order_.splice(order_.end(), order_, it->second.age);
  return it->second.glyph;
}

void GlyphImageCache::store(const Key& key, Glyph glyph) {
  std::lock_guard<std::mutex> hold(lock_);
  const size_t c = cost(glyph);
  // An image over the whole budget is refused before it can empty the cache for nothing. A key
  // already present keeps its image and its age.
  if (c > budget_ || entries_.count(key)) return;
  while (bytes_ + c > budget_ && !order_.empty()) {
    auto old = entries_.find(order_.front());
    // The cost is taken off while the image still exists to be measured.
    bytes_ -= cost(old->second.glyph);
    entries_.erase(old);
    order_.pop_front();
  }
  order_.push_back(key);
  entries_.emplace(key, Entry{std::move(glyph), std::prev(order_.end())});
  bytes_ += c;
}

size_t GlyphImageCache::bytes() const {
  std::lock_guard<std::mutex> hold(lock_);
  return bytes_;
}

size_t GlyphImageCache::size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return entries_.size();
}

void GlyphImageCache::clear() {
  std::lock_guard<std::mutex> hold(lock_);
  entries_.clear();
  order_.clear();
  bytes_ = 0;
}

}  // namespace zkhost
