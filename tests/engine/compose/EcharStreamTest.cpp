// External-character definition streams: alternative texts composed into
// one line, the geta mark when nothing shows, and malformed streams refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/TextFixture.h"
#include "tests/engine/support/MemoryBook.h"
#include "tools/echarwriter/EcharStreamWriter.h"
#include "tools/glyphsetwriter/GlyphSetWriter.h"

namespace {

using namespace zkecharw;

class EcharStreamTest : public zktest::TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    ASSERT_EQ(lay_echar_result_init(f_.ctx(), &result_), 0);
    for (uint32_t page : {0x00u, 0x30u, 0x4Eu}) f_.viewer()->char_pages[page] = shown_;
  }
  void TearDown() override {
    EXPECT_EQ(lay_echar_result_free(f_.ctx(), &result_), 0);
    for (uint8_t*& p : f_.viewer()->char_pages) p = nullptr;
    TextFixture::TearDown();
  }
  int compose(const std::vector<uint8_t>& stream, int16_t room = 100, int32_t kind = 0) {
    EXPECT_EQ(lay_echar_result_free(f_.ctx(), &result_), 0);
    EXPECT_EQ(lay_echar_result_init(f_.ctx(), &result_), 0);
    return lay_echar_stream_compose(f_.ctx(), 1, stream.data(), static_cast<int64_t>(stream.size()), top_->font,
                                    room, 20, 50, &result_, kind);
  }
  std::u16string codes() {
    std::u16string s;
    for (uint32_t i = 0; i < result_.runs.items.count; ++i)
      s += static_cast<char16_t>(reinterpret_cast<const CharNode*>(result_.runs.items.items[i])->code);
    return s;
  }
  static EcharRecord one(EcharEntry e) {
    EcharRecord r;
    r.entries.push_back(std::move(e));
    return r;
  }
  EcharResult result_{};
  uint8_t shown_[256] = {};
};

TEST_F(EcharStreamTest, AlternativeTextsAndTheTrailingValues) {
  EcharEntry coded = echar_code(0x4E00);
  coded.flags |= 0x08 | 0x30;
  coded.mode = 1;
  coded.text = "\xE4\xB8\x80";  // 一
  ASSERT_EQ(compose(write_echar_stream(one(coded), EcharTail{0x01020304, 5, 6, true})), 0);
  EXPECT_EQ(codes(), u"一");
  EXPECT_EQ(result_.first, 0x01020304);
  EXPECT_EQ(result_.second, 5);
  EXPECT_EQ(result_.third, 6);
  EXPECT_EQ(result_.runs.height, 20);

  // The kind that carries no second value reads the third right after the first.
  ASSERT_EQ(compose(write_echar_stream(one(echar_text("ab")), EcharTail{1, 0, 2, false}), 100, 353), 0);
  EXPECT_EQ(codes(), u"ab");
  EXPECT_EQ(result_.second, 0);
  EXPECT_EQ(result_.third, 2);

  // A text longer than the room is cut with one ellipsis.
  ASSERT_EQ(compose(write_echar_stream(one(echar_text("abcdefgh")), EcharTail{}), 50), 0);
  EXPECT_EQ(codes(), u"abc…");
  EXPECT_EQ(result_.runs.truncated, 1);
}

TEST_F(EcharStreamTest, NothingShownGivesTheGetaMark) {
  EcharEntry named;
  named.flags = 0x20 | 0x10;
  named.name = kZkEcharSet;
  named.second_name = "b";
  for (const EcharRecord& r : {one(named), one(echar_code(0x9999)), EcharRecord{}}) {
    ASSERT_EQ(compose(write_echar_stream(r, EcharTail{})), 0);
    EXPECT_EQ(codes(), u"〓");
    EXPECT_EQ(static_cast<const ContentNode*>(result_.runs.items.items[0])->start, 50);
  }
}

