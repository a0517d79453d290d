// The host's drawing as the engine tests see it. Inert by default; the
// recording host logs every fill, line, canvas script and run handler call
// in order; the bitmap host paints fills and lines into an RGB 5-6-5 page
// whose first memory row is the top row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zktest {

enum class DrawHostMode { inert, record, bitmap };

struct DrawHost {
  DrawHostMode mode = DrawHostMode::inert;
  std::vector<std::string> log;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;
  int32_t fill_result = 0;  // what the host's fill answers
  int32_t glyph_result = 0;  // what the glyph stand-in answers
  int32_t image_result = 0;  // what the image call answers
};
extern DrawHost draw_host;

void draw_host_inert();
void draw_host_record();
void draw_host_bitmap(int32_t width, int32_t height, uint16_t background);
// FNV-1a over the page's pixels, row by row from the top.
uint32_t draw_host_checksum();
// Appends to the log while recording.
void draw_host_note(const std::string& entry);
// The characters of a recorded log, each as "code x,y".
std::vector<std::string> draw_host_glyphs(const std::vector<std::string>& log);

}  // namespace zktest
