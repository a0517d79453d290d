// The reader's road on a plain book file with the real view refresh behind
// the open's first layout (the steps below the command layer are stand-ins).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CommandFakes.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/SwitchFakes.h"

namespace {

// Takes one small text file from open to engine shutdown through numbered commands, with the real
// kind switch, follow-up and view refresh at work. The requests go through cmd_control on a single
// content object, and the host callback given to the open counts its calls in notices. The flow
// fakes and the draw host record what reached the layers below. The switches and counters are
// globals, so the test resets them first and turns the switches back at its end.
int notices = 0;
int32_t count_notice(int32_t, int32_t, int32_t, int32_t, const PageStateRecord*, void*) {
  ++notices;
  return 0;
}

TEST(FirstPage, ThePlainBookRoadRunsTheRealRefreshWithPaintingMasked) {
  zktest::reset_command_fakes();
  zktest::reset_switch_fakes();
  zktest::reset_open_fakes();
  zktest::reset_flow_fakes();
  zktest::real_kind_switch = zktest::real_follow_up = true;
  zktest::flow_fakes.real_refresh = true;
  notices = 0;
  const std::string file = zktest::temp_dir() + "/first-page.txt";
  zktest::write_file(file, "abc\nde\n");
  std::vector<uint16_t> name = zktest::u16(file);

  EngineContentObject* object = zktest::start_engine_with_object();
  ASSERT_NE(object, nullptr);
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  auto send = [&](uint16_t code, void* a) { return cmd_control(object, code, a, nullptr, nullptr); };
  // The value 1 travels in the pointer argument itself; nothing is stored at that address.
  ASSERT_EQ(send(4339, reinterpret_cast<void*>(uintptr_t{1})), 0);
  ReqRect rect{15, 0, 0, 400, 300};
  ReqHostCallbacks callbacks{};
  callbacks.type = 17;
  // The cast drops the function's type, so the compiler cannot check that count_notice still has
  // the signature the engine calls it with.
  callbacks.members[1] = reinterpret_cast<void*>(count_notice);
  int host = 0;
  EngineOpenParams params{};
  params.path = name.data();
  params.rectangle = &rect;
  params.host_callbacks = &callbacks;
  params.host_data = &host;
  zktest::draw_host_record();
  ASSERT_EQ(send(17, &params), 0);
  EXPECT_EQ(record->kind, 1);
  EXPECT_EQ(record->mode_word, 0);  // not database-backed
  EXPECT_EQ(notices, 1);
  // The whole list is compared, so a second refresh during the open would fail here too.
  EXPECT_EQ(zktest::flow_fakes.calls, std::vector<std::string>{"cmd_view_refresh_item"});
  // The open leaves painting masked (draw mask 254): the host drew nothing.
  EXPECT_TRUE(zktest::draw_host.log.empty());
  zktest::draw_host_inert();

  ReqPositionEntry where{};
  where.type = 1;
  EXPECT_EQ(send(18, &where), 0);
  // The record has no viewer after command 18, so the close below runs on an object without one.
  EXPECT_EQ(record->viewer, nullptr);
  EXPECT_EQ(send(CMD_CONTENT_CLOSE, nullptr), 0);
  EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(cmd_global_state(), nullptr);
  zktest::real_kind_switch = zktest::real_follow_up = false;
  zktest::reset_flow_fakes();
  zktest::reset_open_fakes();
}

}  // namespace
