// External-character definitions: a stream of records whose entries offer
// a glyph by name or code and alternative texts, composed into one line.
// The layout is in docs/engine-formats.md; the stream comes from the book,
// so every length is checked against it and nesting is bounded.
#include <algorithm>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// The outermost record has depth 0, so nine levels are accepted and a tenth fails the whole
// stream.
constexpr int kMaxNesting = 8;
constexpr uint8_t kGetaMark[2] = {0x81, 0xAC};
// With this kind_code the trailer has no second value: result->second becomes 0 and its four bytes
// are not consumed.
constexpr int32_t kNoSecondField = 353;

// The kEcharMode mask covers both name bits, so an entry with either name also carries a mode byte
// ahead of it.
enum EcharFlags : uint8_t {
  kEcharList = 0x40,
  kEcharMode = 0x30,
  kEcharName = 0x20,
  kEcharSecondName = 0x10,
  kEcharText = 0x08,
  kEcharCode = 0x04,
};

// A failed read clears ok for good and later reads return 0 or false, so a caller may read several
// fields and test ok once.
struct Reader {
  const uint8_t* data;
  int64_t size;
  int64_t at = 0;
  bool ok = true;
  bool take(int64_t n, const uint8_t** out) {
    // Comparing with the bytes left, rather than adding n to at, cannot overflow for a large n.
    if (!ok || n < 0 || size - at < n) return ok = false;
    *out = data + at;
    at += n;
    return true;
  }
  uint32_t be(int n) {
    const uint8_t* p = nullptr;
    if (!take(n, &p)) return 0;
    uint32_t v = 0;
    // Big-endian: bytes 01 02 give 0x0102, which is 258.
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
  }
  // A string: its u8 length and bytes.
  bool string(const uint8_t** out, int64_t* length) {
    *length = be(1);
    return take(*length, out);
  }
};

struct Compose {
  ZkEngineContext* ctx;
  FontRecord* font;
  RunList* line;
  uint32_t writing;
  bool utf8;
  int32_t pos;
  bool produced = false;
  // Once set, nothing more is offered to the line, but the remaining entries are still parsed so
  // that the trailer is found.
  int32_t overflow = 0;
  bool mode2 = false;
};

int add_sjis(Compose& c, const uint8_t* bytes, int64_t length) {
  // The length byte caps a string at 255 bytes and a character takes at least one, so the arrays
  // hold any string.
  uint16_t codes[257];
  uint8_t lengths[257];
  const uint32_t n = doc_text_decode_sjis(codes, lengths, bytes, static_cast<uint32_t>(length));
  int32_t offset = 0;
  // The offset grows in the loop header so that skipped line breaks count too: in "A", CR, "B" the
  // B is placed at offset 2.
  for (uint32_t i = 0; i < n && !c.overflow; offset += lengths[i], ++i) {
    uint16_t code = codes[i];
    if (lengths[i] == 1 && (code == '\r' || code == '\n')) continue;
    if (lengths[i] == 1 && code == '\t') code = ' ';
    const int rc = lay_line_offer_char(c.ctx, code, c.pos + offset, lengths[i], c.font, c.line, &c.overflow, c.writing);
    if (rc != ZK_OK) return rc;
  }
  return ZK_OK;
}

// An alternative text, unless the line is already full.
int text_entry(Compose& c, Reader& r) {
  const uint8_t* bytes = nullptr;
  int64_t length = 0;
  if (!r.string(&bytes, &length)) return ZK_ERR_GENERAL;
  // This test follows the read because the string must be consumed even when it is not shown.
  if (c.overflow || length == 0) return ZK_OK;
  const uint32_t before = c.line->items.count;
  int32_t overflow = 0;
  const int rc = c.utf8 ? lay_text_add_plain(c.ctx, bytes, static_cast<int32_t>(length), c.font, c.line, &overflow,
                                             c.writing)
                        : add_sjis(c, bytes, length);
  if (rc != ZK_OK) return rc;
  c.overflow = c.overflow || overflow;
  // Text that adds no item, such as bare line breaks, leaves produced unset, so the geta mark can
  // still appear.
  if (c.line->items.count > before) c.produced = true;
  return ZK_OK;
}

// A glyph named "set#code" (further '#' fields ignored), shown when a set
// of that name holds it; added = 0 otherwise.
int named_glyph(Compose& c, const uint8_t* bytes, int64_t length, int32_t* added) {
  *added = 0;
  if (length <= 0 || length > 256) return ZK_OK;
  char name[257];
  std::copy_n(reinterpret_cast<const char*>(bytes), length, name);
  name[length] = 0;
  LayGlyphName g{};
  // A name that cannot be used is no error: added stays 0 and a later name or code in the record
  // may supply the glyph. The range check keeps the cast below from picking a different code.
  if (!lay_glyph_name_parse(name, &g) || !g.source[0] || g.code > 0xFFFF) return ZK_OK;
  return lay_external_char_add(c.ctx, g.source, static_cast<uint16_t>(g.code), c.font, added, c.line, &c.overflow,
                               c.writing, nullptr);
}

