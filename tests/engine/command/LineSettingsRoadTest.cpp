// Line settings a book fixes, on markup books opened through the control
// entry: a book justified by default stretches every line of a paragraph
// but its last to the measure end; without the setting the lines stay
// ragged. External characters in the jump list's titles show their glyph
// from the book's glyph set rather than the geta mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tests/engine/support/ValueFakes.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "tools/glyphsetwriter/GlyphSetWriter.h"

namespace {

using zktest::utf8_codes;

const char kWords[] =
    "Lines of a paragraph that runs on for a while, so that it breaks into several lines "
    "whose ends fall short of the measure by different amounts, and a short last line.";

struct Member {
  std::string name;
  std::string bytes;
};

// A markup book in a container; profile_extra goes into its profile.
std::string container(const std::string& name, const std::string& body, const std::string& profile_extra,
                      const std::vector<Member>& members = {}) {
  const std::string flow = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>" + body + "</body>\n";
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);
  const std::string profile = bvfwriter::SampleProfile() + profile_extra;
  c.members[0].data = bvfwriter::Bytes(profile.begin(), profile.end());
  c.members.push_back({"flow0001.bvf", bvfwriter::Bytes(flow.begin(), flow.end()), "", 0, {}});
  for (const Member& m : members) c.members.push_back({m.name, bvfwriter::Bytes(m.bytes.begin(), m.bytes.end()), "", 0, {}});
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
  const std::string file = zktest::temp_dir() + "/" + name + ".zbf";
  zktest::write_file(file, std::string(bytes.begin(), bytes.end()));
  return file;
}

class LineSettingsRoad : public ::testing::Test {
 protected:
  void SetUp() override { zktest::real_road_begin(); }
  void TearDown() override {
    if (cmd_global_state()) {
      send(CMD_CONTENT_CLOSE, nullptr);
      cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    }
    zktest::reset_value_fakes();
    zktest::real_road_end();
  }

  bool open(const std::string& file, int32_t horizontal = 1) {
    object_ = zktest::start_engine_with_object();
    if (!object_) return false;
    record_ = static_cast<ContentObjectRecord*>(object_->record);
    if (send(4339, reinterpret_cast<void*>(uintptr_t{1})) != 0) return false;
    ctx_ = object_->context;
    // The glyph-set table lives as long as the engine: made before the count.
    doc_glyph_sets_reset(ctx_);
    if (eng_pool_free_bytes(ctx_, &pool_before_) != 0) return false;
    path_ = zktest::u16(file);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    ReqViewSettings settings{};
    settings.flags = 0x2;
    settings.switch_2 = horizontal ? 0 : 1;  // the binding side: 0 left (horizontal), 1 right
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.view_settings = &settings;
    params.host_data = &host_;
    zktest::draw_host_record();
    const bool opened = send(17, &params) == 0;
    drawn_ = zktest::draw_host.log;
    zktest::draw_host.log.clear();
    return opened;
  }

  // The composed lines of the shown flow.
  const ZkPtrArray* lines() const {
    SectionItem* item = eng_current_item(ctx_);
    auto* flow = item ? reinterpret_cast<ZkFlowRecord*>(item->flow) : nullptr;
    return flow && flow->comp_state ? flow->comp_state->lines : nullptr;
  }

