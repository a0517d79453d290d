// An open container book on the real road: 4304 reports its distribution
// stamp and its package file, and 51 reads a book file's information while
// the book stays open; 18, 1 and 4097 give everything back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ContainerFile.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace {

// Builds a container with a package file and two revisions, opens it through the control entry and
// compares what the commands report with what was written. The order matters: the pool is read
// after 4339 and before 17, and that reading goes to road_close at the end, so every block a
// command hands to the caller has to be freed in between. A second container is read while the
// first is open, which must not disturb the first one's closing.
std::string narrow(const uint16_t* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back(static_cast<char>(*s < 0x80 ? *s : '?'));
  return out;
}

class BookResourcesRoad : public ::testing::Test {
 protected:
  void SetUp() override { zktest::real_road_begin(); }
  void TearDown() override {
    // road_close ends a complete run, so this is for a test that stopped early with the engine
    // still up.
    if (cmd_global_state()) {
      cmd_control(object_, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
      cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    }
    zktest::real_road_end();
  }
  int send(uint16_t code, void* a, void* o = nullptr) { return cmd_control(object_, code, a, o, nullptr); }

  EngineContentObject* object_ = nullptr;
};

TEST_F(BookResourcesRoad, PropertiesOfAnOpenContainerBookAndInformationOfAnother) {
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  const std::string opf = "<package version=\"3.0\"/>";
  bvfwriter::Member package;
  package.name = "item/standard.opf";
  package.data.assign(opf.begin(), opf.end());
  c.members.push_back(package);
  bvfwriter::Revision stamp;
  stamp.type = 4;
  stamp.first = "Sold to a reader";
  // The default revision comes first and the stamp second, so the kind 4 expected below shows that
  // the right one was picked, not just the first.
  c.revisions = {bvfwriter::Revision{}, stamp};
  std::vector<uint16_t> path = zktest::write_container_file("resources-road.zbf", c);

  object_ = zktest::start_engine_with_object();
  ASSERT_NE(object_, nullptr);
  ASSERT_EQ(send(4339, reinterpret_cast<void*>(uintptr_t{1})), 0);
  ZkEngineContext* ctx = object_->context;
  uint32_t before = 0;
  ASSERT_EQ(eng_pool_free_bytes(ctx, &before), 0);
  ReqRect rect{15, 0, 0, 400, 300};
  int host = 0;
  EngineOpenParams params{};
  params.path = path.data();
  params.rectangle = &rect;
  params.host_data = &host;
  zktest::draw_host_record();
  ASSERT_EQ(send(17, &params), 0);
  zktest::draw_host_inert();
  ASSERT_EQ(static_cast<ContentObjectRecord*>(object_->record)->kind, 1);

  ReqStamp stamped{};
  ReqBookProperties props{};
  props.type = REQ_BOOK_PROPERTIES;
  // The caller provides the stamp record; the strings inside it are allocated by the engine.
  props.stamp = &stamped;
  props.options = 0x4 | 0x40;
  ASSERT_EQ(send(4304, &props), 0);
  EXPECT_EQ(stamped.kind, 4);
  EXPECT_EQ(narrow(stamped.first), "Sold to a reader");
  ASSERT_NE(props.opf, nullptr);
  // The member was stored without a terminator, yet the text is read here as a C string, so 4304
  // has to add the zero itself.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(props.opf)), opf);
  // These blocks were allocated on the pool for the caller. The second string is freed too,
  // although nothing compares it; one forgotten block would leave the pool short at road_close.
  for (void* block : {static_cast<void*>(stamped.first), static_cast<void*>(stamped.second),
                      static_cast<void*>(props.opf)})
    eng_pool_free(&ctx->globals->pool, block);

  // 51 on another book file while this one is open.
  bvfwriter::Container other = bvfwriter::SampleBook(220);
  bvfwriter::Header info;
  info.text1 = "Another Title";
  // Texts are served for known character sets only, so without a listed name here the title could
  // come back empty.
  info.ext[0] = "ISO 646-IRV";
  other.info = info;
  std::vector<uint16_t> other_path = zktest::write_container_file("resources-other.zbf", other);
  auto* req = static_cast<ReqBookInfo*>(cmd_record_new_by_type(object_, REQ_BOOK_INFO));
  ASSERT_NE(req, nullptr);
  ASSERT_EQ(send(51, other_path.data(), req), 0);
  EXPECT_EQ(narrow(req->texts[2]), "Another Title");
  // Frees the record together with the strings 51 put into it, which has to happen before the pool
  // is compared.
  EXPECT_EQ(cmd_record_free_by_type(object_, req), 0);

  zktest::road_close(object_, ctx, before);
}

}  // namespace
