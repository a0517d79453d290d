// Entry points of marker making and editing, in the pattern of the other
// entry points: the global lock, a handle check and an exception number
// (0 for success). Points are in the page's coordinates of the mode.
#pragma once

#include <cstdint>

#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/SelectionGeometry.h"
#include "renderer/binding/XswEntryPoints.h"

int64_t xsw_set_marker(XswHandle handle, uint16_t mode, const SelectionPoint* start, const SelectionPoint* now);
int64_t xsw_check_arround_marker(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                 const SelectionPoint* now, uint16_t* flags);
int64_t xsw_connect_marker(XswHandle handle, uint16_t mode, const SelectionPoint* start, const SelectionPoint* now,
                           uint16_t type, uint16_t* result);
int64_t xsw_connect_edit_marker(XswHandle handle, uint16_t type, uint16_t* result);
int64_t xsw_tap_to_page_marker(XswHandle handle, uint16_t mode, const SelectionPoint* point, _MarkerInfo* out,
                               uint64_t* count);
int64_t xsw_delete_marker(XswHandle handle, uint16_t mode, const SelectionPoint* point);
int64_t xsw_check_marker_edit(XswHandle handle, uint16_t mode, const SelectionPoint* point, uint16_t end,
                              uint16_t* result);
int64_t xsw_edit_marker(XswHandle handle, uint16_t mode, const SelectionPoint* point, uint16_t* flags);
int64_t xsw_marker_edit_end(XswHandle handle);
// The same with the offset corrections (1 snaps the start or the end to the
// page's first or last character).
int64_t xsw_set_marker_offset_correct(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                      const SelectionPoint* now, uint16_t startCorrect, uint16_t endCorrect);
int64_t xsw_check_arround_marker_offset_correct(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                                const SelectionPoint* now, uint16_t startCorrect,
                                                uint16_t endCorrect, uint16_t* flags);
int64_t xsw_connect_marker_offset_correct(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                          const SelectionPoint* now, uint16_t startCorrect, uint16_t endCorrect,
                                          uint16_t type, uint16_t* result);
int64_t xsw_edit_marker_offset_correct(XswHandle handle, uint16_t mode, const SelectionPoint* point,
                                       uint16_t startCorrect, uint16_t endCorrect, uint16_t* flags);
// Without records: the number of stored markers into count. With room for
// capacity records: every marker, comments cut at commentMax characters.
int64_t xsw_get_marker_list(XswHandle handle, _MarkerInfo* records, uint64_t capacity, uint64_t* count,
                            int64_t commentMax);
// The 16-digit position of the marker's start into out (capacity
// characters with the NUL).
int64_t xsw_get_marker_page_position(XswHandle handle, const _MarkerInfo* marker, char32_t* out, int64_t capacity);
// Joins two marker records into one (left alone when they overlap) and
// stores it.
int64_t xsw_connect_marker_items(XswHandle handle, const _MarkerInfo* a, const _MarkerInfo* b);
// The four bytes of the colour new markers get.
int64_t xsw_get_marker_color(XswHandle handle, uint8_t* colour);
int64_t xsw_store_marker(XswHandle handle, const _MarkerInfo* marker);
