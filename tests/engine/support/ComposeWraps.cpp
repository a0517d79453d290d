// The composition layer's entries the base layer calls, behind linker wraps:
// tests of the base's drivers script them (compose_scripted); otherwise the
// real ones run.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"

// An argument next to ## is pasted without being expanded, so the name must first pass through a
// macro that does not paste it. That way ZK_REAL(ZK_FULL) becomes
// __real__Z19lay_float_page_full... and not __real_ZK_FULL.
#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)
#define ZK_REAL(name) ZK_CAT(__real_, name)
#define ZK_WRAP(name) ZK_CAT(__wrap_, name)
// These are mangled C++ names: 19 is the length of lay_float_page_full, and P15ZkEngineContext is
// a pointer to a type whose name has 15 letters. Changing a function's name or parameters changes
// its symbol, so the macro and the linker's wrap option must change with it. The return type is
// not part of the symbol, so the linker does not notice a mismatch there.
#define ZK_FULL _Z19lay_float_page_fullP15ZkEngineContextP16CompositionState
#define ZK_REBUILD _Z16lay_line_rebuildP15ZkEngineContextP10LineRecord
#define ZK_RELAYOUT _Z17lay_line_relayoutP15ZkEngineContextP14DocumentRecordP10LineRecord
#define ZK_CLEAR _Z18lay_objplace_clearP15ZkEngineContextP14DocumentRecordPv
#define ZK_EMPTY _Z18lay_objplace_emptyP15ZkEngineContextP14DocumentRecordPv
#define ZK_FIT _Z19lay_page_fit_objectP15ZkEngineContextP14DocumentRecordP16CompositionState
#define ZK_RUN _Z16lay_objplace_runP15ZkEngineContextP14DocumentRecordPv
#define ZK_STATUS _Z16cmd_status_checkP15ZkEngineContextP12ViewerRecordPv

using zktest::compose_scripted;

extern "C" {
// C linkage keeps the compiler from mangling these already mangled names a second time. The linker
// binds each __real_ name to the engine's own function and sends calls to the plain symbol to the
// __wrap_ one.
int ZK_REAL(ZK_FULL)(ZkEngineContext*, CompositionState*);
int ZK_REAL(ZK_REBUILD)(ZkEngineContext*, LineRecord*);
int ZK_REAL(ZK_RELAYOUT)(ZkEngineContext*, DocumentRecord*, LineRecord*);
int ZK_REAL(ZK_CLEAR)(ZkEngineContext*, DocumentRecord*, void*);
int ZK_REAL(ZK_EMPTY)(ZkEngineContext*, DocumentRecord*, void*);
int ZK_REAL(ZK_FIT)(ZkEngineContext*, DocumentRecord*, CompositionState*);
int ZK_REAL(ZK_RUN)(ZkEngineContext*, DocumentRecord*, void*);
int32_t ZK_REAL(ZK_STATUS)(ZkEngineContext*, ViewerRecord*, void*);

// The script is an optional callable that sees only the composition state; without one the answer
// is 0.
int ZK_WRAP(ZK_FULL)(ZkEngineContext* ctx, CompositionState* state) {
  if (!compose_scripted) return ZK_REAL(ZK_FULL)(ctx, state);
  return zktest::page_full ? zktest::page_full(state) : 0;
}
// Rebuild, relayout, fit and objplace all append to line_calls, so a test can check their order
// relative to each other.
int ZK_WRAP(ZK_REBUILD)(ZkEngineContext* ctx, LineRecord* line) {
  if (!compose_scripted) return ZK_REAL(ZK_REBUILD)(ctx, line);
  zktest::line_calls.push_back("rebuild");
  return zktest::line_rebuild_result;
}
int ZK_WRAP(ZK_RELAYOUT)(ZkEngineContext* ctx, DocumentRecord* document, LineRecord* line) {
  if (!compose_scripted) return ZK_REAL(ZK_RELAYOUT)(ctx, document, line);
  zktest::line_calls.push_back("relayout");
  return 0;
}
// Recorded in released, apart from the line calls. The placement itself is left untouched while
// scripted.
int ZK_WRAP(ZK_CLEAR)(ZkEngineContext* ctx, DocumentRecord* document, void* placement) {
  if (!compose_scripted) return ZK_REAL(ZK_CLEAR)(ctx, document, placement);
  zktest::released.push_back("placement");
  return 0;
}
int ZK_WRAP(ZK_EMPTY)(ZkEngineContext* ctx, DocumentRecord* document, void* placement) {
  if (!compose_scripted) return ZK_REAL(ZK_EMPTY)(ctx, document, placement);
  zktest::released.push_back("placement entries");
  return 0;
}
int ZK_WRAP(ZK_FIT)(ZkEngineContext* ctx, DocumentRecord* document, CompositionState* state) {
  if (!compose_scripted) return ZK_REAL(ZK_FIT)(ctx, document, state);
  zktest::line_calls.push_back("fit");
  return 0;
}
int ZK_WRAP(ZK_RUN)(ZkEngineContext* ctx, DocumentRecord* document, void* placement) {
  if (!compose_scripted) return ZK_REAL(ZK_RUN)(ctx, document, placement);
  zktest::line_calls.push_back("objplace");
  return 0;
}
// The command layer's status check: scripted for the decode progress tests.
int32_t ZK_WRAP(ZK_STATUS)(ZkEngineContext* ctx, ViewerRecord* viewer, void* in) {
  // This has its own switch, so the status check can be scripted while the composition entries
  // stay real, and the other way round.
  if (!zktest::status_check_scripted) return ZK_REAL(ZK_STATUS)(ctx, viewer, in);
  return zktest::status_check_result;
}
}
