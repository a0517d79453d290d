// The characters the host draws, one report each while an observer is set:
// where the engine put the character's cell on the page and the part of it
// the clip let through. Checks that look at a page's glyphs use it instead
// of guessing characters from ink.
#pragma once

#include <cstdint>
#include <functional>

namespace zkhost {

struct DrawnGlyph {
  int32_t code = 0;
  // The cell in page pixels: across the line the font size, along it the
  // advance.
  int32_t x = 0, y = 0, width = 0, height = 0;
  // The part of the cell that is drawn, in page pixels.
  int32_t clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
  bool vertical = false;
  // The character's size (a reading is drawn smaller than its base).
  int32_t size = 0;
};

using GlyphObserver = std::function<void(const DrawnGlyph&)>;

// Sets the observer every drawn character is reported to; an empty one ends
// the reports. Reports come on the thread that draws.
void setGlyphObserver(GlyphObserver observer);

}  // namespace zkhost
