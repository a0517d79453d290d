#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// Feeds a string to the parser in chunks of a fixed size and records every
// event with the offset and length the parser reports for it.
struct Session {
  std::string input;
  size_t pos = 0;
  size_t chunk = 8192;
  int fail_after = -1;  // reader fails (negative result) after this many calls
  int calls = 0;
  bool stop_on_start = false;
  std::vector<std::string> events;
  MarkupParser* parser = nullptr;
};

std::string at(ZkEngineContext* ctx, Session* s) {
  return "@" + std::to_string(eng_markup_event_offset(ctx, s->parser));
}

void on_start(ZkEngineContext* ctx, void* user, const char* name, const char** attrs) {
  auto* s = static_cast<Session*>(user);
  std::string e = "<" + std::string(name);
  for (int i = 0; attrs && attrs[i]; i += 2) e += " " + std::string(attrs[i]) + "=" + attrs[i + 1];
  e += ">" + at(ctx, s) + "/" + std::to_string(eng_markup_tag_length(ctx, s->parser));
  s->events.push_back(e);
  if (s->stop_on_start) ctx->globals->markup_stop = 1;
}

void on_end(ZkEngineContext* ctx, void* user, const char* name) {
  auto* s = static_cast<Session*>(user);
  s->events.push_back("</" + std::string(name) + ">" + at(ctx, s));
}

void on_text(ZkEngineContext* ctx, void* user, const char* bytes, uint32_t count) {
  auto* s = static_cast<Session*>(user);
  s->events.push_back("'" + std::string(bytes, count) + "'" + at(ctx, s));
}

int reader(ZkEngineContext*, void* user, uint8_t* buffer, uint32_t maximum) {
  auto* s = static_cast<Session*>(user);
  if (s->fail_after >= 0 && s->calls++ >= s->fail_after) return -1;
  size_t n = std::min({s->chunk, static_cast<size_t>(maximum), s->input.size() - s->pos});
  std::copy_n(s->input.data() + s->pos, n, buffer);
  s->pos += n;
  return static_cast<int>(n);
}

int parse(zktest::EngineFixture& f, Session& s, uint8_t encoding = ENC_UTF8, uint8_t* declared = nullptr) {
  s.pos = 0;
  s.calls = 0;
  s.events.clear();
  MarkupParser* p = eng_markup_parser_create(f.ctx());
  EXPECT_NE(p, nullptr);
  if (!p) return -1;
  s.parser = p;
  eng_markup_set_element_handlers(f.ctx(), p, on_start, on_end);
  eng_markup_set_text_handler(f.ctx(), p, on_text);
  eng_markup_set_reader(f.ctx(), p, reader);
  eng_markup_set_user_data(p, &s);
  eng_markup_set_encoding(f.ctx(), p, encoding);
  int r = eng_markup_parse(f.ctx(), p);
  if (declared) *declared = eng_markup_get_encoding(p);
  eng_markup_parser_free(f.ctx(), p);
  return r;
}

using Events = std::vector<std::string>;

// The same events whatever the chunk size.
void expect_events(zktest::EngineFixture& f, const std::string& input, int result, const Events& want,
                   uint8_t encoding = ENC_UTF8) {
  Session s;
  s.input = input;
  for (size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(8192)}) {
    s.chunk = chunk;
    EXPECT_EQ(parse(f, s, encoding), result) << input << " chunk " << chunk;
    EXPECT_EQ(s.events, want) << input << " chunk " << chunk;
  }
}

