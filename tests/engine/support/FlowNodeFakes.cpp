#include "tests/engine/support/FlowNodeFakes.h"

#include <cstring>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace zktest {

std::vector<void*> registered_nodes;

void reset_flow_node_fakes() { registered_nodes.clear(); }

}  // namespace zktest

void lay_chain_append(ZkEngineContext* ctx, ZkFlowRecord* source, void* node) {
  zktest::registered_nodes.push_back(node);
  if (source) eng_cell_push(ctx, &source->pending, node);
}

// "#" and six hexadecimal digits, and a few of the engine's colour names.
int doc_color_parse(void*, uint8_t* out, const char* text) {
  if (!out || !text) return 0;
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (text[0] == '#') {
    if (std::strlen(text) != 7) return 0;
    for (int i = 0; i < 3; ++i) {
      int hi = hex(text[1 + 2 * i]), lo = hex(text[2 + 2 * i]);
      if (hi < 0 || lo < 0) return 0;
      out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return 1;
  }
  struct Named {
    const char* name;
    uint8_t rgb[3];
  };
  static constexpr Named kNames[] = {{"white", {255, 255, 255}}, {"black", {0, 0, 0}}, {"red", {255, 0, 0}},
                                     {"green", {0, 128, 0}},     {"blue", {0, 0, 255}}, {"gray", {128, 128, 128}}};
  if (std::strlen(text) > 15) return 0;
  char lower[16] = {};
  for (size_t i = 0; text[i]; ++i) lower[i] = (text[i] >= 'A' && text[i] <= 'Z') ? char(text[i] + 32) : text[i];
  for (const Named& n : kNames) {
    if (std::strcmp(lower, n.name) == 0) {
      std::memcpy(out, n.rgb, 3);
      return 1;
    }
  }
  return 0;
}
