#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

BoxEdge edge(uint32_t style, uint32_t kind, int16_t width) {
  BoxEdge e{};
  e.border_style = style;
  e.colour_kind = kind;
  e.border_width = width;
  return e;
}

TEST(BoxStyle, VisibilityOfEdgesAndFills) {
  struct Row {
    BoxEdge e;
    int32_t visible;
  } rows[] = {
      {edge(STYLE_BORDER_SOLID, STYLE_COLOUR_NAME, 1), 1},
      {edge(STYLE_BORDER_DOTTED, STYLE_COLOUR_HEX, -2), 1},
      {edge(STYLE_BORDER_NONE, STYLE_COLOUR_NAME, 1), 0},
      {edge(0, STYLE_COLOUR_NAME, 1), 0},
      {edge(STYLE_BORDER_SOLID, STYLE_COLOUR_NONE, 1), 0},
      {edge(STYLE_BORDER_SOLID, 0, 1), 0},
      {edge(STYLE_BORDER_SOLID, STYLE_COLOUR_NAME, 0), 0},
  };
  for (const Row& r : rows) EXPECT_EQ(bvf_line_style_visible(&r.e), r.visible);
  EXPECT_EQ(bvf_line_style_visible(nullptr), 0);

  BoxStyle s;
  ASSERT_EQ(bvf_boxstyle_init(&s), 0);
  for (const BoxEdge& e : s.edges) EXPECT_EQ(bvf_line_style_visible(&e), 0);
  EXPECT_EQ(bvf_fill_style_visible(&s), 0);
  EXPECT_EQ(s.closed_start, 1);
  EXPECT_EQ(s.closed_end, 1);
  EXPECT_EQ(s.word, 0);
  s.background_kind = STYLE_COLOUR_NONE;
  EXPECT_EQ(bvf_fill_style_visible(&s), 0);
  s.background_kind = STYLE_COLOUR_HEX;
  EXPECT_EQ(bvf_fill_style_visible(&s), 1);
  EXPECT_EQ(bvf_fill_style_visible(nullptr), 0);
  EXPECT_EQ(bvf_boxstyle_init(nullptr), -255);
  EXPECT_EQ(bvf_boxedge_init(nullptr), -255);
}

TEST(BoxStyle, CopyTakesEveryField) {
  BoxStyle a, b;
  bvf_boxstyle_init(&a);
  for (int i = 0; i < 4; ++i) {
    a.edges[i] = edge(STYLE_BORDER_DOUBLE, STYLE_COLOUR_HEX, static_cast<int16_t>(i + 1));
    a.edges[i].margin = static_cast<int16_t>(10 + i);
    a.edges[i].padding = static_cast<int16_t>(20 + i);
    a.edges[i].colour[2] = static_cast<uint8_t>(i);
    a.edges[i].word = 7;
  }
  for (int i = 0; i < 8; ++i) a.radii[i] = static_cast<int16_t>(i * 3);
  a.background_kind = STYLE_COLOUR_NAME;
  a.background[1] = 99;
  a.inline_start = 1, a.block_start = 2, a.inline_end = 3, a.block_end = 4;
  a.closed_start = 0, a.closed_end = 0, a.word = 5;
  std::memset(&b, 0xAB, sizeof b);
  ASSERT_EQ(bvf_boxstyle_copy(&b, &a), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(b.edges[i].margin, a.edges[i].margin);
    EXPECT_EQ(b.edges[i].padding, a.edges[i].padding);
    EXPECT_EQ(b.edges[i].border_width, a.edges[i].border_width);
    EXPECT_EQ(b.edges[i].border_style, a.edges[i].border_style);
    EXPECT_EQ(b.edges[i].colour_kind, a.edges[i].colour_kind);
    EXPECT_EQ(b.edges[i].colour[2], a.edges[i].colour[2]);
    EXPECT_EQ(b.edges[i].word, 7u);
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b.radii[i], a.radii[i]);
  EXPECT_EQ(b.background_kind, a.background_kind);
  EXPECT_EQ(b.background[1], 99);
  EXPECT_EQ(b.block_end, 4);
  EXPECT_EQ(b.closed_start, 0);
  EXPECT_EQ(b.word, 5);
  EXPECT_EQ(bvf_boxstyle_copy(nullptr, &a), -255);
  EXPECT_EQ(bvf_boxstyle_copy(&b, nullptr), -255);
}

class Nodes : public testing::Test {
 protected:
  void SetUp() override {
    baseline_ = f_.pool()->used;
  }
  void TearDown() override { EXPECT_EQ(f_.pool()->used, baseline_) << "blocks left on the pool"; }
  RefNode168* chain_node(int16_t margin = 0) {
    RefNode168* n = bvf_chain_node_alloc(f_.ctx());
    EXPECT_NE(n, nullptr);
    bvf_chain_node_init(n);
    n->style.edges[1].margin = margin;
    n->style.edges[1].border_width = 2 * margin;
    n->style.edges[1].padding = 3 * margin;
    return n;
  }

  zktest::EngineFixture f_{64 * 1024};
  uint32_t baseline_ = 0;
};

