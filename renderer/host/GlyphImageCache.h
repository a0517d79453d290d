// The process-wide cache of drawn glyph images: one glyph of one font at one
// size, turn, slant, colour and sub-pixel place, kept as the premultiplied
// pixels its outline filled so that a page draws each repeated character by
// copying them. Bounded by a byte budget: past it the oldest images go.
#pragma once

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace zkhost {

class GlyphImageCache {
 public:
  static constexpr size_t kDefaultBudget = size_t(8) << 20;

  struct Key {
    QString fontName;
    uint32_t fontSize = 0;
    uint32_t glyph = 0;
    // The glyph's transform to device pixels (the linear part, in 1/4096)
    // and where its origin falls inside its pixel (in 1/16 pixel).
    int32_t m11 = 0, m12 = 0, m21 = 0, m22 = 0;
    int32_t fx = 0, fy = 0;
    uint32_t argb = 0;
    bool operator==(const Key&) const = default;
  };

  // An image and where its top left lies from the origin's pixel.
  struct Glyph {
    QImage image;
    int32_t left = 0, top = 0;
  };

  static GlyphImageCache& shared();

  explicit GlyphImageCache(size_t budget = kDefaultBudget) : budget_(budget) {}

  std::optional<Glyph> lookup(const Key& key);
  void store(const Key& key, Glyph glyph);

  size_t bytes() const;
  size_t size() const;
  void clear();

 private:
  struct Hash {
    size_t operator()(const Key& k) const;
  };
  using Order = std::list<Key>;
  struct Entry {
    Glyph glyph;
    Order::iterator age;
  };
  static size_t cost(const Glyph& g) { return size_t(g.image.sizeInBytes()) + 64; }

  mutable std::mutex lock_;
  size_t budget_;
  size_t bytes_ = 0;
  Order order_;  // least recently used first
  std::unordered_map<Key, Entry, Hash> entries_;
};

}  // namespace zkhost
