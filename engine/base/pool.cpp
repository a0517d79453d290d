// Context memory pool: a chain of chunks, each managed by a boundary-tag
// allocator with 62 segregated free lists. Extra chunks come from the
// process-wide root pool.
#include <cstdlib>
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"

namespace {

constexpr uint32_t kSizeMask = 0x00FFFFFF;
constexpr uint32_t kStateShift = 24;
constexpr uint32_t kStateFree = 0;
constexpr uint32_t kStateUsed = 1;
constexpr uint32_t kLargeList = kZkPoolLists - 1;

// Block header words; blocks start 8-byte aligned, so plain loads are fine.
uint32_t& word0(uint8_t* b) { return *reinterpret_cast<uint32_t*>(b); }
uint32_t& word1(uint8_t* b) { return *reinterpret_cast<uint32_t*>(b + 4); }
uint32_t block_size(uint8_t* b) { return word0(b) & kSizeMask; }
uint32_t block_state(uint8_t* b) { return word0(b) >> kStateShift; }
uint8_t*& link_prev(uint8_t* b) { return *reinterpret_cast<uint8_t**>(b + 8); }
uint8_t*& link_next(uint8_t* b) { return *reinterpret_cast<uint8_t**>(b + 16); }

uint8_t* region_end(const ZkMemPool* p) { return p->region + p->region_size; }

uint32_t list_index(uint32_t s) {
  if (s <= 24) return 0;
  if (s > 264) return kLargeList;
  return (s - 25) / 4 + 1;
}

bool inside(const ZkMemPool* p, const uint8_t* b) {
  return b >= p->region && b < region_end(p);
}

// The structural checks made before every change; a failure leaves the
// chunk untouched.
bool block_valid(const ZkMemPool* p, uint8_t* b) {
  if (!p->region || !b) return false;
  if (b < p->region || b > region_end(p) - kZkPoolMinBlock) return false;
  if ((reinterpret_cast<uintptr_t>(b) - reinterpret_cast<uintptr_t>(p->region)) % kZkPoolAlign)
    return false;
  uint32_t s = block_size(b);
  if (s < kZkPoolMinBlock || s % kZkPoolAlign) return false;
  if (static_cast<uint64_t>(b - p->region) + s > p->region_size) return false;
  uint32_t st = block_state(b);
  if (st != kStateFree && st != kStateUsed) return false;
  if (b == p->first_block) {
    if (word1(b) != 0) return false;
    if (b == p->last_block && b + s != region_end(p)) return false;
  } else {
    uint32_t left = word1(b) & kSizeMask;
    if (left < kZkPoolMinBlock || left % kZkPoolAlign) return false;
    if (static_cast<uint64_t>(b - p->region) < left) return false;
    uint8_t* l = b - left;
    if (word0(l) != word1(b)) return false;
  }
  if (b != p->last_block) {
    uint8_t* n = b + s;
    if (n > region_end(p) - kZkPoolMinBlock) return false;
    if (word1(n) != word0(b)) return false;
  } else if (b + s != region_end(p)) {
    return false;
  }
  return true;
}

void list_unlink(ZkMemPool* p, uint8_t* b) {
  uint8_t* prev = link_prev(b);
  uint8_t* next = link_next(b);
  if (prev)
    link_next(prev) = next;
  else
    p->free_lists[list_index(block_size(b))] = next;
  if (next) link_prev(next) = prev;
  link_prev(b) = nullptr;
  link_next(b) = nullptr;
}

// Lists are ordered by ascending size, equal sizes by ascending address.
void list_insert(ZkMemPool* p, uint8_t* b) {
  uint32_t idx = list_index(block_size(b));
  uint32_t s = block_size(b);
  uint8_t* prev = nullptr;
  uint8_t* cur = p->free_lists[idx];
  while (cur && (block_size(cur) < s || (block_size(cur) == s && cur < b))) {
    prev = cur;
    cur = link_next(cur);
  }
  link_prev(b) = prev;
  link_next(b) = cur;
  if (prev)
    link_next(prev) = b;
  else
    p->free_lists[idx] = b;
  if (cur) link_prev(cur) = b;
}

void* chunk_alloc(ZkMemPool* p, uint32_t n) {
  if (!p->region || !p->first_block) return nullptr;
  uint64_t payload = n <= 16 ? 16 : (static_cast<uint64_t>(n) + kZkPoolAlign - 1) & ~uint64_t(kZkPoolAlign - 1);
  uint64_t need = payload + kZkPoolBlockHeader;
  if (need > p->region_size) return nullptr;
  uint8_t* found = nullptr;
  for (uint32_t idx = list_index(static_cast<uint32_t>(need)); idx < kZkPoolLists && !found; ++idx) {
    uint8_t* head = p->free_lists[idx];
    if (!head) continue;
    if (idx < kLargeList) {
      if (!inside(p, head) || block_state(head) != kStateFree || block_size(head) < need) return nullptr;
      found = head;
    } else {
      for (uint8_t* b = head; b; b = link_next(b)) {
        if (!inside(p, b) || block_state(b) != kStateFree) return nullptr;
        if (block_size(b) >= need) {
          found = b;
          break;
        }
      }
    }
  }
  if (!found || !block_valid(p, found)) return nullptr;
  list_unlink(p, found);
  uint32_t s = block_size(found);
  uint32_t front = static_cast<uint32_t>(need);
  if (s - front >= kZkPoolMinBlock) {
    uint8_t* rest = found + front;
    uint32_t rest_size = s - front;
    word0(found) = front | (kStateUsed << kStateShift);
    word0(rest) = rest_size;
    word1(rest) = word0(found);
    link_prev(rest) = nullptr;
    link_next(rest) = nullptr;
    if (found == p->last_block)
      p->last_block = rest;
    else
      word1(rest + rest_size) = word0(rest);
    list_insert(p, rest);
  } else {
    word0(found) = s | (kStateUsed << kStateShift);
    if (found != p->last_block) word1(found + s) = word0(found);
  }
  p->used += block_size(found);
  return found + kZkPoolBlockHeader;
}

// Releases a block inside one chunk; anything that does not check out is
// ignored.
void chunk_free(ZkMemPool* p, uint8_t* q) {
  if (!p->first_block) return;
  if (q < p->first_block + kZkPoolBlockHeader || q > region_end(p) - 16) return;
  uint8_t* b = q - kZkPoolBlockHeader;
  if (!block_valid(p, b) || block_state(b) != kStateUsed) return;
  uint32_t s = block_size(b);
  p->used -= s;
  word0(b) = s;
  if (b != p->last_block) {
    uint8_t* n = b + s;
    word1(n) = word0(b);
    if (block_state(n) == kStateFree && block_valid(p, n)) {
      list_unlink(p, n);
      bool was_last = n == p->last_block;
      s += block_size(n);
      word0(b) = s;
      if (was_last)
        p->last_block = b;
      else
        word1(b + s) = word0(b);
    }
  }
  if (b != p->first_block && (word1(b) >> kStateShift) == kStateFree) {
    uint8_t* l = b - (word1(b) & kSizeMask);
    if (block_valid(p, l) && block_state(l) == kStateFree) {
      list_unlink(p, l);
      bool was_last = b == p->last_block;
      uint32_t merged = block_size(l) + s;
      word0(l) = merged;
      if (was_last)
        p->last_block = l;
      else
        word1(l + merged) = word0(l);
      b = l;
    }
  }
  link_prev(b) = nullptr;
  link_next(b) = nullptr;
  list_insert(p, b);
}

bool is_root(const ZkMemPool* p) { return !p->parent && !p->prev_chunk && !p->next_chunk; }

bool chunk_contains(const ZkMemPool* p, const uint8_t* q) {
  return p->first_block && p->last_block && q >= p->first_block + kZkPoolBlockHeader &&
         q <= p->last_block + kZkPoolBlockHeader;
}

ZkMemPool* find_chunk(ZkMemPool* pool, const uint8_t* q) {
  for (ZkMemPool* c = pool; c; c = c->next_chunk)
    if (chunk_contains(c, q)) return c;
  return nullptr;
}

void child_unlink(ZkMemPool* pool) {
  ZkMemPool* parent = pool->parent;
  if (!parent) return;
  ZkMemPool** link = &parent->next_child;
  while (*link && *link != pool) link = &(*link)->next_child;
  if (*link) *link = pool->next_child;
  pool->next_child = nullptr;
}

void* chain_alloc(ZkMemPool* pool, uint32_t n) {
  for (ZkMemPool* p = pool; p;) {
    if (p->alloc_cb) {
      if (p->limit && static_cast<uint64_t>(p->used) + n > p->limit) return nullptr;
      return p->alloc_cb(n);
    }
    if (void* r = chunk_alloc(p, n)) return r;
    if (!p->growable || !p->parent) return nullptr;
    if (p->next_chunk) {
      p = p->next_chunk;
      continue;
    }
    ZkMemPool* parent = p->parent;
    uint32_t chunk = parent->chunk_size;
    if (chunk < kZkPoolHeaderSize + kZkPoolBlockHeader + kZkPoolMinBlock) return nullptr;
    if (n > chunk - kZkPoolHeaderSize - kZkPoolBlockHeader) return nullptr;
    auto* raw = static_cast<uint8_t*>(chain_alloc(parent, chunk));
    if (!raw) return nullptr;
    auto* c = reinterpret_cast<ZkMemPool*>(raw);
    std::memset(c, 0, kZkPoolHeaderSize);
    c->parent = parent;
    c->chunk_size = chunk;
    c->growable = 1;
    c->limit = kZkPoolLimit;
    if (eng_pool_chunk_init(c, raw + kZkPoolHeaderSize, chunk - kZkPoolHeaderSize) != 0) {
      eng_pool_free(parent, raw);
      return nullptr;
    }
    parent->used += (chunk + 3) & ~3u;
    c->prev_chunk = p;
    p->next_chunk = c;
    eng_pool_attach(c);
    p = c;
  }
  return nullptr;
}

// Gives an emptied extra chunk back to its parent.
void chunk_return(ZkMemPool* c) {
  if (c->prev_chunk) c->prev_chunk->next_chunk = c->next_chunk;
  if (c->next_chunk) c->next_chunk->prev_chunk = c->prev_chunk;
  c->prev_chunk = c->next_chunk = nullptr;
  child_unlink(c);
  ZkMemPool* parent = c->parent;
  if (parent) eng_pool_free(parent, c);
}

}  // namespace

