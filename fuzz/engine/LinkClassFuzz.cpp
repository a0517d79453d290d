// Runs the link classifiers and the target choice over action lists whose URIs are arbitrary
// book bytes, each URI copied to exactly its length so over-reads show.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/command/zkcommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::vector<std::unique_ptr<char[]>> uris;
  std::vector<LinkAction> actions;
  static int second = 0, third = 0;
  size_t at = 0;
  // Each action: kind, word, class, target bits, URI length, URI bytes.
  while (size - at >= 5) {
    LinkAction a{};
    a.kind = 14 + data[at] % 5;
    a.word = data[at + 1] & 0x81;
    a.link_class = data[at + 2] % 5;
    a.second_target = (data[at + 3] & 1) ? &second : nullptr;
    a.third_target = (data[at + 3] & 2) ? &third : nullptr;
    size_t length = data[at + 4];
    at += 5;
    if (length > size - at) length = size - at;
    if (length > 0) {
      uris.emplace_back(new char[length]);
      for (size_t i = 0; i < length; ++i) uris.back()[i] = static_cast<char>(data[at + i]);
      a.uri = uris.back().get();
      a.uri_length = static_cast<uint32_t>(length);
      cmd_link_scheme(a.uri, a.uri_length);
    }
    at += length;
    actions.push_back(a);
  }
  LinkActionList list{static_cast<uint32_t>(actions.size()), actions.empty() ? nullptr : actions.data()};
  uint32_t mask = 0;
  cmd_link_classify_list(&list, false, &mask);
  cmd_link_classify_list(&list, true, &mask);
  if (mask & 0xff000000u) __builtin_trap();  // only three bytes are classes
  const uint16_t* target = nullptr;
  uint32_t target_length = 0;
  cmd_link_list_target(&list, &target, &target_length);
  return 0;
}
