// Fakes of the command layer's kind switches, follow-up, result classify,
// database dispatcher and host context steps that the control entry calls.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct EngineContentObject;

namespace zktest {

struct SwitchCall {
  EngineContentObject* object;
  uint8_t kind;
  uint16_t command;
  void* argument;
  void* out;
  void* served;  // the served object while the switch ran
};
// Every switch call, in order. Unset, the kind-0 switch serves command 1
// with the real close and 18 takes any kind back to 0; all else answers 0.
extern std::vector<SwitchCall> switch_calls;
extern std::function<int32_t(const SwitchCall&)> kind_switch;

struct DbCall {
  EngineContentObject* object;
  uint16_t command;
  void* second;
};
extern std::vector<DbCall> db_calls;
extern int32_t db_result;

extern std::vector<uint16_t> follow_ups;  // commands followed up
extern int32_t follow_up_result;

extern int host_starts, host_stops;
extern int32_t host_start_result, host_stop_result;
extern int host_object;  // what the host start step leaves in the record

void reset_command_fakes();

}  // namespace zktest
