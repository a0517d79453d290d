// The first layout's object-layer steps behind linker wraps: they are
// recorded and answer the scripted result unless a test asks for the real
// steps on a real book.
#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/OpenFakes.h"

#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)
#define ZK_GEOMETRY _Z21obj_item_set_geometryP15ZkEngineContextP11SectionItemPKs
#define ZK_STYLE _Z19obj_doc_apply_styleP15ZkEngineContextP14DocumentRecordP18ViewSettingsRecord
#define ZK_PREPARE _Z16obj_flow_prepareP15ZkEngineContextP14DocumentRecordPv
#define ZK_START _Z19obj_item_goto_startP15ZkEngineContextP14DocumentRecordj
#define ZK_ACTIVATE _Z17obj_flow_activateP15ZkEngineContextP14DocumentRecordP15ZkContentHeader

extern "C" {
int ZK_CAT(__real_, ZK_GEOMETRY)(ZkEngineContext*, SectionItem*, const int16_t*);
int ZK_CAT(__real_, ZK_STYLE)(ZkEngineContext*, DocumentRecord*, ViewSettingsRecord*);
int ZK_CAT(__real_, ZK_PREPARE)(ZkEngineContext*, DocumentRecord*, void*);
int ZK_CAT(__real_, ZK_START)(ZkEngineContext*, DocumentRecord*, uint32_t);
int ZK_CAT(__real_, ZK_ACTIVATE)(ZkEngineContext*, DocumentRecord*, ZkContentHeader*);

int ZK_CAT(__wrap_, ZK_GEOMETRY)(ZkEngineContext* ctx, SectionItem* item, const int16_t* geometry) {
  if (!zktest::real_first_layout) return zktest::open_fake("obj_item_set_geometry");
  return ZK_CAT(__real_, ZK_GEOMETRY)(ctx, item, geometry);
}
int ZK_CAT(__wrap_, ZK_STYLE)(ZkEngineContext* ctx, DocumentRecord* document, ViewSettingsRecord* style) {
  if (!zktest::real_first_layout) return zktest::open_fake("obj_doc_apply_style");
  return ZK_CAT(__real_, ZK_STYLE)(ctx, document, style);
}
int ZK_CAT(__wrap_, ZK_PREPARE)(ZkEngineContext* ctx, DocumentRecord* document, void* flow) {
  if (!zktest::real_first_layout) return zktest::open_fake("obj_flow_prepare");
  return ZK_CAT(__real_, ZK_PREPARE)(ctx, document, flow);
}
int ZK_CAT(__wrap_, ZK_START)(ZkEngineContext* ctx, DocumentRecord* document, uint32_t flags) {
  if (!zktest::real_first_layout) return zktest::open_fake("obj_item_goto_start");
  return ZK_CAT(__real_, ZK_START)(ctx, document, flags);
}
// The flow activation always runs; the road tests see that it did.
int ZK_CAT(__wrap_, ZK_ACTIVATE)(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow) {
  zktest::lower_calls.emplace_back("obj_flow_activate");
  return ZK_CAT(__real_, ZK_ACTIVATE)(ctx, document, flow);
}
}
