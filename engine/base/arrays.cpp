// Pointer arrays and element stacks on the context pool; they grow by a
// fixed step and never shrink.
#include "engine/zkengine.h"

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) { return ctx && ctx->globals ? &ctx->globals->pool : nullptr; }

void no_memory(ZkEngineContext* ctx) {
  if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
}

void** alloc_slots(ZkEngineContext* ctx, uint64_t slots) {
  if (slots * sizeof(void*) > UINT32_MAX) return nullptr;
  return static_cast<void**>(eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(slots * sizeof(void*))));
}

void copy_slots(void** dst, void* const* src, uint32_t n) {
  eng_memmove(dst, src, static_cast<int>(n * sizeof(void*)));
}

}  // namespace

int eng_ptrarray_init(ZkEngineContext* ctx, ZkPtrArray* array, uint32_t capacity, uint16_t step) {
  if (!array || step == 0) return ZK_ERR_GENERAL;
  array->items = nullptr;
  array->count = 0;
  array->capacity = capacity;
  array->step = step;
  if (capacity > 0) {
    array->items = alloc_slots(ctx, capacity);
    if (!array->items) {
      no_memory(ctx);
      return ZK_ERR_NO_MEMORY;
    }
  }
  return ZK_OK;
}

int eng_ptrarray_free(ZkEngineContext* ctx, ZkPtrArray* array) {
  if (!array) return ZK_ERR_GENERAL;
  if (array->items) eng_pool_free(pool_of(ctx), array->items);
  array->items = nullptr;
  array->count = 0;
  array->capacity = 0;
  return ZK_OK;
}

uint32_t eng_ptrarray_count(const ZkPtrArray* array) { return array ? array->count : UINT32_MAX; }

void* eng_ptrarray_get(const ZkPtrArray* array, uint32_t index) {
  if (!array || index >= array->count || !array->items) return nullptr;
  return array->items[index];
}

int eng_array_append(ZkEngineContext* ctx, ZkPtrArray* array, void* element) {
  if (!array || array->step == 0) return ZK_ERR_GENERAL;
  if (array->count >= array->capacity || !array->items) {
    uint64_t slots = static_cast<uint64_t>(array->count) + array->step;
    if (slots * sizeof(void*) > UINT32_MAX) {
      no_memory(ctx);
      return ZK_ERR_NO_MEMORY;
    }
    auto* items = static_cast<void**>(
        eng_pool_realloc(pool_of(ctx), array->items, static_cast<uint32_t>(slots * sizeof(void*))));
    if (!items) {
      no_memory(ctx);
      return ZK_ERR_NO_MEMORY;
    }
    array->items = items;
    array->capacity = static_cast<uint32_t>(slots);
  }
  array->items[array->count++] = element;
  return ZK_OK;
}

int eng_array_append_unique(ZkEngineContext* ctx, ZkPtrArray* array, void* element) {
  if (!array || !element) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; i < array->count; ++i)
    if (array->items[i] == element) return ZK_OK;
  return eng_array_append(ctx, array, element);
}

int eng_array_insert_at(ZkEngineContext* ctx, ZkPtrArray* array, uint32_t index, void* element) {
  if (!array || !element || index > array->count) return ZK_ERR_GENERAL;
  if (array->count < array->capacity && array->items) {
    copy_slots(array->items + index + 1, array->items + index, array->count - index);
    array->items[index] = element;
    ++array->count;
    return ZK_OK;
  }
  uint64_t slots = static_cast<uint64_t>(array->capacity) + array->step;
  if (slots <= array->count) slots = static_cast<uint64_t>(array->count) + array->step;
  void** items = alloc_slots(ctx, slots);
  if (!items) {
    no_memory(ctx);
    return ZK_ERR_NO_MEMORY;
  }
  if (array->items) {
    copy_slots(items, array->items, index);
    copy_slots(items + index + 1, array->items + index, array->count - index);
    eng_pool_free(pool_of(ctx), array->items);
  }
  items[index] = element;
  array->items = items;
  array->capacity = static_cast<uint32_t>(slots);
  ++array->count;
  return ZK_OK;
}

int eng_array_reserve(ZkEngineContext* ctx, ZkPtrArray* array, uint32_t n) {
  if (!array) return ZK_ERR_GENERAL;
  if (n < array->capacity) return ZK_OK;
  if (n == 0) return ZK_OK;
  void** items = alloc_slots(ctx, n);
  if (!items) {
    no_memory(ctx);
    return ZK_ERR_NO_MEMORY;
  }
  if (array->items) {
    copy_slots(items, array->items, array->count);
    eng_pool_free(pool_of(ctx), array->items);
  }
  array->items = items;
  array->capacity = n;
  return ZK_OK;
}