TEST(Markup, EventsAndOffsets) {
  zktest::EngineFixture f(1024 * 1024);
  struct Case {
    std::string input;
    Events events;
  } cases[] = {
      {"<a b='1' c=\"2\"/>", {"<a b=1 c=2>@0/16", "</a>@0"}},
      {"x&amp;y", {"'x&y'@0"}},
      {"<p>hi</p >", {"<p>@0/3", "'hi'@3", "</p>@5"}},
      {"<?xml version=\"1.0\"?>\n<r>t</r>", {"<r>@22/3", "'t'@25", "</r>@26"}},
      {"&#x3042;", {"<external_char alt_set=XMDF-ECHAR alt_code=0x3042>@0/8", "</external_char>@0"}},
      {"&#12354;", {"<external_char alt_set=XMDF-ECHAR alt_code=12354>@0/8", "</external_char>@0"}},
      {"&#x12345678;", {"<external_char alt_set=XMDF-ECHAR alt_code=0x123456>@0/12", "</external_char>@0"}},
      {"ab&#x41;cd",
       {"'ab'@0", "<external_char alt_set=XMDF-ECHAR alt_code=0x41>@2/6", "</external_char>@2", "'cd'@8"}},
      {"<v a=\"&#x41;&lt;\"/>", {"<v a=&#x41;<>@0/19", "</v>@0"}},
      {"a<!-- c -->b<![CDATA[<x>]]>", {"'a'@0", "'b'@11", "'<x>'@21"}},
      {"a<?pi stuff?>b", {"'ab'@0"}},
      {"<n\xE3\x81\x82 k=\"\xE3\x81\x84\">\xE3\x81\x86</n\xE3\x81\x82>",
       {"<n\xE3\x81\x82 k=\xE3\x81\x84>@0/14", "'\xE3\x81\x86'@14", "</n\xE3\x81\x82>@17"}},
      // A stray "&" is kept as text; the rest of the section is read.
      {"a & b&#;c&#xg;", {"'a & b&#;c&#xg;'@0"}},
      // A bad lead byte cannot swallow the markup after it.
      {"\xE3<b/>\xC3", {"'\xE3'@0", "<b>@1/4", "</b>@1", "'\xC3'@5"}},
      {"  <a/>", {"<a>@2/4", "</a>@2"}},
  };
  for (auto& c : cases) expect_events(f, c.input, 1, c.events);
}

TEST(Markup, ShiftJisStreams) {
  zktest::EngineFixture f(1024 * 1024);
  f.mark(0x3042);  // marks never apply to two-byte Shift_JIS characters
  f.mark('#');
  expect_events(f, "<a k=\"\x82\xA0\">\x82\xA0\xB1#</a>", 1,
                {"<a k=\x82\xA0>@0/10", "'\x82\xA0\xB1'@10",
                 "<external_char alt_set=XMDF-ECHAR alt_code=0x23>@13/1", "</external_char>@13", "</a>@14"},
                ENC_SHIFT_JIS);
  // A lead byte whose next byte is below 0x40 stays alone.
  expect_events(f, "\x82<b/>", 1, {"'\x82'@0", "<b>@1/4", "</b>@1"}, ENC_SHIFT_JIS);

  Session s;
  uint8_t declared = 0;
  s.input = "<?xml version='1.0' encoding='shift_jis'?><a>\x82\xA0</a>";
  EXPECT_EQ(parse(f, s, ENC_UTF8, &declared), 1);
  EXPECT_EQ(declared, ENC_SHIFT_JIS);
  EXPECT_EQ(s.events[1], "'\x82\xA0'@45");
  s.input = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?><a/>";
  EXPECT_EQ(parse(f, s, ENC_SHIFT_JIS, &declared), 1);
  EXPECT_EQ(declared, ENC_UTF8);
}

TEST(Markup, MarkedCharactersBecomeExternal) {
  zktest::EngineFixture f(1024 * 1024);
  f.mark('A');
  f.mark(0x3044);
  // U+4E00's page is absent; U+3042's is present and clear.
  expect_events(
      f, "xA\xE3\x81\x82\xE3\x81\x84\xE4\xB8\x80", 1,
      {"'x'@0", "<external_char alt_set=XMDF-ECHAR alt_code=0x41>@1/1", "</external_char>@1",
       "'\xE3\x81\x82'@2", "<external_char alt_set=XMDF-ECHAR alt_code=0x3044>@5/3", "</external_char>@5",
       "<external_char alt_set=XMDF-ECHAR alt_code=0x4e00>@8/3", "</external_char>@8"});
  // A marked character inside a comment or CDATA is a syntax error.
  expect_events(f, "<!-- A -->", 0, {});
  expect_events(f, "<![CDATA[A]]>", 0, {});

  char name[32];
  EXPECT_EQ(eng_echar_glyph_name(kZkEcharSet, 0x3042, 1, 24, name, sizeof name), 0);
  EXPECT_STREQ(name, "XMDF-ECHAR#3042#01#0018");
  EXPECT_EQ(eng_echar_glyph_name(kZkEcharSet, 0x3042, 1, 24, name, 10), -252);
}

