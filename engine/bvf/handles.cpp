// The state block of an engine context: 256 container slots behind one
// lock, the abort flag and the SHA-1 state; the queries on open containers.
#include <chrono>
#include <new>
#include <thread>

#include "engine/bvf/zkbvf.h"

namespace {

// A waiter in bvf_lock sleeps at least this long between two tries, so a held lock costs it little
// processor time.
constexpr auto kLockPoll = std::chrono::milliseconds(1);
// Counted from the entry into bvf_lock. A waiter that reaches it raises the abort flag, so the
// limit ends more than its own wait.
constexpr auto kLockLimit = std::chrono::seconds(10);

// Runs f(container) under the lock for a used slot; its result, or the
// lock's or the handle's failure.
template <typename F>
int32_t with_container(int32_t handle, ZkEngineContext* ctx, F f) {
  // f runs while the lock is held, so bvf_handle_close cannot take the container out of its slot
  // while f is still using it.
  BvfLockGuard lock(ctx);
  if (lock.result() != ZK_OK) return lock.result();
  int32_t rc = bvf_handle_check(handle, ctx);
  if (rc != ZK_OK) return rc;
  return f(eng_bvf_state(ctx)->slots[handle]);
}

}  // namespace

BvfStateBlock* eng_bvf_state(ZkEngineContext* ctx) { return ctx ? ctx->bvf_state : nullptr; }

int32_t bvf_state_create(ZkEngineContext* ctx) {
  if (!ctx) return ZK_ERR_BVF_NO_STATE;
  // A second call keeps the existing block with its open containers and still reports success.
  if (ctx->bvf_state) return ZK_OK;
  void* block = bvf_calloc(1, sizeof(BvfStateBlock), ctx);
  if (!block) return ZK_ERR_NO_MEMORY;
  // The allocation gives raw bytes, so the members are constructed in place before use.
  // bvf_state_free must run the destructor by hand for the same reason.
  auto* s = new (block) BvfStateBlock();
  for (BvfContainer*& slot : s->slots) slot = nullptr;
  s->abort.store(0);
  bvf_sha1_state_init(&s->sha1);
  // Stored last: until this line eng_bvf_state returns null and the other calls see no state at
  // all, not a half-built one.
  ctx->bvf_state = s;
  return ZK_OK;
}

void bvf_state_free(ZkEngineContext* ctx) {
  BvfStateBlock* s = eng_bvf_state(ctx);
  if (!s) return;
  // Containers go first, while the table that holds their pointers still exists; the block's
  // destructor and its memory follow.
  for (BvfContainer*& slot : s->slots) {
    bvf_container_free(slot);
    slot = nullptr;
  }
  s->~BvfStateBlock();
  bvf_free(s, ctx);
  // With the pointer cleared, later calls report a missing state, and bvf_state_create can build a
  // new block.
  ctx->bvf_state = nullptr;
}

int32_t bvf_aborted(ZkEngineContext* ctx) {
  BvfStateBlock* s = eng_bvf_state(ctx);
  return s && s->abort.load() ? 1 : 0;
}

int32_t bvf_lock(ZkEngineContext* ctx) {
  BvfStateBlock* s = eng_bvf_state(ctx);
  if (!s) return ZK_ERR_BVF_NO_STATE;
  // A steady clock keeps the limit at ten seconds even when the system time is changed during the
  // wait.
  auto until = std::chrono::steady_clock::now() + kLockLimit;
  for (;;) {
    // Tested before each try, so a raised flag refuses even a free lock. It stays raised after a
    // timeout; bvf_abort_set with 0 lowers it again.
    if (s->abort.load()) return ZK_ERR_BVF_ABORTED;
    if (s->lock.try_lock()) return ZK_OK;
    // The clock is read after a failed try, so each caller gets at least one attempt.
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(kLockPoll);
  }
  // Every other waiter gives up too.
  s->abort.store(1);
  return ZK_ERR_BVF_LOCK;
}

void bvf_unlock(ZkEngineContext* ctx) {
  if (BvfStateBlock* s = eng_bvf_state(ctx)) s->lock.unlock();
}

void bvf_abort_set(int32_t stop, ZkEngineContext* ctx) {
  if (BvfStateBlock* s = eng_bvf_state(ctx)) s->abort.store(stop ? 1 : 0);
}

