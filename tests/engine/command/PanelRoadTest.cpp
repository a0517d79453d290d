// The book-information panel on an open markup book: 48 composes the
// book's bibliographic lists into the panel's lines and draws them on the
// recording host, the page keys scroll it, and 18 gives every line back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tests/engine/support/TextModelFakes.h"
#include "tests/engine/support/ValueFakes.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace {

using zktest::utf8_codes;

// The book under the panel; paragraphs more than the one make it pages long.
std::string container(int paragraphs = 1) {
  std::string body;
  for (int i = 0; i < paragraphs; ++i) body += "<p>The page under the panel.</p>";
  const std::string flow = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>" + body + "</body>\n";
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);
  c.members.push_back({"flow0001.bvf", bvfwriter::Bytes(flow.begin(), flow.end()), "", 0, {}});
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
  const std::string file = zktest::temp_dir() + "/panel-road-" + std::to_string(paragraphs) + ".zbf";
  zktest::write_file(file, std::string(bytes.begin(), bytes.end()));
  return file;
}

// A binary book of three pages in its container; its root names "bib.xml",
// written only when bib is not empty.
std::string binary_book(const std::string& bib) {
  auto files = zktools::write_paged_book();
  if (!bib.empty()) files["bib.xml"] = zktools::BookBytes(bib.begin(), bib.end());
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(bvfwriter::BinaryBook({files.begin(), files.end()}));
  const std::string file = zktest::temp_dir() + "/panel-road-binary.zbf";
  zktest::write_file(file, std::string(bytes.begin(), bytes.end()));
  return file;
}

// The second record of 48: its type, then the panel mode.
struct ModeRecord {
  uint32_t type;
  uint16_t mode;
};

class PanelRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::real_road_begin();
    zktest::real_panel = true;
    // The view's offers are scripted through the view-read wraps.
    zktest::view_reads_scripted = true;
    zktest::view_flags = 0x02;  // the book has panel information
    zktest::view_flags_result = 0;
  }
  void TearDown() override {
    if (cmd_global_state()) {
      send(CMD_CONTENT_CLOSE, nullptr);
      cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    }
    zktest::real_panel = false;
    zktest::view_reads_scripted = false;
    zktest::view_flags = 0;
    zktest::reset_value_fakes();
    zktest::reset_text_model_fakes();
    zktest::real_road_end();
  }

  // A binary book's pages are read through the real entry and unit layers.
  bool open_binary(const std::string& file) {
    zktest::value_fakes.real_units = true;
    zktest::value_fakes.real_progress = true;
    zktest::text_model_fakes.real_entry_loads = true;
    return open(file);
  }

  // The codes of every panel line, in order, spaces left out.
  std::vector<std::string> all_codes() {
    std::vector<std::string> out;
    for (uint32_t i = 0; record_->panel && i < record_->panel->count; ++i) {
      const std::vector<std::string> line = line_codes(i);
      out.insert(out.end(), line.begin(), line.end());
    }
    return out;
  }

  bool open(const std::string& file) {
    object_ = zktest::start_engine_with_object();
    if (!object_) return false;
    record_ = static_cast<ContentObjectRecord*>(object_->record);
    if (send(4339, reinterpret_cast<void*>(uintptr_t{1})) != 0) return false;
    ctx_ = object_->context;
    if (eng_pool_free_bytes(ctx_, &pool_before_) != 0) return false;
    path_ = zktest::u16(file);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    ReqViewSettings settings{};
    settings.flags = 0x2;
    settings.switch_2 = 0;
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.view_settings = &settings;
    params.host_data = &host_;
    return send(17, &params) == 0;
  }

  // The book's bibliographic lists, as its metadata file would give them.
  void give(uint32_t list, const std::string& text) {
    DocumentRecord* d = record_->viewer->document;
    if (!d->metadata) d->metadata = eng_meta_create(ctx_);
    ASSERT_NE(d->metadata, nullptr);
    ASSERT_EQ(
        eng_meta_append(ctx_, d->metadata, list, nullptr, 0, reinterpret_cast<const uint8_t*>(text.data()),
                        static_cast<uint32_t>(text.size()), 0, 1),
        0);
  }

  // 48 in a mode (1: English headings), with or without a rectangle; the
  // glyphs drawn.
  int show(uint16_t mode, ReqRect* rect, std::vector<std::string>* drawn = nullptr) {
    ModeRecord m{0, mode};
    zktest::draw_host_record();
    const int r = cmd_control(object_, 48, rect, &m, nullptr);
    if (drawn) *drawn = zktest::draw_host_glyphs(zktest::draw_host.log);
    zktest::draw_host.log.clear();
    return r;
  }

  std::vector<std::string> step(uint32_t key, int* result) {
    zktest::draw_host_record();
    ReqStep s{16, 1, 1, 0};
    *result = cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{key}), &s, nullptr);
    std::vector<std::string> drawn = zktest::draw_host_glyphs(zktest::draw_host.log);
    zktest::draw_host.log.clear();
    return drawn;
  }

  // The characters of panel line i, in order, spaces left out.
  std::vector<std::string> line_codes(uint32_t i) {
    std::vector<std::string> out;
    TextBlockHolder* p = record_->panel;
    if (!p || !p->text || i >= p->text->count) return out;
    const auto* line = static_cast<const LineRecord*>(p->text->items[i]);
    const auto add = [&out](int32_t code) {
      if (code == 0x20) return;
      char c[8];
      std::snprintf(c, sizeof c, "%04X", static_cast<unsigned>(code & 0xFFFF));
      out.emplace_back(c);
    };
    for (uint32_t k = 0; k < line->runs.items.count; ++k) {
      const auto* run = static_cast<const ContentNode*>(line->runs.items.items[k]);
      if (!run) continue;
      if (run->kind == NODE_CHAR) add(reinterpret_cast<const CharNode*>(run)->code);
      if (run->kind == NODE_TEXT_RUN) {
        const auto* t = reinterpret_cast<const TextRunNode*>(run);
        for (int32_t g = 0; g < t->glyph_count; ++g) add(static_cast<uint16_t>(t->glyphs[g].code));
      }
    }
    return out;
  }

  // Codes of a UTF-8 text, spaces left out.
  static std::vector<std::string> text_codes(const std::string& utf8) {
    std::vector<std::string> out;
    for (const std::string& c : utf8_codes(utf8))
      if (c != "0020") out.push_back(c);
    return out;
  }

  static std::vector<std::string> codes(const std::vector<std::string>& glyphs) {
    std::vector<std::string> out;
    for (const std::string& g : glyphs) out.push_back(g.substr(0, 4));
    return out;
  }

  int send(uint16_t code, void* a) { return cmd_control(object_, code, a, nullptr, nullptr); }

  std::vector<uint16_t> path_;
  EngineContentObject* object_ = nullptr;
  ContentObjectRecord* record_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  uint32_t pool_before_ = 0;
  ReqRect rect_{15, 0, 0, 400, 300};
  int host_ = 0;
};

