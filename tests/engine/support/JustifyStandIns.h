// Stand-ins for the document model's per-kind justification operations
// until that layer builds them: a character's class is Latin (0x02) for
// ASCII letters; a node takes one share of the room in front of it unless
// it is joined or starts the range, a text run one more per further glyph.
// The remainder goes one unit at a time to the first shares.
#pragma once

namespace zktest {

struct JustifyStandIns {
  int justify_calls = 0;
  int fail_at = -1;  // the call that fails, -1 none
};
extern JustifyStandIns justify_stand_ins;
void reset_justify_stand_ins();

}  // namespace zktest
