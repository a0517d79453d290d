// The whole command road the facade takes, on a plain-text book and on a
// markup book in a BVF container, through the control entry on the real
// layers with the recording host: open, properties, paging, the slider,
// places, bookmarks, a touch selection made a note, the note queries,
// search mode and a search from a place, close, a reopen at the place the
// close reported that finds the bookmarks and the note again, and the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/HitClassFakes.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tests/engine/support/TypedFakes.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace {

void* word(uintptr_t v) { return reinterpret_cast<void*>(v); }

// A search key the generated text never holds; the books carry it twice,
// far from the first page.
constexpr const char* kKey = "QZXJ";

// The book's visible text: lines of kana (no ruby, so each character is one
// glyph), the key on lines of its own at about 40 % and 80 % of the book.
std::string book_text() {
  const char* const kana[] = {"\xE3\x81\x82", "\xE3\x81\x84", "\xE3\x81\x86", "\xE3\x81\x88",
                              "\xE3\x81\x8A", "\xE3\x81\x8B", "\xE3\x81\x8D", "\xE3\x81\x8F",
                              "\xE3\x81\x91", "\xE3\x81\x93", "\xE3\x81\x95"};
  constexpr int kLines = 400;
  std::string all;
  for (int k = 0; k < kLines; ++k) {
    if (k == kLines * 2 / 5 || k == kLines * 4 / 5) all += std::string(kKey) + "\n";
    for (int c = 0; c < 16 + k % 7; ++c) all += kana[(k + c) % 11];
    all += "\n";
  }
  return all;
}

// The same text as markup paragraphs in two flows.
bvfwriter::Bytes markup_container(const std::string& text) {
  std::vector<std::string> paragraphs;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) paragraphs.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>";
  std::string flows[2] = {head, head};
  for (size_t i = 0; i < paragraphs.size(); ++i)
    flows[i < paragraphs.size() / 2 ? 0 : 1] += "<p>" + paragraphs[i] + "</p>\n";
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);  // the profile
  for (int k = 0; k < 2; ++k) {
    const std::string flow = flows[k] + "</body>\n";
    c.members.push_back({"flow000" + std::to_string(k + 1) + ".bvf", bvfwriter::Bytes(flow.begin(), flow.end()), "",
                         0, {}});
  }
  return bvfwriter::WriteContainer(c);
}

int notices = 0;
int32_t count_notice(int32_t, int32_t, int32_t, int32_t, const PageStateRecord*, void*) {
  ++notices;
  return 0;
}

std::vector<uint16_t> text_of(const uint16_t* t) {
  std::vector<uint16_t> out;
  for (; t && *t; ++t)
    if (*t != '\n') out.push_back(*t);
  return out;
}

