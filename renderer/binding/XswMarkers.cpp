/*
 * Takes calls made with a plain handle to the binding's selection and marker store, and hands a
 * failure back as a number instead of an exception. The calls that make, join, edit or find
 * markers from points go through the selection, while listing and storing whole records go
 * straight to the store. The short forms forward to their offset_correct twins with zeros, so such
 * an operation has one body to change. Arguments are checked inside that body, because only there
 * does a throw become the returned number.
 */
#include "renderer/binding/XswMarkers.h"

#include <cstring>
#include <memory>

#include "renderer/binding/EntryPoint.h"
#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/binding/MarkerSelection.h"
#include "renderer/binding/XmdfBinding.h"

using zkbinding::runEntryPoint;

namespace {

// Asks for the store as well, although only the selection is returned: a selection without a store
// counts as no content. The reference belongs to the binding, so use it inside the entry point's
// body only.
MarkerSelection& selectionOf(XmdfBinding& b) {
  if (!b.selection || !b.markerStore) throwBindingFailure(XmdfException::kNoContent);
  return *b.selection;
}

// Throws on false, so later statements of the body do not run. Call it before the first change or
// dereference.
void check(bool ok) {
  if (!ok) throwBindingFailure(XmdfException::kBadArgument);
}

// A missing store fails before the cache is touched. The cached lists go before the put, so that
// no list built without the new record outlives it; without a cache there is nothing to drop.
void storeRecord(XmdfBinding& b, const _MarkerInfo& record) {
  if (!b.markerStore) throwBindingFailure(XmdfException::kNoContent);
  if (b.pageMetaCache) b.pageMetaCache->invalidateLists();
  b.markerStore->put(&record);
}

}  // namespace

int64_t xsw_set_marker(XswHandle handle, uint16_t mode, const SelectionPoint* start, const SelectionPoint* now) {
  return xsw_set_marker_offset_correct(handle, mode, start, now, 0, 0);
}

int64_t xsw_check_arround_marker(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                 const SelectionPoint* now, uint16_t* flags) {
  return xsw_check_arround_marker_offset_correct(handle, mode, start, now, 0, 0, flags);
}

int64_t xsw_connect_marker(XswHandle handle, uint16_t mode, const SelectionPoint* start, const SelectionPoint* now,
                           uint16_t type, uint16_t* result) {
  return xsw_connect_marker_offset_correct(handle, mode, start, now, 0, 0, type, result);
}

// The result pointer is tested before the join, so a null one is refused with the markers
// unchanged.
int64_t xsw_connect_edit_marker(XswHandle handle, uint16_t type, uint16_t* result) {
  return runEntryPoint(handle, [&](XmdfBinding& b) {
    check(result);
    *result = selectionOf(b).connectEditMarker(type);
  });
}

int64_t xsw_tap_to_page_marker(XswHandle handle, uint16_t mode, const SelectionPoint* point, _MarkerInfo* out,
                               uint64_t* count) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { selectionOf(b).markersAtPoint(mode, point, out, count); });
}

int64_t xsw_delete_marker(XswHandle handle, uint16_t mode, const SelectionPoint* point) {
  return runEntryPoint(handle, [&](XmdfBinding& b) {
    check(point);
    selectionOf(b).deleteMarker(mode, *point);
  });
}

int64_t xsw_check_marker_edit(XswHandle handle, uint16_t mode, const SelectionPoint* point, uint16_t end,
                              uint16_t* result) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { selectionOf(b).grabEnd(mode, point, end, result); });
}

int64_t xsw_edit_marker(XswHandle handle, uint16_t mode, const SelectionPoint* point, uint16_t* flags) {
  return xsw_edit_marker_offset_correct(handle, mode, point, 0, 0, flags);
}

int64_t xsw_marker_edit_end(XswHandle handle) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { selectionOf(b).endEdit(); });
}

// Needs the store only, so the list can be read while the binding has no selection.
int64_t xsw_get_marker_list(XswHandle handle, _MarkerInfo* records, uint64_t capacity, uint64_t* count,
                            int64_t commentMax) {
  return runEntryPoint(handle, [&](XmdfBinding& b) {
    if (!b.markerStore) throwBindingFailure(XmdfException::kNoContent);
    b.markerStore->getMarkers(records, size_t(capacity), count, commentMax);
  });
}

int64_t xsw_get_marker_page_position(XswHandle handle, const _MarkerInfo* marker, char32_t* out, int64_t capacity) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.getMarkerPagePosition(marker, out, capacity); });
}

int64_t xsw_set_marker_offset_correct(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                      const SelectionPoint* now, uint16_t startCorrect, uint16_t endCorrect) {
  return runEntryPoint(handle, [&](XmdfBinding& b) {
    // makeMarker takes references, so null must be refused before the dereference.
    check(start && now);
    selectionOf(b).makeMarker(mode, *start, *now, {startCorrect, endCorrect});
  });
}

int64_t xsw_check_arround_marker_offset_correct(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                                const SelectionPoint* now, uint16_t startCorrect,
                                                uint16_t endCorrect, uint16_t* flags) {
  return runEntryPoint(handle, [&](XmdfBinding& b) {
    // The points go on as pointers here, so this body does not test them; the two nulls are
    // further arguments this entry point has no values for.
    selectionOf(b).checkAround(mode, start, now, flags, nullptr, nullptr, {startCorrect, endCorrect});
  });
}

int64_t xsw_connect_marker_offset_correct(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                          const SelectionPoint* now, uint16_t startCorrect, uint16_t endCorrect,
                                          uint16_t type, uint16_t* result) {
  return runEntryPoint(handle, [&](XmdfBinding& b) {
    // The result is written after connectMarker returns, so a failed call leaves the caller's
    // value as it was.
    check(start && now && result);
    *result = selectionOf(b).connectMarker(mode, *start, *now, type, {startCorrect, endCorrect});
  });
}

int64_t xsw_edit_marker_offset_correct(XswHandle handle, uint16_t mode, const SelectionPoint* point,
                                       uint16_t startCorrect, uint16_t endCorrect, uint16_t* flags) {
  return runEntryPoint(handle, [&](XmdfBinding& b) {
    check(point);
    selectionOf(b).editMarker(mode, *point, flags, {startCorrect, endCorrect});
  });
}

int64_t xsw_connect_marker_items(XswHandle handle, const _MarkerInfo* a, const _MarkerInfo* b) {
  return runEntryPoint(handle, [&](XmdfBinding& binding) {
    auto joined = std::make_unique<_MarkerInfo>();
    // Zeroed so that a first character in StartPos can only come from join. When join leaves the
    // record alone, StartPos[0] stays 0, nothing is stored and the call still returns 0.
    std::memset(static_cast<void*>(joined.get()), 0, sizeof *joined);
    selectionOf(binding).join(a, b, joined.get());
    if (joined->StartPos[0]) storeRecord(binding, *joined);
  });
}

int64_t xsw_get_marker_color(XswHandle handle, uint8_t* colour) {
  return runEntryPoint(handle, [&](XmdfBinding& b) {
    check(colour);
    b.layout().newMarkerColour(colour);
  });
}

int64_t xsw_store_marker(XswHandle handle, const _MarkerInfo* marker) {
  return runEntryPoint(handle, [&](XmdfBinding& b) {
    check(marker);
    // Goes through storeRecord and not directly to the store, so that the cached lists are dropped
    // too.
    storeRecord(b, *marker);
  });
}
