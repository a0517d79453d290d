// Stand-in, through a linker wrap, for writing a released flow's notes back
// to the user-data file: the binaries below the command layer record it by
// name; the command tests run the real one.
#include <string>
#include <vector>

#include "tests/engine/support/ComposeFakes.h"

struct ZkEngineContext;
struct ZkFlowRecord;

int wrapped_udt_writeback(ZkEngineContext*, ZkFlowRecord*) __asm__("__wrap__Z17cmd_udt_writebackP15ZkEngineContextP12ZkFlowRecord");
int wrapped_udt_writeback(ZkEngineContext*, ZkFlowRecord*) {
  zktest::released.push_back("user-data");
  return 0;
}
