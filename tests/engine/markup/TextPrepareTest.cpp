// Pieces decoded outside the composer: the pool-backed decode by the
// flow's encoding, the raw Shift_JIS split and the 1,024-byte scan limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/TextFixture.h"
#include "tests/engine/support/PoolFill.h"

namespace {

class TextPrepareTest : public zktest::TextFixture {
 protected:
  int32_t prepare(const std::string& bytes, std::u16string* codes, std::vector<uint8_t>* lengths) {
    uint16_t* c = nullptr;
    uint8_t* l = nullptr;
    int32_t n = doc_text_prepare(f_.ctx(), &flow_, &c, &l, reinterpret_cast<const uint8_t*>(bytes.data()),
                                 static_cast<uint32_t>(bytes.size()));
    if (n > 0) {
      codes->assign(c, c + n);
      lengths->assign(l, l + n);
      EXPECT_EQ(c[n], 0);
      EXPECT_EQ(l[n], 0);
      eng_pool_free(&f_.ctx()->globals->pool, c);
    }
    return n;
  }
};

TEST_F(TextPrepareTest, DecodesByTheFlowsEncodingAndLeavesOutFourByteCharacters) {
  std::u16string codes;
  std::vector<uint8_t> lengths;
  // UTF-8: a, あ, an emoji of four bytes (left out), é.
  ASSERT_EQ(prepare("a\xE3\x81\x82\xF0\x9F\x98\x80\xC3\xA9", &codes, &lengths), 3);
  EXPECT_EQ(codes, u"a\u3042\u00E9");
  EXPECT_EQ(lengths, (std::vector<uint8_t>{1, 3, 2}));
  // Only a four-byte character: nothing results.
  EXPECT_EQ(prepare("\xF0\x9F\x98\x80", &codes, &lengths), -255);
  // Shift_JIS for encoding code 6: あ is 82 A0.
  flow_.header.seven = ENC_SHIFT_JIS;
  ASSERT_EQ(prepare("\x82\xA0z", &codes, &lengths), 2);
  EXPECT_EQ(codes, u"\u3042z");
  flow_.header.seven = 3;
  EXPECT_EQ(prepare("a", &codes, &lengths), -255);
}

TEST_F(TextPrepareTest, AnExhaustedPoolIsReported) {
  zktest::PoolFill fill(f_.pool());
  std::u16string codes;
  std::vector<uint8_t> lengths;
  f_.ctx()->globals->last_error = 0;
  EXPECT_EQ(prepare("abc", &codes, &lengths), -255);
  EXPECT_EQ(f_.ctx()->globals->last_error, ZK_ERR_NO_MEMORY);
}

TEST_F(TextPrepareTest, TheRawSplitStopsBeforeALoneLeadByte) {
  uint16_t codes[8];
  uint8_t lengths[8];
  const uint8_t bytes[] = {'a', 0x82, 0xA0, 0x88};
  ASSERT_EQ(doc_text_split_sjis(codes, lengths, bytes, sizeof bytes), 2u);
  EXPECT_EQ(codes[0], 'a');
  EXPECT_EQ(codes[1], 0x82A0);  // the bytes as they stand
  EXPECT_EQ(lengths[1], 2);
  EXPECT_EQ(codes[2], 0);
}

TEST_F(TextPrepareTest, TheScanLimitCutsAtABreakWithinTheFirstKilobyte) {
  const uint8_t* end = nullptr;
  const uint8_t* lend = nullptr;
  // A word that crosses the limit is kept whole: here it runs to the end.
  std::string text = std::string(1020, 'a') + " word";
  std::vector<uint8_t> lengths(text.size(), 1);
  lengths.push_back(0);
  auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  EXPECT_EQ(doc_text_scan_limit(f_.ctx(), 1, bytes, lengths.data(), &end, &lend), 1);
  EXPECT_EQ(end, bytes + text.size());

  // Here the cut falls at the space behind it.
  text = std::string(1022, 'a') + " word more";
  lengths.assign(text.size(), 1);
  lengths.push_back(0);
  bytes = reinterpret_cast<const uint8_t*>(text.data());
  ASSERT_EQ(doc_text_scan_limit(f_.ctx(), 1, bytes, lengths.data(), &end, &lend), 0);
  EXPECT_EQ(end - bytes, 1027);
  EXPECT_EQ(lend - lengths.data(), 1027);
  // Without the word rule the cut is at 1,024 bytes exactly.
  ASSERT_EQ(doc_text_scan_limit(f_.ctx(), 0, bytes, lengths.data(), &end, &lend), 0);
  EXPECT_EQ(end - bytes, 1024);

  // Multi-byte characters cut anywhere: the 342nd of three bytes passes 1,024.
  std::vector<uint8_t> wide(400, 3);
  wide.push_back(0);
  std::vector<uint8_t> wide_bytes(1200, 0xE3);
  ASSERT_EQ(doc_text_scan_limit(f_.ctx(), 1, wide_bytes.data(), wide.data(), &end, &lend), 0);
  EXPECT_EQ(lend - wide.data(), 341);
  EXPECT_EQ(end - wide_bytes.data(), 1023);
}

}  // namespace
