// Typed engine records: lookup, creation, the clean-mark state machine and
// freeing; the hit-result record and its readers; points in item
// coordinates. The rows of the table are in typed_rows.cpp.
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

constexpr uint16_t kCleanMark = 1;

ZkMemPool* pool_of(ZkEngineContext* ctx) {
  return ctx && ctx->globals ? &ctx->globals->pool : nullptr;
}

uint16_t& code_of(void* record) {
  return *static_cast<uint16_t*>(record);
}

bool is_viewer(const ViewerRecord* viewer) {
  return cmd_typed_is(viewer, 2);
}

ViewerRecord* current_viewer(ZkEngineContext* ctx) {
  ViewerRecord* viewer = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  return is_viewer(viewer) ? viewer : nullptr;
}

// The descriptor a record is checked against: the given one, whose code
// must be the record's type, or the one its type finds.
const EngineTypeDescriptor* descriptor_for(ZkEngineContext* ctx, void* record,
                                           const EngineTypeDescriptor* descriptor) {
  uint16_t type = code_of(record) & 0xFFFE;
  if (descriptor) return descriptor->type == type && type != 0 ? descriptor : nullptr;
  const EngineTypeDescriptor* found = cmd_typed_find_descriptor(ctx, type);
  return found->type != 0 ? found : nullptr;
}

}  // namespace

const EngineTypeDescriptor* cmd_typed_find_descriptor(ZkEngineContext*, uint16_t code) {
  const EngineTypeDescriptor* row = kEngineTypeDescriptors;
  while (row->type != 0 && row->type != code) ++row;
  return row;
}

void* cmd_typed_array_new(ZkEngineContext* ctx, const EngineTypeDescriptor* descriptor, uint32_t count) {
  if (!descriptor || count == 0 || descriptor->element_size == 0) return nullptr;
  ZkMemPool* pool = pool_of(ctx);
  if (!pool) return nullptr;
  uint64_t total = static_cast<uint64_t>(count) * descriptor->element_size;
  auto* block = total <= UINT32_MAX
                    ? static_cast<uint8_t*>(eng_pool_alloc(pool, static_cast<uint32_t>(total)))
                    : nullptr;
  if (!block) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  std::memset(block, 0, total);
  for (uint32_t i = 0; i < count; ++i) {
    void* record = block + static_cast<uint64_t>(i) * descriptor->element_size;
    code_of(record) = descriptor->type | kCleanMark;
    if (cmd_typed_init(ctx, record, descriptor) != ZK_OK) {
      // The records made before give back what their init took, or it
      // would stay on the pool with no owner.
      for (uint32_t k = 0; k < i; ++k)
        cmd_typed_clear(ctx, block + static_cast<uint64_t>(k) * descriptor->element_size, descriptor);
      eng_pool_free(pool, block);
      return nullptr;
    }
  }
  return block;
}

int32_t cmd_typed_init(ZkEngineContext* ctx, void* record, const EngineTypeDescriptor* descriptor) {
  if (!record) return ZK_ERR_GENERAL;
  if (descriptor) {
    // The memory is taken as raw: nothing in it is released.
    code_of(record) = descriptor->type | kCleanMark;
  } else {
    descriptor = descriptor_for(ctx, record, nullptr);
    if (!descriptor) return ZK_ERR_GENERAL;
    if ((code_of(record) & kCleanMark) == 0) {
      int32_t rc = cmd_typed_clear(ctx, record, descriptor);
      if (rc != ZK_OK) return rc;
    }
  }
  if (descriptor->init) {
    int32_t rc = descriptor->init(ctx, record);
    if (rc != ZK_OK) return rc;
  }
  code_of(record) &= static_cast<uint16_t>(~kCleanMark);
  return ZK_OK;
}

int32_t cmd_typed_clear(ZkEngineContext* ctx, void* record, const EngineTypeDescriptor* descriptor) {
  if (!record) return ZK_ERR_GENERAL;
  if (code_of(record) & kCleanMark) return ZK_OK;
  descriptor = descriptor_for(ctx, record, descriptor);
  if (!descriptor) return ZK_ERR_GENERAL;
  if (descriptor->release) {
    int32_t rc = descriptor->release(ctx, record);
    if (rc != ZK_OK) return rc;
  }
  code_of(record) |= kCleanMark;
  return ZK_OK;
}

