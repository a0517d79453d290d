// What the text model's tests script: the note save of a released item
// and the page-object loader of item entries (a fresh text flow each),
// both behind link wraps. Tests set the answers; reset puts the defaults
// back.
#pragma once

#include <cstdint>

namespace zktest {

struct TextModelFakes {
  int save_notes_result = 0;  // what the note save answers
  int save_notes_calls = 0;
  int32_t save_notes_mode = 0;
  int entry_load_result = 0;  // non-zero: the loader fails with it
  int entry_loads = 0;
  bool real_entry_loads = false;  // the real page-object maker (a written binary book)
};
extern TextModelFakes text_model_fakes;
void reset_text_model_fakes();

}  // namespace zktest
