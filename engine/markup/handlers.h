// What the element handlers of the markup layer share: exact value
// compares and the parsed style attribute of an element.
#pragma once

#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/markup/zkmarkup.h"

namespace zkmarkup {

// The value equals one of the two spellings (long name, short code).
inline bool is(const char* value, const char* a, const char* b = nullptr) {
  return value && ((a && std::strcmp(value, a) == 0) || (b && std::strcmp(value, b) == 0));
}

inline void fail(ZkEngineContext* ctx) {
  doc_markup_fail(ctx, ZK_ERR_GENERAL);
}

// A parsed style attribute, freed with the holder. Unreadable declarations
// are skipped by the parser; only a missing list or an exhausted pool
// leave it not ok.
class Style {
 public:
  Style(ZkEngineContext* ctx, const char* text) : ctx_(ctx) {
    if (bvf_style_list_init(ctx_, &list_) != ZK_OK) return;
    ok_ = !text || bvf_style_parse(ctx_, &list_, text) == ZK_OK;
  }
  ~Style() { bvf_style_list_free(ctx_, &list_); }
  Style(const Style&) = delete;
  Style& operator=(const Style&) = delete;

  bool ok() const { return ok_; }
  StyleProperty* find(uint32_t code) const {
    StyleProperty* p = nullptr;
    return bvf_style_list_find(&list_, code, &p) == ZK_OK ? p : nullptr;
  }
  uint32_t keyword(uint32_t code) const {
    StyleProperty* p = find(code);
    return p ? p->value_code : 0;
  }
  const char* text(uint32_t code) const {
    StyleProperty* p = find(code);
    return p ? p->text : nullptr;
  }
  bool has_border() const { return find(1) || find(2) || find(4) || find(3); }

 private:
  ZkEngineContext* ctx_;
  StylePropertyList list_{};
  bool ok_ = false;
};

// A font-size property as a size step of the current size: absolute units
// at 72 dpi, pixels as they are, em and percent of the current size.
inline int32_t font_size_from(const StyleProperty* p, int32_t current) {
  int16_t size = 0;
  if (!p || doc_style_length_inline(p, current, current, 72, &size) != ZK_OK) return current;
  return doc_clamp_byte(size);
}

}  // namespace zkmarkup
