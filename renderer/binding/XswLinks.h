// Links under a point and rectangles of text ranges: the link record the
// facade reads, what the engine reports at a point, and the entry points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "renderer/binding/SelectionGeometry.h"
#include "renderer/binding/XswEntryPoints.h"

// One link hit. type: 0 none, 1 web address, 2 position in the book, 3
// image. The image buffer is the caller's.
struct _LinkInfo {
  static constexpr size_t kTextChars = 1025;
  static constexpr size_t kShortChars = 20;
  static constexpr size_t kLongChars = 257;
  char32_t text[kTextChars];
  uint16_t type;
  char32_t shortText[kShortChars];
  char32_t longText[kLongChars];
  uint8_t* image;
  uint32_t imageSize;
};

// What command 278 reports about the point of its point record. The
// engine's request records name none of these words, so the binding hands
// this record of its own as the command's out.
struct PointHitInfo {
  uint32_t classFlags = 0;
  int32_t hitFlag = 0;
  uint32_t detail = 0;
  int32_t lastFlag = 0;
  uint32_t subFlags = 0;
};

namespace zkbinding {
inline constexpr uint32_t kJumpLinkDetail = 0x200;
inline constexpr uint32_t kWebLinkDetail = 0x400;
inline constexpr uint32_t kImageClassFlags = 0x100 | 0x400;
}  // namespace zkbinding

// Without a record: found becomes 1 when a link lies near the point (and
// size the image's size for a picture). With one: the link is read into it;
// found must be non-zero from the probe.
int64_t xsw_get_link_info_point(XswHandle handle, uint16_t mode, const SelectionPoint* point, _LinkInfo* record,
                                uint64_t* found, uint64_t* imageSize);
// Rectangles of a range of a flow on the current page; without rects only
// the count, with them count is their room on entry.
int64_t xsw_get_range_rectangle(XswHandle handle, uint16_t mode, uint32_t flowIndex, uint32_t start, uint32_t end,
                                SelectionRect* rects, uint64_t* count);
// The selection's rectangles between two points (count-only without rects).
int64_t xsw_get_select_char_rectangle(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                      const SelectionPoint* end, SelectionRect* rects, uint64_t* count);
int64_t xsw_get_select_char_rectangle_offset_correct(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                                     const SelectionPoint* end, SelectionRect* rects,
                                                     uint64_t* count, uint16_t startCorrect, uint16_t endCorrect);
// The number of those rectangles only.
int64_t xsw_get_select_char_rectangle_count(XswHandle handle, uint16_t mode, const SelectionPoint* start,
                                            const SelectionPoint* end, uint64_t* count);
int64_t xsw_get_select_char_rectangle_count_offset_correct(XswHandle handle, uint16_t mode,
                                                           const SelectionPoint* start, const SelectionPoint* end,
                                                           uint64_t* count, uint16_t startCorrect,
                                                           uint16_t endCorrect);
// The characters inside rectangles; without text only the length.
int64_t xsw_get_select_char_rect(XswHandle handle, uint16_t mode, const SelectionRect* rects, uint64_t count,
                                 char32_t* text, uint64_t* length);
int64_t xsw_get_select_char_rect_without_text(XswHandle handle, uint16_t mode, const SelectionRect* rects,
                                              uint64_t count, uint64_t* length);

// Text search (one per book): start, end, the current hit, steps back and
// on (found becomes 1 when there is a hit), and a hit's rectangles on the
// current page.
struct _SearchTextResultInfo;
// mode 2 is the one whose results can be read; switchValue must not be 0.
int64_t xsw_start_search_text(XswHandle handle, const char32_t* text, uint64_t length, int32_t mode,
                              int32_t switchValue);
int64_t xsw_end_search_text(XswHandle handle);
int64_t xsw_get_search_text_current_result(XswHandle handle, _SearchTextResultInfo* out);
int64_t xsw_get_search_text_previous_result(XswHandle handle, uint8_t* found);
int64_t xsw_move_search_text_current_after(XswHandle handle, uint8_t* found);
int64_t xsw_get_search_text_rectangle(XswHandle handle, const _SearchTextResultInfo* hit, uint16_t mode,
                                      SelectionRect* rects, uint64_t* count);

// In view coordinates over the shown pages (paging mode): the selection's
// rectangles between two points into a new list the caller gives back with
// xsw_zknwrap_delete_rectangle_info; the link under a point, held by the
// binding object (null when there is none). 0, or -2 bad arguments, -9 not
// paging, -4 on no page, -1 the page cannot be made current, -3 no memory.
int64_t xsw_zknwrap_get_select_rectangle_info(XswHandle handle, int64_t startX, int64_t startY, int64_t endX,
                                              int64_t endY, int64_t magnification, SelectionRect** out,
                                              uint64_t* count);
void xsw_zknwrap_delete_rectangle_info(SelectionRect** list);
int64_t xsw_zknwrap_get_link_info(XswHandle handle, int64_t x, int64_t y, int64_t magnification, _LinkInfo** out);
// The latest selection again with marker data: flags gets both pages'
// neighbourhood flags. The string form points text at the selection's text
// (held by the binding object); no marker changes.
int64_t xsw_zknwrap_make_marker_use_latest_select_rectangle(XswHandle handle, uint16_t* flags);
int64_t xsw_zknwrap_get_string_use_latest_select_rectangle(XswHandle handle, const char32_t** text);
// Applies the latest selection and changes the stored markers by the mode:
// no bit of 0xF a new marker, 1 / 2 / 3 joined with the marker before,
// after or both; widening (8) and overwriting (4) answer -1.
int64_t xsw_zknwrap_power_on_marker_use_latest_select_rectangle(XswHandle handle, uint16_t mode);
