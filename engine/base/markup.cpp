// Scanner and parser of the engine's XML-like markup: a flat stream of start,
// end, text and external-character events for the caller's handlers. The
// item loop is iterative, so a section may hold any number of items.
#include <cstdio>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"

namespace {

constexpr uint32_t kInputInitial = 16384;
constexpr uint32_t kInputSpare = 2;
constexpr uint32_t kReadMaximum = 8192;
constexpr int32_t kNameCapacity = 10;
constexpr int32_t kNameStep = 5;
constexpr int32_t kTextCapacity = 10240;
constexpr int32_t kKeepLimit = 10240;

const char kEcharName[] = "external_char";

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_hex(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
bool is_cont(int c) {
  return c >= 0 && (c & 0xC0) == 0x80;
}

struct Char {
  uint8_t bytes[3];
  uint32_t len;
  uint16_t code;
  bool marked;
};

// Outcome of a scanning step: go on, the stream ended, or the parse fails.
enum class Step { kOk, kEnd, kFail };

class Parse {
 public:
  Parse(ZkEngineContext* ctx, MarkupParser* parser) : ctx_(ctx), g_(ctx->globals), p_(parser) {}

  bool run();

 private:
  // ---- input
  bool fill(uint32_t need);
  int peek(uint32_t i) { return fill(i + 1) ? in().data[in().pos + i] : -1; }
  void advance(uint32_t n) {
    in().pos += n;
    g_->markup_offset += n;
  }
  bool match(const char* s);
  ZkMarkupInput& in() { return g_->markup_input; }

  // ---- buffers
  ByteBuffer* take_buffer(int32_t capacity, int32_t step);
  void release_buffers();
  bool append(ByteBuffer* b, uint8_t byte);

  // ---- characters
  bool read_char(Char& c);
  bool page0_marked(int b) const;
  bool marked_code(uint16_t code) const;

  // ---- grammar
  Step skip_space(bool* any = nullptr);
  Step declaration();
  Step item();
  Step text_char();
  Step reference();
  Step start_tag();
  Step end_tag();
  Step comment();
  Step cdata();
  Step pi();
  Step name(ByteBuffer* b);
  Step value(ByteBuffer* b, bool entities);
  bool flush_text();
  bool emit_echar(const char* code);
  bool stopped() const { return g_->markup_stop != 0; }
  bool entity(int* out, uint32_t* len);

  ZkEngineContext* ctx_;
  ZkEngineGlobals* g_;
  MarkupParser* p_;
  uint32_t used_buffers_ = 0;
  ByteBuffer* text_ = nullptr;
  uint32_t items_ = 0;
  bool failed_ = false;  // out of memory: the parse fails whatever the grammar says
};

bool Parse::fill(uint32_t need) {
  ZkMarkupInput& b = in();
  while (b.fill - b.pos < need) {
    if (b.state) return false;
    if (b.pos > 0) {  // keep only the unread bytes
      eng_memmove(b.data, b.data + b.pos, static_cast<int>(b.fill - b.pos));
      b.fill -= b.pos;
      b.pos = 0;
    }
    if (b.size - b.fill < 1 || b.size < need) {
      uint64_t grown = b.size <= UINT32_MAX / 2 ? uint64_t(b.size) * 2 : uint64_t(b.size) + b.size / 8;
      if (grown + kInputSpare > UINT32_MAX) return false;
      auto* data = static_cast<uint8_t*>(
          eng_pool_realloc(&g_->pool, b.data, static_cast<uint32_t>(grown + kInputSpare)));
      if (!data) {
        g_->last_error = ZK_ERR_NO_MEMORY;
        b.state = 1;
        failed_ = true;
        return false;
      }
      b.data = data;
      b.size = static_cast<uint32_t>(grown);
    }
    uint32_t room = b.size - b.fill;
    if (room > kReadMaximum) room = kReadMaximum;
    int n = p_->reader ? p_->reader(ctx_, p_->user_data, b.data + b.fill, room) : 0;
    if (n <= 0) {
      b.state = 1;  // end of stream, or a reader failure that ends it
      return b.fill - b.pos >= need;
    }
    b.fill += static_cast<uint32_t>(n) > room ? room : static_cast<uint32_t>(n);
    b.data[b.fill] = 0;
    b.data[b.fill + 1] = 0;
  }
  return true;
}

bool Parse::match(const char* s) {
  uint32_t n = eng_strlen(s);
  if (!fill(n)) return false;
  return eng_memcmp(in().data + in().pos, s, n) == 0;
}

ByteBuffer* Parse::take_buffer(int32_t capacity, int32_t step) {
  ByteBuffer* b = static_cast<ByteBuffer*>(eng_ptrarray_get(&p_->buffers, used_buffers_));
  if (!b) {
    b = static_cast<ByteBuffer*>(eng_pool_calloc(&g_->pool, 1, sizeof(ByteBuffer)));
    if (!b) {
      g_->last_error = ZK_ERR_NO_MEMORY;
      return nullptr;
    }
    if (eng_bytebuf_init(ctx_, b, 0, step) != ZK_OK || eng_array_append(ctx_, &p_->buffers, b) != ZK_OK) {
      eng_pool_free(&g_->pool, b);
      return nullptr;
    }
  }
  if (eng_bytebuf_reserve(ctx_, b, capacity, b->capacity, step) != ZK_OK) return nullptr;
  ++used_buffers_;
  return b;
}

void Parse::release_buffers() {
  for (uint32_t i = 0; i < used_buffers_; ++i)
    eng_bytebuf_clear(ctx_, static_cast<ByteBuffer*>(eng_ptrarray_get(&p_->buffers, i)), kKeepLimit);
  used_buffers_ = 0;
  text_ = nullptr;
  p_->attr_bufs.count = 0;
  p_->attr_list.count = 0;
}

bool Parse::append(ByteBuffer* b, uint8_t byte) {
  // A full buffer grows by at least half its size, so a long name or value
  // costs linear time rather than one copy per step.
  if (b->length >= b->capacity && b->step < b->capacity / 2) b->step = b->capacity / 2;
  if (eng_bytebuf_append_byte(ctx_, b, byte) == ZK_OK) return true;
  failed_ = true;
  return false;
}

bool Parse::page0_marked(int b) const {
  if (!g_->viewer) return false;
  const uint8_t* page = g_->viewer->char_pages[0];
  return page && page[b] != 0;
}

bool Parse::marked_code(uint16_t code) const {
  // Without a viewer nothing is marked: the text stays text.
  uint32_t available = 0;
  return g_->viewer && eng_char_available(ctx_, code, &available) == ZK_OK && !available;
}

// One character of content; false at the end of the input (a 0 byte ends
// it too). Continuation bytes are checked, so a bad lead cannot swallow "<".
bool Parse::read_char(Char& c) {
  int b = peek(0);
  if (b <= 0) return false;
  c.bytes[0] = static_cast<uint8_t>(b);
  c.len = 1;
  c.code = static_cast<uint16_t>(b);
  c.marked = false;
  if (g_->markup_sjis) {
    if (b >= 0x80 && !(b >= 0xA0 && b <= 0xDF)) {
      // A trail below 0x40 is not taken: it may be "<" or "&".
      int t = peek(1);
      if (t >= 0x40) {
        c.bytes[1] = static_cast<uint8_t>(t);
        c.len = 2;
        c.code = static_cast<uint16_t>(b * 256 + t);
      }
    } else if (b < 0x80) {
      c.marked = page0_marked(b);
    }
    return true;
  }
  if (b >= 0xC0) {
    int t1 = peek(1);
    if (is_cont(t1)) {
      if (b < 0xE0) {
        c.len = 2;
        c.code = static_cast<uint16_t>(((b & 0x1F) << 6) | (t1 & 0x3F));
      } else {
        int t2 = peek(2);
        if (is_cont(t2)) {
          c.len = 3;
          c.code = static_cast<uint16_t>(((b & 0x0F) << 12) | ((t1 & 0x3F) << 6) | (t2 & 0x3F));
        }
      }
    }
    if (c.len > 1) {
      for (uint32_t i = 1; i < c.len; ++i) c.bytes[i] = static_cast<uint8_t>(peek(i));
      c.marked = marked_code(c.code);
    }
    return true;
  }
  if (b < 0x80) c.marked = page0_marked(b);
  return true;
}

Step Parse::skip_space(bool* any) {
  if (any) *any = false;
  while (is_space(peek(0))) {
    advance(1);
    if (any) *any = true;
  }
  return Step::kOk;
}

bool Parse::flush_text() {
  if (!text_) return true;
  ByteBuffer* t = text_;
  if (t->length > 0) {
    g_->tag_event = 0;
    if (p_->text_handler)
      p_->text_handler(ctx_, p_->user_data, reinterpret_cast<const char*>(t->data),
                       static_cast<uint32_t>(t->length));
    ++items_;
  }
  g_->text_start = 0;
  p_->text_length = 0;
  release_buffers();
  return !stopped();
}

bool Parse::emit_echar(const char* code) {
  return eng_markup_emit_external_char(ctx_, p_, code) == ZK_OK && (++items_, !stopped());
}

// The five predefined entities at the input position.
bool Parse::entity(int* out, uint32_t* len) {
  static const struct {
    const char* text;
    char ch;
  } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
  for (auto& e : kEntities) {
    if (match(e.text)) {
      *out = e.ch;
      *len = eng_strlen(e.text);
      return true;
    }
  }
  return false;
}

Step Parse::text_char() {
  Char c;
  if (!read_char(c)) return Step::kEnd;
  if (c.marked) {
    if (!flush_text()) return Step::kFail;
    g_->tag_start = g_->markup_offset;
    advance(c.len);
    char code[16];
    std::snprintf(code, sizeof code, "0x%x", c.code);
    return emit_echar(code) ? Step::kOk : Step::kFail;
  }
  if (!text_) {
    text_ = take_buffer(kTextCapacity, kTextCapacity);
    if (!text_) return Step::kFail;
  }
  if (text_->length == 0) g_->text_start = g_->markup_offset;
  for (uint32_t i = 0; i < c.len; ++i)
    if (!append(text_, c.bytes[i])) return Step::kFail;
  p_->text_length += c.len;
  advance(c.len);
  return Step::kOk;
}

// "&": an entity, a numeric reference, or (when it begins neither) a literal
// ampersand, so that the rest of the section is kept.
Step Parse::reference() {
  int ch;
  uint32_t len;
  if (entity(&ch, &len)) {
    if (!text_) {
      text_ = take_buffer(kTextCapacity, kTextCapacity);
      if (!text_) return Step::kFail;
    }
    if (text_->length == 0) g_->text_start = g_->markup_offset;
    if (!append(text_, static_cast<uint8_t>(ch))) return Step::kFail;
    ++p_->text_length;
    advance(len);
    return Step::kOk;
  }
  if (peek(1) == '#') {
    bool hex = peek(2) == 'x';
    uint32_t i = hex ? 3 : 2;
    uint32_t first = i;
    while (hex ? is_hex(peek(i)) : is_digit(peek(i))) ++i;
    if (i > first && peek(i) == ';') {
      if (!flush_text()) return Step::kFail;
      ByteBuffer* code = take_buffer(kNameCapacity, kNameStep);
      if (!code) return Step::kFail;
      if (hex && (!append(code, '0') || !append(code, 'x'))) return Step::kFail;
      uint32_t digits = i - first;
      if (hex && digits > 6) digits = 6;  // longer codes are cut to six digits
      for (uint32_t k = 0; k < digits; ++k)
        if (!append(code, static_cast<uint8_t>(peek(first + k)))) return Step::kFail;
      g_->tag_start = g_->markup_offset;
      advance(i + 1);
      bool ok = emit_echar(reinterpret_cast<const char*>(code->data));
      release_buffers();
      return ok ? Step::kOk : Step::kFail;
    }
  }
  if (!text_) {
    text_ = take_buffer(kTextCapacity, kTextCapacity);
    if (!text_) return Step::kFail;
  }
  if (text_->length == 0) g_->text_start = g_->markup_offset;
  if (!append(text_, '&')) return Step::kFail;
  ++p_->text_length;
  advance(1);
  return Step::kOk;
}

// A name inside a tag: every byte but white space, "=", quotes, ">" and "/>".
Step Parse::name(ByteBuffer* b) {
  for (;;) {
    int c = peek(0);
    if (c <= 0) return Step::kFail;
    if (is_space(c) || c == '=' || c == '"' || c == '\'' || c == '>') break;
    if (c == '/' && peek(1) == '>') break;
    if (!append(b, static_cast<uint8_t>(c))) return Step::kFail;
    advance(1);
  }
  return b->length > 0 ? Step::kOk : Step::kFail;
}

// A quoted value; the predefined entities are replaced when asked, every
// other byte is kept as written.
Step Parse::value(ByteBuffer* b, bool entities) {
  int quote = peek(0);
  if (quote != '"' && quote != '\'') return Step::kFail;
  advance(1);
  for (;;) {
    int c = peek(0);
    if (c <= 0) return Step::kFail;
    if (c == quote) {
      advance(1);
      return Step::kOk;
    }
    int ch;
    uint32_t len;
    if (c == '&' && entities && entity(&ch, &len)) {
      if (!append(b, static_cast<uint8_t>(ch))) return Step::kFail;
      advance(len);
      continue;
    }
    if (!append(b, static_cast<uint8_t>(c))) return Step::kFail;
    advance(1);
  }
}

Step Parse::start_tag() {
  g_->tag_start = g_->markup_offset;
  g_->text_start = 0;
  advance(1);
  ByteBuffer* tag = take_buffer(kNameCapacity, kNameStep);
  if (!tag || name(tag) != Step::kOk) return Step::kFail;
  bool empty = false;
  for (;;) {
    bool space;
    skip_space(&space);
    if (peek(0) == '>') {
      advance(1);
      break;
    }
    if (peek(0) == '/' && peek(1) == '>') {
      advance(2);
      empty = true;
      break;
    }
    if (!space) return Step::kFail;
    ByteBuffer* n = take_buffer(kNameCapacity, kNameStep);
    if (!n || name(n) != Step::kOk) return Step::kFail;
    skip_space();
    if (peek(0) != '=') return Step::kFail;
    advance(1);
    skip_space();
    ByteBuffer* v = take_buffer(kNameCapacity, kNameStep);
    if (!v || value(v, true) != Step::kOk) return Step::kFail;
    if (eng_array_append(ctx_, &p_->attr_bufs, n) != ZK_OK ||
        eng_array_append(ctx_, &p_->attr_bufs, v) != ZK_OK)
      return Step::kFail;
  }
  g_->tag_length = g_->markup_offset - g_->tag_start;
  static const char kEmpty[] = "";
  for (uint32_t i = 0; i < p_->attr_bufs.count; ++i) {
    auto* b = static_cast<ByteBuffer*>(p_->attr_bufs.items[i]);
    const char* s = b->data ? reinterpret_cast<const char*>(b->data) : kEmpty;
    if (eng_array_append(ctx_, &p_->attr_list, const_cast<char*>(s)) != ZK_OK) return Step::kFail;
  }
  if (eng_array_append(ctx_, &p_->attr_list, nullptr) != ZK_OK) return Step::kFail;
  const char* tag_name = reinterpret_cast<const char*>(tag->data);
  g_->tag_event = 1;
  if (p_->start_handler)
    p_->start_handler(ctx_, p_->user_data, tag_name,
                      const_cast<const char**>(reinterpret_cast<char**>(p_->attr_list.items)));
  ++items_;
  if (!stopped() && empty) {
    g_->tag_event = 1;
    if (p_->end_handler) p_->end_handler(ctx_, p_->user_data, tag_name);
  }
  release_buffers();
  return stopped() ? Step::kFail : Step::kOk;
}

Step Parse::end_tag() {
  g_->tag_start = g_->markup_offset;
  g_->text_start = 0;
  advance(2);
  ByteBuffer* tag = take_buffer(kNameCapacity, kNameStep);
  if (!tag || name(tag) != Step::kOk) return Step::kFail;  // no white space after "</"
  skip_space();
  if (peek(0) != '>') return Step::kFail;
  advance(1);
  g_->tag_length = g_->markup_offset - g_->tag_start;
  g_->tag_event = 1;
  if (p_->end_handler) p_->end_handler(ctx_, p_->user_data, reinterpret_cast<const char*>(tag->data));
  ++items_;
  release_buffers();
  return stopped() ? Step::kFail : Step::kOk;
}

Step Parse::comment() {
  g_->tag_start = g_->markup_offset;
  advance(4);
  for (;;) {
    if (match("-->")) {
      advance(3);
      ++items_;
      return stopped() ? Step::kFail : Step::kOk;
    }
    Char c;
    if (!read_char(c) || c.marked) return Step::kFail;
    advance(c.len);
  }
}

Step Parse::cdata() {
  g_->tag_start = g_->markup_offset;
  advance(9);
  for (;;) {
    if (match("]]>")) {
      advance(3);
      ++items_;
      if (!flush_text()) return Step::kFail;
      return stopped() ? Step::kFail : Step::kOk;
    }
    Char c;
    if (!read_char(c) || c.marked) return Step::kFail;
    if (!text_) {
      text_ = take_buffer(kTextCapacity, kTextCapacity);
      if (!text_) return Step::kFail;
    }
    if (text_->length == 0) g_->text_start = g_->markup_offset;
    for (uint32_t i = 0; i < c.len; ++i)
      if (!append(text_, c.bytes[i])) return Step::kFail;
    advance(c.len);
  }
}

// A processing instruction is skipped without an event; it does not end
// the text run around it.
Step Parse::pi() {
  advance(2);
  for (;;) {
    if (match("?>")) {
      advance(2);
      return Step::kOk;
    }
    int c = peek(0);
    if (c <= 0) return Step::kFail;
    advance(1);
  }
}

Step Parse::declaration() {
  advance(5);  // "<?xml"
  bool space;
  skip_space(&space);
  if (!space || !match("version")) return Step::kFail;
  bool seen_encoding = false, seen_standalone = false, first = true;
  for (;;) {
    if (!first) {
      skip_space(&space);
      if (match("?>")) {
        advance(2);
        return Step::kOk;
      }
      if (!space) return Step::kFail;
    }
    const char* key = nullptr;
    if (first && match("version")) {
      key = "version";
    } else if (!first && !seen_encoding && !seen_standalone && match("encoding")) {
      key = "encoding";
      seen_encoding = true;
    } else if (!first && !seen_standalone && match("standalone")) {
      key = "standalone";
      seen_standalone = true;
    } else {
      return Step::kFail;
    }
    first = false;
    advance(eng_strlen(key));
    skip_space();
    if (peek(0) != '=') return Step::kFail;
    advance(1);
    skip_space();
    ByteBuffer* v = take_buffer(kNameCapacity, kNameStep);
    if (!v || value(v, false) != Step::kOk) return Step::kFail;
    if (key[0] == 'e') {
      const char* name = v->data ? reinterpret_cast<const char*>(v->data) : "";
      if (eng_strcasecmp(name, "Shift_JIS") == 0)
        eng_markup_set_encoding(ctx_, p_, ENC_SHIFT_JIS);
      else if (eng_strcasecmp(name, "UTF-8") == 0)
        eng_markup_set_encoding(ctx_, p_, ENC_UTF8);
      else
        return Step::kFail;
    }
    release_buffers();
  }
}

Step Parse::item() {
  int c = peek(0);
  if (c <= 0) return Step::kEnd;
  if (c == '&') return reference();
  if (c != '<') return text_char();
  if (match("<!--")) return flush_text() ? comment() : Step::kFail;
  if (match("<![CDATA[")) return flush_text() ? cdata() : Step::kFail;
  if (match("<?xml")) return Step::kFail;  // a declaration only opens the stream
  if (match("<?")) return pi();
  if (!flush_text()) return Step::kFail;
  if (peek(1) == '/') return end_tag();
  return start_tag();
}

bool Parse::run() {
  ZkMarkupInput& b = in();
  if (!b.data) {
    b.data = static_cast<uint8_t*>(eng_pool_alloc(&g_->pool, kInputInitial + kInputSpare));
    if (!b.data) {
      g_->last_error = ZK_ERR_NO_MEMORY;
      return false;
    }
    b.size = kInputInitial;
    b.owned = 1;
  }
  b.pos = b.fill = 0;
  b.state = 0;
  g_->markup_sjis = p_->encoding == ENC_SHIFT_JIS;
  if (match("<?xml")) {
    if (declaration() != Step::kOk) return false;
  }
  skip_space();
  for (;;) {
    Step s = item();
    if (s == Step::kFail) {
      ++g_->markup_syntax_errors;
      release_buffers();
      return false;
    }
    if (s == Step::kEnd) break;
  }
  if (!flush_text() || failed_) return false;
  return items_ > 0;
}

}  // namespace

MarkupParser* eng_markup_parser_create(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  ZkEngineGlobals* g = ctx->globals;
  auto* p = static_cast<MarkupParser*>(eng_pool_calloc(&g->pool, 1, sizeof(MarkupParser)));
  if (!p) {
    g->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  p->encoding = ENC_UTF8;
  if (eng_ptrarray_init(ctx, &p->buffers, 5, 5) != ZK_OK ||
      eng_ptrarray_init(ctx, &p->attr_bufs, 5, 2) != ZK_OK ||
      eng_ptrarray_init(ctx, &p->attr_list, 5, 2) != ZK_OK) {
    eng_ptrarray_free(ctx, &p->buffers);
    eng_ptrarray_free(ctx, &p->attr_bufs);
    eng_ptrarray_free(ctx, &p->attr_list);
    eng_pool_free(&g->pool, p);
    g->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  if (g->markup_input.data && g->markup_input.owned) eng_pool_free(&g->pool, g->markup_input.data);
  g->markup_input = ZkMarkupInput{};
  g->markup_offset = g->tag_start = g->text_start = g->tag_length = g->tag_event = 0;
  g->markup_start_conditions[0] = g->markup_start_conditions[1] = 0;
  g->markup_sjis = 0;
  g->markup_stop = 0;
  g->markup_syntax_errors = 0;
  g->markup_parser = p;
  return p;
}

void eng_markup_set_element_handlers(ZkEngineContext*, MarkupParser* parser, MarkupStartHandler start,
                                     MarkupEndHandler end) {
  if (!parser) return;
  parser->start_handler = start;
  parser->end_handler = end;
}

void eng_markup_set_text_handler(ZkEngineContext*, MarkupParser* parser, MarkupTextHandler text) {
  if (parser) parser->text_handler = text;
}

void eng_markup_set_reader(ZkEngineContext*, MarkupParser* parser, MarkupReader reader) {
  if (parser) parser->reader = reader;
}

void eng_markup_set_user_data(MarkupParser* parser, void* data) {
  if (parser) parser->user_data = data;
}

void eng_markup_set_encoding(ZkEngineContext* ctx, MarkupParser* parser, uint8_t encoding) {
  if (!parser) return;
  parser->encoding = encoding;
  if (ctx && ctx->globals) ctx->globals->markup_sjis = encoding == ENC_SHIFT_JIS;
}

uint8_t eng_markup_get_encoding(const MarkupParser* parser) {
  return parser ? parser->encoding : 0;
}

int eng_markup_parse(ZkEngineContext* ctx, MarkupParser* parser) {
  if (!ctx || !ctx->globals || !parser) return 0;
  Parse parse(ctx, parser);
  return parse.run() ? 1 : 0;
}

uint32_t eng_markup_event_offset(ZkEngineContext* ctx, MarkupParser*) {
  if (!ctx || !ctx->globals) return 0;
  return ctx->globals->tag_event == 1 ? ctx->globals->tag_start : ctx->globals->text_start;
}

uint32_t eng_markup_tag_length(ZkEngineContext* ctx, MarkupParser*) {
  return ctx && ctx->globals ? ctx->globals->tag_length : 0;
}

int eng_markup_emit_external_char(ZkEngineContext* ctx, MarkupParser* parser, const char* code) {
  if (!ctx || !ctx->globals || !parser || !code) return ZK_ERR_GENERAL;
  ZkEngineGlobals* g = ctx->globals;
  g->tag_event = 1;
  g->tag_length = g->markup_offset - g->tag_start;
  const char* attributes[] = {"alt_set", kZkEcharSet, "alt_code", code, nullptr};
  if (parser->start_handler) parser->start_handler(ctx, parser->user_data, kEcharName, attributes);
  if (parser->end_handler && !g->markup_stop) parser->end_handler(ctx, parser->user_data, kEcharName);
  g->text_start = 0;
  return ZK_OK;
}

void eng_markup_parser_free(ZkEngineContext* ctx, MarkupParser* parser) {
  if (!ctx || !ctx->globals || !parser) return;
  ZkEngineGlobals* g = ctx->globals;
  for (uint32_t i = 0; i < parser->buffers.count; ++i) {
    auto* b = static_cast<ByteBuffer*>(parser->buffers.items[i]);
    eng_bytebuf_release(ctx, b);
    eng_pool_free(&g->pool, b);
  }
  eng_ptrarray_free(ctx, &parser->buffers);
  eng_ptrarray_free(ctx, &parser->attr_bufs);
  eng_ptrarray_free(ctx, &parser->attr_list);
  if (g->markup_input.data && g->markup_input.owned) eng_pool_free(&g->pool, g->markup_input.data);
  g->markup_input = ZkMarkupInput{};
  if (g->markup_parser == parser) g->markup_parser = nullptr;
  eng_pool_free(&g->pool, parser);
}

int eng_echar_glyph_name(const char* set, uint32_t code, uint32_t variant, uint32_t size, char* out,
                         uint32_t capacity) {
  if (!set || !out || capacity == 0) return ZK_ERR_ARGUMENT;
  int n = std::snprintf(out, capacity, "%s#%04x#%02x#%04x", set, code, variant, size);
  if (n < 0 || static_cast<uint32_t>(n) >= capacity) return ZK_ERR_ARGUMENT;
  return ZK_OK;
}
