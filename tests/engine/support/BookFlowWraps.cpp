// The base tests script the binary book's block loaders and record the
// releases of blocks, object files and fixed-layout regions through wraps;
// unscripted loaders are the real ones.
#include "engine/base/zkbase.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/ComposeFakes.h"

extern "C" {
int __real__Z19obj_flow_block_loadP15ZkEngineContextP12ZkFlowRecordt(ZkEngineContext*, ZkFlowRecord*, uint16_t);
int __real__Z22obj_flow_position_loadP15ZkEngineContextP12ZkFlowRecordt(ZkEngineContext*, ZkFlowRecord*,
                                                                        uint16_t);
int __real__Z17obj_block_releaseP15ZkEngineContextP11BlockRecord(ZkEngineContext*, BlockRecord*);

int __wrap__Z19obj_flow_block_loadP15ZkEngineContextP12ZkFlowRecordt(ZkEngineContext* ctx, ZkFlowRecord* flow,
                                                                     uint16_t index) {
  if (zktest::load_block) return zktest::load_block(flow, index);
  return __real__Z19obj_flow_block_loadP15ZkEngineContextP12ZkFlowRecordt(ctx, flow, index);
}
int __wrap__Z22obj_flow_position_loadP15ZkEngineContextP12ZkFlowRecordt(ZkEngineContext* ctx, ZkFlowRecord* flow,
                                                                        uint16_t index) {
  if (zktest::load_position) return zktest::load_position(flow, index);
  return __real__Z22obj_flow_position_loadP15ZkEngineContextP12ZkFlowRecordt(ctx, flow, index);
}
int __wrap__Z17obj_block_releaseP15ZkEngineContextP11BlockRecord(ZkEngineContext* ctx, BlockRecord* block) {
  zktest::released.push_back("block");
  return __real__Z17obj_block_releaseP15ZkEngineContextP11BlockRecord(ctx, block);
}
// The tests hand objects stand-in file pointers: recorded, not closed.
int __wrap__Z21obj_file_record_closeP15ZkEngineContextPv(ZkEngineContext*, void*) {
  zktest::released.push_back("file");
  return 0;
}
int __wrap__Z18obj_region_releaseP15ZkEngineContextP14ZkLayoutRegion(ZkEngineContext*, ZkLayoutRegion*) {
  ++zktest::regions_released;
  return 0;
}
// A line attribute the book-open tests can tell from the position.
uint16_t __wrap__Z18obj_line_attributeP15ZkEngineContextP14DocumentRecordi(ZkEngineContext*, DocumentRecord*,
                                                                          int32_t position) {
  return static_cast<uint16_t>(position % 7);
}
}