int eng_array_insert_array(ZkEngineContext* ctx, ZkPtrArray* array, uint32_t index,
                           const ZkPtrArray* other) {
  if (!array || !other || index > array->count) return ZK_ERR_GENERAL;
  uint32_t n = array->count, m = other->count;
  if (m == 0 || !other->items) return ZK_OK;
  uint64_t total = static_cast<uint64_t>(n) + m;
  if (total > UINT32_MAX / sizeof(void*)) {
    no_memory(ctx);
    return ZK_ERR_NO_MEMORY;
  }
  if (array->capacity >= total && array->items) {
    if (index == n) {
      copy_slots(array->items + n, other->items, m);
    } else {
      // The tail goes through a temporary block so that other may be this array.
      void** tail = alloc_slots(ctx, n - index);
      if (!tail) {
        no_memory(ctx);
        return ZK_ERR_NO_MEMORY;
      }
      copy_slots(tail, array->items + index, n - index);
      copy_slots(array->items + index, other->items, m);
      copy_slots(array->items + index + m, tail, n - index);
      eng_pool_free(pool_of(ctx), tail);
    }
    array->count = static_cast<uint32_t>(total);
    return ZK_OK;
  }
  if (n > 0) {
    uint64_t slots = total + array->step;
    void** items = alloc_slots(ctx, slots);
    if (!items) {
      no_memory(ctx);
      return ZK_ERR_NO_MEMORY;
    }
    copy_slots(items, array->items, index);
    copy_slots(items + index, other->items, m);
    copy_slots(items + index + m, array->items + index, n - index);
    eng_pool_free(pool_of(ctx), array->items);
    array->items = items;
    array->capacity = static_cast<uint32_t>(slots);
    array->count = static_cast<uint32_t>(total);
    return ZK_OK;
  }
  uint32_t capacity = other->capacity > m ? other->capacity : m;
  auto* items = static_cast<void**>(
      eng_pool_realloc(pool_of(ctx), array->items, static_cast<uint32_t>(capacity * sizeof(void*))));
  if (!items) {
    no_memory(ctx);
    return ZK_ERR_NO_MEMORY;
  }
  array->items = items;
  array->capacity = capacity;
  copy_slots(items, other->items, m);
  array->count = m;
  return ZK_OK;
}

void* eng_array_last(const ZkPtrArray* array) {
  if (!array || array->count == 0 || !array->items) return nullptr;
  return array->items[array->count - 1];
}

void* eng_array_pop(ZkPtrArray* array) {
  if (!array || array->count == 0 || !array->items) return nullptr;
  return array->items[--array->count];
}

void* eng_array_remove_at(ZkPtrArray* array, uint32_t index) {
  if (!array || index >= array->count || !array->items) return nullptr;
  void* element = array->items[index];
  if (!element) return nullptr;
  copy_slots(array->items + index, array->items + index + 1, array->count - index - 1);
  --array->count;
  return element;
}

int eng_array_remove_range(ZkPtrArray* array, uint32_t start, uint32_t n) {
  if (!array || start >= array->count || static_cast<uint64_t>(start) + n > array->count)
    return ZK_ERR_GENERAL;
  copy_slots(array->items + start, array->items + start + n, array->count - start - n);
  array->count -= n;
  return ZK_OK;
}

int eng_array_assign(ZkEngineContext* ctx, ZkPtrArray* array, const ZkPtrArray* other) {
  if (!array || !other) return ZK_ERR_GENERAL;
  if (array == other) return ZK_OK;
  if (array->count) eng_array_remove_range(array, 0, array->count);
  return eng_array_insert_array(ctx, array, 0, other);
}

int eng_elemstack_init(ZkEngineContext* ctx, ZkElemStack* stack, uint32_t capacity, uint16_t step,
                       uint16_t elem_size) {
  if (!stack || step == 0 || elem_size == 0) return ZK_ERR_GENERAL;
  stack->data = nullptr;
  stack->count = 0;
  stack->used = 0;
  stack->elem_size = elem_size;
  stack->capacity = capacity;
  stack->step = step;
  if (capacity > 0) {
    uint64_t bytes = static_cast<uint64_t>(capacity) * elem_size;
    if (bytes <= UINT32_MAX)
      stack->data = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(bytes)));
    if (!stack->data) {
      stack->capacity = 0;
      no_memory(ctx);
      return ZK_ERR_NO_MEMORY;
    }
  }
  return ZK_OK;
}

int eng_elemstack_clear(ZkElemStack* stack) {
  if (!stack) return ZK_ERR_GENERAL;
  *stack = ZkElemStack{};
  return ZK_OK;
}

int eng_elemstack_free(ZkEngineContext* ctx, ZkElemStack* stack) {
  if (!stack) return ZK_ERR_GENERAL;
  if (stack->data) eng_pool_free(pool_of(ctx), stack->data);
  *stack = ZkElemStack{};
  return ZK_OK;
}

int eng_elemstack_push(ZkEngineContext* ctx, ZkElemStack* stack, const void* element) {
  if (!stack || !element || stack->elem_size == 0 || stack->step == 0) return ZK_ERR_GENERAL;
  if (stack->count >= stack->capacity || !stack->data) {
    uint64_t bytes = static_cast<uint64_t>(stack->used) + static_cast<uint64_t>(stack->step) * stack->elem_size;
    uint8_t* data = nullptr;
    if (bytes <= UINT32_MAX)
      data = static_cast<uint8_t*>(eng_pool_realloc(pool_of(ctx), stack->data, static_cast<uint32_t>(bytes)));
    if (!data) {
      no_memory(ctx);
      return ZK_ERR_NO_MEMORY;
    }
    stack->data = data;
    stack->capacity = stack->count + stack->step;
  }
  eng_memcpy(stack->data + stack->used, element, stack->elem_size);
  ++stack->count;
  stack->used += stack->elem_size;
  return ZK_OK;
}

void* eng_elemstack_pop(ZkElemStack* stack) {
  if (!stack || stack->count == 0 || !stack->data) return nullptr;
  --stack->count;
  stack->used -= stack->elem_size;
  return stack->data + stack->used;
}
