// Text pieces decoded outside the composer: the pool-backed decode, the
// raw Shift_JIS split and the 1,024-byte scan limit of a piece.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

constexpr int64_t kScanLimit = 1024;

bool sjis_lead(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace

int doc_piece_encoding(const DocumentRecord* document, const ZkFlowRecord* flow, bool* out_sjis) {
  if (!document || !flow || !out_sjis) return ZK_ERR_GENERAL;
  // A plain-text book is Shift_JIS throughout; a markup book's flows say
  // which of the two they are; a document of any other kind has no text
  // this decoder knows.
  if (document->content_kind == 2) {
    *out_sjis = true;
    return ZK_OK;
  }
  if (document->content_kind != 1) return ZK_ERR_GENERAL;
  if (flow->header.seven == ENC_SHIFT_JIS)
    *out_sjis = true;
  else if (flow->header.seven == ENC_UTF8)
    *out_sjis = false;
  else
    return ZK_ERR_GENERAL;
  return ZK_OK;
}

int32_t doc_text_prepare(ZkEngineContext* ctx, const ZkFlowRecord* flow, uint16_t** out_codes, uint8_t** out_lengths,
                         const uint8_t* bytes, uint32_t count) {
  if (!ctx || !ctx->globals || !out_codes || !out_lengths || !bytes || !count) return ZK_ERR_GENERAL;
  *out_codes = nullptr;
  *out_lengths = nullptr;
  bool sjis = false;
  if (doc_piece_encoding(eng_current_document(ctx), flow, &sjis) != ZK_OK) return ZK_ERR_GENERAL;
  // Two bytes a code and one a length, each list with its terminator.
  const uint64_t bytes_needed = 3 * uint64_t{count} + 3;
  if (bytes_needed > 0xFFFFFFFFu) return ZK_ERR_GENERAL;
  auto* block = static_cast<uint8_t*>(eng_pool_alloc(&ctx->globals->pool, static_cast<uint32_t>(bytes_needed)));
  if (!block) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_GENERAL;
  }
  auto* codes = reinterpret_cast<uint16_t*>(block);
  uint8_t* lengths = block + 2 * (uint64_t{count} + 1);
  uint32_t n = sjis ? doc_text_decode_sjis(codes, lengths, bytes, count) : doc_text_decode_utf8(codes, lengths, bytes, count);
  if (!sjis) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i)
      if (lengths[i] <= 3) {
        codes[kept] = codes[i];
        lengths[kept++] = lengths[i];
      }
    codes[kept] = 0;
    lengths[kept] = 0;
    n = kept;
  }
  if (n == 0) {
    eng_pool_free(&ctx->globals->pool, block);
    return ZK_ERR_GENERAL;
  }
  *out_codes = codes;
  *out_lengths = lengths;
  return static_cast<int32_t>(n);
}

uint32_t doc_text_split_sjis(uint16_t* codes, uint8_t* lengths, const uint8_t* bytes, uint32_t count) {
  if (!codes || !lengths || !bytes) return 0;
  uint32_t n = 0;
  for (uint32_t at = 0; at < count;) {
    if (sjis_lead(bytes[at])) {
      if (count - at < 2) break;
      codes[n] = static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
      lengths[n++] = 2;
      at += 2;
    } else {
      codes[n] = bytes[at];
      lengths[n++] = 1;
      ++at;
    }
  }
  codes[n] = 0;
  lengths[n] = 0;
  return n;
}

int doc_text_scan_limit(ZkEngineContext* ctx, int32_t honour_words, const uint8_t* bytes, const uint8_t* lengths,
                        const uint8_t** out_end, const uint8_t** out_lengths_end) {
  if (!bytes || !lengths || !out_end || !out_lengths_end) return ZK_ERR_GENERAL;
  const uint8_t* at = bytes;
  const uint8_t* len = lengths;
  int64_t total = 0;
  bool prev_word = false;
  for (; *len; at += *len, ++len) {
    const bool word = *len == 1 && *at < 0x80 && honour_words && obj_break_class(ctx, *at, 0) != 0;
    if (total + *len > kScanLimit) {
      // No cut between two single-byte characters of one word.
      const bool in_word = word && prev_word;
      if (!in_word) {
        *out_end = at;
        *out_lengths_end = len;
        return 0;
      }
    }
    total += *len;
    prev_word = word;
  }
  *out_end = at;
  *out_lengths_end = len;
  return 1;
}
