// Turns points of a page into engine text selections: the two point
// records whose selection spans a drag, in the caller's coordinates (mode
// 1 bitmap pixels, mode 2 fractions of the page). No state of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/command/zkcommand.h"

class XmdfBinding;
struct _MarkerInfo;

struct SelectionPoint {
  double x = 0, y = 0;
};

// The callers' offset corrections: 1 snaps the drag's start (or end) to
// the page's first (or last) character.
struct SelectionSnaps {
  uint16_t start = 0, end = 0;
};

// A rectangle in the caller's coordinates.
struct SelectionRect {
  double x = 0, y = 0, height = 0, width = 0;
};

class SelectionGeometry {
 public:
  static constexpr int32_t kCharacterLimit = 20000;
  static constexpr int32_t kViewerMode = 1;

  explicit SelectionGeometry(XmdfBinding& binding) : binding_(binding) {}

  // The engine's 16-bit point of a caller's point; (30000, 1) for a mode
  // other than 1 or 2.
  void toEngine(uint16_t mode, SelectionPoint point, int16_t& x, int16_t& y) const;
  // Lets the engine select from one point record to the other; the end
  // record then carries the selected text and range.
  void selectBetween(ReqPoint* start, ReqPoint* end);
  // The start and end records whose selection is the range between the
  // points, or two nulls. The caller gives both records back.
  void rangeFromPoints(uint16_t mode, SelectionPoint start, SelectionPoint end, ReqPoint** outStart,
                       ReqPoint** outEnd, double threshold, SelectionSnaps snaps = {});
  // The highlight rectangles of the drag's range: kind 2 the range as
  // selected, kind 1 selected again from the end record. Without rects only
  // the count; with them count is their room on entry and the number
  // written on return.
  void rectsFromPoints(uint16_t mode, const SelectionPoint* start, const SelectionPoint* end, SelectionRect* rects,
                       uint64_t* count, int kind, SelectionSnaps snaps = {});
  // The text of the range the rectangles span. Without text only its length;
  // with it length is the buffer's room (text and NUL) on entry and the
  // text's length on return.
  void textFromRects(uint16_t mode, SelectionSnaps snaps, const SelectionRect* rects, uint64_t count,
                     char32_t* text, uint64_t* length);
  // The rectangles of a marker's first and last character; an end off the
  // page leaves its output alone.
  void markerEnds(const _MarkerInfo* marker, uint16_t mode, SelectionRect* start, SelectionRect* end);
  // A caller's rectangle of an engine box.
  SelectionRect toCaller(uint16_t mode, const ReqRect& box) const;
  // A caller's point of an engine point; (30000, 1) for a bad mode.
  SelectionPoint fromEngine(uint16_t mode, int16_t x, int16_t y) const;
  // Half the layout's font size: the drag threshold of rectangles and ranges.
  double dragThreshold() const;

 private:
  // Moves a or b onto the page's first or last character as the snaps ask.
  void snapToPage(uint16_t mode, SelectionSnaps snaps, SelectionPoint& a, SelectionPoint& b);

  XmdfBinding& binding_;
};

// The length of the text the engine attached to a point record after a
// selection (0 when there is none).
size_t pointTextLength(const ReqPoint& record);
