// The memory pool and its table of open contents, typed record heads, pointer
// arrays, element stacks and linked lists.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZkEngineContext;
struct ZkEngineGlobals;
struct DocumentStyle;

// ---------------------------------------------------------------- pool

using ZkPoolAllocFn = void* (*)(size_t size);
using ZkPoolFreeFn = void (*)(void* pointer);

inline constexpr uint32_t kZkPoolLists = 62;
inline constexpr uint32_t kZkPoolHeaderSize = 864;     // header in front of every extra chunk
inline constexpr uint32_t kZkPoolBlockHeader = 8;
inline constexpr uint32_t kZkPoolMinBlock = 24;
inline constexpr uint32_t kZkPoolAlign = 8;            // payloads hold pointers
inline constexpr uint32_t kZkPoolLimit = 0xF000000;    // root pool budget
inline constexpr uint32_t kZkPoolChunkSize = 12347928; // one extra chunk, header included
inline constexpr uint32_t kZkPoolMaxRegion = 0xFFFFFF; // block sizes are 24-bit

// Chunk header of a pool; the first chunk's header is embedded in the
// globals, extra chunks carry it in their first kZkPoolHeaderSize bytes.
struct ZkMemPool {
  uint8_t* region;
  uint8_t* first_block;
  uint32_t region_size;
  uint8_t* last_block;
  uint8_t* free_lists[kZkPoolLists];
  uint32_t used;
  uint32_t failed;
  uint32_t limit;
  ZkPoolAllocFn alloc_cb;
  ZkPoolFreeFn free_cb;
  uint32_t growable;
  ZkMemPool* prev_chunk;
  ZkMemPool* next_chunk;
  uint32_t chunk_size;
  void* served_object;
  ZkMemPool* parent;
  // Kept for the header's layout; the root's process-wide state follows the
  // header in EngineGlobalState, because its tables do not fit here.
  alignas(8) uint8_t reserved[240];
  ZkMemPool* next_child;
};
static_assert(sizeof(ZkMemPool) <= kZkPoolHeaderSize, "chunk header must fit its slot");

struct EngineContentObject;

// One entry of the table of open contents: a registration serial (0 = free)
// and the content object it belongs to.
struct EngineOpenContent {
  uint32_t serial;
  EngineContentObject* object;
};
inline constexpr uint32_t kZkOpenContents = 20;

// The process-wide root pool, from which extra chunks are drawn, and the
// command layer's state: its served_object is the content object whose
// command is running (its engine context is the object's second word).
struct EngineGlobalState : ZkMemPool {
  uint32_t serial_counter;
  EngineOpenContent open_contents[kZkOpenContents];
};

void* eng_pool_alloc(ZkMemPool* pool, uint32_t size);
void* eng_pool_calloc(ZkMemPool* pool, uint32_t count, uint32_t size);
void* eng_pool_realloc(ZkMemPool* pool, void* pointer, uint32_t size);
void eng_pool_free(ZkMemPool* pool, void* pointer);
int eng_pool_setup(ZkMemPool* pool, ZkMemPool* parent, void* served_object, ZkMemPool* prev_chunk,
                   uint32_t chunk_size, ZkPoolAllocFn alloc_cb, ZkPoolFreeFn free_cb,
                   uint32_t growable);
int eng_pool_chunk_init(ZkMemPool* pool, void* region, uint32_t region_size);
int eng_pool_chunk_reset(ZkMemPool* pool);
int eng_pool_attach(ZkMemPool* pool);
int eng_pool_detach(ZkMemPool* pool);
int eng_pool_release_chunks(ZkMemPool* pool);
EngineGlobalState* eng_root_pool_create(void* ignored, int create);
EngineGlobalState* eng_root_pool_get();
int eng_root_pool_destroy();
uint32_t eng_root_pool_default_size(EngineGlobalState* root);

