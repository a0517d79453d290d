#include "tests/engine/support/ValueFakes.h"

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace zktest {

ValueFakes value_fakes;
void reset_value_fakes() {
  value_fakes = ValueFakes{};
}

}  // namespace zktest

using zktest::value_fakes;

// The command and compose tests script the page-object read through a
// link-time wrapper; it reads for real unless ensure_scripted.
// Weak: only those binaries wrap the read.
extern "C" int __real__Z22eng_part_ensure_headerP15ZkEngineContextP15ZkContentHeader(ZkEngineContext*,
                                                                                       ZkContentHeader*)
    __attribute__((weak));
extern "C" int __wrap__Z22eng_part_ensure_headerP15ZkEngineContextP15ZkContentHeader(ZkEngineContext* ctx,
                                                                                       ZkContentHeader* part) {
  ++value_fakes.ensures;
  if (!value_fakes.ensure_scripted && __real__Z22eng_part_ensure_headerP15ZkEngineContextP15ZkContentHeader)
    return __real__Z22eng_part_ensure_headerP15ZkEngineContextP15ZkContentHeader(ctx, part);
  if (value_fakes.stop_in_ensure && ctx->globals->viewer) {
    ctx->globals->viewer->abort_flag = 1;
    ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
    return ZK_ERR_GENERAL;
  }
  if (value_fakes.ensure_result != 0) return value_fakes.ensure_result;
  static int body;
  part->body = &body;
  return ZK_OK;
}

// The command tests script the text flow's unit positions through a
// link-time wrapper of the real handler.
extern "C" int __real__Z22obj_text_unit_positionP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordtPi(
    ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t, int32_t*) __attribute__((weak));
extern "C" int __wrap__Z22obj_text_unit_positionP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordtPi(
    ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint16_t index, int32_t* out) {
  if (value_fakes.real_units && __real__Z22obj_text_unit_positionP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordtPi)
    return __real__Z22obj_text_unit_positionP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordtPi(ctx, flow, document,
                                                                                                   index, out);
  if (value_fakes.unit_result != 0) return value_fakes.unit_result;
  auto it = value_fakes.unit_positions.find(index);
  *out = it == value_fakes.unit_positions.end() ? -1 : it->second;
  return ZK_OK;
}

// The command tests script the progress record through a link-time wrapper
// of the real query.
// Weak: only the command binary wraps the query.
extern "C" int __real__Z16obj_progress_getP15ZkEngineContextP14DocumentRecordP14ProgressRecordPK11PlaceRecord(
    ZkEngineContext*, DocumentRecord*, ProgressRecord*, const PlaceRecord*) __attribute__((weak));
extern "C" int __wrap__Z16obj_progress_getP15ZkEngineContextP14DocumentRecordP14ProgressRecordPK11PlaceRecord(
    ZkEngineContext* ctx, DocumentRecord* document, ProgressRecord* out, const PlaceRecord* place) {
  if (value_fakes.real_progress &&
      __real__Z16obj_progress_getP15ZkEngineContextP14DocumentRecordP14ProgressRecordPK11PlaceRecord)
    return __real__Z16obj_progress_getP15ZkEngineContextP14DocumentRecordP14ProgressRecordPK11PlaceRecord(
        ctx, document, out, place);
  if (place) value_fakes.places.push_back(*place);
  if (value_fakes.progress_result != 0) return value_fakes.progress_result;
  *out = ProgressRecord{};
  out->percent = value_fakes.percent;
  return ZK_OK;
}
