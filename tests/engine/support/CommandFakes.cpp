/*
 * Stands between the control entry and the steps it calls, recording each call and answering what
 * the test has set. The kind switch and the follow-up are link-time wraps that can pass through to
 * the real functions, while the database and host context entries are replaced outright. All state
 * is global, so reset_command_fakes belongs between tests.
 */
#include "tests/engine/support/CommandFakes.h"

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/zkhost.h"
#include "tests/engine/support/SwitchFakes.h"

namespace zktest {

std::vector<SwitchCall> switch_calls;
std::function<int32_t(const SwitchCall&)> kind_switch;
std::vector<DbCall> db_calls;
int32_t db_result = 0;
std::vector<uint16_t> follow_ups;
int32_t follow_up_result = 0;
int host_starts = 0, host_stops = 0;
int32_t host_start_result = 0, host_stop_result = 0;
// Only the address matters: it is the host object a successful start hands out.
int host_object = 0;
bool real_kind_switch = false;
bool real_follow_up = false;

// The two real_ flags keep their values through a reset, so a test that sets one has to clear it
// again.
void reset_command_fakes() {
  switch_calls.clear();
  kind_switch = nullptr;
  db_calls.clear();
  db_result = 0;
  follow_ups.clear();
  follow_up_result = 0;
  host_starts = host_stops = 0;
  host_start_result = host_stop_result = 0;
}

}  // namespace zktest

// The command tests link with the control entry's switch call wrapped, so
// that this recorder stands in front of the real switch.
#define ZK_KIND_SWITCH _Z15cmd_kind_switchP19EngineContentObjecthtPvS1_
// The second macro level lets ZK_KIND_SWITCH expand before pasting; using ## directly would glue
// on the macro's own name.
#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)
extern "C" int32_t ZK_CAT(__real_, ZK_KIND_SWITCH)(EngineContentObject*, uint8_t, uint16_t, void*, void*);
extern "C" int32_t ZK_CAT(__wrap_, ZK_KIND_SWITCH)(EngineContentObject* object, uint8_t kind, uint16_t command,
                                                 void* argument, void* out) {
  if (zktest::real_kind_switch) return ZK_CAT(__real_, ZK_KIND_SWITCH)(object, kind, command, argument, out);
  // The served object is read here, while the switch runs, because it may differ once the control
  // entry has returned.
  EngineGlobalState* root = cmd_global_state();
  zktest::SwitchCall call{object, kind, command, argument, out, root ? root->served_object : nullptr};
  zktest::switch_calls.push_back(call);
  if (zktest::kind_switch) return zktest::kind_switch(call);
  // Without a script a close succeeds only for kind 0, and other kinds are refused.
  // CMD_POSITION_AND_CLOSE sets the record's kind to 0, after which a close can go through.
  if (command == CMD_CONTENT_CLOSE) return kind == 0 ? cmd_content_close(object, argument) : ZK_ERR_REFUSED;
  if (command == CMD_POSITION_AND_CLOSE) static_cast<ContentObjectRecord*>(object->record)->kind = 0;
  return ZK_OK;
}

// The follow-up is wrapped the same way.
extern "C" int32_t __real__Z13cmd_follow_upP19EngineContentObjectt(EngineContentObject*, uint16_t);
extern "C" int32_t __wrap__Z13cmd_follow_upP19EngineContentObjectt(EngineContentObject* object, uint16_t command) {
  if (zktest::real_follow_up) return __real__Z13cmd_follow_upP19EngineContentObjectt(object, command);
  zktest::follow_ups.push_back(command);
  return zktest::follow_up_result;
}

int32_t bvf_cmd_dispatch(EngineContentObject* object, uint16_t command, void*, void*, void* second) {
  zktest::db_calls.push_back({object, command, second});
  return zktest::db_result;
}

// This call is logged in the list shared with SwitchFakes, which also holds its answer, so
// reset_command_fakes does not clear it.
int32_t bvf_cmd_notify(EngineContentObject* object) {
  zktest::impl_calls.push_back({"bvf_cmd_notify", object, {}});
  return zktest::follow_reads.db_notify_result;
}

int32_t xsw_host_context_start(EngineContextInit* init) {
  ++zktest::host_starts;
  // A scripted failure is counted but leaves the host object untouched.
  if (zktest::host_start_result != 0) return zktest::host_start_result;
  init->host_object = &zktest::host_object;
  return ZK_OK;
}

int32_t xsw_host_context_stop(EngineContextInit* init) {
  ++zktest::host_stops;
  // The object is cleared even when the scripted stop result is a failure.
  if (init) init->host_object = nullptr;
  return zktest::host_stop_result;
}
