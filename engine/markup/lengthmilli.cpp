// Decimal lengths of binary books in thousandths.
#include "engine/markup/zkmarkup.h"

int32_t doc_length_milli(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int32_t whole = 0;
  for (int n = 0; n < 5 && *p >= '0' && *p <= '9'; ++n, ++p) whole = whole * 10 + (*p - '0');
  int32_t milli = 0;
  if (*p == '.') {
    ++p;
    int32_t scale = 100;
    for (int n = 0; n < 3 && *p >= '0' && *p <= '9'; ++n, ++p, scale /= 10) milli += (*p - '0') * scale;
  }
  // The number is capped, so the thousandths stay far inside 32 bits.
  int32_t value = whole >= 4096 ? 4096000 : whole * 1000 + milli;
  return negative ? -value : value;
}
