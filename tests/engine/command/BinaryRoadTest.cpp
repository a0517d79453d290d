// A binary book in a flow container on the whole command road: 17 opens it
// through the page-object layer, a release on its link into the book shows
// the target page and 161 names it, and 18 gives every pool byte back.
#include <gtest/gtest.h>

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
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/TextModelFakes.h"
#include "tests/engine/support/ValueFakes.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace {

// Writes a container book to a temporary file and drives it through cmd_control from engine start
// to shutdown. SetUp turns on the real parts behind the fakes and prepares the path; these
// switches are global, so TearDown sets them back for the next test. open() has to run before
// send(), place() or any use of ctx_, because it creates the object and takes the pool reading
// that the end of the test compares with. The page positions and release points in the test follow
// from the text and the two rectangles given to the writer.
void* word(uintptr_t v) { return reinterpret_cast<void*>(v); }

class BinaryRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::real_road_begin();
    zktest::hit_fakes.real_classes = true;
    zktest::value_fakes.real_units = true;
    zktest::value_fakes.real_progress = true;
    zktest::text_model_fakes.real_entry_loads = true;
    zktest::navigation.real_hit_test = true;
    // The rectangles span x 0 to 49 and x 100 to 149, both with y 0 to 20. The test's releases at
    // (25, 5) and (120, 5) therefore fall in the first and the second; moving a rectangle means
    // moving its point too.
    const auto files = zktools::write_link_book("ABCDEFGHIJKLMNOPQRST",
                                                {{0, 0, 49, 20, "http://hotel.example/"}, {100, 0, 149, 20, ""}});
    const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(bvfwriter::BinaryBook({files.begin(), files.end()}));
    file_ = zktest::temp_dir() + "/binary-road.zbf";
    zktest::write_file(file_, std::string(bytes.begin(), bytes.end()));
    path_ = zktest::u16(file_);
    // The path goes to 17 as a bare pointer without a length, so it needs exactly one zero at its
    // end.
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    callbacks_.type = 17;
  }
  void TearDown() override {
    // A test that reached its end has shut the engine down already. This branch cleans up after an
    // assertion that left early, so the next test can start the engine again.
    if (cmd_global_state()) {
      cmd_control(object_, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
      cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    }
    zktest::hit_fakes = zktest::HitClassFakes{};
    zktest::reset_value_fakes();
    zktest::reset_text_model_fakes();
    zktest::reset_navigation_fakes();
    zktest::real_road_end();
    for (const char* side : {"", ".udt", ".sta"}) std::remove((file_ + side).c_str());
  }
  int send(uint16_t code, void* a = nullptr, void* o = nullptr) { return cmd_control(object_, code, a, o, nullptr); }
  void open() {
    ASSERT_EQ(cmd_control(nullptr, CMD_ENGINE_START, nullptr, nullptr, nullptr), 0);
    // The global state exists from CMD_ENGINE_START on, so the callbacks can't be set earlier. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    cmd_global_state()->alloc_cb = [](size_t size) { return std::malloc(size); };
    cmd_global_state()->free_cb = [](void* pointer) { std::free(pointer); };
    ContentCreateRequest request{0};
    ContentCreateOut made{};
    ASSERT_EQ(cmd_control(nullptr, CMD_CONTENT_CREATE, &request, &made, nullptr), 0);
    object_ = made.object;
    ASSERT_EQ(send(4339, word(1)), 0);
    ctx_ = object_->context;
    // Taken after 4339 and before 17: what the object itself holds is left out, what opening the
    // book takes is counted.
    ASSERT_EQ(eng_pool_free_bytes(ctx_, &pool_before_), 0);
    ReqViewSettings settings{};
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.view_settings = &settings;
    params.host_callbacks = &callbacks_;
    params.host_data = &host_;
    // Recording has to be on before 17, since the first page is drawn inside that command.
    zktest::draw_host_record();
    ASSERT_EQ(send(17, &params), 0);
    EXPECT_FALSE(zktest::draw_host_glyphs(zktest::draw_host.log).empty()) << "17 drew no page";
    zktest::draw_host.log.clear();
  }
  ReqPositionEntry place() {
    ReqPositionEntry where{};
    where.type = 1;
    where.entry_index = -1;
    // On failure the record still comes back, with position 0 from its initialisation, which
    // matches no page expected here.
    EXPECT_EQ(send(161, &where), 0);
    return where;
  }
  ReqPoint at(int16_t x, int16_t y) {
    ReqPoint p{};
    p.type = 30;
    p.x = x;
    p.y = y;
    return p;
  }

  std::string file_;
  std::vector<uint16_t> path_;
  EngineContentObject* object_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  uint32_t pool_before_ = 0;
  ReqHostCallbacks callbacks_{};
  ReqRect rect_{15, 0, 0, 400, 300};
  int host_ = 0;
};

TEST_F(BinaryRoad, OpenFollowTheLinkIntoTheBookAndClose) {
  // An ASSERT inside open() leaves just that function; this wrapper stops the test as well, before
  // ctx_ is used.
  ASSERT_NO_FATAL_FAILURE(open());
  DocumentRecord* d = eng_current_document(ctx_);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->content_format, 1u);
  EXPECT_EQ(place().position, 1);

  // The web link is the host's to open: the page stays.
  ReqPoint web = at(25, 5);
  ReqActionResult result{};
  ASSERT_EQ(send(274, &web, &result), 0);
  EXPECT_EQ(result.code, 1024);
  // The text in the result is on the engine's pool and belongs to the caller. Left unfreed, it
  // would make the pool comparison after 18 fail.
  eng_pool_free(&ctx_->globals->pool, result.text);
  EXPECT_EQ(place().position, 1);

  // The link into the book shows the third page at its anchor.
  ReqPoint jump = at(120, 5);
  result = ReqActionResult{};
  ASSERT_EQ(send(274, &jump, &result), 0);
  // 274 answers in the point record as well; at() zeroes that field, so the 1 was written by the
  // command.
  EXPECT_EQ(jump.result, 1);
  EXPECT_EQ(place().position, 3);
  // The page left is in the history.
  ASSERT_NE(d->history.current, nullptr);
  EXPECT_EQ(d->history.current->flow_id, 1);

  ReqPositionEntry where{};
  where.type = 1;
  where.entry_index = -1;
  EXPECT_EQ(send(18, &where), 0);
  // Measured between 18 and the close, the same stage as the first reading, while the object that
  // ctx_ came from still exists.
  uint32_t pool_after = 0;
  EXPECT_EQ(eng_pool_free_bytes(ctx_, &pool_after), 0);
  EXPECT_EQ(pool_after, pool_before_) << "the book's files stayed on the pool";
  EXPECT_EQ(send(CMD_CONTENT_CLOSE), 0);
  EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
}

}  // namespace
