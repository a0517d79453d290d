/*
 * Stands in for the host's drawing calls so tests can examine what the engine draws without a
 * screen. A test chooses a mode first, and the global draw_host then holds the mode, page, log and
 * scripted results for all calls. Inert calls answer 0 and draw nothing, record calls add one line
 * of text to the log, and bitmap calls change the 16-bit page. Most bitmap drawing goes through
 * paint, which clips to the page. Tests then read the log, the pixels or the checksum.
 */
#include "tests/engine/support/DrawHost.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/zkbase.h"
#include "engine/zkhost.h"
#include "tests/engine/support/HostDrawLog.h"

namespace zktest {

DrawHost draw_host;

// Assigning a fresh DrawHost also drops the log, pixels and scripted results of an earlier test,
// so results must be scripted after the mode is chosen.
void draw_host_inert() { draw_host = DrawHost{}; }

void draw_host_record() {
  draw_host = DrawHost{};
  draw_host.mode = DrawHostMode::record;
}

void draw_host_bitmap(int32_t width, int32_t height, uint16_t background) {
  draw_host = DrawHost{};
  draw_host.mode = DrawHostMode::bitmap;
  draw_host.width = width;
  draw_host.height = height;
  // The page is stored row by row, so the pixel at column x and row y is at y * width + x.
  draw_host.pixels.assign(static_cast<size_t>(width) * height, background);
}

uint32_t draw_host_checksum() {
  // An FNV-1a hash over the pixels, taking the low byte of each first so that the result does not
  // depend on the machine's byte order. The page's dimensions are not hashed: blank 2x8 and 4x4
  // pages of one colour give the same value.
  uint32_t h = 2166136261u;
  for (uint16_t p : draw_host.pixels) {
    for (uint8_t byte : {static_cast<uint8_t>(p & 0xFF), static_cast<uint8_t>(p >> 8)}) {
      h ^= byte;
      h *= 16777619u;
    }
  }
  return h;
}

void draw_host_note(const std::string& entry) {
  if (draw_host.mode == DrawHostMode::record) draw_host.log.push_back(entry);
}

}  // namespace zktest

namespace {

void paint(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  auto& host = zktest::draw_host;
  // Clips to the page, so callers may pass rectangles partly or wholly outside it: x = -3 with w =
  // 10 paints columns 0 to 6. A zero or negative size paints nothing.
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = std::min(x + w, host.width), y1 = std::min(y + h, host.height);
  for (int32_t row = y0; row < y1; ++row)
    for (int32_t col = x0; col < x1; ++col) host.pixels[static_cast<size_t>(row) * host.width + col] = colour;
}

}  // namespace

int32_t xsw_fill_rect(XswPoint origin, XswPoint size, uint16_t colour, const void* holder) {
  auto& host = zktest::draw_host;
  if (host.mode == zktest::DrawHostMode::inert) return 0;
  // The holder points to a location that itself holds a pointer, and both must be set. Inert mode
  // returns before this check, so missing handles only show up in the other modes.
  if (!holder || !*static_cast<void* const*>(holder)) return -255;
  const int32_t x = xsw_point_x(origin), y = xsw_point_y(origin), w = xsw_point_x(size), h = xsw_point_y(size);
  if (host.mode == zktest::DrawHostMode::record) {
    char entry[96];
    std::snprintf(entry, sizeof entry, "fill %d,%d %dx%d #%04x", x, y, w, h, colour);
    host.log.emplace_back(entry);
  } else if (host.mode == zktest::DrawHostMode::bitmap) {
    paint(x, y, w, h, colour);
  }
  // The scripted result is returned after the drawing is logged or painted, so a failing fill
  // still leaves its mark.
  return host.fill_result;
}

int32_t xsw_draw_line(XswPoint start, XswPoint end, uint16_t colour, const void* holder) {
  auto& host = zktest::draw_host;
  if (host.mode == zktest::DrawHostMode::inert) return 0;
  if (!holder) return -255;
  const int32_t x0 = xsw_point_x(start), y0 = xsw_point_y(start), x1 = xsw_point_x(end), y1 = xsw_point_y(end);
  if (host.mode == zktest::DrawHostMode::record) {
    char entry[96];
    std::snprintf(entry, sizeof entry, "line %d,%d %d,%d #%04x", x0, y0, x1, y1, colour);
    host.log.emplace_back(entry);
  } else if (host.mode == zktest::DrawHostMode::bitmap) {
    // Both ends belong to the line, hence the + 1: from 2,5 to 8,5 it paints 7x1 pixels. The ends
    // may come in either order. Horizontal and vertical lines come out exact, while a slanted one
    // fills its whole bounding box.
    paint(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1, colour);
  }
  return 0;
}