class WholeRoad : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    zktest::real_road_begin();
    zktest::real_text_release = true;
    zktest::hit_fakes.real_classes = true;
    const bool markup = GetParam();
    text_ = book_text();
    file_ = zktest::temp_dir() + (markup ? "/whole-road.zbf" : "/whole-road.txt");
    if (markup) {
      const bvfwriter::Bytes bytes = markup_container(text_);
      zktest::write_file(file_, std::string(bytes.begin(), bytes.end()));
    } else {
      zktest::write_file(file_, zktest::to_sjis(text_));
    }
    path_ = zktest::u16(file_);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    callbacks_.type = 17;
    callbacks_.members[1] = reinterpret_cast<void*>(count_notice);
  }
  void TearDown() override {
    if (cmd_global_state()) {
      cmd_control(object_, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
      cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    }
    zktest::hit_fakes = zktest::HitClassFakes{};
    zktest::real_text_release = false;
    zktest::real_road_end();
    for (const char* side : {"", ".udt", ".sta"}) std::remove((file_ + side).c_str());
  }

  int send(uint16_t code, void* a = nullptr, void* o = nullptr) { return cmd_control(object_, code, a, o, nullptr); }

  // 4096, 0, 4339 with 1 and 17 with the view rectangle, settings, the
  // host's callbacks (the notifier among them) and data.
  void open(ReqPositionEntry* at = nullptr) {
    ASSERT_EQ(cmd_control(nullptr, CMD_ENGINE_START, nullptr, nullptr, nullptr), 0);
    cmd_global_state()->alloc_cb = [](size_t size) { return std::malloc(size); };
    cmd_global_state()->free_cb = [](void* pointer) { std::free(pointer); };
    ContentCreateRequest request{0};
    ContentCreateOut made{};
    ASSERT_EQ(cmd_control(nullptr, CMD_CONTENT_CREATE, &request, &made, nullptr), 0);
    object_ = made.object;
    ASSERT_EQ(send(4339, word(1)), 0);
    ctx_ = object_->context;
    ASSERT_EQ(eng_pool_free_bytes(ctx_, &pool_before_), 0);
    ReqViewSettings settings{};
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.view_settings = &settings;
    params.host_callbacks = &callbacks_;
    params.host_data = &host_;
    params.position = at;
    notices = 0;
    zktest::draw_host_record();
    ASSERT_EQ(send(17, &params), 0);
    EXPECT_FALSE(zktest::draw_host_glyphs(zktest::draw_host.log).empty()) << "17 drew no page";
    zktest::draw_host.log.clear();
    EXPECT_EQ(notices, 1) << "the first page's state";
    ASSERT_EQ(record()->kind, 1);
  }
  // 18 reports the place; the pool is back where it was before 17.
  ReqPositionEntry close() {
    ReqPositionEntry where{};
    where.type = 1;
    where.entry_index = -1;  // as the record is made
    EXPECT_EQ(send(18, &where), 0);
    EXPECT_EQ(record()->viewer, nullptr);
    uint32_t pool_after = 0;
    EXPECT_EQ(eng_pool_free_bytes(ctx_, &pool_after), 0);
    EXPECT_EQ(pool_after, pool_before_);
    return where;
  }
  void finish() {
    EXPECT_EQ(send(CMD_CONTENT_CLOSE), 0);
    EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(cmd_global_state(), nullptr);
  }

  ContentObjectRecord* record() { return static_cast<ContentObjectRecord*>(object_->record); }
  SectionItem* item() { return eng_current_item(ctx_); }
  // A command that changes the page: it succeeds, draws and tells the host.
  void turn(uint16_t code, void* a, void* o, const char* what) {
    const int before = notices;
    zktest::draw_host.log.clear();
    ASSERT_EQ(send(code, a, o), 0) << what;
    EXPECT_GT(notices, before) << what << ": the notifier was not called";
    EXPECT_FALSE(zktest::draw_host_glyphs(zktest::draw_host.log).empty()) << what << " drew nothing";
  }
  // The text position the shown page starts at (lines are numbered as
  // they are composed, so a number names no page across a recomposition).
  int32_t shown_first_line() {
    auto* flow = static_cast<ZkFlowRecord*>(item()->flow);
    uint32_t i = 0;
    if (!flow->comp_state || lay_lines_find_number(flow->comp_state->lines, item()->first_line, &i) != 0) return -1;
    return static_cast<const LineRecord*>(flow->comp_state->lines->items[i])->text_first;
  }

  // The text positions of the characters of the first line shown.
  std::vector<int32_t> first_line_positions() {
    std::vector<int32_t> out;
    auto* flow = static_cast<ZkFlowRecord*>(item()->flow);
    uint32_t i = 0;
    if (!flow->comp_state || lay_lines_find_number(flow->comp_state->lines, item()->first_line, &i) != 0) return out;
    auto* line = static_cast<LineRecord*>(flow->comp_state->lines->items[i]);
    for (uint32_t k = 0; k < line->runs.items.count; ++k) {
      auto* n = static_cast<ContentNode*>(line->runs.items.items[k]);
      if (n->kind != 3) continue;
      const auto* t = reinterpret_cast<const TextRunNode*>(n);
      for (int32_t g = 0; g < t->glyph_count; ++g) out.push_back(n->start + t->glyphs[g].text_offset);
    }
    return out;
  }
  std::vector<ReqRect> rects(int32_t start, int32_t end) {
    ReqRangeRects r = zktest::range_request(start, end);
    EXPECT_EQ(send(8192, &r), 0);
    std::vector<ReqRect> out;
    for (uint32_t i = 0; i < r.count; ++i) {
      out.push_back(*r.rects[i]);
      cmd_record_free_by_type(object_, r.rects[i]);
    }
    eng_pool_free(&ctx_->globals->pool, r.rects);
    return out;
  }
  ReqPoint point_in(int32_t position) {
    const std::vector<ReqRect> r = rects(position, position);
    ReqPoint p{};
    if (r.empty()) return p;
    p.x = int16_t(r[0].x + r[0].width / 2);
    p.y = int16_t(r[0].y + r[0].height / 2);
    return p;
  }
  // 4305 at a point: the flow (0 outside a note), start and end.
  std::vector<int32_t> note_at(const ReqPoint& p) {
    ReqNoteEntry out{};
    out.type = REQ_NOTE_ENTRY;
    const uintptr_t place = uint16_t(p.x) | uintptr_t(uint16_t(p.y)) << 16;
    EXPECT_EQ(send(4305, word(place), &out), 0);
    eng_pool_free(&ctx_->globals->pool, out.text);
    cmd_record_free_by_type(object_, out.style);
    return {out.entry_index, out.start, out.end};
  }
  int16_t user_marks() {
    int16_t n = -1;
    EXPECT_EQ(send(169, word(0), &n), 0);
    return n;
  }

  std::string text_, file_;
  std::vector<uint16_t> path_;
  ReqHostCallbacks callbacks_{};
  ReqRect rect_{15, 0, 0, 400, 300};
  int host_ = 0;
  EngineContentObject* object_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  uint32_t pool_before_ = 0;
};

