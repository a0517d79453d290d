// An open toy book with the selection geometry and the marker selection
// the open made, and helpers to store markers of flow 0.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "renderer/binding/BindingText.h"
#include "renderer/binding/MarkerSelection.h"
#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/PositionKey.h"
#include "tests/renderer/support/OpenBook.h"

namespace standin {

// The number is both the source of the record's unique key and its colour value; start and end are
// offsets within flow 0.
struct StoredMarker {
  uint64_t number;
  uint32_t start, end;
};

class MarkerFixture : public OpenBookTest {
 protected:
  // The base goes first, as it opens the book and binding() dereferences the handle that the open
  // returns.
  void SetUp() override {
    OpenBookTest::SetUp();
    geometry = binding().selectionGeometry.get();
    selection = binding().selection.get();
    ASSERT_TRUE(geometry && selection);
  }
  // Records are large: kept on the heap.
  static std::unique_ptr<_MarkerInfo> record(const StoredMarker& m) {
    auto r = std::make_unique<_MarkerInfo>();
    // Fields that are not filled in below read as zero.
    std::memset(static_cast<void*>(r.get()), 0, sizeof *r);
    zkbinding::copyTextField(r->UniqueKey, _MarkerInfo::kKeyChars, zkbinding::formatUniqueKey(m.number));
    zkbinding::copyTextField(r->StartPos, _MarkerInfo::kPosChars, zkbinding::formatMarkerKey({0, m.start}));
    zkbinding::copyTextField(r->EndPos, _MarkerInfo::kPosChars, zkbinding::formatMarkerKey({0, m.end}));
    r->Color = int64_t(m.number);
    return r;
  }
  // Passes the markers as the second list, with the first one null and of length zero.
  void store(const std::vector<StoredMarker>& markers) {
    std::vector<_MarkerInfo> records(markers.size());
    for (size_t i = 0; i < markers.size(); ++i) records[i] = *record(markers[i]);
    binding().markerStore->setLists(nullptr, 0, records.data(), records.size());
  }
  // Reads through `handle`, since binding() is not const. The flow is dropped, so only number and
  // offsets are compared.
  std::vector<StoredMarker> stored() const {
    std::vector<StoredMarker> out;
    for (const MarkerItem& m : (*handle)->markerStore->markers()) out.push_back({m.number, m.start.offset, m.end.offset});
    return out;
  }
  // Each comparison adds 0 or 1. Commands sent during the open are not counted, because the base
  // clears the list after it.
  size_t count(uint16_t command) const {
    size_t n = 0;
    for (const Sent& s : engine.sent) n += s.command == command;
    return n;
  }

  // Both are borrowed from the open binding and must not be used once TearDown has closed the
  // handle.
  SelectionGeometry* geometry = nullptr;
  MarkerSelection* selection = nullptr;
};

// Lets a test compare stored() with an expected vector, where order matters too.
inline bool operator==(const StoredMarker& a, const StoredMarker& b) {
  return a.number == b.number && a.start == b.start && a.end == b.end;
}

}  // namespace standin