// Ordered sub-sequence test: every code of want appears in got, in order.
bool contains_in_order(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  size_t at = 0;
  for (const std::string& g : got)
    if (at < want.size() && g == want[at]) ++at;
  return at == want.size();
}

TEST_F(PanelRoad, ATitleOnlyBookShowsItsHeadingAndTitleAndTheCloseGivesEveryLineBack) {
  ASSERT_TRUE(open(container()));
  give(kMetaTitle, "Quiet Hills");
  std::vector<std::string> drawn;
  ASSERT_EQ(show(1, nullptr, &drawn), 0);
  EXPECT_EQ(record_->kind, 4);
  ASSERT_NE(record_->panel, nullptr);
  // One heading, the title; the blank line after it is the title line's
  // paragraph mark.
  ASSERT_EQ(record_->panel->count, 2u);
  EXPECT_EQ(line_codes(0), text_codes("[Title]"));
  EXPECT_EQ(line_codes(1), text_codes("Quiet Hills"));
  const auto* title = static_cast<const LineRecord*>(record_->panel->text->items[1]);
  EXPECT_TRUE(title->runs.flags & 0x8000);
  // Both lines drawn, heading first.
  EXPECT_TRUE(contains_in_order(codes(drawn), text_codes("[Title]Quiet")));
  EXPECT_EQ(record_->panel->first_visible, 0);
  EXPECT_EQ(record_->panel->last_visible, 1);
  // The page's colours are the document's again.
  const DocumentStyle* s = record_->viewer->document->style;
  EXPECT_EQ(s->direction & 1, 1);
  zktest::road_close(object_, ctx_, pool_before_);
}

