#include "tests/engine/support/StyleFakes.h"

#include <cstring>

#include "engine/zkengine.h"

namespace zktest {

std::vector<std::string> style_calls;
std::string style_fail;
int style_fail_code = 0;

void reset_style_fakes() {
  style_calls.clear();
  style_fail.clear();
  style_fail_code = 0;
}

}  // namespace zktest

namespace {

// Records the call; the failure asked for, else 0.
int32_t called(const char* name) {
  zktest::style_calls.push_back(name);
  return zktest::style_fail == name ? zktest::style_fail_code : 0;
}

template <typename T, typename V>
int32_t store(const char* name, DocumentStyle* style, T DocumentStyle::*field, V value, bool accepted) {
  if (int32_t rc = called(name)) return rc;
  if (!style || !accepted) return ZK_ERR_GENERAL;
  style->*field = static_cast<T>(value);
  return ZK_OK;
}

int32_t colour(const char* name, DocumentStyle* style, uint8_t (DocumentStyle::*field)[3],
               const uint8_t* rgb) {
  if (int32_t rc = called(name)) return rc;
  if (!style || !rgb) return ZK_ERR_ARGUMENT;
  std::memcpy(style->*field, rgb, 3);
  return ZK_OK;
}

}  // namespace

int32_t eng_style_set_direction(ZkEngineContext*, DocumentStyle* style, int32_t bit) {
  if (int32_t rc = called("direction")) return rc;
  if (!style || (bit != 0 && bit != 1)) return ZK_ERR_GENERAL;
  style->direction = static_cast<int16_t>((style->direction & ~1) | bit);
  return ZK_OK;
}

int32_t eng_style_set_progression(ZkEngineContext*, DocumentStyle* style, int32_t value) {
  return store("progression", style, &DocumentStyle::progression, value, value == 1 || value == 16);
}

int32_t eng_style_set_level_a(ZkEngineContext*, DocumentStyle* style, uint16_t level) {
  return store("level_a", style, &DocumentStyle::level_a, level, level <= 4);
}

int32_t eng_style_set_level_b(ZkEngineContext*, DocumentStyle* style, uint16_t level) {
  return store("level_b", style, &DocumentStyle::level_b, level, level <= 4);
}

int32_t eng_style_set_level_c(ZkEngineContext*, DocumentStyle* style, uint16_t level) {
  return store("level_c", style, &DocumentStyle::level_c, level, level <= 5);
}

int32_t eng_style_set_colour_1(ZkEngineContext*, DocumentStyle* style, const uint8_t* rgb) {
  return colour("colour_1", style, &DocumentStyle::colour_1, rgb);
}

int32_t eng_style_set_colour_2(ZkEngineContext*, DocumentStyle* style, const uint8_t* rgb) {
  return colour("colour_2", style, &DocumentStyle::colour_2, rgb);
}

int32_t eng_style_set_face(ZkEngineContext* ctx, DocumentStyle* style, const uint16_t* face) {
  if (int32_t rc = called("face")) return rc;
  if (!style || !face) return ZK_ERR_GENERAL;
  uint32_t bytes = 2 * (eng_wcslen(face) + 1);
  auto* copy = static_cast<uint16_t*>(eng_pool_alloc(&ctx->globals->pool, bytes));
  if (!copy) return ZK_ERR_NO_MEMORY;
  std::memcpy(copy, face, bytes);
  eng_pool_free(&ctx->globals->pool, style->face_name);
  style->face_name = copy;
  return ZK_OK;
}

int32_t eng_style_set_size(ZkEngineContext*, DocumentStyle* style, uint16_t size_code) {
  return store("size", style, &DocumentStyle::size_code, size_code, size_code < 256);
}

int32_t eng_style_set_value_d(ZkEngineContext*, DocumentStyle* style, uint8_t value) {
  return store("value_d", style, &DocumentStyle::value_d, value, true);
}

int32_t eng_style_set_switch_h(ZkEngineContext*, DocumentStyle* style, uint8_t value) {
  return store("switch_h", style, &DocumentStyle::switch_h, value, value <= 1);
}

int32_t eng_style_set_value_k(ZkEngineContext*, DocumentStyle* style, int32_t value) {
  return store("value_k", style, &DocumentStyle::value_k, value, true);
}

// The fake's rule: the complement.
int32_t eng_colour_derive(uint32_t rgb, uint8_t* out) {
  zktest::style_calls.push_back("derive");
  if (!out) return ZK_ERR_GENERAL;
  for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(255 - ((rgb >> (8 * i)) & 0xFF));
  return ZK_OK;
}
