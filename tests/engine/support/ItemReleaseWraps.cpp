// Stand-in, through a linker wrap, for the note save of a released item in
// the binary whose tests count it.
#include <cstdint>

#include "tests/engine/support/TextModelFakes.h"

struct ZkEngineContext;

int wrapped_save_notes(ZkEngineContext*, void*, int32_t) __asm__("__wrap__Z18doc_udt_save_notesP15ZkEngineContextPvi");

int wrapped_save_notes(ZkEngineContext*, void*, int32_t mode) {
  ++zktest::text_model_fakes.save_notes_calls;
  zktest::text_model_fakes.save_notes_mode = mode;
  return zktest::text_model_fakes.save_notes_result;
}
