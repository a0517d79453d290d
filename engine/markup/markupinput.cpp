// The markup parser's reader over the bytes a parse state holds, shared by
// the section parse and the search page's parse.
#include <cstring>

#include "engine/markup/zkmarkup.h"

int doc_markup_state_read(ZkEngineContext*, void* user, uint8_t* buffer, uint32_t maximum) {
  auto* state = static_cast<MarkupParseState*>(user);
  if (!state || !buffer || state->input_read >= state->input_length) return 0;
  const uint32_t left = state->input_length - state->input_read;
  const uint32_t n = left < maximum ? left : maximum;
  std::memcpy(buffer, state->input + state->input_read, n);
  state->input_read += n;
  return static_cast<int>(n);
}