TEST_F(PanelRoad, HeadingsFollowTheLanguageAndThePublishersKind) {
  struct Case {
    const char* name;
    uint16_t mode;
    uint32_t publisher_kind;
    const char* heading;
  } cases[] = {
      {"English", 1, 0, "[Publisher]"},
      {"English, a person", 1, 1, "[Publisher]"},
      {"Japanese, a house", 0, 0, "[\xE5\x87\xBA\xE7\x89\x88\xE7\xA4\xBE]"},
      {"Japanese, a person", 0, 1, "[\xE5\x87\xBA\xE7\x89\x88\xE4\xBA\xBA]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(open(container()));
    give(kMetaPublisher, "Hill Press");
    record_->viewer->document->metadata->publisher_kind = c.publisher_kind;
    ASSERT_EQ(show(c.mode, nullptr), 0);
    EXPECT_EQ(line_codes(0), text_codes(c.heading));
    zktest::road_close(object_, ctx_, pool_before_);
  }
}

TEST_F(PanelRoad, LineBreaksInsideAnEntrySplitItsLines) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    uint32_t lines;  // with the heading
  } cases[] = {
      {"a, CR, b: two lines", {"a\rb"}, 3},
      {"CR LF cuts at the CR only", {"a\r\nb"}, 3},
      {"LF alone cuts too", {"a\nb\nc"}, 4},
      {"an entry of one LF breaks the line", {"a", "\n", "b"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(open(container()));
    for (const std::string& p : c.pieces) give(kMetaAbstract, p);
    ASSERT_EQ(show(1, nullptr), 0);
    ASSERT_NE(record_->panel, nullptr);
    EXPECT_EQ(record_->panel->count, c.lines);
    EXPECT_EQ(line_codes(1), text_codes("a"));
    zktest::road_close(object_, ctx_, pool_before_);
  }
}

TEST_F(PanelRoad, PageKeysScrollAPanelTallerThanItsArea) {
  ASSERT_TRUE(open(container()));
  for (int i = 0; i < 12; ++i) give(kMetaAuthor, "Author number " + std::to_string(i) + "\r");
  ReqRect small{15, 0, 0, 400, 120};
  record_->saved_rect[0] = 0, record_->saved_rect[1] = 0, record_->saved_rect[2] = 400,
  record_->saved_rect[3] = 300;
  ASSERT_EQ(show(1, &small), 0);
  TextBlockHolder* p = record_->panel;
  ASSERT_NE(p, nullptr);
  ASSERT_GT(p->count, 6u);
  const int32_t shown = p->last_visible - p->first_visible + 1;
  ASSERT_GT(shown, 0);
  ASSERT_LT(p->last_visible, static_cast<int32_t>(p->count) - 1);
  int r = -1;
  // A line forward draws from line 1: its first glyph is line 1's.
  std::vector<std::string> drawn = step(1, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(p->first_visible, 1);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(codes(drawn).front(), line_codes(1).front());
  // Back to the top; a step back there draws nothing.
  step(0, &r);
  EXPECT_EQ(p->first_visible, 0);
  drawn = step(0, &r);
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(drawn.empty());
  // Forward until the last line shows; then nothing more is drawn.
  for (int i = 0; i < 40 && p->last_visible < static_cast<int32_t>(p->count) - 1; ++i) step(1, &r);
  EXPECT_EQ(p->last_visible, static_cast<int32_t>(p->count) - 1);
  drawn = step(1, &r);
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(drawn.empty());
  zktest::road_close(object_, ctx_, pool_before_);
}

TEST_F(PanelRoad, NothingToShowOrAFailedBuildLeavesThePage) {
  // No panel information: 0, state 1, no panel.
  ASSERT_TRUE(open(container()));
  give(kMetaTitle, "Quiet Hills");
  zktest::view_flags = 0;
  EXPECT_EQ(show(1, nullptr), 0);
  EXPECT_EQ(record_->kind, 1);
  EXPECT_EQ(record_->panel, nullptr);
  // A rectangle the view cannot take: -1, nothing changes.
  zktest::view_flags = 0x02;
  ReqRect bad{15, 0, 0, 0, 0};
  EXPECT_EQ(show(1, &bad), -1);
  EXPECT_EQ(record_->kind, 1);
  // A failed flag read: -3, back on the page.
  zktest::view_flags_result = -255;
  EXPECT_EQ(show(1, nullptr), -3);
  EXPECT_EQ(record_->kind, 1);
  EXPECT_EQ(record_->panel, nullptr);
  zktest::view_flags_result = 0;
  // A host that cannot fill the area: the build fails, the panel and its
  // lines are given back, the page's colours stay.
  const DocumentStyle* s = record_->viewer->document->style;
  uint8_t text[3], back[3];
  std::memcpy(text, s->colour_1, 3);
  std::memcpy(back, s->colour_2, 3);
  zktest::draw_host_record();
  zktest::draw_host.fill_result = -255;
  EXPECT_EQ(cmd_control(object_, 48, nullptr, nullptr, nullptr), -3);
  zktest::draw_host_inert();
  EXPECT_EQ(record_->kind, 1);
  EXPECT_EQ(record_->panel, nullptr);
  EXPECT_EQ(std::memcmp(text, s->colour_1, 3), 0);
  EXPECT_EQ(std::memcmp(back, s->colour_2, 3), 0);
  zktest::road_close(object_, ctx_, pool_before_);
}

// A plain-text book composes no panel: 48 fails and the page stays.
TEST_F(PanelRoad, APlainBookGetsNoPanel) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "A plain line of the book, number " + std::to_string(i) + ".\r\n";
  const std::string file = zktest::temp_dir() + "/panel-plain.txt";
  zktest::write_file(file, text);
  ASSERT_TRUE(open(file));
  give(kMetaTitle, "Quiet Hills");
  EXPECT_EQ(show(1, nullptr), -3);
  EXPECT_EQ(record_->kind, 1);
  EXPECT_EQ(record_->panel, nullptr);
  zktest::road_close(object_, ctx_, pool_before_);
}

}  // namespace

