// The last steps of a book open: the content-kind check and the hand-over
// of the open-flag word to the host.
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "tests/engine/support/HostDrawLog.h"

namespace {

TEST(BookHostStep, TheHostSeesTheWordThePlainKindClearedAndAnswers) {
  struct Case {
    uint32_t content_kind;
    int host_answer;
    int kind_result;
    int32_t host_sees;
  };
  const Case cases[] = {
      {1, 0, ZK_OK, 0x1C},              // markup keeps its word
      {2, 0, ZK_OK, 0},                 // plain text clears it
      {1, -3, ZK_OK, 0x1C},             // the host's answer is the step's
      {0, 0, ZK_ERR_BOOK_FORMAT, 0x1C}, // no content kind: refused, word kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content_kind);
    auto d = std::make_unique<DocumentRecord>();
    d->content_kind = c.content_kind;
    d->open_flags = 0x1C;
    zktest::open_hook_result = c.host_answer;
    zktest::open_hook_seen = -1;
    EXPECT_EQ(eng_book_kind_check(nullptr, d.get()), c.kind_result);
    EXPECT_EQ(eng_book_host_step(nullptr, d.get()), c.host_answer);
    EXPECT_EQ(zktest::open_hook_seen, c.host_sees);
  }
  zktest::open_hook_result = 0;
  zktest::open_hook_seen = -1;
  EXPECT_EQ(eng_book_host_step(nullptr, nullptr), ZK_ERR_GENERAL);
  EXPECT_EQ(zktest::open_hook_seen, -1) << "the host was asked without a document";
}

}  // namespace
