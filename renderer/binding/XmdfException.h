// The one failure type of the binding layer. Entry points turn it into its
// number; nothing else is ever thrown on purpose.
#pragma once

#include <cstdint>
#include <exception>

class XmdfException : public std::exception {
 public:
  // Families.
  static constexpr uint32_t kEngine = 10000;   // subCode: the negated engine result
  static constexpr uint32_t kBinding = 30000;  // subCode: one of the three below
  static constexpr int64_t kBadArgument = 1;
  static constexpr int64_t kNoMemory = 15;
  static constexpr int64_t kNoContent = 100;

  XmdfException(uint32_t code, int64_t subCode) : code(code), subCode(subCode), number(12000000 + int64_t{code} + subCode) {}

  uint32_t code;
  int64_t subCode;
  int64_t number;
};

// The numbers that leave the layer.
inline constexpr int64_t kXswBadArgument = 12030001;
inline constexpr int64_t kXswNoMemory = 12030015;
inline constexpr int64_t kXswNoContent = 12030100;
inline constexpr int64_t kXswNoRecord = 12010015;
inline constexpr int64_t kXswUnknownFailure = 12999999;

[[noreturn]] inline void throwEngineFailure(int32_t result) {
  throw XmdfException(XmdfException::kEngine, -int64_t{result});
}
[[noreturn]] inline void throwBindingFailure(int64_t subCode) {
  throw XmdfException(XmdfException::kBinding, subCode);
}
