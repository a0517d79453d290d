// Lookups by line number over a flow's line array, kept apart from the
// line operations so that they depend on nothing else.
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

namespace {

// A missing array, an index past the end and an empty slot all come back as null, so callers need
// one test.
const LineRecord* line_at(const ZkPtrArray* a, uint32_t i) {
  return a && a->items && i < a->count ? static_cast<const LineRecord*>(a->items[i]) : nullptr;
}

}  // namespace

int lay_lines_find_number(const ZkPtrArray* array, int32_t number, uint32_t* out) {
  if (!array || !out) return ZK_ERR_GENERAL;
  uint32_t count = array->items ? array->count : 0;
  if (count == 0) return ZK_ERR_NOT_FOUND;
  uint32_t low = 0, high = count;
  // Halving stops once fewer than 50 slots remain, and the scan below does the exact match: 60
  // ascending entries give mid 30 and leave 30 to scan. An empty slot cannot be compared, so it
  // moves low up like a number that is not greater.
  while (high - low >= 50) {
    uint32_t mid = (low + high) / 2;
    const LineRecord* l = line_at(array, mid);
    if (l && l->number > number) high = mid;
    else low = mid;
  }
  for (uint32_t i = low; i < high; ++i) {
    const LineRecord* l = line_at(array, i);
    if (l && l->number == number) return *out = i, ZK_OK;
  }
  // Out of order: the whole array once more.
  for (uint32_t i = 0; i < count; ++i) {
    const LineRecord* l = line_at(array, i);
    if (l && l->number == number) return *out = i, ZK_OK;
  }
  // On this path *out keeps whatever the caller had in it.
  return ZK_ERR_NOT_FOUND;
}

int lay_lines_index_of_number(const ZkPtrArray* array, int32_t number, uint32_t* out) {
  return lay_lines_find_number(array, number, out);
}

int lay_lines_first_number(const ZkPtrArray* array, int32_t* out) {
  const LineRecord* l = array && array->count ? line_at(array, 0) : nullptr;
  if (!l || !out) return ZK_ERR_GENERAL;
  *out = l->number;
  return ZK_OK;
}

int lay_lines_last_number(const ZkPtrArray* array, int32_t* out) {
  const LineRecord* l = array && array->count ? line_at(array, array->count - 1) : nullptr;
  if (!l || !out) return ZK_ERR_GENERAL;
  *out = l->number;
  return ZK_OK;
}

// Shifts the numbers from slot from to the end; a from at or past count changes nothing and still
// succeeds. Inserting a line passes 1, removing one passes -1.
int lay_lines_renumber(ZkPtrArray* array, uint32_t from, int32_t delta) {
  if (!array) return ZK_ERR_GENERAL;
  for (uint32_t i = from; array->items && i < array->count; ++i)
    if (auto* l = static_cast<LineRecord*>(array->items[i])) l->number += delta;
  return ZK_OK;
}

void* lay_array_at_or_null(const ZkPtrArray* array, int32_t index) {
  // The sign is tested before the cast, which would turn a negative index into a large unsigned
  // one.
  if (!array || !array->items || index < 0 || static_cast<uint32_t>(index) >= array->count) return nullptr;
  return array->items[index];
}