void* eng_pool_alloc(ZkMemPool* pool, uint32_t size) {
  if (!pool) return nullptr;
  void* r = chain_alloc(pool, size);
  if (!r && !pool->alloc_cb) pool->failed = 1;
  return r;
}

void* eng_pool_calloc(ZkMemPool* pool, uint32_t count, uint32_t size) {
  if (!pool) return nullptr;
  uint64_t total = static_cast<uint64_t>(count) * size;
  if (total > UINT32_MAX) {
    pool->failed = 1;
    return nullptr;
  }
  void* r = eng_pool_alloc(pool, static_cast<uint32_t>(total));
  if (r) std::memset(r, 0, total);
  return r;
}

void eng_pool_free(ZkMemPool* pool, void* pointer) {
  if (!pool || !pointer) return;
  auto* q = static_cast<uint8_t*>(pointer);
  if (is_root(pool)) {
    auto* chunk = static_cast<ZkMemPool*>(pointer);
    if (pool->free_cb) {
      pool->used -= chunk->region_size + kZkPoolHeaderSize;
      pool->free_cb(pointer);
    } else {
      chunk_free(pool, q);
    }
    return;
  }
  ZkMemPool* c = find_chunk(pool, q);
  if (!c) return;
  chunk_free(c, q);
  if (c->used == 0 && c->prev_chunk) chunk_return(c);
}

