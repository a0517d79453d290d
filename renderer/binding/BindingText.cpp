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

size_t copyNarrow34(uint16_t* field, std::u32string_view text) {
  constexpr size_t kField = 34;
  if (!field) return 0;
  const std::u16string narrow = narrowText(text);
  size_t n = std::min(narrow.size(), kField - 1);
  // A high surrogate whose partner would not fit stays out.
  if (n > 0 && n < narrow.size() && narrow[n - 1] >= 0xD800 && narrow[n - 1] <= 0xDBFF) --n;
  std::copy_n(narrow.data(), n, field);
  field[n] = 0;
  return n;
}

size_t matchTokens(std::u32string_view text, const std::vector<std::u32string_view>& names,
                   std::vector<std::u32string>* matches) {
  size_t count = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(U',', start);
    if (end == std::u32string_view::npos) end = text.size();
    const std::u32string_view token = text.substr(start, end - start);
    if (std::find(names.begin(), names.end(), token) != names.end()) {
      ++count;
      if (matches) matches->emplace_back(token);
    }
    start = end + 1;
  }
  return count;
}

}  // namespace zkbinding
