// Turns points of a page into engine text selections: the two point
// records whose selection spans a drag, in the caller's coordinates (mode
// 1 bitmap pixels, mode 2 fractions of the page). No state of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/command/zkcommand.h"

class XmdfBinding;

struct SelectionPoint {
  double x = 0, y = 0;
};

// The callers' offset corrections: 1 snaps the drag's start (or end) to
// the page's first (or last) character.
struct SelectionSnaps {
  uint16_t start = 0, end = 0;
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
