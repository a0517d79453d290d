// Bookmarks on a real plain book through the control entry: named marks
// added after 17 are saved by 18's item release into the user-data file
// and read back after the book is opened again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CommandFakes.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

// Opens generated plain-text books repeatedly and checks what one visit leaves on disk for the
// next. The fixture gives each test an empty directory, in which the engine puts its own files
// beside the book. The first test keeps one engine running and makes a new content object for each
// visit; the second starts the engine anew for every open. Positions seen in an early visit are
// kept outside the visit and compared later, and each visit has to return the pool to its level
// before 17.
class BookmarkRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::real_road_begin();
    dir_ = zktest::temp_dir() + "/bookmark-road";
    // A user-data file left by an earlier run would bring its marks along, and the first visit
    // expects none.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    zktest::real_road_end();
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

// Packs a small number into one of the pointer arguments of cmd_control; the command reads it as a
// value and doesn't follow it.
void* word(uintptr_t v) {
  return reinterpret_cast<void*>(v);
}

TEST_F(BookmarkRoad, NamedMarksSurviveCloseAndReopen) {
  const std::string file = dir_ + "/marks.txt";
  const zktools::Book book = zktools::generate_plain_book(57, 200);
  zktest::write_file(file, zktest::to_sjis(book.utf8));
  std::vector<uint16_t> path = zktest::u16(file);
  if (path.empty() || path.back() != 0) path.push_back(0);

  ASSERT_EQ(cmd_control(nullptr, CMD_ENGINE_START, nullptr, nullptr, nullptr), 0);
  cmd_global_state()->alloc_cb = [](size_t size) { return std::malloc(size); };
  cmd_global_state()->free_cb = [](void* pointer) { std::free(pointer); };
  ReqRect rect{15, 0, 0, 400, 300};
  int host = 0;
  EngineOpenParams params{};
  params.path = path.data();
  params.rectangle = &rect;
  params.host_data = &host;

  // One visit: 0, 4339, 17; then the body; then 18 (the item's release
  // saves), with the pool back, and 1.
  auto visit = [&](auto&& body) {
    // The ASSERTs from here on leave just this lambda, so after a failed visit the test itself
    // carries on with its next statement.
    ContentCreateRequest request{0};
    ContentCreateOut made{};
    ASSERT_EQ(cmd_control(nullptr, CMD_CONTENT_CREATE, &request, &made, nullptr), 0);
    EngineContentObject* object = made.object;
    ASSERT_NE(object, nullptr);
    // Fetched now because it is looked at again after 18, to see that the viewer is gone. That
    // check has to stay ahead of CMD_CONTENT_CLOSE, which ends the object.
    auto* record = static_cast<ContentObjectRecord*>(object->record);
    auto send = [&](uint16_t code, void* a = nullptr, void* o = nullptr) {
      return cmd_control(object, code, a, o, nullptr);
    };
    ASSERT_EQ(send(4339, word(1)), 0);
    ZkEngineContext* ctx = object->context;
    uint32_t pool_before = 0;
    ASSERT_EQ(eng_pool_free_bytes(ctx, &pool_before), 0);
    ASSERT_EQ(send(17, &params), 0);
    ASSERT_EQ(record->kind, 1);
    ASSERT_NE(ctx->globals->viewer, nullptr);
    // Both switches have to be on; the second visit relies on the user-data file that 18 writes.
    EXPECT_EQ(ctx->globals->viewer->udt_enabled, 1);
    EXPECT_EQ(ctx->globals->viewer->state_enabled, 1);
    body(send);
    ReqPositionEntry where{};
    where.type = 1;
    EXPECT_EQ(send(18, &where), 0);
    EXPECT_EQ(record->viewer, nullptr);
    uint32_t pool_after = 0;
    ASSERT_EQ(eng_pool_free_bytes(ctx, &pool_after), 0);
    EXPECT_EQ(pool_after, pool_before);
    EXPECT_EQ(send(CMD_CONTENT_CLOSE), 0);
  };
  auto user_marks = [](auto& send) {
    // Starts at -1, so a command that succeeds without writing a count can't pass for an empty
    // list.
    int16_t n = -1;
    EXPECT_EQ(send(169, word(0), &n), 0);
    return n;
  };

  const std::vector<uint16_t> names[2] = {zktest::u16("Opening"), zktest::u16("Second look")};
  // Declared outside the visits so that the second can compare with the first. Each entry's title
  // points into its own buffer in saved_titles, which therefore has to live as long.
  ReqPositionEntry saved[2]{};
  std::vector<uint16_t> saved_titles[2];
  visit([&](auto& send) {
    EXPECT_EQ(user_marks(send), 0);
    ASSERT_EQ(send(162, const_cast<uint16_t*>(names[0].data())), 0);
    ASSERT_EQ(send(162, const_cast<uint16_t*>(names[1].data())), 0);
    ASSERT_EQ(user_marks(send), 2);
    for (uintptr_t i = 0; i < 2; ++i) {
      saved_titles[i].assign(kReqTitleChars, 0);
      saved[i].title = saved_titles[i].data();
      // The mark's index travels in the output argument as a plain number, while the entry is
      // filled through the first argument; 167 below uses the same arrangement.
      ASSERT_EQ(send(165, &saved[i], word(i)), 0) << i;
      EXPECT_EQ(std::vector<uint16_t>(saved_titles[i].begin(), saved_titles[i].begin() + names[i].size()), names[i]);
      int32_t valid = -1;
      EXPECT_EQ(send(167, &valid, word(i)), 0);
      EXPECT_EQ(valid, 1) << "a mark on a plain book holds without a page id";
    }
  });
  std::string udt;
  // The search goes by extension and takes no name for granted. The directory was emptied in
  // SetUp, so a file found here belongs to this book.
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    if (e.path().extension() == ".udt") udt = e.path().string();
  ASSERT_FALSE(udt.empty()) << "no user-data file beside the book";

  visit([&](auto& send) {
    ASSERT_EQ(user_marks(send), 2);
    for (uintptr_t i = 0; i < 2; ++i) {
      // Filled with 0xFFFF, so a matching title must have been written by 165 and can't be left
      // over from the buffer.
      std::vector<uint16_t> title(kReqTitleChars, 0xFFFF);
      ReqPositionEntry entry{};
      entry.title = title.data();
      ASSERT_EQ(send(165, &entry, word(i)), 0) << i;
      EXPECT_EQ(std::vector<uint16_t>(title.begin(), title.begin() + names[i].size()), names[i]) << i;
      // Names alone could match while the marks point elsewhere, so both position values are
      // compared with the first visit as well.
      EXPECT_EQ(entry.position, saved[i].position) << i;
      EXPECT_EQ(entry.second_value, saved[i].second_value) << i;
    }
  });
  EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(cmd_global_state(), nullptr);
}