TEST_F(Nodes, AttributeNodesStayWithTheirFlowAndRefuseASecondRelease) {
  ZkFlowRecord flow{};
  RefNode200* outer = bvf_attr_node_new(f_.ctx(), &flow);
  RefNode200* inner = bvf_attr_node_new(f_.ctx(), &flow);
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);
  std::vector<void*> registered;
  for (ZkListCell* c = flow.pending.next; c; c = c->next) registered.push_back(c->payload);
  EXPECT_EQ(registered, (std::vector<void*>{inner, outer}));  // the latest first
  EXPECT_EQ(flow.pending_count, 2u);
  EXPECT_EQ(inner->count, 1);
  EXPECT_EQ(inner->style.closed_start, 1);

  EXPECT_EQ(bvf_attr_node_set_next(f_.ctx(), inner, outer), 0);
  EXPECT_EQ(outer->count, 2);
  EXPECT_EQ(bvf_attr_node_count(inner), 2);
  EXPECT_EQ(bvf_attr_node_release(f_.ctx(), outer, nullptr), 0);  // the creator's reference
  EXPECT_EQ(outer->count, 1);

  int32_t freed = 5;
  EXPECT_EQ(bvf_attr_node_release(f_.ctx(), inner, &freed), 0);
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(inner->count, 0);
  EXPECT_EQ(outer->count, 0);  // released along the chain
  EXPECT_EQ(inner->next, nullptr);
  EXPECT_EQ(bvf_attr_node_release(f_.ctx(), inner, &freed), -255);
  EXPECT_EQ(bvf_attr_node_release(f_.ctx(), nullptr, &freed), -255);
  EXPECT_EQ(bvf_attr_node_count(nullptr), -255);

  // The register owns the storage: giving the flow's cells back frees both.
  for (ZkListCell* c = flow.pending.next; c;) {
    ZkListCell* next = c->next;
    eng_pool_free(f_.pool(), c->payload);
    eng_pool_free(f_.pool(), c);
    c = next;
  }
}

TEST_F(Nodes, ChainNodesAreFreedAtTheirLastReference) {
  RefNode168* a = chain_node();
  RefNode168* b = chain_node();
  RefNode168* c = chain_node();
  EXPECT_EQ(bvf_chain_node_set_next(f_.ctx(), a, b), 0);
  EXPECT_EQ(bvf_chain_node_set_next(f_.ctx(), b, c), 0);
  EXPECT_EQ(bvf_chain_node_count(a), 3);
  int32_t freed = 7;
  EXPECT_EQ(bvf_chain_node_release(f_.ctx(), b, &freed), 0);  // b still linked from a
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(b->count, 1);
  EXPECT_EQ(bvf_chain_node_release(f_.ctx(), c, &freed), 0);
  EXPECT_EQ(c->count, 1);

  // Replacing a link releases the old next node, which here is its last
  // reference: b and then c go.
  RefNode168* d = chain_node();
  EXPECT_EQ(bvf_chain_node_set_next(f_.ctx(), a, d), 0);
  EXPECT_EQ(d->count, 2);
  EXPECT_EQ(bvf_chain_node_release(f_.ctx(), d, nullptr), 0);
  EXPECT_EQ(bvf_chain_node_release(f_.ctx(), a, &freed), 0);
  EXPECT_EQ(freed, 1);  // a and d are gone; the pool check in TearDown shows it

  RefNode168* e = chain_node();
  e->count = 0;
  EXPECT_EQ(bvf_chain_node_release(f_.ctx(), e, &freed), -255);
  EXPECT_EQ(freed, 0);
  e->count = 1;
  EXPECT_EQ(bvf_chain_node_release(f_.ctx(), e, nullptr), 0);
  EXPECT_EQ(bvf_chain_node_release(f_.ctx(), nullptr, nullptr), -255);
}

TEST_F(Nodes, SumCountsEveryOccurrenceInTheSecondChain) {
  RefNode168* a = chain_node(1);
  RefNode168* b = chain_node(10);
  RefNode168* c = chain_node(100);
  bvf_chain_node_set_next(f_.ctx(), a, b);
  bvf_chain_node_set_next(f_.ctx(), b, c);
  EXPECT_EQ(bvf_chain_node_sum(a, a), 6 * 111);
  EXPECT_EQ(bvf_chain_node_sum(b, a), 6 * 110);
  EXPECT_EQ(bvf_chain_node_sum(a, nullptr), -255);
  EXPECT_EQ(bvf_chain_node_sum(nullptr, a), -255);
  // The sum wraps at 16 bits.
  c->style.edges[1].margin = 30000;
  c->style.edges[1].padding = 30000;
  c->style.edges[1].border_width = 0;
  EXPECT_EQ(bvf_chain_node_sum(c, c), static_cast<int16_t>(60000));
  bvf_chain_node_release(f_.ctx(), b, nullptr);
  bvf_chain_node_release(f_.ctx(), c, nullptr);
  bvf_chain_node_release(f_.ctx(), a, nullptr);
}

TEST_F(Nodes, ADeepChainReleasesWithoutRecursion) {
  RefNode168* head = chain_node();
  RefNode168* tail = head;
  for (int i = 0; i < 5000; ++i) {
    RefNode168* next = chain_node();
    bvf_chain_node_set_next(f_.ctx(), tail, next);
    bvf_chain_node_release(f_.ctx(), next, nullptr);
    tail = next;
  }
  EXPECT_EQ(bvf_chain_node_count(head), 5001);
  EXPECT_EQ(bvf_chain_node_release(f_.ctx(), head, nullptr), 0);
}

}  // namespace