namespace {

// The jump list over the book's jump targets, through the real road.
class JumpListRoad : public PanelRoad {
 protected:
  void SetUp() override {
    PanelRoad::SetUp();
    zktest::real_list = true;
    zktest::real_list_close = true;
    zktest::view_flags = 0x01;  // the view offers a jump list
  }
  void TearDown() override {
    zktest::real_list = false;
    zktest::real_list_close = false;
    PanelRoad::TearDown();
  }
  // Targets the test owns; taken off the document before it closes.
  void give_targets(int n) {
    names_.clear();
    targets_.assign(static_cast<size_t>(n), DocJumpTarget{});
    items_.clear();
    for (int i = 0; i < n; ++i) names_.push_back("Chapter " + std::to_string(i + 1));
    for (int i = 0; i < n; ++i) {
      targets_[i] = DocJumpTarget{names_[i].c_str(), 100 + i, 200 + i};
      items_.push_back(&targets_[i]);
    }
    DocumentRecord* d = record_->viewer->document;
    d->jump_targets.items = items_.data();
    d->jump_targets.count = static_cast<uint32_t>(n);
    d->jump_count = static_cast<int16_t>(n);
  }
  void take_targets() {
    DocumentRecord* d = record_->viewer->document;
    d->jump_targets.items = nullptr;
    d->jump_targets.count = 0;
    d->jump_count = 0;
  }
  int open_list(ReqRect* rect, std::vector<std::string>* drawn) {
    zktest::draw_host_record();
    const int r = cmd_control(object_, 32, rect, nullptr, nullptr);
    if (drawn) *drawn = zktest::draw_host_glyphs(zktest::draw_host.log);
    highlight_fills_ = 0;
    for (const std::string& e : zktest::draw_host.log)
      if (e.rfind("fill ", 0) == 0 && e.find("#97ea") != std::string::npos) ++highlight_fills_;
    zktest::draw_host.log.clear();
    return r;
  }
  std::vector<std::string> names_;
  std::vector<DocJumpTarget> targets_;
  std::vector<void*> items_;
  int highlight_fills_ = 0;
};

TEST_F(JumpListRoad, TheListShowsTheTargetsThatFitAndStepsKeepTheCurrentOneShown) {
  ASSERT_TRUE(open(container()));
  give_targets(30);
  std::vector<std::string> drawn;
  ASSERT_EQ(open_list(nullptr, &drawn), 0);
  EXPECT_EQ(record_->kind, 3);
  ListViewRecord* l = record_->jump_list;
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->entry_count, 30);
  EXPECT_EQ(l->first_shown, 0);
  ASSERT_GT(l->last_shown, 0);
  ASSERT_LT(l->last_shown, 29);  // 30 lines do not fit 300 dots
  EXPECT_EQ(l->current, 0);      // none chosen: the first shown
  EXPECT_EQ(highlight_fills_, 1);
  // The first entries' names, in order.
  EXPECT_TRUE(contains_in_order(codes(drawn), text_codes("Chapter1Chapter2Chapter3")));
  const int32_t shown = l->last_shown - l->first_shown + 1;
  // Forward to the last shown entry and one more: the list moves by one.
  int r = -1;
  for (int32_t i = 0; i < shown; ++i) step(1, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(l->current, shown);
  EXPECT_EQ(l->first_shown, 1);
  // A point on the first shown entry makes it current (277's kind-3 form).
  ReqPoint point{};
  point.x = 5;
  point.y = 2;
  EXPECT_EQ(cmd_jump_list_probe_277(object_, &point), 0);
  EXPECT_EQ(l->current, 1);
  EXPECT_EQ(point.result, 1);
  // Outside the list's area nothing is hit.
  point.x = 450;
  point.result = 0;
  EXPECT_EQ(cmd_jump_list_probe_277(object_, &point), 0);
  EXPECT_EQ(point.result, -1);
  EXPECT_EQ(l->current, 1);
  // 114 to 100 shows the last entry.
  EXPECT_EQ(cmd_control(object_, 114, reinterpret_cast<void*>(uintptr_t{100}), nullptr, nullptr), 0);
  EXPECT_EQ(l->first_shown, 29);
  EXPECT_EQ(l->last_shown, 29);
  EXPECT_EQ(l->current, 29);
  // 33 closes it: back on the page, every entry line given back at 18.
  EXPECT_EQ(cmd_control(object_, 33, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(record_->kind, 1);
  EXPECT_EQ(record_->jump_list, nullptr);
  take_targets();
  zktest::road_close(object_, ctx_, pool_before_);
}

TEST_F(JumpListRoad, NoJumpListOrNoTargetsOrALowAreaShowNothing) {
  ASSERT_TRUE(open(container()));
  give_targets(3);
  // The view offers none: 0, back on the page.
  zktest::view_flags = 0;
  EXPECT_EQ(open_list(nullptr, nullptr), 0);
  EXPECT_EQ(record_->kind, 1);
  EXPECT_EQ(record_->jump_list, nullptr);
  // A rectangle the view cannot take: -1.
  zktest::view_flags = 0x01;
  ReqRect bad{15, 0, 0, -4, 10};
  EXPECT_EQ(open_list(&bad, nullptr), -1);
  // An area lower than one line: a list with nothing shown, and 0.
  ReqRect low{15, 0, 0, 400, 4};
  EXPECT_EQ(open_list(&low, nullptr), 0);
  ASSERT_NE(record_->jump_list, nullptr);
  EXPECT_EQ(record_->jump_list->entry_count, 3);
  EXPECT_EQ(record_->jump_list->first_shown, -1);
  EXPECT_EQ(record_->jump_list->last_shown, -1);
  EXPECT_EQ(cmd_control(object_, 33, nullptr, nullptr, nullptr), 0);
  // A book without targets: an empty list.
  take_targets();
  EXPECT_EQ(open_list(nullptr, nullptr), 0);
  ASSERT_NE(record_->jump_list, nullptr);
  EXPECT_EQ(record_->jump_list->entry_count, 0);
  EXPECT_EQ(cmd_control(object_, 33, nullptr, nullptr, nullptr), 0);
  zktest::road_close(object_, ctx_, pool_before_);
}

}  // namespace

namespace {

// 4224 of the text list: the list's area goes to the document and the view
// is laid out again with its frame and style.
TEST_F(JumpListRoad, AListAreaGoesToTheDocumentAndTheViewIsLaidOutAgain) {
  ASSERT_TRUE(open(container()));
  record_->kind = 2;
  ReqRect area{15, 10, 20, 200, 100};
  ReqRect* holder[1] = {&area};
  EXPECT_EQ(cmd_control(object_, 4224, holder, nullptr, nullptr), 0);
  const auto* table = static_cast<const int16_t*>(record_->viewer->document->table_ptr);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0], 10);
  EXPECT_EQ(table[1], 20);
  EXPECT_EQ(table[2], 200);
  EXPECT_EQ(table[3], 100);
  // No argument -1; an invalid or missing rectangle -3, the block kept.
  EXPECT_EQ(cmd_control(object_, 4224, nullptr, nullptr, nullptr), -1);
  ReqRect bad{15, 0, 0, 0, 5};
  holder[0] = &bad;
  EXPECT_EQ(cmd_control(object_, 4224, holder, nullptr, nullptr), -3);
  holder[0] = nullptr;
  EXPECT_EQ(cmd_control(object_, 4224, holder, nullptr, nullptr), -3);
  EXPECT_EQ(record_->viewer->document->table_ptr, table);
  record_->kind = 1;
  zktest::road_close(object_, ctx_, pool_before_);
}

}  // namespace

