// The box of one character as the host measures it, and the word groups of
// single-byte characters.
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"

uint32_t obj_char_box(ZkEngineContext* ctx, const FontRecord* font, uint32_t mode, uint32_t code) {
  if (!font) return 0;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return 0;
  int32_t size = 0;
  int32_t unused = 0;
  if (eng_size_clamp(ctx, font->size_class, 0, &size, &unused) != ZK_OK) return 0;
  int32_t style = ((font->flags & 0x02) << 2) | ((font->flags & 0x10) >> 3);
  XswWidthRequest request{font->name, d->user_value, (mode & 1) ? 0u : 1u};
  int32_t advance = 0;
  if (xsw_char_width(size, style, static_cast<int32_t>(code), &advance, &request, d->user_value) != 0)
    return 0;
  uint32_t s = static_cast<uint32_t>(size) & 0xFFFF;
  uint32_t a = static_cast<uint32_t>(advance) & 0xFFFF;
  if (mode & 1) return s << 16 | a;
  uint8_t cls = d->class_table_mode == 1 && d->class_table ? eng_char_class_book(d->class_table, code)
                                                           : eng_char_class(code);
  return (cls & 0x09) ? (s << 16 | a) : (a << 16 | s);
}

uint8_t obj_break_class(ZkEngineContext*, uint32_t code, uint8_t) {
  // Accented Latin letters spell words too (not the signs x and / there).
  if (code >= 0xC0 && code < 0x250) return code == 0xD7 || code == 0xF7 ? 0 : 1;
  if (code > 0x7E) return 0;
  const auto byte = static_cast<uint8_t>(code);
  if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) return 1;
  // Marks that belong to the word they stand in.
  switch (byte) {
    case '\'':
    case '-':
    case '.':
    case ',':
    case '_':
    case '!':
    case '?':
    case ':':
    case ';':
    case ')':
    case ']':
    case '}':
    case '"':
    case '%':
      return 1;
    default:
      return 0;
  }
}