// The first name or code that yields a glyph suppresses later ones in this record only; a nested
// record keeps its own flag. Texts are added regardless. The fields of an entry must be read in
// the order tested here, since that is their order in the stream.
int record(Compose& c, Reader& r, int depth) {
  if (depth > kMaxNesting) return ZK_ERR_GENERAL;
  const uint32_t count = r.be(1);
  bool glyph = false;
  for (uint32_t e = 0; e < count && r.ok; ++e) {
    const uint32_t kind = r.be(1);
    if (!r.ok) break;
    if (kind == 0) {
      if (text_entry(c, r) != ZK_OK) return ZK_ERR_GENERAL;
      continue;
    }
    // An unknown kind has no known length, so it cannot be skipped.
    if (kind != 1) return ZK_ERR_GENERAL;
    const uint32_t flags = r.be(1);
    if (flags & kEcharList) {
      const uint32_t nested = r.be(1);
      for (uint32_t k = 0; k < nested && r.ok; ++k)
        if (record(c, r, depth + 1) != ZK_OK) return ZK_ERR_GENERAL;
    }
    if (flags & kEcharMode) c.mode2 = r.be(1) != 0;
    const uint8_t* bytes = nullptr;
    int64_t length = 0;
    if ((flags & kEcharName) && !r.string(&bytes, &length)) return ZK_ERR_GENERAL;
    if ((flags & kEcharName) && !glyph && !c.overflow) {
      int32_t added = 0;
      if (named_glyph(c, bytes, length, &added) != ZK_OK) return ZK_ERR_GENERAL;
      glyph = added != 0;
      c.produced = c.produced || glyph;
    }
    // The second name is read only to step past it.
    if ((flags & kEcharSecondName) && !r.string(&bytes, &length)) return ZK_ERR_GENERAL;
    if ((flags & kEcharText) && text_entry(c, r) != ZK_OK) return ZK_ERR_GENERAL;
    if (flags & kEcharCode) {
      const uint16_t code = static_cast<uint16_t>(r.be(2));
      if (r.ok && !glyph && !c.overflow) {
        int32_t added = 0;
        if (lay_external_char_add(c.ctx, kZkEcharSet, code, c.font, &added, c.line, &c.overflow, c.writing, nullptr) != ZK_OK)
          return ZK_ERR_GENERAL;
        glyph = added != 0;
        c.produced = c.produced || glyph;
      }
    }
  }
  // The loops stop quietly on a short read; it becomes an error here.
  return r.ok ? ZK_OK : ZK_ERR_GENERAL;
}

}  // namespace

int lay_echar_stream_compose(ZkEngineContext* ctx, uint32_t mode, const uint8_t* stream, int64_t size,
                             FontRecord* font, int16_t run_len, int16_t height, int32_t run_pos, EcharResult* result,
                             int32_t kind_code) {
  if (!ctx || !ctx->globals || !stream || size < 0 || !font || !result) return ZK_ERR_GENERAL;
  const DocumentRecord* doc = eng_current_document(ctx);
  if (!doc) return ZK_ERR_GENERAL;
  RunList& line = result->runs;
  line.height = height;
  line.measure_start = 0;
  // The end is inclusive: a run_len of 100 gives 0 to 99.
  line.measure_end = eng_saturate16(int32_t{run_len} - 1);
  Compose c{ctx, font, &line, mode & 0x01, doc->content_kind != 2, run_pos};
  Reader r{stream, size};
  if (record(c, r, 0) != ZK_OK) return ZK_ERR_GENERAL;
  result->first = static_cast<int32_t>(r.be(4));
  result->second = kind_code == kNoSecondField ? 0 : static_cast<int32_t>(r.be(4));
  result->third = static_cast<int16_t>(r.be(2));
  if (!r.ok) return ZK_ERR_GENERAL;
  // The mark stands in only when no entry produced anything and the line is not full.
  if (!c.produced && !c.overflow) {
    uint16_t geta = 0;
    eng_sjis_get_char(kGetaMark, &geta);
    if (lay_line_offer_char(ctx, geta, run_pos, 2, font, &line, &c.overflow, c.writing) != ZK_OK)
      return ZK_ERR_GENERAL;
  }
  // This comes after the geta mark, which may itself overflow the line.
  if (c.overflow && lay_line_truncate_ellipsis(ctx, font, &line, c.writing) != ZK_OK) return ZK_ERR_GENERAL;
  return lay_line_block_metrics(ctx, &line, c.writing);
}
