// Character classes of word selection: 256 page pointers by the high byte
// of a BMP code, each null or 256 class words (written by tools/wordclass).
#pragma once

#include <cstdint>

extern const uint16_t* const kWordClassPages[256];
// Kanji of the table, and of Shift_JIS-2004 with those beyond the BMP.
extern const uint32_t kWordKanjiBmp;
extern const uint32_t kWordKanjiAll;
