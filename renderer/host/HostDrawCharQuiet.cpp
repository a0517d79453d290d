// Kept apart so that only a caller of the quiet variant needs the
// character drawing.
#include "engine/zkhost.h"

int32_t xsw_draw_char_quiet(XswPoint origin, uint32_t cell, XswRect clip, int32_t code, uint16_t text_colour,
                            uint16_t back_colour, int32_t rotation, uint32_t flags, int32_t horizontal,
                            const XswCharStyle* style) {
  xsw_draw_char(origin, cell, clip, code, text_colour, back_colour, rotation, flags, horizontal, style);
  return 0;
}
