// A real plain book through the control entry: 17 composes its first page
// and draws it on the recording host; 18, 1 and 4097 give everything back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CommandFakes.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

std::string to_sjis(const std::string& utf8) {
  std::string out(utf8.size() * 2 + 8, '\0');
  const uint32_t n = eng_utf8_to_sjis(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<uint32_t>(utf8.size()),
                                      reinterpret_cast<uint8_t*>(out.data()), static_cast<uint32_t>(out.size()));
  out.resize(n);
  return out;
}

// A UTF-8 text's characters as "%04X" codes.
std::vector<std::string> codes_of(const std::string& utf8) {
  std::vector<std::string> out;
  for (size_t at = 0; at < utf8.size();) {
    uint16_t code = 0;
    uint8_t cell[4]{};
    utf8.copy(reinterpret_cast<char*>(cell), 4, at);
    at += eng_utf8_get_char(cell, &code);
    char c[8];
    std::snprintf(c, sizeof c, "%04X", code);
    out.emplace_back(c);
  }
  return out;
}

// The character nodes of a run list as "%04X" codes.
std::vector<std::string> char_codes(const ZkPtrArray& nodes) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < nodes.count; ++i) {
    auto* n = static_cast<const ContentNode*>(nodes.items[i]);
    if (n->kind != NODE_CHAR) continue;
    char c[8];
    std::snprintf(c, sizeof c, "%04X", static_cast<unsigned>(reinterpret_cast<const CharNode*>(n)->code));
    out.emplace_back(c);
  }
  return out;
}

class FirstPageRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_command_fakes();
    zktest::reset_switch_fakes();
    zktest::reset_open_fakes();
    zktest::reset_flow_fakes();
    zktest::flow_fakes.real_refresh = true;
    zktest::real_first_layout = true;
    zktest::real_kind_switch = zktest::real_follow_up = true;
  }
  void TearDown() override {
    zktest::draw_host_inert();
    zktest::real_kind_switch = zktest::real_follow_up = false;
    zktest::reset_open_fakes();
    zktest::reset_flow_fakes();
  }
};

TEST_F(FirstPageRoad, OpeningAPlainBookDrawsItsFirstPage) {
  const std::string file = zktest::temp_dir() + "/first-page.txt";
  const zktools::Book book = zktools::generate_plain_book(55, 200);
  zktest::write_file(file, to_sjis(book.utf8));
  const std::vector<uint16_t> path = [&] {
    std::vector<uint16_t> p = zktest::u16(file);
    if (p.empty() || p.back() != 0) p.push_back(0);
    return p;
  }();

  EngineContentObject* object = zktest::start_engine_with_object();
  ASSERT_NE(object, nullptr);
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  auto send = [&](uint16_t code, void* a) { return cmd_control(object, code, a, nullptr, nullptr); };
  ASSERT_EQ(send(4339, reinterpret_cast<void*>(uintptr_t{1})), 0);
  ZkEngineContext* ctx = object->context;
  uint32_t pool_before = 0;
  ASSERT_EQ(eng_pool_free_bytes(ctx, &pool_before), 0);

  ReqRect rect{15, 0, 0, 400, 300};
  int host = 0;
  EngineOpenParams params{};
  params.path = path.data();
  params.rectangle = &rect;
  params.host_data = &host;
  zktest::draw_host_record();
  ASSERT_EQ(send(17, &params), 0);
  EXPECT_EQ(record->kind, 1);
  const std::vector<std::string> drawn = zktest::draw_host_glyphs(zktest::draw_host.log);
  ASSERT_GE(drawn.size(), 8u) << "17 drew no page";
  // The page begins with the book's first characters.
  const std::vector<std::string> opening = codes_of(book.visible.substr(0, 12));
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(drawn[i].substr(0, 4), opening[i]) << "character " << i;
  // The book's bracket ruby is composed as ruby: the first line that holds
  // one has the first ruby's base and reading as a group, and the page
  // draws both and none of the marks.
  std::vector<std::string> drawn_codes;
  for (const std::string& g : drawn) drawn_codes.push_back(g.substr(0, 4));
  for (const char* mark : {"FF5C", "300A", "300B"})
    EXPECT_EQ(std::count(drawn_codes.begin(), drawn_codes.end(), mark), 0) << "mark " << mark << " drawn";
  ASSERT_FALSE(book.rubies.empty());
  const std::string& first = book.rubies.front();
  const std::vector<std::string> base = codes_of(first.substr(0, first.find('|')));
  const std::vector<std::string> reading = codes_of(first.substr(first.find('|') + 1));
  SectionItem* shown = eng_current_item(object->context);
  ASSERT_NE(shown, nullptr);
  auto* flow = reinterpret_cast<ZkFlowRecord*>(shown->flow);
  ASSERT_TRUE(flow && flow->comp_state && flow->comp_state->lines);
  const GroupNode* group = nullptr;
  for (uint32_t i = 0; !group && i < flow->comp_state->lines->count; ++i) {
    const ZkPtrArray& runs = static_cast<LineRecord*>(flow->comp_state->lines->items[i])->runs.items;
    for (uint32_t k = 0; !group && k < runs.count; ++k)
      if (static_cast<const ContentNode*>(runs.items[k])->kind == NODE_RUBY)
        group = static_cast<const GroupNode*>(runs.items[k]);
  }
  ASSERT_NE(group, nullptr) << "no ruby group composed";
  EXPECT_EQ(char_codes(group->children), base);
  EXPECT_EQ(char_codes(group->ruby), reading);
  for (const auto* part : {&base, &reading})
    for (const std::string& code : *part)
      EXPECT_NE(std::find(drawn_codes.begin(), drawn_codes.end(), code), drawn_codes.end()) << code << " not drawn";

  // What was drawn is the page the item shows, as the renderer draws it.
  DocumentRecord* d = record->viewer->document;
  EXPECT_EQ(d->display_flags & 1, 1);
  SectionItem* item = eng_current_item(ctx);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->flow, nullptr);
  DrawRequest r{};
  ASSERT_EQ(obj_region_init(&r, item->first_line, 0, item->last_line, 0x7FFF, 0, d->writing_mode, 1, 0), 0);
  zktest::draw_host.log.clear();
  ASSERT_EQ(obj_flow_render(ctx, static_cast<ZkContentHeader*>(item->flow), item, &r), 0);
  EXPECT_EQ(drawn, zktest::draw_host_glyphs(zktest::draw_host.log));
  zktest::draw_host_inert();

  ReqPositionEntry where{};
  where.type = 1;
  EXPECT_EQ(send(18, &where), 0);
  EXPECT_EQ(record->viewer, nullptr);
  uint32_t pool_after = 0;
  ASSERT_EQ(eng_pool_free_bytes(ctx, &pool_after), 0);
  EXPECT_EQ(pool_after, pool_before);
  EXPECT_EQ(send(CMD_CONTENT_CLOSE, nullptr), 0);
  EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(cmd_global_state(), nullptr);
}

}  // namespace
