// A database-backed image book opened, served and closed through the control
// entry: the first layout opens the image book and hands the object to the
// image-book dispatcher; closing the document gives back the image book and
// the database state. The book opener is the open stand-in, which opens the
// database part as the base's opener does for a database book.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/bvf/ImageBookFixture.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/MemoryBook.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/SwitchFakes.h"

namespace {

using zktest::book;

TEST(ImageBookRoad, AnImageBookOpensInImageModeAndClosesWithoutLeavingItsState) {
  zktest::reset_switch_fakes();
  zktest::reset_open_fakes();
  zktest::reset_flow_fakes();
  zktest::flow_fakes.real_refresh = true;
  book.clear();
  book["kjroot.db"] = zktest::root_db();
  const std::vector<zktest::PageSpec> pages = zktest::spread_pages(4);
  book["img/BigImage.db"] = zktest::pages_db(pages);
  zktest::put_images(pages);

  EngineContentObject* object = zktest::start_engine_with_object();
  ASSERT_NE(object, nullptr);
  object->context->globals->book_resources = &zktest::kMemoryBook;
  zktest::book_open_scripted = true;
  zktest::book_opened = [](ZkEngineContext* ctx, DocumentRecord* d) { return bvf_dbpart_open(ctx, d, 1); };
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  auto send = [&](uint16_t code, void* a, void* o = nullptr) { return cmd_control(object, code, a, o, nullptr); };

  const std::u16string path = u"/books/shelf/comic.zbf";
  ReqRect rect{15, 0, 0, 600, 800};
  EngineOpenParams params{};
  params.path = reinterpret_cast<const uint16_t*>(path.c_str());
  params.rectangle = &rect;
  int host = 0;
  params.host_data = &host;
  const uint32_t before_open = object->context->globals->pool.used;
  ASSERT_EQ(send(17, &params), 0);
  EXPECT_EQ(record->kind, 1);
  EXPECT_EQ(record->mode_word, 1);
  DocumentRecord* d = record->viewer->document;
  ASSERT_NE(d->db_state, nullptr);
  ASSERT_NE(bvf_ib_of(d), nullptr);
  EXPECT_EQ(bvf_ib_of(d)->current, 0);
  // The refresh of an image book keeps its place in the view.
  EXPECT_EQ(record->viewer->saved_position[0], static_cast<int32_t>(kBimgTag));
  EXPECT_EQ(record->viewer->saved_position[2], 0);

  // Commands now reach the image book: 96 with 1 is its next page.
  ASSERT_EQ(send(96, reinterpret_cast<void*>(uintptr_t{1})), 0);
  EXPECT_EQ(bvf_ib_of(d)->current, 1);
  EXPECT_EQ(record->viewer->saved_position[2], 1);

  ReqPositionEntry where{};
  where.type = 1;
  EXPECT_EQ(send(18, &where), 0);
  EXPECT_EQ(record->viewer, nullptr);
  // The image book and the database state went with the document.
  EXPECT_EQ(object->context->globals->pool.used, before_open);
  EXPECT_EQ(send(CMD_CONTENT_CLOSE, nullptr), 0);
  EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(cmd_global_state(), nullptr);
  zktest::reset_open_fakes();
  zktest::reset_flow_fakes();
  book.clear();
}

}  // namespace
