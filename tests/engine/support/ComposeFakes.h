// Test state the engine tests' wraps of the composition and layered-object
// entries keep, and the host decoder the decode queue calls (a stand-in
// where the real host is not linked): they count calls and answer what the
// test sets. No engine function is stood in for here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ResourceRef;
struct BlendBuffer;
struct XswDecodeInfo;
struct ZkFlowRecord;
struct ZkEntryRef;
struct DocumentRecord;
struct ZkImageHandle;
struct CompositionState;
struct BlockRecord;

namespace zktest {

extern int resource_releases;
extern int mig_frees;
extern int release_result;  // what lay_resource_release answers
// Stands in for the eviction of lay_resource_min_level: sets evicted and
// answers a result; unset, nothing is evicted.
extern std::function<int(int32_t level, uint32_t* evicted)> evict;
extern int evictions;  // calls so far
// Resources freed (lay_resource_free), detached, loaded; load_fails makes
// lay_resource_load answer null.
extern std::vector<ResourceRef*> freed;
extern int detaches;
extern int loads;
extern bool load_fails;
// Redraws called, by name ("page", "db", "db-object").
extern std::vector<std::string> redraws;

// The host decoder: submitted jobs wait until run_jobs completes them in
// order (as the binding's completion loop does after each command), with
// the result decide gives (0 unset).
struct HostJob {
  XswDecodeInfo* info;
  ResourceRef* resource;
  BlendBuffer* destination;
  uint32_t session;
  int16_t max_width;
  int16_t max_height;
  std::string bytes;
  bool cancelled;
};
extern std::vector<HostJob> jobs;  // every submitted job, in order
extern int32_t submit_result;      // what submit answers (0)
extern std::function<int32_t(const HostJob&)> decide;
extern int32_t fetch_result;       // what fetch answers (0)
// Set while a DecodingHost (DecodeHost.h) lives: fetch decodes the job.
extern int32_t (*fetch_decoded)(const HostJob& job, BlendBuffer* image);
extern int live_infos;             // infos made and not yet freed
extern int cancels;
// Completes the pending jobs; returns how many were reported.
int run_jobs();

// Block loaders of flows (unset: fail).
extern std::function<int(ZkFlowRecord* flow, uint16_t index)> load_block;
extern std::function<int(ZkFlowRecord* flow, uint16_t index)> load_position;
extern int regions_released;

// Owned parts of flows and objects released so far, by name; what the
// entry reader answers (unset: the real reader; see LayeredObjectWraps.cpp).
extern std::vector<std::string> released;
extern std::function<int(ZkEntryRef* ref)> read_entry;

// Opening: what the user-data load and create, the index build and the
// markup start-up answer; the calls made, by name ("udt-load", "udt-create",
// "state-load", "index", "index-counted", "startup", "part:1", "part:0",
// "prepare").
extern int32_t udt_load_result;
extern int32_t udt_create_result;
extern int32_t index_result;
extern std::function<int(DocumentRecord* document)> markup_startup;
// Unscripted, the markup start-up answers 0 unless this asks for the real one.
extern bool real_markup_startup;
extern std::vector<std::string> open_calls;

// Colours given to layer sets (LayerWraps.cpp); where ComposeWraps.cpp is
// linked and status_check_scripted is set, what the command layer's status
// check answers.
extern std::vector<uint16_t> applied_colours;
extern bool status_check_scripted;
extern int32_t status_check_result;

// Line rebuilds and re-layouts, in order; what the rebuild answers.
extern std::vector<std::string> line_calls;
extern int32_t line_rebuild_result;

// Set, layer placement is scripted: the first image of any layer set is
// layers_image, and layers and images placed are recorded in order.
extern bool layers_scripted;
extern ZkImageHandle* layers_image;
extern std::vector<std::string> placed;

// Flow composition: the full-page test (unset: never full).
extern std::function<int(CompositionState*)> page_full;
// Where ComposeWraps.cpp is linked: true makes the page-full test, the
// object-page fit and run, the line rebuild and re-layout and the placement
// clear answer as above (the rebuild, re-layout, fit and run logged in
// line_calls, the clear in released as "placement"); false (reset) runs the
// real ones.
extern bool compose_scripted;

void reset_fakes();

}  // namespace zktest