namespace {

// 512 while the panel shows: built again in the new rectangle, in the mode
// it was first shown with.
TEST_F(PanelRoad, ANewViewRectangleBuildsThePanelAgainInItsFirstMode) {
  ASSERT_TRUE(open(container()));
  give(kMetaTitle, "Quiet Hills");
  ASSERT_EQ(show(1, nullptr), 0);
  TextBlockHolder* before = record_->panel;
  ASSERT_NE(before, nullptr);
  ReqRect smaller{15, 0, 0, 300, 200};
  zktest::draw_host_record();
  ASSERT_EQ(cmd_control(object_, 512, &smaller, nullptr, nullptr), 0);
  const std::vector<std::string> drawn = zktest::draw_host_glyphs(zktest::draw_host.log);
  zktest::draw_host.log.clear();
  EXPECT_EQ(record_->kind, 4);
  ASSERT_NE(record_->panel, nullptr);
  EXPECT_EQ(record_->panel->area.values[10], 300);
  EXPECT_EQ(record_->panel->area.values[11], 200);
  EXPECT_EQ(line_codes(0), text_codes("[Title]"));  // still English
  EXPECT_TRUE(contains_in_order(codes(drawn), text_codes("[Title]Quiet")));
  zktest::road_close(object_, ctx_, pool_before_);
}

// 512 while the jump list shows: made again for the new frame at the place
// and with the current entry it had.
TEST_F(JumpListRoad, ANewViewRectangleOpensTheListAgainWhereItWas) {
  ASSERT_TRUE(open(container()));
  give_targets(40);
  ASSERT_EQ(open_list(nullptr, nullptr), 0);
  ASSERT_EQ(cmd_control(object_, 114, reinterpret_cast<void*>(uintptr_t{50}), nullptr, nullptr), 0);
  const int32_t first = record_->jump_list->first_shown;
  const int32_t current = record_->jump_list->current;
  ReqRect lower{15, 0, 0, 400, 150};
  ASSERT_EQ(cmd_control(object_, 512, &lower, nullptr, nullptr), 0);
  EXPECT_EQ(record_->kind, 3);
  ListViewRecord* l = record_->jump_list;
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->area.values[11], 150);
  EXPECT_EQ(l->first_shown, first);
  EXPECT_EQ(l->current, current);
  // Half the room: about half the entries shown.
  EXPECT_LT(l->last_shown - l->first_shown + 1, 20);
  EXPECT_EQ(cmd_control(object_, 33, nullptr, nullptr, nullptr), 0);
  take_targets();
  zktest::road_close(object_, ctx_, pool_before_);
}