void* eng_pool_realloc(ZkMemPool* pool, void* pointer, uint32_t size) {
  if (!pool) return nullptr;
  if (!pointer) return eng_pool_alloc(pool, size);
  if (size == 0) {
    eng_pool_free(pool, pointer);
    return nullptr;
  }
  auto* q = static_cast<uint8_t*>(pointer);
  ZkMemPool* c = pool->alloc_cb ? nullptr : find_chunk(pool, q);
  uint8_t* b = q - kZkPoolBlockHeader;
  if (!c || !block_valid(c, b) || block_state(b) != kStateUsed) {
    pool->failed = 1;
    return nullptr;
  }
  uint32_t capacity = block_size(b) - kZkPoolBlockHeader;
  if (capacity >= size) return pointer;
  void* r = eng_pool_alloc(pool, size);
  if (!r) return nullptr;
  std::memcpy(r, pointer, capacity);
  eng_pool_free(pool, pointer);
  return r;
}

int eng_pool_setup(ZkMemPool* pool, ZkMemPool* parent, void* served_object, ZkMemPool* prev_chunk,
                   uint32_t chunk_size, ZkPoolAllocFn alloc_cb, ZkPoolFreeFn free_cb,
                   uint32_t growable) {
  if (!pool) return ZK_ERR_ARGUMENT;
  if (parent && prev_chunk) return ZK_ERR_ARGUMENT;
  if ((alloc_cb || free_cb) && (parent || prev_chunk)) return ZK_ERR_ARGUMENT;
  if (alloc_cb && growable == 1) return ZK_ERR_ARGUMENT;
  std::memset(pool, 0, sizeof(ZkMemPool));
  pool->parent = parent;
  pool->prev_chunk = prev_chunk;
  pool->chunk_size = chunk_size;
  pool->alloc_cb = alloc_cb;
  pool->free_cb = free_cb;
  pool->growable = growable;
  pool->limit = kZkPoolLimit;
  if (parent && served_object && !prev_chunk) parent->served_object = served_object;
  return ZK_OK;
}

