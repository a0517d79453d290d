// Fakes of the markup model's item reads.
#pragma once

#include <cstdint>
#include <vector>

namespace zktest {

// doc_char_class_at answers class_codes[index] for any item (255 when the
// vector is empty), -255 beyond it and at class_fail_at; class_reads counts
// the reads.
extern std::vector<uint8_t> class_codes;
extern int32_t class_fail_at;
extern int class_reads;

void reset_markup_fakes();

}  // namespace zktest
