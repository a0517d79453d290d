// A flow record comes zeroed from the pool: the init sets only the base's
// members, and the later layers read theirs (own style, rules) as unset.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

TEST(FlowAlloc, AFlowFromADirtyBlockHasNoOwnStyle) {
  zktest::EngineFixture f(256 * 1024);
  void* dirty = eng_pool_alloc(f.pool(), sizeof(ZkFlowRecord));
  ASSERT_NE(dirty, nullptr);
  std::memset(dirty, 0xA5, sizeof(ZkFlowRecord));
  eng_pool_free(f.pool(), dirty);
  ZkFlowRecord* flow = eng_flow_alloc(f.ctx());
  ASSERT_EQ(static_cast<void*>(flow), dirty) << "the pool did not hand the same block back";
  ASSERT_EQ(eng_flow_init(flow), 0);
  EXPECT_EQ(flow->own_style.present, 0);
  EXPECT_EQ(flow->own_style.font_count, 0);
  EXPECT_EQ(flow->own_style.font_names, nullptr);
  EXPECT_EQ(flow->own_style.size_mode, 0);
  eng_pool_free(f.pool(), flow);
}

}  // namespace
