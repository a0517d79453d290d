// A started engine with one real content object; every test must give back
// the pool blocks it took.
#pragma once

#include <gtest/gtest.h>

#include "engine/command/zkcommand.h"
#include "tests/engine/support/CommandFakes.h"
#include "tests/engine/support/ComposeFakes.h"

namespace zktest {

class ContentObjectTest : public testing::Test {
 protected:
  // The fakes are reset before the engine starts, so state scripted by an earlier test cannot
  // reach the start or the create command.
  void SetUp() override {
    reset_command_fakes();
    reset_fakes();
    ASSERT_EQ(cmd_control(nullptr, CMD_ENGINE_START, nullptr, nullptr, nullptr), 0);
    ContentCreateOut out{};
    ASSERT_EQ(cmd_control(nullptr, CMD_CONTENT_CREATE, nullptr, &out, nullptr), 0);
    object_ = out.object;
    ASSERT_NE(object_, nullptr);
    // Taken after the object exists, so its own blocks belong to the baseline and only the test
    // body's blocks show up as a difference.
    baseline_ = used();
  }
  void TearDown() override {
    // Compared while the object is still open, the same state the baseline was taken in.
    EXPECT_EQ(used(), baseline_) << "blocks left on the pool";
    // The global state must not keep pointing at the object once it is closed.
    if (cmd_global_state()->served_object == object_) cmd_global_state()->served_object = nullptr;
    cmd_control(object_, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
    cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
  }
  ZkEngineContext* ctx() { return object_->context; }
  uint32_t used() { return ctx()->globals->pool.used; }

  EngineContentObject* object_ = nullptr;
  uint32_t baseline_ = 0;
};

}  // namespace zktest