// The glyph stand-in: the visible part of the cell, its background when
// asked, the ink one pixel inside it, and a two-pixel mark on the top edge
// for upright glyphs or on the left edge for turned ones.
int32_t xsw_draw_char(XswPoint origin, uint32_t cell, XswRect clip, int32_t code, uint16_t text_colour,
                      uint16_t back_colour, int32_t rotation, uint32_t flags, int32_t horizontal,
                      const XswCharStyle* style) {
  auto& host = zktest::draw_host;
  if (host.mode == zktest::DrawHostMode::inert) return 0;
  if (!style || !style->handle || !style->face) return -255;
  // The clip's corner is relative to the origin: origin 100,50 with clip corner 3,0 starts at
  // 103,50. The cell, with its width in the low and height in the high 16 bits, is only logged and
  // does not affect the painting.
  const int32_t x = xsw_point_x(origin) + xsw_rect_part(clip, 0), y = xsw_point_y(origin) + xsw_rect_part(clip, 1);
  const int32_t w = xsw_rect_part(clip, 2), h = xsw_rect_part(clip, 3);
  if (host.mode == zktest::DrawHostMode::record) {
    char entry[160];
    std::snprintf(entry, sizeof entry, "char U+%04X %d,%d cell %dx%d clip %d,%d %dx%d #%04x/#%04x rot %d flags %u h %d class %u",
                  static_cast<unsigned>(code), xsw_point_x(origin), xsw_point_y(origin), static_cast<int>(cell & 0xFFFF),
                  static_cast<int>(cell >> 16), xsw_rect_part(clip, 0), xsw_rect_part(clip, 1), w, h, text_colour,
                  back_colour, rotation, flags, horizontal, style->class_byte);
    host.log.emplace_back(entry);
  } else if (host.mode == zktest::DrawHostMode::bitmap) {
    // Flag 4 asks for an opaque background; without it, the one-pixel border around the ink keeps
    // what was on the page.
    if (flags & 4) paint(x, y, w, h, back_colour);
    paint(x + 1, y + 1, w - 2, h - 2, text_colour);
    // Turned as the host turns: the rotation code's turns and the class
    // byte's (bits 0-1 one, bit 2 two).
    const int low = style->class_byte & 7;
    // Counts quarter turns from both sources, which can cancel out: rotation 2 gives 3, a class
    // byte of 1 adds 1, and the total of 4 counts as upright. One, two or three remaining turns
    // all get the same left-hand mark.
    const int turns = (rotation == 1 ? 1 : rotation == 2 ? 3 : rotation == 3 ? 2 : 0) +
                      (low == 1 || low == 2 ? 1 : low == 4 ? 2 : 0);
    if (turns % 4 == 0)
      paint(x + 1, y + 1, w - 2, 2, back_colour);
    else
      paint(x + 1, y + 1, 2, h - 2, back_colour);
  }
  return host.glyph_result;
}

// Images: logged with their place, visible rectangle and scale; painted
// from their pixels (source offset = visible corner - position), each
// pixel repeated by the double-size or zoom factor.
int32_t xsw_draw_image(XswPoint position, XswRect visible, const BlendBuffer* image, const XswImageHost* host_record) {
  // Noted before the mode and argument checks, so inert and refused calls are listed too. The
  // entry keeps the image pointer, not a copy, so the image must still exist if a test looks into
  // it.
  zktest::drawn_images.push_back({xsw_point_x(position), xsw_point_y(position), xsw_rect_part(visible, 0),
                                  xsw_rect_part(visible, 1), xsw_rect_part(visible, 2), xsw_rect_part(visible, 3),
                                  image});
  auto& host = zktest::draw_host;
  if (host.mode == zktest::DrawHostMode::inert) return 0;
  if (!image || !image->pixels || !host_record || !host_record->handle) return -255;
  const int32_t px = xsw_point_x(position), py = xsw_point_y(position);
  const int32_t vx = xsw_rect_part(visible, 0), vy = xsw_rect_part(visible, 1);
  const int32_t vw = xsw_rect_part(visible, 2), vh = xsw_rect_part(visible, 3);
  if (host.mode == zktest::DrawHostMode::record) {
    char entry[128];
    std::snprintf(entry, sizeof entry, "image %dx%d at %d,%d visible %d,%d %dx%d double %u scale %u", image->width,
                  image->height, px, py, vx, vy, vw, vh, image->double_size, image->scale_percent);
    host.log.emplace_back(entry);
    return host.image_result;
  }
  // Doubling is at least 2: a scale_percent of 100 gives 2, 250 gives 2 and 300 gives 3. Without
  // double_size the percentage is ignored.
  const int32_t scale = image->double_size ? std::max(image->scale_percent / 100, 2) : 1;
  // The pixels are read as 16-bit values, so in bitmap mode the image has to be at depth 16.
  const auto* src = reinterpret_cast<const uint16_t*>(image->pixels);
  for (int32_t row = vy; row < vy + vh; ++row)
    for (int32_t col = vx; col < vx + vw; ++col) {
      // Walks the visible page pixels and looks up the source of each: with px = 10 and scale 2,
      // columns 12 and 13 both read source column 1. Pixels beyond the image are left as they
      // were.
      const int32_t sx = (col - px) / scale, sy = (row - py) / scale;
      if (sx < 0 || sy < 0 || sx >= image->width || sy >= image->height) continue;
      paint(col, row, 1, 1, src[static_cast<size_t>(sy) * image->width + sx]);
    }
  return host.image_result;
}