// The resume mark: a book read to its fourth page and closed with 18 opens
// again, with the resume switch on, at the page 18 reported.
TEST_F(BookmarkRoad, ReopenedBookResumesAtThePageItWasClosedOn) {
  const std::string file = dir_ + "/resume.txt";
  zktest::write_file(file, zktest::to_sjis(zktools::generate_plain_book(58, 200).utf8));
  std::vector<uint16_t> path = zktest::u16(file);
  if (path.empty() || path.back() != 0) path.push_back(0);
  ReqRect rect{15, 0, 0, 400, 300};
  int host = 0;
  EngineOpenParams params{};
  params.path = path.data();
  params.rectangle = &rect;
  params.host_data = &host;
  params.name_a_value = 1;  // the first layout may use the resume mark

  // Opens the book; answers the text position of the shown page's first line.
  EngineContentObject* object = nullptr;
  // These stay outside the lambda because road_close needs the object, context and pool reading of
  // the latest open.
  ZkEngineContext* ctx = nullptr;
  uint32_t pool_before = 0;
  // Failures answer -1, since 0 is a real position, the start of the book. The params are captured
  // by reference, so a change to the switch takes effect at the next call.
  auto open = [&]() -> int32_t {
    object = zktest::start_engine_with_object();
    if (!object || cmd_control(object, 4339, word(1), nullptr, nullptr) != 0) return -1;
    ctx = object->context;
    if (eng_pool_free_bytes(ctx, &pool_before) != 0 || cmd_control(object, 17, &params, nullptr, nullptr) != 0)
      return -1;
    SectionItem* item = eng_current_item(ctx);
    auto* flow = item ? reinterpret_cast<ZkFlowRecord*>(item->flow) : nullptr;
    if (!flow || !flow->comp_state || !flow->comp_state->lines) return -1;
    // first_line is a line number and not an index into the list, so the line is searched for by
    // its number. If none matches, the answer is -1.
    for (uint32_t i = 0; i < flow->comp_state->lines->count; ++i) {
      auto* line = static_cast<LineRecord*>(flow->comp_state->lines->items[i]);
      if (line->number == item->first_line) return line->text_first;
    }
    return -1;
  };

  ASSERT_EQ(open(), 0) << "a first open starts at the book's start";
  for (int i = 0; i < 3; ++i) {
    // Made anew on each pass, so nothing the command may leave in it reaches the next step. Three
    // steps from page one lead to page four.
    ReqStep step{16, 1, 0, 0};
    ASSERT_EQ(cmd_control(object, 96, word(5), &step, nullptr), 0) << "forward " << i;
  }
  ReqPositionEntry here{};
  here.entry_index = -1;
  ASSERT_EQ(cmd_control(object, 161, &here, nullptr, nullptr), 0);
  // If the steps had not moved, the later comparisons would hold even for a book that reopens at
  // its start.
  ASSERT_GT(here.third_value, 0) << "three pages on";
  ReqPositionEntry reported{};
  zktest::road_close(object, ctx, pool_before, &reported);
  EXPECT_EQ(reported.third_value, here.third_value);

  // open() takes its answer from the composed lines and 18 from its position record, so this also
  // ties third_value to the text position of the page's first line.
  EXPECT_EQ(open(), reported.third_value) << "the page 18 reported";
  ReqPositionEntry again{};
  again.entry_index = -1;
  ASSERT_EQ(cmd_control(object, 161, &again, nullptr, nullptr), 0);
  EXPECT_EQ(again.position, here.position);
  EXPECT_EQ(again.third_value, here.third_value);
  // A book opened without the switch starts at its start, and keeps the mark.
  zktest::road_close(object, ctx, pool_before);
  params.name_a_value = 0;
  // Closing from here, at position 0, must not move the stored mark to the start; the last open
  // checks that.
  EXPECT_EQ(open(), 0);
  zktest::road_close(object, ctx, pool_before);
  params.name_a_value = 1;
  EXPECT_EQ(open(), reported.third_value) << "the mark survives an open that did not use it";
  zktest::road_close(object, ctx, pool_before);
}

}  // namespace