// Closing the jump list or the panel, by its key (33, 256) or by a pick
// (97), hands the page back with drawing on: the page turned to next is
// painted.
TEST_F(JumpListRoad, ThePageAfterTheListOrThePanelClosesIsPainted) {
  ASSERT_TRUE(open(container(60)));
  give_targets(3);
  give(kMetaTitle, "Quiet Hills");
  const auto open_panel = [&] {
    zktest::view_flags = 0x02;
    const int r = show(1, nullptr);
    zktest::view_flags = 0x01;
    return r;
  };
  struct Case {
    const char* what;
    bool panel;
    uint16_t close;
  } const cases[] = {
      {"33 on the list", false, 33},  {"256 on the list", false, 256}, {"97 on the list", false, 97},
      {"256 on the panel", true, 256}, {"97 on the panel", true, 97},
  };
  ReqStep step{3, 16, 1, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.panel ? open_panel() : open_list(nullptr, nullptr), 0);
    ASSERT_EQ(record_->kind, c.panel ? 4 : 3);
    ReqActionResult result{};
    ASSERT_EQ(cmd_control(object_, c.close, c.close == 97 ? &result : nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(record_->kind, 1);
    EXPECT_EQ(record_->viewer->document->display_flags & 1, 1);
    zktest::draw_host_record();
    ASSERT_EQ(cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{5}), &step, nullptr), 0);
    EXPECT_TRUE(contains_in_order(codes(zktest::draw_host_glyphs(zktest::draw_host.log)), text_codes("Thepage")))
        << "the turn painted nothing";
    zktest::draw_host_inert();
  }
  take_targets();
  zktest::road_close(object_, ctx_, pool_before_);
}

}  // namespace

namespace {

// The text list (64) over the book's entries, through the real road.
class TextListRoad : public JumpListRoad {
 protected:
  void SetUp() override {
    JumpListRoad::SetUp();
    zktest::real_text_list = true;
  }
  void TearDown() override {
    zktest::page_fixture_active = false;
    zktest::real_text_list = false;
    JumpListRoad::TearDown();
  }
  // 64 for a text; the page's action classes scripted to mask.
  int open_text_list(const std::u16string& text, const ReqRect* rect, int32_t* found, uint32_t mask = 0x80) {
    text_ = text;
    ReqTextList request{reinterpret_cast<const uint16_t*>(text_.c_str()), rect};
    zktest::reset_navigation_fakes();
    zktest::navigation.link_mask = mask;
    zktest::page_fixture_active = true;
    const int r = cmd_control(object_, 64, &request, found, nullptr);
    zktest::page_fixture_active = false;
    return r;
  }
  ReqHitInfo point_info(int16_t x, int16_t y, int* result) {
    ReqPoint point{};
    point.x = x;
    point.y = y;
    ReqHitInfo info{};
    info.class_flags = 7;  // overwritten on every path
    *result = cmd_control(object_, 278, &point, &info, nullptr);
    return info;
  }
  std::u16string text_;
};

TEST_F(TextListRoad, TheListReadsItsRangeEntryAndHitsAndScrollsByPercent) {
  ASSERT_TRUE(open(container()));
  give_targets(30);
  int32_t found = -1;
  ASSERT_EQ(open_text_list(u"Chapter", nullptr, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(record_->kind, 2);
  ListViewRecord* l = record_->text_list;
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->first_shown, 0);
  ASSERT_GT(l->last_shown, 0);
  ASSERT_LT(l->last_shown, 29);
  const int32_t shown = l->last_shown + 1;

  ReqViewInfo info{};
  EXPECT_EQ(cmd_control(object_, 116, &info, nullptr, nullptr), 0);
  EXPECT_EQ(info.values[0], 0);
  EXPECT_EQ(info.values[1], shown);
  EXPECT_EQ(info.values[2], 30);
  EXPECT_EQ(info.values[3], 0);

  // The current entry: its two values and its name.
  std::vector<uint16_t> text(257, 0xAAAA);
  ReqPositionEntry entry{};
  entry.text = text.data();
  EXPECT_EQ(cmd_control(object_, 161, &entry, nullptr, nullptr), 0);
  EXPECT_EQ(entry.position, 100);
  EXPECT_EQ(entry.second_value, 200);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.data())), u"Chapter 1");

  // A point on the current entry matches; off the list all four are 0.
  int r = -1;
  ReqHitInfo hit = point_info(5, 2, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(hit.hit_flag, 1);
  EXPECT_EQ(hit.class_flags, 512);
  EXPECT_EQ(hit.detail, 0);
  EXPECT_EQ(hit.last_flag, 1);
  hit = point_info(450, 2, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(hit.hit_flag, 0);
  EXPECT_EQ(hit.class_flags, 0);
  EXPECT_EQ(hit.last_flag, 0);

  // 114: half way starts at 15 while the rest fits, 100 ends on the last
  // page, above 100 is refused.
  const auto percent = [&](uintptr_t p) {
    return cmd_control(object_, 114, reinterpret_cast<void*>(p), nullptr, nullptr);
  };
  EXPECT_EQ(percent(50), 0);
  EXPECT_EQ(l->first_shown, 15 + shown < 30 ? 15 : 30 - shown);
  EXPECT_EQ(l->current, l->first_shown);  // the current entry stays shown
  EXPECT_EQ(percent(100), 0);
  EXPECT_EQ(l->first_shown, 30 - shown);
  EXPECT_EQ(l->last_shown, 29);
  EXPECT_EQ(percent(101), -1);
  EXPECT_EQ(l->first_shown, 30 - shown);
  // Another entry under the point: hit, not the current one.
  hit = point_info(5, static_cast<int16_t>(l->area.values[11] - 40), &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(hit.hit_flag, 1);
  EXPECT_GT(hit.detail, l->current);
  EXPECT_EQ(hit.last_flag, 0);
  EXPECT_EQ(cmd_control(object_, 161, &entry, nullptr, nullptr), 0);
  EXPECT_EQ(entry.position, 100 + l->current);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.data())),
            u"Chapter " + std::u16string(1, static_cast<char16_t>(u'0' + (l->current + 1) / 10)) +
                std::u16string(1, static_cast<char16_t>(u'0' + (l->current + 1) % 10)));

  // A second 64 replaces the list.
  ASSERT_EQ(open_text_list(u"", nullptr, &found), 0);
  EXPECT_EQ(found, 1);
  ASSERT_NE(record_->text_list, nullptr);
  EXPECT_EQ(record_->text_list->first_shown, 0);
  // 97 picks the entry and leaves the list.
  ReqActionResult action{};
  EXPECT_EQ(cmd_control(object_, 97, &action, nullptr, nullptr), 0);
  EXPECT_EQ(record_->kind, 1);
  EXPECT_EQ(record_->text_list, nullptr);
  take_targets();
  zktest::road_close(object_, ctx_, pool_before_);
}

