/*
 * Scripts the find and the key preparation from one list of answers. Each scripted call logs its
 * flags and start position first, and the length of that log picks the answer, so calls of both
 * functions advance the same sequence and emptying the flags log restarts it. With no answers set,
 * a call returns 250 and writes nothing back.
 */
#include "tests/engine/support/SearchFindFake.h"

#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/zkengine.h"

namespace zktest {
SearchFindScript search_find;
}

int real_search_find(
    ZkEngineContext* ctx, const uint16_t* key, SearchHitPosition* position,
    uint32_t flags) __asm__("__real__Z15obj_search_findP15ZkEngineContextPKtP17SearchHitPositionj");

namespace {

const zktest::SearchFindScript::Answer* next_answer(const SearchHitPosition& start, uint32_t flags) {
  auto& s = zktest::search_find;
  s.flags.push_back(flags);
  s.starts.push_back(start);
  if (s.answers.empty()) return nullptr;
  // The call just logged is number flags.size(), so with two answers the calls 1, 2 and 3 take the
  // entries 0, 1 and 1.
  return &s.answers[s.flags.size() - 1 < s.answers.size() ? s.flags.size() - 1 : s.answers.size() - 1];
}

// An empty text becomes null; any other is copied to the context's pool with a closing zero.
uint16_t* pooled(ZkEngineContext* ctx, const std::u16string& text) {
  if (text.empty()) return nullptr;
  auto* p = static_cast<uint16_t*>(eng_pool_alloc(&ctx->globals->pool, (text.size() + 1) * sizeof(uint16_t)));
  std::memcpy(p, text.data(), text.size() * sizeof(uint16_t));
  p[text.size()] = 0;
  return p;
}

}  // namespace

int real_prepare_key(ZkEngineContext* ctx, const uint16_t* key, const SearchHitPosition* position, SearchHitPosition* out, SearchResultText* text, uint32_t flags, SearchAbortPoll poll) __asm__(
    "__real__Z22obj_search_prepare_keyP15ZkEngineContextPKtPK17SearchHitPositionPS3_"
    "P16SearchResultTextjPFiS0_E");

extern "C" int
__wrap__Z22obj_search_prepare_keyP15ZkEngineContextPKtPK17SearchHitPositionPS3_P16SearchResultTextjPFiS0_E(
    ZkEngineContext* ctx, const uint16_t* key, const SearchHitPosition* position, SearchHitPosition* out,
    SearchResultText* text, uint32_t flags, SearchAbortPoll poll) {
  if (!zktest::search_find.scripted) return real_prepare_key(ctx, key, position, out, text, flags, poll);
  const auto* a = next_answer(*position, flags);
  if (!a) return 250;
  // 251 gives back a position but no texts; only 0 fills those, and only when the caller passed a
  // place for them.
  if (a->result == 0 || a->result == 251) *out = a->position;
  if (a->result == 0 && text) {
    text->before = pooled(ctx, a->before);
    text->hit = pooled(ctx, a->hit);
    text->after = pooled(ctx, a->after);
  }
  return a->result;
}

extern "C" int __wrap__Z15obj_search_findP15ZkEngineContextPKtP17SearchHitPositionj(
    ZkEngineContext* ctx, const uint16_t* key, SearchHitPosition* position, uint32_t flags) {
  if (!zktest::search_find.scripted) return real_search_find(ctx, key, position, flags);
  const auto* a = next_answer(*position, flags);
  if (!a) return 250;
  if (a->result == 0 || a->result == 251) *position = a->position;
  return a->result;
}
