// Stand-ins, through linker wraps, for the user-data and viewer-state steps
// of a book open and its close in the binaries whose tests script the open
// order; the other binaries run the real steps.
#include <string>
#include <vector>

#include "tests/engine/support/ComposeFakes.h"
#include "engine/zkengine.h"

struct ZkEngineContext;
struct DocumentRecord;

int wrapped_udt_load(ZkEngineContext*, DocumentRecord*) __asm__("__wrap__Z12doc_udt_loadP15ZkEngineContextP14DocumentRecord");
int wrapped_udt_create(ZkEngineContext*, DocumentRecord*) __asm__("__wrap__Z14doc_udt_createP15ZkEngineContextP14DocumentRecord");
int wrapped_state_load(ZkEngineContext*, DocumentRecord*) __asm__("__wrap__Z14doc_state_loadP15ZkEngineContextP14DocumentRecord");
int wrapped_state_save(ZkEngineContext*, DocumentRecord*) __asm__("__wrap__Z14doc_state_saveP15ZkEngineContextP14DocumentRecord");

int wrapped_udt_load(ZkEngineContext*, DocumentRecord*) {
  zktest::open_calls.push_back("udt-load");
  return zktest::udt_load_result;
}
int wrapped_udt_create(ZkEngineContext*, DocumentRecord*) {
  zktest::open_calls.push_back("udt-create");
  return zktest::udt_create_result;
}
int wrapped_state_load(ZkEngineContext*, DocumentRecord*) {
  zktest::open_calls.push_back("state-load");
  return 0;
}
int wrapped_state_save(ZkEngineContext*, DocumentRecord*) {
  zktest::open_calls.push_back("state-save");
  return 0;
}