TEST_F(TextListRoad, BadRequestsAndAPageWithoutTheClassAndAnEmptyBookShowNoList) {
  ASSERT_TRUE(open(container()));
  give_targets(3);
  int32_t found = -1;
  EXPECT_EQ(cmd_control(object_, 64, nullptr, &found, nullptr), -1);
  ReqTextList no_text{nullptr, nullptr};
  EXPECT_EQ(cmd_control(object_, 64, &no_text, &found, nullptr), -1);
  EXPECT_EQ(open_text_list(std::u16string(256, u'a'), nullptr, &found), -1);
  // A page without the list class: -2; the real page has none.
  EXPECT_EQ(open_text_list(u"a", nullptr, &found, 0x40), -2);
  {
    std::u16string t = u"a";
    ReqTextList request{reinterpret_cast<const uint16_t*>(t.c_str()), nullptr};
    EXPECT_EQ(cmd_control(object_, 64, &request, &found, nullptr), -2);
  }
  // A rectangle that does not pass the check: -3.
  ReqRect bad{15, 0, 0, -4, 10};
  EXPECT_EQ(open_text_list(u"a", &bad, &found), -3);
  EXPECT_EQ(record_->kind, 1);
  EXPECT_EQ(record_->text_list, nullptr);
  // 255 characters are taken; a list area goes to the document.
  ReqRect area{15, 0, 0, 400, 300};
  EXPECT_EQ(open_text_list(std::u16string(255, u'a'), &area, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(record_->kind, 2);
  // An entry whose name is shorter than 3 characters: -99.
  names_[0] = "Ab";
  targets_[0].name = names_[0].c_str();
  ReqPositionEntry entry{};
  EXPECT_EQ(cmd_control(object_, 161, &entry, nullptr, nullptr), -99);
  // No entry current: -99.
  record_->text_list->current = 0xFFFF;
  EXPECT_EQ(cmd_control(object_, 161, &entry, nullptr, nullptr), -99);
  record_->text_list->current = 1;
  EXPECT_EQ(cmd_control(object_, 161, &entry, nullptr, nullptr), 0);
  EXPECT_EQ(entry.position, 101);
  // A book without entries: found 0, back on the page, the list gone.
  take_targets();
  EXPECT_EQ(open_text_list(u"a", nullptr, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(record_->kind, 1);
  EXPECT_EQ(record_->text_list, nullptr);
  // The page it gives back is painted again.
  uint8_t mask = 0;
  ASSERT_EQ(cmd_doc_get_draw_mask(ctx_, record_->viewer, &mask), 0);
  EXPECT_EQ(mask & 1, 1);
  zktest::road_close(object_, ctx_, pool_before_);
}

TEST_F(TextListRoad, KeysRunThePageOperationsTheViewFlagsAllow) {
  ASSERT_TRUE(open(container()));
  give_targets(3);
  int32_t found = -1;
  ASSERT_EQ(open_text_list(u"abc", nullptr, &found), 0);
  ASSERT_EQ(record_->kind, 2);
  struct Case {
    uint32_t flags;
    uint32_t code;
    const char* op;  // null: nothing runs
    uintptr_t modifier;
  } cases[] = {
      {0x0C, 1, "cmd_item_op_c_gated", 0}, {0x0C, 7, "cmd_item_op_c_gated", 0},
      {0x0C, 0, "cmd_item_op_d_gated", 0}, {0x0C, 0x8006, "cmd_item_op_d_gated", 1},
      {0x0C, 2, "cmd_item_op_b", 0},       {0x0C, 0x8004, "cmd_item_op_b", 1},
      {0x0C, 3, "cmd_item_op_a", 0},       {0x0C, 5, "cmd_item_op_a", 0},
      {0x00, 2, nullptr, 0},               {0x00, 3, nullptr, 0},
      {0x0C, 8, nullptr, 0},               {0x0C, 11, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    zktest::view_flags = c.flags;
    zktest::impl_calls.clear();
    zktest::impl_result = 0;
    zktest::page_fixture_active = true;
    ReqStep s{3, 16, 1, 0};
    const int r = cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{c.code}), &s, nullptr);
    zktest::page_fixture_active = false;
    EXPECT_EQ(r, 0);
    // The page operations run, the flag read left out.
    std::vector<zktest::ImplCall> ops;
    for (const zktest::ImplCall& call : zktest::impl_calls)
      if (call.name != "cmd_view_flags_read") ops.push_back(call);
    if (!c.op) {
      EXPECT_TRUE(ops.empty());
      continue;
    }
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].name, c.op);
    ASSERT_EQ(ops[0].values.size(), 1u);
    EXPECT_EQ(ops[0].values[0], c.modifier);
  }
  // A failing operation or flag read: -3.
  zktest::view_flags = 0x0C;
  zktest::impl_result = -255;
  zktest::page_fixture_active = true;
  EXPECT_EQ(cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{1}), nullptr, nullptr), -3);
  zktest::impl_result = 0;
  zktest::view_flags_result = -3;
  EXPECT_EQ(cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{1}), nullptr, nullptr), -3);
  zktest::page_fixture_active = false;
  zktest::view_flags_result = 0;
  take_targets();
  zktest::road_close(object_, ctx_, pool_before_);
}

