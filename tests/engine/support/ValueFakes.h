// Fakes of the markup, composition, page-object and database steps that the
// value-record view operations call: tables the tests fill per case.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct AnchorNode;
struct PlaceRecord;
struct ZkContentHeader;

namespace zktest {

struct ValueFakes {
  std::map<int32_t, AnchorNode*> anchors;               // by anchor id
  // Where ShowStepWraps.cpp is linked: with lookup_scripted the object
  // lookup answers from anchors (or lookup_result) and counts its calls.
  bool lookup_scripted = false;
  int lookup_result = 0;
  int lookups = 0;
  // Where the page-object read is wrapped (command, compose): scripted by
  // ensure_result and stop_in_ensure, a body given on success.
  bool ensure_scripted = false;
  int ensure_result = 0;
  int ensures = 0;
  bool stop_in_ensure = false;                 // the abort poll stops the read
  int unit_result = 0;                         // -252: the kind has no such operation
  std::map<uint16_t, int32_t> unit_positions;  // missing: -1
  int progress_result = 0;
  uint16_t percent = 0;
  std::vector<PlaceRecord> places;  // what progress was asked for
  bool real_progress = false;       // the real query answers (a real book)
  bool real_units = false;          // the text flow's real unit positions (a real book)
  int parts_result = 0;
  uint32_t has_parts = 0;
  uint16_t part_direction = 0;
};
extern ValueFakes value_fakes;
void reset_value_fakes();

}  // namespace zktest
