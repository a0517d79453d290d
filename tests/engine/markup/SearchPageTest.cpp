// Search pages: the record's life on the pool, what counts as a key, the
// key's search type and the index source each type reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/PoolFill.h"

namespace {

// Fixture around one engine context that measures leaks by pool usage: `used_` is the level before
// a test allocates, and a test that has freed its page expects the pool back at that level. The
// helpers hand out pool memory that the test either attaches to a page, whose free releases it, or
// frees itself.
class SearchPageTest : public ::testing::Test {
 protected:
  // The baseline has to be taken before the first allocation; taken later it would count the
  // test's own blocks as if they had been there from the start.
  void SetUp() override { used_ = f_.pool()->used; }
  ZkEngineContext* ctx() { return f_.ctx(); }
  SearchPage* make() {
    SearchPage* p = doc_search_page_new(ctx());
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(doc_search_page_init(ctx(), p), 0);
    return p;
  }
  // Copies the text with its terminator, so u"abc" takes (3 + 1) * 2 = 8 bytes and an empty text
  // still yields a valid one-unit key. The block must come from the pool because freeing the page
  // gives its key back there.
  uint16_t* key(const std::u16string& text) {
    auto* k = static_cast<uint16_t*>(eng_pool_alloc(f_.pool(), uint32_t((text.size() + 1) * 2)));
    std::memcpy(k, text.c_str(), (text.size() + 1) * 2);
    return k;
  }
  // The record is assigned a value-initialised `SearchLine` before use, so freeing the row later
  // never depends on what the pool block held before.
  SearchLine* line() {
    auto* l = static_cast<SearchLine*>(eng_pool_alloc(f_.pool(), sizeof(SearchLine)));
    *l = SearchLine{};
    return l;
  }

