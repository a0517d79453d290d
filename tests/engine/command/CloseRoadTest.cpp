// A real plain book through the control entry: what the list, panel and
// search modes hold goes back at 18 whatever kind the object is in, and the
// media steps and media start of a book without media change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/Sjis.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

class CloseRoad : public ::testing::Test {
 protected:
  void SetUp() override { zktest::real_road_begin(); }
  void TearDown() override { zktest::real_road_end(); }

  // A plain book opened with 17 on a 400x300 view; true when it drew.
  bool open_book() {
    const std::string file = zktest::temp_dir() + "/close-road.txt";
    const zktools::Book book = zktools::generate_plain_book(61, 200);
    zktest::write_file(file, zktest::to_sjis(book.utf8));
    path_ = zktest::u16(file);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    object_ = zktest::start_engine_with_object();
    if (!object_) return false;
    record_ = static_cast<ContentObjectRecord*>(object_->record);
    if (send(4339, reinterpret_cast<void*>(uintptr_t{1})) != 0) return false;
    ctx_ = object_->context;
    if (eng_pool_free_bytes(ctx_, &pool_before_) != 0) return false;
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.host_data = &host_;
    zktest::draw_host_record();
    const bool drew = send(17, &params) == 0 && !zktest::draw_host_glyphs(zktest::draw_host.log).empty();
    zktest::draw_host_inert();
    return drew;
  }

  int send(uint16_t code, void* a) { return cmd_control(object_, code, a, nullptr, nullptr); }

  // 18, with what the object held looked at before 1 and 4097 end it.
  void close_holding_nothing() {
    ReqPositionEntry where{};
    where.type = 1;
    EXPECT_EQ(send(18, &where), 0);
    EXPECT_EQ(record_->kind, 0);
    EXPECT_EQ(record_->jump_list, nullptr);
    EXPECT_EQ(record_->text_list, nullptr);
    EXPECT_EQ(record_->panel, nullptr);
    uint32_t pool_after = 0;
    ASSERT_EQ(eng_pool_free_bytes(ctx_, &pool_after), 0);
    EXPECT_EQ(pool_after, pool_before_);
    EXPECT_EQ(send(CMD_CONTENT_CLOSE, nullptr), 0);
    EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
  }

  // The records the list and panel modes keep on the object.
  void hold_lists_and_panel() {
    record_->jump_list = static_cast<ListViewRecord*>(cmd_typed_array_new(ctx_, kTypeDesc14, 1));
    record_->text_list = static_cast<ListViewRecord*>(cmd_typed_array_new(ctx_, kTypeDesc14, 1));
    record_->panel = cmd_panel_new(ctx_);
    ASSERT_NE(record_->jump_list, nullptr);
    ASSERT_NE(record_->text_list, nullptr);
    ASSERT_NE(record_->panel, nullptr);
  }

  std::vector<uint16_t> path_;
  EngineContentObject* object_ = nullptr;
  ContentObjectRecord* record_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  uint32_t pool_before_ = 0;
  ReqRect rect_{15, 0, 0, 400, 300};
  int host_ = 0;
};

// In any kind, 18 frees the jump list, the text list and the panel: the one
// the kind owns through its own release, the others because nothing else
// would (the pool is back where it was before 17).
TEST_F(CloseRoad, ClosingFreesTheListsAndThePanelInEveryKind) {
  for (uint8_t kind : {1, 2, 3, 4}) {
    SCOPED_TRACE(int(kind));
    ASSERT_TRUE(open_book()) << "17 drew no page";
    hold_lists_and_panel();
    record_->kind = kind;
    close_holding_nothing();
  }
}

// A close in search mode leaves it through the search's own release and
// ends in kind 0, not back in the page view.
TEST_F(CloseRoad, ClosingInSearchModeEndsInKindZero) {
  ASSERT_TRUE(open_book()) << "17 drew no page";
  ASSERT_EQ(send(176, nullptr), 0);
  ASSERT_EQ(record_->kind, 11);
  hold_lists_and_panel();
  close_holding_nothing();
}

// The document keeps its local image until it is closed: 18 gives it back.
TEST_F(CloseRoad, TheLocalImageGoesWithTheDocument) {
  ASSERT_TRUE(open_book()) << "17 drew no page";
  ViewerRecord* v = record_->viewer;
  ASSERT_EQ(cmd_doc_set_local_image(ctx_, v, reinterpret_cast<const uint16_t*>(u"cover.jpg")), 0);
  ASSERT_NE(v->document->local_image, nullptr);
  close_holding_nothing();
}

// 161 asks the page's part handler to fill the entry's text; a plain book
// has none, so the place is read and the text stays empty.
TEST_F(CloseRoad, APlaceReadWithATextBufferSucceedsWithTheTextEmpty) {
  ASSERT_TRUE(open_book()) << "17 drew no page";
  uint16_t text[257] = {};
  ReqPositionEntry entry{};
  entry.type = 1;
  entry.entry_index = -1;
  entry.text = text;
  EXPECT_EQ(send(161, &entry), 0);
  EXPECT_EQ(text[0], 0);
  close_holding_nothing();
}

// A book of one flow has nothing to cross into: the media forms of the page
// steps answer 0 and the page stays; the media start finds no media.
TEST_F(CloseRoad, MediaStepsOnABookWithoutMediaChangeNothing) {
  ASSERT_TRUE(open_book()) << "17 drew no page";
  ViewerRecord* v = record_->viewer;
  DocumentRecord* d = v->document;
  EXPECT_EQ(d->media_list.count, 0u);
  EXPECT_EQ(obj_media_start_all(ctx_, d), 0);
  SectionItem* item = eng_current_item(ctx_);
  const int32_t first_line = item->first_line;
  struct Case {
    bool next;
    uint32_t offered, media;
  };
  // The view's flag words offer the media steps (scripted through the view-read wraps).
  zktest::view_reads_scripted = true;
  for (const Case& c : {Case{true, 0x2, 0x8}, Case{false, 0x1, 0x4}}) {
    zktest::view_flag_words[0] = c.offered;
    zktest::view_flag_words[1] = c.media;
    EXPECT_EQ(c.next ? cmd_item_op_c(ctx_, v) : cmd_item_op_d(ctx_, v), 0) << c.next;
    EXPECT_EQ(eng_current_item(ctx_)->first_line, first_line) << c.next;
  }
  zktest::view_reads_scripted = false;
  zktest::road_close(object_, ctx_, pool_before_);
}

}  // namespace
