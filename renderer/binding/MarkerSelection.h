// Markers made from selections: turns a drag into a marker record, tells
// which stored markers overlap or touch a range and joins touching
// markers. Markers never overlap; two that touch may be joined while the
// joined text stays within kJoinLimit characters.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/SelectionGeometry.h"

class XmdfBinding;

// A range of one flow, both offsets inclusive.
struct TextRange {
  uint32_t flowIndex = 0;
  uint32_t start = 0, end = 0;
};

class MarkerSelection {
 public:
  // Neighbourhood flags.
  static constexpr uint16_t kNothingAround = 0x01;
  static constexpr uint16_t kStartOverlaps = 0x02;
  static constexpr uint16_t kEndOverlaps = 0x04;
  static constexpr uint16_t kTouchesBefore = 0x08;
  static constexpr uint16_t kTouchesAfter = 0x10;
  static constexpr uint16_t kNoRange = 0x20;
  static constexpr uint16_t kOtherFlow = 0x40;
  static constexpr size_t kJoinLimit = 19998;
  // Connection types.
  static constexpr uint16_t kJoinBefore = 1, kJoinAfter = 2;

  MarkerSelection(XmdfBinding& binding, SelectionGeometry& geometry) : binding_(binding), geometry_(geometry) {}

  // The range the drag selects, or none.
  std::optional<TextRange> rangeOf(uint16_t mode, SelectionPoint start, SelectionPoint current,
                                   SelectionSnaps snaps = {});
  // StartPos, EndPos and Comment of the drag's range; the whole record
  // zeroed when there is none.
  void makeRecord(uint16_t mode, const SelectionPoint* start, const SelectionPoint* current, _MarkerInfo* out,
                  SelectionSnaps snaps = {});
  // The flags of the drag's range and the neighbours found.
  void checkAround(uint16_t mode, const SelectionPoint* start, const SelectionPoint* current, uint16_t* flags,
                   _MarkerInfo* before = nullptr, _MarkerInfo* after = nullptr, SelectionSnaps snaps = {});
  // The flags of a range; the engine ends on the page it was on.
  void checkRange(const TextRange& range, uint16_t* flags, _MarkerInfo* before = nullptr,
                  _MarkerInfo* after = nullptr);
  // Joins the drag's range with the neighbours the type names; result 1
  // when one was joined (out then holds the marker to store), else 2.
  void connect(uint16_t mode, const SelectionPoint* start, const SelectionPoint* current, uint16_t type,
               uint16_t* result, _MarkerInfo* out, SelectionSnaps snaps = {});
  // The record spanning two disjoint records; out is left as it was when
  // they overlap.
  void join(const _MarkerInfo* a, const _MarkerInfo* b, _MarkerInfo* out);
  // The engine's text of a range; none when it supplies no text.
  std::optional<std::u32string> rangeText(const TextRange& range);

  // Binding step: stores a marker of the drag unless it overlaps one;
  // true when one was stored.
  bool makeMarker(uint16_t mode, SelectionPoint start, SelectionPoint current, SelectionSnaps snaps = {});
  // Binding step: connect, then store the joined marker; the result.
  uint16_t connectMarker(uint16_t mode, SelectionPoint start, SelectionPoint current, uint16_t type,
                         SelectionSnaps snaps = {});
  // Hit test and editing. The markers of the page under the point: the
  // count, and into out (when given, count at most 1) the one that starts
  // last.
  void markersAtPoint(uint16_t mode, const SelectionPoint* point, _MarkerInfo* out, uint64_t* count);
  // Binding step: removes the marker under the point; true when one was.
  bool deleteMarker(uint16_t mode, SelectionPoint point);
  // 1 when a marker under the point became current for editing its end e
  // (1 start, 2 end), else 2.
  void grabEnd(uint16_t mode, const SelectionPoint* point, uint16_t end, uint16_t* result);
  // Picks the end of the current marker nearer to the point.
  void nearestEnd(SelectionPoint point);
  // Moves the edited end of the current marker's record to the point.
  void editToPoint(uint16_t mode, SelectionPoint point, uint16_t* flags, _MarkerInfo& record,
                   SelectionSnaps snaps = {});
  // Binding step: one drag step of the edit; the marker is stored again in
  // every case.
  void editMarker(uint16_t mode, SelectionPoint point, uint16_t* flags, SelectionSnaps snaps = {});
  void endEdit();
  // Binding step: joins the current marker with the neighbours the type
  // names and stores the result; 0 for a type that names neither.
  uint16_t connectEditMarker(uint16_t type);

  // The colour word of markers made now.
  int64_t markerColourWord() const;

 private:
  void jumpTo(uint32_t flowIndex, uint32_t offset);
  void jumpBack(ReqPositionEntry* saved);
  // Runs body with the saved position and puts the engine back there,
  // also when body throws.
  void atSavedPosition(const std::function<void(ReqPositionEntry*)>& body);
  bool hits(const MarkerItem& marker, uint16_t mode, SelectionPoint point);
  // The top-left corner of the first rectangle of one character, if any.
  std::optional<SelectionPoint> characterCorner(uint32_t flowIndex, uint32_t offset);

  XmdfBinding& binding_;
  SelectionGeometry& geometry_;
};

// The local time as stored markers carry it.
std::u32string markerDateNow();
// The length of the engine's text of a selected range, read within what a
// marker's comment holds.
size_t markerTextLength(const uint16_t* text);