// Character bitmaps: logged with their size and source part; painted in
// the ink colour wherever the bitmap is not white.
int32_t xsw_draw_char_bitmap(XswPoint origin, XswRect clip, const BlendBuffer* bitmap, uint16_t colour_1,
                             uint16_t colour_2, int32_t rotation, uint32_t flags, const void* holder) {
  auto& host = zktest::draw_host;
  if (host.mode == zktest::DrawHostMode::inert) return 0;
  if (!bitmap || !bitmap->pixels || !holder || !*static_cast<void* const*>(holder)) return -255;
  const int32_t x = xsw_point_x(origin), y = xsw_point_y(origin);
  const int32_t sx = xsw_rect_part(clip, 0), sy = xsw_rect_part(clip, 1);
  const int32_t w = xsw_rect_part(clip, 2), h = xsw_rect_part(clip, 3);
  if (host.mode == zktest::DrawHostMode::record) {
    char entry[128];
    std::snprintf(entry, sizeof entry, "bitmap %dx%d at %d,%d source %d,%d %dx%d #%04x/#%04x rot %d flags %u",
                  bitmap->width, bitmap->height, x, y, sx, sy, w, h, colour_1, colour_2, rotation, flags);
    host.log.emplace_back(entry);
    return 0;
  }
  const auto* src = reinterpret_cast<const uint16_t*>(bitmap->pixels);
  for (int32_t row = 0; row < h; ++row)
    for (int32_t col = 0; col < w; ++col) {
      const int32_t bx = sx + col, by = sy + row;
      if (bx < 0 || by < 0 || bx >= bitmap->width || by >= bitmap->height) continue;
      const bool ink = src[static_cast<size_t>(by) * bitmap->width + bx] != 0xFFFF;
      // The source offset is kept on the page: with x = 20 and sx = 4 the first column lands on
      // 24, so a clipped part appears where it would in the whole bitmap. White pixels are skipped
      // unless flag 4 asks for the background in colour_2.
      if (ink || (flags & 4)) paint(x + sx + col, y + sy + row, 1, 1, ink ? colour_1 : colour_2);
    }
  return 0;
}

namespace zktest {

std::vector<std::string> draw_host_glyphs(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& e : log) {
    unsigned code = 0;
    int x = 0, y = 0;
    // Reduces glyph entries to code and origin, so "char U+0041 12,30 cell ..." becomes "0041
    // 12,30". Entries of other kinds fail to match all three values and are skipped. The pattern
    // must follow the format xsw_draw_char writes.
    if (std::sscanf(e.c_str(), "char U+%X %d,%d", &code, &x, &y) != 3) continue;
    char entry[32];
    std::snprintf(entry, sizeof entry, "%04X %d,%d", code, x, y);
    out.emplace_back(entry);
  }
  return out;
}

}  // namespace zktest

// Copies from a snapshot of the page, as the real host does, so that
// overlapping source and destination are safe.
int32_t xsw_move_rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t source_x, int32_t source_y,
                      const void* holder) {
  auto& host = zktest::draw_host;
  if (host.mode == zktest::DrawHostMode::inert) return 0;
  if (!holder || !*static_cast<void* const*>(holder)) return -255;
  if (host.mode == zktest::DrawHostMode::record) {
    char entry[96];
    std::snprintf(entry, sizeof entry, "copy %d,%d %dx%d to %d,%d", source_x, source_y, width, height, x, y);
    host.log.emplace_back(entry);
    return 0;
  }
  // Empty moves end here in bitmap mode, but record mode has already logged them.
  if (width < 1 || height < 1) return 0;
  const std::vector<uint16_t> before = host.pixels;
  for (int32_t row = 0; row < height; ++row)
    for (int32_t col = 0; col < width; ++col) {
      const int32_t sx = source_x + col, sy = source_y + row, dx = x + col, dy = y + row;
      // A pixel whose source lies off the page leaves its destination unchanged instead of
      // clearing it.
      if (sx < 0 || sy < 0 || sx >= host.width || sy >= host.height) continue;
      if (dx < 0 || dy < 0 || dx >= host.width || dy >= host.height) continue;
      host.pixels[static_cast<size_t>(dy) * host.width + dx] = before[static_cast<size_t>(sy) * host.width + sx];
    }
  return 0;
}
