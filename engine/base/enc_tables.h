// Shift_JIS conversion tables (generated into enc_tables.cpp by tools/enctables).
#pragma once

#include <cstdint>

// Decoding: single bytes; two-byte codes 0x8140-0x9FFF, 0xE040-0xEFFF and
// 0xF040-0xFCFF indexed from the first code of their range. 0 = no character.
extern const uint16_t kSjisDecodeSingle[256];
extern const uint16_t kSjisDecode81[7872];
extern const uint16_t kSjisDecodeE0[4032];
extern const uint16_t kSjisDecodeF0[3264];
// Encoding: pages by the high byte of a unit (null when absent), values by
// the low byte; up to 0xFF a one-byte code, 0 = none.
extern const uint16_t* const kSjisEncodePages[256];