int eng_pool_chunk_init(ZkMemPool* pool, void* region, uint32_t region_size) {
  if (!pool || !region || (reinterpret_cast<uintptr_t>(region) % kZkPoolAlign) || region_size == 0)
    return ZK_ERR_GENERAL;
  uint32_t size = region_size & ~(kZkPoolAlign - 1);
  if (size < kZkPoolMinBlock || size > kZkPoolMaxRegion) return ZK_ERR_GENERAL;
  pool->region = static_cast<uint8_t*>(region);
  pool->first_block = pool->region;
  pool->region_size = size;
  return eng_pool_chunk_reset(pool);
}

int eng_pool_chunk_reset(ZkMemPool* pool) {
  if (!pool || !pool->first_block) return ZK_ERR_GENERAL;
  uint8_t* b = pool->first_block;
  word0(b) = pool->region_size;
  word1(b) = 0;
  link_prev(b) = nullptr;
  link_next(b) = nullptr;
  for (auto& head : pool->free_lists) head = nullptr;
  pool->free_lists[list_index(pool->region_size)] = b;
  pool->last_block = b;
  pool->used = 0;
  pool->failed = 0;
  return ZK_OK;
}

int eng_pool_attach(ZkMemPool* pool) {
  if (!pool) return ZK_ERR_GENERAL;
  if (!pool->parent) return ZK_OK;
  ZkMemPool** link = &pool->parent->next_child;
  while (*link) {
    if (*link == pool) return ZK_OK;
    link = &(*link)->next_child;
  }
  *link = pool;
  pool->next_child = nullptr;
  return ZK_OK;
}

int eng_pool_detach(ZkMemPool* pool) {
  if (!pool) return ZK_ERR_GENERAL;
  child_unlink(pool);
  return ZK_OK;
}

int eng_pool_release_chunks(ZkMemPool* pool) {
  if (!pool || !pool->parent) return ZK_ERR_GENERAL;
  ZkMemPool* last = pool;
  while (last->next_chunk) last = last->next_chunk;
  while (last != pool) {
    ZkMemPool* prev = last->prev_chunk;
    chunk_return(last);
    last = prev;
  }
  return ZK_OK;
}

EngineGlobalState* eng_root_pool_create(void*, int create) {
  if (!create || cmd_global_state()) return nullptr;
  auto* root = static_cast<EngineGlobalState*>(std::calloc(1, sizeof(EngineGlobalState)));
  if (!root) return nullptr;
  eng_pool_setup(root, nullptr, nullptr, nullptr, kZkPoolChunkSize, &std::malloc, &std::free, 0);
  cmd_set_global_state(root);
  return root;
}

EngineGlobalState* eng_root_pool_get() { return cmd_global_state(); }

int eng_root_pool_destroy() {
  std::free(cmd_global_state());
  cmd_set_global_state(nullptr);
  return ZK_OK;
}

uint32_t eng_root_pool_default_size(EngineGlobalState* root) {
  if (!root) return 0;
  return static_cast<uint64_t>(root->used) + kZkPoolChunkSize <= root->limit ? kZkPoolChunkSize : 0;
}

void* eng_record_alloc(ZkEngineContext* ctx, uint32_t size) {
  if (!ctx || !ctx->globals) return nullptr;
  void* p = eng_pool_alloc(&ctx->globals->pool, size);
  if (!p) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return p;
}

int eng_record_set_type(void* record, int32_t kind, ZkRecordRelease release) {
  if (!record) return ZK_ERR_ARGUMENT;
  auto* head = static_cast<ZkTypedHead*>(record);
  head->kind = kind;
  head->release = release;
  return ZK_OK;
}

void* eng_ctx_alloc(uint32_t size, ZkEngineContext* ctx) {
  return ctx && ctx->globals ? eng_pool_alloc(&ctx->globals->pool, size) : nullptr;
}

void* eng_ctx_calloc(uint32_t count, uint32_t size, ZkEngineContext* ctx) {
  return ctx && ctx->globals ? eng_pool_calloc(&ctx->globals->pool, count, size) : nullptr;
}

void eng_ctx_free(void* pointer, ZkEngineContext* ctx) {
  if (pointer && ctx && ctx->globals) eng_pool_free(&ctx->globals->pool, pointer);
}

void* eng_ctx_realloc(void* pointer, uint32_t size, ZkEngineContext* ctx) {
  return ctx && ctx->globals ? eng_pool_realloc(&ctx->globals->pool, pointer, size) : nullptr;
}