TEST_P(WholeRoad, TheFacadesSequenceGivesTheExpectedResultAtEveryStep) {
  ASSERT_NO_FATAL_FAILURE(open());

  // What the facade reads after the open.
  ReqStamp stamp{};
  ReqBookProperties props{};
  props.type = REQ_BOOK_PROPERTIES;
  props.stamp = &stamp;
  props.options = 0x4 | 0x40;
  ASSERT_EQ(send(4304, &props), 0);
  EXPECT_EQ(props.opf, nullptr) << "neither book has a package file";
  for (void* block : {static_cast<void*>(stamp.first), static_cast<void*>(stamp.second),
                      static_cast<void*>(props.page_list)})
    eng_pool_free(&ctx_->globals->pool, block);
  auto* info = static_cast<ReqBookInfo*>(cmd_record_new_by_type(object_, REQ_BOOK_INFO));
  ASSERT_NE(info, nullptr);
  // A plain file has no information block: the record stays empty.
  ASSERT_EQ(send(51, path_.data(), info), 0);
  EXPECT_EQ(cmd_record_free_by_type(object_, info), 0);
  auto* style = static_cast<ReqItemStyle*>(cmd_record_new_by_type(object_, REQ_ITEM_STYLE));
  ASSERT_NE(style, nullptr);
  ASSERT_EQ(send(4354, style), 0);
  EXPECT_GE(style->page_count, 1);
  EXPECT_EQ(cmd_record_free_by_type(object_, style), 0);
  uint16_t kind = 99;
  uint32_t status = 0;
  ASSERT_EQ(send(3, &kind, &status), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(status, 0x1u) << "a text page";

  // Page keys forward and back.
  ReqStep step{16, 1, 1, 0};
  const int32_t first = shown_first_line();
  turn(96, word(5), &step, "forward");
  const int32_t second = shown_first_line();
  EXPECT_NE(second, first);
  turn(96, word(5), &step, "forward again");
  turn(96, word(4), &step, "back");
  EXPECT_EQ(shown_first_line(), second);

  // The slider to the middle and back to where it was read.
  ReqPositionEntry here{};
  here.entry_index = -1;
  ASSERT_EQ(send(161, &here), 0);
  turn(114, word(50), nullptr, "114 to 50");
  int16_t percent = -1;
  ASSERT_EQ(send(115, &percent), 0);
  EXPECT_NEAR(percent, 50, 3);
  turn(114, word(100), nullptr, "114 to 100");
  ASSERT_EQ(send(115, &percent), 0);
  EXPECT_EQ(percent, 100) << "the end";
  ReqPositionEntry back = here;
  turn(160, &back, nullptr, "160");
  EXPECT_EQ(shown_first_line(), second) << "160 shows the place 161 read";

  // Bookmarks: add two, rename, read, test, remove one, count.
  const std::vector<uint16_t> names[2] = {zktest::u16("Here"), zktest::u16("There")};
  ASSERT_EQ(user_marks(), 0);
  ASSERT_EQ(send(162, const_cast<uint16_t*>(names[0].data())), 0);
  turn(96, word(5), &step, "forward to the second mark");
  ASSERT_EQ(send(162, const_cast<uint16_t*>(names[1].data())), 0);
  ASSERT_EQ(user_marks(), 2);
  const std::vector<uint16_t> renamed = zktest::u16("Second");
  ASSERT_EQ(send(163, const_cast<uint16_t*>(renamed.data()), word(1)), 0);
  std::vector<uint16_t> title(kReqTitleChars, 0);
  ReqPositionEntry mark{};
  mark.title = title.data();
  ASSERT_EQ(send(165, &mark, word(1)), 0);
  EXPECT_EQ(std::vector<uint16_t>(title.begin(), title.begin() + renamed.size()), renamed);
  int32_t valid = -1;
  ASSERT_EQ(send(167, &valid, word(1)), 0);
  EXPECT_EQ(valid, 1);
  ASSERT_EQ(send(168, word(0)), 0);
  ASSERT_EQ(user_marks(), 1);
  ReqPositionEntry kept_mark{};
  std::vector<uint16_t> kept_title(kReqTitleChars, 0);
  kept_mark.title = kept_title.data();
  ASSERT_EQ(send(165, &kept_mark, word(0)), 0);
  EXPECT_EQ(kept_mark.position, mark.position) << "the renamed mark moved up";

  // A touch selection in the binding's roles, made a note.
  const std::vector<int32_t> line = first_line_positions();
  ASSERT_GE(line.size(), 12u);
  ReqPositionEntry note_page{};
  note_page.entry_index = -1;
  ASSERT_EQ(send(161, &note_page), 0);
  ASSERT_EQ(send(208, word(1), word(20000)), 0);
  ASSERT_EQ(record()->kind, 6);
  ReqPoint press = point_in(line[2]);
  ReqPoint drag = point_in(line[6]);
  ASSERT_EQ(send(272, &press), 0);
  ASSERT_EQ(send(273, &drag), 0);
  ReqPoint release = drag;
  ASSERT_EQ(send(274, &release), 0);
  // The release hands the selected text over on the pool; the caller frees it.
  const auto* released = static_cast<const uint16_t*>(release.member);
  ASSERT_NE(released, nullptr);
  size_t released_length = 0;
  while (released[released_length]) ++released_length;
  EXPECT_EQ(released_length, 5u) << "the five characters between the press and the drag";
  eng_pool_free(&ctx_->globals->pool, release.member);
  ReqObjectGeometry* g = release.geometry;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->start, line[2]);
  EXPECT_EQ(g->end, line[6]);
  ReqNoteEntry note{};
  note.type = REQ_NOTE_ENTRY;
  note.entry_index = g->entry_index;
  note.start = g->start;
  note.end = g->end;
  cmd_record_free_by_type(object_, g);
  ASSERT_EQ(send(4308, &note), 0);
  EXPECT_EQ(record()->kind, 1);
  // The selection the note came from is over.
  EXPECT_EQ(record()->selection->phase, 0);
  EXPECT_EQ(record()->viewer->viewer_mode, 0);
  EXPECT_EQ(text_of(note.text).size(), 5u) << "the marked characters";
  eng_pool_free(&ctx_->globals->pool, note.text);
  const std::vector<int32_t> found = note_at(point_in(line[4]));
  EXPECT_NE(found[0], 0) << "4305 inside the note";
  EXPECT_EQ(found[1], line[2]);
  EXPECT_EQ(found[2], line[6]);
  EXPECT_EQ(note_at(point_in(line[9]))[0], 0) << "outside it";
  ReqRangeRects range = zktest::range_request(line[2], line[6]);
  ReqRangeEndPoints ends{};
  ends.type = REQ_RANGE_END_POINTS;
  ASSERT_EQ(send(4372, &range, &ends), 0);
  EXPECT_NE(ends.first, nullptr);
  EXPECT_NE(ends.second, nullptr);
  cmd_record_free_by_type(object_, ends.first);
  cmd_record_free_by_type(object_, ends.second);
  EXPECT_EQ(rects(line[2], line[6]).size(), 1u) << "one line, one rectangle";
  // A second note, removed again by its start.
  ReqNoteEntry other{};
  other.type = REQ_NOTE_ENTRY;
  other.entry_index = note.entry_index;
  other.start = line[9];
  other.end = line[10];
  ASSERT_EQ(send(4308, &other), 0);
  eng_pool_free(&ctx_->globals->pool, other.text);
  ASSERT_NE(note_at(point_in(line[9]))[0], 0);
  ASSERT_EQ(send(227, &other), 0);
  EXPECT_EQ(note_at(point_in(line[9]))[0], 0) << "227 removed it";

  // Search mode finds the key on a later page and wraps; 256 leaves.
  std::vector<uint16_t> key = zktest::u16(kKey);
  if (key.empty() || key.back() != 0) key.push_back(0);
  ReqTextSearch search{};
  search.key = key.data();
  search.mode = 1;
  int32_t hit = -1;
  ASSERT_EQ(send(176), 0);
  turn(177, &search, &hit, "the first find");
  EXPECT_EQ(hit, 1);
  EXPECT_EQ(search.wrapped, 0);
  const int32_t first_flow = search.hit[0], first_hit = search.hit[1];
  turn(177, &search, &hit, "the second find");
  EXPECT_EQ(hit, 1);
  EXPECT_TRUE(search.hit[0] > first_flow || (search.hit[0] == first_flow && search.hit[1] > first_hit))
      << "the second hit lies after the first";
  // Past the last hit the step wraps; the next one finds the first again.
  ASSERT_EQ(send(177, &search, &hit), 0);
  EXPECT_EQ(hit, 0);
  EXPECT_EQ(search.wrapped, 1) << "the step past the last hit wraps";
  turn(177, &search, &hit, "the find after the wrap");
  EXPECT_EQ(hit, 1);
  EXPECT_EQ(search.hit[0], first_flow) << "the first hit's flow again";
  EXPECT_EQ(search.hit[1], first_hit) << "the first hit again";
  search.mode = 0;
  ASSERT_EQ(send(177, &search, &hit), 0);
  EXPECT_EQ(hit, 1) << "a backward step";
  ASSERT_EQ(send(256), 0);
  EXPECT_EQ(record()->kind, 1);

  // 4353 forward from the place read before: both books answer the hit's
  // entries and the three texts (a plain book's one flow is entry 0).
  ReqPositionEntry from = here;
  from.entry_index = 0;
  ReqSearch request{};
  request.type = 37;
  request.text = key.data();
  request.switch_one = 1;
  request.start = &from;
  ReqSearchResult result{};
  result.type = 52;
  ASSERT_EQ(send(4353, &request, &result), 0);
  EXPECT_EQ(result.found, 1);
  EXPECT_EQ(request.end_flag, 0);
  {
    ASSERT_NE(result.start, nullptr);
    ASSERT_NE(result.end, nullptr);
    EXPECT_GT(result.end->third_value, result.start->third_value);
    EXPECT_EQ(text_of(result.hit), std::vector<uint16_t>(key.begin(), key.end() - 1));
    for (ReqPositionEntry* e : {result.start, result.end}) cmd_record_free_by_type(object_, e);
    for (uint16_t* t : {result.before, result.hit, result.after}) eng_pool_free(&ctx_->globals->pool, t);
  }

  // Back at the note's page, then closed; the reopen at the place 18
  // reported shows that page, the bookmark and the note.
  ReqPositionEntry at_note = note_page;
  turn(160, &at_note, nullptr, "back to the note's page");
  ReqPositionEntry reported = close();
  EXPECT_EQ(send(CMD_CONTENT_CLOSE), 0);
  EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);

  ASSERT_NO_FATAL_FAILURE(open(&reported));
  EXPECT_EQ(first_line_positions().front(), line.front()) << "the page 18 reported";
  ASSERT_EQ(user_marks(), 1);
  std::vector<uint16_t> again_title(kReqTitleChars, 0);
  ReqPositionEntry again{};
  again.title = again_title.data();
  ASSERT_EQ(send(165, &again, word(0)), 0);
  EXPECT_EQ(std::vector<uint16_t>(again_title.begin(), again_title.begin() + renamed.size()), renamed);
  const std::vector<int32_t> reread = note_at(point_in(line[4]));
  EXPECT_NE(reread[0], 0) << "the note after the reopen";
  EXPECT_EQ(reread[1], line[2]);
  EXPECT_EQ(reread[2], line[6]);
  close();
  finish();
}