// Returns the lowest empty index, so closed handles are used again. A full table gives the same
// code as a missing state. The caller must hold the lock until the slot is filled, or two openers
// could pick the same one.
int32_t bvf_handle_free_slot(ZkEngineContext* ctx) {
  BvfStateBlock* s = eng_bvf_state(ctx);
  if (!s) return ZK_ERR_BVF_NO_STATE;
  for (int32_t i = 0; i < kBvfSlots; ++i)
    if (!s->slots[i]) return i;
  return ZK_ERR_BVF_NO_STATE;
}

int32_t bvf_handle_check(int32_t handle, ZkEngineContext* ctx) {
  BvfStateBlock* s = eng_bvf_state(ctx);
  if (!s) return ZK_ERR_BVF_NO_STATE;
  // The cast makes one comparison cover both ends: -1 becomes 4294967295 and is refused together
  // with 256 and above.
  if (static_cast<uint32_t>(handle) >= kBvfSlots) return ZK_ERR_BVF_ARGUMENT;
  return s->slots[handle] ? ZK_OK : ZK_ERR_BVF_EMPTY_SLOT;
}

// The pointer still belongs to the slot; bvf_handle_close and bvf_state_free release it.
BvfContainer* bvf_handle_container(int32_t handle, ZkEngineContext* ctx) {
  return bvf_handle_check(handle, ctx) == ZK_OK ? eng_bvf_state(ctx)->slots[handle] : nullptr;
}

// Success returns the slot index, from 0 to 255, and a full table or missing state gives a
// negative code. The search, the opening and the store share one hold of the lock.
int32_t bvf_handle_open(const uint16_t* path, ZkEngineContext* ctx) {
  if (bvf_path_check(path) != ZK_OK) return ZK_ERR_BVF_ARGUMENT;
  BvfLockGuard lock(ctx);
  if (lock.result() != ZK_OK) return lock.result();
  int32_t slot = bvf_handle_free_slot(ctx);
  if (slot < 0) return slot;
  BvfContainer* c = nullptr;
  int32_t rc = bvf_container_open(&c, path, 0, ctx);
  if (!c) return rc;
  eng_bvf_state(ctx)->slots[slot] = c;
  return slot;
}

int32_t bvf_handle_close(int32_t handle, ZkEngineContext* ctx) {
  return with_container(handle, ctx, [&](BvfContainer* c) -> int32_t {
    // Emptied before the release, so the slot never points at a freed container, even if the
    // release reports a failure.
    eng_bvf_state(ctx)->slots[handle] = nullptr;
    return bvf_container_free(c);
  });
}

int32_t bvf_handle_read_member(int32_t handle, const char* name, uint8_t* buffer, uint32_t size,
                               ZkEngineContext* ctx) {
  if (bvf_member_name_allowed(name) != ZK_OK) return ZK_ERR_BVF_ARGUMENT;
  return with_container(handle, ctx, [&](BvfContainer* c) -> int32_t {
    int32_t rc = bvf_dir_read_member(&c->directory, name, buffer, size, c->file, ctx, 0);
    // Success is reported as the member's size, not as ZK_OK.
    return rc == ZK_OK ? bvf_dir_member_size(&c->directory, name) : rc;
  });
}

int32_t bvf_member_count(int32_t handle, ZkEngineContext* ctx) {
  return with_container(handle, ctx, [](BvfContainer* c) -> int32_t { return c->directory.count; });
}

int32_t bvf_member_name(int32_t handle, int32_t position, const char** name, ZkEngineContext* ctx) {
  return with_container(handle, ctx, [&](BvfContainer* c) -> int32_t {
    BvfDirectory& d = c->directory;
    if (!name) return ZK_ERR_BVF_NO_STATE;
    if (position < 0 || position >= d.count) return ZK_ERR_BVF_ARGUMENT;
    // In a grouped directory the entry's name is read after its group has been loaded; a failure
    // to find or load the group is passed on.
    if (d.group_count > 0) {
      int32_t g = bvf_dir_group_of(&d, position);
      if (g < 0) return g;
      int32_t rc = bvf_dir_group_load(&d, g);
      if (rc != ZK_OK) return rc;
    }
    // The caller receives the directory's own pointer, not a copy, and must not free it.
    if (!d.entries[position].name.data) return ZK_ERR_BVF_NO_STATE;
    *name = d.entries[position].name.data;
    return ZK_OK;
  });
}