// A glyph a set holds shows as its glyph run, by a name "set#code" or by a
// code of the book's own set; the first glyph found ends the entry, and a
// name no set holds falls through to the code.
TEST_F(EcharStreamTest, GlyphsByNameOrCodeShowFromTheirSets) {
  f_.globals()->book_resources = &zktest::kMemoryBook;
  const zkglyphw::GlyphRows ink(16, std::string(16, '#'));
  const std::vector<uint8_t> own = zkglyphw::write_glyph_set1(16, {{0x2460, 0x2460, false, {ink}}});
  const std::vector<uint8_t> other = zkglyphw::write_glyph_set1(16, {{0x10, 0x10, false, {ink}}});
  zktest::book["book.zkgs"] = std::string(own.begin(), own.end());
  zktest::book["gaiji"] = std::string(other.begin(), other.end());
  std::strcpy(doc_->echar_source, "book.zkgs");
  auto kinds = [this] {
    std::string out;
    for (uint32_t i = 0; i < result_.runs.items.count; ++i) {
      const auto* r = static_cast<const ContentNode*>(result_.runs.items.items[i]);
      out += r->kind == NODE_IMAGE ? 'G' : static_cast<char>(reinterpret_cast<const CharNode*>(r)->code & 0x7F);
    }
    return out;
  };
  struct Case {
    const char* name;  // null: no name part
    uint16_t code;     // 0: no code part
    const char* want;
  };
  const Case cases[] = {
      {"gaiji#10", 0x2460, "G"},      // the name wins; the code is not tried
      {"gaiji#11", 0x2460, "G"},      // a name the set lacks falls through to the code
      {"nosuch#10", 0, "\x13"},       // nothing found: the geta mark (U+3013)
      {nullptr, 0x2460, "G"},
      {"gaiji", 0, "\x13"},           // a name without a code is no glyph
  };
  for (const Case& c : cases) {
    EcharEntry e;
    if (c.name) {
      e.flags |= 0x20;
      e.name = c.name;
    }
    if (c.code) {
      e.flags |= 0x04;
      e.code = c.code;
    }
    ASSERT_EQ(compose(write_echar_stream(one(e), EcharTail{})), 0) << (c.name ? c.name : "-");
    EXPECT_EQ(kinds(), c.want) << (c.name ? c.name : "-") << " " << c.code;
  }
  EXPECT_EQ(lay_echar_result_free(f_.ctx(), &result_), 0);
  EXPECT_EQ(lay_echar_result_init(f_.ctx(), &result_), 0);
  doc_->echar_source[0] = 0;
  doc_glyph_sets_reset(f_.ctx());
  eng_pool_free(f_.pool(), f_.globals()->glyph_sets);
  f_.globals()->glyph_sets = nullptr;
  zktest::book.clear();
  f_.globals()->book_resources = nullptr;
}

TEST_F(EcharStreamTest, NestedListsComposeUpToEightDeep) {
  auto nest = [](int depth) {
    EcharRecord r = one(echar_text("z"));
    for (int i = 0; i < depth; ++i) {
      EcharEntry e;
      e.flags = 0x40;
      e.list.push_back(r);
      r = one(e);
    }
    return r;
  };
  ASSERT_EQ(compose(write_echar_stream(nest(8), EcharTail{})), 0);
  EXPECT_EQ(codes(), u"z");
  EXPECT_EQ(compose(write_echar_stream(nest(9), EcharTail{})), -255);
}

TEST_F(EcharStreamTest, TruncatedAndMalformedStreamsAreRefused) {
  EcharEntry full = echar_code(0x4E00);
  full.flags = 0x40 | 0x30 | 0x20 | 0x10 | 0x08 | 0x04;
  full.list.push_back(one(echar_text("q")));
  full.name = "n";
  full.second_name = "s";
  full.text = "t";
  const std::vector<uint8_t> stream = write_echar_stream(one(full), EcharTail{1, 2, 3, true});
  ASSERT_EQ(compose(stream), 0);
  // Every shorter prefix runs out of bytes somewhere.
  for (size_t n = 0; n < stream.size(); ++n)
    EXPECT_EQ(compose(std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n))), -255)
        << n;
  // A string length past the end and an unknown entry kind.
  EXPECT_EQ(compose({1, 0, 200, 'a'}), -255);
  EXPECT_EQ(compose({1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), -255);
  EXPECT_EQ(lay_echar_stream_compose(f_.ctx(), 1, nullptr, 0, top_->font, 10, 20, 0, &result_, 0), -255);
}

}  // namespace
