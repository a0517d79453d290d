// A root pool, one engine context with its pool and a viewer, built the way
// the command layer builds them, plus fakes of the layers above the base.
#pragma once

#include <cstdint>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"

namespace zktest {

// Abort poll fake: counts polls and answers "stop" once busy_after polls have
// passed (never when negative), or when there is no viewer.
extern int busy_after;
extern int busy_polls;

class EngineFixture {
 public:
  // region_size 0 takes the root pool's default size.
  explicit EngineFixture(uint32_t region_size = 0, bool with_viewer = true);
  ~EngineFixture();
  EngineFixture(const EngineFixture&) = delete;
  EngineFixture& operator=(const EngineFixture&) = delete;

  ZkEngineContext* ctx() { return &context_; }
  ZkEngineGlobals* globals() { return globals_; }
  ZkMemPool* pool() { return &globals_->pool; }
  EngineGlobalState* root() { return root_; }
  ViewerRecord* viewer() { return &viewer_; }
  // Marks (1) or clears (0) a character in the viewer's availability pages;
  // pages 0 and 0x30 exist, others are absent until marked.
  void mark(uint16_t code, uint8_t value = 1);
  void drop_page(uint8_t high);
  // Enters this context in the decode completion dispatch under a session.
  void register_session(uint32_t session);
  EngineContentObject* object() { return &object_; }

 private:
  EngineGlobalState* root_ = nullptr;
  bool own_root_ = false;
  ZkEngineGlobals* globals_ = nullptr;
  ZkEngineContext context_{};
  ViewerRecord viewer_{};
  EngineContentObject object_{};
  uint8_t* region_ = nullptr;
  uint32_t region_size_ = 0;
  uint8_t pages_[256][256]{};
};

}  // namespace zktest
