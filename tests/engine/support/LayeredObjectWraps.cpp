// Entry reads and layer placement behind linker wraps: a test scripts them
// through ComposeFakes.h; unscripted, the real ones run.
#include <set>
#include <string>

#include "engine/base/zkbase.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/ComposeFakes.h"

namespace {
// References whose resolved record the test owns: never freed here.
std::set<ZkEntryRef*> scripted_refs;
}  // namespace

extern "C" {
int __real__Z14obj_entry_readP15ZkEngineContextP15ZkContentHeadertP10ZkEntryRef(ZkEngineContext*, ZkContentHeader*,
                                                                               uint16_t, ZkEntryRef*);
int __real__Z17obj_entry_releaseP15ZkEngineContextP10ZkEntryRef(ZkEngineContext*, ZkEntryRef*);
ZkImageHandle* __real__Z22obj_layers_first_imageP15ZkEngineContextPv(ZkEngineContext*, void*);
int __real__Z15obj_layer_placeP15ZkEngineContextPvt(ZkEngineContext*, void*, uint16_t);
int __real__Z21obj_layer_place_imageP15ZkEngineContextPvP13ZkImageHandle(ZkEngineContext*, void*, ZkImageHandle*);

int __wrap__Z14obj_entry_readP15ZkEngineContextP15ZkContentHeadertP10ZkEntryRef(ZkEngineContext* ctx,
                                                                               ZkContentHeader* owner,
                                                                               uint16_t index, ZkEntryRef* ref) {
  // Entry reads are scripted by read_entry alone; layers_scripted governs only the layer functions
  // below.
  if (!zktest::read_entry)
    return __real__Z14obj_entry_readP15ZkEngineContextP15ZkContentHeadertP10ZkEntryRef(ctx, owner, index, ref);
  const int r = zktest::read_entry(ref);
  // Only a successful read is remembered, by the address of the reference. After a failed one, a
  // release of the same reference goes to the real function.
  if (r == 0) scripted_refs.insert(ref);
  return r;
}
int __wrap__Z17obj_entry_releaseP15ZkEngineContextP10ZkEntryRef(ZkEngineContext* ctx, ZkEntryRef* ref) {
  // Erasing both tests and forgets the reference, so a second release of it reaches the real one.
  // Each scripted read needs its release through the same address: an entry left behind would make
  // a later reference at that address skip the real release.
  if (scripted_refs.erase(ref)) {
    // The record belongs to the test, so the pointer is dropped without freeing what it points to.
    ref->resolved = nullptr;
    return 0;
  }
  return __real__Z17obj_entry_releaseP15ZkEngineContextP10ZkEntryRef(ctx, ref);
}
ZkImageHandle* __wrap__Z22obj_layers_first_imageP15ZkEngineContextPv(ZkEngineContext* ctx, void* layers) {
  // The set image is returned as it stands, null included, and layers is not looked at.
  if (zktest::layers_scripted) return zktest::layers_image;
  return __real__Z22obj_layers_first_imageP15ZkEngineContextPv(ctx, layers);
}
int __wrap__Z15obj_layer_placeP15ZkEngineContextPvt(ZkEngineContext* ctx, void* layers, uint16_t layer) {
  if (!zktest::layers_scripted) return __real__Z15obj_layer_placeP15ZkEngineContextPvt(ctx, layers, layer);
  // Layer 3 is logged as "layer:3"; image placements go into the same list, so the order between
  // the two kinds can be checked.
  zktest::placed.push_back("layer:" + std::to_string(layer));
  return 0;
}
int __wrap__Z21obj_layer_place_imageP15ZkEngineContextPvP13ZkImageHandle(ZkEngineContext* ctx, void* layers,
                                                                        ZkImageHandle* image) {
  if (!zktest::layers_scripted)
    return __real__Z21obj_layer_place_imageP15ZkEngineContextPvP13ZkImageHandle(ctx, layers, image);
  zktest::placed.push_back("image");
  return 0;
}
}