  zktest::EngineFixture f_;
  uint32_t used_ = 0;
};

TEST_F(SearchPageTest, ANewPageIsAKindTwoRecordWithNothingFound) {
  SearchPage* p = make();
  EXPECT_EQ(p->header.kind_flags, 0x02);
  EXPECT_EQ(p->header.op_kind, 2);
  EXPECT_EQ(p->ref_count, 100);
  EXPECT_EQ(p->type_word, 65281);
  EXPECT_EQ(p->selected_entry, -1);
  // The first-line mark and the selection start at -1, not 0, because 0 is a real line number.
  EXPECT_EQ(p->entry_mark_a, -1);
  EXPECT_EQ(p->entry_mark_b, kSearchNone);
  for (int32_t m : p->marks) EXPECT_EQ(m, kSearchNone);
  EXPECT_EQ(p->stepping, 255);
  // These are reserved capacities and not counts: both arrays start empty and can grow past them.
  EXPECT_EQ(p->regions.capacity, 2u);
  EXPECT_EQ(p->results.capacity, 20u);
  EXPECT_FALSE(doc_search_is_active(p));
  EXPECT_EQ(doc_search_page_free(ctx(), p), 0);
  EXPECT_EQ(f_.pool()->used, used_);
}

TEST_F(SearchPageTest, FreeingGivesBackRegionsRowsAndKeys) {
  SearchPage* p = make();
  // Three regions against a reserved capacity of two make the array grow, so the usage check at
  // the end also covers the storage given up by that growth.
  for (int i = 0; i < 3; ++i) {  // more regions than reserved
    KeyInputRegion* r = doc_region_new(ctx());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(doc_region_init(r), 0);
    r->sources[SEARCH_SRC] = eng_strdup(ctx(), "main.idx");
    r->sources[SEARCH_SRC_EK] = eng_strdup(ctx(), "end.idx");
    r->key = key(u"abc");
    ASSERT_EQ(eng_array_append(ctx(), &p->regions, r), 0);
  }
  // Results and candidates each get a row of their own, as the page releases the rows of both
  // lists; one record shared by both would be released twice.
  ASSERT_EQ(eng_array_append(ctx(), &p->results, line()), 0);
  ASSERT_EQ(eng_array_append(ctx(), &p->candidates, line()), 0);
  p->key = key(u"k");
  EXPECT_EQ(doc_search_page_free(ctx(), p), 0);
  EXPECT_EQ(f_.pool()->used, used_);
  EXPECT_EQ(doc_search_page_free(ctx(), nullptr), ZK_ERR_GENERAL);
}

// The key page's lines are the results with a key, else the candidates; a
// first-line mark outside them starts at the top and the bound caps them.
TEST_F(SearchPageTest, TheKeyPageStartsOnItsMarkedLineWithinItsLines) {
  SearchPage* p = make();
  for (int i = 0; i < 4; ++i) ASSERT_EQ(eng_array_append(ctx(), &p->candidates, line()), 0);
  ASSERT_EQ(eng_array_append(ctx(), &p->results, line()), 0);
  p->scroll = 12;
  // `first` is the starting line and `count` the number of lines in the list, not those left after
  // `first`: mark 2 of 4 candidates gives 2 and 4. The bound applies before the mark is checked,
  // so with bound 2 the valid lines are 0 and 1, mark 2 falls outside and the page starts at 0.
  // With key "a" the single result is the list, and mark 3 falls back to 0.
  const struct {
    const char16_t* key;
    int32_t mark;
    int32_t bound;
    int32_t first, count;
  } cases[] = {
      {nullptr, 2, 0x7FFFFFFF, 2, 4}, {nullptr, -1, 0x7FFFFFFF, 0, 4}, {nullptr, 4, 0x7FFFFFFF, 0, 4},
      {nullptr, 2, 2, 0, 2},          {u"a", 0, 0x7FFFFFFF, 0, 1},      {u"a", 3, 0x7FFFFFFF, 0, 1},
  };
  for (const auto& c : cases) {
    // Replacing the key does not release the old one, so the loop frees it first. The last case's
    // key stays on the page and goes with it.
    if (p->key) eng_pool_free(f_.pool(), p->key);
    p->key = c.key ? key(c.key) : nullptr;
    p->entry_mark_a = c.mark;
    // No case expects -9, so an output the layout left unwritten fails the comparison.
    int32_t first = -9, count = -9, offset = -9;
    ASSERT_EQ(doc_search_page_layout(ctx(), p, 60, 40, 0, c.bound, &first, &count, &offset), 0);
    EXPECT_EQ(first, c.first) << c.mark << " " << c.bound;
    EXPECT_EQ(count, c.count) << c.mark << " " << c.bound;
    EXPECT_EQ(offset, 12);
  }
  int32_t v = 0;
  // A negative extent and a missing output pointer are refused with different codes; the same
  // variable can stand for several outputs because its value is not read.
  EXPECT_EQ(doc_search_page_layout(ctx(), p, -1, 40, 0, 1, &v, &v, &v), ZK_ERR_GENERAL);
  EXPECT_EQ(doc_search_page_layout(ctx(), p, 60, 40, 0, 1, &v, nullptr, &v), ZK_ERR_ARGUMENT);
  EXPECT_EQ(doc_search_page_free(ctx(), p), 0);
  EXPECT_EQ(f_.pool()->used, used_);
}

TEST_F(SearchPageTest, NoRecordWhenThePoolIsExhausted) {
  // The filler keeps the pool exhausted until the end of the scope, so both allocations below meet
  // the same condition.
  zktest::PoolFill full(f_.pool());
  EXPECT_EQ(doc_search_page_new(ctx()), nullptr);
  EXPECT_EQ(f_.globals()->last_error, ZK_ERR_NO_MEMORY);
  EXPECT_EQ(doc_region_new(ctx()), nullptr);
}

TEST_F(SearchPageTest, ResetKeepsTheRegionsAndTheModeButNotTheRows) {
  SearchPage* p = make();
  KeyInputRegion* r = doc_region_new(ctx());
  ASSERT_EQ(doc_region_init(r), 0);
  ASSERT_EQ(eng_array_append(ctx(), &p->regions, r), 0);
  ASSERT_EQ(eng_array_append(ctx(), &p->results, line()), 0);
  // Mode is set along with the fields that reset clears, to tell the two calls apart: reset leaves
  // the 4 standing, while restart also takes it back to 0.
  p->mode = 4;
  p->marks[1] = 3;
  p->selected_entry = 0;
  p->scroll = 12;
  ASSERT_EQ(doc_search_page_reset(ctx(), p), 0);
  EXPECT_EQ(p->regions.count, 1u);
  EXPECT_EQ(p->results.count, 0u);
  EXPECT_EQ(p->marks[1], kSearchNone);
  EXPECT_EQ(p->selected_entry, -1);
  EXPECT_EQ(p->scroll, 0);
  EXPECT_EQ(p->mode, 4);
  ASSERT_EQ(doc_search_page_restart(ctx(), p), 0);
  EXPECT_EQ(p->mode, 0);
  EXPECT_EQ(doc_search_page_reset(ctx(), nullptr), ZK_ERR_GENERAL);
  EXPECT_EQ(doc_search_page_free(ctx(), p), 0);
  EXPECT_EQ(f_.pool()->used, used_);
}

TEST_F(SearchPageTest, AKeyOfOnlyProlongedSoundMarksIsNoKey) {
  SearchPage* p = make();
  // `rows` says whether a result line is on the page when the key is judged. Marks alone are no
  // key while there are no results, yet the same mark with one result counts as active; a single
  // other character, as in the third case, is enough without results.
  struct Case {
    std::u16string key;
    bool rows;
    bool active;
  };
  const Case cases[] = {
      {u"\u30FC\u30FC", false, false}, {u"\u30FC", true, true},     {u"\u30FC\u3042", false, true},
      {u"", false, false},             {u"a", false, true},
  };
  for (const Case& c : cases) {
    p->key = key(c.key);
    if (c.rows) {
      ASSERT_EQ(eng_array_append(ctx(), &p->results, line()), 0);
    }
    EXPECT_EQ(doc_search_is_active(p), c.active) << c.key.size() << " rows " << c.rows;
    // Reset drops the result row so that the next case starts without one. It leaves the key
    // alone, which is why the key is still freed separately afterwards.
    ASSERT_EQ(doc_search_page_reset(ctx(), p), 0);
    eng_pool_free(f_.pool(), p->key);
  }
  // The loop's last key has been freed, so the pointer is cleared before the page is used again.
  p->key = nullptr;
  EXPECT_FALSE(doc_search_is_active(p));
  EXPECT_FALSE(doc_search_is_active(nullptr));
  // The flow-level test: only a search page record takes keys.
  int32_t out = 7;
  p->key = key(u"a");
  EXPECT_EQ(doc_flow_key_input_active(ctx(), &p->header, &out), 0);
  EXPECT_EQ(out, 1);
  // Both header fields must say search page. Each is changed in turn with the other left right,
  // and either mismatch gives 0 in `out` with a success code.
  p->header.op_kind = 1;  // a header that says search page over another record
  EXPECT_EQ(doc_flow_key_input_active(ctx(), &p->header, &out), 0);
  EXPECT_EQ(out, 0);
  p->header.op_kind = 2;
  p->header.kind_flags = 0x01;
  EXPECT_EQ(doc_flow_key_input_active(ctx(), &p->header, &out), 0);
  EXPECT_EQ(out, 0);
  p->header.kind_flags = 0x02;
  EXPECT_EQ(doc_flow_key_input_active(ctx(), nullptr, &out), 0);
  EXPECT_EQ(out, 0);
  // A null header is an ordinary "no", but a null output is an error, as there is nowhere to put
  // the answer.
  EXPECT_EQ(doc_flow_key_input_active(ctx(), &p->header, nullptr), -252);
  EXPECT_EQ(doc_search_page_free(ctx(), p), 0);
}

TEST_F(SearchPageTest, TheCandidatesEndOnTheLastOneWithoutAFurtherPage) {
  SearchPage* p = make();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(eng_array_append(ctx(), &p->candidates, line()), 0);
  // Candidate numbers start at 0, so of three candidates number 2 is the last. Being on it is not
  // enough when `more_candidates` is set, since another page would follow.
  p->candidate = 1;
  EXPECT_FALSE(doc_search_at_end(p));
  p->candidate = 2;
  EXPECT_TRUE(doc_search_at_end(p));
  p->more_candidates = 1;
  EXPECT_FALSE(doc_search_at_end(p));
  p->more_candidates = 0;
  p->key = key(u"x");  // with a key the result lines are paged instead
  EXPECT_FALSE(doc_search_at_end(p));
  EXPECT_EQ(doc_search_page_free(ctx(), p), 0);
  EXPECT_EQ(f_.pool()->used, used_);
}

TEST_F(SearchPageTest, TheKeyDecidesTheSearchTypeAndItsSources) {
  // `given` is the type returned when the key does not decide one itself. A leading tilde gives 5;
  // otherwise the first question mark or tilde after the first character decides, so "a?b~" is 3
  // and "a~b?" is 4. A leading question mark does not count: "?abc" keeps the given 0. The
  // full-width forms act like the ASCII ones.
  struct Case {
    std::u16string key;
    int32_t given;
    int32_t type;
  };
  const Case cases[] = {
      {u"~abc", 0, 5},      {u"\uFF5Eabc", 1, 5},      {u"ab?c", 0, 3},  {u"ab\uFF1Fc", 1, 3},
      {u"ab~c", 0, 4},      {u"a?b~", 1, 3},           {u"a~b?", 1, 4},  {u"?abc", 0, 0},
      {u"abc", 1, 1},       {u"", 0, 0},
  };
  for (const Case& c : cases) {
    // The key is read up to a zero unit, so the copy needs a terminator added by hand.
    std::vector<uint16_t> k(c.key.begin(), c.key.end());
    k.push_back(0);
    EXPECT_EQ(doc_search_key_type(k.data(), c.given), c.type) << int(c.key.size()) << " given " << c.given;
  }
  EXPECT_EQ(doc_search_key_type(nullptr, 1), 1);

  KeyInputRegion region{};
  // The order must match the SEARCH_SRC_ indices, because the names are stored by position.
  const char* names[SEARCH_SOURCE_COUNT] = {"s", "n", "nk", "w", "wk", "b", "bk", "e", "ek"};
  // Literals can stand in for pool strings here because this region lives on the stack and is
  // never handed to a page that would free them.
  for (int i = 0; i < SEARCH_SOURCE_COUNT; ++i) region.sources[i] = const_cast<char*>(names[i]);
  // Types 0, 1 and 2 share the "n" pair, and the source at position 0, "s", is not picked for any
  // type in the table.
  const struct {
    int32_t type;
    const char* plain;
    const char* kana;
  } sources[] = {{0, "n", "nk"}, {1, "n", "nk"}, {2, "n", "nk"}, {3, "w", "wk"}, {4, "b", "bk"}, {5, "e", "ek"}};
  for (const auto& s : sources) {
    EXPECT_STREQ(doc_search_source_for(&region, s.type, false), s.plain) << s.type;
    EXPECT_STREQ(doc_search_source_for(&region, s.type, true), s.kana) << s.type;
  }
  EXPECT_EQ(doc_search_source_for(&region, 6, false), nullptr);
  EXPECT_EQ(doc_search_source_for(nullptr, 0, false), nullptr);
  // No other source is substituted for a missing one: type 3 gives null although "wk" and "n" are
  // still set.
  region.sources[SEARCH_SRC_W] = nullptr;  // an absent source is none
  EXPECT_EQ(doc_search_source_for(&region, 3, false), nullptr);
}

TEST_F(SearchPageTest, TheFirstLineAndTotalAccessorsRefuseNullArguments) {
  SearchPage* p = make();
  int32_t v = 9;
  EXPECT_EQ(doc_search_get_first(p, &v), 0);
  // A new page reports -1, meaning no first line has been set, and the call still succeeds.
  EXPECT_EQ(v, -1);
  EXPECT_EQ(doc_search_set_first(p, 4), 0);
  EXPECT_EQ(doc_search_get_first(p, &v), 0);
  EXPECT_EQ(v, 4);
  p->total = 17;
  EXPECT_EQ(doc_search_get_total(p, &v), 0);
  EXPECT_EQ(v, 17);
  EXPECT_EQ(doc_search_get_first(nullptr, &v), ZK_ERR_ARGUMENT);
  EXPECT_EQ(doc_search_get_first(p, nullptr), ZK_ERR_ARGUMENT);
  EXPECT_EQ(doc_search_set_first(nullptr, 1), ZK_ERR_ARGUMENT);
  EXPECT_EQ(doc_search_get_total(p, nullptr), ZK_ERR_ARGUMENT);
  EXPECT_EQ(doc_search_page_free(ctx(), p), 0);
}

// The search markup's handlers, called as the dispatch calls them.
class SearchElements : public SearchPageTest {
 protected:
  // The base set-up runs first so that the baseline predates the page; otherwise the comparison in
  // `TearDown` would fail by the page's own size.
  void SetUp() override {
    SearchPageTest::SetUp();
    page_ = make();
    state_.builder = page_;
    state_.encoding = 7;
  }
  // Freeing the page must return everything the handlers allocated, which makes each test on this
  // fixture a leak check as well.
  void TearDown() override {
    EXPECT_EQ(doc_search_page_free(ctx(), page_), 0);
    EXPECT_EQ(f_.pool()->used, used_);
  }
  // Attributes are alternating names and values ended by a null pointer. The vector is taken by
  // value, so the added null does not reach the caller's list.
  void start(void (*handler)(ZkEngineContext*, void*, const char*, const char**), std::vector<const char*> attrs) {
    attrs.push_back(nullptr);
    handler(ctx(), &state_, "", attrs.data());
  }
  // The index is not checked against the count; callers make sure the region was appended first.
  KeyInputRegion* region(uint32_t i) { return static_cast<KeyInputRegion*>(page_->regions.items[i]); }
  SearchPage* page_ = nullptr;
  MarkupParseState state_{};
};

TEST_F(SearchElements, ARegionTakesItsSourcesSearchTypeAndKeyTypes) {
  // Long and short attribute names are mixed on purpose: "src_w" and "ek" each fill a source, and
  // "t" sets the same field as "search_type".
  start(doc_elem_key_input_region_start, {"s", "main.idx", "src_w", "w.idx", "ek", "ek.idx", "t", "a"});
  ASSERT_EQ(page_->regions.count, 1u);
  EXPECT_STREQ(region(0)->sources[SEARCH_SRC], "main.idx");
  EXPECT_STREQ(region(0)->sources[SEARCH_SRC_W], "w.idx");
  EXPECT_STREQ(region(0)->sources[SEARCH_SRC_EK], "ek.idx");
  EXPECT_EQ(region(0)->sources[SEARCH_SRC_N], nullptr);
  EXPECT_EQ(region(0)->search_type, 1);
  EXPECT_TRUE(page_->open_flags & SEARCH_OPEN_REGION);
  doc_elem_key_input_region_end(ctx(), &state_, "k");
  EXPECT_FALSE(page_->open_flags & SEARCH_OPEN_REGION);

  // An unknown search type ends the scan: later sources are not read.
  start(doc_elem_key_input_region_start, {"search_type", "other", "src_n", "n.idx"});
  // The region was appended before its attributes were read, so a scan that stops early still
  // leaves a usable region with its defaults.
  ASSERT_EQ(page_->regions.count, 2u);
  EXPECT_EQ(region(1)->search_type, 0);
  EXPECT_EQ(region(1)->sources[SEARCH_SRC_N], nullptr);

  // Key types go to the last region; an unknown value ends the scan.
  start(doc_elem_enable_key_type_start, {"number", "yes", "a", "y", "kana", "y", "kanji", "maybe", "alphabet", "n"});
  // "maybe" stops the scan at kanji, so the "alphabet" "n" after it is not applied and the
  // alphabet bit set by "a" "y" survives.
  EXPECT_EQ(region(1)->key_types, SEARCH_KEY_NUMBER | SEARCH_KEY_ALPHABET | SEARCH_KEY_KANA);
  start(doc_elem_enable_key_type_start, {"n", "no", "j", "yes"});
  // A second element edits the existing bits instead of starting over: "n" "no" removes number,
  // "j" "yes" adds kanji, and the other two stay.
  EXPECT_EQ(region(1)->key_types, SEARCH_KEY_ALPHABET | SEARCH_KEY_KANA | SEARCH_KEY_KANJI);
  EXPECT_EQ(region(0)->key_types, 0);
  // Stopping at an unknown value is tolerated and does not set the error word, so later handlers
  // still run.
  EXPECT_EQ(f_.globals()->MarkupErrorWord, 0);
}

TEST_F(SearchElements, APromptKeepsItsFirst255Bytes) {
  start(doc_elem_key_input_region_start, {});
  start(doc_elem_key_input_region_prompt_start, {});
  ASSERT_NE(region(0)->prompt, nullptr);
  doc_search_text(ctx(), &state_, "\n", 1);  // a line end alone is dropped
  // Without its CR the text has 299 bytes, still more than the 255 kept. Index 3 then holds the x
  // that followed the CR.
  std::string text(300, 'x');
  text[3] = '\r';
  doc_search_text(ctx(), &state_, text.data(), uint32_t(text.size()));
  EXPECT_EQ(region(0)->prompt_length, 255);
  EXPECT_EQ(region(0)->prompt_bytes[3], 'x');  // the CR skipped
  doc_elem_key_input_region_prompt_end(ctx(), &state_, "r");
  // Text outside the prompt does not reach the buffer.
  region(0)->prompt_length = 0;
  // The length was set to 0 just before, so any byte added after the prompt's end tag would show.
  doc_search_text(ctx(), &state_, "abc", 3);
  EXPECT_EQ(region(0)->prompt_length, 0);
}

TEST_F(SearchElements, TheTitleNamesItsImageOnlyForAKnownType) {
  struct Case {
    std::vector<const char*> attrs;
    uint8_t kind;
    const char* source;
  };
  // Kind 255 stands for no image. Type and source are needed together: an unknown type drops its
  // source, and "png" without a source leaves the kind at 255.
  const Case cases[] = {
      {{"type", "png", "src", "t.png"}, 0, "t.png"},
      {{"t", "jpeg", "s", "t.jpg"}, 2, "t.jpg"},
      {{"t", "x-ccf", "s", "t.ccf"}, 4, "t.ccf"},
      {{"t", "gif", "s", "t.gif"}, 255, nullptr},
      {{"t", "png"}, 255, nullptr},
  };
  for (const Case& c : cases) {
    // The previous case's source and kind are cleared, or a case that sets neither would be judged
    // on leftovers.
    if (page_->title_source) eng_pool_free(f_.pool(), page_->title_source);
    page_->title_source = nullptr;
    page_->title_kind = 255;
    start(doc_elem_search_page_title_start, c.attrs);
    EXPECT_EQ(page_->title_kind, c.kind) << c.attrs[1];
    if (c.source) EXPECT_STREQ(page_->title_source, c.source);
    else EXPECT_EQ(page_->title_source, nullptr);
    EXPECT_NE(page_->title, nullptr);
    EXPECT_TRUE(page_->open_flags & SEARCH_OPEN_TITLE);
    doc_elem_search_page_title_end(ctx(), &state_, "p");
    EXPECT_FALSE(page_->open_flags & SEARCH_OPEN_TITLE);
  }
  EXPECT_EQ(f_.globals()->MarkupErrorWord, 0);
}

TEST_F(SearchElements, LinkTitlesAreParagraphsOfTheLinks) {
  start(doc_elem_search_link_item_start, {});
  EXPECT_TRUE(page_->open_flags & SEARCH_OPEN_LINK_ITEM);
  for (int i = 0; i < 2; ++i) {
    start(doc_elem_search_link_title_start, {});
    EXPECT_TRUE(page_->open_flags & SEARCH_OPEN_LINK_TITLE);
    doc_elem_search_link_title_end(ctx(), &state_, "l");
  }
  doc_elem_search_link_item_end(ctx(), &state_, "i");
  // The links list grows by one per title, not per item: one item with two titles gives 2.
  EXPECT_EQ(page_->links.count, 2u);
  EXPECT_EQ(page_->open_flags, 0);
}

TEST_F(SearchElements, HandlersFailWithoutAPageOrARegionAndThenDoNothing) {
  // Key types and prompts need a region.
  start(doc_elem_enable_key_type_start, {"n", "y"});
  // The error word stays set until it is cleared by hand, which the test does before each further
  // failure.
  EXPECT_EQ(f_.globals()->MarkupErrorWord, ZK_ERR_GENERAL);
  // While the word is set nothing runs.
  start(doc_elem_key_input_region_start, {});
  EXPECT_EQ(page_->regions.count, 0u);
  f_.globals()->MarkupErrorWord = 0;
  // A builder that is not a search page.
  ZkContentHeader text{};
  text.kind_flags = 0x01;
  state_.builder = &text;
  start(doc_elem_key_input_region_start, {});
  EXPECT_EQ(f_.globals()->MarkupErrorWord, ZK_ERR_GENERAL);
  state_.builder = page_;
  f_.globals()->MarkupErrorWord = 0;
  {
    // The inner scope gives the pool back before the checks and the tear-down. The error word
    // carries the general failure, while `last_error` keeps the cause.
    zktest::PoolFill full(f_.pool());
    start(doc_elem_key_input_region_start, {});
  }
  EXPECT_EQ(f_.globals()->MarkupErrorWord, ZK_ERR_GENERAL);
  EXPECT_EQ(f_.globals()->last_error, ZK_ERR_NO_MEMORY);
  f_.globals()->MarkupErrorWord = 0;
}

}  // namespace
