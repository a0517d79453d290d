// Link wraps of the view update, command 19, the capability read and the
// view's two flag words: while view_reads_scripted is set they are
// recorded and answer the scripted values, else the real ones run.
#include "engine/command/zkcommand.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/SwitchFakes.h"

extern "C" {
// The linker's --wrap option works on symbol names, so the mangled C++ names are spelled out here,
// and extern "C" keeps them from being mangled a second time. The number in a name is the function
// name's length and the letters after it encode the parameter types, so a changed signature needs
// new names here.
int32_t __real__Z15cmd_view_updateP15ZkEngineContextP12ViewerRecord(ZkEngineContext*, ViewerRecord*);
int32_t __real__Z15cmd_update_viewP19EngineContentObject(EngineContentObject*);
int32_t __real__Z19cmd_view_flags_readP19EngineContentObjectPj(EngineContentObject*, uint32_t*);
int32_t __real__Z19cmd_view_flag_wordsP15ZkEngineContextP12ViewerRecordPjS3_(ZkEngineContext*, ViewerRecord*,
                                                                              uint32_t*, uint32_t*);

int32_t __wrap__Z15cmd_view_updateP15ZkEngineContextP12ViewerRecord(ZkEngineContext* ctx, ViewerRecord* viewer) {
  if (!zktest::view_reads_scripted) return __real__Z15cmd_view_updateP15ZkEngineContextP12ViewerRecord(ctx, viewer);
  // The viewer is not recorded: nullptr stands where cmd_update_view records its object.
  return zktest::impl_call("cmd_view_update", nullptr, {});
}

int32_t __wrap__Z15cmd_update_viewP19EngineContentObject(EngineContentObject* object) {
  if (!zktest::view_reads_scripted) return __real__Z15cmd_update_viewP19EngineContentObject(object);
  return zktest::impl_call("cmd_update_view", object, {});
}

int32_t __wrap__Z19cmd_view_flags_readP19EngineContentObjectPj(EngineContentObject* object, uint32_t* flags) {
  if (!zktest::view_reads_scripted) return __real__Z19cmd_view_flags_readP19EngineContentObjectPj(object, flags);
  // Recorded by hand, because the answer comes from view_flags_result and not from impl_call.
  zktest::impl_calls.push_back({"cmd_view_flags_read", object, {}});
  // The flags are written only when the scripted result is 0, so on a failure the caller's word
  // keeps its old value.
  if (zktest::view_flags_result == 0) *flags = zktest::view_flags;
  return zktest::view_flags_result;
}

int32_t __wrap__Z19cmd_view_flag_wordsP15ZkEngineContextP12ViewerRecordPjS3_(ZkEngineContext* ctx, ViewerRecord* view,
                                                                              uint32_t* first, uint32_t* second) {
  if (!zktest::view_reads_scripted)
    return __real__Z19cmd_view_flag_wordsP15ZkEngineContextP12ViewerRecordPjS3_(ctx, view, first, second);
  *first = zktest::view_flag_words[0];
  *second = zktest::view_flag_words[1];
  // Both words are already written by now, whatever open_fake answers.
  return zktest::open_fake("cmd_view_flag_words");
}
}