  // Where each line's last unit ends against its measure end: 0 when the
  // line reaches it exactly, the free room otherwise; paragraph-last lines
  // are left out.
  std::vector<int64_t> free_room() const {
    std::vector<int64_t> out;
    const ZkPtrArray* all = lines();
    for (uint32_t i = 0; all && i < all->count; ++i) {
      const auto* line = static_cast<const LineRecord*>(all->items[i]);
      const RunList& runs = line->runs;
      if (runs.items.count == 0 || (runs.flags & 0x8000)) continue;
      // A space the break left at the end is moved to the end too.
      const auto* last = static_cast<const ContentNode*>(runs.items.items[runs.items.count - 1]);
      const int64_t end = int64_t{last->inline_offset} + last->extra + last->inline_extent;
      out.push_back(int64_t{runs.measure_end} + 1 - end);
    }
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
  std::vector<std::string> drawn_;
};

// Paragraphs without an alignment of their own follow the book: justified
// by default, every line but the paragraph's last reaches the measure end;
// the same book without the setting, or saying no, stays ragged.
TEST_F(LineSettingsRoad, ABookJustifiedByDefaultStretchesItsLinesToTheMeasureEnd) {
  const std::string body = std::string("<p>") + kWords + "</p><p>" + kWords + "</p>";
  struct Case {
    const char* name;
    const char* profile;
    bool justified;
  };
  for (const Case& c : {Case{"justified-by-default", "justify_default=yes\r\n", true},
                        Case{"ragged", "", false}, Case{"said-no", "justify_default=no\r\n", false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(open(container(c.name, body, c.profile)));
    const std::vector<int64_t> room = free_room();
    ASSERT_GE(room.size(), 3u) << "the paragraphs did not break into lines";
    int64_t ragged = 0;
    for (int64_t r : room) {
      EXPECT_GE(r, 0) << "a line passes its measure";
      ragged += r != 0;
    }
    if (c.justified)
      EXPECT_EQ(ragged, 0) << "a line of the justified book falls short of the measure";
    else
      EXPECT_GT(ragged, 0) << "every line of the ragged book reaches the measure";
    zktest::road_close(object_, ctx_, pool_before_);
    object_ = nullptr;
  }
}

// A jump list whose titles hold external characters: the one the book's
// glyph set holds is drawn as its glyph, the one it lacks as the geta mark,
// and a title too long for its line still ends with one ellipsis.
// A picture whose style centres it along a vertical line (auto top and
// bottom margins) stands in the middle of its line; the same picture
// without the style stands at the line's start in either direction.
TEST_F(LineSettingsRoad, APictureCentredByItsStyleStandsInTheMiddleOfItsLine) {
  const zktools::BookBytes png = zktools::write_png(40, 30, std::vector<uint8_t>(40 * 30 * 3, 0x80));
  const std::vector<Member> members = {{"a.png", std::string(png.begin(), png.end())}};
  const std::string centred =
      "<p><o s=\"a.png\" style=\"margin-top:auto;margin-bottom:auto;margin-left:auto;"
      "margin-right:auto\"/></p>";
  const std::string plain = "<p><o s=\"a.png\"/></p>";
  for (int32_t horizontal : {1, 0}) {
    for (const bool centre : {false, true}) {
      if (centre && horizontal) continue;
      SCOPED_TRACE(std::string(horizontal ? "horizontal " : "vertical ") + (centre ? "centred" : "plain"));
      rect_.width = 400;
      ASSERT_TRUE(open(container(centre ? "centred-picture" : "plain-picture", centre ? centred : plain, "", members),
                       horizontal));
      const ZkPtrArray* all = lines();
      ASSERT_NE(all, nullptr);
      const ContentNode* picture = nullptr;
      const RunList* line = nullptr;
      for (uint32_t i = 0; all && i < all->count && !picture; ++i) {
        const RunList& runs = static_cast<const LineRecord*>(all->items[i])->runs;
        if (runs.items.count == 1 && static_cast<const ContentNode*>(runs.items.items[0])->kind == NODE_OBJECT) {
          picture = static_cast<const ContentNode*>(runs.items.items[0]);
          line = &runs;
        }
      }
      ASSERT_NE(picture, nullptr) << "no line holds the picture alone";
      const int64_t before = int64_t{picture->inline_offset} + picture->extra - line->measure_start;
      const int64_t after = int64_t{line->measure_end} + 1 - (int64_t{picture->inline_offset} + picture->extra +
                                                               picture->inline_extent);
      if (centre) {
        EXPECT_LE(std::abs(before - after), 1) << before << " before, " << after << " after";
        EXPECT_GT(before, 0);
      } else {
        EXPECT_EQ(before, 0);
        EXPECT_GT(after, 0);
      }
      zktest::road_close(object_, ctx_, pool_before_);
      object_ = nullptr;
    }
  }
}

class ListTitlesRoad : public LineSettingsRoad {
 protected:
  void SetUp() override {
    LineSettingsRoad::SetUp();
    zktest::real_list = zktest::real_list_close = true;
    zktest::view_reads_scripted = true;
    zktest::view_flags = 0x01;  // the view offers a jump list
    zktest::view_flags_result = 0;
  }
  void TearDown() override {
    // The targets are the test's: off the document before it closes.
    if (object_ && record_ && record_->viewer && record_->viewer->document) {
      DocumentRecord* d = record_->viewer->document;
      d->jump_targets.items = nullptr;
      d->jump_targets.count = 0;
      d->jump_count = 0;
    }
    zktest::real_list = zktest::real_list_close = false;
    zktest::view_reads_scripted = false;
    zktest::view_flags = 0;
    LineSettingsRoad::TearDown();
  }
  std::vector<std::string> names_;
  std::vector<DocJumpTarget> targets_;
  std::vector<void*> items_;
};

TEST_F(ListTitlesRoad, ExternalCharactersInListTitlesShowTheirGlyph) {
  const std::vector<uint8_t> set =
      zkglyphw::write_glyph_set1(16, {{0xE001, 0xE001, false, {zkglyphw::GlyphRows(16, std::string(16, '#'))}}});
  ASSERT_TRUE(open(container("echar-titles", "<p>The page under the list.</p>", "",
                             {{"g.zkgs", std::string(set.begin(), set.end())}})));
  DocumentRecord* d = record_->viewer->document;
  std::strcpy(d->echar_source, "g.zkgs");
  // Both codes are outside what the host shows (its availability map says so).
  for (uint16_t code : {uint16_t{0xE001}, uint16_t{0xE002}})
    if (uint8_t* page = record_->viewer->char_pages[code >> 8]) page[code & 0xFF] = 1;
  ASSERT_FALSE(eng_char_pages_available(record_->viewer->char_pages, 0xE001));
  names_ = {"Held \xEE\x80\x81 glyph", "Lacked \xEE\x80\x82 glyph", "Long \xEE\x80\x81" + std::string(200, 'x')};
  for (int i = 0; i < 3; ++i) targets_.push_back(DocJumpTarget{names_[size_t(i)].c_str(), 100 + i, 200 + i});
  for (DocJumpTarget& t : targets_) items_.push_back(&t);
  d->jump_targets.items = items_.data();
  d->jump_targets.count = 3;
  d->jump_count = 3;
  zktest::draw_host_record();
  ASSERT_EQ(cmd_control(object_, 32, nullptr, nullptr, nullptr), 0);
  const std::vector<std::string> log = zktest::draw_host.log;
  zktest::draw_host.log.clear();
  ListViewRecord* list = record_->jump_list;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->last_shown, 2);
  // The entry lines' runs: the held character is the glyph's object run,
  // in the line where the character stands; the lacked one the geta mark.
  auto runs_of = [&](int i) {
    auto* e = reinterpret_cast<EngineValueNodeRecord*>(static_cast<uint8_t*>(list->entries) +
                                                       static_cast<uint64_t>(i) * kTypeDesc134->element_size);
    return &static_cast<LineRecord*>(e->node)->runs;
  };
  auto kinds = [](const RunList* runs) {
    std::string out;
    for (uint32_t k = 0; k < runs->items.count; ++k) {
      const auto* r = static_cast<const ContentNode*>(runs->items.items[k]);
      if (r->kind == NODE_IMAGE) out += 'G';
      else if (r->kind == NODE_CHAR && reinterpret_cast<const CharNode*>(r)->code == 0x3013) out += '=';
      else if (r->kind == NODE_CHAR && reinterpret_cast<const CharNode*>(r)->code == 0x2026) out += '~';
      else out += '.';
    }
    return out;
  };
  EXPECT_EQ(kinds(runs_of(0)), ".....G......");
  EXPECT_EQ(kinds(runs_of(1)), ".......=......");
  const std::string long_title = kinds(runs_of(2));
  EXPECT_EQ(long_title.substr(0, 6), ".....G");
  EXPECT_EQ(long_title.back(), '~');
  EXPECT_EQ(std::count(long_title.begin(), long_title.end(), '~'), 1);
  // The glyph is drawn from the set, scaled to the list's font, and the
  // geta mark once, for the lacked character only.
  const auto* glyph = static_cast<const ContentNode*>(runs_of(0)->items.items[5]);
  const std::string size = "bitmap " + std::to_string(glyph->inline_extent) + "x" + std::to_string(glyph->cross_extent);
  int bitmaps = 0, geta = 0;
  for (const std::string& e : log) {
    bitmaps += e.rfind(size, 0) == 0;
    geta += e.rfind("char U+3013", 0) == 0;
  }
  EXPECT_EQ(bitmaps, 2) << "the held character was not drawn from its glyph set";
  EXPECT_EQ(geta, 1);
  EXPECT_EQ(cmd_control(object_, 33, nullptr, nullptr, nullptr), 0);
  d->jump_targets.items = nullptr;
  d->jump_targets.count = 0;
  d->jump_count = 0;
  zktest::road_close(object_, ctx_, pool_before_);
  object_ = nullptr;
}

}  // namespace
