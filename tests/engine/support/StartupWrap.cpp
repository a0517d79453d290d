// The markup start-up behind a linker wrap: the book-open tests record it
// and script its answer; the real one runs when a test asks for it.
#include "engine/command/zkcommand.h"
#include "tests/engine/support/ComposeFakes.h"

#define ZK_STARTUP _Z18cmd_markup_startupP15ZkEngineContextP14DocumentRecord
#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)

extern "C" {
int ZK_CAT(__real_, ZK_STARTUP)(ZkEngineContext* ctx, DocumentRecord* document);

int ZK_CAT(__wrap_, ZK_STARTUP)(ZkEngineContext* ctx, DocumentRecord* document) {
  zktest::open_calls.push_back("startup");
  if (zktest::markup_startup) return zktest::markup_startup(document);
  return zktest::real_markup_startup ? ZK_CAT(__real_, ZK_STARTUP)(ctx, document) : 0;
}
}
