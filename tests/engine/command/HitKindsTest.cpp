// The hit kinds a new context starts with.
#include <gtest/gtest.h>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "tests/engine/support/SwitchFakes.h"

namespace {

// Checks the node type to hit kind table that a context holds once the engine has started, then
// closes the object and shuts the engine down.
TEST(HitKinds, SetAtContextCreation) {
  EngineContentObject* object = zktest::start_engine_with_object();
  ASSERT_NE(object, nullptr);
  ZkEngineContext* ctx = object->context;
  ASSERT_NE(ctx, nullptr);
  const uint32_t kinds[] = {0, 0, 0x1, 0x1, 0x100, 0x80, 0x1000, 0x40, 0x20, 0x80, 0x200, 0};
  // The node type is the index, so type 10 gives 0x200; types 0, 11 and -1 give 0.
  for (int32_t type = 0; type <= 11; ++type) EXPECT_EQ(cmd_hit_kind_of(ctx, type), kinds[type]) << type;
  EXPECT_EQ(cmd_hit_kind_of(ctx, -1), 0u);
  // Type 3 has kind 0x1 in a real context, so this 0 comes from the null context.
  EXPECT_EQ(cmd_hit_kind_of(nullptr, 3), 0u);
  EXPECT_EQ(cmd_control(object, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
}

}  // namespace
