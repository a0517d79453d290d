// The control entry: the one function the binding calls. It serves one
// command for one content object at a time, with the object made the
// served object so that engine code reaches its context.
#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/command/accounting.h"
#include "engine/command/zkcommand.h"

namespace {

using zkcmd::platform_alloc;
using zkcmd::platform_free;
using zkcmd::unaccount;

// Pool sizes in bytes; cmd_pool_size_for_type gives the small one to types 1 and 3 and the large
// one to the other types up to 5.
constexpr uint32_t kSmallPool = 4194304;
constexpr uint32_t kLargePool = 12347928;

ContentObjectRecord* record_of(const EngineContentObject* object) {
  return static_cast<ContentObjectRecord*>(object->record);
}

// Runs the switch of the object's kind, or the database-backed dispatcher.
int32_t dispatch(EngineContentObject* object, uint16_t command, void* argument, void* out, void* second) {
  ContentObjectRecord* record = record_of(object);
  // A close skips the database-backed dispatcher even in mode 1, so it goes through the kind
  // checks and the kind switch below.
  if (record->mode_word == 1 && command != CMD_CONTENT_CLOSE)
    return bvf_cmd_dispatch(object, command, argument, out, second);
  uint8_t kind = record->kind;
  if (kind == 8 || kind == 10) return ZK_ERR_KIND_NOT_SERVED;
  if (kind == 12 || kind == 14 || kind > 15) return ZK_ERR_REFUSED;
  return cmd_kind_switch(object, kind, command, argument, out);
}

// Bounded length of a 16-bit string: counting stops at limit.
uint32_t length16(const uint16_t* s, uint32_t limit) {
  // The limit is tested before the unit is read, so with limit 256 nothing past s[255] is touched
  // and a longer string gives 256.
  uint32_t n = 0;
  while (n < limit && s[n]) ++n;
  return n;
}

}  // namespace

void cmd_object_record_init(ContentObjectRecord* record) {
  if (!record) return;
  std::memset(record, 0, sizeof(ContentObjectRecord));
  record->option_byte = 1;
  record->paging_word = 1;
}

uint8_t cmd_object_kind(const EngineContentObject* object) {
  return object && object->record ? record_of(object)->kind : 0;
}

// Gives 0 for an unknown type and also when the pool would not fit the budget, so the caller needs
// one test only.
uint32_t cmd_pool_size_for_type(uint16_t type) {
  EngineGlobalState* root = cmd_global_state();
  if (!root || type > 5) return 0;
  uint32_t size = type == 1 || type == 3 ? kSmallPool : kLargePool;
  // The sum is made in 64 bits so it cannot wrap. With 1,000,000 bytes used and a limit of
  // 5,000,000, type 1 would need 5,194,304 and gets 0.
  return static_cast<uint64_t>(root->used) + size <= root->limit ? size : 0;
}

int32_t cmd_engine_start(void*, void*) {
  // A second start without a shutdown in between fails and leaves the running engine as it is.
  if (cmd_global_state()) return ZK_ERR_POOL_FAILED;
  return eng_root_pool_start() == ZK_OK ? ZK_OK : ZK_ERR_POOL_FAILED;
}