// A binary book's panel is filled from the bibliographic file its root
// names, read when the panel is first built: only the first title, the
// authors' name parts joined, the publisher name over the office's
// organization.
TEST_F(PanelRoad, ABinaryBookShowsTheBibliographicFileItsRootNames) {
  const std::string bib =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<book>"
      "<series_title>Sea Tales</series_title><title>Harbour Lights</title><title>Not This</title>"
      "<author_info><personal_name><last_name>Ono</last_name><first_name>Aki</first_name></personal_name>"
      "<personal_name><last_name>Sato</last_name><first_name>Ken</first_name></personal_name></author_info>"
      "<publisher_office><organization_name>Back Office</organization_name>"
      "<publisher_name>Quay Press</publisher_name></publisher_office>"
      "<seller_info>Not shown</seller_info><book_abstract>Boats.</book_abstract></book>\n";
  ASSERT_TRUE(open_binary(binary_book(bib)));
  DocumentRecord* d = record_->viewer->document;
  ASSERT_EQ(d->content_format, 1u);
  EXPECT_EQ(d->metadata, nullptr) << "read before the panel asked for it";
  std::vector<std::string> drawn;
  ASSERT_EQ(show(1, nullptr, &drawn), 0);
  ASSERT_NE(d->metadata, nullptr);
  EXPECT_EQ(d->metadata->publisher_kind, 1u);
  EXPECT_EQ(all_codes(), text_codes("[Series]Sea Tales[Title]Harbour Lights[Author]Ono Aki Sato Ken"
                                    "[Publisher]Quay Press[Summary]Boats."));
  EXPECT_TRUE(contains_in_order(codes(drawn), text_codes("[Series]SeaTales[Title]Harbour")));
  // Built again for a new rectangle, from the record read the first time.
  const MetadataRecord* read = d->metadata;
  ReqRect smaller{15, 0, 0, 300, 200};
  ASSERT_EQ(cmd_control(object_, 512, &smaller, nullptr, nullptr), 0);
  EXPECT_EQ(d->metadata, read);
  EXPECT_EQ(line_codes(0), text_codes("[Series]"));
  zktest::road_close(object_, ctx_, pool_before_);
}

// A root that names a file the book lacks, or one with declarations (which
// the reader refuses):
// no panel, no record left half filled, the page shown again.
TEST_F(PanelRoad, ABinaryBookWhoseBibliographicFileFailsShowsNoPanel) {
  for (const char* bib : {"", "<!DOCTYPE book [<!ENTITY e \"x\">]><book><title>&e;</title></book>"}) {
    SCOPED_TRACE(bib);
    ASSERT_TRUE(open_binary(binary_book(bib)));
    EXPECT_NE(show(1, nullptr), 0);
    EXPECT_EQ(record_->kind, 1);
    EXPECT_EQ(record_->viewer->document->metadata, nullptr);
    zktest::road_close(object_, ctx_, pool_before_);
  }
}

}  // namespace
