// Text entry: ordinary book text is cut into pieces of about a kilobyte at
// places where a line may break, and each piece goes to the piece builder.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

constexpr int64_t kWholePiece = 1023;  // handed over uncut
constexpr int64_t kPieceMin = 1025;    // no cut before a piece holds this much

// Non-zero where a piece must not end after the character: with range
// counts only line ends, digits and letters; otherwise every ASCII byte
// but the blanks and the listed punctuation.
bool keeps_going(uint8_t byte, bool ranges) {
  if (byte >= 0x80) return false;
  if (ranges) {
    return byte == '\n' || byte == '\r' || (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z');
  }
  switch (byte) {
    case '\t': case ' ': case '!': case '%': case '(': case ')': case '-':
    case '?': case '[': case ']': case '{': case '}':
      return false;
    default:
      return true;
  }
}

bool sjis_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

int64_t char_length(const uint8_t* p, int64_t left, int encoding) {
  if (encoding == ENC_SHIFT_JIS) return sjis_lead(p[0]) && left >= 2 ? 2 : 1;
  if (encoding != ENC_UTF8) return 1;
  if ((p[0] & 0xE0) == 0xC0 && left >= 2 && continuation(p[1])) return 2;
  if ((p[0] & 0xF0) == 0xE0 && left >= 3 && continuation(p[1]) && continuation(p[2])) return 3;
  return 1;
}

int flow_encoding(const DocumentRecord* doc, const ZkFlowRecord* flow) {
  return doc->content_kind == 2 ? int{ENC_SHIFT_JIS} : int{flow->header.seven};
}

}  // namespace

int64_t lay_text_piece_end(const DocumentRecord* doc, const ZkFlowRecord* flow, const uint8_t* data, int64_t length,
                           int64_t start) {
  if (!doc || !flow || !data || start < 0 || start >= length) return length;
  const int encoding = flow_encoding(doc, flow);
  const bool ranges = doc->owned_count != 0;
  int64_t at = start;
  while (at < length) {
    const int64_t n = char_length(data + at, length - at, encoding);
    // Only a single-byte character can keep a piece going; Shift_JIS
    // double-byte ones test as a break.
    const bool single = n == 1 && !(encoding == ENC_SHIFT_JIS && sjis_lead(data[at]));
    at += n;
    if (at - start >= kPieceMin && !(single && keeps_going(data[at - n], ranges))) return at;
  }
  return length;
}

int lay_text_append(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const uint8_t* data, int32_t length,
                    int32_t style_word, int32_t base_pos) {
  if (!ctx || !ctx->globals || !ctx->globals->viewer || !flow || !lines || !data || length < 0)
    return ZK_ERR_GENERAL;
  DocumentRecord* doc = eng_current_document(ctx);
  if (!doc || !eng_current_item(ctx) || !(flow->header.kind_flags & 0x01) || !flow->comp_state ||
      !lay_style_top(flow->comp_state))
    return ZK_ERR_GENERAL;
  if (length <= kWholePiece) return doc_text_compose(ctx, flow, lines, data, length, style_word, base_pos);
  int64_t start = 0;
  while (start < length) {
    const int64_t end = lay_text_piece_end(doc, flow, data, length, start);
    const int64_t pos = int64_t{base_pos} + start;
    if (pos > INT32_MAX) return ZK_ERR_GENERAL;
    const int rc = doc_text_compose(ctx, flow, lines, data + start, static_cast<int32_t>(end - start), style_word,
                                    static_cast<int32_t>(pos));
    if (rc != ZK_OK) return rc;
    start = end;
  }
  return ZK_OK;
}

int lay_member_offsets(ZkEngineContext* ctx, ContentNode* run, uint32_t flags, ContentNode* group, int32_t index) {
  if (!run || !group || (group->kind != 7 && group->kind != 8) || index < 0) return ZK_ERR_GENERAL;
  const DocumentRecord* doc = eng_current_document(ctx);
  if (!doc || !doc->style) return ZK_ERR_GENERAL;
  // A ruby group's readings follow each other in their own list.
  const auto* g = reinterpret_cast<GroupNode*>(group);
  const bool reading = group->kind == 8 && index >= 0 && static_cast<uint32_t>(index) < g->ruby.count &&
                       g->ruby.items && g->ruby.items[index] == run;
  const ZkPtrArray& members = reading ? g->ruby : g->children;
  int64_t pos = 0;
  if (index > 0) {
    if (static_cast<uint32_t>(index) > members.count || !members.items) return ZK_ERR_GENERAL;
    const auto* prev = static_cast<const ContentNode*>(members.items[index - 1]);
    if (!prev) return ZK_ERR_GENERAL;
    pos = int64_t{prev->inline_offset} + prev->extra + prev->inline_extent;
  }
  const int32_t gap = (doc->style->direction & 0x01) ? 0 : 1;
  run->inline_offset = eng_saturate16(pos);
  run->cross_offset = eng_saturate16((flags & 0x02) ? -int32_t{run->cross_extent} - gap
                                                    : int32_t{group->cross_extent} + gap);
  return ZK_OK;
}

int lay_echar_result_init(ZkEngineContext* ctx, EcharResult* result) {
  if (!result) return ZK_ERR_ARGUMENT;
  result->first = 0;
  result->second = 0;
  result->third = 0;
  return doc_runlist_init(ctx, &result->runs) == ZK_OK ? ZK_OK : ZK_ERR_ARGUMENT;
}

int lay_echar_result_free(ZkEngineContext* ctx, EcharResult* result) {
  if (!result) return ZK_ERR_GENERAL;
  return doc_runlist_clear(ctx, &result->runs) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
