// Stand-in, through a linker wrap, for the text-structure release that the
// typed-record tests script.
#include "tests/engine/support/TypedFakes.h"

struct ZkEngineContext;

int wrapped_text_release(ZkEngineContext*, ZkPtrArray*) __asm__("__wrap__Z22doc_text_block_releaseP15ZkEngineContextP10ZkPtrArray");

int real_text_release(ZkEngineContext*, ZkPtrArray*) __asm__("__real__Z22doc_text_block_releaseP15ZkEngineContextP10ZkPtrArray");

int wrapped_text_release(ZkEngineContext* ctx, ZkPtrArray* text) {
  if (zktest::real_text_block_release) return real_text_release(ctx, text);
  zktest::text_block_releases.push_back(text);
  return text ? zktest::text_block_release_result : 0;
}
