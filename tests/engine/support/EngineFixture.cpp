#include "tests/engine/support/EngineFixture.h"

#include <cstdlib>
#include <cstring>

#include "engine/objects/zkobjects.h"

// The engine's abort poll, wrapped at link time (--wrap) so that tests can
// count the polls and stop a walk after a given number of them.
int real_busy_check(ZkEngineContext* ctx) __asm__("__real__Z21obj_viewer_busy_checkP15ZkEngineContext");
int wrapped_busy_check(ZkEngineContext* ctx) __asm__("__wrap__Z21obj_viewer_busy_checkP15ZkEngineContext");
int wrapped_busy_check(ZkEngineContext* ctx) {
  ++zktest::busy_polls;
  if (zktest::busy_after >= 0 && zktest::busy_polls > zktest::busy_after) return 1;
  return real_busy_check(ctx);
}

namespace zktest {

int busy_after = -1;
int busy_polls = 0;

EngineFixture::EngineFixture(uint32_t region_size, bool with_viewer) {
  busy_after = -1;
  busy_polls = 0;
  root_ = eng_root_pool_get();
  if (!root_) {
    root_ = eng_root_pool_create(nullptr, 1);
    own_root_ = true;
  }
  globals_ = static_cast<ZkEngineGlobals*>(std::calloc(1, sizeof(ZkEngineGlobals)));
  context_.globals = globals_;
  ZkMemPool* pool = &globals_->pool;
  eng_pool_setup(pool, root_, nullptr, nullptr, 0, nullptr, nullptr, 1);
  region_size_ = region_size ? region_size : eng_root_pool_default_size(root_);
  region_ = static_cast<uint8_t*>(std::aligned_alloc(8, (region_size_ + 7) & ~7u));
  eng_pool_chunk_init(pool, region_, region_size_);
  eng_pool_attach(pool);
  root_->used += region_size_;
  eng_ptrarray_init(&context_, &globals_->file_cache, 0, 1);
  viewer_.type = 2;
  viewer_.char_pages[0] = pages_[0];
  viewer_.char_pages[0x30] = pages_[0x30];
  if (with_viewer) globals_->viewer = &viewer_;
  object_.context = &context_;
}

EngineFixture::~EngineFixture() {
  for (auto& slot : root_->open_contents)
    if (slot.object == &object_) slot = EngineOpenContent{};
  if (root_->served_object == &object_) root_->served_object = nullptr;
  ZkMemPool* pool = &globals_->pool;
  eng_ptrarray_free(&context_, &globals_->file_cache);
  eng_pool_release_chunks(pool);
  eng_pool_detach(pool);
  root_->used -= region_size_;
  std::free(region_);
  std::free(globals_);
  if (own_root_) eng_root_pool_destroy();
}

void EngineFixture::mark(uint16_t code, uint8_t value) {
  uint8_t high = code >> 8;
  viewer_.char_pages[high] = pages_[high];
  pages_[high][code & 0xFF] = value;
}

void EngineFixture::drop_page(uint8_t high) { viewer_.char_pages[high] = nullptr; }

}  // namespace zktest

namespace zktest {

void EngineFixture::register_session(uint32_t session) {
  for (auto& slot : root_->open_contents)
    if (slot.serial == 0) {
      slot.serial = session;
      slot.object = &object_;
      return;
    }
}

}  // namespace zktest