// Closes whatever content is still open, then frees the shared tables, and the root pool last.
// Without a started engine there is nothing to do and the answer is ZK_OK.
int32_t cmd_engine_shutdown() {
  EngineGlobalState* root = cmd_global_state();
  if (!root) return ZK_OK;
  int32_t result = ZK_OK;
  for (uint32_t i = 0; i < kZkOpenContents; ++i) {
    EngineOpenContent& entry = root->open_contents[i];
    if (entry.serial == 0) continue;
    if (EngineContentObject* object = entry.object) {
      // Types 1 and 3 skip the position step and go straight to the close.
      if (object->creation_type != 1 && object->creation_type != 3)
        cmd_control(object, CMD_POSITION_AND_CLOSE, nullptr, nullptr, nullptr);
      cmd_control(object, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
    }
    root->open_contents[i] = EngineOpenContent{};
    // A content still open at shutdown makes the result a failure even when its close works.
    result = ZK_ERR_STEP_FAILED;
  }
  if (ZkEngineContext* tables = eng_engine_context()) eng_globals_free(tables);
  if (eng_root_pool_destroy() != ZK_OK) result = ZK_ERR_STEP_FAILED;
  return result;
}

int32_t cmd_content_create(void* request, void* out) {
  auto* made = static_cast<ContentCreateOut*>(out);
  if (!made) return ZK_ERR_NULL_ARGUMENT;
  uint16_t type = request ? static_cast<const ContentCreateRequest*>(request)->type : 0;
  // Cleared before the first check that can fail, so a caller never reads a stale object after an
  // error.
  made->object = nullptr;
  if (type == 3 || type == 4) return ZK_ERR_STEP_FAILED;
  // Nothing to account a content to before the engine is started.
  EngineGlobalState* root = cmd_global_state();
  if (!root) return ZK_ERR_STEP_FAILED;

  auto* handle = static_cast<EngineContentObject*>(platform_alloc(root, sizeof(EngineContentObject)));
  if (!handle) return ZK_ERR_POOL_FAILED;
  root->used += sizeof(EngineContentObject);
  std::memset(handle, 0, sizeof(EngineContentObject));
  // The handle must be served before its context is made, because cmd_engine_context_create passes
  // the served object to the pool setup.
  root->served_object = handle;
  auto* record = static_cast<ContentObjectRecord*>(platform_alloc(root, sizeof(ContentObjectRecord)));
  // Undoes the handle and, when it was allocated, the record. The context needs no undo here,
  // since a failed cmd_engine_context_start leaves none.
  auto fail = [&](int32_t code) {
    if (record) {
      unaccount(root, sizeof(ContentObjectRecord));
      platform_free(root, record);
    }
    unaccount(root, sizeof(EngineContentObject));
    platform_free(root, handle);
    root->served_object = nullptr;
    made->object = nullptr;
    return code;
  };
  if (!record) return fail(ZK_ERR_POOL_FAILED);
  root->used += sizeof(ContentObjectRecord);
  cmd_object_record_init(record);
  handle->record = record;

  // Asked after the handle and record are accounted, so their bytes already count against the
  // limit.
  uint32_t size = cmd_pool_size_for_type(type);
  if (size == 0) return fail(ZK_ERR_STEP_FAILED);
  EngineContextInit init{size, nullptr, nullptr};
  int32_t r = cmd_engine_context_start(&init);
  made->host_value = init.host_object;
  if (r != ZK_OK) return fail(r == ZK_ERR_NO_MEMORY ? ZK_ERR_POOL_FAILED : ZK_ERR_STEP_FAILED);
  handle->context = init.context;
  handle->creation_type = type;
  record->kind = 0;
  made->object = handle;
  return ZK_OK;
}

int32_t cmd_content_close(EngineContentObject* object, void*) {
  EngineGlobalState* root = cmd_global_state();
  if (!object || !root) return ZK_ERR_STEP_FAILED;
  if (object->record) {
    unaccount(root, sizeof(ContentObjectRecord));
    platform_free(root, object->record);
    object->record = nullptr;
  }
  // This may free the object itself when it is the served one, so object must not be touched after
  // this call.
  int32_t stopped = cmd_engine_context_stop(object->context);
  // Still set only when the stop did not free the served object, for example after a failed host
  // stop; a successful stop has nulled it, which prevents a second free.
  if (auto* served = static_cast<EngineContentObject*>(root->served_object)) {
    unaccount(root, sizeof(EngineContentObject));
    platform_free(root, served);
    root->served_object = nullptr;
  }
  return stopped == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

void* cmd_record_new_on(EngineContentObject* object, uint32_t type) {
  EngineGlobalState* root = cmd_global_state();
  if (!object || !root) return nullptr;
  // The served object is swapped for the length of the call and put back, so this also works while
  // another object is being served.
  void* previous = root->served_object;
  root->served_object = object;
  void* record = cmd_record_new_by_type(object, type);
  root->served_object = previous;
  return record;
}

int32_t cmd_record_free_on(EngineContentObject* object, void* record) {
  EngineGlobalState* root = cmd_global_state();
  if (!object || !root) return ZK_ERR_NULL_ARGUMENT;
  void* previous = root->served_object;
  root->served_object = object;
  int32_t r = cmd_record_free_by_type(object, record);
  root->served_object = previous;
  return r;
}

int32_t cmd_open_name_check(const EngineOpenParams* request) {
  if (!request || !request->path) return ZK_ERR_NULL_ARGUMENT;
  // A limit of 256 is enough to tell the longest accepted path, 255 units, from one too long.
  uint32_t n = length16(request->path, 256);
  if (n < 3 || n > 255) return ZK_ERR_NULL_ARGUMENT;
  // The access string is optional and may have up to 16 units; counting to 17 shows that it is
  // longer.
  if (request->access && length16(request->access, 17) > 16) return ZK_ERR_NULL_ARGUMENT;
  return ZK_OK;
}

int32_t cmd_control(EngineContentObject* object, uint16_t command, void* argument, void* out,
                    void* second_argument) {
  // Create, shutdown and start are handled before the object check because they work without an
  // object.
  if (command == CMD_CONTENT_CREATE) {
    if (EngineGlobalState* root = cmd_global_state()) root->served_object = nullptr;
    int32_t r = cmd_content_create(argument, out);
    if (r != ZK_OK) return r;
    EngineContentObject* made = static_cast<ContentCreateOut*>(out)->object;
    made->context->globals->last_error = ZK_OK;
    // The new object was served only while its context was made.
    cmd_global_state()->served_object = nullptr;
    return ZK_OK;
  }
  if (command == CMD_ENGINE_SHUTDOWN) return cmd_engine_shutdown();
  if (command == CMD_ENGINE_START) return cmd_engine_start(argument, out);
  if (!object) return ZK_ERR_NULL_ARGUMENT;
  EngineGlobalState* root = cmd_global_state();
  if (!root || !object->record || !object->context || !object->context->globals) return ZK_ERR_STEP_FAILED;

  // With nothing served before, the object itself stays served afterwards. If A was served that
  // way and B is called next, B is served during its command and A is put back.
  void* remembered = root->served_object ? root->served_object : object;
  root->served_object = object;
  ZkEngineGlobals* g = object->context->globals;
  ContentObjectRecord* record = record_of(object);
  // Both error marks are cleared here so that what is read at the end belongs to this command.
  g->last_error = ZK_OK;
  g->pool.failed = 0;

  // Every way out puts the previous served object back, so that a refused
  // or failed command never leaves another object's context current.
  auto leave = [&](int32_t code) {
    root->served_object = remembered;
    return code;
  };
  bool refused = false;
  // A viewer whose status word is 1 refuses all commands but these three, which must get through
  // in that state.
  if (command != CMD_CONTENT_CLOSE && command != CMD_GET_KIND_STATUS && command != CMD_POSITION_AND_CLOSE &&
      record->viewer) {
    int32_t status = 0;
    if (cmd_viewer_get_status_word(object->context, record->viewer, &status) != ZK_OK)
      return leave(ZK_ERR_STEP_FAILED);
    refused = status == 1;
  }
  if (!refused && command != CMD_CONTENT_CLOSE) {
    // The busy word keeps a second command from running inside the first on the same object. Only
    // this refusal is reported to the completion callback; one from the viewer status is just
    // returned.
    if (record->busy_word == 0) {
      record->busy_word = 1;
    } else {
      if (record->completion) record->completion(command, ZK_ERR_REFUSED, argument, out, second_argument);
      refused = true;
    }
  }
  if (refused) {
    int32_t error = g->last_error;
    g->last_error = ZK_OK;
    return leave(error == ZK_ERR_NO_MEMORY ? ZK_ERR_POOL_FAILED : ZK_ERR_REFUSED);
  }

  int32_t result = dispatch(object, command, argument, out, second_argument);
  // After a close the record and the globals may be freed, so the follow-up, the busy word, the
  // completion and the error marks below are all skipped.
  if (command == CMD_CONTENT_CLOSE) {
    // The object may be gone: only its address is compared.
    root->served_object = remembered == object ? nullptr : remembered;
    return result;
  }
  // The follow-up runs only after success and can turn it into a failure; the classification then
  // sees either result.
  if (result == ZK_OK) result = cmd_follow_up(object, command);
  result = cmd_result_classify(object, command, result);
  // Cleared before the completion is called, so a command sent from inside it is not refused as
  // busy.
  record->busy_word = 0;
  if (record->completion) record->completion(command, result, argument, out, second_argument);
  // A failed pool allocation only renames a result that is already an error, while a no-memory
  // last error, tested next, replaces even ZK_OK.
  if (result != ZK_OK && g->pool.failed == 1) result = ZK_ERR_POOL_FAILED;
  int32_t error = g->last_error;
  g->last_error = ZK_OK;
  if (error == ZK_ERR_NO_MEMORY) result = ZK_ERR_POOL_FAILED;
  return leave(result);
}
