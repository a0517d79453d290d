#pragma once

// Writes the demo library into the library, caches and settings the
// environment names (XDG directories); needs a Qt GUI application for its
// drawn covers. `seriesCount` limits the series and the single titles
// (negative: all). Answers the number of books, -1 when the store does not
// open.
int ZKWriteDemoLibrary(int seriesCount = -1);

#include <cstdint>
#include <vector>

// The demo's QX text book 海の本 (cover and copyright pages, a BVF markup
// body) as the library holds it, for checks that walk it whole.
std::vector<uint8_t> ZKDemoMarkupTextBook();