// A record's block from the context pool; null, with -17 in last_error,
// when the pool is exhausted.
void* eng_record_alloc(ZkEngineContext* ctx, uint32_t size);
// Typed records begin with their kind and the operation that releases what
// they hold; the setter stores both (-252 for a null record).
using ZkRecordRelease = int (*)(ZkEngineContext* ctx, void* record);
struct ZkTypedHead {
  int32_t kind;
  ZkRecordRelease release;
};
int eng_record_set_type(void* record, int32_t kind, ZkRecordRelease release);

// The same operations for code handed the context as a trailing argument.
void* eng_ctx_alloc(uint32_t size, ZkEngineContext* ctx);
void* eng_ctx_calloc(uint32_t count, uint32_t size, ZkEngineContext* ctx);
void eng_ctx_free(void* pointer, ZkEngineContext* ctx);
void* eng_ctx_realloc(void* pointer, uint32_t size, ZkEngineContext* ctx);

// ------------------------------------------------- arrays and stacks

struct ZkPtrArray {
  void** items;
  uint32_t count;
  uint32_t capacity;
  uint16_t step;
};

struct ZkElemStack {
  uint8_t* data;
  uint32_t count;
  uint32_t used;
  uint16_t elem_size;
  uint32_t capacity;
  uint16_t step;
};

int eng_ptrarray_init(ZkEngineContext* ctx, ZkPtrArray* array, uint32_t capacity, uint16_t step);
int eng_ptrarray_free(ZkEngineContext* ctx, ZkPtrArray* array);
uint32_t eng_ptrarray_count(const ZkPtrArray* array);
void* eng_ptrarray_get(const ZkPtrArray* array, uint32_t index);
int eng_array_append(ZkEngineContext* ctx, ZkPtrArray* array, void* element);
int eng_array_append_unique(ZkEngineContext* ctx, ZkPtrArray* array, void* element);
int eng_array_insert_at(ZkEngineContext* ctx, ZkPtrArray* array, uint32_t index, void* element);
int eng_array_reserve(ZkEngineContext* ctx, ZkPtrArray* array, uint32_t n);
int eng_array_insert_array(ZkEngineContext* ctx, ZkPtrArray* array, uint32_t index,
                           const ZkPtrArray* other);
void* eng_array_last(const ZkPtrArray* array);
void* eng_array_pop(ZkPtrArray* array);
void* eng_array_remove_at(ZkPtrArray* array, uint32_t index);
int eng_array_remove_range(ZkPtrArray* array, uint32_t start, uint32_t n);
int eng_array_assign(ZkEngineContext* ctx, ZkPtrArray* array, const ZkPtrArray* other);

int eng_elemstack_init(ZkEngineContext* ctx, ZkElemStack* stack, uint32_t capacity, uint16_t step,
                       uint16_t elem_size);
int eng_elemstack_clear(ZkElemStack* stack);
int eng_elemstack_free(ZkEngineContext* ctx, ZkElemStack* stack);
int eng_elemstack_push(ZkEngineContext* ctx, ZkElemStack* stack, const void* element);
void* eng_elemstack_pop(ZkElemStack* stack);

// A doubly linked list of nodes that carry a pointer each; the nodes come
// from the context pool, the data belong to the caller.
struct ZkListNode {
  ZkListNode* next;
  ZkListNode* prev;
  void* data;
};
struct ZkList {
  ZkListNode* head;
  ZkListNode* tail;
};

int eng_list_init(ZkList* list);
// Frees the nodes, not their data; -255 when head and tail disagree.
int eng_list_free(ZkEngineContext* ctx, ZkList* list);
// -17 in last_error and -255 when out of memory.
int eng_list_append(ZkEngineContext* ctx, ZkList* list, void* data);
int eng_list_unlink(ZkList* list, ZkListNode* node);
int eng_list_node_free(ZkEngineContext* ctx, ZkListNode* node);
// The node holding the pointer, or null; polls the abort check before each
// node (a stop stores -253 in the viewer's abort_status).
ZkListNode* eng_list_find_data(ZkEngineContext* ctx, ZkList* list, const void* data);
