/*
 * Answers character-class reads from a scripted vector, can fail one chosen index, and counts the
 * reads.
 */
#include "tests/engine/support/MarkupFakes.h"

#include "engine/markup/zkmarkup.h"

namespace zktest {

std::vector<uint8_t> class_codes;
int32_t class_fail_at = -1;
int class_reads = 0;

void reset_markup_fakes() {
  class_codes.clear();
  class_fail_at = -1;
  class_reads = 0;
}

}  // namespace zktest

int doc_char_class_at(const SectionItem* item, int32_t index, uint8_t* out) {
  // Counted before the checks, so refused reads count too.
  ++zktest::class_reads;
  if (!item || !out || index < 0 || index == zktest::class_fail_at) return ZK_ERR_GENERAL;
  if (zktest::class_codes.empty()) {
    *out = 255;
    return ZK_OK;
  }
  // The mask below keeps six bits: 0xC5 answers 5.
  if (static_cast<size_t>(index) >= zktest::class_codes.size()) return ZK_ERR_GENERAL;
  *out = zktest::class_codes[index] & 0x3F;
  return ZK_OK;
}
