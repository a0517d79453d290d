// The markup start-up of a flow book: the book's markup flows ("flow0001.bvf",
// "flow0002.bvf", ... read through the book's reader until one is missing)
// become the text flows of the current section item, one block per
// paragraph element, composed on demand by the markup composer.
#include <cstdio>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

constexpr uint32_t kMostFlows = 9999;
// A flow member is text; anything larger than this is not a book of ours.
constexpr uint32_t kMemberLimit = 64u << 20;
constexpr uint16_t kFirstBlock = 0x20;
constexpr uint16_t kLastBlock = 0x10;

void flow_name(uint32_t number, char (&out)[24]) { std::snprintf(out, sizeof out, "flow%04u.bvf", number % 10000); }

bool space(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the paragraph element that opens at or after `from` begins, or -1.
int64_t next_open(const uint8_t* b, uint32_t n, uint64_t from) {
  for (uint64_t i = from; i + 2 < n; ++i)
    if (b[i] == '<' && b[i + 1] == 'p' && (b[i + 2] == '>' || b[i + 2] == '/' || space(b[i + 2])))
      return static_cast<int64_t>(i);
  return -1;
}

// Just after the paragraph's "</p>" (or its "/>" when it is empty), or -1.
int64_t close_of(const uint8_t* b, uint32_t n, uint64_t open) {
  for (uint64_t i = open + 2; i < n; ++i) {
    if (b[i] == '>') {
      if (b[i - 1] == '/') return static_cast<int64_t>(i + 1);
      break;
    }
  }
  for (uint64_t i = open + 2; i + 3 < n; ++i)
    if (b[i] == '<' && b[i + 1] == '/' && b[i + 2] == 'p' && b[i + 3] == '>') return static_cast<int64_t>(i + 4);
  return -1;
}

// The paragraph spans of a flow's bytes: count them (blocks null), or fill them.
int paragraphs(const uint8_t* bytes, uint32_t length, BlockRecord* blocks, uint32_t* out_count) {
  uint32_t count = 0;
  for (int64_t at = next_open(bytes, length, 0); at >= 0;) {
    const int64_t end = close_of(bytes, length, static_cast<uint64_t>(at));
    if (end < 0) return ZK_ERR_BOOK_DATA;  // a paragraph that never closes
    if (blocks) {
      blocks[count] = BlockRecord{};
      blocks[count].start = static_cast<int32_t>(at);
      blocks[count].length = static_cast<int32_t>(end - at);
    }
    if (++count > 0xFFFF) return ZK_ERR_BOOK_DATA;  // more than a flow can index
    at = next_open(bytes, length, static_cast<uint64_t>(end));
  }
  *out_count = count;
  return count ? ZK_OK : ZK_ERR_BOOK_DATA;
}

void* pool_copy(ZkEngineContext* ctx, const char* text) {
  const uint32_t n = eng_strlen(text) + 1;
  void* copy = eng_pool_alloc(&ctx->globals->pool, n);
  if (copy) eng_memcpy(copy, text, n);
  return copy;
}

// One flow member as a text flow of the document; every block record lives
// in the block table's own pool block, which the flow's release frees.
int load_flow(ZkEngineContext* ctx, DocumentRecord* d, const char* name, ZkFlowRecord** out) {
  *out = nullptr;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  int r = eng_resource_read_whole(ctx, d->content_kind, name, kMemberLimit, &bytes, &length);
  if (r == ZK_ERR_DATA_PART) return ZK_ERR_BOOK_DATA;
  if (r != ZK_OK) return r == ZK_ERR_NO_MEMORY ? r : ZK_ERR_BOOK_PART;
  ZkMemPool* pool = &ctx->globals->pool;
  uint32_t count = 0;
  if ((r = paragraphs(bytes, length, nullptr, &count)) != ZK_OK) {
    eng_pool_free(pool, bytes);
    return r;
  }
  const uint64_t table = uint64_t{count} * (sizeof(BlockRecord*) + sizeof(BlockRecord));
  auto* block = table <= UINT32_MAX ? static_cast<uint8_t*>(eng_record_alloc(ctx, static_cast<uint32_t>(table))) : nullptr;
  ZkFlowRecord* flow = block ? eng_flow_alloc(ctx) : nullptr;
  void* body = flow ? pool_copy(ctx, name) : nullptr;
  // A markup flow keeps the line-break rules a plain-text flow has unless
  // its own markup turns them off: the built-in sets go in before any of
  // its paragraphs is read.
  if (!body || eng_flow_init(flow) != ZK_OK || lay_rules_build_builtin(ctx, flow) != ZK_OK) {
    if (flow) lay_strtriple_free(ctx, &flow->rules);
    eng_pool_free(pool, body);
    eng_pool_free(pool, flow);
    eng_pool_free(pool, block);
    eng_pool_free(pool, bytes);
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  auto** slots = reinterpret_cast<BlockRecord**>(block);
  auto* records = reinterpret_cast<BlockRecord*>(block + uint64_t{count} * sizeof(BlockRecord*));
  paragraphs(bytes, length, records, &count);
  for (uint32_t k = 0; k < count; ++k) slots[k] = &records[k];
  records[0].flags |= kFirstBlock;
  records[count - 1].flags |= kLastBlock;
  flow->header.owner = d;
  // The body marks the flow loaded (its release runs only then); it holds
  // the member's name.
  flow->header.body = body;
  flow->flow_kind = 785;
  flow->step_flags = 1;
  flow->blocks = slots;
  flow->block_count = static_cast<uint16_t>(count);
  flow->bytes = bytes;
  flow->bytes_length = length;
  *out = flow;
  return ZK_OK;
}

// The flows run from the first member on up to the first one missing; the
// size query's note of the missing one is undone.
int flow_count(ZkEngineContext* ctx, DocumentRecord* d, uint32_t* out) {
  *out = 0;
  ViewerRecord* v = ctx->globals->viewer;
  for (uint32_t n = 1; n <= kMostFlows; ++n) {
    char name[24];
    flow_name(n, name);
    const int32_t saved_status = v ? v->abort_status : 0;
    const uint8_t saved_missing = v ? v->missing_resource : 0;
    if (v) v->missing_resource = 0;
    const int32_t size = eng_resource_size(ctx, d->content_kind, name);
    const bool missing = size < 0 && (!v || v->missing_resource);
    if (v && (size >= 0 || missing)) {
      v->abort_status = saved_status;
      v->missing_resource = saved_missing;
    }
    if (missing) break;
    if (size < 0) return ZK_ERR_BOOK_PART;
    *out = n;
  }
  return ZK_OK;
}

}  // namespace

int cmd_markup_startup(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !d) return ZK_ERR_GENERAL;
  // Content the host reads itself, or a book whose sections are already
  // there, has nothing to start here.
  SectionItem* item = eng_current_item(ctx);
  if (!ctx->globals->book_resources || !item || item->entry_count > 0) return ZK_OK;
  // A database-backed book's text view names its one flow.
  const char* view_flow = d->db_state ? d->db_state->text_flow : nullptr;
  uint32_t count = 1;
  if (!view_flow) {
    if (int r = flow_count(ctx, d, &count); r != ZK_OK || count == 0) return r;
  }
  if (int r = doc_item_entries_alloc(ctx, item, static_cast<int32_t>(count)); r != ZK_OK) return r;
  for (uint32_t k = 0; k < count; ++k) {
    char name[24];
    flow_name(k + 1, name);
    ZkFlowRecord* flow = nullptr;
    // The item's release frees what was loaded.
    if (int r = load_flow(ctx, d, view_flow ? view_flow : name, &flow); r != ZK_OK) return r;
    item->entries[k].record = flow;
    item->entries[k].id = k + 1;
  }
  item->flow = item->entries[0].record;
  item->flow_id = item->entries[0].id;  // marks name their page by it
  return ZK_OK;
}
