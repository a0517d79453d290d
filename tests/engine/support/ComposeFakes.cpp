/*
 * Holds the state the engine wraps share and plays the host's image decoder without threads. A
 * decode gets an info, is queued by submit, and waits until the test calls run_jobs, which stores
 * the result and reports it to the engine; fetch fills the pixels and the job free ends the info.
 * Jobs, infos and counters are linked by the info's address, so freeing or cancelling has to
 * update the job list too.
 */
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/TimerFakes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkhost.h"

namespace zktest {
int resource_releases = 0;
int mig_frees = 0;
int release_result = 0;
std::function<int(int32_t, uint32_t*)> evict;
int evictions = 0;
std::vector<ResourceRef*> freed;
int detaches = 0;
int loads = 0;
bool load_fails = false;
std::vector<std::string> redraws;
std::vector<HostJob> jobs;
int32_t submit_result = 0;
std::function<int32_t(const HostJob&)> decide;
int32_t fetch_result = 0;
int live_infos = 0;
int cancels = 0;
std::function<int(ZkFlowRecord*, uint16_t)> load_block;
std::function<int(ZkFlowRecord*, uint16_t)> load_position;
int32_t udt_load_result = 0;
int32_t udt_create_result = 0;
int32_t index_result = 0;
std::function<int(DocumentRecord*)> markup_startup;
bool real_markup_startup = false;
std::vector<std::string> open_calls;
std::vector<std::string> released;
std::function<int(ZkEntryRef*)> read_entry;
int regions_released = 0;

namespace {
// Index of the first job not yet looked at; earlier jobs stay in the list for tests to inspect.
size_t next_job = 0;
}

int run_jobs() {
  int reported = 0;
  while (next_job < jobs.size()) {
    // The job is copied because a completion that submits another one can reallocate the vector.
    // The size is read again each round, so such a job is completed in the same call.
    HostJob job = jobs[next_job++];
    // This also guards the lines below from a null info, since freeing an info marks its job
    // cancelled.
    if (job.cancelled) continue;
    job.info->result = decide ? decide(job) : 0;
    eng_decode_complete_entry(job.resource, job.info->result, job.info->open_id);
    ++reported;
  }
  return reported;
}

void reset_fakes() {
  reset_timer_fakes();
  applied_colours.clear();
  page_full = nullptr;
  layers_scripted = false;
  compose_scripted = false;
  layers_image = nullptr;
  placed.clear();
  line_calls.clear();
  line_rebuild_result = 0;
  status_check_scripted = false;
  status_check_result = 0;
  resource_releases = mig_frees = release_result = 0;
  evict = nullptr;
  evictions = 0;
  freed.clear();
  detaches = loads = 0;
  load_fails = false;
  redraws.clear();
  jobs.clear();
  // The index must go back with the list: left at 3 after three jobs, it would make run_jobs pass
  // over the next three submitted. live_infos is not reset, as infos still allocated stay counted
  // until they are freed.
  next_job = 0;
  submit_result = fetch_result = 0;
  decide = nullptr;
  cancels = 0;
  load_block = load_position = nullptr;
  regions_released = 0;
  released.clear();
  read_entry = nullptr;
  udt_load_result = udt_create_result = index_result = 0;
  markup_startup = nullptr;
  open_calls.clear();
}

}  // namespace zktest

namespace zktest {
int32_t (*fetch_decoded)(const HostJob& job, BlendBuffer* image) = nullptr;
}

int32_t xsw_image_decode_info_new(uint8_t kind, const uint8_t* data, uint32_t size, XswDecodeInfo** out) {
  if (!out) return -255;
  *out = nullptr;
  if (!data) return -255;
  auto* info = static_cast<XswDecodeInfo*>(std::calloc(1, sizeof(XswDecodeInfo)));
  // Only the pointer is kept, so the caller's bytes must stay alive until the fetch reads the
  // first of them.
  info->data = data;
  info->size = size;
  info->kind = static_cast<int8_t>(kind);
  *out = info;
  ++zktest::live_infos;
  return 0;
}

int32_t xsw_image_decode_submit(uint8_t, const uint8_t* data, uint32_t size, int16_t max_width, int16_t max_height,
                                BlendBuffer* destination, void* resource, uint32_t open_id, XswDecodeInfo* info,
                                void*) {
  if (!info || !destination || !data) return -255;
  // A scripted refusal returns before anything is queued, so run_jobs never reports that
  // submission.
  if (zktest::submit_result != 0) return zktest::submit_result;
  info->open_id = open_id;
  // The job copies the encoded bytes, so a test can inspect them after the caller's buffer is
  // gone.
  zktest::jobs.push_back({info, static_cast<ResourceRef*>(resource), destination, open_id, max_width, max_height,
                          std::string(reinterpret_cast<const char*>(data), size), false});
  return 0;
}

// Fills the destination with the job's first byte as a grey level.
int32_t xsw_image_decode_fetch(void*, BlendBuffer* image, XswDecodeInfo* info) {
  if (!image || !info) return -255;
  if (zktest::fetch_result != 0) return zktest::fetch_result;
  if (zktest::fetch_decoded)  // the newest job: freed infos' addresses come back
    for (auto j = zktest::jobs.rbegin(); j != zktest::jobs.rend(); ++j)
      if (j->info == info) return zktest::fetch_decoded(*j, image);
  // Empty data gives level 0. Each pixel takes two bytes, low byte first, so a first byte of 0x41
  // is stored as 0x41, 0x00.
  uint16_t v = info->size ? info->data[0] : 0;
  for (int32_t i = 0; i < image->width * image->height; ++i) {
    image->pixels[2 * i] = static_cast<uint8_t>(v);
    image->pixels[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  return 0;
}

int32_t xsw_image_decode_job_free(void*, XswDecodeInfo* info) {
  if (!info) return 0;
  // Jobs let go of the info before it is freed; otherwise run_jobs would write a result into
  // released memory.
  for (auto& j : zktest::jobs)
    if (j.info == info) j.info = nullptr, j.cancelled = true;
  std::free(info);
  --zktest::live_infos;
  return 0;
}

// Cancelling only stops the report: the info stays allocated and counted in live_infos until the
// job free.
int32_t xsw_image_decode_cancel(void*, XswDecodeInfo* info) {
  if (!info) return -255;
  ++zktest::cancels;
  for (auto& j : zktest::jobs)
    if (j.info == info) j.cancelled = true;
  return 0;
}

namespace zktest {
// reset_fakes writes to these, so they need a definition even where the wraps that use them are
// not linked.
std::vector<uint16_t> applied_colours;
bool status_check_scripted = false;
int32_t status_check_result = 0;
}

namespace zktest {
std::vector<std::string> line_calls;
int32_t line_rebuild_result = 0;
}

namespace zktest {
bool layers_scripted = false;
ZkImageHandle* layers_image = nullptr;
std::vector<std::string> placed;
}

namespace zktest {
std::function<int(CompositionState*)> page_full;
bool compose_scripted = false;
}