int32_t bvf_first_bvf_member(int32_t handle, const char** name, ZkEngineContext* ctx) {
  return with_container(handle, ctx, [&](BvfContainer* c) -> int32_t { return bvf_dir_first_bvf(&c->directory, name); });
}

int32_t bvf_revision_count(int32_t handle, ZkEngineContext* ctx) {
  return with_container(handle, ctx, [](BvfContainer* c) -> int32_t { return int32_t(c->holder->revisions.count); });
}

// text_a and text_b need room for 64 bytes and text_c for 256. They receive the item's first text,
// its date and its second text.
int32_t bvf_revision_item(int32_t handle, int32_t index, uint8_t* type, char* text_a, char* text_b, char* text_c,
                          ZkEngineContext* ctx) {
  return with_container(handle, ctx, [&](BvfContainer* c) -> int32_t {
    const BvfRevisionList& list = c->holder->revisions;
    if (index < 0 || index >= list.count) return ZK_ERR_BVF_ARGUMENT;
    if (!type || !text_a || !text_b || !text_c) return ZK_ERR_BVF_NO_STATE;
    const BvfRevisionItem& item = list.items[index];
    *type = item.type;
    bvf_copy_text(text_a, item.first.data, 64);
    // A date that cannot be formatted leaves an empty string and does not fail the call.
    if (bvf_datetime_format(&item.date, text_b, 64) != ZK_OK) text_b[0] = 0;
    bvf_copy_text(text_c, item.second.data, 256);
    return ZK_OK;
  });
}

int32_t bvf_format_and_kind(int32_t handle, char* format_id, char* kind, ZkEngineContext* ctx) {
  if (!kind) return ZK_ERR_BVF_ARGUMENT;
  return with_container(handle, ctx, [&](BvfContainer* c) -> int32_t {
    int32_t rc = bvf_header_copy_format(&c->holder->header, format_id);
    if (rc != ZK_OK) return rc;
    // Both texts are written before the comparison, so the caller has them even when the result
    // says that kind and format do not match.
    bvf_copy_kind(c, kind);
    return bvf_kind_matches_format(c->holder->header.format_id.data, c->kind);
  });
}

// Returns the number of value bytes and stores the first of them; with a count of 0 the stored
// byte is 0.
int32_t bvf_extension_value(int32_t handle, uint8_t* byte, ZkEngineContext* ctx) {
  if (!byte) return ZK_ERR_BVF_ARGUMENT;
  return with_container(handle, ctx, [&](BvfContainer* c) -> int32_t {
    uint8_t count = 0;
    const uint8_t* value = bvf_ext_value_get(&c->ext, &count);
    *byte = count && value ? *value : 0;
    return int32_t(count);
  });
}

int32_t bvf_charset_name(int32_t handle, char* out, ZkEngineContext* ctx) {
  return with_container(handle, ctx, [&](BvfContainer* c) -> int32_t {
    const BvfCountedString& name = c->ext.charset;
    // At most 255 characters, so that the name and its terminator fit the 256 bytes that out must
    // offer.
    if (!out || !name.data || name.length < 1 || name.length > 255) return ZK_ERR_BVF_MALFORMED;
    bvf_copy_text(out, name.data, 256);
    return ZK_OK;
  });
}

int32_t bvf_member_name_allowed(const char* name) {
  if (!name) return ZK_ERR_BVF_ARGUMENT;
  uint32_t n = bvf_strlen(name);
  // Shorter names cannot hold a refused suffix, and the step back by four below would start before
  // the text.
  if (n < 4) return ZK_OK;
  // Each suffix has exactly four characters, which the comparison relies on: "cover.jpg" has 9, so
  // the text from index 5, ".jpg", is compared.
  static const char* const kRefused[] = {".jpg", ".ccf", ".bmp", ".png", ".dcd", ".dcc", ".xml", ".wav", ".mp3"};
  for (const char* suffix : kRefused)
    if (bvf_strcmp(name + n - 4, suffix) == 0) return ZK_ERR_BVF_ARGUMENT;
  return ZK_OK;
}
