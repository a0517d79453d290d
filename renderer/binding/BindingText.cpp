#include "renderer/binding/BindingText.h"

#include <algorithm>

#include "renderer/host/HostText.h"

namespace zkbinding {

std::u16string narrowText(std::u32string_view text) {
  return zkhost::utf16FromUtf32(reinterpret_cast<const uint32_t*>(text.data()), text.size());
}

std::u32string widenText(const uint16_t* text) {
  return widenText(text, zkhost::utf16Length(text));
}

std::u32string widenText(const uint16_t* text, size_t count) {
  if (!text) return {};
  size_t n = 0;
  while (n < count && text[n] != 0) ++n;
  return zkhost::utf32FromUtf16(text, n);
}

void copyTextField(char32_t* field, size_t capacity, std::u32string_view text) {
  if (!field || capacity == 0) return;
  const size_t n = std::min(text.size(), capacity - 1);
  std::fill_n(field, capacity, char32_t(0));
  std::copy_n(text.data(), n, field);
}

}  // namespace zkbinding