TEST(Markup, ErrorsFailTheParse) {
  zktest::EngineFixture f(1024 * 1024);
  struct Case {
    std::string input;
    Events delivered;
  } cases[] = {
      {"", {}},
      {"<?xml version=\"1.0\"?>", {}},
      {"   ", {}},
      {"<a></ a>", {"<a>@0/3"}},
      {"<!DOCTYPE html><a/>", {}},
      {"<?xml version='1.0' encoding='EUC-JP'?><a/>", {}},
      {"<?xml encoding='UTF-8'?><a/>", {}},
      {"<a b=c/>", {}},
      {"<a b='1'c='2'/>", {}},
      {"<a b='1", {}},
      {"<a", {}},
      {"<>", {}},
      {"t<!-- open", {"'t'@0"}},
      {"<![CDATA[open", {}},
      {"<?pi", {}},
      {"<a/><?xml version='1.0'?>", {"<a>@0/4", "</a>@0"}},
  };
  for (auto& c : cases) expect_events(f, c.input, 0, c.delivered);
  EXPECT_GT(f.globals()->markup_syntax_errors, 0u);
}

TEST(Markup, StopReaderFailureAbortAndMemory) {
  zktest::EngineFixture f(1024 * 1024);
  Session s;
  s.input = "<a/><b/>";
  s.stop_on_start = true;
  EXPECT_EQ(parse(f, s), 0);
  EXPECT_EQ(s.events, Events({"<a>@0/4"}));
  EXPECT_EQ(f.globals()->markup_stop, 1);

  // A failing reader ends the input; what came before is judged by the grammar.
  Session r;
  r.input = "<a/>more text";
  r.chunk = 4;
  r.fail_after = 1;
  EXPECT_EQ(parse(f, r), 1);
  EXPECT_EQ(r.events, Events({"<a>@0/4", "</a>@0"}));
  r.fail_after = 0;
  EXPECT_EQ(parse(f, r), 0);

  // Every byte gathered polls the abort check.
  Session a;
  a.input = "<a>some text</a>";
  zktest::busy_after = 3;
  zktest::busy_polls = 0;
  EXPECT_EQ(parse(f, a), 0);
  EXPECT_EQ(f.viewer()->abort_status, -253);
  zktest::busy_after = -1;

  // Long text runs, names and values go through growing buffers.
  Session big;
  std::string text(50000, 'x');
  std::string value(30000, 'v');
  big.input = "<" + std::string(3000, 'n') + " k='" + value + "'>" + text + "</e>";
  EXPECT_EQ(parse(f, big), 1);
  ASSERT_EQ(big.events.size(), 3u);
  EXPECT_EQ(big.events[1], "'" + text + "'@" + std::to_string(1 + 3000 + 4 + 30000 + 2));

  // Out of pool memory: -17 and a failed parse.
  zktest::EngineFixture small(8 * 1024);
  small.pool()->growable = 0;
  Session m;
  m.input = "<a>" + std::string(20000, 'y') + "</a>";
  EXPECT_EQ(parse(small, m), 0);
  EXPECT_EQ(small.globals()->last_error, -17);
  small.pool()->growable = 1;
}

TEST(Markup, ManyItemsNeedNoStack) {
  zktest::EngineFixture f(4 * 1024 * 1024);
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<d>";
  Session s;
  s.input = deep;
  EXPECT_EQ(parse(f, s), 1);
  EXPECT_EQ(s.events.size(), 20000u);
  EXPECT_EQ(s.events.back(), "<d>@59997/3");
}

}  // namespace
