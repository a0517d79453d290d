// A text search through the open book from the page the engine shows: the
// current hit, the steps to the next and previous hits, skipping hits that
// are laid out on no page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class XmdfBinding;

// One hit as the search entry points hand it out. Keys are 16 digits (flow
// id, offset); lengths count the characters of the texts.
struct _SearchTextResultInfo {
  static constexpr size_t kKeyChars = 33;
  static constexpr size_t kHitChars = 101;
  static constexpr size_t kAroundChars = 65;
  char32_t start[kKeyChars];
  uint64_t percentage;
  char32_t hitText[kHitChars];
  char32_t beforeText[kAroundChars];
  char32_t afterText[kAroundChars];
  uint64_t hitLength;
  uint64_t beforeLength;
  uint64_t afterLength;
  char32_t end[kKeyChars];
};

class TextSearch {
 public:
  static constexpr int64_t kNoText = 200;
  static constexpr int64_t kBadMode = 201;
  static constexpr int64_t kEmptyText = 202;

  explicit TextSearch(XmdfBinding& binding) : binding_(binding) {}

  // Searches forward from the shown page's start.
  void start(const char32_t* text, uint64_t length, int32_t switchValue, int32_t mode);
  void currentResult(_SearchTextResultInfo* out) const;
  void previous(uint8_t* found);
  void next(uint8_t* found);
  bool found() const { return found_; }

  // A place in a flow: the engine's flow id with its index.
  struct Place {
    uint32_t flowId = 0;
    int32_t flowIndex = 0;
    int32_t offset = -1;
  };

 private:
  struct Hit {
    Place start, end;
    std::u32string before, text, after;
  };
  std::optional<Hit> find(int32_t flowIndex, int32_t offset, int32_t direction, int32_t first);
  bool visible(const Place& start, const Place& end);
  int32_t previousFlowEnd(int32_t flowIndex);
  void checkMode() const;
  void step(int32_t direction, uint8_t* found);

  XmdfBinding& binding_;
  std::u16string text_;
  int32_t mode_ = 0;
  Place searchStart_, searchEnd_;
  std::optional<Hit> hit_;
  int32_t flowCount_ = 0;
  bool found_ = false;
};