int32_t cmd_typed_array_free(ZkEngineContext* ctx, void* records, const EngineTypeDescriptor* descriptor,
                             uint32_t count) {
  if (!records || count == 0) return ZK_ERR_GENERAL;
  descriptor = descriptor_for(ctx, records, descriptor);
  if (!descriptor) return ZK_ERR_GENERAL;
  if (descriptor->release) {
    auto* block = static_cast<uint8_t*>(records);
    for (uint32_t i = 0; i < count; ++i) {
      void* record = block + static_cast<uint64_t>(i) * descriptor->element_size;
      descriptor->release(ctx, record);
    }
  }
  eng_pool_free(pool_of(ctx), records);
  return ZK_OK;
}

int32_t cmd_grid_free(ZkEngineContext* ctx, GridRecord* grid) {
  if (!grid) return ZK_ERR_ARGUMENT;
  // The cells go with the type-184 release, whatever the clean mark says.
  return cmd_typed_array_free(ctx, grid, kTypeDesc184, 1);
}

HitResult* cmd_hit_result_new(ZkEngineContext* ctx) {
  return static_cast<HitResult*>(cmd_typed_array_new(ctx, kTypeDesc74, 1));
}

int32_t cmd_hit_result_free(ZkEngineContext* ctx, HitResult* record) {
  if (!cmd_typed_is(record, 74)) return ZK_ERR_ARGUMENT;
  return cmd_typed_array_free(ctx, record, kTypeDesc74, 1);
}

namespace {

// The readers' share of the viewer result convention: 0 without a viewer,
// -252 in both result words for a missing record.
template <typename Field>
int32_t read_hit(ZkEngineContext* ctx, const HitResult* record, Field field) {
  ViewerRecord* viewer = current_viewer(ctx);
  if (!viewer) return 0;
  viewer->abort_flag = 0;
  viewer->abort_status = 0;
  int32_t code = record ? ZK_OK : ZK_ERR_ARGUMENT;
  viewer->abort_status = code;
  viewer->last_result = code;
  return record ? field(*record) : 0;
}

}  // namespace

int32_t cmd_hit_result_kind(ZkEngineContext* ctx, const HitResult* record) {
  return read_hit(ctx, record, [](const HitResult& r) { return r.kind; });
}

int32_t cmd_hit_result_detail(ZkEngineContext* ctx, const HitResult* record) {
  return read_hit(ctx, record, [](const HitResult& r) { return r.detail; });
}

int32_t cmd_hit_result_selected(ZkEngineContext* ctx, const HitResult* record) {
  return read_hit(ctx, record, [](const HitResult& r) { return r.selected; });
}

int32_t cmd_hit_result_sub_value(ZkEngineContext* ctx, const HitResult* record) {
  return read_hit(ctx, record, [](const HitResult& r) { return static_cast<int32_t>(r.sub_value); });
}

int32_t cmd_hit_result_extra(ZkEngineContext* ctx, const HitResult* record) {
  return read_hit(ctx, record, [](const HitResult& r) { return r.extra; });
}

int32_t cmd_point_to_item(ViewerRecord* viewer, int16_t* x, int16_t* y) {
  if (!is_viewer(viewer)) return ZK_ERR_WRONG_TYPE;
  viewer->abort_flag = 0;
  viewer->abort_status = 0;
  int32_t code = ZK_OK;
  DocumentRecord* document = viewer->document;
  if (!x || !y) {
    code = ZK_ERR_ARGUMENT;
  } else if (!document || document->current_index < 0 || !document->items ||
             document->current_index >= document->item_count || !document->items[document->current_index]) {
    code = ZK_ERR_GENERAL;
  } else {
    const SectionItem* item = document->items[document->current_index];
    *x = static_cast<int16_t>(*x - item->origin[0]);
    *y = static_cast<int16_t>(*y - item->origin[1]);
  }
  viewer->abort_status = code;
  viewer->last_result = code;
  return code;
}

int32_t cmd_typed_free_text_block(ZkEngineContext* ctx, TextBlockHolder* record) {
  if (!record) return ZK_ERR_ARGUMENT;
  if (kTypeDesc4->release(ctx, record) != ZK_OK) return ZK_ERR_GENERAL;
  eng_pool_free(pool_of(ctx), record);
  return ZK_OK;
}