// 113 and 112 go to the end and back to the start; a page step at the end
// reports the end in its result flag; 130 and 128 step back and forward
// through the places a go-to left in the history.
TEST_P(WholeRoad, EndsStartAndHistorySteps) {
  ASSERT_NO_FATAL_FAILURE(open());
  const int32_t start = shown_first_line();
  turn(113, nullptr, nullptr, "113");
  const int32_t end = shown_first_line();
  EXPECT_GT(end, start);
  ReqStep step{16, 1, 1, 0};
  ASSERT_EQ(send(96, word(5), &step), 0);
  EXPECT_EQ(step.result_flag, 1) << "a step at the end";
  EXPECT_EQ(shown_first_line(), end);
  turn(112, nullptr, nullptr, "112");
  EXPECT_EQ(shown_first_line(), start);
  ReqStep on{16, 1, 1, 0};
  turn(96, word(5), &on, "a step off the first page");
  EXPECT_EQ(on.result_flag, 0);
  ReqPositionEntry second{};
  second.entry_index = -1;
  ASSERT_EQ(send(161, &second), 0);
  const int32_t second_start = shown_first_line();
  turn(113, nullptr, nullptr, "113 again");
  ReqPositionEntry there = second;
  turn(160, &there, nullptr, "160");
  EXPECT_EQ(shown_first_line(), second_start);
  // The go-to left the end page in the history.
  turn(130, nullptr, nullptr, "130");
  EXPECT_EQ(shown_first_line(), end);
  turn(128, nullptr, nullptr, "128");
  EXPECT_EQ(shown_first_line(), second_start);
  close();
  finish();
}

INSTANTIATE_TEST_SUITE_P(Books, WholeRoad, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Markup" : "Plain"; });

}  // namespace
